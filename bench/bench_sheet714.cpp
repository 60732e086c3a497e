// The DID translation sheet (714), the largest table of its range: the fill
// of a tenant's full list and its save with every entry changed, each timed
// in the same iteration as its floor, a raw SQLite read (or delete and
// write) of the same rows, the floor first in every other iteration.  Each
// reports ratio_min, ratio_med and ratio_max of the paired ratios (sheet
// over raw) and the median times of the sheet and of the floor; "x_raw" is
// the median ratio again, under the name readers of the earlier reports
// know.  The Time column is the sheet's own time.
#include "programs/dispatch.h"

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/grid/sheetgrid.h"

#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace dravin;

namespace {

// Kind 38, every entry row of the tenant's sheet stored with six
// destinations, a text and its numbers; table 724 gives the stations.
struct Site : bench::BenchSite {
    grid::SheetGrid grdForm;
    sheet::SheetEnv env;
    int entries = 0;

    Site()
    {
        env.grdForm = &grdForm;
        db::Database &p = *app::state().ProgramDb;
        p.beginTrans();
        for (int port = 0; port < 200; ++port)
            p.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)"),
                      {port, port % 3 == 0 ? 102 : 59, QString::number(2000 + port), QString::number(5000 + port)});
        p.commitTrans();
        programs::SheetSelection sel{714, 0, 0};
        programs::BuildSheet(env, sel);
        entries = grdForm.rows() - grdForm.fixedRows();
        if (entries <= 0)
            throw std::runtime_error("the sheet was not laid out");
        p.beginTrans();
        for (int e = 0; e < entries; ++e)
            p.execute(QStringLiteral("INSERT INTO [714] VALUES (?, 0, 3, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 1, 1, 1, 1, 1, ?, 10, 1, 2, 3)"),
                      {e, QString::number(100000 + e), e % 50, e % 200, (e + 1) % 200, (e + 2) % 200, (e + 4) % 200,
                       (e + 5) % 200, (e + 7) % 200, QStringLiteral("Name %1").arg(e)});
        p.commitTrans();
        programs::BuildSheet(env, sel);
    }
};

Site &site()
{
    static Site s;
    return s;
}

// The tenant's rows read into plain values.
void rawRead(sqlite3 *db, std::vector<std::vector<std::string>> &rows)
{
    rows.clear();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"714\" WHERE tenant_no = 0 ORDER BY entry_no", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char *t = sqlite3_column_text(st, c);
            row.emplace_back(t ? reinterpret_cast<const char *>(t) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
}

// The same rows written back: the tenant's rows deleted and added again in
// one transaction.
void rawWrite(sqlite3 *db, const std::vector<std::vector<std::string>> &rows)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM \"714\" WHERE tenant_no = 0", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    std::string sql = "INSERT INTO \"714\" VALUES (?";
    for (int i = 1; i < 23; ++i)
        sql += ",?";
    sql += ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (const auto &row : rows) {
        for (int c = 0; c < 23 && c < static_cast<int>(row.size()); ++c)
            sqlite3_bind_text(st, c + 1, row[c].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Fill714(benchmark::State &state)
{
    Site &s = site();
    bench::RawDb db(s.programPath());
    std::vector<std::vector<std::string>> rows;
    const bench::PairedRatios pairs = bench::RunPairs(
        state,
        [&] {
            programs::SheetSelection sel{714, 0, 0};
            return bench::NsOf([&] { programs::SetDataForEachMMC(s.env, sel); });
        },
        [&] { return bench::NsOf([&] { rawRead(db, rows); }); });
    state.counters["entries"] = s.entries;
    pairs.report(state, "fill_ms", "raw_read_ms");
    state.counters["x_raw"] = pairs.median();
}
BENCHMARK(BM_Fill714)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(600));

void BM_Save714(benchmark::State &state)
{
    Site &s = site();
    bench::RawDb db(s.programPath());
    std::vector<std::vector<std::string>> rows;
    int round = 0;
    const bench::PairedRatios pairs = bench::RunPairs(
        state,
        [&] {
            // Every entry's text changes, outside the time, so every record
            // is written.
            programs::SheetSelection sel{714, 0, 0};
            ++round;
            for (int r = s.grdForm.fixedRows(); r < s.grdForm.rows(); ++r)
                s.grdForm.setTextMatrix(r, 14, QStringLiteral("N%1-%2").arg(round % 10).arg(r));
            return bench::NsOf([&] {
                if (!programs::SaveDataForEachMMC(s.env, sel))
                    throw std::runtime_error("save failed");
            });
        },
        [&] {
            // The rows to write are read outside the time.
            rawRead(db, rows);
            return bench::NsOf([&] { rawWrite(db, rows); });
        });
    state.counters["entries"] = s.entries;
    pairs.report(state, "save_ms", "raw_write_ms");
    state.counters["x_raw"] = pairs.median();
}
BENCHMARK(BM_Save714)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(200));

} // namespace
