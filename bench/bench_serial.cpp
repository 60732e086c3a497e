// The same large download over the serial cable and over the LAN link, in
// one run, each against the exchange simulator in this process: the serial
// side on a pseudo-terminal (which has no speed limit), the LAN side on
// loopback.  4000 records of table 300 in 2000 frames, requested, gathered,
// acknowledged every 24 frames and stored.  Both run on a clock whose
// blocking pauses cost nothing, so the time is the tool's own work per
// frame: on the serial path one ENQ/ACK handshake, one framed message and
// its check per frame.  A run's time per frame is its whole time over its
// 2000 frames; us_per_frame_min, us_per_frame_med and us_per_frame_max are
// the least, median and greatest of it over the runs.
#include "core/startup.h"
#include "core/state.h"
#include "exchange-sim/exchangesimulator.h"
#include "exchange-sim/serialside.h"
#include "link/clock.h"
#include "link/install.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "link/request.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <memory>
#include <stdexcept>
#include <vector>

using namespace dravin;

namespace {

constexpr int16_t kMessage = 54;   // table 300: a port and 25 item codes
constexpr int kRecords = 4000;
constexpr int kFrames = kRecords / 2;

struct Session {
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder program;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    sim::ExchangeSimulator exchange;
    sim::SerialExchange line{exchange};
    std::unique_ptr<link::ScopedLinkContext> context;

    explicit Session(uint8_t linkKind)
    {
        app::RunOkStep(app::SUPER);
        QList<QByteArray> records;
        for (int r = 0; r < kRecords; ++r) {
            QByteArray record;
            record.append(char(r >> 8)).append(char(r & 0xFF));
            for (int i = 0; i < 25; ++i)
                record.append(char((r + i) % 200));
            records << record;
        }
        exchange.setSystemRecord(QByteArray::fromHex("c00200000005ffff00ffffff"));
        exchange.setStore(kMessage, records);
        const auto ports = exchange.start(0, 0);
        QString error;
        if (!ports || !line.open(&error))
            throw std::runtime_error("the simulator did not start: " + error.toStdString());
        settings::set(QStringLiteral("COMMSETUP"), QStringLiteral("COMPORTNAME"), line.portPath());

        context = std::make_unique<link::ScopedLinkContext>(std::make_unique<link::ManualClock>(50));
        (*context)->lanPorts = {ports->listen, ports->takeover};
        link::InstallLinkHooks();
        st->LinkKind = linkKind;
        st->IpAddress = QStringLiteral("127.0.0.1");
        if (!link::onLineServices().createDbFromTemplate(link::WorkDbPath()) || !link::ConnectToSystem())
            throw std::runtime_error("the log-in failed");
    }

    ~Session()
    {
        link::CloseLink();
        context.reset();
        exchange.stop();
        app::CloseSharedDatabases();
        st->ProgramDb.reset();
    }

    void download()
    {
        if (!link::RequestMmcData(kMessage, 255, QString()))
            throw std::runtime_error("the download failed");
    }
};

void runDownload(benchmark::State &state, uint8_t linkKind)
{
    Session session(linkKind);
    std::vector<double> usPerFrame;
    for (auto _ : state)
        usPerFrame.push_back(bench::NsOf([&] { session.download(); }) / 1000.0 / kFrames);
    state.counters["frames"] = kFrames;
    bench::ReportSpread(state, "us_per_frame", usPerFrame);
}

void BM_DownloadOverSerialCable(benchmark::State &state) { runDownload(state, 0); }
BENCHMARK(BM_DownloadOverSerialCable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(7));

void BM_DownloadOverLan(benchmark::State &state) { runDownload(state, 2); }
BENCHMARK(BM_DownloadOverLan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(7));

} // namespace
