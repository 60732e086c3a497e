// The conversion of a populated site into another model, as Start runs it
// (template copy; the source guarded and taken as one commit by the
// engine's backup, never written; every program, each row checked against
// its table's CHECK and NOT NULL constraints as it is written; the
// structure check of the target; check list; rename), against SQLite's own
// copy of the same source (VACUUM INTO), which checks nothing.  The two are
// measured in pairs, one right after the other and in turn first, and the
// spread of the paired ratios is reported for each size of site.
#include "benchsite.h"
#include "benchstats.h"
#include "convert/convrun.h"
#include "files/fileinfo.h"
#include "files/passcode.h"
#include "files/sitefiles.h"
#include "platform/system/paths.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <vector>

using namespace dravin;

namespace {

constexpr int kPairs = 9;

// A program folder with the template, and the tool's databases open.
struct Site {
    QTemporaryDir program;
    bench::BenchSite site{38};

    Site()
    {
        QDir(program.path()).mkpath(QStringLiteral("DB_12"));
        QFile::copy(QStringLiteral(DRAVIN_DB_DIR "/morvikplus.mdb"), program.filePath(QStringLiteral("DB_12/morvikplus.mdb")));
        system::setProgramFolder(program.path());
    }
    ~Site() { system::setProgramFolder(QString()); }
};

Site &site()
{
    static Site s;
    return s;
}

// A site of system kind `kind` with ports 0 to ports - 1: each in 724 with a
// station number, and a row of its own in every table keyed by port; every
// other table as the template has it.
QString makeSource(const QString &folder, int16_t kind, int ports)
{
    const QString path = QDir(folder).filePath(QStringLiteral("source_%1_%2.qzd").arg(kind).arg(ports));
    if (QFileInfo::exists(path))
        return path;
    auto db = files::CopyTemplate(path);
    if (!db || !files::StampFileInfo(*db, kind, 1, QStringLiteral("Land"), QStringLiteral("1234")))
        throw std::runtime_error("the source could not be made");
    db::Transaction trans(*db);
    for (const QString &table : db->tableNames()) {
        const auto def = db->tableDef(table);
        if (!def || def->fields.empty() || def->fields[0].name.compare(QLatin1String("port_no"), Qt::CaseInsensitive) != 0)
            continue;
        db->execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        QStringList marks;
        for (qsizetype i = 0; i < def->fields.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT OR IGNORE INTO [%1] VALUES (%2)").arg(table, marks.join(u','));
        for (int port = 0; port < ports; ++port) {
            QVariantList values{port};
            if (table == QLatin1String("724"))
                values << 1 << QString::number(2000 + port) << QVariant();
            while (values.size() < int(def->fields.size())) {
                const int c = int(values.size());
                values << bench::SampleValue(def->fields[c], port, c, def->primaryKey.contains(def->fields[c].name));
            }
            db->execute(sql, values);
        }
    }
    trans.commit();
    return path;
}

double convertOnce(const QString &source, int16_t from, int16_t to)
{
    const QString folder = QFileInfo(source).absolutePath();
    const QString target = QDir(folder).filePath(QStringLiteral("target.qzd"));
    QFile::remove(target);
    convert::ConvRun run;
    run.ConvSourcePath = source;
    run.SourceFolder = folder;
    run.ConvSourceKind = from;
    run.ConvTargetKind = to;
    run.ConvCountry = 1;
    run.ConvCountryName = QStringLiteral("Land");
    // A file this tool wrote keeps its pass code hashed, and the run carries
    // the hash over as it is.
    static const QString stored = files::MakePassCodeHash(QStringLiteral("1234"));
    run.ConvPassCode = stored;
    run.SheetInfoDb = app::state().SheetInfoDb.get();
    run.LogPath = QDir(folder).filePath(QStringLiteral("ResultConv.log"));
    QElapsedTimer timer;
    timer.start();
    const convert::ConvResult r = convert::RunConversion(run, QStringLiteral("target"), [] { return true; });
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!r.success)
        throw std::runtime_error(("the conversion failed: " + r.failures.join(u'\n')).toStdString());
    return ms;
}

double vacuumOnce(const QString &source)
{
    const QString copy = QDir(QFileInfo(source).absolutePath()).filePath(QStringLiteral("vacuumed.qzd"));
    QFile::remove(copy);
    QElapsedTimer timer;
    timer.start();
    {
        auto db = db::Database::open(source, db::Database::OpenMode::ReadOnly);
        db->execute(QStringLiteral("VACUUM INTO ?"), {copy});
    }
    return timer.nsecsElapsed() / 1e6;
}

// Arguments: source kind, target kind, ports.
void BM_Conversion(benchmark::State &bench)
{
    Site &s = site();
    const auto from = int16_t(bench.range(0)), to = int16_t(bench.range(1));
    const int ports = int(bench.range(2));
    bench::PairedRatios pairs;
    try {
        const QString source = makeSource(s.program.path(), from, ports);
        bench.counters["file_kB"] = double(QFileInfo(source).size()) / 1024.0;
        // One pair to warm the caches, not counted.
        convertOnce(source, from, to);
        vacuumOnce(source);
        for (auto _ : bench)
            for (int pair = 0; pair < kPairs; ++pair)
                pairs.measure([&] { return convertOnce(source, from, to) * 1e6; },
                              [&] { return vacuumOnce(source) * 1e6; });
    } catch (const std::exception &e) {
        bench.SkipWithError(e.what());
        return;
    }
    const bench::Spread ratio = pairs.spread();
    bench.counters["ratio_min"] = ratio.min;
    bench.counters["ratio_median"] = ratio.median;
    bench.counters["ratio_max"] = ratio.max;
    bench.counters["conv_ms_median"] = bench::Median(pairs.tool);
    bench.counters["vacuum_ms_median"] = bench::Median(pairs.floor);
}

// Zentra500M to Zentra500L: a source of that model has ports 0-479 at most.
// Zentra500L to Zentra500LP: ports 0-1263.
BENCHMARK(BM_Conversion)
    ->ArgNames({"from", "to", "ports"})
    ->Args({1, 5, 125})
    ->Args({1, 5, 250})
    ->Args({1, 5, 480})
    ->Args({5, 37, 125})
    ->Args({5, 37, 250})
    ->Args({5, 37, 500})
    ->Args({5, 37, 1000})
    ->Iterations(bench::Iters(1))
    ->Unit(benchmark::kMillisecond);

} // namespace
