// Spreadsheet import of N rows of station names into 104, against the
// workbook library reading the same workbook in this process.  The tool's
// side is what a user waits for: the rectangle read by the reader process
// (the Import button) and the rows imported into a site whose 724 holds
// 1000 stations (Create); the worksheet names listed at the file choice (a
// reader run of its own) are timed too.  The floor opens the workbook with
// the library and reads every cell of the rectangle.
//
// Each iteration times both, in alternating order, and keeps their ratio:
// ratio_min, ratio_median and ratio_max are (read + import) / floor,
// with_list_median adds the listing; the other counters are median times.
// The reader process must run (a workbook is never opened in the tool's own
// process), so a second floor is that process run on its own with the same
// request, its output read and dropped (reader_ms): reader_ratio_* is
// (read + import) over it, what the tool adds beyond the process it starts.
// A third floor is the durable write alone, done the plainest way on a
// connection of its own: 724's stations read into a hash, then for each row
// the stored name looked up and the row inserted, in one transaction
// committed as the tool commits (write_ms).  write_ratio_* is the tool's
// import step over it, and floor_ratio_median is (reader + write) / library:
// what any import that keeps the reader process and a durable commit takes
// at least, against the library's read.  commit_ms is the write's COMMIT
// alone (the journal and the file synced to the disk), commit_ratio_median
// that against the library's read: what the durability of the import costs
// by itself.
// Workbooks: bench/fixtures/import_N.xls (make_import_books.py).
#include "benchsite.h"
#include "benchstats.h"

#include "import/importengine.h"
#include "platform/spreadsheet/workbook.h"

#include <benchmark/benchmark.h>
#include <freexl.h>
#include <sqlite3.h>

#include <QFile>

#include <chrono>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace dravin;
using bench::Median;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPorts = 1000;

QString Book(int rows)
{
    return QStringLiteral(DRAVIN_SOURCE_DIR "/bench/fixtures/import_%1.xls").arg(rows);
}

// The floor: the library opens the workbook and every cell of the
// rectangle is read.
double LibraryRead(const QString &path, int rows)
{
    const auto start = Clock::now();
    const void *handle = nullptr;
    const QByteArray native = path.toLocal8Bit();
    if (freexl_open(native.constData(), &handle) != FREEXL_OK)
        return -1;
    freexl_select_active_worksheet(handle, 0);
    unsigned int usedRows = 0;
    unsigned short usedColumns = 0;
    freexl_worksheet_dimensions(handle, &usedRows, &usedColumns);
    size_t seen = 0;
    for (unsigned int r = 0; r < static_cast<unsigned int>(rows) && r < usedRows; ++r)
        for (unsigned short c = 0; c < 2 && c < usedColumns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK && value.type != FREEXL_CELL_NULL)
                ++seen;
        }
    freexl_close(handle);
    benchmark::DoNotOptimize(seen);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The second floor: the reader process the tool must start, run on its own
