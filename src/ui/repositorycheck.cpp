#include "ui/repositorycheck.h"

#include <QDeadlineTimer>
#include <exception>
#include <memory>

namespace orvane {

void (*repositorycheckhook)() = nullptr;

RepositoryCheck::RepositoryCheck(QObject* parent) : QObject(parent) {
    setObjectName("RepositoryCheck");
}

RepositoryCheck::~RepositoryCheck() {
    if (!running_) return;
    // A check still running finds nobody to tell. It is waited for a while, so that the program
    // does not end beneath it; one that hangs on a file goes on its own, on copies of the paths.
    disconnect(running_, nullptr, this, nullptr);
    running_->wait(QDeadlineTimer(10000));
}

void RepositoryCheck::request(std::shared_ptr<const std::string> authz) {
    if (running_) {
        again_ = true;
        return;
    }
    start(std::move(authz));
}

void RepositoryCheck::start(std::shared_ptr<const std::string> authz) {
    auto result = std::make_shared<std::optional<std::vector<RepositoryProblem>>>();
    QThread* thread = QThread::create([result, where = checkedinstallation(std::move(authz))] {
        try {
            *result = checkrepositories(where);
        } catch (const std::exception&) {
            // Nothing may leave the thread: the folder or a file cannot be read now.
        }
        if (repositorycheckhook) repositorycheckhook();
    });
    running_ = thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, result] {
        running_ = nullptr;
        if (again_) {
            again_ = false;
            start(nullptr);  // the installation as it is now
            return;
        }
        found_ = std::move(*result);
        told_ = true;
        emit checked();
    });
    thread->start();
}

}  // namespace orvane
