#pragma once

#include <QLabel>

namespace orvane {

// A label that reads as a link: highlight colour, pointing hand, a click signal.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void usehighlight();
};

}  // namespace orvane
