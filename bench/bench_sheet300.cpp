// The largest sheet of the 300 range, program 300 (one row per station port,
// 25 item codes each), on a site of kind 38 with 300 station ports, every one
// with a record: its fill and its save, each beside a raw SQLite read or
// write of the same rows.  The counter "x_raw" is the sheet's time over the
// raw one.
#include "programs/dispatch.h"

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/dialogs/scripted.h"
#include "platform/grid/sheetgrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include <sqlite3.h>

#include <stdexcept>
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

// Raw SQLite: every row of table 300 read into plain values, or every row's
// 25 fields written back in one transaction.  Nanoseconds per pass, the
// best of several.
double rawPass(bool write)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(site().programPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open failed");
    std::vector<std::vector<int>> rows;
    double best = 1e18;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer t;
        t.start();
        if (!write) {
            rows.clear();
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT * FROM \"300\"", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<int> r;
                for (int c = 0; c <= kFields; ++c)
                    r.push_back(sqlite3_column_int(st, c));
                rows.push_back(std::move(r));
            }
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(rows.data());
        } else {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            std::string sql = "UPDATE \"300\" SET ";
            for (int f = 1; f <= kFields; ++f)
                sql += "f" + std::to_string(f) + " = ?" + (f < kFields ? ", " : " ");
            sql += "WHERE port_no = ?";
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            for (int port = 0; port < kPorts; ++port) {
                for (int f = 1; f <= kFields; ++f)
                    sqlite3_bind_int(st, f, (port + f - 1) % 2);
                sqlite3_bind_int(st, kFields + 1, port);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        best = std::min(best, static_cast<double>(t.nsecsElapsed()));
    }
    sqlite3_close(db);
    return best;
}

void BM_Fill300(benchmark::State &state)
{
    Site &s = site();
    QElapsedTimer t;
    qint64 spent = 0;
    for (auto _ : state) {
        t.start();
        programs::SetDataForEachMMC(s.env, s.sel);
        spent += t.nsecsElapsed();
    }
    state.SetItemsProcessed(state.iterations() * kPorts);
    state.counters["x_raw"] = static_cast<double>(spent) / static_cast<double>(state.iterations()) / rawPass(false);
}
BENCHMARK(BM_Fill300)->Unit(benchmark::kMillisecond);

// Each pass changes one cell, so that the save writes.
void BM_Save300(benchmark::State &state)
{
    Site &s = site();
    QElapsedTimer t;
    qint64 spent = 0;
    int n = 0;
    for (auto _ : state) {
        s.grdForm.setTextMatrix(s.grdForm.fixedRows(), 2, (++n % 2) ? QStringLiteral("On") : QStringLiteral("Off"));
        t.start();
        if (!programs::SaveDataForEachMMC(s.env, s.sel))
            throw std::runtime_error("save failed");
        spent += t.nsecsElapsed();
    }
    state.SetItemsProcessed(state.iterations() * kPorts);
    state.counters["x_raw"] = static_cast<double>(spent) / static_cast<double>(state.iterations()) / rawPass(true);
}
BENCHMARK(BM_Save300)->Unit(benchmark::kMillisecond);

} // namespace
