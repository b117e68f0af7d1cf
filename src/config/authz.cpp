#include "config/authz.h"

#include <utility>

#include "config/filelock.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace {

bool issectionstart(std::string_view line) {
    return !line.empty() && line[0] == '[';
}
bool iscomment(std::string_view line) {
    return !line.empty() && line[0] == '#';
}
std::string headerof(const std::string& item) {
    return "[" + item + ":/]";
}

// The file without the sections of `item` and without blank lines, each line ended by CR LF;
// `extra` bytes are reserved for what the caller adds.
std::string withoutsection(const std::string& content, const std::string& item,
                           std::size_t extra = 0) {
    const std::string header = headerof(item);
    Rebuild output(content, extra);
    bool skipping = false;
    eachline(content, [&](std::string_view line) {
        if (skipping && issectionstart(line)) skipping = false;
        if (beginswith(line, header)) skipping = true;
        if (!isblank(line) && !skipping) output.keep(line);
    });
    return output.take();
}

}  // namespace

RuleTable getitemrules(const std::string& item) {
    const std::string header = headerof(item);
    RuleTable rules;
    bool inside = false;
    eachline(readfile(AuthzPath), [&](std::string_view line) {
        if (inside && issectionstart(line)) inside = false;
        if (inside && !isblank(line) && !iscomment(line)) {
            const auto pieces = splitat(line, " = ");
            rules.push_back(
                {trimmed(pieces[0]), pieces.size() > 1 ? trimmed(pieces[1]) : std::string()});
        }
        if (beginswith(line, header)) inside = true;
    });
    if (rules.empty()) rules.push_back({});
    return rules;
}

bool dropitemsection(const std::string& item) {
    try {
        FileLock lock(AuthzPath);
        rewrite(AuthzPath, withoutsection(readfile(AuthzPath), item));
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool saveitemsection(const std::string& item, const std::string& section) {
    // One write: the same bytes as removing the section and appending the new one, but
    // svnserve never sees the repository without its rules.
    try {
        FileLock lock(AuthzPath);
        std::string output = withoutsection(readfile(AuthzPath), item, section.size() + 4);
        output.append("\r\n").append(section);
        rewrite(AuthzPath, std::move(output));
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool dropuserrules(const std::string& user) {
    const std::string prefix = user + " ";
    std::string output;
    bool rewriting = false;
    try {
        FileLock lock(AuthzPath);
        const std::string content = readfile(AuthzPath);
        Rebuild rebuilt(content);
        eachline(content, [&](std::string_view line) {
            if (!isblank(line) && !beginswith(line, prefix)) rebuilt.keep(line);
        });
        output = rebuilt.take();
        rewriting = true;
        rewrite(AuthzPath, std::move(output));
        return true;
    } catch (const FileError&) {
        // The message shows the content without the line end the rewrite added to it.
        if (rewriting) output.resize(output.size() - 2);
        showmessage({"发生错误:\r\n", "错误", Icon::None, output});
        return false;
    }
}

}  // namespace orvane
