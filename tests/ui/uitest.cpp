/*
 * Drives the real main window in tests with nobody at the screen. WindowFixture builds an
 * installation, a guard and a fallback answerer in begin(), opens the window in startmain() and
 * takes it all down in end(), so the calls have to come in that order. Live answerers share one
 * list: a box's Show event reaches their event filters, and the newest one records the box and
 * presses a button from a zero-delay timer. LoopGuard unwinds the waits still open when its time
 * is up.
 */
#include "uitest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "platform.h"
#include "tools/repository.h"
#include "ui/messagebox.h"
#include "ui/nametree.h"
#include "ui/repositorycheck.h"
#include "ui/servicestatelabel.h"
#include "ui/translation.h"

namespace orvane::uitest {

// The database paths are relative to the repository's conf folder. From
// backupsys/svnroot/NAME/conf, four steps up pass NAME, svnroot and backupsys to the
// installation's root, which holds conf/passwd and conf/authz.
const char* const RepositoryTemplate =
    "[general]\r\nanon-access = none\r\nauth-access = write\r\n"
    "password-db = ../../../../conf/passwd\r\nauthz-db = ../../../../conf/authz\r\n"
    "realm = Orvane\r\n";

namespace {
const char* const AnsweredProperty = "orvane_answered";

// The answerer made last answers; the ones before it wait until it is gone.
QList<BoxAnswerer*>& answerers() {
    static QList<BoxAnswerer*> all;
    return all;
}
}  // namespace

// Whoever is the last answerer when the shot fires answers, so a box shown just before its
// answerer went away is still answered by the one before it.
void answerbox(QMessageBox* box) {
    // The box can have been closed between its Show event and this shot, hence the visibility
    // check.
    if (!answerers().isEmpty() && box->isVisible()) answerers().last()->answer(box);
}

BoxAnswerer::BoxAnswerer(QList<QMessageBox::StandardButton> answers)
    : answers_(std::move(answers)) {
    answerers().append(this);
    qApp->installEventFilter(this);
}

BoxAnswerer::~BoxAnswerer() {
    answerers().removeOne(this);
}

QStringList BoxAnswerer::texts() const {
    QStringList result;
    for (const auto& box : seen) result << box.text;
    return result;
}

bool BoxAnswerer::eventFilter(QObject* object, QEvent* event) {
    if (event->type() != QEvent::Show || answerers().last() != this) return false;
    auto* box = qobject_cast<QMessageBox*>(object);
    if (!box || box->property(AnsweredProperty).toBool()) return false;
    box->setProperty(AnsweredProperty, true);
    QPointer<QMessageBox> shown(box);
    // Answering inside the Show event would close the box before its own loop has started; the
    // shot runs in that loop. With box as the context, the shot is dropped if the box is deleted
    // first.
    QTimer::singleShot(0, box, [shown] {
        if (shown) answerbox(shown);
    });
    return false;
}

void BoxAnswerer::answer(QMessageBox* box) {
    SeenBox what{
        box->text(),
        box->windowTitle(),
        box->icon(),
        box->standardButtons(),
        box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton,
        QApplication::overrideCursor() != nullptr,
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
        {}};
    for (QAbstractButton* button : box->buttons()) what.buttontexts << button->text();
    seen.append(what);
    QAbstractButton* press = nullptr;
    // With {Yes}, a Yes/No box gets Yes and uses up the entry; the next box finds the list empty
    // and gets OK. An answer the box has no button for falls through to OK, then the default, then
    // the first button.
    if (!answers_.isEmpty()) {
        const QMessageBox::StandardButton answer = answers_.takeFirst();
        if (answer == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        press = box->button(answer);
    }
    if (!press) press = box->button(QMessageBox::Ok);
    if (!press) press = box->defaultButton();
    if (!press && !box->buttons().isEmpty()) press = box->buttons().first();
    if (press)
        press->click();
    else
        box->reject();
}

LoopGuard::LoopGuard(int milliseconds) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Read before endall(), which starts to take the waits down. With neither a modal window
        // nor a running loop, the deadline passes without counting as expired.
        expired_ = QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 0;
        endall();
    });
    deadline_.start(milliseconds);
    ender_.setInterval(0);
    connect(&ender_, &QTimer::timeout, this, &LoopGuard::end);
}

void LoopGuard::endall() {
    deadline_.stop();
    open_ = QThread::currentThread()->loopLevel();
    end();
}

