// The schema version-up of older program database files: the version map,
// each older schema brought to the current one with its conversion.log, the
// rows the steps add, and a failed run that leaves the file as it was.
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "files/fileinfo.h"
#include "files/oldersitefile.h"
#include "files/sitefiles.h"
#include "files/sitetables.h"

#include "core/state.h"
#include "platform/db/dbtext.h"
#include "core/language.h"
#include "platform/dialogs/scripted.h"
#include "platform/system/paths.h"
#include "support/mayonlyread.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using dravin::files::VersionUpDatabase;

namespace {

QString fixturesDir() { return test::sourceDir() + QStringLiteral("/tests/files/fixtures"); }

// A site: the program folder with the built databases (the template among
// them), the language texts, scripted dialogs, and the file of one fixture.
class Site {
public:
    explicit Site(int version, int16_t country = 0, int16_t kind = 38)
    {
        lang = db::Database::open(QDir(program.dbDir()).filePath(QStringLiteral("LangTable.mdb")),
                                  db::Database::OpenMode::ReadOnly);
        st->LangRecordset = lang->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
        path = dir.filePath(QStringLiteral("site.qzd"));
        load(version, country, kind);
    }
    ~Site() { st->LangRecordset.reset(); }

    // Makes the site's file anew from the fixture of `version`.
    void load(int version, int16_t country = 0, int16_t kind = 38)
    {
        // The whole file of that version: every table the template has, those
        // the version held in a form of its own as its fixture declares them.
        QFile::remove(path);
        const QString made = test::MakeOlderSiteFile(
            dir.path(), QDir(program.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), version);
        if (made.isEmpty() || !QFile::rename(made, path))
            throw std::runtime_error("the older file could not be made");
        st->DbFilePath = path;
        st->DbVersion = int16_t(version);
        st->SourceVersion = int16_t(version);
        st->CountryCode = country;
        st->SystemKind = kind;
    }

    std::unique_ptr<db::Database> open() { return db::Database::open(path); }
    QString log() const
    {
        return QString::fromUtf8(test::FileBytes(system::writablePath(QStringLiteral("conversion.log"))));
    }
    QStringList filesInFolder() const { return QDir(dir.path()).entryList(QDir::Files); }

    app::ScopedState st;
    test::ScopedProgramFolder program;
    dialogs::ScopedScriptedDialogs dialogs;
    std::unique_ptr<db::Database> lang;
    QTemporaryDir dir;
    QString path;
};

// Rows of a query, each row's values joined by "|" (Null as \N).
QStringList rowsOf(db::Database &db, const QString &sql)
{
    QStringList out;
    auto rs = db.openRecordset(sql);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList values;
        for (int i = 0; i < rs->fieldCount(); ++i)
            values << (rs->value(i).isNull() ? QStringLiteral("\\N") : rs->value(i).toString());
        out << values.join(u'|');
    }
    return out;
}

// The rows of the columns the fixture table `t` declares, read from the
// table of the same name in `file`, in stored order.
QStringList valuesOf(db::Database &file, const db::TextTable &t)
{
    QStringList names;
    for (const db::FieldDef &f : t.def.fields)
        names << db::Database::quoteName(f.name);
    return rowsOf(file, QStringLiteral("SELECT %1 FROM [%2] ORDER BY rowid").arg(names.join(u','), t.def.name));
}

// Every table of the file at `path` but file_info, each as its rows sorted
// (the order the runs add rows in is theirs, not what the file holds).
std::map<QString, QStringList> tablesOf(const QString &path)
{
    auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    std::map<QString, QStringList> out;
    for (const QString &table : file->tableNames()) {
        if (table.compare(QLatin1String("file_info"), Qt::CaseInsensitive) == 0)
            continue;
        QStringList rows = rowsOf(*file, QStringLiteral("SELECT * FROM [%1]").arg(table));
        rows.sort();
        out[table.toLower()] = rows;
    }
    return out;
}

// The rows of columns f0 to f`last` of `table`, in stored order.
QStringList firstColumns(db::Database &file, const QString &table, int last)
{
    QStringList names;
    for (int i = 0; i <= last; ++i)
        names << QStringLiteral("f%1").arg(i);
    return rowsOf(file, QStringLiteral("SELECT %1 FROM [%2] ORDER BY rowid").arg(names.join(u','), table));
}

// 724 of a fixture as the step from 3.04 leaves it: port 326 the feature
// port, after the others.
QStringList withFeaturePort326(QStringList rows)
{
    rows.removeIf([](const QString &r) { return r.startsWith(QLatin1String("326|")); });
    rows << QStringLiteral("326|104|\\N|\\N");
    return rows;
}

QVariant at(db::Database &db, const QString &table, int column, const QString &where = {})
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM [%1] %2").arg(table, where));
    return rs->eof() ? QVariant(QStringLiteral("<no row>")) : rs->value(column);
}

// Declarations as the template holds them and as the file holds them.
QString shape(const db::TableDef &def)
{
    QStringList cols;
    for (const db::FieldDef &f : def.fields)
        cols << f.name + u' ' + f.declaredType() + u' ' + f.defaultValue.toString();
    return cols.join(u',') + QStringLiteral(" key ") + def.primaryKey.join(u',');
}

class StepHook {
public:
    explicit StepHook(std::function<void(const QString &)> hook) { files::versionup::SetStepHook(std::move(hook)); }
    ~StepHook() { files::versionup::SetStepHook({}); }
};

TEST(VersionMap, SchemaVersionOfTheExchangeSoftware)
{
    const std::pair<int16_t, int16_t> cases[] = {
        {-5, 210}, {100, 210}, {101, 300}, {102, 300}, {103, 301}, {104, 302}, {105, 302}, {106, 303},
        {107, 304}, {108, 304}, {109, 305}, {110, 306}, {111, 307}, {112, 375}, {217, 375}, {218, 380},
        {228, 380}, {229, 376}, {32767, 376},
    };
    for (const auto &[source, expected] : cases) {
        app::ScopedState st;
        st->SourceVersion = source;
        files::SetDbVersion();
        EXPECT_EQ(st->DbVersion, expected) << "source " << source;
    }
}

TEST(VersionMap, StepsRunFromTheFilesVersion)
{
    auto names = [](int16_t v) {
        QStringList out;
        for (const auto &s : files::versionup::StepsFor(v))
            out << QLatin1String(s.name);
        return out.join(u' ');
    };
    EXPECT_EQ(names(300).count(QStringLiteral("VersionUpFrom")), 8);
    EXPECT_EQ(names(301).split(u' ').first(), QStringLiteral("VersionUpFrom301"));
    EXPECT_EQ(names(306), QStringLiteral("VersionUpFrom306 VersionUpFrom375"));
    EXPECT_EQ(names(375), QStringLiteral("VersionUpFrom375"));
    for (int16_t v : {int16_t(210), int16_t(299), int16_t(307), int16_t(376), int16_t(380)})
        EXPECT_EQ(names(v), QString()) << v;
}

// Every older schema comes up to the current one: the tables the steps make
// have the template's declaration, the log is the expected one, file_info is
// stamped, and a second run leaves the file's bytes alone.
class EachOlderSchema : public ::testing::TestWithParam<int> {};

