#pragma once

#include <QLineEdit>

namespace orvane {

// A single-line text box that knows whether the text now arriving is being typed (a key or
// an input method) or comes in another way (a paste, by shortcut, menu or middle click, or a
// drop), for a filter that treats the two differently.
class TextBox : public QLineEdit {
public:
    explicit TextBox(QWidget* parent);
    bool typing() const { return typing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool typing_ = false;
};

}  // namespace orvane
