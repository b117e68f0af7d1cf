#pragma once

#include <QWidget>

namespace orvane {

// The common frame of the program's dialogs: the program's icon, deleted when closed,
// centred on its screen each time it is shown.
class DialogWindow : public QWidget {
public:
    DialogWindow(QWidget* parent, Qt::WindowFlags flags);

protected:
    void showEvent(QShowEvent* event) override;
};

// A fixed border with a title bar and its close button only.
constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint;

}  // namespace orvane
