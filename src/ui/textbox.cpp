#include "ui/textbox.h"

#include <QKeyEvent>

namespace orvane {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::keyPressEvent(QKeyEvent* event) {
    // The paste shortcut is a key, but what it brings is not typed.
    typing_ = !event->matches(QKeySequence::Paste);
    QLineEdit::keyPressEvent(event);
    typing_ = false;
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    typing_ = true;
    QLineEdit::inputMethodEvent(event);
    typing_ = false;
}

}  // namespace orvane
