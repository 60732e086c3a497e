// File New of a site: the template copy, the initial dial number plan of
// system kind 38 and the header row with its hashed pass code, built beside
// the destination and moved into place; and one check of a typed pass code.
// Each reports run_ms_min, run_ms_med and run_ms_max, the least, median and
// greatest time of one run; the Time column is their mean.
#include "core/startup.h"
#include "core/state.h"
#include "files/newfile.h"
#include "files/passcode.h"
#include "support/testsupport.h"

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
BENCHMARK(BM_FileNew)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

void BM_PassCodeCheck(benchmark::State &state)
{
    const QString stored = files::MakePassCodeHash(QStringLiteral("ab12"));
    bench::RunSpread(state, [&] {
        return bench::NsOf([&] { benchmark::DoNotOptimize(files::PassCodeMatches(QStringLiteral("ab13"), stored)); });
    });
}
BENCHMARK(BM_PassCodeCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

} // namespace