// with the arguments the Import button gives it, its output read to the end
// and nothing done with it.  Seconds, or -1 when it could not be run.
double ReaderRead(const QString &path, const QString &sheet, int rows)
{
    const auto start = Clock::now();
    QVector<QByteArray> args{QFile::encodeName(spreadsheet::Workbook::readerProgram()), QByteArrayLiteral("cells"),
                             QFile::encodeName(path), sheet.toUtf8(), QByteArrayLiteral("0"), QByteArrayLiteral("0"),
                             QByteArray::number(rows - 1), QByteArrayLiteral("1")};
    QVector<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    argv << nullptr;
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    size_t bytes = 0;
    char buffer[65536];
    for (ssize_t n; rc == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            bytes += size_t(n);
    ::close(fds[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The third floor: what the import writes, written with SQLite's own calls
// on a connection of its own (opened and its schema read before the run, as
// the tool's is), committed durably.  Seconds, or -1; `commit` gets the
// seconds of the COMMIT alone.
double RawWrite(sqlite3 *db, const QVector<QStringList> &rows, double *commit)
{
    const auto start = Clock::now();
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    QHash<QByteArray, int> ports;
    sqlite3_stmt *stations = nullptr, *select = nullptr, *insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT tenant1_no, port_no FROM [724] WHERE typeof(tenant1_no) = 'text' ORDER BY rowid",
                                  -1, &stations, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(stations) == SQLITE_ROW)
        ports.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stations, 0))),
                     sqlite3_column_int(stations, 1));
    ok = ok && sqlite3_prepare_v2(db, "SELECT name FROM [104] WHERE port_no = ?", -1, &select, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO [104] (port_no, name) VALUES (?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (const QStringList &row : rows) {
        if (!ok)
            break;
        const auto port = ports.constFind(row.value(0).trimmed().toUtf8());
        if (port == ports.constEnd())
            continue;
        sqlite3_bind_int(select, 1, *port);
        while (sqlite3_step(select) == SQLITE_ROW) {}
        sqlite3_reset(select);
        const QByteArray name = row.value(1).trimmed().toUtf8();
        sqlite3_bind_int(insert, 1, *port);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(stations);
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    const auto committing = Clock::now();
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const auto end = Clock::now();
    *commit = std::chrono::duration<double>(end - committing).count();
    const double seconds = std::chrono::duration<double>(end - start).count();
    return ok ? seconds : -1;
}

struct ToolTimes {
    double list = 0;     // the worksheet names, as the file choice lists them
    double read = 0;     // the rectangle read, as the Import button reads it
    double import = 0;   // the rows imported, as Create imports them
    double total() const { return list + read + import; }
};

// The tool: the names listed, the rectangle read, the rows imported.
bool ToolImport(const QString &path, int rows, ToolTimes *times, import::ImportOutcome *outcome,
                QVector<QStringList> *read)
{
    app::State &st = app::state();
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    const auto t0 = Clock::now();
    auto book = spreadsheet::Workbook::open(path);
    if (!book)
        return false;
    const auto t1 = Clock::now();
    const auto cells = spreadsheet::ReadWorkbookRange(path, book->sheetNames().value(0), QStringLiteral("A1"),
                                                      QStringLiteral("B%1").arg(rows));
    if (!cells)
        return false;
    const auto t2 = Clock::now();
    import::ImportRequest rq;
    rq.program = 104;
    rq.columns = {0, 1};
    import::TakeMappedCells(rq, *cells);
    rq.titles = {QStringLiteral("Station"), QStringLiteral("Name")};
    rq.systemKind = st.SystemKind;
    *outcome = import::ImportToTable(*st.ProgramDb, *st.SheetInfoDb, rq,
                                     [](const QString &, bool) { return import::Answer::YesToAll; });
    const auto t3 = Clock::now();
    *times = {seconds(t0, t1), seconds(t1, t2), seconds(t2, t3)};
    *read = rq.rows;
    return true;
}

void BM_ImportInto104(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    bench::BenchSite site(38);
    db::Database &program = *app::state().ProgramDb;
    program.execute(QStringLiteral("DELETE FROM [724]"));
    {
        db::Transaction t(program);
        for (int i = 0; i < kPorts; ++i)
            program.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, 59, ?, NULL)"),
                            {i, QString::number(2000 + i)});
        t.commit();
    }
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(site.programPath()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(raw, "SELECT COUNT(*) FROM [724]", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        state.SkipWithError("the site could not be opened a second time");
        return;
    }
    const QString path = Book(rows);
    const auto names = spreadsheet::Workbook::open(path);
    const QString sheet = names ? names->sheetNames().value(0) : QString();
    std::vector<double> ratios, withList, list, read, imported, floor, readerRatios, reader, write, writeRatios,
        floorRatios, commits, commitRatios;
    bool toolFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        program.execute(QStringLiteral("DELETE FROM [104]"));
        state.ResumeTiming();
        import::ImportOutcome outcome;
        ToolTimes t;
        QVector<QStringList> cells;
        bool ok = false;
        double f = 0, r = 0, w = 0, c = 0;
        // The raw write needs the rows the tool read, so it runs on the
        // tool's side of the pair; 104 is emptied before each write.
        auto rawWrite = [&] {
            program.execute(QStringLiteral("DELETE FROM [104]"));
            return RawWrite(raw, cells, &c);
        };
        if (toolFirst) {
            ok = ToolImport(path, rows, &t, &outcome, &cells);
            f = LibraryRead(path, rows);
            r = ReaderRead(path, sheet, rows);
            w = rawWrite();
        } else {
            r = ReaderRead(path, sheet, rows);
            f = LibraryRead(path, rows);
            ok = ToolImport(path, rows, &t, &outcome, &cells);
            w = rawWrite();
        }
        toolFirst = !toolFirst;
        if (!ok || f <= 0 || r <= 0 || w <= 0 || outcome.added != rows) {
            sqlite3_close(raw);
            state.SkipWithError("the workbook was not read or not imported whole");
            return;
        }
        // The import proper: the rectangle read and the rows written.
        ratios.push_back((t.read + t.import) / f);
        // Everything from the file choice on.
        withList.push_back(t.total() / f);
        list.push_back(t.list);
        read.push_back(t.read);
        imported.push_back(t.import);
        floor.push_back(f);
        // Against the reader process on its own: what the tool adds beyond
        // the process it must start.
        readerRatios.push_back((t.read + t.import) / r);
        reader.push_back(r);
        // Against the durable write alone, and the least a design with the
        // reader process and a durable commit takes against the library.
        write.push_back(w);
        writeRatios.push_back(t.import / w);
        floorRatios.push_back((r + w) / f);
        commits.push_back(c);
        commitRatios.push_back(c / f);
    }
    sqlite3_close(raw);
    // Counters <name>_min, <name>_median and <name>_max.
    auto spread = [&state](const std::string &name, const std::vector<double> &values) {
        const bench::Spread s = bench::SpreadOf(values);
        state.counters[name + "_min"] = s.min;
        state.counters[name + "_median"] = s.median;
        state.counters[name + "_max"] = s.max;
    };
    spread("ratio", ratios);
    state.counters["with_list_median"] = Median(withList);
    state.counters["list_ms"] = Median(list) * 1000;
    state.counters["read_ms"] = Median(read) * 1000;
    state.counters["import_ms"] = Median(imported) * 1000;
    state.counters["freexl_ms"] = Median(floor) * 1000;
    state.counters["import_us_per_row"] = Median(imported) * 1e6 / rows;
    state.counters["reader_ms"] = Median(reader) * 1000;
    spread("reader_ratio", readerRatios);
    state.counters["write_ms"] = Median(write) * 1000;
    spread("write_ratio", writeRatios);
    state.counters["floor_ratio_median"] = Median(floorRatios);
    state.counters["commit_ms"] = Median(commits) * 1000;
    state.counters["commit_ratio_median"] = Median(commitRatios);
}

} // namespace

BENCHMARK(BM_ImportInto104)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Iters(40));
