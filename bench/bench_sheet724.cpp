// The port and device map sheet on the largest port layout of system kind
// 38 (ports 0 to 329, every one with a row in table 724): its set-up and the
// fill of every port group on the unchanged file, right after the map's own
// save, right after the save of another sheet (a commit to table 104 through
// the save runner) and right after another program's commit; its save in
// one transaction (alone and with the fill after it); and the whole read of
// the table into the index the sheets share, on the layout's ports and on
// tables of 100, 1000 and 4000 ports.  Each is timed in the same
// iteration as its floor, a raw SQLite read or write of the same rows, the
// floor first in every other iteration; after a change, each side reads
// right after a change of its own.  A floor that writes works on a copy
// of the file of its own, so that neither side's write changes the file the
// other starts from.  Each reports ratio_min, ratio_med and ratio_max of the
// paired ratios (sheet over raw) and the median times of the sheet and of
// the floor; the Time column is the sheet's own time.
#include "programs/dispatch.h"
#include "sheet/kit/context.h"
#include "sheet/selectors.h"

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
#include <utility>
#include <vector>

using namespace dravin;

namespace {

// A site of kind 38 with copies of the built databases; table 724 holds a
// row with a device and two station numbers for every port of the layout.
struct Site : bench::BenchSite {
    grid::SheetGrid grdForm;
    sheet::SheetEnv env;

    Site()
    {
        env.grdForm = &grdForm;

        sheet::SheetSelection sel{724, 0, 0};
        if (!sheet::SetGroupCombo(env, sel))
            throw std::runtime_error("no port layout");
        for (size_t p = 0; p < env.portMap.size(); ++p) {
            sheet::PortMapEntry &e = env.portMap[p];
            if (e.device == 255)
                e.device = 19;
            e.tenant1No = QString::number(2000 + p);
            e.tenant2No = QString::number(5000 + p);
        }
        if (!programs::SaveDataForEachMMC(env, sel))
            throw std::runtime_error("the first save failed");
        // The sheet as the window opens it: laid out, set up, first group filled.
        programs::BuildSheet(env, sel);
        if (grdForm.cols() != 7 || grdForm.rows() <= grdForm.fixedRows())
            throw std::runtime_error("the sheet was not laid out");
        // The floors' own file: the site's as it stands now.
        if (!QFile::copy(programPath(), floorPath()))
            throw std::runtime_error("cannot copy the site file for the floors");
    }

    QString floorPath() const { return dir.filePath(QStringLiteral("floor.mdb")); }

    // Every port group of the map filled in turn, after the selector
    // set-up; the rows the sheet showed.
    int64_t fillAllGroups()
    {
        int64_t shown = 0;
        sheet::SheetSelection groups{724, 0, 0};
        sheet::SetGroupCombo(env, groups);
        for (int16_t g = 0; g < env.cboGroup.listCount(); ++g) {
            groups.group = g;
            programs::SetDataForEachMMC(env, groups);
            shown += grdForm.rows() - grdForm.fixedRows();
        }
        return shown;
    }
};

Site &site()
{
    static Site s;
    return s;
}

// The same rows read straight through SQLite into plain values.
class RawRead {
public:
    explicit RawRead(const QString &path) : db_(path, SQLITE_OPEN_READONLY) {}

    void operator()()
    {
        rows_.clear();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT port_no, device, tenant1_no, tenant2_no FROM \"724\" ORDER BY port_no", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [st](int c) {
                const unsigned char *t = sqlite3_column_text(st, c);
                return t ? std::string(reinterpret_cast<const char *>(t)) : std::string();
            };
            rows_.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), text(2), text(3)});
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows_.data());
    }

private:
    struct Row {
        int port;
        int device;
        std::string t1;
        std::string t2;
    };
    bench::RawDb db_;
    std::vector<Row> rows_;
};

// The floor of the save: the same station numbers written straight through
// SQLite, one prepared UPDATE for every port, in one transaction.
class RawWrite {
public:
    RawWrite(const QString &path, const std::vector<sheet::PortMapEntry> &portMap) : db_(path)
    {
        for (const sheet::PortMapEntry &e : portMap)
            stations_.emplace_back(e.tenant1No.toStdString(), e.tenant2No.toStdString());
    }

