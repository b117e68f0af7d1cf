#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace orvane {

// The table of the access dialog's rows, used like the rows of check boxes it stands for: a
// click anywhere on a box's cell or a press of the space bar ticks or unticks it, the arrow
// keys go from box to box, and Tab leaves the table for the dialog's buttons.
class RowsView : public QTableView {
public:
    explicit RowsView(QWidget* parent);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The first box becomes the current one when none is: the keys then have a box to act on.
    void startatfirstbox();
};

// Ticks a check box cell on a click anywhere in the cell, as a check box's caption does.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace orvane