TEST_P(EachOlderSchema, ComesUpToTheCurrentSchemaWithItsLog)
{
    const int version = GetParam();
    Site site(version);
    ASSERT_TRUE(VersionUpDatabase(site.st->DbVersion));
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.st->DbVersion, 375);
    EXPECT_EQ(site.st->SourceVersion, 375);

    auto file = site.open();
    auto templ = db::Database::open(QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb")),
                                    db::Database::OpenMode::ReadOnly);
    if (version >= 300 && version <= 306) {
        for (const QString &table : templ->tableNames()) {
            if (table == QLatin1String("file_info") || !file->tableExists(table))
                continue;
            EXPECT_EQ(shape(*file->tableDef(table)), shape(*templ->tableDef(table))) << "table " << table.toStdString();
        }
        for (const char *made : {"8362", "890", "864", "763", "844", "764", "8391", "863", "8411", "8051"})
            EXPECT_TRUE(file->tableExists(QLatin1String(made))) << made;
        EXPECT_FALSE(file->tableExists(QStringLiteral("300_verup")));
    }
    // file_info, in whichever form the file has it, carries the new version.
    const QString inForce = file->tableDef(QStringLiteral("file_info"))->fields.size() == 9
                                ? QString()
                                : QStringLiteral("WHERE use = true");
    auto info = file->openRecordset(QStringLiteral("SELECT * FROM file_info %1").arg(inForce));
    EXPECT_EQ(info->text(QStringLiteral("version_major")), QStringLiteral("3"));
    EXPECT_EQ(info->text(QStringLiteral("version_minor")), QStringLiteral("75"));
    if (info->fieldIndex(QStringLiteral("System")) >= 0) {
        EXPECT_EQ(info->text(QStringLiteral("System")), QStringLiteral("Vardon 12"));
    }
    info.reset();
    file.reset();

    // The log: the golden text, but for the moment it was written.
    const QString log = site.log();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(QString(log).remove(QStringLiteral("\r\n")).contains(u'\n')) << "every line ends in CR LF";
    QString masked = log;
    masked.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression date(
        QStringLiteral("^4, Conversion Date \\[\\d{4}-\\d{2}-\\d{2}    \\d{2}-\\d{2}-\\d{2}\\]$"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(date.match(masked).hasMatch()) << masked.toStdString();
    masked.replace(date, QStringLiteral("4, Conversion Date [yyyy-mm-dd    hh-mm-ss]"));
    const QString golden = QString::fromUtf8(
        test::FileBytes(fixturesDir() + QStringLiteral("/conversion_v%1.log").arg(version)));
    EXPECT_EQ(masked.toStdString(), golden.toStdString());

    // Opened again: nothing left to change, the file keeps its bytes.
    const QByteArray converted = test::FileBytes(site.path);
    ASSERT_TRUE(VersionUpDatabase(site.st->DbVersion));
    EXPECT_EQ(test::FileBytes(site.path), converted);
    EXPECT_EQ(site.filesInFolder(), QStringList{QStringLiteral("site.qzd")});
}

INSTANTIATE_TEST_SUITE_P(Versions, EachOlderSchema, ::testing::Values(210, 300, 301, 302, 303, 304, 305, 306, 307));

TEST(VersionUpRows, OldRowsAreKeptAndNewItemsAdded)
{
    Site site(300);
    ASSERT_TRUE(VersionUpDatabase(300));
    auto db = site.open();

    // 8361's record becomes 8362's settings record: bytes, texts as codes
    // padded with spaces (column 14 cut to 16), the number as two bytes.
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM [8362] WHERE item = 0"));
    ASSERT_FALSE(rs->eof());
    EXPECT_TRUE(rs->value(1).isNull());
    const int bytes[] = {1, 2, 3, 4, 192, 168, 0, 10};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rs->value(2 + i).toInt(), bytes[i]) << i;
    auto textAt = [&](int from, int width) {
        QByteArray b;
        for (int i = 0; i < width; ++i)
            b += char(rs->value(from + i).toInt());
        return QString::fromLatin1(b);
    };
    EXPECT_EQ(textAt(10, 34), QStringLiteral("Gateway one").leftJustified(34));
    EXPECT_EQ(textAt(48, 34), QStringLiteral("Second text").leftJustified(34));
    EXPECT_EQ(textAt(82, 16), QStringLiteral("Eighteen chars o"));
    EXPECT_EQ(rs->value(44).toInt(), 10);
    EXPECT_EQ(rs->value(47).toInt(), 1);
    EXPECT_EQ(rs->value(100).toInt(), 1234 >> 8);
    EXPECT_EQ(rs->value(101).toInt(), 1234 & 255);
    EXPECT_EQ(rs->value(102).toInt(), 16);
    EXPECT_EQ(rs->value(109).toInt(), 23);
    EXPECT_TRUE(rs->value(110).isNull());
    rs.reset();

    // A rebuilt table keeps its rows: the old columns, the new ones empty.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT port_no FROM [300]")),
              (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
    EXPECT_EQ(at(*db, QStringLiteral("300"), 18, QStringLiteral("WHERE port_no = 11")).toInt(), (2 * 7 + 18 * 3) % 250);
    EXPECT_TRUE(at(*db, QStringLiteral("300"), 19, QStringLiteral("WHERE port_no = 11")).isNull());
    EXPECT_EQ(at(*db, QStringLiteral("840"), 11, QStringLiteral("WHERE port_no = 10")).toString(), QStringLiteral("r1c11"));
    EXPECT_TRUE(at(*db, QStringLiteral("840"), 30, QStringLiteral("WHERE port_no = 10")).isNull());

    // The first WLAN record of 8455 gets 18 in columns 48 to 51, no other.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT f48, f51, f52 FROM [8455] WHERE item_no = 0")),
              (QStringList{QStringLiteral("18|18|5"), QStringLiteral("6|6|6")}));

    // New items: only for tenants that have rows, never twice.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT item_no, f2, f3 FROM [210] WHERE tenant_no = 0 ORDER BY item_no")),
              (QStringList{"1|2|255", "2|3|255", "69|0|255", "70|1|255", "71|1|255", "72|0|255", "73|0|255",
                           "74|0|255", "75|0|255", "76|0|255", "77|0|255", "78|0|255"}));
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT * FROM [210] WHERE tenant_no = 1")), QStringList());
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT tenant_no, f2, f3 FROM [501] WHERE timer_no = 79 ORDER BY tenant_no")),
              (QStringList{"0|10|255", "1|20|255"}));
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT f0, cos_no, f3 FROM [701] WHERE feat_no = 68 ORDER BY cos_no")),
              (QStringList{"0|0|0", "0|1|1", "0|2|0"}));

    // Kind 38 keeps ports 154-157 and gets no ports 322-325; port 326 is
    // replaced by the feature port.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT * FROM [724] WHERE port_no >= 154 ORDER BY port_no")),
              (QStringList{"154|7|\\N|\\N", "155|7|\\N|\\N", "156|7|\\N|\\N", "157|7|\\N|\\N", "326|104|\\N|\\N"}));

    // 805: options moved within its record, then 8051 made from it.
    const QString r805 = rowsOf(*db, QStringLiteral("SELECT f4, f5, f36, f37, f40, f45, f47 FROM [805]")).value(0);
    EXPECT_EQ(r805, QStringLiteral("4|4|36|36|32|36|39"));
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT f4, f5, f36, f37, f40, f45, f47, f75, f76 FROM [8051]")),
              QStringList{r805 + QStringLiteral("|75|\\N")});
    // 8411 from 841, columns 0 to 87.
    // (the version 300 file held columns 0 to 77 of table 841)
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT f0, f16, f72, f77, f78, f87 FROM [8411]")),
              QStringList{QStringLiteral("100|r1c16|r1c72|%1|\\N|\\N").arg((7 + 77 * 3) % 250)});
}