    void operator()()
    {
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "UPDATE \"724\" SET tenant1_no = ?, tenant2_no = ? WHERE port_no = ?", -1, &st, nullptr);
        for (size_t p = 0; p < stations_.size(); ++p) {
            auto text = [st](int i, const std::string &t) {
                if (t.empty())
                    sqlite3_bind_null(st, i);
                else
                    sqlite3_bind_text(st, i, t.data(), int(t.size()), SQLITE_STATIC);
            };
            text(1, stations_[p].first);
            text(2, stations_[p].second);
            sqlite3_bind_int(st, 3, int(p));
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    bench::RawDb db_;
    std::vector<std::pair<std::string, std::string>> stations_;
};

// The floor of a save that changed one station number: that number
// written straight through SQLite, one UPDATE in one transaction, committed
// to disk as the save commits it.
class RawChange {
public:
    explicit RawChange(const QString &path) : db_(path) {}

    void operator()(int port, const QString &tenant1No)
    {
        const std::string text = tenant1No.toStdString();
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "UPDATE \"724\" SET tenant1_no = ? WHERE port_no = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, port);
        if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(db_) != 1)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

private:
    bench::RawDb db_;
};

// The selector set-up (the port map read from table 724) and the fill of
// every port group in turn: each port of the map becomes a row once.
void BM_Fill724AllGroups(benchmark::State &state)
{
    Site &s = site();
    RawRead raw(s.programPath());
    int64_t rowsPerPass = 0;
    const bench::PairedRatios pairs = bench::RunPairs(
        state, [&] { return bench::NsOf([&] { rowsPerPass = s.fillAllGroups(); }); },
        [&] { return bench::NsOf(raw); });
    state.SetItemsProcessed(state.iterations() * rowsPerPass);
    pairs.report(state, "fill_ms", "raw_read_ms");
}
BENCHMARK(BM_Fill724AllGroups)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(4000));

// The fill as the user meets it after a change of the file: `change` runs
// untimed before each fill (another change in every iteration), then the
// set-up and the fill of every group, timed against the raw read; the raw
// read too runs right after a change of its own, so that both start from a
// file their connection has not read since its last commit.
template <class Change>
void fillAfter(benchmark::State &state, Change &&change)
{
    Site &s = site();
    RawRead raw(s.programPath());
    int64_t rowsPerPass = 0;
    int64_t round = 0;
    auto changeThenFill = [&] {
        change(s, ++round);
        return bench::NsOf([&] { rowsPerPass = s.fillAllGroups(); });
    };
    auto changeThenRead = [&] {
        change(s, ++round);
        return bench::NsOf(raw);
    };
    const bench::PairedRatios pairs = bench::RunPairs(state, changeThenFill, changeThenRead);
    state.SetItemsProcessed(state.iterations() * rowsPerPass);
    pairs.report(state, "fill_ms", "raw_read_ms");
}

// After the map's own save, which changed one station number.
void BM_Fill724AfterSave(benchmark::State &state)
{
    sheet::SheetSelection sel{724, 0, 0};
    sheet::SetGroupCombo(site().env, sel);
    fillAfter(state, [&sel](Site &s, int64_t round) {
        s.env.portMap[0].tenant1No = QString::number(3000 + round % 2);
        if (!programs::SaveDataForEachMMC(s.env, sel))
            throw std::runtime_error("save failed");
    });
}
BENCHMARK(BM_Fill724AfterSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(1200));

// After the save of another sheet: a port name of table 104 written through
// the save runner every sheet's save takes.
void BM_Fill724AfterOtherSave(benchmark::State &state)
{
    fillAfter(state, [](Site &, int64_t round) {
        db::Database &program = *app::state().ProgramDb;
        const bool saved = sheet::kit::RunSave(program, 104, [&] {
            program.execute(QStringLiteral("INSERT OR REPLACE INTO [104] (port_no, name) VALUES (0, ?)"),
                            {QStringLiteral("name %1").arg(round % 2)});
        });
        if (!saved)
            throw std::runtime_error("save failed");
    });
}
BENCHMARK(BM_Fill724AfterOtherSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(1200));

// After another program's commit to the file (a port name of table 104).
void BM_Fill724AfterOtherCommit(benchmark::State &state)
{
    bench::RawDb other(site().programPath());
    fillAfter(state, [&other](Site &, int64_t round) {
        const std::string sql =
            "INSERT OR REPLACE INTO \"104\" (port_no, name) VALUES (0, 'other " + std::to_string(round % 2) + "')";
        if (sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(other));
    });
}
BENCHMARK(BM_Fill724AfterOtherCommit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(1200));

