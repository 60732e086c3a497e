// The open of every sheet of a fully populated kind-38 site (1000 ports of
// ten device kinds, 100 of each),
// as the sheet window opens it: the window's model built, the layout read,
// the selectors set and the sheet filled (SheetDoc::Form_Initialize, which
// runs BuildSheet).  Each open starts on freshly opened program and layout
// databases, so that it reads as a user's first open does.
//
// Beside each open, in the same run, a raw SQLite read of everything the
// open read: every row of each program table it read (its own tables and
// table 724) and every row of each distinct query it ran on the layout and
// language databases, each read into plain values on a connection of its
// own.  Tool and floor alternate; each pair gives a ratio of the time that
// passed and one of the thread's processor time (which leaves out the waits
// for a processor on a busy machine).  Per sheet the median of its ratios
// counts, so that one disturbed pair does not decide its verdict; the
// counters are the minimum, median and maximum of those medians over the
// sheets and the number of sheets over 3, and the slowest ten are listed on
// standard error with their min, median and max.
//
// BM_OpenEverySheetHugeStation opens every sheet in turn on one connection,
// as a user does after opening the file, on the same site with station
// numbers of table 724 stored far past their width (a file from outside may
// hold them): one of 100 MB, or one of 100 KB at every port; each with no
// save between the opens, and with a save of another sheet (a commit to
// table 104 through the save runner, not timed) before each open.  It
// reports the time of each open, their total, and the number over 100 ms
// and over 1 s; the slowest ten are listed on standard error.
//
// DRAVIN_SHEETS=100,117 limits the run to the sheets listed;
// DRAVIN_SHEETS_TEXTS=file writes what each sheet shows after its open
// (selectors, grid shape, every cell's text, the current cell and whether it
// is editable), for comparing the texts of two builds.  DRAVIN_SHEETS_READS=1
// lists what each open read, and the statements it ran on each file (every
// statement the engine started: queries, pragmas, transaction control) and
// prepared; DRAVIN_SHEETS_READS=2 lists each statement run as well.
#include "core/programlist.h"
#include "core/state.h"
#include "files/siteguard.h"
#include "platform/db/safety.h"
#include "sheet/kit/context.h"
#include "sheetwindow/sheetdoc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"
#include "dump/populated.h"
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dravin;

namespace {

constexpr int kPairs = 7;

// The processor time of the calling thread: unlike the time that passed, it
// leaves out the waits for a processor that other work on the machine
// causes.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A span in both measures.
struct Span {
    qint64 wall = 0;
    qint64 cpu = 0;
};

struct Stopwatch {
    QElapsedTimer wall;
    qint64 cpuStart = threadCpuNs();
    Stopwatch() { wall.start(); }
    Span elapsed() const { return {wall.nsecsElapsed(), threadCpuNs() - cpuStart}; }
};

// The statements an open ran on one file, and those it prepared.
struct Statements {
    int run = 0;
    qint64 prepared = 0;
    std::vector<std::string> texts;   // each run, in order
};

// What an open read: program tables by name, and the other databases'
// queries as run (values bound in).
struct Reads {
    std::set<std::string> programTables;
    std::set<std::string> layoutQueries;
    std::set<std::string> textQueries;
    Statements program, layout, texts;
};

// What the trace of one connection records.
struct Trace {
    std::set<std::string> *queries = nullptr;   // the reading queries, when collected
    Statements *statements = nullptr;
};

int collectTables(void *context, int action, const char *table, const char *, const char *, const char *)
{
    if (action == SQLITE_READ && table && std::strncmp(table, "sqlite_", 7) != 0)
        static_cast<std::set<std::string> *>(context)->insert(table);
    return SQLITE_OK;
}

int collectQueries(unsigned, void *context, void *stmt, void *)
{
    auto *trace = static_cast<Trace *>(context);
    auto *st = static_cast<sqlite3_stmt *>(stmt);
    char *sql = sqlite3_expanded_sql(st);
    const std::string text = sql ? sql : "";
    sqlite3_free(sql);
    ++trace->statements->run;
    trace->statements->texts.push_back(text);
    if (trace->queries && sqlite3_stmt_readonly(st) && text.rfind("PRAGMA", 0) != 0 && text.rfind("BEGIN", 0) != 0
        && text.rfind("COMMIT", 0) != 0)
        trace->queries->insert(text);
    return 0;
}

// Reads every row of `sql` into plain values.
void readAll(sqlite3 *db, const std::string &sql, std::vector<std::vector<QVariant>> &rows)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QVariant> r;
        r.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_TEXT:
                r.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                 sqlite3_column_bytes(st, c)));
                break;
            case SQLITE_NULL: r.emplace_back(); break;
            case SQLITE_FLOAT: r.emplace_back(sqlite3_column_double(st, c)); break;
            default: r.emplace_back(static_cast<qlonglong>(sqlite3_column_int64(st, c)));
            }
        }
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
}

