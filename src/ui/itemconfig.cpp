#include "ui/itemconfig.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>

#include "config/access.h"
#include "config/authz.h"
#include "config/files.h"
#include "config/guardedsave.h"
#include "config/installation.h"
#include "config/listings.h"
#include "tools/repository.h"
#include "ui/localtext.h"
#include "ui/messagebox.h"
#include "ui/rowsview.h"
#include "ui/twips.h"
#include "ui/userrows.h"

namespace orvane {

namespace {

constexpr int RowHeight = 345;
// Widths of the name column: as wide as the longest name, within these bounds, so that the
// boxes and the note stay in view; a longer name is cut, and its tool tip holds it whole.
constexpr int NarrowestName = 600;
constexpr int WidestName = 2400;
// How many of the longest texts are measured for a column's width.
constexpr int Measured = 64;

int widest(const QFontMetrics& metrics, const QStringList& texts) {
    int width = 0;
    for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

}  // namespace

ItemConfig* ItemConfig::load(QWidget* parent) {
    // The rules, the listings and what svnserve grants come from one reading of each file.
    ReadOnce once;
    const std::string item = CurrentItem;
    RuleTable rules;
    try {
        rules = getitemrules(item);
    } catch (const FileError&) {
        return nullptr;
    }
    std::vector<std::string> users;
    try {
        users = listusers();
    } catch (const FileError&) {
        // The dialog then has no rows.
    }
    std::vector<Effective> actual;
    try {
        actual = effectiveaccess(item, users);
    } catch (const FileError&) {
        // Then no row says what svnserve grants.
    }
    bool listed = false;
    try {
        const std::vector<std::string> items = listitems();
        listed = std::find(items.begin(), items.end(), item) != items.end();
    } catch (const FileError&) {
        // The save then goes by the repository's folder alone.
    }
    auto* dialog = new ItemConfig(parent);
    dialog->ItemName = item;
    dialog->listed_ = listed;
    dialog->setrows(new UserRows(std::move(users), rules, std::move(actual), dialog));
    return dialog;
}

ItemConfig::ItemConfig(QWidget* parent)
    : DialogWindow(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint) {
    setObjectName("ItemConfig");
    setWindowTitle(QString::fromUtf8("项目权限设置"));
    setFixedSize(twips(5280), twips(5430));

    // Made in the order the Tab key visits them; the rows come last.
    Command1 = new QPushButton(QString::fromUtf8("保存"), this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(twipsrect(2760, 4920, 1215, 375));
    Command1->setAutoDefault(true);  // Enter on the focused button presses it
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("Command2");
    cancel->setGeometry(twipsrect(4080, 4920, 1095, 375));
    cancel->setAutoDefault(true);

    auto* frame = new QWidget(this);
    frame->setObjectName("Frame1");
    frame->setAccessibleName(QString::fromUtf8("权限设置"));
    frame->setGeometry(twipsrect(120, 120, 5055, 4695));

    // The address clients check the repository out from, selectable for copying.
    address_ = new QLabel(frame);
    address_->setObjectName("CheckoutAddress");
    address_->setTextFormat(Qt::PlainText);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address_->setGeometry(twipsrect(120, 0, 5055 - 120, RowHeight));

    // One view over all rows: however many users, only the rows in sight are drawn.
    view_ = new RowsView(frame);
    view_->setObjectName("UserRows");
    view_->setFrameShape(QFrame::NoFrame);
    view_->setGeometry(twipsrect(120, RowHeight, 5055 - 120, 4695 - RowHeight));
    view_->verticalHeader()->setDefaultSectionSize(twips(RowHeight));

    connect(Command1, &QPushButton::clicked, this, &ItemConfig::save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void ItemConfig::setrows(UserRows* rows) {
    rows_ = rows;
    const QString address = localtext(checkoutaddress(ItemName));
    address_->setText(QString::fromUtf8("库 ") + localtext(ItemName) +
                      QString::fromUtf8(" 的检出地址：") + address);
    address_->setToolTip(address);
    view_->setModel(rows);

    // Each column as wide as its widest text or its caption, with the margins the cells draw.
    const QFontMetrics metrics = view_->fontMetrics();
    const int margins = twips(180);
    auto caption = [&](int column) {
        return metrics.horizontalAdvance(rows->headerData(column, Qt::Horizontal).toString()) +
               margins;
    };
    const int name = std::max(widest(metrics, rows->longestnames(Measured)) + margins,
                              caption(UserRows::NameColumn));
    view_->setColumnWidth(UserRows::NameColumn,
                          std::clamp(name, twips(NarrowestName), twips(WidestName)));
    QStyleOptionViewItem option;
    option.initFrom(view_);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Checked;
    const int indicator =
        view_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view_).width() +
        margins;
    for (int column : {int(UserRows::ReadColumn), int(UserRows::WriteColumn)})
        view_->setColumnWidth(column, std::max(indicator, caption(column)));
    // The view is not laid out before it is shown: its width less a vertical scroll bar.
    const int rest = view_->width() - view_->verticalScrollBar()->sizeHint().width() -
                     view_->columnViewportPosition(UserRows::ActualColumn);
    view_->setColumnWidth(UserRows::ActualColumn,
                          std::max({rest, caption(UserRows::ActualColumn),
                                    widest(metrics, rows->longestnotes(Measured)) + margins}));
}

void ItemConfig::showEvent(QShowEvent* event) {
    DialogWindow::showEvent(event);
    if (!event->spontaneous()) Command1->setFocus(Qt::OtherFocusReason);
}

void ItemConfig::save() {
    rows_->tickreadwherewrite();  // writing implies reading
    // Whether the repository and each row's user are still there is decided under the
    // save's own locks: the main window or another copy may have deleted them meanwhile.
    const ItemSaveOutcome outcome = saveitemrows(ItemName, rows_->access(), listed_);
    switch (outcome.result) {
        case ItemSave::Saved:
            notice("库权限配置保存成功！", "提示");
            close();
            return;
        case ItemSave::RepositoryGone:
            notice("此库已经被删除，权限设置没有保存。", "提示");
            close();
            return;
        case ItemSave::UsersUnknown:  // which rows still are users cannot be known
        case ItemSave::Failed:
            notice("库权限配置保存失败！", "提示");
            return;
    }
}

}  // namespace orvane
