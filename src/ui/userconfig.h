#pragma once

#include <functional>

#include "ui/dialogwindow.h"

class QPushButton;

namespace orvane {

class TextBox;

// Adds a user (EditUserName empty) or edits the password of the user EditUserName names.
class UserConfig : public DialogWindow {
public:
    // `readuser` refills the main window's user tree after a save.
    UserConfig(std::function<bool()> readuser, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void save();

    std::function<bool()> readuser_;
    TextBox* UserName;
    TextBox* PassWord;
    QPushButton* save_;
};

}  // namespace orvane