struct Site : bench::BenchSite {
    app::State &st = app::state();
    int shownRows = 0;

    // With `hugeStation`, port 3 (a station of the kind the station sheets
    // list) has a tenant-1 number of that many bytes; with `everyPort`,
    // every port has one.
    explicit Site(qsizetype hugeStation = 0, bool everyPort = false)
    {
        st.UserMode = app::SUPER;
        test::PopulateSite(*st.ProgramDb);
        // The ports' devices spread over the kinds the sheets list ports of,
        // so that every per-port sheet shows a share of the 1000 ports.
        const int kinds[] = {5, 19, 30, 58, 59, 65, 100, 101, 102, 103};
        for (int i = 0; i < 10; ++i)
            st.ProgramDb->execute(QStringLiteral("UPDATE [724] SET device = ? WHERE port_no % 10 = ?"), {kinds[i], i});
        app::MakeMmcList(app::ListSheets, st.MmcList);
        st.ProgramDb.reset();
        if (hugeStation > 0) {
            // Written past the field's width as another program would: the
            // table's checks are not applied.
            bench::RawDb raw(programPath());
            sqlite3_exec(raw, "PRAGMA ignore_check_constraints = 1; BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(raw, "UPDATE \"724\" SET tenant1_no = ? WHERE port_no = ?", -1, &update, nullptr);
            for (int port = everyPort ? 0 : 3; port <= (everyPort ? 999 : 3); ++port) {
                const QByteArray number = QByteArray::number(2000 + port);
                const QByteArray text = number + QByteArray(hugeStation - number.size(), '7');
                sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(update, 2, port);
                const int rc = sqlite3_step(update);
                sqlite3_reset(update);
                if (rc != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(raw));
            }
            sqlite3_finalize(update);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
    }

    // Fresh connections to the program and layout databases (the program
    // file opened as the tool opens a site file), each with its schema read
    // already, as once the file is open: nothing else is kept from before.
    void reopen()
    {
        st.ProgramDb.reset();
        st.ProgramDb = files::OpenSiteFile(programPath());
        st.SheetInfoDb.reset();
        st.SheetInfoDb = db::Database::open(dir.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
        db::KeepReadLock(*st.SheetInfoDb);
        readSchema(st.ProgramDb->handle());
        readSchema(st.SheetInfoDb->handle());
    }

    static void readSchema(sqlite3 *db)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM sqlite_master LIMIT 0", -1, &st, nullptr);
        sqlite3_finalize(st);
    }

    Span open(int index, QString *shown = nullptr)
    {
        st.SelectedMmc = QString::number(index);
        const Stopwatch t;
        {
            sheet::SheetDoc doc;
            doc.Form_Initialize();
            shownRows = doc.grdForm.rows() - doc.grdForm.fixedRows();
            if (shown)
                *shown = texts(doc);
        }
        return t.elapsed();
    }

    static QString texts(const sheet::SheetDoc &doc)
    {
        QString out;
        for (const sheet::SelectorModel *sel : {&doc.env.cboTenant, &doc.env.cboGroup})
            out += QStringLiteral("selector %1 %2 [%3] %4 %5\n")
                       .arg(sel->visible())
                       .arg(sel->caption(), sel->entries().join(u'|'), sel->text())
                       .arg(sel->listIndex());
        for (const grid::SheetGrid *g : {&doc.grdForm, &doc.grdToll}) {
            out += QStringLiteral("grid %1x%2 fixed %3x%4 at %5,%6 editable %7\n")
                       .arg(g->rows())
                       .arg(g->cols())
                       .arg(g->fixedRows())
                       .arg(g->fixedCols())
                       .arg(g->row())
                       .arg(g->col())
                       .arg(static_cast<int>(g->editable()));
            for (int r = 0; r < g->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < g->cols(); ++c)
                    cells << g->textMatrix(r, c);
                out += cells.join(u'|') + u'\n';
            }
        }
        return out;
    }

