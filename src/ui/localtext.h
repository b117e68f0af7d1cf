#pragma once

#include <QString>
#include <string>

namespace orvane {

// Names, paths and file bytes are in the system's encoding, every byte of them.
inline QString localtext(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace orvane
