// Start-up of the main window and opening of the access rules dialog, small against large
// installations. Run by hand:
//   cmake --build build --target orvane_ui_bench && QT_QPA_PLATFORM=offscreen
//   build/bench/orvane_ui_bench
// Targets of the access dialog (RulesDialog, RulesDialogPeak): 20,000 users open and painted in
// under 150 ms, 100,000 in under 1 s with a peak under 300 MiB for the whole process, and the
// time linear in the number of users (the complexity line of RulesDialog).
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "config/edit.h"
#include "config/installation.h"
#include "config/messages.h"
#include "support/testsupport.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "ui/repositorycheck.h"

namespace {

using orvane::test::TempInstallation;

// A repository as the program makes them, so that the main window finds nothing amiss.
void makerepository(const TempInstallation& made, const std::string& name) {
    const std::string folder = "backupsys/svnroot/" + name;
    std::filesystem::create_directories(made.path(folder + "/conf"));
    made.write(folder + "/format", "5\n");
    made.write(folder + "/conf/svnserve.conf",
               "[general]\r\nanon-access = none\r\nauth-access = write\r\n"
               "password-db = ../../../../conf/passwd\r\nauthz-db = ../../../../conf/authz\r\n"
               "realm = Orvane\r\n");
}

// `users` users and `items` repositories, each with its folder and its settings.
std::unique_ptr<TempInstallation> installation(int users, int items) {
    auto made = std::make_unique<TempInstallation>();
    std::string passwd = "[users]\r\n", authz;
    for (int i = 0; i < users; ++i)
        passwd += "user" + std::to_string(i) + " = secret" + std::to_string(i) + "\r\n";
    for (int i = 0; i < items; ++i) {
        authz += "[repo" + std::to_string(i) + ":/]\r\n";
        if (i == 0)
            for (int u = 0; u < users; u += 2) authz += "user" + std::to_string(u) + " = rw\r\n";
        makerepository(*made, "repo" + std::to_string(i));
    }
    made->write("conf/passwd", passwd);
    made->write("conf/authz", authz);
    return made;
}

QWidget* shownwindow(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible()) return window;
    return nullptr;
}

void settle(QWidget* window) {
    QCoreApplication::processEvents();
    window->repaint();
}

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// As the program starts: one reading of each file for the listings and the fault report, the
// main window shown and painted.
std::unique_ptr<orvane::Main> startedwindow() {
    auto once = std::make_unique<orvane::ReadOnce>();
    auto window = std::make_unique<orvane::Main>();
    window->show();
    orvane::reportfaults();
    once.reset();
    settle(window.get());
    return window;
}

