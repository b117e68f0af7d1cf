#include "ui/dialogwindow.h"

#include <QShowEvent>

#include "ui/pictures.h"
#include "ui/windowplace.h"

namespace orvane {

DialogWindow::DialogWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(programicon());
}

void DialogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) centre(this);
}

}  // namespace orvane
