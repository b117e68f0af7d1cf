#pragma once

#include <QLabel>
#include <QPointer>
#include <QThread>

namespace orvane {

// The label that shows whether the service is installed and runs ("服务：正在运行", "服务：已停止",
// "服务：未安装"). Asking the system can take a while (systemctl, sc), so it is asked on a thread
// of its own and the label changes when the answer comes; the windows never wait for it.
class ServiceStateLabel : public QLabel {
    Q_OBJECT
public:
    explicit ServiceStateLabel(QWidget* parent);
    ~ServiceStateLabel() override;

    // Asks again. While an answer is outstanding, one more question follows it, so that the
    // label ends with the state after the latest change.
    void refresh();
    // Whether an answer is still outstanding.
    bool reading() const { return reading_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ask();

    QPointer<QThread> reading_;
    bool again_ = false;
};

}  // namespace orvane
