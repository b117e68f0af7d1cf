/*
 * Makes a table behave like two columns of check boxes. Cursor keys lead only to the read and
 * write columns, and the first box becomes current when the focus comes or the space bar is
 * pressed while no cell is. Clicks and keys meant for a cell reach the delegate, which flips the
 * state through setData, so the model decides what else changes with it.
 */
#include "ui/rowsview.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "ui/userrows.h"

namespace orvane {

RowsView::RowsView(QWidget* parent) : QTableView(parent) {
    // The view does not own its delegate; the parent given here is what deletes it.
    setItemDelegate(new TickDelegate(this));
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editor opens by itself, but the view still offers events to the delegate first, so
    // ticking works.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The captions of the columns above them; nothing to sort by or to select by them.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->hide();
    // Every row is as high as every other: the view never asks the rows for their size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without a minimum of zero the style's own minimum would overrule smaller column widths and
    // row heights.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
}

QModelIndex RowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!model() || model()->rowCount() == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model()->index(0, UserRows::ReadColumn);
    // The base class may land on any column, so the box column is settled first and put back after
    // the move: Home, for example, stays on the current box instead of going to the name. A
    // current cell in the name column counts as ReadColumn, one in the last column as WriteColumn.
    int column =
        std::clamp(current.column(), int(UserRows::ReadColumn), int(UserRows::WriteColumn));
    switch (action) {
        case MoveLeft:
            return model()->index(current.row(), UserRows::ReadColumn);
        case MoveRight:
            return model()->index(current.row(), current.column() < UserRows::ReadColumn
                                                     ? UserRows::ReadColumn
                                                     : UserRows::WriteColumn);
        case MoveNext:
        case MovePrevious:
            return current;
        default:
            break;
    }
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    if (!moved.isValid()) return moved;
    return model()->index(moved.row(), column);
}

void RowsView::startatfirstbox() {
    if (currentIndex().isValid() || !model() || model()->rowCount() == 0 || !selectionModel())
        return;
    // NoUpdate makes the box current without selecting it.
    selectionModel()->setCurrentIndex(model()->index(0, UserRows::ReadColumn),
                                      QItemSelectionModel::NoUpdate);
}

void RowsView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // A mouse click chooses its own cell, so the first box must not be made current ahead of it.
    if (event->reason() != Qt::MouseFocusReason) startatfirstbox();
}

void RowsView::keyPressEvent(QKeyEvent* event) {
    // The view may have the focus without having been told so (a window that is not active).
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) startatfirstbox();
    QTableView::keyPressEvent(event);
}

bool TickDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
        // A single press does nothing; the button must come up inside the cell, so dragging off it
        // before letting go leaves the box as it was.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton ||
                !option.rect.contains(mouse->position().toPoint()))
                return false;
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
            break;
        }
        default:
            return false;
    }
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace orvane
