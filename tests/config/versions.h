#pragma once

// Distinct complete versions of a file of about 1 MB, for the tests that kill a writer part-way.
// Every line names its version, so a cut or a mixture of two versions is never a version.
#include <cstdio>
#include <optional>
#include <string>

namespace orvane::test {

// What rewrite is given; the file then holds this text and CR LF.
inline std::string versiontext(unsigned version) {
    std::string text = "version " + std::to_string(version);
    text.reserve(1'000'100);
    char line[48];
    for (unsigned i = 0; text.size() < 1'000'000; ++i) {
        std::snprintf(line, sizeof line, "\r\nline %06u of version %010u", i, version);
        text += line;
    }
    return text + "\r\nend of version " + std::to_string(version);
}

// The version whose complete rewrite `bytes` are, or nothing for any other content.
inline std::optional<unsigned> completeversion(const std::string& bytes) {
    unsigned version = 0;
    if (std::sscanf(bytes.c_str(), "version %u\r\n", &version) != 1) return std::nullopt;
    if (bytes != versiontext(version) + "\r\n") return std::nullopt;
    return version;
}

// A complete access file as the in-place editor of the tests writes it: every line names its
// version, so a cut of it is no version.
inline std::string editorversion(unsigned version) {
    std::string text = "[editor:/]\r\n";
    for (unsigned i = 0; i < 2000; ++i)
        text += "# line " + std::to_string(i) + " of version " + std::to_string(version) + "\r\n";
    return text + "# end of version " + std::to_string(version) + "\r\n";
}

// An access file of about 1.3 MB: many repositories with a rule each and a group rule each, for
// copies that save on one large file back to back.
inline std::string largeaccessfile() {
    std::string text;
    for (int i = 0; text.size() < 1'300'000; ++i) {
        const std::string n = std::to_string(i);
        text += "[repo" + n + ":/]\r\nuser" + n + " = rw\r\n@group" + n + " = r\r\n";
    }
    return text;
}

// The section that the kill test's edits save into largeaccessfile(), one version after another.
inline std::string churnsection(unsigned version) {
    return "[churn:/]\r\nuser" + std::to_string(version) + " = rw\r\n";
}

}  // namespace orvane::test