    // One open with every read recorded.
    Reads traced(int index)
    {
        Reads r;
        reopen();
        Trace program{nullptr, &r.program}, layout{&r.layoutQueries, &r.layout}, texts{&r.textQueries, &r.texts};
        const std::pair<db::Database *, Trace *> traces[] = {
            {st.ProgramDb.get(), &program}, {st.SheetInfoDb.get(), &layout}, {st.LangDb.get(), &texts}};
        sqlite3_set_authorizer(st.ProgramDb->handle(), collectTables, &r.programTables);
        for (const auto &[db, trace] : traces) {
            trace->statements->prepared = -db->statementStats().prepared;
            sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, collectQueries, trace);
        }
        open(index);
        sqlite3_set_authorizer(st.ProgramDb->handle(), nullptr, nullptr);
        for (const auto &[db, trace] : traces) {
            sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
            trace->statements->prepared += db->statementStats().prepared;
        }
        return r;
    }

    // A layout query that reads a whole table of every program's rows (the
    // tool keeps such a table for the run) counts with this program's rows.
    Reads ownRows(Reads reads, int16_t mmc) const
    {
        sqlite3 *layout = nullptr;
        sqlite3_open_v2(dir.filePath(QStringLiteral("SheetInfo.mdb")).toUtf8().constData(), &layout,
                        SQLITE_OPEN_READONLY, nullptr);
        std::set<std::string> queries;
        for (std::string q : reads.layoutQueries) {
            const std::string from = "FROM ";
            const size_t at = q.find(from);
            if (at != std::string::npos && q.find(" WHERE ") == std::string::npos) {
                std::string table = q.substr(at + from.size());
                table.erase(std::remove(table.begin(), table.end(), '"'), table.end());
                const std::string probe = "SELECT mmc_no FROM \"" + table + "\" LIMIT 1";
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(layout, probe.c_str(), -1, &st, nullptr) == SQLITE_OK)
                    q += " WHERE mmc_no = " + std::to_string(mmc);
                sqlite3_finalize(st);
            }
            queries.insert(q);
        }
        sqlite3_close(layout);
        reads.layoutQueries = queries;
        return reads;
    }

    // The raw read on connections of its own, their schemas read: the
    // first pass (the file's pages read as by a first open) and a second
    // one on the same connections (pages in SQLite's cache), in
    // nanoseconds.
    std::pair<Span, Span> raw(const Reads &reads) const
    {
        sqlite3 *program = nullptr, *layout = nullptr, *texts = nullptr;
        const auto path = [&](const char *name) { return dir.filePath(QLatin1String(name)).toUtf8(); };
        sqlite3_open_v2(programPath().toUtf8().constData(), &program, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(path("SheetInfo.mdb").constData(), &layout, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(path("LangTable.mdb").constData(), &texts, SQLITE_OPEN_READONLY, nullptr);
        for (sqlite3 *db : {program, layout, texts})
            readSchema(db);
        Span ns[2];
        for (Span &pass : ns) {
            const Stopwatch t;
            std::vector<std::vector<QVariant>> rows;
            for (sqlite3 *db : {program, layout, texts})
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (const std::string &table : reads.programTables)
                readAll(program, "SELECT * FROM \"" + table + "\"", rows);
            for (const std::string &sql : reads.layoutQueries)
                readAll(layout, sql, rows);
            for (const std::string &sql : reads.textQueries)
                readAll(texts, sql, rows);
            for (sqlite3 *db : {program, layout, texts})
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            benchmark::DoNotOptimize(rows.data());
            pass = t.elapsed();
        }
        sqlite3_close(program);
        sqlite3_close(layout);
        sqlite3_close(texts);
        return {ns[0], ns[1]};
    }
};

struct SheetResult {
    int16_t mmc;
    int rows;
    bench::PairedRatios pairs;   // against the first pass of the raw read
    bench::PairedRatios warm;    // against its second pass
    bench::PairedRatios cpu;     // processor times, against the first pass
    int statements = 0;          // run by the traced open, on all three files
};

void BM_OpenEverySheet(benchmark::State &state)
{
    Site site;
    QSet<int> only;
    for (const QString &n : QString::fromLocal8Bit(qgetenv("DRAVIN_SHEETS")).split(u',', Qt::SkipEmptyParts))
        only.insert(n.toInt());
    std::vector<SheetResult> results;
    const QString textsPath = QString::fromLocal8Bit(qgetenv("DRAVIN_SHEETS_TEXTS"));
    QFile textsFile(textsPath);
    if (!textsPath.isEmpty() && !textsFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        state.SkipWithError("the texts file cannot be written");
    for (auto _ : state) {
        QSet<int> seen;
        for (const app::MmcListEntry &e : site.st.MmcList) {
            if (e.mmc_no <= 0 || seen.contains(e.mmc_no) || (!only.isEmpty() && !only.contains(e.mmc_no)))
                continue;
            seen.insert(e.mmc_no);
            const Reads reads = site.ownRows(site.traced(e.index), e.mmc_no);
            if (qEnvironmentVariableIsSet("DRAVIN_SHEETS_READS")) {
                std::fprintf(stderr, "%d reads:", e.mmc_no);
                for (const std::string &t : reads.programTables)
                    std::fprintf(stderr, " [%s]", t.c_str());
                for (const std::string &q : reads.layoutQueries)
                    std::fprintf(stderr, " {%s}", q.c_str());
                for (const std::string &q : reads.textQueries)
                    std::fprintf(stderr, " <%s>", q.c_str());
                std::fprintf(stderr, "\n");
                const bool each = qgetenv("DRAVIN_SHEETS_READS") == "2";
                const std::pair<const char *, const Statements *> files[] = {
                    {"program", &reads.program}, {"layout", &reads.layout}, {"texts", &reads.texts}};
                std::fprintf(stderr, "%d statements: %d run, %lld prepared;", e.mmc_no,
                             reads.program.run + reads.layout.run + reads.texts.run,
                             reads.program.prepared + reads.layout.prepared + reads.texts.prepared);
                for (const auto &[name, s] : files)
                    std::fprintf(stderr, " %s %d run, %lld prepared;", name, s->run, s->prepared);
                std::fprintf(stderr, "\n");
                for (const auto &[name, s] : files)
                    for (size_t i = 0; each && i < s->texts.size(); ++i)
                        std::fprintf(stderr, "  %s: %s\n", name, s->texts[i].c_str());
            }
            if (textsFile.isOpen()) {
                QString shown;
                site.reopen();
                site.open(e.index, &shown);
                textsFile.write(QStringLiteral("=== %1\n").arg(e.mmc_no).toUtf8() + shown.toUtf8());
            }
            SheetResult r{e.mmc_no, 0, {}, {}, {}, reads.program.run + reads.layout.run + reads.texts.run};
            for (int k = 0; k < kPairs; ++k) {
                site.reopen();
                Span tool;
                std::pair<Span, Span> floor;
                if (k % 2 == 0) {
                    tool = site.open(e.index);
                    floor = site.raw(reads);
                } else {
                    floor = site.raw(reads);
                    tool = site.open(e.index);
                }
                r.pairs.add(tool.wall, floor.first.wall);
                r.warm.add(tool.wall, floor.second.wall);
                r.cpu.add(tool.cpu, floor.first.cpu);
            }
            r.rows = site.shownRows;
            results.push_back(std::move(r));
        }
    }
    std::sort(results.begin(), results.end(),
              [](const SheetResult &a, const SheetResult &b) { return a.pairs.median() > b.pairs.median(); });
    std::vector<double> medians, warmMedians, cpuMedians, statements;
    int over3 = 0, over3Warm = 0, over3Cpu = 0;
    for (const SheetResult &r : results) {
        medians.push_back(r.pairs.median());
        warmMedians.push_back(r.warm.median());
        cpuMedians.push_back(r.cpu.median());
        statements.push_back(r.statements);
        over3 += r.pairs.median() > 3 ? 1 : 0;
        over3Warm += r.warm.median() > 3 ? 1 : 0;
        over3Cpu += r.cpu.median() > 3 ? 1 : 0;
    }
    std::fprintf(stderr, "slowest sheets: program  ratio min / median / max  open ms  raw ms  | warm raw: ratio min / median / max  raw ms  | processor time: ratio min / median / max  | rows\n");
    for (size_t i = 0; i < results.size() && i < 10; ++i) {
        const SheetResult &r = results[i];
        std::fprintf(stderr, "  %5d  %6.2f / %6.2f / %6.2f  %8.2f  %7.2f  | %6.2f / %6.2f / %6.2f  %7.2f  | %6.2f / %6.2f / %6.2f  | %5d\n",
                     r.mmc, r.pairs.min(), r.pairs.median(), r.pairs.max(), bench::Median(r.pairs.tool),
                     bench::Median(r.pairs.floor), r.warm.min(), r.warm.median(), r.warm.max(),
                     bench::Median(r.warm.floor), r.cpu.min(), r.cpu.median(), r.cpu.max(), r.rows);
    }
    std::sort(results.begin(), results.end(),
              [](const SheetResult &a, const SheetResult &b) { return a.cpu.median() > b.cpu.median(); });
    std::fprintf(stderr, "slowest by processor time:");
    for (size_t i = 0; i < results.size() && i < 10; ++i)
        std::fprintf(stderr, " %d (%.2f)", results[i].mmc, results[i].cpu.median());
    std::fprintf(stderr, "\n");
    std::sort(results.begin(), results.end(),
              [](const SheetResult &a, const SheetResult &b) { return a.warm.median() > b.warm.median(); });
    std::fprintf(stderr, "slowest against the warm raw read:");
    for (size_t i = 0; i < results.size() && i < 10; ++i)
        std::fprintf(stderr, " %d (%.2f)", results[i].mmc, results[i].warm.median());
    std::fprintf(stderr, "\n");
    state.counters["sheets"] = static_cast<double>(results.size());
    state.counters["over_3"] = over3;
    state.counters["over_3_warm"] = over3Warm;
    state.counters["over_3_cpu"] = over3Cpu;
    bench::ReportSpread(state, "ratio", medians);
    bench::ReportSpread(state, "warm_ratio", warmMedians);
    bench::ReportSpread(state, "cpu_ratio", cpuMedians);
    bench::ReportSpread(state, "statements", statements);
}
BENCHMARK(BM_OpenEverySheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(1));

// Arguments: the bytes of the long station number, whether every port has
// one (1) or port 3 only (0), and whether another sheet is saved before
// each open (1).
void BM_OpenEverySheetHugeStation(benchmark::State &state)
{
    Site site(state.range(0), state.range(1) != 0);
    const bool saveBefore = state.range(2) != 0;
    int saves = 0;
    const auto saveAnotherSheet = [&] {
        db::Database &program = *site.st.ProgramDb;
        const bool saved = sheet::kit::RunSave(program, 104, [&] {
            program.execute(QStringLiteral("INSERT OR REPLACE INTO [104] (port_no, name) VALUES (0, ?)"),
                            {QStringLiteral("name %1").arg(++saves % 2)});
        });
        if (!saved)
            throw std::runtime_error("the save of another sheet failed");
    };
    QSet<int> only;
    for (const QString &n : QString::fromLocal8Bit(qgetenv("DRAVIN_SHEETS")).split(u',', Qt::SkipEmptyParts))
        only.insert(n.toInt());
    std::vector<std::pair<double, int16_t>> opens;   // ms, program
    for (auto _ : state) {
        opens.clear();
        // The file opened once; the sheets opened one after another on it.
        site.reopen();
        QSet<int> seen;
        for (const app::MmcListEntry &e : site.st.MmcList) {
            if (e.mmc_no <= 0 || seen.contains(e.mmc_no) || (!only.isEmpty() && !only.contains(e.mmc_no)))
                continue;
            seen.insert(e.mmc_no);
            if (saveBefore)
                saveAnotherSheet();
            opens.emplace_back(double(site.open(e.index).wall) / 1e6, e.mmc_no);
        }
    }
    double total = 0;
    int over100 = 0, over1000 = 0;
    for (const auto &[ms, mmc] : opens) {
        total += ms;
        over100 += ms > 100 ? 1 : 0;
        over1000 += ms > 1000 ? 1 : 0;
    }
    std::sort(opens.begin(), opens.end(), std::greater<>());
    std::fprintf(stderr, "slowest opens (ms):");
    for (size_t i = 0; i < opens.size() && i < 10; ++i)
        std::fprintf(stderr, " %d (%.0f)", opens[i].second, opens[i].first);
    std::fprintf(stderr, "\n");
    state.counters["sheets"] = double(opens.size());
    state.counters["total_s"] = total / 1000;
    state.counters["over_100ms"] = over100;
    state.counters["over_1s"] = over1000;
}
BENCHMARK(BM_OpenEverySheetHugeStation)
    ->ArgNames({"bytes", "every_port", "save_before"})
    ->Args({qsizetype(100) << 20, 0, 0})
    ->Args({qsizetype(100) << 20, 0, 1})
    ->Args({100 << 10, 1, 0})
    ->Args({100 << 10, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Iters(1));

} // namespace
