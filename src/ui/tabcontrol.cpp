/*
 * Keeps controls at fixed places relative to the tab control although their parent is a page that
 * begins lower down. The wanted rectangle is stored on the control itself, and each resize or show
 * works out the real position again.
 */
#include "ui/tabcontrol.h"

#include "ui/twips.h"

namespace orvane {

namespace {
const char* const PlaceProperty = "orvane_tabplace";
}

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {}

void TabControl::place(QWidget* control, int left, int top, int width, int height) {
    const QRect inside = twipsrect(left, top, width, height);
    control->setProperty(PlaceProperty, inside);
    control->setGeometry(inside);  // moved onto the page once the tab control is laid out
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    arrange();
}

void TabControl::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    arrange();
}

void TabControl::arrange() {
    for (int i = 0; i < count(); ++i) {
        QWidget* page = widget(i);
        const QPoint origin = page->mapTo(this, QPoint(0, 0));
        for (QObject* child : page->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (!control) continue;
            const QVariant inside = control->property(PlaceProperty);
            // With a page beginning at (2, 25), a control placed at (8, 40) goes to (6, 15) on it;
            // children never placed are left alone.
            if (inside.isValid()) control->setGeometry(inside.toRect().translated(-origin));
        }
    }
}

}  // namespace orvane
