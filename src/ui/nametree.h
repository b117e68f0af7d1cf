#pragma once

#include <QTreeView>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvane {

class NameModel;

// A flat tree of names as a listing gave them (bytes, shown decoded). Each node has a text
// (the name), a key (the name followed by its position, counted from 1) and a picture of the
// image list. The names live in a model, so that a long listing fills the tree in one step.
class NameTree : public QTreeView {
public:
    // `picture` is the image list's key of every node's picture; `doubleclicked` runs on a
    // double click anywhere in the tree.
    NameTree(QWidget* parent, const char* name, const QString& picture,
             std::function<void()> doubleclicked);

    // Replaces the nodes by one per name, in order.
    void fill(std::vector<std::string> names);
    // The same, keeping the selection on the selected name where the new list still has it
    // (on its first node of that name when there are fewer than before).
    void refill(std::vector<std::string> names);

    // Each node's tool tip, asked for when it is shown; the node's name goes in.
    void settooltip(std::function<QString(const std::string&)> tooltip);
    // Nodes whose name has a note show `picture` instead of the tree's own and the note below
    // their tool tip; the others go back to the tree's picture.
    void setnotes(std::map<std::string, QString> notes, const QString& picture);

    // The selected node's name as the listing gave it; false when no node is selected.
    bool selectedname(std::string& name) const;

    // The row of the node at that place of the viewport, or -1; a node's name as listed.
    int rowat(const QPoint& place) const;
    const std::string& nodename(int row) const;

    int nodecount() const;
    QString nodetext(int row) const;
    QString nodekey(int row) const;
    QIcon nodepicture(int row) const;
    QString nodetooltip(int row) const;
    QRect noderect(int row) const;  // within the viewport
    void selectnode(int row);
    QList<int> selectedrows() const;
    bool isnodeexpanded(int row) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    // The menu key and Shift+F10 ask for the selected node's context menu, at that node.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keepcurrentselected();

    NameModel* model_;
};

}  // namespace orvane
