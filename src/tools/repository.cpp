#include "tools/repository.h"

#include "config/authz.h"
#include "config/edit.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"
#include "tools/commands.h"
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

// A command that cannot be started counts as failed.
bool succeeds(const Command& command) {
    try {
        return runhidden(command) == 0;
    } catch (const StartFailure&) {
        return false;
    }
}

}  // namespace

// Only ASCII letters make a new repository.
bool createitem(const std::string& name, const std::function<bool()>& readnode) {
    if (!isasciiletters(name) || !succeeds(createrepositoryline(name))) {
        notice("创建库失败！");
        return false;
    }
    // svnadmin's own settings allow anonymous reading, and a repository without its header is
    // invisible: either failure undoes the creation. The template goes first so that a failed
    // copy leaves the access file untouched.
    try {
        copytemplate(name);
        additemsection(name);
    } catch (const FileError& error) {
        succeeds(removerepositoryline(name));
        // The system's reason on the next line, in the system's encoding.
        showmessage({"创建库失败！\r\n", "提示", Icon::Information, error.what()});
        return false;
    } catch (const RefusedEdit& refused) {
        succeeds(removerepositoryline(name));
        showmessage({"创建库失败！\r\n" + refusaltext(refused.fault), "提示", Icon::Information});
        return false;
    }
    notice("创建库成功！");
    readnode();
    return true;
}

void deleteitem(const std::string& name, const std::function<bool()>& readnode) {
    if (!isremovablename(name)) {
        notice("库移除失败！");
        return;
    }
    int code;
    try {
        code = runhidden(removerepositoryline(name));
    } catch (const StartFailure&) {
        return;
    }
    if (code != 0) {
        notice("库移除失败！");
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
