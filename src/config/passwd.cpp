#include "config/passwd.h"

#include <map>
#include <optional>
#include <set>

#include "config/authz.h"
#include "config/edit.h"
#include "config/failure.h"
#include "config/faults.h"
#include "config/filelock.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace {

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

// "%(" would start a reference that svnserve replaces by another user's password.
bool isacceptedpassword(const std::string& password) {
    for (char c : password)
        if (iscontrol(c) || c == '=') return false;
    return password.find("%(") == std::string::npos;
}

bool isdefault(const Entry& entry) {
    return entry.kind == Entry::Kind::Section && equalsnocase(entry.name, "DEFAULT");
}

// The passwords as svnserve looks them up: a name of [users], or, once [users] holds any
// name, one of [DEFAULT]; the last line of a name counts; "%(name)s" in a password stands for
// that name's password, and a reference back to itself makes it empty.
class Passwords {
public:
    // Only the names in `wanted` are kept (all when it is empty): a reference to another name
    // needs a second reading with every name.
    Passwords(std::string_view content, const std::set<std::string>& wanted) {
        // Built as svnserve builds it: a section exists from its first name on; a name that
        // [DEFAULT] holds already is set there, even from a line of [users].
        std::string section;
        readentries(content, [&](const Entry& entry) {
            if (entry.kind == Entry::Kind::Section) section = folded(entry.name);
            if (entry.kind != Entry::Kind::Option) return;
            auto key = folded(entry.name);
            const bool existed = !existing_.insert(section).second;
            if (!wanted.empty() && !wanted.count(key)) return;
            Option* option = existed ? lookup(section, key) : nullptr;
            // svnserve keeps the value as a C string, up to a NUL byte.
            const std::string value(beforenul(entry.value));
            if (option)
                *option = {value};
            else
                sections_[section][std::move(key)] = {value};
        });
    }

    std::string of(std::string_view name) {
        Option* option = lookup("users", folded(name));
        return option ? valueof(*option) : std::string();
    }

private:
    enum State { Unexpanded, Expanding, Expanded, Cyclic };
    struct Option {
        std::string value;
        State state = Unexpanded;
    };
    using Section = std::map<std::string, Option>;

    // A name of an existing section, or of [DEFAULT] when the section lacks it.
    Option* lookup(const std::string& section, const std::string& key) {
        if (!existing_.count(section)) return nullptr;
        for (const std::string& in : {section, std::string("default")}) {
            const auto found = sections_.find(in);
            if (found == sections_.end()) continue;
            const auto at = found->second.find(key);
            if (at != found->second.end()) return &at->second;
        }
        return nullptr;
    }

    std::string valueof(Option& option) {
        if (option.state == Expanding || option.state == Cyclic) {
            option.state = Cyclic;
            return {};
        }
        if (option.state == Unexpanded) {
            option.state = Expanding;
            std::string expanded;
            const bool defined = expand(option.value, expanded);
            option.state = defined ? Expanded : Cyclic;
            option.value = defined ? expanded : std::string();
        }
        return option.value;
    }

    // False when the value depends on a cycle.
    bool expand(const std::string& value, std::string& out) {
        std::size_t from = 0, copied = 0;
        for (;;) {
            const auto start = value.find("%(", from);
            if (start == std::string::npos || start + 2 == value.size()) break;
            const auto end = value.find(")s", start + 2);
            if (end == std::string::npos) break;
            from = end + 2;
            Option* other =
                lookup("users", folded(std::string_view(value).substr(start + 2, end - start - 2)));
            if (!other) continue;
            const std::string replacement = valueof(*other);
            if (other->state == Cyclic) return false;
            out.append(value, copied, start - copied).append(replacement);
            copied = from;
        }
        out.append(value, copied, std::string::npos);
        return true;
    }

    std::map<std::string, Section> sections_;
    std::set<std::string> existing_;
};

bool refuse(const char* text) {
    showmessage({text, "", Icon::None});
    return false;
}

