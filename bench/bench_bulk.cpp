// A whole-site bulk download: every program of a kind-38 site's download
// list, with the fixed system messages and companions, requested from the
// exchange simulator (in this process, on a thread of its own, on
// loopback) and stored into a site file.  The simulator holds a fully
// populated site: the round-trip rows of every range, sent to it by a bulk
// upload before the runs.
//
// The floor of a run is the pauses the protocol specifies for what arrived:
// 10 ms for each batch of reply frames (a batch ends at every 24th frame of
// a reply, which the tool acknowledges, and at a reply's last frame or
// answer), counted from the frames the simulator sent; a download has no
// specified wait between messages, and no timer runs out on a healthy link.
// wall_ratio is the run's whole time (wall clock, the list's first request
// to the last table stored and the file made durable) over that floor; the
// counters give its min, median and max over the runs, beside the pauses
// the tool reports taking (pause_ms).  Argument 0: the simulator writes
// each batch of frames at once; 1: it writes every frame in small pieces,
// each a write of its own.
#include "core/startup.h"
#include "core/state.h"
#include "exchange-sim/exchangesimulator.h"
#include "files/siteguard.h"
#include "core/progress.h"
#include "link/bulktransfer.h"
#include "link/clock.h"
#include "link/install.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "platform/dialogs/scripted.h"
#include "programs/golden.h"
#include "support/nulltransferview.h"
#include "support/testsupport.h"
#include "exchange-sim/frames.h"

#include <QElapsedTimer>
#include <QThread>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <stdexcept>

using namespace dravin;

namespace {

// Counts the pauses the tool takes.  While `pausing` is false (the upload
// that fills the simulator before the runs, which nothing times) a pause
// ends at once: the link still waits for every reply, on its events.
class CountingClock : public link::SystemClock {
public:
    qint64 pausedMs = 0;
    bool pausing = true;
    void sleep(int ms) override
    {
        pausedMs += ms;
        link::SystemClock::sleep(pausing ? ms : 0);
    }
};

using NullView = test::NullTransferView;

// The simulator on a thread of its own, as an exchange runs beside the tool:
// it goes on writing while the tool takes a blocking pause, where on the
// tool's thread it would wait for the tool's event loop to write each piece
// of a frame.  Everything it is asked is asked on its thread.
class SimulatorThread {
public:
    SimulatorThread()
    {
        context_->moveToThread(&thread_);
        simulator_->moveToThread(&thread_);
        thread_.start();
    }
    ~SimulatorThread()
    {
        call([this](sim::ExchangeSimulator &s) {
            s.stop();
            delete simulator_;
        });
        thread_.quit();
        thread_.wait();
        delete context_;
    }
    SimulatorThread(const SimulatorThread &) = delete;
    SimulatorThread &operator=(const SimulatorThread &) = delete;

