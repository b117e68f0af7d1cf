#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/health.h"

namespace orvane {

// The repositories checked on a thread of their own: each has a settings file to read, and with
// thousands of them the window would stand still meanwhile. A request while a check runs makes
// one more check after it, and only that one's result is told: what a check finds is never older
// than the latest request.
class RepositoryCheck : public QObject {
    Q_OBJECT
public:
    explicit RepositoryCheck(QObject* parent);
    ~RepositoryCheck() override;

    // A check of the installation as it is now; with `authz`, the access file as just read.
    void request(std::shared_ptr<const std::string> authz = nullptr);
    // Whether a check is running or about to.
    bool running() const { return running_ != nullptr; }
    // Whether what was last requested has been told: a check was, since this was made, and
    // none runs.
    bool settled() const { return told_ && !running(); }
    // What the last told check found; nothing when the folder or a file could not be read.
    const std::optional<std::vector<RepositoryProblem>>& found() const { return found_; }

signals:
    void checked();

private:
    void start(std::shared_ptr<const std::string> authz);

    QPointer<QThread> running_;
    bool again_ = false;
    bool told_ = false;
    std::optional<std::vector<RepositoryProblem>> found_;
};

// Test seam: when set, called on the check's thread once a check has found what it found,
// before it is told.
extern void (*repositorycheckhook)();

}  // namespace orvane