TEST(VersionUpRows, CountryAndSystemKindChooseTheSiteSpecificChanges)
{
    struct Case {
        int16_t country;
        int16_t kind;
        bool koreanItems;       // items 71 and 72 of program 210
        bool elcrPorts;         // ports 154-157 become 322-325
    };
    const Case cases[] = {{0, 38, true, false}, {1, 38, false, false}, {0, 33, true, true}, {5, 30, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "country " << c.country << " kind " << c.kind);
        Site site(301, c.country, c.kind);
        ASSERT_TRUE(VersionUpDatabase(301));
        auto db = site.open();
        EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT item_no FROM [210] WHERE item_no IN (71, 72)")).size(),
                  c.koreanItems ? 2 : 0);
        EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT port_no FROM [724] WHERE port_no BETWEEN 154 AND 157")).size(),
                  c.elcrPorts ? 0 : 4);
        const QStringList featurePorts = c.elcrPorts ? QStringList{"104", "104", "104", "104"} : QStringList();
        EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT device FROM [724] WHERE port_no BETWEEN 322 AND 325")),
                  featurePorts);
        const QString log = site.log();
        EXPECT_EQ(log.contains(QStringLiteral("R2 Error Tone")), c.koreanItems);
        EXPECT_EQ(log.contains(QStringLiteral("  06 : Add a new item [Hof Alarm Tone] on MMC210")), c.koreanItems);
        EXPECT_TRUE(log.contains(QStringLiteral("  05 : Add a new item [E-LCR CLI Table] on MMC861\r\n"
                                                "       ==> This item is Only KOREA\r\n")));
        // The numbered entries of the step from 301 follow on from entry 03.
        EXPECT_TRUE(log.contains(QStringLiteral("  %1 : Add a new item [DISA NO ACT Time] on MMC501")
                                     .arg(c.koreanItems ? QStringLiteral("05") : QStringLiteral("04"))));
        EXPECT_TRUE(log.contains(QStringLiteral("  %1 : Add a new item [ZEQ3 T.38 G711] on MMC835")
                                     .arg(c.koreanItems ? QStringLiteral("12") : QStringLiteral("11"))));
    }
}

// A table of the template with rows: a file's table that lacked it gets them,
// a rebuilt one gets them too, and an old row whose key the template has
// replaces the template's values instead of doubling the key.
TEST(VersionUpRows, TemplateRowsAndOldRowsMeetByKey)
{
    Site site(306);
    {
        auto templ = db::Database::open(QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb")));
        templ->execute(QStringLiteral("INSERT INTO [300] (port_no, f1, f25) VALUES (10, 99, 7), (99, 1, 7)"));
        templ->execute(QStringLiteral("INSERT INTO [8051] (f0, f79) VALUES (200, 201)"));
    }
    ASSERT_TRUE(VersionUpDatabase(306));
    auto db = site.open();
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT port_no, f1, f25 FROM [300]")),
              (QStringList{"10|10|7", "99|1|7", "11|17|\\N", "12|24|\\N"}));
    // Without a key, the template's row comes first and the copied one after.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT f0, f79 FROM [8051]")), (QStringList{"200|201", "0|\\N"}));
}

// A converted file run through the steps of its old version again has
// tables of a later version than it claims: the run is refused with that
// reason, and the file keeps its rows and cells.
TEST(VersionUpRows, ASecondRunOfAConvertedFileIsRefused)
{
    Site site(306);
    ASSERT_TRUE(VersionUpDatabase(306));
    const QByteArray converted = test::FileBytes(site.path);
    site.dialogs->messages.clear();
    EXPECT_FALSE(VersionUpDatabase(306));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(app::GetLangText(32259).arg(QStringLiteral("3.06"))))
        << site.dialogs->messages[0].text.toStdString();
    EXPECT_EQ(test::FileBytes(site.path), converted);
}

// A current file whose version field claims 3.02 would lose the cells the
// later columns hold: it is refused before anything is converted.
TEST(VersionUpRows, AFileClaimingAnOlderVersionThanItsTablesIsRefused)
{
    Site site(302);
    ASSERT_TRUE(VersionUpDatabase(302));
    const QByteArray current = test::FileBytes(site.path);
    site.dialogs->messages.clear();
    EXPECT_FALSE(VersionUpDatabase(302));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(app::GetLangText(32259).arg(QStringLiteral("3.02"))));
    EXPECT_EQ(test::FileBytes(site.path), current);
}

// A file already at the current version whose tables are narrower than the
// link's records (a byte column for a word, columns missing at the end) is
// widened to the template when it is opened: its values stay, the new
// columns are empty, and a second opening leaves the file's bytes alone.
TEST(VersionUpRows, NarrowTablesOfACurrentFileAreWidenedOnce)
{
    Site site(307);
    {
        auto file = site.open();
        file->execute(QStringLiteral("DELETE FROM [701]"));
        file->execute(QStringLiteral("INSERT INTO [701] VALUES (0, 3, 68, 1)"));
        file->execute(QStringLiteral("DELETE FROM [864]"));
        file->execute(QStringLiteral("INSERT INTO [864] (f0, f18, f180) VALUES (7, 200, 9)"));
    }
    site.st->DbVersion = 375;
    site.st->SourceVersion = 375;
    ASSERT_TRUE(VersionUpDatabase(375)) << site.dialogs->messages.value(0).text.toStdString();

    auto file = site.open();
    auto templ = db::Database::open(QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb")),
                                    db::Database::OpenMode::ReadOnly);
    for (const char *table : {"701", "864"})
        EXPECT_EQ(shape(*file->tableDef(QLatin1String(table))), shape(*templ->tableDef(QLatin1String(table)))) << table;
    EXPECT_EQ(rowsOf(*file, QStringLiteral("SELECT * FROM [701]")), QStringList{QStringLiteral("0|3|68|1")});
    EXPECT_EQ(rowsOf(*file, QStringLiteral("SELECT f0, f18, f180 FROM [864]")), QStringList{QStringLiteral("7|200|9")});
    // A word above 255 now fits the column the link fills.
    file->execute(QStringLiteral("UPDATE [864] SET f18 = 1000"));
    file.reset();

    const QByteArray widened = test::FileBytes(site.path);
    ASSERT_TRUE(VersionUpDatabase(375));
    EXPECT_EQ(test::FileBytes(site.path), widened);
}

// Every step rebuilds to the template's final definition, so a table rebuilt
// again later is skipped where that changes nothing.  Run with and without
// that bookkeeping, the steps give the same rows in every table: with
// template rows that meet the file's by key (300), a keyless table whose
// template row a second rebuild adds again (841), and a table written to
// between its rebuilds.
std::map<QString, QStringList> stepsRun(const QString &path, const QString &templPath, bool watch,
                                        const std::function<void(files::versionup::Context &)> &between = {})
{
    using namespace files::versionup;
    auto file = db::Database::open(path);
    Context ctx(*file, 0, 38);
    ctx.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)), {templPath});
    {
        db::Transaction trans(*file);
        std::optional<WriteWatch> watching;
        if (watch)
            watching.emplace(ctx);
        for (const Step &step : StepsFor(300)) {
            step.run(ctx);
            if (between && QLatin1String(step.name) == QLatin1String("VersionUpFrom303"))
                between(ctx);
        }
        trans.commit();
    }
    std::map<QString, QStringList> tables;
    for (const QString &t : file->tableNames())
        tables[t] = rowsOf(*file, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(db::Database::quoteName(t)));
    return tables;
}

TEST(VersionUpRows, ATableRebuiltOnceHoldsWhatEveryRebuildWouldGive)
{
    Site site(300);
    const QString templPath = QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"));
    {
        auto templ = db::Database::open(templPath);
        templ->execute(QStringLiteral("INSERT INTO [300] (port_no, f1, f25) VALUES (10, 99, 7), (99, 1, 7)"));
        templ->execute(QStringLiteral("INSERT INTO [841] (f0, f80) VALUES (5, 6)"));
        auto file = site.open();
        file->execute(QStringLiteral("INSERT INTO [425] (port_no, f1, f23) VALUES (1, 2, 3), (2, 3, 4)"));
    }
    const std::function<void(files::versionup::Context &)> writes = [](files::versionup::Context &ctx) {
        ctx.exec(QStringLiteral("UPDATE \"425\" SET f26 = 9 WHERE port_no = 1"));
    };
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "written between" : "not written");
        QTemporaryDir copies;
        const QString a = copies.filePath(QStringLiteral("a.qzd")), b = copies.filePath(QStringLiteral("b.qzd"));
        ASSERT_TRUE(QFile::copy(site.path, a) && QFile::copy(site.path, b));
        const auto every = stepsRun(a, templPath, false, write ? writes : nullptr);
        const auto once = stepsRun(b, templPath, true, write ? writes : nullptr);
        ASSERT_EQ(once.size(), every.size());
        for (const auto &[table, rows] : every)
            EXPECT_EQ(once.at(table), rows) << "table " << table.toStdString();
        EXPECT_EQ(every.at(QStringLiteral("841")).size(), 3) << "the template row twice, the file's once";
    }
}