// The save and the fill after it, as one: every port of the map written
// back (one station number changed) and every group filled again, timed
// against the least the same work needs on the floor's own file: the one
// changed number written and committed, and the raw read.
void BM_Save724ThenFill(benchmark::State &state)
{
    Site &s = site();
    sheet::SheetSelection sel{724, 0, 0};
    sheet::SetGroupCombo(s.env, sel);
    RawChange rawChange(s.floorPath());
    RawRead rawRead(s.floorPath());
    // Each side changes the same station number in every round of its own
    // (another value each time), so that each commits a real change.
    int64_t round = 0;
    int64_t floorRound = 0;
    auto saveAndFill = [&] {
        s.env.portMap[0].tenant1No = QString::number(3000 + (++round % 2));
        if (!programs::SaveDataForEachMMC(s.env, sel))
            throw std::runtime_error("save failed");
        s.fillAllGroups();
    };
    auto rawBoth = [&] {
        rawChange(0, QString::number(3000 + (++floorRound % 2)));
        rawRead();
    };
    const bench::PairedRatios pairs =
        bench::RunPairs(state, [&] { return bench::NsOf(saveAndFill); }, [&] { return bench::NsOf(rawBoth); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.env.portMap.size()));
    pairs.report(state, "save_fill_ms", "raw_write_read_ms");
}
BENCHMARK(BM_Save724ThenFill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(1200));

// The shared index of table 724 built from the file, as each sheet that
// lists stations builds it once after every change of the file, against
// the raw read of the same rows.
void BM_StationIndexBuild(benchmark::State &state)
{
    Site &s = site();
    RawRead raw(s.programPath());
    db::Database &program = *app::state().ProgramDb;
    auto build = [&] {
        const sheet::kit::StationIndex index(program);
        benchmark::DoNotOptimize(index.rows().data());
    };
    const bench::PairedRatios pairs =
        bench::RunPairs(state, [&] { return bench::NsOf(build); }, [&] { return bench::NsOf(raw); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.env.portMap.size()));
    pairs.report(state, "build_ms", "raw_read_ms");
}
BENCHMARK(BM_StationIndexBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(4000));

// A copy of the site file whose table 724 holds `rows` ports (0 up), each
// with a device and two station numbers, written straight through SQLite.
QString SiteWithPorts(int rows)
{
    const QString path = site().dir.filePath(QStringLiteral("ports-%1.mdb").arg(rows));
    if (QFile::exists(path))
        return path;
    if (!QFile::copy(site().programPath(), path))
        throw std::runtime_error("cannot copy the site file");
    bench::RawDb raw(path);
    sqlite3_exec(raw, "BEGIN; DELETE FROM \"724\"", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO \"724\" (port_no, device, tenant1_no, tenant2_no) VALUES (?, 19, ?, ?)", -1,
                       &insert, nullptr);
    for (int port = 0; port < rows; ++port) {
        const std::string t1 = std::to_string(1000 + port), t2 = std::to_string(5000 + port);
        sqlite3_bind_int(insert, 1, port);
        sqlite3_bind_text(insert, 2, t1.data(), int(t1.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, t2.data(), int(t2.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(raw));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw));
    return path;
}

// The index build as the table grows: 100, 1000 and 4000 ports, each
// against the raw read of the same rows.  The build's cost per row should
// stay as the read's does.
void BM_StationIndexGrowth(benchmark::State &state)
{
    const QString path = SiteWithPorts(int(state.range(0)));
    const auto program = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    RawRead raw(path);
    size_t rows = 0;
    auto build = [&] {
        const sheet::kit::StationIndex index(*program);
        rows = index.rows().size();
        benchmark::DoNotOptimize(index.rows().data());
    };
    const bench::PairedRatios pairs =
        bench::RunPairs(state, [&] { return bench::NsOf(build); }, [&] { return bench::NsOf(raw); });
    if (rows != size_t(state.range(0)))
        state.SkipWithError("the index holds another number of rows");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    pairs.report(state, "build_ms", "raw_read_ms");
}
BENCHMARK(BM_StationIndexGrowth)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::Iters(1000));

// The save: every port of the map written back in one transaction, against
// the raw write of the floor's own file.
void BM_Save724(benchmark::State &state)
{
    Site &s = site();
    sheet::SheetSelection sel{724, 0, 0};
    sheet::SetGroupCombo(s.env, sel);
    RawWrite raw(s.floorPath(), s.env.portMap);
    auto save = [&] {
        if (!programs::SaveDataForEachMMC(s.env, sel))
            throw std::runtime_error("save failed");
    };
    const bench::PairedRatios pairs =
        bench::RunPairs(state, [&] { return bench::NsOf(save); }, [&] { return bench::NsOf(raw); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.env.portMap.size()));
    pairs.report(state, "save_ms", "raw_write_ms");
}
BENCHMARK(BM_Save724)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(1200));

} // namespace
