#include "tools/repository.h"

#include <random>

#include "config/authz.h"
#include "config/edit.h"
#include "config/failure.h"
#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"
#include "tools/commands.h"
#include "tools/foldername.h"
#include "tools/folders.h"
#include "tools/hostname.h"
#include "tools/runner.h"

namespace orvane {

namespace {

void notice(const char* text) {
    showmessage({text, "提示", Icon::Information});
}

// Any name a repository may be shown under: it goes into a command line only quoted, or as one
// argument, and cannot name another folder or an option.
bool isremovablename(const std::string& name) {
    if (name.empty() || name[0] == '-' || name[0] == '.') return false;
    for (char c : name)
        if (!(isasciiletter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// The longest name a folder can have on the file systems in use.
constexpr std::size_t LongestName = 255;

// A creation that cannot go on: the message's lines after its first one.
struct Failed {
    std::string text;         // UTF-8
    std::string filebytes{};  // paths and the tools' own texts, in the system's encoding
};

[[noreturn]] void fail(const std::string& text, const std::string& path, const FileError& error) {
    const Message reason = withreason({text, "", Icon::None}, path, error);
    throw Failed{reason.text, reason.filebytes};
}

std::string withoutlastlineend(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The tool's own reason, or its exit code when it gave none.
std::string toolreason(int code, const std::string& errors) {
    const std::string reason = withoutlastlineend(errors);
    return reason.empty() ? "exit code " + std::to_string(code) : reason;
}

// Every creation runs in a staging folder beside the repository root, which svnserve does not
// serve, in a subfolder of its own: a killed creation's svnadmin may still be writing into the
// old one. A repository reaches the root only by one rename, once it has the template's
// settings; a note in the staging folder, written just before that rename and removed once
// the section is there, lets the next creation finish the last step of one that was cut short.
std::string staging() {
    return apppath("/backupsys/staging");
}

std::string attemptfolder(const std::string& attempt) {
    return apppath("/backupsys/staging/" + attempt);
}

std::string stagedrepository(const std::string& attempt, const std::string& name) {
    return apppath("/backupsys/staging/" + attempt + "/" + name);
}

std::string rootfolder(const std::string& name) {
    return apppath("/backupsys/svnroot/" + name);
}

// No repository name holds a dot, so the note is never taken for a repository's folder.
std::string movenote() {
    return apppath("/backupsys/staging/moving.orvane");
}

std::string newattempt() {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof digits - 2);
    std::string attempt;
    for (int i = 0; i < 8; ++i) attempt += digits[pick(random)];
    return attempt;
}

bool isattempt(const std::string& attempt) {
    if (attempt.empty()) return false;
    for (char c : attempt)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Whatever attempts are in the staging folder go; what cannot go yet stays for the next
// creation.
void clearstaging() {
    for (const std::string& attempt : detail::subfolders(staging())) {
        if (!isattempt(attempt)) continue;
        try {
            runhidden(removestagingline(attempt));
        } catch (const StartFailure&) {
        }
    }
    detail::removeemptyfolder(staging());
}

// A creation that failed leaves nothing in the staging folder, however far it came.
void dropattempt(const std::string& attempt) {
    clearstaging();
    // Without the removal tool an attempt that made nothing still goes.
    detail::removeemptyfolder(attemptfolder(attempt));
    detail::removeemptyfolder(staging());
}

void addsection(const std::string& name) {
    try {
        additemsection(name);
    } catch (const FileError& error) {
        fail("无法把新库加入访问权限文件：\r\n", AuthzPath, error);
    } catch (const RefusedEdit& refused) {
        throw Failed{"无法把新库加入访问权限文件：" + refusaltext(refused.fault)};
    }
}

// What is at `path`; a look that fails is a failed creation that names the path.
detail::PathKind kindof(const std::string& path) {
    try {
        return detail::pathkind(path);
    } catch (const FileError& error) {
        fail("无法查看：\r\n", path, error);
    }
}

// A creation cut short after its rename gets its section now; its name is returned, or
// nothing. A note whose repository never reached the root only goes.
std::string finishcutshort() {
    const std::string note = readfileifany(movenote());
    if (note.empty()) return {};
    const auto separator = note.find('\n');
    const std::string attempt = note.substr(0, separator);
    const std::string name = separator == std::string::npos ? "" : note.substr(separator + 1);
    std::string finished;
    if (isasciiletters(name) && isattempt(attempt) &&
        kindof(stagedrepository(attempt, name)) == detail::PathKind::Missing &&
        kindof(rootfolder(name)) == detail::PathKind::Folder) {
        addsection(name);
        finished = name;
    }
    detail::removefile(movenote());
    return finished;
}

// The checks of the name, with the reason of a refusal.
void checkname(const std::string& name) {
    if (name.empty()) throw Failed{"库名不能为空。"};
    if (!isasciiletters(name))
        throw Failed{"库名只能由英文字母（A–Z、a–z）组成，不能是：\r\n", name};
    if (name.size() > LongestName)
        throw Failed{"库名太长：最多 " + std::to_string(LongestName) + " 个字母，这个有 " +
                     std::to_string(name.size()) + " 个。"};
    // On Windows "keep" would be the folder "Keep" of another repository.
    const auto check = checkfoldername(apppath("/backupsys/svnroot"), name);
    if (check.fault != FolderNameFault::None) throw Failed{foldernamereason(check), check.ondisk};
}

// Returns once the repository is there: made now, or finished from a creation of the same name
// that was cut short. Throws Failed, and FileError for the staging folder's lock.
void create(const std::string& name) {
    const std::string root = rootfolder(name);
    FileLock lock(staging());
    std::string finished;
    try {
        finished = finishcutshort();
    } catch (const FileError& error) {
        fail("无法完成上次中断的创建：\r\n", movenote(), error);
    }
    if (finished == name) {
        if (kindof(staging()) != detail::PathKind::Missing) clearstaging();
        return;
    }

    switch (kindof(root)) {
        case detail::PathKind::Missing:
            break;
        case detail::PathKind::Folder:
            throw Failed{"这个库的文件夹已经存在：\r\n", root};
        case detail::PathKind::Other:
            throw Failed{"库文件夹的位置上已经有一个同名的文件：\r\n", root};
    }

    if (kindof(staging()) != detail::PathKind::Missing) clearstaging();
    const std::string attempt = newattempt();
    const std::string staged = stagedrepository(attempt, name);
    try {
        detail::makefolder(staging());
        detail::makefolder(attemptfolder(attempt));
    } catch (const FileError& error) {
        fail("无法建立暂存文件夹：\r\n", attemptfolder(attempt), error);
    }

    // Until the repository is in the root, a failed step only has the attempt to drop.
    try {
        std::string errors;
        int code;
        try {
            code = runhidden(createrepositoryline(name, attempt), errors);
        } catch (const StartFailure& failure) {
            throw Failed{"无法启动 svnadmin：\r\n", failure.what()};
        }
        if (code != 0) throw Failed{"svnadmin 报告：\r\n", toolreason(code, errors)};

        // svnadmin's own settings allow anonymous reading: without the template the repository
        // never reaches the root.
        try {
            copytemplateinto(staged);
        } catch (const FileError& error) {
            fail("无法复制配置模板：\r\n", "", error);
        }
        try {
            detail::replacecontent(movenote(), attempt + "\n" + name);
        } catch (const FileError& error) {
            fail("无法写入暂存文件夹：\r\n", movenote(), error);
        }
        try {
            detail::movefolder(staged, root);
        } catch (const FileError& error) {
            fail("无法把新库移到库文件夹：\r\n", root, error);
        }
    } catch (const Failed&) {
        dropattempt(attempt);
        throw;
    }
    try {
        addsection(name);
    } catch (const Failed&) {
        // Back where svnserve does not see it, then gone; should it not move, it goes in place.
        try {
            detail::movefolder(root, staged);
        } catch (const FileError&) {
            try {
                runhidden(removerepositoryline(name));
            } catch (const StartFailure&) {
            }
        }
        detail::removefile(movenote());
        dropattempt(attempt);
        throw;
    }
    detail::removefile(movenote());
    detail::removeemptyfolder(attemptfolder(attempt));
    detail::removeemptyfolder(staging());
}

}  // namespace

bool createitem(const std::string& name, const std::function<bool()>& readnode) {
    try {
        checkname(name);
        create(name);
    } catch (const Failed& failed) {
        showmessage(
            {"创建库失败！\r\n" + failed.text, "提示", Icon::Information, failed.filebytes});
        return false;
    } catch (const FileError& error) {
        // The staging folder's lock.
        showmessage(withreason({"创建库失败！\r\n", "提示", Icon::Information}, staging(), error));
        return false;
    }
    notice("创建库成功！");
    readnode();
    return true;
}

void deleteitem(const std::string& name, const std::function<bool()>& readnode) {
    if (!isremovablename(name)) {
        showmessage(
            {"库移除失败！\r\n库名不能用作文件夹名：\r\n", "提示", Icon::Information, name});
        return;
    }
    // Only the folder of exactly this name goes; Windows would take "Keep." or "keep" for "Keep".
    if (const auto check = checkfoldername(apppath("/backupsys/svnroot"), name);
        check.fault != FolderNameFault::None) {
        showmessage({"库移除失败！\r\n" + foldernamereason(check), "提示", Icon::Information,
                     check.ondisk});
        return;
    }
    int code;
    std::string errors;
    try {
        code = runhidden(removerepositoryline(name), errors);
    } catch (const StartFailure&) {
        return;
    }
    if (code != 0) {
        // The tool's own reason on the next line.
        showmessage({"库移除失败！\r\n", "提示", Icon::Information, toolreason(code, errors)});
        return;
    }
    // The folder is gone; the section goes too, and a failure there changes nothing for the user.
    dropitemsection(name);
    if (!readnode()) return;
    notice("库已经被移除！");
}

std::string checkoutaddress(const std::string& item) {
    return "svn://" + hostname() + "/" + item;
}

}  // namespace orvane