// While the watch is on, a write to a rebuilt table makes its next rebuild
// a full one; a table whose template rows would be added again never skips.
TEST(VersionUpRows, AWriteToARebuiltTableIsNoticed)
{
    using namespace files::versionup;
    Site site(300);
    const QString templPath = QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"));
    {
        auto templ = db::Database::open(templPath);
        templ->execute(QStringLiteral("INSERT INTO [841] (f0) VALUES (5)"));
    }
    auto file = site.open();
    Context ctx(*file, 0, 38);
    ctx.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)), {templPath});
    WriteWatch watch(ctx);
    CopyTableDefinition(ctx, 300, 0, 18);
    CopyTableDefinition(ctx, 841, 0, 77);
    ASSERT_TRUE(ctx.rebuilt.contains(QStringLiteral("300")));
    EXPECT_TRUE(ctx.rebuilt.value(QStringLiteral("300")).repeatable);
    EXPECT_FALSE(ctx.rebuilt.value(QStringLiteral("841")).repeatable);
    ctx.rows(QStringLiteral("SELECT * FROM \"300\""));
    EXPECT_TRUE(ctx.rebuilt.contains(QStringLiteral("300"))) << "a read changes nothing";
    for (const char *write : {"UPDATE \"300\" SET f1 = 1", "DELETE FROM \"300\"", "INSERT INTO \"300\" (port_no) VALUES (500)"}) {
        SCOPED_TRACE(write);
        CopyTableDefinition(ctx, 300, 0, 18);
        ASSERT_TRUE(ctx.rebuilt.contains(QStringLiteral("300")));
        ctx.exec(QLatin1String(write));
        EXPECT_FALSE(ctx.rebuilt.contains(QStringLiteral("300")));
    }
}

// What the open check takes for the tables of a file before the steps
// (TablesBeforeTheSteps) is what the steps do: the tables a run from 3.00
// adds are those it lists without columns, and each table it lists with n
// columns is rebuilt by a step that takes n columns of it and refuses n + 1.
TEST(VersionUpSteps, TheTablesBeforeTheStepsAreThoseTheStepsRebuildAndAdd)
{
    using namespace files::versionup;
    Site site(300);
    const QString templPath = QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"));
    auto file = site.open();
    file->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)), {templPath});
    // Runs every step from 3.00 on the file as `change` leaves it, and undoes
    // both; the error of the run, if any.
    const auto runSteps = [&](const std::function<void()> &change, QStringList *added) -> std::optional<db::DbError> {
        const QStringList before = file->tableNames();
        db::Transaction trans(*file);
        if (change)
            change();
        Context ctx(*file, 0, 38);
        try {
            for (const Step &step : StepsFor(300))
                step.run(ctx);
        } catch (const db::DbError &e) {
            return e;
        }
        if (added)
            for (const QString &t : file->tableNames())
                if (!before.contains(t))
                    *added << t;
        return std::nullopt;
    };
    const QHash<QString, int> &listed = files::TablesBeforeTheSteps();

    QStringList added, made;
    ASSERT_FALSE(runSteps(nullptr, &added));
    for (auto it = listed.begin(); it != listed.end(); ++it)
        if (it.value() == 0)
            made << it.key();
    added.sort();
    made.sort();
    EXPECT_EQ(added, made);

    for (auto it = listed.begin(); it != listed.end(); ++it) {
        if (it.value() == 0)
            continue;
        const db::TableDef wanted = *file->tableDef(it.key(), QLatin1String(TemplateSchema));
        for (const int columns : {it.value(), it.value() + 1}) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 columns").arg(it.key()).arg(columns).toStdString());
            db::TableDef def = wanted;
            def.indexes.clear();
            def.primaryKey.removeIf([&](const QString &k) {
                for (int i = columns; i < def.fields.size(); ++i)
                    if (def.fields[i].name.compare(k, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            });
            while (def.fields.size() < columns)
                def.fields.append(db::FieldDef{QStringLiteral("extra%1").arg(def.fields.size()), db::FieldType::Byte, 0, {}, false});
            def.fields.resize(columns);
            const std::optional<db::DbError> error = runSteps([&] {
                file->dropTable(it.key());
                file->createTable(def);
            }, nullptr);
            if (columns == it.value()) {
                EXPECT_FALSE(error) << error->text().toStdString();
            } else {
                ASSERT_TRUE(error);
                EXPECT_EQ(error->number(), kErrorWrongShape);
                EXPECT_TRUE(error->text().contains(QStringLiteral("'%1'").arg(it.key()))) << error->text().toStdString();
            }
        }
    }
}

// What the forms of each version take from the steps is what the steps do:
// run from 3.00 on its fixture, they rebuild and make the tables StepTables
// lists, in its order, with the columns it gives.
TEST(OlderForms, TheStepTablesAreWhatTheStepsDo)
{
    using namespace files::versionup;
    Site site(300);
    auto file = site.open();
    Context ctx(*file, 0, 38);
    ctx.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)),
             {QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"))});
    db::Transaction trans(*file);
    for (const Step &step : StepsFor(300))
        step.run(ctx);
    QStringList done, declared;
    for (const auto &[table, last] : ctx.copies)
        done << QStringLiteral("%1:%2").arg(table).arg(last);
    for (const StepTable &t : StepTables())
        declared << QStringLiteral("%1:%2").arg(QLatin1String(t.table)).arg(t.last);
    EXPECT_EQ(done, declared);
}

// The forms each version's file may hold its tables in, as the steps and
// the widths of the releases give them, are those of the fixture of that
// version: every fixture passes, each table with a width of its version
// has that many columns there, and the fixture with any one column of any
// such table left out is refused naming that table (a step would carry the
// columns after the gap into the wrong fields).
// A version a test: each is a fixture's worth of tables with columns left
// out, well inside a test's time limit alone.
class OlderFormsOfVersion : public ::testing::TestWithParam<int> {};

TEST_P(OlderFormsOfVersion, TheFixtureIsInItsFormsAndAColumnLeftOutIsNamed)
{
    using namespace files::versionup;
    int files = 0;
    {
        const int version = GetParam();
        SCOPED_TRACE(version);
        Site site(version);
        auto file = site.open();
        Context ctx(*file, 0, 38);
        ctx.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)),
                 {QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"))});
        EXPECT_EQ(TableUnlikeItsVersion(ctx, int16_t(version)), QString());
        const QHash<QString, TableForm> forms = FormsOfVersion(int16_t(version));
        ASSERT_FALSE(forms.isEmpty());
        for (const db::TextTable &t : db::parseDbtFile(fixturesDir() + QStringLiteral("/schema_v%1.dbt").arg(version))) {
            const auto form = forms.constFind(t.def.name);
            if (form == forms.constEnd())
                continue;
            SCOPED_TRACE(t.def.name.toStdString());
            const int templateWidth = int(ctx.templateDef(t.def.name)->fields.size());
            if (form->width > 0 && !form->templateForm) {
                EXPECT_EQ(t.def.fields.size(), form->width);
            } else {
                EXPECT_TRUE(t.def.fields.size() == templateWidth
                            || (form->width > 0 && t.def.fields.size() == form->width))
                    << t.def.fields.size() << " columns";
            }
            // Every column with DRAVIN_OLDER_FORMS_ALL set; else the first,
            // one in the middle and the last.
            QVector<int> columns;
            for (int column = 0; column < t.def.fields.size(); ++column)
                if (!qEnvironmentVariableIsEmpty("DRAVIN_OLDER_FORMS_ALL") || column == 0
                    || column == t.def.fields.size() / 2 || column == t.def.fields.size() - 1)
                    columns << column;
            for (const int column : columns) {
                db::Transaction trans(*file);
                test::LeaveColumnOut(*file, t.def.name, column);
                ctx.templateDefs.clear();
                EXPECT_EQ(TableUnlikeItsVersion(ctx, int16_t(version)), t.def.name) << "column " << column;
                ++files;
            }
        }
    }
    std::cout << "older forms of " << GetParam() << ": " << files << " tables with a column left out, each named\n";
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderFormsOfVersion, ::testing::Values(210, 300, 301, 302, 303, 304, 305, 306, 307));

