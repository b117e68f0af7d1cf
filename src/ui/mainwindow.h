#pragma once

#include <QWidget>

namespace orvane {

// The main window; constructing it runs the start-up.
class Main : public QWidget {
    Q_OBJECT
public:
    Main();  // throws orvane::FileError when a listing fails at start-up
    bool readnode();  // false when the access file could not be read (tree unchanged)
    bool readuser();  // likewise for the password file
};

}  // namespace orvane
