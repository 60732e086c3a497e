// The version-up of a fully populated file of the oldest schema that has
// steps (300): every step runs, every rebuilt table carries its rows over,
// every other table is copied with the file.  Its floor is SQLite's own copy
// of the same file into a new one (VACUUM INTO), timed in the same
// iteration, the floor first in every other iteration.  The benchmark
// reports ratio_min, ratio_med and ratio_max of the paired ratios
// (version-up over copy) and the median times of each; the Time column is
// the version-up's own time.
#include "benchsite.h"
#include "benchstats.h"
#include "core/state.h"
#include "files/versionup.h"
#include "platform/db/database.h"
#include "platform/db/dbtext.h"
#include "platform/dialogs/scripted.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace dravin;

namespace {

// Fills every table of a version 300 file as a large site would: every
// port, every group, every item and timer of both tenants, and every other
// table with 100 records.
void populate(db::Database &db)
{
    db::Transaction trans(db);
    QSet<QString> filled;
    auto fill = [&](const QString &table, int rows, const std::function<QVariantList(int)> &row) {
        filled << table;
        db.execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        const db::TableDef def = *db.tableDef(table);
        const int width = def.fields.size();
        QStringList marks;
        for (int i = 0; i < width; ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO [%1] VALUES (%2)").arg(table, marks.join(u','));
        for (int r = 0; r < rows; ++r) {
            QVariantList values = row(r);
            while (values.size() < width) {
                const int c = values.size();
                values << bench::SampleValue(def.fields[c], r, c, !def.primaryKey.isEmpty() && def.primaryKey.first() == def.fields[c].name);
            }
            db.execute(sql, values);
        }
    };
    fill(QStringLiteral("724"), 1200, [](int r) { return QVariantList{r, 1, QString::number(2000 + r), QVariant()}; });
    for (const char *perPort : {"300", "408", "840", "425", "400"})
        fill(QLatin1String(perPort), 1000, [&](int r) {
            QVariantList v{r};
            if (QLatin1String(perPort) == QLatin1String("408"))
                v << r;
            if (QLatin1String(perPort) == QLatin1String("840"))
                v << 1 << 2 << 3 << 4 << 5 << 6 << 7 << 8 << 9 << 10 << QStringLiteral("name") << QStringLiteral("x");
            return v;
        });
    fill(QStringLiteral("601"), 200, [](int r) {
        QVariantList v{r / 100, r % 100, 2, 1, 0, 35, -32768};
        for (int m = 0; m < 48; ++m)
            v << m;
        v << QStringLiteral("Group %1").arg(r);
        return v;
    });
    fill(QStringLiteral("210"), 160, [](int r) { return QVariantList{r / 80, r % 80 + 100, 1, 255}; });
    fill(QStringLiteral("501"), 200, [](int r) { return QVariantList{r / 100, r % 100 + 100, 10, 255}; });
    fill(QStringLiteral("701"), 3000, [](int r) { return QVariantList{0, r / 100, r % 100 + 100, 1}; });
    fill(QStringLiteral("8202"), 100, [](int r) { return QVariantList{QStringLiteral("entry"), r}; });
    // The file's own description keeps the one row it came with.
    filled << QStringLiteral("file_info");
    for (const QString &table : db.tableNames())
        if (!filled.contains(table))
            fill(table, 100, [](int) { return QVariantList(); });
    trans.commit();
}

// The tables the steps create: a file of the oldest schema does not have
// them.
const QStringList kAddedByTheSteps = {
    QStringLiteral("8362"), QStringLiteral("890"), QStringLiteral("864"), QStringLiteral("763"),
    QStringLiteral("844"),  QStringLiteral("764"), QStringLiteral("8391"), QStringLiteral("863"),
    QStringLiteral("8411"), QStringLiteral("8051")};

// A program folder with the template and a populated file of the oldest
// schema, made once for both measures.
struct Seed {
    QTemporaryDir program;
    QString seed;

    Seed()
    {
        QDir(program.path()).mkpath(QStringLiteral("DB_12"));
        QFile::copy(QStringLiteral(DRAVIN_DB_DIR "/morvikplus.mdb"), program.filePath(QStringLiteral("DB_12/morvikplus.mdb")));
        seed = program.filePath(QStringLiteral("seed.qzd"));
        auto db = db::Database::create(seed);
        // The tables the steps change have their oldest definitions; every
        // other table of the template is as the template has it, and the
        // tables the steps add are missing.
        db::loadTextTables(*db, db::parseDbtFile(QStringLiteral(DRAVIN_SOURCE_DIR "/tests/files/fixtures/schema_v300.dbt")));
        {
            auto templ = db::Database::open(program.filePath(QStringLiteral("DB_12/morvikplus.mdb")),
                                            db::Database::OpenMode::ReadOnly);
            const QStringList have = db->tableNames();
            db::Transaction trans(*db);
            for (const QString &table : templ->tableNames())
                if (!have.contains(table) && !kAddedByTheSteps.contains(table))
                    db->createTable(*templ->tableDef(table));
            trans.commit();
        }
        populate(*db);
    }
};

Seed &seed()
{
    static Seed s;
    return s;
}

void BM_VersionUpFromOldestSchema(benchmark::State &bench)
{
    Seed &s = seed();
    system::setProgramFolder(s.program.path());
    dialogs::ScopedScriptedDialogs dialogs;
    const QString site = s.program.filePath(QStringLiteral("site.qzd"));
    const QString copy = s.program.filePath(QStringLiteral("vacuumed.qzd"));
    bench.counters["file_kB"] = double(QFile(s.seed).size()) / 1024.0;
    auto source = db::Database::open(s.seed, db::Database::OpenMode::ReadOnly);

    // Each side starts from a fresh copy or an absent target, made outside
    // the time.
    bool failed = false;
    auto versionUp = [&] {
        QFile::remove(site);
        QFile::copy(s.seed, site);
        app::ScopedState st;
        st->DbFilePath = site;
        st->CountryCode = 0;
        st->SystemKind = 33;
        return bench::NsOf([&] { failed = failed || !files::VersionUpDatabase(300); });
    };
    auto vacuum = [&] {
        QFile::remove(copy);
        return bench::NsOf([&] { source->execute(QStringLiteral("VACUUM INTO ?"), {copy}); });
    };

    const bench::PairedRatios pairs = bench::RunPairs(bench, versionUp, vacuum);
    if (failed)
        bench.SkipWithError("the version-up failed");
    else
        pairs.report(bench, "versionup_ms", "vacuum_ms");
    system::setProgramFolder(QString());
}

BENCHMARK(BM_VersionUpFromOldestSchema)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(7));

} // namespace
