#include "uitest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "ui/messagebox.h"
#include "ui/nametree.h"

namespace orvane::uitest {

namespace {
const char* const AnsweredProperty = "orvane_answered";

// The answerer made last answers; the ones before it wait until it is gone.
QList<BoxAnswerer*>& answerers() {
    static QList<BoxAnswerer*> all;
    return all;
}
}  // namespace

BoxAnswerer::BoxAnswerer(QList<QMessageBox::StandardButton> answers)
    : answers_(std::move(answers)) {
    answerers().append(this);
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
    timer_.start(5);
}

BoxAnswerer::~BoxAnswerer() {
    answerers().removeOne(this);
}

QStringList BoxAnswerer::texts() const {
    QStringList result;
    for (const auto& box : seen) result << box.text;
    return result;
}

void BoxAnswerer::poll() {
    if (answerers().isEmpty() || answerers().last() != this) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property(AnsweredProperty).toBool()) return;
    box->setProperty(AnsweredProperty, true);
    SeenBox what{
        box->text(),
        box->windowTitle(),
        box->icon(),
        box->standardButtons(),
        box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton,
        QApplication::overrideCursor() != nullptr};
    seen.append(what);
    QAbstractButton* press = nullptr;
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
    if (press) press->click();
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

void WindowFixture::begin() {
    installmessagebox();
    installation = std::make_unique<test::TempInstallation>();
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
    return *window;
}

QStringList WindowFixture::end() {
    window.reset();
    flushdeletes();
    const QStringList unexpected = stray ? stray->texts() : QStringList();
    stray.reset();
    installation.reset();
    return unexpected;
}

bool WindowFixture::removefile(const std::string& relative) const {
    return QFile::remove(QString::fromStdString(installation->path(relative)));
}

bool WindowFixture::replacebyfolder(const std::string& relative) const {
    return removefile(relative) &&
           QDir().mkdir(QString::fromStdString(installation->path(relative)));
}

}  // namespace orvane::uitest
