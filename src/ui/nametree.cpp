#include "ui/nametree.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "ui/pictures.h"

namespace orvane {

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int BytesRole = Qt::UserRole + 1;

// A click on the empty part of the tree keeps the selected node, and a double click anywhere
// acts on the selected node: the one under the pointer, which its first click selected, or
// else the one selected before.
class TreeMouse : public QObject {
public:
    TreeMouse(QTreeWidget* tree, std::function<void()> doubleclicked)
        : QObject(tree), tree_(tree), doubleclicked_(std::move(doubleclicked)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonDblClick:
                if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
                if (doubleclicked_) doubleclicked_();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                return !tree_->itemAt(mouse->position().toPoint());
            }
            default:
                return false;
        }
    }

private:
    QTreeWidget* tree_;
    std::function<void()> doubleclicked_;
};

}  // namespace

QTreeWidget* makenametree(QWidget* parent, const char* name, std::function<void()> doubleclicked) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIconSize(QSize(20, 16));
    tree->viewport()->installEventFilter(new TreeMouse(tree, std::move(doubleclicked)));
    return tree;
}

void fillnametree(QTreeWidget* tree, const std::vector<std::string>& names,
                  const QString& picture) {
    const QIcon icon = orvane::picture(picture);
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(names.size()));
    std::size_t position = 1;
    for (const auto& name : names) {
        const QByteArray bytes = QByteArray::fromStdString(name);
        auto* node = new QTreeWidgetItem(QStringList(QString::fromLocal8Bit(bytes)));
        node->setData(0, KeyRole, QString::fromLocal8Bit(bytes) + QString::number(position++));
        node->setData(0, BytesRole, bytes);
        node->setIcon(0, icon);
        nodes.append(node);
    }
    tree->clear();
    tree->addTopLevelItems(nodes);
}

QString nodekey(const QTreeWidgetItem* node) {
    return node->data(0, KeyRole).toString();
}

bool selectedname(const QTreeWidget* tree, std::string& name) {
    const auto selected = tree->selectedItems();
    if (selected.isEmpty()) return false;
    name = selected.first()->data(0, BytesRole).toByteArray().toStdString();
    return true;
}

}  // namespace orvane
