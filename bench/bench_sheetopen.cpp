// The opens of the largest per-port sheets (112, 321, 300, 110, 400) on a
// site of kind 38 whose table of the program holds a record for every row
// and column the sheet shows, each beside a raw SQLite read of the same
// rows into plain values.  Each open reads the file anew (a write comes
// between two opens).  The counter "x_raw" is the open's time over the raw
// read's.
#include "programs/dispatch.h"

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/grid/sheetgrid.h"
#include "sheet/core/selectors.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

using namespace dravin;

namespace {

constexpr int kPorts = 330;
constexpr int kSecondKeys = 16;   // alarms of 112, tables of 321

struct Site : bench::BenchSite {
    int16_t mmc;
    grid::SheetGrid grdForm;
    sheet::SheetEnv env;
    sheet::SheetSelection sel;

    explicit Site(int16_t program) : mmc(program), sel{program, 0, 0}
    {
        app::State &st = app::state();
        env.grdForm = &grdForm;
        db::Database &p = *st.ProgramDb;
        const QVector<int16_t> kinds = sheet::LineTypeKinds(mmc);
        if (kinds.isEmpty())
            throw std::runtime_error("no port kinds");
        const QString table = QString::number(mmc);
        const auto def = p.tableDef(table);
        if (!def)
            throw std::runtime_error("no table");
        const bool second = def->primaryKey.size() > 1;
        db::Transaction t(p);
        p.execute(QStringLiteral("DELETE FROM [724]"));
        p.execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        QStringList marks;
        for (int i = 0; i < def->fields.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO [%1] VALUES (%2)").arg(table, marks.join(u','));
        for (int port = 0; port < kPorts; ++port) {
            p.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no) VALUES (?, ?, ?)"),
                      {port, kinds.front(), QString::number(2000 + port)});
            for (int k = 0; k < (second ? kSecondKeys : 1); ++k) {
                QVariantList v;
                for (int i = 0; i < def->fields.size(); ++i) {
                    const db::FieldDef &f = def->fields[i];
                    if (i == 0)
                        v << port;
                    else if (second && f.name == def->primaryKey.value(1))
                        v << k;
                    else if (f.type == db::FieldType::Text || f.type == db::FieldType::Memo)
                        v << QStringLiteral("name %1").arg(port % 100);
                    else
                        v << (port + i) % 2;
                }
                p.execute(insert, v);
            }
        }
        t.commit();
        programs::BuildSheet(env, sel);
        if (grdForm.rows() - grdForm.fixedRows() != kPorts)
            throw std::runtime_error("the sheet was not filled");
    }

    // The rows the sheet shows read into plain values: every row of the
    // program's table, and the port and station of every port of table 724
    // (the sheet's first two columns).  Nanoseconds, the mean of several
    // passes after a first one (the same statistic as the open's).
    double rawRead() const
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(programPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("open failed");
        const std::string sql = "SELECT * FROM \"" + std::to_string(mmc) + "\"";
        double total = 0;
        constexpr int kRuns = 50;
        for (int run = 0; run <= kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            std::vector<std::vector<QVariant>> rows;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<QVariant> r;
                r.reserve(static_cast<size_t>(n));
                for (int c = 0; c < n; ++c) {
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        r.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
                    else
                        r.emplace_back(sqlite3_column_int(st, c));
                }
                rows.push_back(std::move(r));
            }
            sqlite3_finalize(st);
            sqlite3_prepare_v2(db, "SELECT port_no, tenant1_no FROM \"724\"", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.push_back({QVariant(sqlite3_column_int(st, 0)),
                                QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))))});
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(rows.data());
            if (run > 0)
                total += static_cast<double>(t.nsecsElapsed());
        }
        sqlite3_close(db);
        return total / kRuns;
    }
};

void BM_OpenSheet(benchmark::State &state)
{
    Site s(static_cast<int16_t>(state.range(0)));
    QElapsedTimer t;
    qint64 spent = 0;
    db::Database &program = *app::state().ProgramDb;
    for (auto _ : state) {
        // A write between opens, so that each open reads the file anew
        // rather than rows the connection kept from the one before.
        program.execute(QStringLiteral("UPDATE [724] SET device = device WHERE port_no = 0"));
        t.start();
        programs::SetDataForEachMMC(s.env, s.sel);
        spent += t.nsecsElapsed();
    }
    state.counters["x_raw"] = static_cast<double>(spent) / static_cast<double>(state.iterations()) / s.rawRead();
}
BENCHMARK(BM_OpenSheet)->Arg(112)->Arg(321)->Arg(300)->Arg(110)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
