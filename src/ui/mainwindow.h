#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

class QGroupBox;

namespace orvane {

class NameTree;
class TabControl;

// The main window; constructing it runs the start-up.
class Main : public QWidget {
    Q_OBJECT
public:
    Main();  // throws orvane::FileError when a listing fails at start-up
    ~Main() override;
    bool readnode();  // false when the access file could not be read (tree unchanged)
    bool readuser();  // likewise for the password file

signals:
    // The main window has been closed and no dialog is open any more: the program is done.
    void ended();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillitems();  // throw FileError
    void fillusers();
    void openitemadd();
    void openitemconfig();
    void deleteitem();
    void installservice();
    void unservice();
    void openuserconfig(bool edit);
    void deleteuser();
    void keep(QPointer<QWidget>& slot, QWidget* dialog);
    void discard(QPointer<QWidget>& slot);
    void endwhendone();

    TabControl* SSTab1;
    NameTree* TreeView1;
    NameTree* TreeView2;
    QGroupBox* about_;
    QPointer<QWidget> itemadd_, itemconfig_, userconfig_;
    bool centred_ = false;
    bool closed_ = false;
};

}  // namespace orvane
