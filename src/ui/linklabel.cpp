/*
 * Makes a QLabel act as a link by emitting clicked() on a left-button release and keeping its text
 * in the palette's highlight colour.
 */
#include "ui/linklabel.h"

#include <QMouseEvent>

namespace orvane {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    usehighlight();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Dragging off the label before releasing the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        // Follow a changed system colour, without answering our own change.
        if (palette().color(QPalette::WindowText) != palette().color(QPalette::Highlight))
            usehighlight();
    }
}

void LinkLabel::usehighlight() {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
    // This raises PaletteChange and re-enters changeEvent(), where both colours now match, so it
    // goes no further.
    setPalette(colours);
}

}  // namespace orvane
