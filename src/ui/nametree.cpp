/*
 * Shows a flat list of names in a QTreeView, with the names held in a list model that decodes them
 * on request. The tree's methods address nodes by row and mostly pass through to the model, while
 * the selection lives in the view's selection model. A filter on the viewport changes what the
 * mouse does to that selection. Filling resets the model and so loses the selection, which refill
 * saves beforehand and restores afterwards.
 */
#include "ui/nametree.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/localtext.h"
#include "ui/pictures.h"

namespace orvane {

// names_ and expanded_ have one entry per row and change length together in fill. notes_ goes by
// name instead, so notes survive a fill and nodes of the same name share one.
class NameModel : public QAbstractListModel {
public:
    static constexpr int KeyRole = Qt::UserRole;

    NameModel(QObject* parent, const QString& picture)
        : QAbstractListModel(parent), picture_(orvane::picture(picture)) {}

    void fill(std::vector<std::string> names) {
        // The reset makes attached views drop their selection and current node, so whoever wants
        // to keep them must read them before this.
        beginResetModel();
        names_ = std::move(names);
        expanded_.assign(names_.size(), false);
        endResetModel();
    }

    void settooltip(std::function<QString(const std::string&)> tooltip) {
        tooltip_ = std::move(tooltip);
    }

    void setnotes(std::map<std::string, QString> notes, const QString& picture) {
        notes_ = std::move(notes);
        marked_ = orvane::picture(picture);
        // With no rows there is no first or last index to report.
        if (!names_.empty())
            emit dataChanged(index(0), index(rowCount() - 1),
                             {Qt::DecorationRole, Qt::ToolTipRole});
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A valid parent is a node, and nodes have no children.
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || static_cast<std::size_t>(index.row()) >= names_.size()) return {};
        switch (role) {
            case Qt::DisplayRole:
                return text(index.row());
            case Qt::DecorationRole:
                return note(index.row()) ? marked_ : picture_;
            case Qt::ToolTipRole: {
                QString tip = tooltip_ ? tooltip_(name(index.row())) : QString();
                // The note goes on a line of its own below the tip, or stands alone when there is
                // no tip.
                if (const QString* extra = note(index.row()))
                    tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + *extra;
                return tip.isEmpty() ? QVariant() : QVariant(tip);
            }
            case KeyRole:
                // The position keeps equal names apart: "proj" in rows 0 and 2 gives "proj1" and
                // "proj3".
                return text(index.row()) + QString::number(index.row() + 1);
            default:
                return {};
        }
    }

    // The row is not checked here, and the reference holds only until the next fill.
    const std::string& name(int row) const { return names_[static_cast<std::size_t>(row)]; }
    // Decoded when asked for: the view asks only for the nodes it shows.
    QString text(int row) const { return localtext(name(row)); }
    void markexpanded(int row) { expanded_[static_cast<std::size_t>(row)] = true; }
    bool expanded(int row) const { return expanded_[static_cast<std::size_t>(row)]; }

private:
    // Null when the name has no note; otherwise the pointer holds until setnotes replaces the map.
    const QString* note(int row) const {
        if (notes_.empty()) return nullptr;
        const auto found = notes_.find(name(row));
        return found == notes_.end() ? nullptr : &found->second;
    }

    QIcon picture_, marked_;
    std::function<QString(const std::string&)> tooltip_;
    std::map<std::string, QString> notes_;  // by name as listed
    std::vector<std::string> names_;        // as the listing gave them
    std::vector<bool> expanded_;
};

namespace {

// A click on the empty part of the tree keeps the selected node, and a double click anywhere
// acts on the selected node: the one under the pointer, which its first click selected, or
// else the one selected before.
class TreeMouse : public QObject {
public:
    TreeMouse(QTreeView* tree, std::function<void()> doubleclicked)
        : QObject(tree), tree_(tree), doubleclicked_(std::move(doubleclicked)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonDblClick:
                // Returning true keeps the event from the tree, so other buttons' double clicks do
                // nothing at all.
                if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
                if (doubleclicked_) doubleclicked_();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // Swallowed when no node is under the pointer; the view would otherwise clear the
                // selection on such a press. The position is already in viewport coordinates,
                // which indexAt expects.
                return !tree_->indexAt(mouse->position().toPoint()).isValid();
            }
            default:
                return false;
        }
    }

private:
    QTreeView* tree_;
    std::function<void()> doubleclicked_;
};

}  // namespace

