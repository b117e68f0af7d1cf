#include "config/edit.h"

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/messages.h"

namespace orvane {

namespace {

std::optional<Fault> faultof(FileKind kind, const ConfigFile& file) {
    return kind == FileKind::Passwd ? passwdfault(file) : authzfault(file);
}

}  // namespace

void editfile(const std::string& path, FileKind kind,
              const std::function<std::string(std::string_view, const ConfigFile&)>& change,
              bool missingisempty) {
    FileLock lock(path);
    const std::string content = missingisempty ? readfileifany(path) : readfile(path);
    const auto file = readconfig(content);
    const std::string updated = change(content, file);
    // The old file's verdict matters only when the new one would be refused.
    const auto fault = faultof(kind, readconfig(updated));
    if (fault && !faultof(kind, file)) throw RefusedEdit(*fault);
    if (updated != content) detail::replacecontent(path, updated);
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
    if (const auto fault = faultof(kind, readconfig(content))) reportfault(path, kind, *fault);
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
