#include "config/passwd.h"

#include "config/authz.h"
#include "config/edit.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace {

bool isusers(const Entry& entry) {
    return entry.kind == Entry::Kind::Section && equalsnocase(entry.name, "users");
}

bool iscontrol(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Only what svnserve reads back as the same name and password may reach the file: anything
// else would forge further lines, cut the value, or make the line a header or a comment.
bool isacceptedname(const std::string& name) {
    if (name[0] == '[' || name[0] == '#') return false;
    for (char c : name)
        if (iscontrol(c) || c == '=' || c == ':') return false;
    return true;
}

bool isacceptedpassword(const std::string& password) {
    for (char c : password)
        if (iscontrol(c) || c == '=') return false;
    return true;
}

bool refuse(const char* text) {
    showmessage({text, "", Icon::None});
    return false;
}

// The new password file: every line of the user replaced by the user line, or dropped when
// deleting; a new user at the end of the last [users] section, which a file without one gets.
std::string rebuilt(std::string_view content, const ConfigFile& file, const std::string& name,
                    const std::string& userline, bool deleting) {
    std::size_t lastusers = file.entries.size();
    bool found = false, inusers = false;
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const auto& entry = file.entries[i];
        if (entry.kind == Entry::Kind::Section) {
            inusers = isusers(entry);
            if (inusers) lastusers = i;
        } else if (inusers && entry.kind == Entry::Kind::Option && equalsnocase(entry.name, name)) {
            found = true;
        }
    }
    const bool adding = !deleting && !found;

    Rebuild output(content, userline.size() + 16);
    bool added = false;
    inusers = false;
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const auto& entry = file.entries[i];
        if (entry.kind == Entry::Kind::Section) {
            if (adding && !added && i > lastusers) {
                output.add(userline);
                added = true;
            }
            inusers = isusers(entry);
        }
        if (inusers && entry.kind == Entry::Kind::Option && equalsnocase(entry.name, name)) {
            if (!deleting) output.add(userline);
            continue;
        }
        for (std::size_t k = entry.line; k < entry.line + entry.count; ++k)
            if (!isblank(file.lines[k].text)) output.keep(file.lines[k]);
    }
    if (adding && !added) {
        if (lastusers == file.entries.size()) output.add("[users]");
        output.add(userline);
    }
    return output.finish();
}

}  // namespace

std::vector<const Entry*> useroptions(const ConfigFile& file) {
    std::vector<const Entry*> options;
    bool inusers = false;
    for (const auto& entry : file.entries) {
        if (entry.kind == Entry::Kind::Section) inusers = isusers(entry);
        if (inusers && entry.kind == Entry::Kind::Option) options.push_back(&entry);
    }
    return options;
}

bool sameusername(const std::string& a, const std::string& b) {
    return equalsnocase(a, b);
}

std::string getpassword(const std::string& name) {
    std::string content;
    try {
        content = readfile(PasswdPath);
    } catch (const FileError&) {
        return {};
    }
    const auto file = readconfig(content);
    std::string password;
    for (const Entry* option : useroptions(file))
        if (equalsnocase(option->name, name)) password = option->value;
    return password;
}

bool saveuser(const std::string& rawname, const std::string& rawpassword,
              const std::string& deleteflag) {
    const std::string name = trimmed(rawname);
    const std::string password = trimmed(rawpassword);
    const bool deleting = !deleteflag.empty();

    if (name.empty()) return refuse("用户名不能为空!");
    if (password.empty()) return refuse("密码不能为空!");
    if (!isacceptedname(name)) return refuse("用户名只能使用英文字母、数字或下划线!");
    if (!isacceptedpassword(password)) return refuse("密码不能包含换行符或“=”!");

    try {
        editfile(PasswdPath, FileKind::Passwd,
                 [&](std::string_view content, const ConfigFile& file) {
                     return rebuilt(content, file, name, name + " = " + password, deleting);
                 });
    } catch (const FileError& error) {
        showmessage({"发生错误:\r\n", "错误", Icon::None, error.what()});
        return false;
    } catch (const RefusedEdit& refused) {
        showmessage({"发生错误:\r\n" + refusaltext(refused.fault), "错误", Icon::None});
        return false;
    }
    // The rules go only once the user is gone, so a failed deletion changes neither file.
    if (deleting) dropuserrules(name);
    return true;
}

}  // namespace orvane