// The version-up of the site's file, of `version`, is refused naming
// `table`: one message, the file byte for byte as it was, no work copy left.
void ExpectVersionUpRefusedNaming(Site &site, int version, const QString &table)
{
    const QByteArray before = test::FileBytes(site.path);
    site.dialogs->messages.clear();
    EXPECT_FALSE(VersionUpDatabase(int16_t(version)));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text.toStdString(), (app::GetLangText(32288) + u'\n' + table).toStdString());
    EXPECT_EQ(test::FileBytes(site.path), before);
    EXPECT_EQ(site.filesInFolder(), QStringList{QStringLiteral("site.qzd")});
}

// A file of an older version with a table unlike the one its version wrote
// (a column left out, another width, no more than the first column, a text
// declared of another width) is refused naming that table before any step
// runs: the file keeps its bytes.  The cases of tables that the steps
// rebuild, widen or read, of each version, the oldest among them.
TEST(OlderForms, ATableUnlikeItsVersionIsRefusedBeforeAnyStep)
{
    const struct {
        int version;
        const char *table;
        int keep;         // the first columns kept, or 0
        int leaveOut;     // the column left out, or -1
        const char *text = nullptr;       // a text column declared anew, as `declared`
        const char *declared = nullptr;
    } cases[] = {
        {300, "300", 0, 9},  {300, "408", 0, 1},  {300, "840", 0, 9},   {300, "8301", 0, 9}, {301, "834", 0, 9},
        {301, "8351", 0, 9}, {303, "425", 0, 9},  {303, "861", 0, 9},   {304, "400", 0, 9},  {304, "717", 0, 1},
        {305, "8202", 0, 5}, {305, "867", 0, 9},  {307, "840", 30, -1}, {302, "8301", 49, -1},
        {306, "841", 0, 1},  {300, "8455", 0, 9}, {210, "300", 1, -1},  {210, "300", 18, -1},
        {210, "300", 0, 9},  {210, "8051", 0, 3},
        // The rebuild would cut the longer texts to the template's width;
        // a text of no width is no text of the template's width either.
        {301, "825", 0, -1, "f3", "TEXT(35)"}, {300, "825", 0, -1, "f7", "TEXT"},
        {305, "724", 0, -1, "tenant1_no", "TEXT(7)"},
    };
    Site site(300);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.table << " keep " << c.keep << " leave out "
                                        << c.leaveOut);
        site.load(c.version);
        {
            auto file = site.open();
            if (c.text)
                test::RedeclareColumns(*file, QLatin1String(c.table),
                                       {{QLatin1String(c.text), QLatin1String(c.declared)}});
            else if (c.leaveOut >= 0)
                test::LeaveColumnOut(*file, QLatin1String(c.table), c.leaveOut);
            else
                test::RebuildTable(*file, QLatin1String(c.table), [&](db::TableDef &t) { t.fields.resize(c.keep); });
        }
        ExpectVersionUpRefusedNaming(site, c.version, QLatin1String(c.table));
    }
}

// A table a step rebuilds with a column another program added at its end
// is refused naming the table before any step: the rebuild would drop the
// column's values.  825 among them, whose releases wrote one column fewer
// than its rebuild carries, so that the added column is carried in the
// template's last one's place unless its name is compared.
TEST(OlderForms, AColumnAddedAtTheEndOfARebuiltTableIsRefusedNamingTheTable)
{
    const struct {
        int version;
        const char *table;
    } cases[] = {{300, "825"}, {301, "825"}, {300, "300"}, {303, "425"}};
    Site site(300);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.table);
        site.load(c.version);
        {
            auto file = site.open();
            file->execute(QStringLiteral("ALTER TABLE [%1] ADD COLUMN added_by_other INTEGER DEFAULT 7")
                              .arg(QLatin1String(c.table)));
        }
        ExpectVersionUpRefusedNaming(site, c.version, QLatin1String(c.table));
    }
}

// A step that rebuilds a table takes each column by its name: a table that
// lacks a column (run here without the check before the steps) keeps every
// other value in its own field, the missing one at its default.
TEST(OlderForms, ARebuildCarriesEachColumnByName)
{
    using namespace files::versionup;
    Site site(300);
    auto file = site.open();
    const QStringList before = rowsOf(*file, QStringLiteral("SELECT port_no, f8, f10, f18 FROM [300] ORDER BY port_no"));
    test::LeaveColumnOut(*file, QStringLiteral("300"), 9);
    Context ctx(*file, 0, 38);
    ctx.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)),
             {QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"))});
    CopyTableDefinition(ctx, 300, 0, 18);
    EXPECT_EQ(rowsOf(*file, QStringLiteral("SELECT port_no, f8, f10, f18 FROM [300] ORDER BY port_no")), before);
    EXPECT_EQ(rowsOf(*file, QStringLiteral("SELECT DISTINCT f9 FROM [300]")), QStringList{QStringLiteral("\\N")});
}

// A file of the oldest form is brought up whole: every table the steps
// rebuild or make is then as the template declares it, in the same run as
// the stamp, and every value of the file stays in the column of its name.
TEST(OlderForms, TheOldestFormIsBroughtUpWhole)
{
    Site site(210);
    const QVector<db::TextTable> fixture = db::parseDbtFile(fixturesDir() + QStringLiteral("/schema_v210.dbt"));
    std::map<QString, QStringList> before;
    {
        auto file = site.open();
        for (const db::TextTable &t : fixture)
            if (t.def.name != QLatin1String("file_info"))
                before[t.def.name] = valuesOf(*file, t);
    }
    ASSERT_TRUE(VersionUpDatabase(210)) << site.dialogs->messages.value(0).text.toStdString();
    auto file = site.open();
    auto templ = db::Database::open(QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb")),
                                    db::Database::OpenMode::ReadOnly);
    for (auto it = files::TablesBeforeTheSteps().begin(); it != files::TablesBeforeTheSteps().end(); ++it) {
        ASSERT_TRUE(file->tableExists(it.key())) << it.key().toStdString();
        EXPECT_EQ(shape(*file->tableDef(it.key())), shape(*templ->tableDef(it.key()))) << it.key().toStdString();
    }
    for (const db::TextTable &t : fixture) {
        if (t.def.name == QLatin1String("724")) {
            EXPECT_EQ(valuesOf(*file, t), withFeaturePort326(before[t.def.name]));
        } else if (t.def.name != QLatin1String("file_info")) {
            EXPECT_EQ(valuesOf(*file, t), before[t.def.name]) << t.def.name.toStdString();
        }
    }
    // A made table holds the template's rows.
    EXPECT_EQ(rowsOf(*file, QStringLiteral("SELECT * FROM [763]")), rowsOf(*templ, QStringLiteral("SELECT * FROM [763]")));
}

