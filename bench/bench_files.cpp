// File New of a site: the template copy, the initial dial number plan of
// system kind 38 and the header row with its hashed pass code, built beside
// the destination and moved into place; and one check of a typed pass code.
// Each reports run_ms_min, run_ms_med and run_ms_max, the least, median and
// greatest time of one run; the Time column is their mean.
//
// The open checks of File > Open on a populated site of 1000 ports (the first
// checks every row against its table's constraints, the pass-code window's
// finds the file unchanged), paired with the same guards twice and the
// engine's own check of the file once (its structure and every row against
// its table's constraints) on a read-write connection: the least the two
// checks of a changed file need, so the pair's ratio is what the open adds
// to it.
#include "core/startup.h"
#include "core/state.h"
#include "files/newfile.h"
#include "files/passcode.h"
#include "files/siteguard.h"
#include "dump/populated.h"
#include "platform/db/safety.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <stdexcept>

using namespace dravin;

namespace {

// A program folder of its own with copies of the built databases, and the
// shared databases of a run opened on it.
struct Run {
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder program;
    QTemporaryDir sites;

    Run()
    {
        app::RunOkStep(app::SUPER);
        app::State &st = app::state();
        st.CountryCode = 1;
        st.SystemKind = 38;
        st.DbVersion = 375;
    }
    ~Run()
    {
        app::CloseSharedDatabases();
    }
};

void BM_FileNew(benchmark::State &state)
{
    Run run;
    const QString path = run.sites.filePath(QStringLiteral("site.qzd"));
    bench::RunSpread(state, [&] {
        // Every round replaces the file of the round before, as New over an
        // existing name does.
        return bench::NsOf([&] {
            if (!files::BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")))
                throw std::runtime_error("File New failed");
        });
    });
}
BENCHMARK(BM_FileNew)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(11));

void BM_PassCodeCheck(benchmark::State &state)
{
    const QString stored = files::MakePassCodeHash(QStringLiteral("ab12"));
    bench::RunSpread(state, [&] {
        return bench::NsOf([&] { benchmark::DoNotOptimize(files::PassCodeMatches(QStringLiteral("ab13"), stored)); });
    });
}
BENCHMARK(BM_PassCodeCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(21));

void BM_OpenCheck(benchmark::State &state)
{
    Run run;
    const QString path = run.sites.filePath(QStringLiteral("site.qzd"));
    if (!files::BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12"))) {
        state.SkipWithError("File New failed");
        return;
    }
    {
        auto db = db::Database::open(path);
        test::PopulateSite(*db);
    }
    state.counters["file_kib"] = double(QFileInfo(path).size()) / 1024.0;
    // Each round opens a file changed since the round before (a commit,
    // not timed), as File > Open opens it: checked before the pass code is
    // asked, and again by the pass-code window.
    int round = 0;
    const auto change = [&] {
        auto db = db::Database::open(path);
        db->execute(QStringLiteral("PRAGMA user_version = %1").arg(++round));
    };
    std::vector<double> first, second;
    const auto check = [&] {
        change();
        double total = 0;
        for (std::vector<double> *times : {&first, &second}) {
            const double ns = bench::NsOf([&] {
                if (!files::OpenSiteFileForCheck(path))
                    throw std::runtime_error("the site was refused");
            });
            times->push_back(ns / 1e6);
            total += ns;
        }
        return total;
    };
    // The least the two checks need: the same guards twice, and the
    // engine's check of the changed file once, on a read-write connection
    // (a read-only one leaves the constraints unchecked); the file is
    // unchanged by the second check, which only looks for SQL of its own.
    const auto engineCheck = [&] {
        change();
        return bench::NsOf([&] {
            for (int i = 0; i < 2; ++i) {
                files::RemoveStaleLeftovers(QFileInfo(path).absolutePath());
                const files::SiteLock lock = files::LockSiteFile(path);
                if (!db::RecoverHotJournal(path) || !db::FoldWriteAheadLog(path))
                    throw std::runtime_error("the site could not be recovered");
                auto db = db::Database::open(path);
                db::LimitStatementTime(*db);
                if ((i == 0 && !db->integrityOk(true)) || !db::TablesWithTriggers(*db).isEmpty()
                    || !db::ViewsOf(*db).isEmpty())
                    throw std::runtime_error("the site was refused");
            }
        });
    };
    bench::RunPairs(state, check, engineCheck).report(state, "open_ms", "engine_check_ms");
    state.counters["first_check_ms"] = bench::Median(first);
    state.counters["second_check_ms"] = bench::Median(second);
}
BENCHMARK(BM_OpenCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(21));

} // namespace
