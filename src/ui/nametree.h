#pragma once

#include <QTreeView>
#include <functional>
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

    // The selected node's name as the listing gave it; false when no node is selected.
    bool selectedname(std::string& name) const;

    int nodecount() const;
    QString nodetext(int row) const;
    QString nodekey(int row) const;
    QIcon nodepicture(int row) const;
    QRect noderect(int row) const;  // within the viewport
    void selectnode(int row);
    QList<int> selectedrows() const;
    bool isnodeexpanded(int row) const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void keepcurrentselected();

    NameModel* model_;
};

}  // namespace orvane