// A file of the oldest form that an earlier release stamped with the
// current version without bringing its tables up.  With its tables as the
// oldest form wrote them it passes the open check and is brought up whole:
// every table like the template, every value in the column of its name,
// the stamp as it was, and a second open changes nothing.  With any other
// table unlike the template it is refused naming that table, at the open
// check and at the bring-up, the file byte for byte as it was.
TEST(OlderForms, AnOldestFormFileStampedCurrentIsBroughtUpWholeOrRefusedNamingItsTable)
{
    using files::versionup::FormsOfVersion;
    const int width300 = FormsOfVersion(210).value(QStringLiteral("300")).width;
    ASSERT_GT(width300, 1);
    const struct {
        const char *what;
        const char *table;     // the table altered, or nullptr
        int keep;              // its first columns kept, or 0
        int leaveOut;          // a column left out, or -1
        bool drop;             // the table dropped
        const char *refused;   // the table named, or nullptr: brought up
    } cases[] = {
        {"every table as the oldest form wrote it", nullptr, 0, -1, false, nullptr},
        {"a rebuilt table narrower than the oldest form", "300", width300 - 1, -1, false, "300"},
        {"a rebuilt table wider than the oldest form, narrower than the template", "300", width300 + 1, -1, false,
         "300"},
        {"a rebuilt table with a column left out", "300", 0, 3, false, "300"},
        {"a rebuilt table missing", "300", 0, -1, true, "300"},
        {"a table the steps make, present in another form", "8362", 1, -1, false, "8362"},
        {"a table the steps neither make nor rebuild, a column left out", "724", 0, 3, false, "724"},
        {"a table the steps neither make nor rebuild, missing", "701", 0, -1, true, "701"},
    };
    Site site(210);
    const QString templPath = QDir(site.program.dbDir()).filePath(QStringLiteral("morvikplus.mdb"));
    const QVector<db::TextTable> fixture = db::parseDbtFile(fixturesDir() + QStringLiteral("/schema_v210.dbt"));
    const auto unlike = [&templPath](const QString &path) { return test::TableUnlikeTheTemplate(path, templPath); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::MakeOlderSiteFile(site.dir.path(), templPath, 210);
        ASSERT_FALSE(path.isEmpty());
        {
            auto file = db::Database::open(path);
            file->execute(QStringLiteral("UPDATE file_info SET version_major = '3', version_minor = '75'"));
            if (c.table && c.drop)
                file->dropTable(QLatin1String(c.table));
            else if (c.table && c.leaveOut >= 0)
                test::LeaveColumnOut(*file, QLatin1String(c.table), c.leaveOut);
            else if (c.table && file->tableExists(QLatin1String(c.table)))
                test::RebuildTable(*file, QLatin1String(c.table), [&](db::TableDef &t) {
                    t.primaryKey.clear();
                    t.fields.resize(c.keep);
                });
            else if (c.table) {
                // A table the file lacks is made with the template's first
                // columns.
                auto templ = db::Database::open(templPath, db::Database::OpenMode::ReadOnly);
                db::TableDef def = *templ->tableDef(QLatin1String(c.table));
                def.primaryKey.clear();
                def.indexes.clear();
                def.fields.resize(c.keep);
                file->createTable(def);
            }
            ASSERT_EQ(*files::FileVersionOf(*file), files::kCurrentSchemaVersion);
        }
        ASSERT_NE(unlike(path), QString());
        site.st->DbFilePath = path;
        site.st->DbVersion = files::kCurrentSchemaVersion;
        site.st->SourceVersion = files::kCurrentSchemaVersion;
        site.dialogs->messages.clear();
        const QByteArray before = test::FileBytes(path);
        const QStringList filesBefore = site.filesInFolder();
        QString why;
        const bool opens = files::FileIsOwnSystem(path, &why);
        if (c.refused) {
            const QString refusal = app::GetLangText(32288) + u'\n' + QLatin1String(c.refused);
            EXPECT_FALSE(opens);
            EXPECT_EQ(why.toStdString(), refusal.toStdString());
            EXPECT_FALSE(files::BringUpTheOldestFormStampedCurrent());
            ASSERT_EQ(site.dialogs->messages.size(), 1);
            EXPECT_EQ(site.dialogs->messages[0].text.toStdString(), refusal.toStdString());
            EXPECT_EQ(test::FileBytes(path), before);
            EXPECT_EQ(site.filesInFolder(), filesBefore);
            continue;
        }
        ASSERT_TRUE(opens) << why.toStdString();
        std::map<QString, QStringList> values;
        {
            auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
            for (const db::TextTable &t : fixture)
                values[t.def.name] = valuesOf(*file, t);
        }
        ASSERT_TRUE(files::BringUpTheOldestFormStampedCurrent()) << site.dialogs->messages.value(0).text.toStdString();
        EXPECT_TRUE(site.dialogs->messages.isEmpty());
        EXPECT_EQ(unlike(path), QString());
        EXPECT_EQ(site.st->DbVersion, files::kCurrentSchemaVersion);
        {
            // Its tables of the oldest form get the rows of every step.
            values[QStringLiteral("724")] = withFeaturePort326(values[QStringLiteral("724")]);
            auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
            for (const db::TextTable &t : fixture)
                EXPECT_EQ(valuesOf(*file, t), values[t.def.name]) << t.def.name.toStdString();
        }
        EXPECT_TRUE(files::FileIsOwnSystem(path, &why)) << why.toStdString();
        const QByteArray brought = test::FileBytes(path);
        EXPECT_TRUE(files::BringUpTheOldestFormStampedCurrent());
        EXPECT_EQ(test::FileBytes(path), brought);
        EXPECT_EQ(site.filesInFolder(), filesBefore);
    }
}

// A file of the oldest form gets what each step adds, as the same tables
// stamped 3.00 get it: 805's and 841's rows reach 8051 and 8411, port 326
// is the feature port, and the new items, timers, features and 8362's
// record of 8361's are there.  The tables of a 3.00 file stamped 2.10 come
// up as those of the file stamped 3.00; a file of 2.10's tables, without
// 8051, comes up the same stamped 2.10 or stamped current (by an earlier
// release that left its tables as they were).  Each through the way every
// path takes a file into use.
TEST(OlderForms, TheOldestFormGetsWhatEachStepAddsAsAFileOf300)
{
    Site site(300);
    // Makes the site's file of the fixture of `fixture`, stamped as given
    // (805 and 841 each given a row where they have none, 8051 left out),
    // and brings it up: its tables then, as tablesOf gives them.
    const auto broughtUp = [&](int fixture, const char *major, const char *minor) {
        site.load(fixture);
        QStringList r805, r841;
        int16_t version = 0;
        {
            auto file = site.open();
            file->execute(QStringLiteral("UPDATE file_info SET version_major = ?, version_minor = ?"),
                          {QLatin1String(major), QLatin1String(minor)});
            version = *files::FileVersionOf(*file);
            if (file->tableExists(QStringLiteral("8051")))
                file->dropTable(QStringLiteral("8051"));
            EXPECT_FALSE(file->tableExists(QStringLiteral("8411")));
            for (const auto &[table, width, base] : {std::tuple{"805", 80, 1}, std::tuple{"841", 78, 100}}) {
                if (!rowsOf(*file, QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(table))).isEmpty())
                    continue;
                QStringList names, values;
                for (int i = 0; i < width; ++i) {
                    names << QStringLiteral("f%1").arg(i);
                    values << QString::number((base + i * 7) % 200);
                }
                file->execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                  .arg(QLatin1String(table), names.join(u','), values.join(u',')));
            }
            r841 = firstColumns(*file, QStringLiteral("841"), 77);
        }
        site.st->DbVersion = version;
        site.st->SourceVersion = version;
        site.dialogs->messages.clear();
        EXPECT_TRUE(files::BringUpOpenFile(version)) << site.dialogs->messages.value(0).text.toStdString();
        EXPECT_TRUE(site.dialogs->messages.isEmpty());
        auto file = site.open();
        r805 = firstColumns(*file, QStringLiteral("805"), 75);
        EXPECT_FALSE(r805.isEmpty());
        EXPECT_EQ(firstColumns(*file, QStringLiteral("8051"), 75), r805);
        EXPECT_FALSE(r841.isEmpty());
        EXPECT_EQ(firstColumns(*file, QStringLiteral("8411"), 77), r841);
        EXPECT_EQ(rowsOf(*file, QStringLiteral("SELECT * FROM [724] WHERE port_no = 326")),
                  QStringList{QStringLiteral("326|104|\\N|\\N")});
        return tablesOf(site.path);
    };
    const struct {
        const char *what;
        int fixture;
        const char *major, *minor;   // the stamp compared
        const char *likeMajor, *likeMinor;   // with the same tables stamped so
    } cases[] = {
        {"3.00's tables stamped 2.10", 300, "2", "10", "3", "00"},
        {"2.10's tables stamped current", 210, "3", "75", "2", "10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<QString, QStringList> wanted = broughtUp(c.fixture, c.likeMajor, c.likeMinor);
        const std::map<QString, QStringList> got = broughtUp(c.fixture, c.major, c.minor);
        for (const auto &[table, rows] : wanted)
            EXPECT_EQ(got.count(table) ? got.at(table) : QStringList{QStringLiteral("<no table>")}, rows)
                << table.toStdString();
        EXPECT_EQ(got.size(), wanted.size());
    }
}

