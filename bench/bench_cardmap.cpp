// The card map on its largest family (system kind 34: three cabinets of
// twelve slots, 960 port rows): completing empty tables, a run on complete
// tables (what every opening of the card map sheet costs), and the save of
// the caches into tables 999, 9991 and 724 in one transaction.  Each reports
// run_ms_min, run_ms_med and run_ms_max, the least, median and greatest time
// of one run; the Time column is their mean.
#include "programs/cardmap.h"

#include "core/state.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"

#include <set>
#include <stdexcept>

using namespace dravin;

namespace {

struct Site : bench::BenchSite {
    Site() : BenchSite(34)
    {
        app::State &st = app::state();
        for (int p = 0; p < 600; ++p)
            st.ProgramDb->execute(QStringLiteral("INSERT INTO [724] (port_no, device) VALUES (?, 255)"), {p});
    }
    void empty()
    {
        app::state().ProgramDb->execute(QStringLiteral("DELETE FROM [999]"));
        app::state().ProgramDb->execute(QStringLiteral("DELETE FROM [9991]"));
    }
};

Site &site()
{
    static Site s;
    return s;
}

// The tables are emptied before each run, outside its time.
void BM_BuildEmptyCardMap(benchmark::State &state)
{
    Site &s = site();
    bench::RunSpread(state, [&] {
        s.empty();
        return bench::NsOf([] { programs::BuildCardMap(34); });
    });
    state.SetItemsProcessed(state.iterations() * 960);
}
BENCHMARK(BM_BuildEmptyCardMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(300));

void BM_BuildCompleteCardMap(benchmark::State &state)
{
    programs::BuildCardMap(34);
    bench::RunSpread(state, [] { return bench::NsOf([] { programs::BuildCardMap(34); }); });
    state.SetItemsProcessed(state.iterations() * 960);
}
BENCHMARK(BM_BuildCompleteCardMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(1500));

void BM_SaveCardMap(benchmark::State &state)
{
    programs::BuildCardMap(34);
    db::Database &db = *app::state().ProgramDb;
    bench::RunSpread(state, [&] {
        return bench::NsOf([&] {
            db::Transaction trans(db);
            programs::SaveCardMap(db, 34, std::set<int>{});
            trans.commit();
        });
    });
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_SaveCardMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(350));

} // namespace
