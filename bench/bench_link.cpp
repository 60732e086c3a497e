// Downloading a large table over the LAN link from the exchange simulator
// (its own process, on loopback): 4000 records of table 300 in 2000 frames,
// requested, gathered, acknowledged every 24 frames and stored.
//
// BM_DownloadLargeTable runs on the real clock, with the link's blocking
// pause (10 ms, taken once per batch of 24 frames however the batch
// arrives); the counter pause_ms is what those pauses alone took in one
// download.  Each download's whole time (request to stored table, wall
// clock) is divided by the specified pauses (one per batch: 84 x 10 ms);
// ratio_min, ratio_med and ratio_max are the least, median and greatest of
// those ratios over the runs, run_ms the median time of a download.
// Argument 0: the simulator writes each batch at once; 1: it writes every
// frame in small pieces, each a write of its own.
// BM_DownloadLargeTablePausesSkipped runs the same download on a clock whose
// pauses cost nothing: the link's own work and the loopback, reported as
// run_ms_min, run_ms_med and run_ms_max over the runs; virtual_ms is the
// time the specified pauses and timers of that download add up to.
#include "core/startup.h"
#include "core/state.h"
#include "link/clock.h"
#include "link/install.h"
#include "link/lanlink.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "link/request.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <memory>
#include <stdexcept>
#include <vector>

using namespace dravin;

namespace {

constexpr int16_t kMessage = 54;   // table 300: a port and 25 item codes
constexpr int kRecords = 4000;
// Two records a frame, an acknowledgement every 24 frames.
constexpr int kBatches = (kRecords / 2 + 23) / 24;
constexpr double kSpecifiedPauseMs = kBatches * 10.0;

// The real clock, adding up the blocking pauses it is asked for.
class CountingClock : public link::SystemClock {
public:
    qint64 pausedMs = 0;
    void sleep(int ms) override
    {
        pausedMs += ms;
        link::SystemClock::sleep(ms);
    }
};

QString simulatorPath() { return QDir(QStringLiteral(DRAVIN_DB_DIR)).absoluteFilePath(QStringLiteral("../exchange-sim")); }

// The simulator process with a store holding one large message, and a tool
// logged in to it.
struct Session {
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder program;
    QTemporaryDir scratch;
    QProcess simulator;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    std::unique_ptr<link::ScopedLinkContext> context;

    // `pieces`: the simulator writes every frame of the reply in pieces.
    explicit Session(std::unique_ptr<link::Clock> clock, bool pieces = false)
    {
        app::RunOkStep(app::SUPER);

        // 4000 records: port (word) and 25 bytes.
        QFile fixture(scratch.filePath(QStringLiteral("large.txt")));
        if (!fixture.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the fixture");
        fixture.write("sysinfo C0 02 00 00 00 05 FF FF 00 FF FF FF\n");
        for (int r = 0; r < kRecords; ++r) {
            QByteArray record;
            record.append(char(r >> 8)).append(char(r & 0xFF));
            for (int i = 0; i < 25; ++i)
                record.append(char((r + i) % 200));
            fixture.write(QByteArray::number(kMessage) + ' ' + record.toHex() + '\n');
        }
        fixture.close();

        QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--takeover-port"),
                              QStringLiteral("0"), QStringLiteral("--fixture"), fixture.fileName()};
        if (pieces)
            arguments << QStringLiteral("--fault") << QStringLiteral("split:msg=%1,frame=all,times=always,value=0").arg(kMessage);
        simulator.start(simulatorPath(), arguments);
        if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000))
            throw std::runtime_error("the simulator did not start: " + simulatorPath().toStdString());
        // "listening 127.0.0.1 port N take-over port M"
        const QList<QByteArray> words = simulator.readLine().simplified().split(' ');
        if (words.size() < 7)
            throw std::runtime_error("the simulator named no ports");

        context = std::make_unique<link::ScopedLinkContext>(std::move(clock));
        (*context)->lanPorts = {quint16(words[3].toUInt()), quint16(words[6].toUInt())};
        link::InstallLinkHooks();
        st->LinkKind = 2;
        st->IpAddress = QStringLiteral("127.0.0.1");
        if (!link::onLineServices().createDbFromTemplate(link::WorkDbPath()) || !link::ConnectToSystem())
            throw std::runtime_error("the log-in failed");
    }

    ~Session()
    {
        link::CloseLink();
        context.reset();
        simulator.kill();
        simulator.waitForFinished(5000);
        app::CloseSharedDatabases();
        st->ProgramDb.reset();
    }

    void download()
    {
        if (!link::RequestMmcData(kMessage, 255, QString()))
            throw std::runtime_error("the download failed");
    }
};

void BM_DownloadLargeTable(benchmark::State &state)
{
    auto clock = std::make_unique<CountingClock>();
    CountingClock *counting = clock.get();
    Session session(std::move(clock), state.range(0) == 1);
    qint64 paused = 0;
    bench::PairedRatios ratios;
    for (auto _ : state) {
        const qint64 before = counting->pausedMs;
        ratios.add(bench::NsOf([&] { session.download(); }), kSpecifiedPauseMs * 1e6);
        paused += counting->pausedMs - before;
    }
    state.counters["frames"] = kRecords / 2;
    state.counters["pause_ms"] = benchmark::Counter(double(paused), benchmark::Counter::kAvgIterations);
    ratios.report(state, "run_ms", "specified_pause_ms");
}
BENCHMARK(BM_DownloadLargeTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(5));

void BM_DownloadLargeTablePausesSkipped(benchmark::State &state)
{
    // A longer quiet time: the simulator is another process, and the clock
    // must not take its scheduling for a silent exchange.
    auto clock = std::make_unique<link::ManualClock>(50);
    link::ManualClock *manual = clock.get();
    Session session(std::move(clock));
    qint64 virtualMs = 0;
    std::vector<double> runMs;
    for (auto _ : state) {
        const qint64 before = manual->now();
        runMs.push_back(bench::NsOf([&] { session.download(); }) / 1e6);
        virtualMs += manual->now() - before;
    }
    state.counters["virtual_ms"] = benchmark::Counter(double(virtualMs), benchmark::Counter::kAvgIterations);
    bench::ReportSpread(state, "run_ms", runMs);
}
BENCHMARK(BM_DownloadLargeTablePausesSkipped)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(5));

} // namespace
