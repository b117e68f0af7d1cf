/*
 * Builds a group box with a text, a web link and a mail link, placed at fixed positions. The long
 * text is not set while building: fillabout must be called on the finished page to put it in.
 * Clicks on both links go through one shared, replaceable opener, which by default hands the
 * address to the desktop.
 */
#include "ui/aboutpage.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>

#include "ui/linklabel.h"
#include "ui/twips.h"

namespace orvane {

namespace {

// Placeholders on a reserved domain until the project has addresses of its own.
const char* const WebAddress = "https://example.com/orvane";
const char* const MailAddress = "orvane@example.org";

// Created on the first call and returned by reference, so that setlinkopener can replace it in
// place.
std::function<void(const QUrl&)>& linkopener() {
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) {
        // Nothing is shown when no program takes the address.
        QDesktopServices::openUrl(url);
    };
    return opener;
}

QLabel* makelabel(QLabel* label, const char* name, const QString& text, QRect place) {
    label->setObjectName(name);
    // Set before the text, so that Qt never takes it for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

QString abouttext() {
    return QString::fromUtf8(
        "    "
        "很多时候不是太想摸着命令行敲来敲去，感觉还是有点烦躁，一狠心还是写个界面外壳，希望对大家有"
        "帮助！本软件功能简单，没有加入分组，目录控制等，适合小范围使用！\r\n"
        "\r\n"
        "     程序建议放在全英文且无空格目录，以防止程序出错！祝大家用的愉快！\r\n"
        "::∴★∵**☆．∴★∵**☆．\r\n"
        "   █████．☆．∵★∵∴☆．\r\n"
        "   █田█田█．*☆．∴★∵．\r\n"
        "   █田█田█．★∵∴☆．★∵∴．\r\n"
        "   █田█田█．★∵∴☆．★..**．\r\n"
        "   █田█田█．★★∵∴☆．★*☆．\r\n"
        "   █████．\r\n"
        "◢██□██◣．~~~~~*^_^* \r\n");
}

QGroupBox* makeaboutpage(QWidget* parent) {
    auto* page = new QGroupBox(QString::fromUtf8("程序关于"), parent);
    page->setObjectName("Frame1");
    // Empty until fillabout finds it by this object name; renaming it on one side only leaves the
    // page without its text.
    auto* text = makelabel(new QLabel(page), "Label1", QString(), twipsrect(240, 360, 8055, 3015));
    text->setWordWrap(true);
    makelabel(new QLabel(page), "Label2", QString::fromUtf8("个人微博："),
              twipsrect(240, 3720, 975, 255));
    auto* web = new LinkLabel(page);
    makelabel(web, "Label3", QString::fromUtf8(WebAddress), twipsrect(1200, 3710, 2655, 255));
    makelabel(new QLabel(page), "Label4", QString::fromUtf8("联系邮箱："),
              twipsrect(3840, 3720, 1095, 375));
    auto* mail = new LinkLabel(page);
    makelabel(mail, "Label5", QString::fromUtf8(MailAddress), twipsrect(4800, 3710, 2895, 255));
    // Opener and label text are read at the click, so an opener set after the page was built still
    // applies.
    QObject::connect(web, &LinkLabel::clicked, web, [web] { linkopener()(QUrl(web->text())); });
    QObject::connect(mail, &LinkLabel::clicked, mail,
                     [mail] { linkopener()(QUrl(QStringLiteral("mailto:") + mail->text())); });
    return page;
}

void fillabout(QGroupBox* page) {
    // Looks among the page's direct children only; without such a label nothing happens.
    if (auto* text = page->findChild<QLabel*>("Label1", Qt::FindDirectChildrenOnly))
        text->setText(abouttext());
}

void setlinkopener(std::function<void(const QUrl&)> opener) {
    // The opener must not be empty, since a click calls it without checking.
    linkopener() = std::move(opener);
}

}  // namespace orvane