// A file stamped current that lacks only the tables the last steps make
// from others gets those steps' rows and no other step's: 8051 of 805's
// rows (and 8411 of 841's), every other table as it was.
TEST(OlderForms, AFileStampedCurrentGetsOnlyTheStepsItsTablesHadNot)
{
    const struct {
        const char *what;
        QStringList dropped;
    } cases[] = {{"without 8051", {QStringLiteral("8051")}},
                 {"without 8051 and 8411", {QStringLiteral("8051"), QStringLiteral("8411")}}};
    Site site(300);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::MakeCurrentSiteFile(site.dir.path(), QStringLiteral("current.qzd"));
        ASSERT_FALSE(path.isEmpty());
        QStringList r805, r841;
        {
            auto file = db::Database::open(path);
            QStringList f805, v805, f841, v841;
            for (int i = 0; i < 80; ++i) {
                f805 << QStringLiteral("f%1").arg(i);
                v805 << QString::number((i * 3 + 1) % 250);
            }
            for (int i = 0; i < 88; ++i) {
                f841 << QStringLiteral("f%1").arg(i);
                v841 << QString::number(100 + i);
            }
            file->execute(QStringLiteral("INSERT INTO [805] (%1) VALUES (%2)").arg(f805.join(u','), v805.join(u',')));
            file->execute(QStringLiteral("INSERT INTO [841] (%1) VALUES (%2)").arg(f841.join(u','), v841.join(u',')));
            // 724 and 8455 as a step would change them.
            file->execute(QStringLiteral("INSERT OR REPLACE INTO [724] VALUES (326, 5, '326', NULL)"));
            for (const QString &table : c.dropped)
                file->dropTable(table);
            r805 = firstColumns(*file, QStringLiteral("805"), 75);
            r841 = firstColumns(*file, QStringLiteral("841"), 87);
        }
        std::map<QString, QStringList> before = tablesOf(path);
        site.st->DbFilePath = path;
        site.st->DbVersion = files::kCurrentSchemaVersion;
        site.st->SourceVersion = files::kCurrentSchemaVersion;
        site.dialogs->messages.clear();
        ASSERT_TRUE(files::BringUpOpenFile(files::kCurrentSchemaVersion))
            << site.dialogs->messages.value(0).text.toStdString();
        EXPECT_TRUE(site.dialogs->messages.isEmpty());
        std::map<QString, QStringList> after = tablesOf(path);
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        EXPECT_EQ(firstColumns(*file, QStringLiteral("8051"), 75), r805);
        if (c.dropped.contains(QStringLiteral("8411"))) {
            EXPECT_EQ(firstColumns(*file, QStringLiteral("8411"), 87), r841);
        } else {
            EXPECT_EQ(after[QStringLiteral("8411")], before[QStringLiteral("8411")]);
        }
        for (const QString &table : c.dropped)
            after.erase(table);
        EXPECT_EQ(after, before);
    }
}

TEST(VersionUpFileInfo, OnLineWithoutATransferLeavesTheStampAlone)
{
    Site site(305);
    site.st->OnLine = true;
    site.st->TransferMode = 0;
    site.st->DbVersion = 305;
    ASSERT_TRUE(VersionUpDatabase(305));
    EXPECT_EQ(site.st->DbVersion, 305);
    EXPECT_EQ(site.st->SourceVersion, 305);
    auto db = site.open();
    EXPECT_EQ(at(*db, QStringLiteral("file_info"), 2, QStringLiteral("WHERE use = true")).toString(), QStringLiteral("05"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("8411")));
}

TEST(VersionUpFileInfo, AnOpenProgramDbIsOpenAgainOnTheConvertedFile)
{
    Site site(306);
    site.st->ProgramDb = db::Database::open(site.path);
    ASSERT_TRUE(VersionUpDatabase(306));
    ASSERT_TRUE(site.st->ProgramDb && site.st->ProgramDb->isOpen());
    EXPECT_TRUE(site.st->ProgramDb->tableExists(QStringLiteral("8051")));
    site.st->ProgramDb.reset();
}

// A run that fails anywhere leaves the user's file byte for byte as it was,
// keeps the last log, leaves no copy behind, and names the failed step.
// The log is the tool's own file: a link under its name to another site
// file gives way to the new log, and that site file keeps its bytes.
TEST(VersionUpRows, TheLogReplacesALinkAtItsNameAndNeverTheFileItLeadsTo)
{
    Site site(300);
    QTemporaryDir others;
    const QString other = others.filePath(QStringLiteral("other.qzd"));
    ASSERT_TRUE(QFile::copy(site.path, other));
    const QByteArray before = test::FileBytes(other);
    const QString log = system::writablePath(QStringLiteral("conversion.log"));
    QFile::remove(log);
    ASSERT_TRUE(QFile::link(other, log));
    ASSERT_TRUE(VersionUpDatabase(300));
    EXPECT_FALSE(QFileInfo(log).isSymLink());
    EXPECT_FALSE(site.log().isEmpty());
    EXPECT_EQ(test::FileBytes(other), before);
    EXPECT_EQ(QDir(others.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("other.qzd")});
}

TEST(VersionUpFailure, AFailedStepLeavesTheFileAsItWas)
{
    const char *steps[] = {"VersionUpFrom300", "VersionUpFrom301", "VersionUpFrom302", "VersionUpFrom303",
                           "VersionUpFrom304", "VersionUpFrom305", "VersionUpFrom306", "VersionUpFrom375",
                           "UpdateFileInfo"};
    for (const char *failing : steps) {
        SCOPED_TRACE(failing);
        Site site(300);
        {
            QFile old(system::writablePath(QStringLiteral("conversion.log")));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the last log\r\n");
        }
        const QByteArray before = test::FileBytes(site.path);
        StepHook hook([&](const QString &step) {
            if (step == QLatin1String(failing))
                throw std::runtime_error("disk full");
        });
        EXPECT_FALSE(VersionUpDatabase(300));
        EXPECT_EQ(test::FileBytes(site.path), before);
        EXPECT_EQ(site.filesInFolder(), QStringList{QStringLiteral("site.qzd")});
        EXPECT_EQ(site.log(), QStringLiteral("the last log\r\n"));
        EXPECT_EQ(site.st->DbVersion, 300);
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        const QString text = site.dialogs->messages[0].text;
        EXPECT_TRUE(text.contains(QLatin1String(failing))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("disk full")));
        EXPECT_TRUE(text.contains(QStringLiteral("left as it was")));
        EXPECT_EQ(site.dialogs->messages[0].icon, dialogs::Icon::Critical);
    }
}

// An error that names the work copy reaches the user naming the user's file.
TEST(VersionUpFailure, AMessageNamesTheUsersFileNotTheWorkCopy)
{
    Site site(300);
    StepHook hook([&](const QString &step) {
        if (step != QLatin1String("VersionUpFrom300"))
            return;
        const QStringList copies = QDir(site.dir.path()).entryList({QStringLiteral("*verup*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(copies.size(), 1);
        throw db::DbError(3051, QStringLiteral("Cannot write '%1'.").arg(QDir(site.dir.path()).filePath(copies[0])));
    });
    EXPECT_FALSE(VersionUpDatabase(300));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    const QString text = site.dialogs->messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("Cannot write '%1'.").arg(site.path))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("verup"))) << text.toStdString();
}

TEST(VersionUpFailure, AValueTheNewColumnCannotHoldStopsTheRun)
{
    Site site(304);
    {
        // An old table 400 whose column 5 held a 16-bit number: 300 does not
        // fit the byte the current declaration gives it.
        auto file = site.open();
        file->dropTable(QStringLiteral("400"));
        test::LoadDbtText(*file, QStringLiteral("table 400\ncol port_no integer\ncol f1 byte\ncol f2 byte\ncol f3 byte\n"
                                                "col f4 byte\ncol f5 integer\ncol f6 byte\ncol f7 byte\ncol f8 byte\n"
                                                "col f9 byte\ncol f10 byte\nkey port_no\nrows\n1|1|2|3|4|300\nend\n"));
    }
    const QByteArray before = test::FileBytes(site.path);
    EXPECT_FALSE(VersionUpDatabase(304));
    EXPECT_EQ(test::FileBytes(site.path), before);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text.toStdString(),
              (app::GetLangText(32288) + QStringLiteral("\n400")).toStdString());
}

