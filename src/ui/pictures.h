#pragma once

#include <QIcon>

namespace orvane {

// The pictures of the trees, by key: "fload" for a repository, "user" for a user.
QIcon picture(const QString& key);

// The icon of every window of the program.
QIcon programicon();

}  // namespace orvane
