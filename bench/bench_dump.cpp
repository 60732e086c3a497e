// The text dump of a fully populated kind-38 site file (1000 ports) with
// every program of the dump list ticked, as a user runs it: the file is
// opened afresh as the tool opens a site file (a new connection, nothing
// kept from before, each statement bounded in time) and dumped
// whole into its text file.  Beside it, in the same run, `sqlite3 FILE
// .dump` of the same file; the two alternate, each pair giving one ratio
// (the dump's time over sqlite3's).  The counters are the minimum, median
// and maximum of those ratios (the goal is at most 2), and the medians of
// both times.
//
// With DRAVIN_DUMP_KEEP set to a path, the last dump's file is copied there
// (to compare a whole populated dump before and after a change).
#include "core/programlist.h"
#include "core/state.h"
#include "dump/dumpfile.h"
#include "files/siteguard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"
#include "dump/populated.h"

using namespace dravin;

namespace {

void BM_DumpFreshlyOpenedSite(benchmark::State &state)
{
    bench::BenchSite site;
    app::State &st = app::state();
    st.UserMode = app::SUPER;
    test::PopulateSite(*st.ProgramDb);
    QVector<app::MmcListEntry> list;
    app::MakeMmcList(app::ListDump, list);
    const QString out = site.dir.filePath(QStringLiteral("Database.txt"));

    auto dumpOnce = [&]() -> qint64 {
        st.ProgramDb.reset();
        st.ProgramDb = files::OpenSiteFile(site.programPath());
        QElapsedTimer t;
        t.start();
        bool ok = dump::OpenPrintFile(out);
        for (const app::MmcListEntry &e : list)
            ok = ok && dump::WriteForEachMMC(e.mmc_no, e.text);
        ok = ok && dump::ClosePrintFile();
        const qint64 ns = t.nsecsElapsed();
        if (!ok || !dump::CutBlocks().isEmpty())
            state.SkipWithError("the dump failed");
        return ns;
    };
    auto sqliteOnce = [&]() -> qint64 {
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        sqlite.start(QStringLiteral("sqlite3"), {site.programPath(), QStringLiteral(".dump")});
        sqlite.waitForFinished(-1);
        const qint64 ns = t.nsecsElapsed();
        if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
        return ns;
    };

    bench::PairedRatios pairs;
    int round = 0;
    for (auto _ : state) {
        // Tool and floor alternate which goes first.
        qint64 tool = 0, floor = 0;
        if (round++ % 2 == 0) {
            tool = dumpOnce();
            floor = sqliteOnce();
        } else {
            floor = sqliteOnce();
            tool = dumpOnce();
        }
        pairs.add(tool, floor);
    }
    pairs.report(state, "dump_ms", "sqlite3_ms");
    state.counters["programs"] = static_cast<double>(list.size());
    const QByteArray keep = qgetenv("DRAVIN_DUMP_KEEP");
    if (!keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(out, QString::fromLocal8Bit(keep));
    }
}
BENCHMARK(BM_DumpFreshlyOpenedSite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(7));

} // namespace
