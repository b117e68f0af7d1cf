// Start-up of the main window and opening of the access rules dialog, small against large
// installations. Run by hand:
//   cmake --build build --target orvane_ui_bench && QT_QPA_PLATFORM=offscreen
//   build/bench/orvane_ui_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config/edit.h"
#include "config/installation.h"
#include "config/messages.h"
#include "support/testsupport.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"

namespace {

using orvane::test::TempInstallation;

std::unique_ptr<TempInstallation> installation(int users, int items) {
    auto made = std::make_unique<TempInstallation>();
    std::string passwd = "[users]\r\n", authz;
    for (int i = 0; i < users; ++i)
        passwd += "user" + std::to_string(i) + " = secret" + std::to_string(i) + "\r\n";
    for (int i = 0; i < items; ++i) {
        authz += "[repo" + std::to_string(i) + ":/]\r\n";
        if (i == 0)
            for (int u = 0; u < users; u += 2) authz += "user" + std::to_string(u) + " = rw\r\n";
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
    // As the program starts: one reading of each file for the listings and the fault report.
    auto once = std::make_unique<orvane::ReadOnce>();
    orvane::Main window;
    window.show();
    orvane::reportfaults();
    once.reset();
    settle(&window);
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
        auto once = std::make_unique<orvane::ReadOnce>();
        orvane::Main window;
        window.show();
        orvane::reportfaults();
        once.reset();
        settle(&window);
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUp)->Args({10, 10})->Args({10000, 2000})->Unit(benchmark::kMillisecond);

// From the click on the settings button to the dialog shown and painted, then (when the
// second argument is 1) scrolled to its last row and painted again.
void RulesDialog(benchmark::State& state) {
    const auto files = installation(static_cast<int>(state.range(0)), 1);
    orvane::Main window;
    window.show();
    auto* items = window.findChild<orvane::NameTree*>("TreeView1");
    items->selectnode(0);
    auto* button = window.findChild<QPushButton*>("ItemConfigbtn");
    for (auto _ : state) {
        button->click();
        QWidget* dialog = shownwindow("ItemConfig");
        settle(dialog);
        if (state.range(1)) {
            QScrollBar* bar = dialog->findChild<QScrollArea*>("VScroll1")->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle(dialog);
        }
        state.PauseTiming();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(RulesDialog)
    ->Args({10, 0})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return coldstart(argc, argv);
    QApplication app(argc, argv);
    orvane::setmessagehandler(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
