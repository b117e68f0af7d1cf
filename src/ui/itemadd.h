#pragma once

#include <functional>

#include "ui/dialogwindow.h"

class QLineEdit;

namespace orvane {

// Asks for the name of a new repository and creates it.
class ItemAdd : public DialogWindow {
public:
    // `readnode` refills the main window's repository tree after a creation.
    explicit ItemAdd(std::function<bool()> readnode);

private:
    void save();

    std::function<bool()> readnode_;
    QLineEdit* Text1;
};

}  // namespace orvane