// The new password file: the user's first line replaced by the user line and every other line
// of the user dropped, or all of them dropped when deleting; a new user at the end of the last
// [users] section, which a file without one gets.
std::string rebuilt(std::string_view content, const std::string& name, const std::string& userline,
                    bool deleting) {
    struct Pass {
        Rebuild& output;
        const std::string& name;
        const std::string& userline;
        bool deleting;
        bool found = false, inusers = false, indefault = false;
        std::size_t endofusers = std::string::npos;  // where the last [users] section ends so far
        void operator()(const Entry& entry) {
            if (entry.kind == Entry::Kind::Section) {
                if (inusers) endofusers = output.size();
                inusers = isusers(entry);
                indefault = isdefault(entry);
            }
            const bool ofuser = entry.kind == Entry::Kind::Option && equalsnocase(entry.name, name);
            if (ofuser && inusers) {
                // One account, one line: the user's first line becomes the user line, and its
                // repeats and case variants go.
                if (!deleting && !found) output.add(userline);
                found = true;
                return;
            }
            // svnserve also logs in with the names of [DEFAULT]: a deleted user leaves it too.
            if (ofuser && indefault && deleting) return;
            keepentry(output, entry);
        }
        // Every other user's line stays as it stands.
        bool keepsplainoptions() const { return true; }
        std::string_view wantsname() const { return name; }
        void plainoptions(std::string_view lines) { output.keep(lines); }
    };
    Rebuild output(content, userline.size() + 16);
    Pass pass{output, name, userline, deleting};
    readentries(content, pass);
    const bool found = pass.found, inusers = pass.inusers;
    std::size_t endofusers = pass.endofusers;
    if (deleting || found) return output.finish();
    if (inusers) endofusers = output.size();
    if (endofusers == std::string::npos) {
        output.add("[users]");
        output.add(userline);
    } else {
        output.insert(endofusers, userline + std::string(output.lineend()));
    }
    return output.finish();
}

}  // namespace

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
    // The user's own lines first; the whole file only when the password refers to others.
    Passwords mine(content, {folded(name)});
    std::string password = mine.of(name);
    if (password.find("%(") == std::string::npos) return password;
    return Passwords(content, {}).of(name);
}

namespace {

// The first line of every failure of saveuser; the reason follows on the next.
Message failure(const std::string& reason = {}) {
    return {"发生错误:\r\n" + reason, "错误", Icon::None};
}

bool failed(const std::string& reason, const std::string& path, const FileError& error) {
    showmessage(withreason(failure(reason), path, error));
    return false;
}

// The user's access goes before the user's name, under both files' locks: no crash and no busy
// lock leaves a name that has gone from the password file with rules or memberships that the
// next user of that name would get. Until the password file is written the user stays
// listed, without any access.
bool deleteuser(const std::string& name) {
    const char* const kept = "用户没有删除：";
    std::optional<FileLock> passwdlock, authzlock;
    try {
        passwdlock.emplace(PasswdPath);
    } catch (const FileError& error) {
        return failed(kept + std::string("无法锁定密码文件：\r\n"), PasswdPath, error);
    }
    try {
        authzlock.emplace(AuthzPath);
    } catch (const FileError& error) {
        return failed(kept + std::string("无法锁定访问权限文件：\r\n"), AuthzPath, error);
    }
    // A password file that cannot be read, or whose new content svnserve would refuse, is
    // left, and the access file with it.
    try {
        const std::string content = readfile(PasswdPath);
        if (const auto fault = passwdfault(rebuilt(content, name, {}, true));
            fault && !passwdfault(content)) {
            showmessage(failure(kept + refusaltext(*fault)));
            return false;
        }
    } catch (const FileError& error) {
        return failed(kept + std::string("无法读取密码文件：\r\n"), PasswdPath, error);
    }
    try {
        removeuserrules(name);
    } catch (const FileError& error) {
        return failed(kept + std::string("无法修改访问权限文件：\r\n"), AuthzPath, error);
    } catch (const RefusedEdit& refused) {
        showmessage(failure(kept + refusaltext(refused.fault)));
        return false;
    }
    const char* const half =
        "用户的访问权限已经全部删除，但无法从密码文件中删除这个用户：它仍然列出，但没有任何"
        "访问权限。\r\n";
    try {
        editfile(PasswdPath, FileKind::Passwd,
                 [&](std::string_view content) { return rebuilt(content, name, {}, true); });
    } catch (const FileError& error) {
        return failed(half, PasswdPath, error);
    } catch (const RefusedEdit& refused) {
        showmessage(failure(half + refusaltext(refused.fault)));
        return false;
    }
    return true;
}

}  // namespace

bool saveuser(const std::string& rawname, const std::string& rawpassword,
              const std::string& deleteflag) {
    const std::string name = trimmed(rawname);
    const std::string password = trimmed(rawpassword);
    const bool deleting = !deleteflag.empty();

    if (name.empty()) return refuse("用户名不能为空!");
    if (password.empty()) return refuse("密码不能为空!");
    if (!isacceptedname(name)) return refuse("用户名只能使用英文字母、数字或下划线!");
    if (!isacceptedpassword(password)) return refuse("密码不能包含换行符或“=”!");

    if (deleting) return deleteuser(name);
    try {
        editfile(PasswdPath, FileKind::Passwd, [&](std::string_view content) {
            return rebuilt(content, name, name + " = " + password, false);
        });
    } catch (const FileError& error) {
        return failed({}, PasswdPath, error);
    } catch (const RefusedEdit& refused) {
        showmessage(failure(refusaltext(refused.fault)));
        return false;
    }
    return true;
}

}  // namespace orvane