void LoopGuard::end() {
    // Only the waits that were open at endall(), the innermost first; a loop that starts
    // after them is none of the guard's business.
    const int level = QThread::currentThread()->loopLevel();
    // Two nested dialogs give open_ = 2: the first pass rejects the inner one at level 2 and sets
    // open_ to 1, the next rejects the outer one at level 1 and sets it to 0, and level 0 stops
    // the timer. A loop started meanwhile lifts the level above open_, which stops it too.
    if (level == 0 || level > open_) {
        ender_.stop();
        clearquit();
        return;
    }
    open_ = level - 1;
    // A modal window is closed through its own loop; only an ordinary event loop is ended
    // directly, and that ends every loop at once.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    } else {
        QCoreApplication::exit(EndedByGuard);
        exited_ = true;
        open_ = 0;
    }
    ender_.start();
}

LoopGuard::~LoopGuard() {
    clearquit();
}

void LoopGuard::clearquit() {
    // The application's exec() cannot run inside another loop, so there the reset is left to a
    // later call. exited_ is cleared first because exec() can deliver an ender_ tick that leads
    // back here.
    if (!exited_ || QThread::currentThread()->loopLevel() > 0) return;
    exited_ = false;
    // After QCoreApplication::exit() every event loop ends as soon as it starts until the
    // application's own exec() has run once, which clears that: one empty run of it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

QWidget* shownwindow(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible()) return window;
    return nullptr;
}

int windowcount(const char* name) {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name)) ++count;
    return count;
}

void flushdeletes() {
    // processEvents() alone does not carry out a deleteLater() made at the same loop level, so
    // these events are sent by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QStringList nodetexts(const NameTree* tree) {
    QStringList result;
    for (int i = 0; i < tree->nodecount(); ++i) result << tree->nodetext(i);
    return result;
}

QString checkoutaddresstext(const char* item) {
    return QString::fromLocal8Bit(checkoutaddress(item).c_str());
}

void WindowFixture::begin() {
    installtranslation();
    installmessagebox();
    installation = std::make_unique<test::TempInstallation>();
    providetools(*installation);
    guard = std::make_unique<LoopGuard>();
    // Made before any answerer of a test, so a test's own one is later in the list and takes the
    // box; this one answers only when no other is alive.
    stray = std::make_unique<BoxAnswerer>();
}

void WindowFixture::begin(const std::string& passwd, const std::string& authz) {
    begin();
    installation->write("conf/passwd", passwd);
    installation->write("conf/authz", authz);
}

Main& WindowFixture::startmain() {
    window = std::make_unique<Main>();
    window->show();
    waitforreadings();
    return *window;
}

void WindowFixture::waitforreadings() const {
    auto* label = window->findChild<ServiceStateLabel*>("ServiceState");
    auto* check = window->findChild<RepositoryCheck*>("RepositoryCheck");
    QElapsedTimer clock;
    clock.start();
    const auto outstanding = [&] {
        return (label && label->reading()) || (check && !check->settled());
    };
    while (outstanding() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QStringList WindowFixture::end() {
    // The window goes first, so that boxes it shows while closing still reach stray. The texts and
    // the expired flag are read before their owners go, and the installation goes after the window
    // that works on it.
    window.reset();
    flushdeletes();
    QStringList unexpected = stray ? stray->texts() : QStringList();
    if (guard && guard->expired()) unexpected << "a wait outlived the deadline and was ended";
    stray.reset();
    guard.reset();
    installation.reset();
    return unexpected;
}

bool WindowFixture::removefile(const std::string& relative) const {
    return QFile::remove(QString::fromStdString(installation->path(relative)));
}

bool WindowFixture::makefolder(const std::string& relative) const {
    return QDir().mkpath(QString::fromStdString(installation->path(relative)));
}

void WindowFixture::makerepository(const std::string& name) const {
    makefolder("backupsys/svnroot/" + name + "/conf");
    installation->write("backupsys/svnroot/" + name + "/format", "5\n");
    installation->write("backupsys/svnroot/" + name + "/conf/svnserve.conf", RepositoryTemplate);
}

bool WindowFixture::replacebyfolder(const std::string& relative) const {
    return removefile(relative) &&
           QDir().mkdir(QString::fromStdString(installation->path(relative)));
}

}  // namespace orvane::uitest
