#include "config/edit.h"

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace detail {
void (*editaudit)(bool sure, bool refused) = nullptr;
}  // namespace detail

namespace {

std::optional<Fault> faultof(FileKind kind, std::string_view content) {
    return kind == FileKind::Passwd ? passwdfault(content) : authzfault(content);
}

// The memory of the last edit's read, for the next one: a large file is then read into pages
// that are mapped already.
std::string& readbuffer() {
    static thread_local std::string buffer;
    return buffer;
}

// What svnserve refuses in the file, if anything; an unreadable file has nothing to say.
std::optional<Fault> faultoffile(const std::string& path, FileKind kind) {
    try {
        return faultofshared(path, kind);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// Hands the bytes of the edit's rebuild to its head start while the thread's rebuilds are
// watched for it; an edit begun from within this one gets its own.
class HeadStartHandover : public detail::Handover {
public:
    HeadStartHandover(std::string_view content, detail::HeadStart& to)
        : Handover(content), to_(to), previous_(detail::handover) {
        detail::handover = this;
    }
    ~HeadStartHandover() override { stop(); }
    HeadStartHandover(const HeadStartHandover&) = delete;
    HeadStartHandover& operator=(const HeadStartHandover&) = delete;
    void take(std::string_view bytes) override { to_.write(bytes); }
    void drop() override { to_.drop(); }
    void stop() {
        if (detail::handover == this) detail::handover = previous_;
    }

private:
    detail::HeadStart& to_;
    detail::Handover* previous_;
};

}  // namespace

void editfile(const std::string& path, FileKind kind,
              const std::function<std::string(std::string_view)>& change, bool missingisempty) {
    FileLock lock(path);
    // Another program may write the file meanwhile: the edit is then made again on what it
    // wrote, never on a half-written state.
    std::optional<Fault> fault;
    detail::redowhilechanged(path, [&] {
        detail::FileState state;
        // Taken, not borrowed: an edit started from within this one (a message's event loop)
        // finds no buffer and makes its own.
        std::string content = std::move(readbuffer());
        detail::readcontent(path, content, missingisempty, &state);
        // The edit's own pass over the file checks it on the way; the result is then checked
        // from what the rebuild changed, and read again in full only when that cannot tell.
        CheckedRead checked(kind == FileKind::Authz, content);
        lastrebuild().valid = false;  // only a rebuild of this edit may describe its result
        // A large file's new bytes are written out while the rebuild goes on.
        detail::HeadStart headstart(path);
        HeadStartHandover handover(content, headstart);
        std::string updated = change(content);
        handover.stop();
        const bool changed = updated != content;
        // What was handed over is the result's beginning only if the result is that rebuild's,
        // which editors never change in place (see lastrebuild()).
        if (!changed || updated.data() != handover.result.data() ||
            updated.size() != handover.result.size())
            headstart.drop();
        // The rest is on its way to the disk while it is checked.
        if (headstart.written() > 0)
            headstart.write(std::string_view(updated).substr(headstart.written()));
        const bool sure = checked.accepts(updated);
        fault.reset();
        if (!sure) fault = faultof(kind, updated);
        if (detail::editaudit)
            detail::editaudit(sure, sure ? faultof(kind, updated).has_value() : fault.has_value());
        // The old file's verdict matters only when the new one would be refused.
        if (fault && !faultof(kind, content)) throw RefusedEdit(*fault);
        const detail::ReadState read{state, content};
        if (changed) detail::replacecontent(path, updated, &read, &headstart);
        if (sure) checked.keepwritten(updated);
        giveback(std::move(updated));
        readbuffer() = std::move(content);
    });
    if (fault) reportfault(path, kind, *fault);
}

std::optional<Fault> faultofshared(const std::string& path, FileKind kind) {
    // The reading the verdict was found on: the start-up's readers share one, and ask for it
    // more than once.
    struct Verdict {
        std::weak_ptr<const std::string> reading;
        std::optional<Fault> fault;
    };
    static thread_local Verdict verdicts[2];
    const std::shared_ptr<const std::string> content = readshared(path);
    Verdict& verdict = verdicts[kind == FileKind::Authz ? 1 : 0];
    if (verdict.reading.lock() == content) return verdict.fault;
    verdict = {content, faultof(kind, *content)};
    return verdict.fault;
}

std::string refusaltext(const Fault& fault) {
    std::string text = "这样修改后，svnserve 会拒绝整个文件";
    if (fault.line > 0) text += "（第 " + std::to_string(fault.line) + " 行）";
    return text + "：" + fault.reason + "。";
}

void reportfaults() {
    // Both files are judged before the first message is shown: its event loop may list them.
    const auto passwd = faultoffile(PasswdPath, FileKind::Passwd);
    const auto authz = faultoffile(AuthzPath, FileKind::Authz);
    if (passwd) reportfault(PasswdPath, FileKind::Passwd, *passwd);
    if (authz) reportfault(AuthzPath, FileKind::Authz, *authz);
}

void reportfault(const std::string& path, FileKind kind) {
    if (const auto fault = faultoffile(path, kind)) reportfault(path, kind, *fault);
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
