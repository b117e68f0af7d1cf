#include "ui/servicestatelabel.h"

#include <QPainter>
#include <QThread>
#include <atomic>
#include <memory>

#include "tools/service.h"

namespace orvane {

namespace {

QString statetext(ServiceState state) {
    switch (state) {
        case ServiceState::Running:
            return QString::fromUtf8("服务：正在运行");
        case ServiceState::Stopped:
            return QString::fromUtf8("服务：已停止");
        case ServiceState::NotInstalled:
            break;
    }
    return QString::fromUtf8("服务：未安装");
}

QString statetip(ServiceState state) {
    switch (state) {
        case ServiceState::Running:
            return QString::fromUtf8("svnserve 正在运行，客户端可以连接。");
        case ServiceState::Stopped:
            return QString::fromUtf8("服务已经安装，但 svnserve 没有运行，客户端现在连不上。");
        case ServiceState::NotInstalled:
            break;
    }
    return QString::fromUtf8("没有安装服务：只有手动启动的 svnserve 才能让客户端连接。");
}

}  // namespace

ServiceStateLabel::ServiceStateLabel(QWidget* parent) : QLabel(parent) {
    setObjectName("ServiceState");
    setAlignment(Qt::AlignCenter);
}

ServiceStateLabel::~ServiceStateLabel() {
    // An answer still on its way finds no label; its thread ends and goes on its own.
    if (reading_) disconnect(reading_, nullptr, this, nullptr);
}

void ServiceStateLabel::refresh() {
    if (reading_) {
        again_ = true;
        return;
    }
    ask();
}

void ServiceStateLabel::ask() {
    auto answer = std::make_shared<std::atomic<int>>(-1);
    QThread* thread = QThread::create([answer] {
        try {
            answer->store(static_cast<int>(orvane::servicestate()));
        } catch (...) {
            // Nothing may leave the thread; the label keeps what it showed.
        }
    });
    reading_ = thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, answer] {
        reading_ = nullptr;
        const int state = answer->load();
        // A question that failed on its way (a tool that cannot start) leaves the last answer.
        if (state >= 0) {
            setText(statetext(static_cast<ServiceState>(state)));
            setToolTip(statetip(static_cast<ServiceState>(state)));
        }
        if (again_) {
            again_ = false;
            ask();
        }
    });
    thread->start();
}

void ServiceStateLabel::paintEvent(QPaintEvent* event) {
    // The column beside the tree is narrow: a text that does not fit breaks after its
    // "服务：", not in the middle of a word.
    const QString shown = text();
    const int colon = shown.indexOf(QChar(0xFF1A));
    if (colon < 0 || fontMetrics().horizontalAdvance(shown) <= contentsRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter,
                     shown.left(colon + 1) + QChar('\n') + shown.mid(colon + 1));
}

}  // namespace orvane