// An older file one of whose tables was altered (a column a step names
// renamed, or a column dropped so that the values behind it shift into
// columns that cannot hold them): the version-up is refused in the words
// of the open check, naming that table and no statement, and the file
// stays as it was.  Tables that each step touches, in every step that
// reads a table by its columns.
TEST(VersionUpFailure, AnAlteredTableIsNamedAsTheOpenCheckNamesIt)
{
    const struct {
        int version;
        int16_t kind;
        const char *table;
        const char *column;
        const char *renamed;   // null: the column is dropped
    } cases[] = {
        {300, 38, "8455", "item_no", "item"},
        {300, 38, "8361", "f3", nullptr},      // its record, moved into 8362
        {301, 38, "210", "tenant_no", "tenant"},
        {301, 38, "825", "f1", nullptr},
        {302, 33, "724", "port_no", "port"},
        {303, 38, "701", "feat_no", "feature"},
        {303, 38, "601", "f3", nullptr},
        {304, 38, "724", "port_no", "port"},
        {304, 38, "841", "f1", nullptr},
        {305, 38, "841", "f1", nullptr},
        {306, 38, "841", "f1", nullptr},       // copied into 8411
    };
    Site site(300);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.table << " " << c.column
                                        << (c.renamed ? " renamed" : " dropped"));
        site.load(c.version, 0, c.kind);
        {
            auto file = site.open();
            if (c.renamed)
                file->execute(QStringLiteral("ALTER TABLE [%1] RENAME COLUMN %2 TO %3")
                                  .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.renamed)));
            else
                test::RebuildTable(*file, QLatin1String(c.table), [&](db::TableDef &t) {
                    t.fields.removeIf([&](const db::FieldDef &f) { return f.name == QLatin1String(c.column); });
                });
        }
        ExpectVersionUpRefusedNaming(site, c.version, QLatin1String(c.table));
    }
}

// While it lives, the tool works as a user who may write the site file but
// not make a file in its folder (as the user "nobody" where the tests run
// as root, whom modes do not bind); `sticky`: a folder anyone may write that
// keeps each user's files (mode 1777), where only the file's owner may
// replace it.
class UserWhoMayNotWriteTheFolder {
public:
    UserWhoMayNotWriteTheFolder(const QString &folder, const QString &file, bool sticky = false) : folder_(folder)
    {
        ::chmod(QFile::encodeName(file).constData(), 0666);
        ::chmod(QFile::encodeName(folder_).constData(), sticky ? 01777 : 0555);
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            asNobody_ = ::setfsuid(kNobody) == int(kNobody);
        }
    }
    ~UserWhoMayNotWriteTheFolder()
    {
        if (asNobody_)
            ::setfsuid(0);
        ::chmod(QFile::encodeName(folder_).constData(), 0700);
    }

private:
    static constexpr uid_t kNobody = 65534;
    QString folder_;
    bool asNobody_ = false;
};

// A file of an older version that this user may only read, in a folder the
// user may write (the converted copy could take its place by a rename, and
// be the reader's), or that the user may write in a folder the user may
// not, or in a folder that keeps each user's files (another user's file,
// where the tests run as root): the version-up is refused in the user's
// words, naming no step, and the file and its folder stay as they were.
TEST(VersionUpFailure, AUserWhoMayNotReplaceTheFileLeavesItAsItWas)
{
    enum class Mode { ReadOnlyFile, ReadOnlyFolder, StickyFolder };
    const std::pair<Mode, const char *> modes[] = {
        {Mode::ReadOnlyFile, "a file the user may not write"},
        {Mode::ReadOnlyFolder, "a folder the user may not write"},
        {Mode::StickyFolder, "another user's file in a folder that keeps each user's files"},
    };
    for (const auto &[mode, name] : modes) {
        SCOPED_TRACE(name);
        // Only root's files are another user's here.
        if (mode == Mode::StickyFolder && ::geteuid() != 0)
            continue;
        Site site(300);
        if (mode == Mode::StickyFolder) {
            // The other user reads the tool's template as any user does.
            const QString db = system::dbFolder();
            ::chmod(QFile::encodeName(QFileInfo(db).absolutePath()).constData(), 0755);
            ::chmod(QFile::encodeName(db).constData(), 0755);
            ::chmod(QFile::encodeName(files::TemplatePath()).constData(), 0644);
        }
        const QByteArray before = test::FileBytes(site.path);
        const QFileInfo was(site.path);
        bool converted = true;
        {
            std::unique_ptr<test::UserWhoMayNotWrite> reader;
            std::unique_ptr<UserWhoMayNotWriteTheFolder> writer;
            if (mode != Mode::ReadOnlyFile)
                writer = std::make_unique<UserWhoMayNotWriteTheFolder>(site.dir.path(), site.path,
                                                                       mode == Mode::StickyFolder);
            else
                reader = std::make_unique<test::UserWhoMayNotWrite>(site.dir.path());
            ASSERT_EQ(test::UserWhoMayNotWrite::mayWrite(site.path), mode != Mode::ReadOnlyFile);
            converted = VersionUpDatabase(300);
        }
        EXPECT_FALSE(converted);
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].text.toStdString(), app::GetLangText(32341).toStdString());
        EXPECT_EQ(test::FileBytes(site.path), before);
        const QFileInfo is(site.path);
        EXPECT_EQ(is.ownerId(), was.ownerId());
        EXPECT_EQ(site.filesInFolder(), QStringList{QStringLiteral("site.qzd")});
        EXPECT_EQ(site.st->DbVersion, 300);
    }
}

// A file of the oldest form stamped with the current version that this
// user may only read: refused in the user's words, which speak of its
// tables' form, not of a version that made it (its stamp says the current
// one), and the file stays as it was.
TEST(VersionUpFailure, AnOldestFormFileStampedCurrentThatTheUserMayNotWriteIsRefusedInTheUsersWords)
{
    Site site(210);
    {
        auto file = db::Database::open(site.path);
        file->execute(QStringLiteral("UPDATE file_info SET version_major = '3', version_minor = '75'"));
    }
    site.st->DbVersion = 375;
    site.st->SourceVersion = 375;
    // The other user reads the file and the tool's template.
    const QString db = system::dbFolder();
    ::chmod(QFile::encodeName(QFileInfo(db).absolutePath()).constData(), 0755);
    ::chmod(QFile::encodeName(db).constData(), 0755);
    ::chmod(QFile::encodeName(files::TemplatePath()).constData(), 0644);
    ::chmod(QFile::encodeName(site.path).constData(), 0644);
    const QByteArray before = test::FileBytes(site.path);
    bool brought = true;
    {
        test::UserWhoMayNotWrite reader(site.dir.path());
        brought = files::BringUpTheOldestFormStampedCurrent();
    }
    EXPECT_FALSE(brought);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    const QString said = site.dialogs->messages[0].text;
    EXPECT_EQ(said.toStdString(), app::GetLangText(32341).toStdString());
    EXPECT_FALSE(said.contains(QStringLiteral("older version"))) << said.toStdString();
    EXPECT_EQ(test::FileBytes(site.path), before);
    EXPECT_EQ(site.filesInFolder(), QStringList{QStringLiteral("site.qzd")});
}

TEST(VersionUpFailure, AMissingFileIsReportedNotConverted)
{
    Site site(300);
    site.st->DbFilePath = site.dir.filePath(QStringLiteral("gone.qzd"));
    EXPECT_FALSE(VersionUpDatabase(300));
    EXPECT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_FALSE(QFile::exists(site.st->DbFilePath));
}

} // namespace
