#pragma once

#include <functional>
#include <string>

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
    void entered() override { save(); }

private:
    void load();
    void save();

    std::function<bool()> readuser_;
    bool editing_ = false;
    std::string editname_;  // the edited user's name as the listing gave it
    TextBox* UserName;
    TextBox* PassWord;
    QPushButton* save_;
};

}  // namespace orvane
