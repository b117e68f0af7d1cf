#pragma once

#include <string>
#include <vector>

#include "ui/dialogwindow.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace orvane {

struct RuleTicks;

// Read or read-write access of every user to the repository CurrentItem names.
class ItemConfig : public DialogWindow {
public:
    // The dialog for CurrentItem, or nullptr when the access file cannot be read.
    static ItemConfig* load(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit ItemConfig(QWidget* parent);
    void addrows(const std::vector<std::string>& users, const RuleTicks& ticks);
    void save();

    std::string ItemName;
    std::vector<std::string> names_;  // the bytes of each row's user name
    std::vector<QLabel*> RowLabels;
    std::vector<QCheckBox*> ReadChecks, WriteChecks;
    QPushButton* Command1;
    QScrollArea* VScroll1;
    QWidget* Picture1;
};

}  // namespace orvane
