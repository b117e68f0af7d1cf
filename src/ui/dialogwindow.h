#pragma once

#include <QWidget>

namespace orvane {

// The common frame of the program's dialogs: the program's icon, deleted when closed,
// centred on its screen each time it is shown. Enter saves, wherever the focus is that does
// not take the key itself (a focused button presses itself), and Esc closes without saving.
class DialogWindow : public QWidget {
public:
    DialogWindow(QWidget* parent, Qt::WindowFlags flags);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Enter was pressed: the dialog's save.
    virtual void entered() = 0;
};

// A fixed border with a title bar and its close button only.
constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint;

}  // namespace orvane