NameTree::NameTree(QWidget* parent, const char* name, const QString& picture,
                   std::function<void()> doubleclicked)
    : QTreeView(parent), model_(new NameModel(this, picture)) {
    setObjectName(name);
    setModel(model_);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(20, 16));
    // Mouse events of a scroll area arrive at its viewport, so the filter sits there; the tree
    // owns it as its parent.
    viewport()->installEventFilter(new TreeMouse(this, std::move(doubleclicked)));
    // setModel creates the selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &NameTree::keepcurrentselected);
    // A click on a node marks it expanded; the nodes have no children, so nothing changes.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) model_->markexpanded(index.row());
    });
}

void NameTree::focusInEvent(QFocusEvent* event) {
    // The base class goes first, because it is what may make the first node current; the call
    // after it undoes that.
    QTreeView::focusInEvent(event);
    keepcurrentselected();
}

void NameTree::keyPressEvent(QKeyEvent* event) {
    const bool menukey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    const QList<int> rows = selectedrows();
    if (menukey && contextMenuPolicy() == Qt::CustomContextMenu && !rows.isEmpty()) {
        event->accept();
        // The signal carries viewport coordinates, as it does for a mouse click, so one handler
        // can serve both.
        emit customContextMenuRequested(noderect(rows.first()).center());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void NameTree::keepcurrentselected() {
    // Qt makes the first node current when the tree gets the focus, and keeps a node current
    // when it is deselected: drawn as if it were selected, while the handlers find no
    // selection and the first Down key skips it. A node is current only while it is selected.
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->clearCurrentIndex();
}

void NameTree::fill(std::vector<std::string> names) {
    model_->fill(std::move(names));
}

// The selected node is remembered by name and by how many nodes of that name stand before it. Take
// "a", "proj", "proj" with row 2 selected: ordinal is 1. If the new list is "proj", "b", "proj",
// row 0 is noted as the fallback and row 2 matches; if it has a single "proj", the fallback stays.
void NameTree::refill(std::vector<std::string> names) {
    std::string selected;
    if (!selectedname(selected)) {
        fill(std::move(names));
        return;
    }
    // Which of the nodes of that name it was: the second "proj" stays the second.
    const int row = selectedrows().first();
    int ordinal = 0;
    for (int i = 0; i < row; ++i)
        if (model_->name(i) == selected) ++ordinal;
    fill(std::move(names));
    int first = -1, seen = 0;
    for (int i = 0; i < model_->rowCount(); ++i) {
        if (model_->name(i) != selected) continue;
        if (first < 0) first = i;
        if (seen++ == ordinal) {
            first = i;
            break;
        }
    }
    // The name is gone from the list, so nothing is selected after the reset.
    if (first < 0) return;
    const QModelIndex index = model_->index(first);
    // Selects the node and makes it current in one call, so that keepcurrentselected finds the two
    // in agreement.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void NameTree::settooltip(std::function<QString(const std::string&)> tooltip) {
    model_->settooltip(std::move(tooltip));
}

void NameTree::setnotes(std::map<std::string, QString> notes, const QString& picture) {
    model_->setnotes(std::move(notes), picture);
}

// Leaves `name` untouched when it returns false.
bool NameTree::selectedname(std::string& name) const {
    const QList<int> rows = selectedrows();
    if (rows.isEmpty()) return false;
    name = model_->name(rows.first());
    return true;
}

int NameTree::rowat(const QPoint& place) const {
    const QModelIndex index = indexAt(place);
    return index.isValid() ? index.row() : -1;
}

// The row must be from 0 to nodecount() - 1, unlike in nodetext and the other readers that go
// through an index, where a row out of range gives an empty result.
const std::string& NameTree::nodename(int row) const {
    return model_->name(row);
}

int NameTree::nodecount() const {
    return model_->rowCount();
}

QString NameTree::nodetext(int row) const {
    return model_->index(row).data().toString();
}

QString NameTree::nodekey(int row) const {
    return model_->index(row).data(NameModel::KeyRole).toString();
}

QIcon NameTree::nodepicture(int row) const {
    return model_->index(row).data(Qt::DecorationRole).value<QIcon>();
}

QString NameTree::nodetooltip(int row) const {
    return model_->index(row).data(Qt::ToolTipRole).toString();
}

QRect NameTree::noderect(int row) const {
    return visualRect(model_->index(row));
}

void NameTree::selectnode(int row) {
    // This does not make the node current. If another node was current, losing its selection also
    // clears it as current, through keepcurrentselected.
    selectionModel()->select(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

// Holds one row at most, given single selection and a model of one column.
QList<int> NameTree::selectedrows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.append(index.row());
    return rows;
}

bool NameTree::isnodeexpanded(int row) const {
    return model_->expanded(row);
}

}  // namespace orvane