// A whole program run, from starting the process to the main window shown and painted: the
// child (this program with --cold) prints how long after the given start it got there.
void ColdStartUp(benchmark::State& state) {
    const auto files =
        installation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QProcess child;
        const std::int64_t start = now();
        child.start(QCoreApplication::applicationFilePath(),
                    {"--cold", QString::fromStdString(orvane::AppPath), QString::number(start)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not show the window");
            break;
        }
        state.SetIterationTime(child.readAllStandardOutput().trimmed().toLongLong() / 1e9);
    }
}
BENCHMARK(ColdStartUp)
    ->Args({10, 10})
    ->Args({10000, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int coldstart(int argc, char** argv) {
    QApplication app(argc, argv);
    orvane::AppPath = argv[2];
    const auto window = startedwindow();
    const std::int64_t shown = now();
    std::printf("%lld\n", static_cast<long long>(shown - std::atoll(argv[3])));
    return 0;
}

// From nothing to the main window shown and painted, in a running program, the start-up's
// fault report included.
void StartUp(benchmark::State& state) {
    const auto files =
        installation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto window = startedwindow();
        state.PauseTiming();
        window->close();
        window.reset();  // after the check, which goes on beside the window
        state.ResumeTiming();
    }
}
BENCHMARK(StartUp)->Args({10, 10})->Args({10000, 2000})->Unit(benchmark::kMillisecond);

// The same until the check of the repositories, which runs beside the window, is done and its
// marks are painted.
void StartUpChecked(benchmark::State& state) {
    const auto files =
        installation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto window = startedwindow();
        const auto* check = window->findChild<orvane::RepositoryCheck*>("RepositoryCheck");
        const std::int64_t deadline = now() + 60'000'000'000;
        const auto checking = [check] { return !check->settled(); };
        while (checking() && now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (checking()) {
            state.SkipWithError("the check did not end");
            break;
        }
        window->repaint();
        state.PauseTiming();
        window->close();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUpChecked)->Args({10, 10})->Args({10000, 2000})->Unit(benchmark::kMillisecond);

// An installation for the access dialog: `users` users, every other one with a rule of its
// own, a group of every tenth and a rule for everybody, so that rows show svnserve's actual
// access where it differs from their ticks.
std::unique_ptr<TempInstallation> rulesinstallation(int users) {
    auto made = installation(users, 1);
    std::string staff = "[groups]\r\nstaff = ";
    for (int u = 0; u < users; u += 10) staff += (u ? ", user" : "user") + std::to_string(u);
    std::string authz = staff + "\r\n[repo0:/]\r\n@staff = rw\r\n* = r\r\n";
    for (int u = 0; u < users; u += 2) authz += "user" + std::to_string(u) + " = rw\r\n";
    made->write("conf/authz", authz);
    return made;
}

// The click on the settings button, the dialog shown and painted; then, when `scrolled`,
// scrolled to its last row and painted again. The dialog is closed again.
void openrulesdialog(QPushButton* button, bool scrolled) {
    button->click();
    QWidget* dialog = shownwindow("ItemConfig");
    settle(dialog);
    if (scrolled) {
        QScrollBar* bar = dialog->findChild<QAbstractItemView*>("UserRows")->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle(dialog);
    }
}

void closerulesdialog() {
    if (QWidget* dialog = shownwindow("ItemConfig")) dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From the click on the settings button to the dialog shown and painted, then (when the
// second argument is 1) scrolled to its last row and painted again.
void RulesDialog(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    const auto files = rulesinstallation(users);
    orvane::Main window;
    window.show();
    auto* items = window.findChild<orvane::NameTree*>("TreeView1");
    items->selectnode(0);
    auto* button = window.findChild<QPushButton*>("ItemConfigbtn");
    for (auto _ : state) {
        openrulesdialog(button, state.range(1) != 0);
        state.PauseTiming();
        closerulesdialog();
        state.ResumeTiming();
    }
    state.SetComplexityN(users);
}
BENCHMARK(RulesDialog)
    ->Args({10, 0})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RulesDialog)
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The peak memory of a fresh program that opens the dialog once: the child (this program with
// --rules) reports the time from the click to the painted dialog, its peak before the click and
// its peak after, in KiB.
void RulesDialogPeak(benchmark::State& state) {
    const auto files = rulesinstallation(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--rules", QString::fromStdString(orvane::AppPath)});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not open the dialog");
            break;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 3) {
            state.SkipWithError("the child reported nothing");
            break;
        }
        state.SetIterationTime(figures[0].toLongLong() / 1e9);
        state.counters["peak_MiB"] = figures[2].toDouble() / 1024;
        state.counters["dialog_MiB"] = (figures[2].toDouble() - figures[1].toDouble()) / 1024;
    }
}
BENCHMARK(RulesDialogPeak)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The process's peak resident memory in KiB: Linux's high-water mark of this program's own
// memory (getrusage's figure would include the parent's from before the exec).
long peakkib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
#if __has_include(<sys/resource.h>)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

int rulesdialog(int argc, char** argv) {
    QApplication app(argc, argv);
    orvane::AppPath = argv[2];
    orvane::setpaths();
    orvane::setmessagehandler(nullptr);
    orvane::Main window;
    window.show();
    settle(&window);
    window.findChild<orvane::NameTree*>("TreeView1")->selectnode(0);
    const long before = peakkib();
    const std::int64_t start = now();
    openrulesdialog(window.findChild<QPushButton*>("ItemConfigbtn"), false);
    const std::int64_t shown = now();
    std::printf("%lld %ld %ld\n", static_cast<long long>(shown - start), before, peakkib());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return coldstart(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--rules") == 0) return rulesdialog(argc, argv);
    QApplication app(argc, argv);
    orvane::setmessagehandler(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
