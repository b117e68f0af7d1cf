/*
 * Shows modal message boxes in two ways. Once installmessagebox has registered showbox as the
 * handler, a Message is turned into a box with an OK button; notice only packs its arguments into
 * such a Message. confirm builds its own box, because it needs an answer.
 */
#include "ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>

#include "config/messages.h"
#include "ui/localtext.h"

namespace orvane {

namespace {

// While a tool runs the wait cursor is up; a message needs the ordinary pointer.
class ArrowCursor {
public:
    ArrowCursor() : pushed_(QApplication::overrideCursor() != nullptr) {
        // Override cursors form a stack, so the destructor pops only what was pushed here; an
        // unmatched pop would take away someone else's cursor.
        if (pushed_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowCursor() {
        if (pushed_) QApplication::restoreOverrideCursor();
    }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;

private:
    bool pushed_;
};

void showbox(const Message& message) {
    QMessageBox box(
        message.icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
        QString::fromUtf8(message.title),
        QString::fromUtf8(message.text) + localtext(message.filebytes) +
            QString::fromUtf8(message.tail),
        QMessageBox::Ok, QApplication::activeWindow());
    // Plain text keeps a file's bytes from being read as markup.
    box.setTextFormat(Qt::PlainText);
    ArrowCursor arrow;
    box.exec();
}

}  // namespace

void installmessagebox() {
    setmessagehandler(showbox);
}

void notice(const char* text, const char* title, bool informationicon) {
    showmessage({text, title, informationicon ? Icon::Information : Icon::None});
}

bool confirm(QWidget* parent, const char* text, const char* title, const std::string& target) {
    QString question = QString::fromUtf8(text);
    if (!target.empty()) question += QStringLiteral("\n\n") + localtext(target);
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setTextFormat(Qt::PlainText);
    ArrowCursor arrow;
    // Escape counts as No, since Qt takes a lone No button as the escape button.
    return box.exec() != QMessageBox::No;
}

}  // namespace orvane
