#include "config/edit.h"

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/messages.h"

namespace orvane {

namespace {

std::optional<Fault> faultof(FileKind kind, std::string_view content) {
    return kind == FileKind::Passwd ? passwdfault(content) : authzfault(content);
}

}  // namespace

void editfile(const std::string& path, FileKind kind,
              const std::function<std::string(std::string_view)>& change, bool missingisempty) {
    FileLock lock(path);
    // Another program may write the file meanwhile: the edit is then made again on what it
    // wrote, never on a half-written state.
    std::optional<Fault> fault;
    detail::redowhilechanged(path, [&] {
        detail::FileState state;
        const std::string content = detail::readcontent(path, missingisempty, &state);
        const std::string updated = change(content);
        // The old file's verdict matters only when the new one would be refused.
        fault = faultof(kind, updated);
        if (fault && !faultof(kind, content)) throw RefusedEdit(*fault);
        const detail::ReadState read{state, content};
        if (updated != content) detail::replacecontent(path, updated, &read);
    });
    if (fault) reportfault(path, kind, *fault);
}

std::string refusaltext(const Fault& fault) {
    std::string text = "这样修改后，svnserve 会拒绝整个文件";
    if (fault.line > 0) text += "（第 " + std::to_string(fault.line) + " 行）";
    return text + "：" + fault.reason + "。";
}

void reportfaults() {
    reportfault(PasswdPath, FileKind::Passwd);
    reportfault(AuthzPath, FileKind::Authz);
}

void reportfault(const std::string& path, FileKind kind) {
    std::string content;
    try {
        content = readfile(path);
    } catch (const FileError&) {
        return;
    }
    if (const auto fault = faultof(kind, content)) reportfault(path, kind, *fault);
}

void reportfault(const std::string& path, FileKind kind, const Fault& fault) {
    const std::string file = kind == FileKind::Passwd ? "密码文件" : "访问权限文件";
    std::string text = "svnserve 无法使用这个" + file;
    std::string bytes = path;
    if (fault.line > 0) {
        text += "，第 " + std::to_string(fault.line) + " 行有错误：" + fault.reason + "。\r\n";
        bytes += "\r\n" + std::to_string(fault.line) + ": " + fault.text;
    } else {
        text += "：" + fault.reason + "。\r\n";
    }
    text += kind == FileKind::Passwd
                ? "在它被修正之前，所有用户都无法登录，svnserve 会拒绝所有连接。"
                : "在它被修正之前，svnserve 会拒绝所有连接。";
    text += "\r\n\r\n";
    showmessage({text, "请注意", Icon::Information, bytes});
}

}  // namespace orvane
