#pragma once

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QString;
class QWidget;

namespace orvane {

// A flat tree of names as a listing gave them (bytes, shown decoded). `doubleclicked` runs on
// a double click anywhere in it.
QTreeWidget* makenametree(QWidget* parent, const char* name, std::function<void()> doubleclicked);

// Replaces the nodes by one per name: text the name, key the name followed by its position
// counted from 1, picture `picture` of the image list.
void fillnametree(QTreeWidget* tree, const std::vector<std::string>& names, const QString& picture);

// The key a node was given.
QString nodekey(const QTreeWidgetItem* node);

// The selected node's name as the listing gave it; false when no node is selected.
bool selectedname(const QTreeWidget* tree, std::string& name);

}  // namespace orvane