    // Runs `f` on the simulator's thread and waits for it.
    template <class F>
    void call(F f)
    {
        QMetaObject::invokeMethod(context_, [&] { f(*simulator_); }, Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject *context_ = new QObject;
    sim::ExchangeSimulator *simulator_ = new sim::ExchangeSimulator;
};

struct Session {
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder program;
    QTemporaryDir scratch;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    SimulatorThread simulator;
    std::unique_ptr<link::ScopedLinkContext> context;
    CountingClock *clock = nullptr;
    QString site;
    int messages = 0;

    explicit Session(bool pieces)
    {
        app::RunOkStep(app::SUPER);
        auto counting = std::make_unique<CountingClock>();
        clock = counting.get();
        context = std::make_unique<link::ScopedLinkContext>(std::move(counting));
        link::InstallLinkHooks();
        QString error;
        bool loaded = false;
        std::optional<sim::ExchangeSimulator::Ports> ports;
        simulator.call([&](sim::ExchangeSimulator &s) {
            loaded = s.loadFixture(test::sourceDir() + QStringLiteral("/tools/exchange-sim/fixtures/exchange.txt"), &error);
            if (loaded)
                ports = s.start(0, 0);
        });
        if (!loaded)
            throw std::runtime_error(error.toStdString());
        if (!ports)
            throw std::runtime_error("the simulator did not start");
        (*context)->lanPorts = {ports->listen, ports->takeover};
        st->LinkKind = 2;
        st->IpAddress = QStringLiteral("127.0.0.1");
        if (!link::onLineServices().createDbFromTemplate(link::WorkDbPath()) || !link::ConnectToSystem())
            throw std::runtime_error("the log-in failed");
        st->OnLine = true;

        // The populated site goes to the exchange.
        const QString source = scratch.filePath(QStringLiteral("source.qzd"));
        site = scratch.filePath(QStringLiteral("site.qzd"));
        for (const QString &path : {source, site})
            if (!link::onLineServices().createDbFromTemplate(path))
                throw std::runtime_error("no site file");
        st->ProgramDb.reset();
        {
            auto file = db::Database::open(source);
            QSet<QString> loaded;
            const QDir dir(test::sourceDir() + QStringLiteral("/tests/programs"));
            for (const QString &name : dir.entryList({QStringLiteral("roundtrip*.dbt")}, QDir::Files, QDir::Name)) {
                QStringList only;
                for (const db::TextTable &t : db::parseDbtFile(dir.filePath(name)))
                    if (!loaded.contains(t.def.name) && !only.contains(t.def.name))
                        only << t.def.name;
                for (const QString &t : only) {
                    file->execute(QStringLiteral("DELETE FROM [") + t + QLatin1Char(']'));
                    loaded << t;
                }
                if (!only.isEmpty())
                    test::LoadSiteRows(*file, dir.filePath(name), only);
            }
        }
        st->TransferMode = 1;
        st->ProgramDb = db::Database::open(source);
        NullView view;
        clock->pausing = false;
        const bool uploaded = link::RunBulkUpload(link::BuildUploadList(link::LoadItemSelection(1).items()), view).finished;
        clock->pausing = true;
        if (!uploaded)
            throw std::runtime_error("the upload failed");
        if (pieces) {
            const auto split = sim::parseFault(QStringLiteral("split:msg=any,frame=all,times=always,value=0"));
            if (!split)
                throw std::runtime_error("no split rule");
            simulator.call([&](sim::ExchangeSimulator &s) { s.addFault(*split); });
        }
        st->TransferMode = 0;
        link::ReopenWorkDb();
    }

    ~Session()
    {
        link::CloseLink();
        context.reset();
        simulator.call([](sim::ExchangeSimulator &s) { s.stop(); });
        app::CloseSharedDatabases();
        st->ProgramDb.reset();
    }

    // The download's time in nanoseconds: from its first request to its
    // last commit.  Opening the site file and building the list come
    // before, as in the tool, where the file is open and the list chosen
    // before the run starts.
    qint64 download()
    {
        st->TransferMode = 2;
        st->ProgramDb = db::Database::open(site);
        NullView view;
        const QVector<link::LoadMessage> list = link::BuildDownloadList(link::LoadItemSelection(2).items());
        messages = int(list.size());
        QElapsedTimer timer;
        timer.start();
        const bool finished = link::RunBulkDownload(list, view).finished;
        const qint64 elapsedNs = timer.nsecsElapsed();
        if (!finished)
            throw std::runtime_error("the download failed");
        st->TransferMode = 0;
        link::ReopenWorkDb();
        return elapsedNs;
    }
};

// The batches of reply frames the simulator sent: a frame that is not the
// last of its reply ends a batch when its sequence is a multiple of 24;
// every other frame (a reply's last frame, an answer) ends one.
int BatchesSent(SimulatorThread &simulator)
{
    QList<sim::ExchangeSimulator::Traffic> sent;
    simulator.call([&](sim::ExchangeSimulator &s) { sent = s.sent(); });
    int batches = 0;
    for (const sim::ExchangeSimulator::Traffic &t : std::as_const(sent)) {
        if (t.message.size() < sim::kHeaderSize)
            continue;
        const auto control = static_cast<quint8>(t.message[7]);
        const int sequence = static_cast<quint8>(t.message[4]) * 256 + static_cast<quint8>(t.message[5]);
        if (control != sim::kCtlMore || (sequence > 0 && sequence % sim::ExchangeSimulator::kFramesPerAck == 0))
            ++batches;
    }
    return batches;
}

constexpr int kPauseAtArrivalMs = 10;

void BM_WholeSiteDownload(benchmark::State &state)
{
    Session session(state.range(0) == 1);
    qint64 paused = 0;
    int batches = 0;
    bench::PairedRatios ratios;
    for (auto _ : state) {
        const qint64 before = session.clock->pausedMs;
        session.simulator.call([](sim::ExchangeSimulator &s) { s.clearTraffic(); });
        const qint64 elapsedNs = session.download();
        paused += session.clock->pausedMs - before;
        batches = BatchesSent(session.simulator);
        ratios.add(double(elapsedNs), double(batches) * kPauseAtArrivalMs * 1e6);
    }
    state.counters["messages"] = session.messages;
    state.counters["batches"] = batches;
    state.counters["pause_ms"] = benchmark::Counter(double(paused), benchmark::Counter::kAvgIterations);
    ratios.report(state, "run_ms", "specified_pause_ms");
}
BENCHMARK(BM_WholeSiteDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(3));

} // namespace
