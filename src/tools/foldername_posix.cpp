#include "tools/foldername.h"

namespace orvane {

// POSIX systems take a file name byte for byte: every name names its own folder.
FolderNameCheck checkfoldername(const std::string&, const std::string&) {
    return {};
}

}  // namespace orvane
