#include "config/passwd.h"

#include <optional>

#include "config/authz.h"
#include "config/filelock.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace {

bool isuserline(std::string_view line, const std::string& name) {
    return line.size() > name.size() && beginswith(line, name) && line[name.size()] == ' ';
}

// Only what svnserve reads back as the same name and password may reach the file: a line
// break or "=" would forge further lines or cut the password.
bool isacceptedname(const std::string& name) {
    for (char c : name)
        if (!(isasciiletter(c) || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool isacceptedpassword(const std::string& password) {
    return password.find_first_of("\r\n=") == std::string::npos;
}

bool refuse(const char* text) {
    showmessage({text, "", Icon::None});
    return false;
}

bool fileerror() {
    showmessage({"发生错误:", "错误", Icon::None});
    return false;
}

}  // namespace

bool sameusername(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string getpassword(const std::string& name) {
    std::string content;
    try {
        content = readfile(PasswdPath);
    } catch (const FileError&) {
        return {};
    }
    std::string password;
    eachline(content, [&](std::string_view line) {
        if (!isuserline(line, name)) return;
        const auto pieces = splitat(line, "=");
        password = pieces.size() > 1 ? trimmed(pieces[1]) : std::string();
    });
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

    std::string content;
    std::optional<FileLock> lock;
    try {
        lock.emplace(PasswdPath);
        content = readfile(PasswdPath);
    } catch (const FileError&) {
        return fileerror();
    }

    const std::string userline = name + " = " + password;
    Rebuild output(content, userline.size() + 2);
    bool found = false;
    eachline(content, [&](std::string_view line) {
        if (isuserline(line, name)) {
            if (!deleting) {
                output.add(userline);
                found = true;
            }
        } else if (!isblank(line)) {
            output.keep(line);
        }
    });
    if (!deleting && !found) output.add(userline);

    try {
        rewrite(PasswdPath, output.take());
    } catch (const FileError&) {
        return fileerror();
    }
    // The rules go only once the user is gone, so a failed deletion changes neither file.
    if (deleting) dropuserrules(name);
    return true;
}

}  // namespace orvane
