#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/health.h"

class QGroupBox;

namespace orvane {

class FileWatch;
class NameTree;
class RepositoryCheck;
class ServiceStateLabel;
class TabControl;

// The main window; constructing it runs the start-up.
class Main : public QWidget {
    Q_OBJECT
public:
    Main();  // throws orvane::FileError when a listing fails at start-up
    ~Main() override;
    bool readnode();  // false when the access file could not be read (tree unchanged)
    bool readuser();  // likewise for the password file

    // Says which repositories svnserve serves differently from what the trees show and offers
    // to fix what can be fixed. The start-up calls it once the window is shown, and it says
    // all that the start-up's check found; the checks after a creation, a deletion or a change
    // of the folder or the access file speak only of problems that were not there before.
    // The check runs beside the window: what it finds is said once it is done and no other
    // message is up.
    void announceitems(bool all = true);

signals:
    // The main window has been closed and no dialog is open any more: the program is done.
    void ended();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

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
    void itemmenu(const QPoint& place);
    void followfiles(bool passwd, bool authz);
    void reportnewfault(bool passwd);
    void queuereview();
    void finishstartup();  // what the start-up leaves for after the first paint
    void takecheck();
    void tellwhenfree();
    void tell(bool all);
    void checkitems();
    void takeproblems(std::vector<RepositoryProblem> found);
    void fixitems(const std::vector<RepositoryProblem>& problems);

    TabControl* SSTab1;
    NameTree* TreeView1;
    NameTree* TreeView2;
    QGroupBox* about_;
    ServiceStateLabel* servicestate_;  // the label ServiceState
    FileWatch* watch_;
    std::vector<RepositoryProblem> problems_;   // as last found
    std::vector<RepositoryProblem> announced_;  // as last said, or taken as said
    RepositoryCheck* check_;
    bool checkbegun_ = false;
    // The start-up's readings, until the users' tree and the first check take them.
    std::shared_ptr<const std::string> startusers_, startaccess_;
    bool checked_ = false;        // the start-up's check is done
    std::optional<bool> totell_;  // said once checked: everything (true) or what is new
    bool announcing_ = false;
    bool tellqueued_ = false;
    // What svnserve refuses in each file as last seen (reason and line), so that a fault is
    // told once however often the file changes while it stays.
    std::optional<std::string> passwdfault_, authzfault_;
    QPointer<QWidget> itemadd_, itemconfig_, userconfig_;
    bool centred_ = false;
    bool activated_ = false;  // the window has been active once
    bool closed_ = false;
};

}  // namespace orvane
