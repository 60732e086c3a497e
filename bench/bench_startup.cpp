// Start-up to the main window, as the tool's main runs it once the process
// and its QApplication are up: the start window shown, its one-second wait,
// the OK step (databases opened, settings written), the main window built
// and shown.  The floor is the specified wait (1000 ms): extra_ms is the
// time beyond it (the goal is at most 100 ms at rest).  Each run starts
// with a fresh settings file, program folder and state; the link database
// is made by the first run and kept after, as on a machine where the tool
// ran before.  Also reported: the medians of the time past the wait up to
// the main window's start (mostly the OK step) and of building and showing
// the main window.
#include "app/frmStart.h"
#include "app/mdiDravin.h"
#include "app/windows.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <algorithm>
#include <vector>

using namespace dravin;

namespace {

void BM_StartUpToMainWindow(benchmark::State &state)
{
    app::InstallWindows();
    test::ScopedProgramFolder folder;
    std::vector<double> extra, okStep, mainWindow;
    for (auto _ : state) {
        test::ScopedSettingsFile settings;
        app::ScopedState st;
        dialogs::ScopedScriptedDialogs dialogs;
        app::ReadStartupSettings();
        QElapsedTimer t;
        QEventLoop loop;
        app::mdiDravin *main = nullptr;
        qint64 readyAt = 0, shownAt = 0;
        t.start();
        auto *start = new app::frmStart(
            QString(),
            [&] {
                readyAt = t.nsecsElapsed();
                main = new app::mdiDravin(QString());
                main->show();
                loop.quit();
            },
            [&](int) { loop.quit(); });
        QPointer<app::frmStart> startWindow(start);
        start->show();
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // The window's first events (layout, paint) before it counts as up.
        QCoreApplication::processEvents();
        shownAt = t.nsecsElapsed();
        delete startWindow.data();
        if (!main) {
            state.SkipWithError("the main window did not come up");
            break;
        }
        extra.push_back(shownAt / 1e6 - 1000.0);
        mainWindow.push_back((shownAt - readyAt) / 1e6);
        // Beyond the wait, up to the main window's start: mostly the OK step.
        okStep.push_back(readyAt / 1e6 - 1000.0);
        main->close();
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::CloseSharedDatabases();
    }
    std::vector<double> sorted = extra;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty()) {
        state.counters["extra_ms_min"] = sorted.front();
        state.counters["extra_ms_med"] = bench::Median(sorted);
        state.counters["extra_ms_max"] = sorted.back();
        state.counters["ratio_med"] = (1000.0 + bench::Median(sorted)) / 1000.0;
    }
    state.counters["ok_step_ms"] = bench::Median(okStep);
    state.counters["main_window_ms"] = bench::Median(mainWindow);
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

} // namespace
