#pragma once

#include <functional>

#include "ui/dialogwindow.h"

namespace orvane {

class TextBox;

// Asks for the name of a new repository and creates it.
class ItemAdd : public DialogWindow {
public:
    // `readnode` refills the main window's repository tree after a creation.
    explicit ItemAdd(std::function<bool()> readnode);

protected:
    void entered() override { save(); }

private:
    void save();

    std::function<bool()> readnode_;
    TextBox* Text1;
};

}  // namespace orvane
