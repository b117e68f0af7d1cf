/*
 * Gives a help answer with every text empty, so callers have nothing to show.
 */
#include "tools/servicehelp.h"

namespace orvane {

ServiceHelp servicehelp() {
    return {};
}

}  // namespace orvane
