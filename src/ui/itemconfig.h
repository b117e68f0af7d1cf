#pragma once

#include <string>

#include "ui/dialogwindow.h"

class QLabel;
class QPushButton;

namespace orvane {

class RowsView;
class UserRows;

// Read or read-write access of every user to the repository CurrentItem names.
class ItemConfig : public DialogWindow {
public:
    // The dialog for CurrentItem, or nullptr when the access file cannot be read.
    static ItemConfig* load(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void entered() override { save(); }

private:
    explicit ItemConfig(QWidget* parent);
    void setrows(UserRows* rows);
    void save();

    std::string ItemName;
    bool listed_ = false;  // the access file had the repository's section at the load
    UserRows* rows_ = nullptr;
    QPushButton* Command1;
    QLabel* address_;
    RowsView* view_;
};

}  // namespace orvane
