// The text dump of a fully populated kind-38 site file with every program
// of the dump list ticked, measured in one run beside `sqlite3 FILE .dump`
// of the same file: the counter "ratio" is the dump's time over sqlite3's
// (the goal is at most 2).
#include "core/programlist.h"
#include "core/state.h"
#include "dump/dumpfile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "dump/populated.h"

using namespace dravin;

namespace {

void BM_DumpPopulatedSite(benchmark::State &state)
{
    bench::BenchSite site;
    app::state().UserMode = app::SUPER;
    test::PopulateSite(*app::state().ProgramDb);
    QVector<app::MmcListEntry> list;
    app::MakeMmcList(app::ListDump, list);
    const QString out = site.dir.filePath(QStringLiteral("Database.txt"));

    qint64 dumpNs = 0, sqliteNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!dump::OpenPrintFile(out))
            state.SkipWithError("the dump file could not be opened");
        for (const app::MmcListEntry &e : list)
            dump::WriteForEachMMC(e.mmc_no, e.text);
        dump::ClosePrintFile();
        dumpNs += t.nsecsElapsed();

        state.PauseTiming();
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer s;
        s.start();
        sqlite.start(QStringLiteral("sqlite3"), {site.programPath(), QStringLiteral(".dump")});
        sqlite.waitForFinished(-1);
        sqliteNs += s.nsecsElapsed();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["dump_ms"] = dumpNs / n / 1e6;
    state.counters["sqlite3_ms"] = sqliteNs / n / 1e6;
    state.counters["ratio"] = sqliteNs > 0 ? static_cast<double>(dumpNs) / static_cast<double>(sqliteNs) : 0.0;
    state.counters["programs"] = static_cast<double>(list.size());
}
BENCHMARK(BM_DumpPopulatedSite)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
