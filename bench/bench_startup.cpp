// Start-up to the main window, as the tool's main runs it once the process
// and its QApplication are up: the start window shown, its one-second wait,
// the OK step (databases opened, settings written), the main window built
// and shown.  The floor is the specified wait (1000 ms): extra_ms is the
// time beyond it (the goal is at most 100 ms at rest).  Each run starts
// with a fresh settings file, program folder and state; the link database
// is made by the first run and kept after, as on a machine where the tool
// ran before.  Also reported: the medians of the wait as the start window's
// timer measured it out (wait_ms), of the time from its end to the main
// window's start (the OK step) and of building and showing the main window.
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

#include <vector>

using namespace dravin;

namespace {

// Notes the elapsed time of the first timer event of the object it
// watches.
class TimerWatch : public QObject {
public:
    TimerWatch(const QElapsedTimer &clock, qint64 &at) : clock_(clock), at_(at) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && at_ == 0)
            at_ = clock_.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &clock_;
    qint64 &at_;
};

void BM_StartUpToMainWindow(benchmark::State &state)
{
    app::InstallWindows();
    test::ScopedProgramFolder folder;
    std::vector<double> extra, okStep, mainWindow, waits;
    for (auto _ : state) {
        test::ScopedSettingsFile settings;
        app::ScopedState st;
        dialogs::ScopedScriptedDialogs dialogs;
        app::ReadStartupSettings();
        QElapsedTimer t;
        QEventLoop loop;
        app::mdiDravin *main = nullptr;
        qint64 readyAt = 0, shownAt = 0, firedAt = 0;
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
        // The moment the wait ends: the timer's event, seen before the
        // window's own handler runs the OK step.
        TimerWatch watch(t, firedAt);
        start->tmrWait()->installEventFilter(&watch);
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
        // From the end of the wait to the main window's start: the OK step.
        okStep.push_back((readyAt - firedAt) / 1e6);
        waits.push_back(firedAt / 1e6);
        main->close();
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::CloseSharedDatabases();
    }
    if (!extra.empty()) {
        bench::ReportSpread(state, "extra_ms", extra);
        state.counters["ratio_med"] = (1000.0 + bench::Median(extra)) / 1000.0;
    }
    state.counters["ok_step_ms"] = bench::Median(okStep);
    // The start window's timer is a coarse one: it may end the wait a share
    // of its second early or late, which the extra time above includes.
    state.counters["wait_ms"] = bench::Median(waits);
    state.counters["main_window_ms"] = bench::Median(mainWindow);
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(7));

} // namespace
