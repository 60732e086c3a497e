// The largest sheet of the 300 range, program 300 (one row per station port,
// 25 item codes each), on a site of kind 38 with 300 station ports, every one
// with a record: its fill and its save, each timed in the same iteration as
// its floor, a raw SQLite read or write of the same rows, the floor first in
// every other iteration.  Each reports ratio_min, ratio_med and ratio_max of
// the paired ratios (sheet over raw) and the median times of the sheet and
// of the floor; "x_raw" is the median ratio again, under the name readers
// of the earlier reports know.  The Time column is the sheet's own time.
#include "programs/dispatch.h"

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/dialogs/scripted.h"
#include "platform/grid/sheetgrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace dravin;

namespace {

constexpr int kPorts = 300;
constexpr int kFields = 25;

struct Site : bench::BenchSite {
    grid::SheetGrid grdForm;
    sheet::SheetEnv env;
    sheet::SheetSelection sel{300, 0, 0};

    Site()
    {
        app::State &st = app::state();
        env.grdForm = &grdForm;

        db::Database &p = *st.ProgramDb;
        db::Transaction t(p);
        QStringList marks;
        for (int f = 0; f <= kFields; ++f)
            marks << QStringLiteral("?");
        for (int port = 0; port < kPorts; ++port) {
            p.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no) VALUES (?, 59, ?)"),
                      {port, QString::number(2000 + port)});
            QVariantList v{port};
            for (int f = 0; f < kFields; ++f)
                v << (port + f) % 2;
            p.execute(QStringLiteral("INSERT INTO [300] VALUES (%1)").arg(marks.join(u',')), v);
        }
        t.commit();
        programs::BuildSheet(env, sel);
        if (grdForm.rows() - grdForm.fixedRows() != kPorts)
            throw std::runtime_error("the sheet was not filled");
    }
};

Site &site()
{
    static Site s;
    return s;
}

// Raw SQLite on a connection of its own: every row of table 300 read into
// plain values, or every row's 25 fields written back in one transaction.
class Raw {
public:
    explicit Raw(const QString &path) : db_(path)
    {
        update_ = "UPDATE \"300\" SET ";
        for (int f = 1; f <= kFields; ++f) {
            update_ += 'f';
            update_ += std::to_string(f);
            update_ += f < kFields ? " = ?, " : " = ? ";
        }
        update_ += "WHERE port_no = ?";
    }

    void read()
    {
        rows_.clear();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT * FROM \"300\"", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<int> r;
            for (int c = 0; c <= kFields; ++c)
                r.push_back(sqlite3_column_int(st, c));
            rows_.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows_.data());
    }

    void write()
    {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, update_.c_str(), -1, &st, nullptr);
        for (int port = 0; port < kPorts; ++port) {
            for (int f = 1; f <= kFields; ++f)
                sqlite3_bind_int(st, f, (port + f - 1) % 2);
            sqlite3_bind_int(st, kFields + 1, port);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    bench::RawDb db_;
    std::string update_;
    std::vector<std::vector<int>> rows_;
};

void BM_Fill300(benchmark::State &state)
{
    Site &s = site();
    Raw raw(s.programPath());
    const bench::PairedRatios pairs = bench::RunPairs(
        state, [&] { return bench::NsOf([&] { programs::SetDataForEachMMC(s.env, s.sel); }); },
        [&] { return bench::NsOf([&] { raw.read(); }); });
    state.SetItemsProcessed(state.iterations() * kPorts);
    pairs.report(state, "fill_ms", "raw_read_ms");
    state.counters["x_raw"] = pairs.median();
}
BENCHMARK(BM_Fill300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(800));

// Each pass changes one cell, outside its time, so that the save writes.
void BM_Save300(benchmark::State &state)
{
    Site &s = site();
    Raw raw(s.programPath());
    int n = 0;
    const bench::PairedRatios pairs = bench::RunPairs(
        state,
        [&] {
            s.grdForm.setTextMatrix(s.grdForm.fixedRows(), 2, (++n % 2) ? QStringLiteral("On") : QStringLiteral("Off"));
            return bench::NsOf([&] {
                if (!programs::SaveDataForEachMMC(s.env, s.sel))
                    throw std::runtime_error("save failed");
            });
        },
        [&] { return bench::NsOf([&] { raw.write(); }); });
    state.SetItemsProcessed(state.iterations() * kPorts);
    pairs.report(state, "save_ms", "raw_write_ms");
    state.counters["x_raw"] = pairs.median();
}
BENCHMARK(BM_Save300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(250));

} // namespace
