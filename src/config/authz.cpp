#include "config/authz.h"

#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace {

bool issectionstart(const std::string& line) { return !line.empty() && line[0] == '['; }
bool iscomment(const std::string& line) { return !line.empty() && line[0] == '#'; }
bool isheaderof(const std::string& line, const std::string& item) {
    return beginswith(line, "[" + item + ":/]");
}

// The file without the sections of `item` and without blank lines, each line ended by CR LF.
std::string withoutsection(const std::vector<std::string>& lines, const std::string& item) {
    std::string output;
    bool skipping = false;
    for (const auto& line : lines) {
        if (skipping && issectionstart(line)) skipping = false;
        if (isheaderof(line, item)) skipping = true;
        if (!isblank(line) && !skipping) output += line + "\r\n";
    }
    return output;
}

}  // namespace

RuleTable getitemrules(const std::string& item) {
    RuleTable rules;
    bool inside = false;
    for (const auto& line : readlines(AuthzPath)) {
        if (inside && issectionstart(line)) inside = false;
        if (inside && !isblank(line) && !iscomment(line)) {
            const auto pieces = splitat(line, " = ");
            rules.push_back({trimmed(pieces[0]), pieces.size() > 1 ? trimmed(pieces[1]) : std::string()});
        }
        if (isheaderof(line, item)) inside = true;
    }
    if (rules.empty()) rules.push_back({});
    return rules;
}

bool dropitemsection(const std::string& item) {
    try {
        rewrite(AuthzPath, withoutsection(readlines(AuthzPath), item));
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool saveitemsection(const std::string& item, const std::string& section) {
    // One write: the same bytes as removing the section and appending the new one, but
    // svnserve never sees the repository without its rules.
    try {
        rewrite(AuthzPath, withoutsection(readlines(AuthzPath), item) + "\r\n" + section);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool dropuserrules(const std::string& user) {
    std::string output;
    try {
        for (const auto& line : readlines(AuthzPath)) {
            const bool ofuser = beginswith(line, user + " ");
            if (!isblank(line) && !ofuser) output += line + "\r\n";
        }
        rewrite(AuthzPath, output);
        return true;
    } catch (const FileError&) {
        showmessage({"发生错误:\r\n", "错误", Icon::None, output});
        return false;
    }
}

}  // namespace orvane
