// A whole-site bulk download: every program of a kind-38 site's download
// list, with the fixed system messages and companions, requested from the
// exchange simulator (in this process, on loopback) and stored into a site
// file.  The simulator holds a fully populated site: the round-trip rows of
// every range, sent to it by a bulk upload before the runs.
//
// pause_ms is the specified pauses of one run (the link's 10 ms pause after
// each batch of 24 reply frames; a download has no pause between messages,
// and no timer runs out on a healthy link), and wall_ratio the run's whole
// time (wall clock, the list's first request to the last table stored and
// the file made durable) over those pauses.  Argument 0: the simulator
// writes each batch of frames at once; 1: it writes every frame in small
// pieces, each a write of its own.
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

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace dravin;

namespace {

class CountingClock : public link::SystemClock {
public:
    qint64 pausedMs = 0;
    void sleep(int ms) override
    {
        pausedMs += ms;
        link::SystemClock::sleep(ms);
    }
};

using NullView = test::NullTransferView;

struct Session {
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder program;
    QTemporaryDir scratch;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    sim::ExchangeSimulator simulator;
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
        if (!simulator.loadFixture(test::sourceDir() + QStringLiteral("/tools/exchange-sim/fixtures/exchange.txt"), &error))
            throw std::runtime_error(error.toStdString());
        const auto ports = simulator.start(0, 0);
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
        if (!link::RunBulkUpload(link::BuildUploadList(link::LoadItemSelection(1).items()), view).finished)
            throw std::runtime_error("the upload failed");
        if (pieces) {
            const auto split = sim::parseFault(QStringLiteral("split:msg=any,frame=all,times=always,value=0"));
            if (!split)
                throw std::runtime_error("no split rule");
            simulator.addFault(*split);
        }
        st->TransferMode = 0;
        link::ReopenWorkDb();
    }

    ~Session()
    {
        link::CloseLink();
        context.reset();
        simulator.stop();
        app::CloseSharedDatabases();
        st->ProgramDb.reset();
    }

    void download()
    {
        st->TransferMode = 2;
        st->ProgramDb = db::Database::open(site);
        NullView view;
        const QVector<link::LoadMessage> list = link::BuildDownloadList(link::LoadItemSelection(2).items());
        messages = int(list.size());
        if (!link::RunBulkDownload(list, view).finished)
            throw std::runtime_error("the download failed");
        st->TransferMode = 0;
        link::ReopenWorkDb();
    }
};

void BM_WholeSiteDownload(benchmark::State &state)
{
    Session session(state.range(0) == 1);
    qint64 paused = 0, elapsed = 0;
    for (auto _ : state) {
        const qint64 before = session.clock->pausedMs;
        QElapsedTimer timer;
        timer.start();
        session.download();
        elapsed += timer.elapsed();
        paused += session.clock->pausedMs - before;
    }
    state.counters["messages"] = session.messages;
    state.counters["pause_ms"] = benchmark::Counter(double(paused), benchmark::Counter::kAvgIterations);
    state.counters["wall_ratio"] = paused > 0 ? double(elapsed) / double(paused) : 0.0;
}
BENCHMARK(BM_WholeSiteDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
