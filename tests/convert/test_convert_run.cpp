// The conversion run: the target made from the template under a temporary
// name, the program selection, the same-family copy, the check list, and the
// refusals and failures of a run.
#include "support/testsupport.h"
#include "files/oldersitefile.h"
#include "files/wayinchanges.h"

#include "convert/convrun.h"
#include "core/language.h"
#include "core/state.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/sitetables.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using namespace dravin::convert;

namespace {

const QString kOnes = QString(50, u'1');

QString mask(int kind) // system mask with "1" at the given kinds only
{
    QString m(40, u'0');
    m[kind - 1] = u'1';
    return m;
}

class ConvertRun : public ::testing::Test {
protected:
    test::ScopedProgramFolder folder;
    QTemporaryDir sites;
    std::unique_ptr<db::Database> layout;
    ConvRun run;
    QString source;

    void SetUp() override
    {
        source = QDir(sites.path()).filePath(QStringLiteral("a.qzd"));
        layout = db::Database::create(QDir(sites.path()).filePath(QStringLiteral("layout.db")));
        // 101 listed twice (converted once); 102 not for country 3; 724 for
        // kinds 5-8; 9999 has no table.
        const QString l = mask(5).replace(5, 3, QStringLiteral("111"));
        QString noCountry3 = kOnes;
        noCountry3[3] = u'0';
        test::LoadDbtText(*layout, QStringLiteral("table tree_text\ncol mmc_no integer\ncol country text(50)\n"
                                                  "col System text(40)\ncol string_id integer\nrows\n"
                                                  "724|%1|%2|20724\n101|%1|%2|20101\n101|%1|%2|20101\n"
                                                  "102|%3|%2|20102\n9999|%1|%2|29999\n990|\\N|%2|20990\nend\n")
                                       .arg(kOnes, l, noCountry3));
        auto src = files::CopyTemplate(source);
        ASSERT_TRUE(src);
        src->execute(QStringLiteral("DELETE FROM [724]"));
        src->execute(QStringLiteral("DELETE FROM [101]"));
        const QVariantList ports[] = {
            {119, 1, QVariant(), QVariant()},      // below 120: stays
            {120, 1, QString(), QString()},        // both empty from 120: deleted
            {121, 1, QVariant(), QVariant()},      // both Null: stays
            {130, 1, QVariant(), QStringLiteral("2001")},
            {200, 1, QStringLiteral("201"), QString()},
        };
        for (const auto &p : ports)
            src->execute(QStringLiteral("INSERT INTO [724] VALUES (?,?,?,?)"), p);
        src->execute(QStringLiteral("INSERT INTO [101] VALUES (0, '1234')"));
        src->execute(QStringLiteral("INSERT INTO [101] VALUES (1, NULL)"));
        src->close();
        resetRun();
    }

    void resetRun()
    {
        run = ConvRun{};
        run.ConvSourcePath = source;
        run.SourceFolder = sites.path();
        run.ConvSourceKind = 5;
        run.ConvTargetKind = 7;
        run.ConvCountry = 3;
        run.ConvCountryName = QStringLiteral("Somewhere");
        run.ConvPassCode = QStringLiteral("1234");
        run.SheetInfoDb = layout.get();
        run.LogPath = QDir(sites.path()).filePath(QStringLiteral("ResultConv.log"));
    }

    QVector<QVariantList> rows(const QString &path, const QString &sql)
    {
        auto d = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        QVector<QVariantList> out;
        db::RowReader r(*d, sql);
        while (r.next()) {
            QVariantList row;
            for (int i = 0; i < r.fieldCount(); ++i)
                row << r.value(i);
            out << row;
        }
        return out;
    }
};

TEST(ConvertPaths, TargetNameResolvesInTheSourceFolder)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"b", "/s/b.qzd"},      {" b.mdb ", "/s/b.mdb"}, {"", ""},
        {"   ", ""},            {"../b", ""},            {"x/b", ""},
        {"x\\b", ""},           {"..", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvTargetPath(QStringLiteral("/s"), QString::fromLatin1(c.name)), QString::fromLatin1(c.expected))
            << c.name;
}

TEST(ConvertPaths, DispatchByKinds)
{
    const struct {
        int s, t;
        ConvKind kind;
        bool heading;
    } cases[] = {
        {9, 1, ConvKind::CopyTables, false},  {16, 37, ConvKind::CopyTables, false},
        {1, 4, ConvKind::CopyTables, false},  {2, 6, ConvKind::Kind1To5, false},
        {1, 33, ConvKind::Kind1To30, true},   {4, 34, ConvKind::Kind1To34, true},
        {5, 8, ConvKind::CopyTables, false},  {6, 37, ConvKind::Kind5To34, true},
        {30, 37, ConvKind::Kind30To34, false}, {38, 37, ConvKind::None, false},
        {1, 20, ConvKind::None, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ConvKindFor(c.s, c.t), c.kind) << c.s << "->" << c.t;
        EXPECT_EQ(!ConvHeading(c.s, c.t).isEmpty(), c.heading) << c.s << "->" << c.t;
    }
    EXPECT_EQ(ConvHeading(6, 37), QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 L) To (Zentra500 LP) ]"));
}

TEST_F(ConvertRun, ProgramSelectionTakesEachProgramOnceByMasks)
{
    SelectConvPrograms(run);
    QList<int> got;
    for (const auto &e : run.ConvMmcList)
        got << e.MmcNo;
    EXPECT_EQ(got, (QList<int>{101, 724, 9999}));
    ASSERT_FALSE(run.ConvMmcList.empty());
    EXPECT_EQ(run.ConvMmcList[0].TitleTextId, 20101);

    run.ConvTargetKind = 30; // no row for kind 30: the single entry (0, 0)
    SelectConvPrograms(run);
    ASSERT_EQ(run.ConvMmcList.size(), 1u);
    EXPECT_EQ(run.ConvMmcList[0].MmcNo, 0);
}

TEST_F(ConvertRun, SameFamilyCopyBuildsTheTargetAndLeavesTheSource)
{
    const QByteArray before = test::FileBytes(source);
    QList<int> progress;
    run.progress = [&](int, int v) { progress << v; };
    const ConvResult r = RunConversion(run, QStringLiteral("b"), [] { return false; });
    EXPECT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    EXPECT_EQ(r.messageId, kTextConverted);
    EXPECT_FALSE(r.showViewer);
    const QString target = QDir(sites.path()).filePath(QStringLiteral("b.qzd"));
    EXPECT_EQ(r.targetPath, target);
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".convtmp")));
    EXPECT_EQ(test::FileBytes(source), before);
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3}));

    {
        // Whole, and holding the tool's tables as the open check wants them.
        auto t = db::Database::open(target);
        EXPECT_TRUE(t->integrityOk());
        EXPECT_EQ(test::TableUnlikeTheTemplate(*t), QString());
    }
    const auto ports = rows(target, QStringLiteral("SELECT port_no FROM [724] ORDER BY port_no"));
    QList<int> got;
    for (const auto &p : ports)
        got << p[0].toInt();
    EXPECT_EQ(got, (QList<int>{119, 121, 130, 200}));
    const auto pass = rows(target, QStringLiteral("SELECT port_no, pass_code FROM [101] ORDER BY port_no"));
    ASSERT_EQ(pass.size(), 2);
    EXPECT_EQ(pass[0][1].toString(), QStringLiteral("1234"));
    EXPECT_TRUE(pass[1][1].isNull());

    const auto info = rows(target, QStringLiteral("SELECT country_id, country_name, passcode, use FROM file_info "
                                                  "WHERE System_id = 7"));
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0][0].toInt(), 3);
    EXPECT_EQ(info[0][1].toString(), QStringLiteral("Somewhere"));
    EXPECT_TRUE(info[0][2].toString().startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_NE(info[0][3].toInt(), 0);

    EXPECT_TRUE(QFileInfo::exists(run.LogPath));
    EXPECT_TRUE(test::FileBytes(run.LogPath).isEmpty());
}

TEST_F(ConvertRun, EmptyCountryNameAndPassCodeAreStoredNull)
{
    run.ConvCountryName.clear();
    run.ConvPassCode.clear();
    ASSERT_TRUE(RunConversion(run, QStringLiteral("b"), {}).success);
    const auto info = rows(QDir(sites.path()).filePath(QStringLiteral("b.qzd")),
                           QStringLiteral("SELECT country_name, passcode FROM file_info WHERE System_id = 7"));
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0][0].isNull());
    EXPECT_TRUE(info[0][1].isNull());
}

// The refusals of Start and the runs that fail: none is announced as a
// success, and none changes the source or leaves a temporary file.
TEST_F(ConvertRun, RefusalsAndFailures)
{
    const QString existing = QDir(sites.path()).filePath(QStringLiteral("old.qzd"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QByteArray before = test::FileBytes(source);
    struct Case {
        const char *what;
        std::function<void(ConvRun &)> prepare;
        QString name;
        bool replace;
        int16_t message;
        bool targetMade;
    };
    const Case cases[] = {
        {"no source", [](ConvRun &r) { r.ConvSourcePath.clear(); }, QStringLiteral("b"), true, kTextNoSource, false},
        {"source gone", [](ConvRun &r) { r.ConvSourcePath += QStringLiteral("x"); }, QStringLiteral("b"), true,
         kTextSourceGone, false},
        {"no target name", [](ConvRun &) {}, QStringLiteral("  "), true, kTextNoTargetName, false},
        {"target is the source", [](ConvRun &) {}, QStringLiteral("a"), true, kTextTargetIsSource, false},
        {"target is the source by its full name", [](ConvRun &) {}, QStringLiteral("a.qzd"), true,
         kTextTargetIsSource, false},
        {"existing target kept on No", [](ConvRun &) {}, QStringLiteral("old"), false, 0, false},
        {"no template row of the target kind", [](ConvRun &r) { r.ConvTargetKind = 20; },
         QStringLiteral("b"), true, kTextConvFailed, false},
        {"conversion that fails whole", [](ConvRun &r) { r.ConvSourceKind = 38; r.ConvTargetKind = 37; },
         QStringLiteral("old"), true, kTextConvFailed, false},
    };
    for (const Case &c : cases) {
        resetRun();
        c.prepare(run);
        const ConvResult r = RunConversion(run, c.name, [&] { return c.replace; });
        EXPECT_FALSE(r.success) << c.what;
        EXPECT_EQ(r.messageId, c.message) << c.what;
        EXPECT_EQ(test::FileBytes(source), before) << c.what;
        EXPECT_EQ(test::FileBytes(existing), QByteArray("keep me")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(QDir(sites.path()).filePath(QStringLiteral("b.qzd")))) << c.what;
        EXPECT_TRUE(QDir(sites.path()).entryList({QStringLiteral("*.convtmp")}).isEmpty()) << c.what;
        if (c.message == kTextConvFailed) {
            EXPECT_TRUE(QString::fromUtf8(test::FileBytes(run.LogPath)).contains(QStringLiteral("[ Errors ]")))
                << c.what;
        }
    }
}

// A target name typed into the source's folder that leads to a pipe, to a
// device through a link, or round a loop of links is refused as New and
// Save As refuse it, before anything is asked or built, and what lies at
// that name stays.
TEST_F(ConvertRun, ATargetNameThatLeadsToNoFileIsRefused)
{
    app::ScopedState st;
    st->LangDb = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("LangTable.mdb")));
    st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    const QDir dir(sites.path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.qzd"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.qzd"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop.qzd")), dir.filePath(QStringLiteral("loop.qzd"))));
    const struct {
        const char *name;
        int text;
    } cases[] = {{"pipe", 32263}, {"zero", 32264}, {"loop", 32270}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRun();
        int asked = 0;
        const ConvResult r = RunConversion(run, QString::fromLatin1(c.name), [&] { ++asked; return true; });
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.messageId, kTextTargetRefused);
        EXPECT_EQ(r.detail, app::GetLangText(int16_t(c.text)));
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(dir.entryList({QStringLiteral("*.convtmp*")}).isEmpty());
    }
    const QFileInfo pipe(dir.filePath(QStringLiteral("pipe.qzd")));
    EXPECT_TRUE(pipe.exists() && !pipe.isFile() && !pipe.isDir() && !pipe.isSymLink());
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("zero.qzd"))).symLinkTarget(), QStringLiteral("/dev/zero"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("loop.qzd"))).isSymLink());
}

TEST_F(ConvertRun, AFailingTableIsReportedAndTheRestConverted)
{
    // A source whose 101 holds a code too long for the target's field (its
    // column declared by another program, of the same type and width but
    // without the check of its width).
    {
        auto src = db::Database::open(source);
        test::RedeclareColumns(*src, QStringLiteral("101"), {{QStringLiteral("pass_code"), QStringLiteral("VARCHAR(12)")}});
        src->execute(QStringLiteral("DELETE FROM [101]"));
        src->execute(QStringLiteral("INSERT INTO [101] VALUES (0, '12345678901234567890')"));
        src->execute(QStringLiteral("INSERT INTO [101] VALUES (1, '77')"));
    }
    const ConvResult r = RunConversion(run, QStringLiteral("b"), {});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.messageId, kTextConvFailures);
    EXPECT_TRUE(r.showViewer);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures[0].startsWith(QStringLiteral("101 row 1"))) << r.failures[0].toStdString();
    const QString target = QDir(sites.path()).filePath(QStringLiteral("b.qzd"));
    EXPECT_EQ(rows(target, QStringLiteral("SELECT pass_code FROM [101]")), (QVector<QVariantList>{{QStringLiteral("77")}}));
    EXPECT_EQ(rows(target, QStringLiteral("SELECT count(*) FROM [724]"))[0][0].toInt(), 4);
    const QString log = QString::fromUtf8(test::FileBytes(run.LogPath));
    EXPECT_TRUE(log.contains(QStringLiteral("      - 101 row 1")));
}

// A text of as many characters as its column holds, each outside the basic
// plane (two UTF-16 units), is kept as File > Open keeps it: the width is
// counted in characters, as the column's check counts it.  The source's
// columns declared by another program with another name of their type, so
// that each row goes over on its own.
TEST_F(ConvertRun, TextsOfCharactersBeyondTheBasicPlaneKeepTheirRows)
{
    const QString wide = QString::fromUcs4(U"\U0001D7D8\U0001D7D9\U0001F4DE\U00020000");
    ASSERT_EQ(wide.size(), 8);
    {
        auto src = db::Database::open(source);
        test::RedeclareColumns(*src, QStringLiteral("724"), {{QStringLiteral("tenant1_no"), QStringLiteral("VARCHAR(4)")}});
        test::RedeclareColumns(*src, QStringLiteral("101"), {{QStringLiteral("pass_code"), QStringLiteral("VARCHAR(12)")}});
        src->execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = 130"), {wide});
        src->execute(QStringLiteral("UPDATE [101] SET pass_code = ? WHERE port_no = 0"), {wide + wide + wide});
    }
    const ConvResult r = RunConversion(run, QStringLiteral("b"), {});
    EXPECT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    EXPECT_EQ(r.messageId, kTextConverted);
    const QString target = QDir(sites.path()).filePath(QStringLiteral("b.qzd"));
    EXPECT_EQ(rows(target, QStringLiteral("SELECT port_no, tenant1_no FROM [724] ORDER BY port_no")),
              (QVector<QVariantList>{{119, QVariant()}, {121, QVariant()}, {130, wide}, {200, QStringLiteral("201")}}));
    EXPECT_EQ(rows(target, QStringLiteral("SELECT pass_code FROM [101] ORDER BY port_no")),
              (QVector<QVariantList>{{wide + wide + wide}, {QVariant()}}));
}

// A source table whose columns stand in another order, or that lacks
// some, gives each value to the target's column of its name; a column it
// lacks keeps the target's default.
TEST_F(ConvertRun, EachValueGoesToTheColumnOfItsName)
{
    run.ConvSourceDb = db::Database::open(source);
    test::RebuildTable(*run.ConvSourceDb, QStringLiteral("714"), [](db::TableDef &d) {
        const auto at = [&](const char *name) {
            for (int i = 0; i < d.fields.size(); ++i)
                if (d.fields[i].name == QLatin1String(name))
                    return i;
            return -1;
        };
        std::swap(d.fields[at("digit_count")], d.fields[at("dest_value")]);
        d.fields.removeAt(at("incom_digit"));
        d.fields.removeAt(at("dest_port1"));
    });
    run.ConvSourceDb->execute(QStringLiteral("DELETE FROM [714]"));
    run.ConvSourceDb->execute(QStringLiteral("INSERT INTO [714] (entry_no, tenant_no, digit_count, dest_value, "
                                             "dest_port2) VALUES (40, 0, 10, 20, 7)"));
    const QString target = QDir(sites.path()).filePath(QStringLiteral("t.qzd"));
    run.ConvTargetDb = files::CopyTemplate(target);
    ASSERT_TRUE(run.ConvTargetDb);
    EXPECT_EQ(CopyTableRows(run, 714), 1);
    run.ConvTargetDb.reset();
    run.ConvSourceDb.reset();
    EXPECT_EQ(rows(target, QStringLiteral("SELECT entry_no, digit_count, incom_digit, dest_value, dest_port1, "
                                          "dest_port2 FROM [714]")),
              (QVector<QVariantList>{{40, 10, QVariant(), 20, -32768, 7}}));
}

TEST_F(ConvertRun, ReplacingAnExistingTargetOnYes)
{
    const QString target = QDir(sites.path()).filePath(QStringLiteral("b.qzd"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    int asked = 0;
    const ConvResult r = RunConversion(run, QStringLiteral("b"), [&] { ++asked; return true; });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(r.success);
    auto t = db::Database::open(target);
    EXPECT_TRUE(t->tableExists(QStringLiteral("724")));
}

// The run opens its source through the same guards as the window: a source
// that changed into one they refuse since it was accepted is not converted,
// no target is left, and the source keeps its bytes.
TEST_F(ConvertRun, TheRunRefusesASourceTheGuardsRefuse)
{
    app::ScopedState st;
    st->LangDb = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("LangTable.mdb")));
    st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    const struct {
        const char *what;
        const char *sql;
        QString reason;
    } cases[] = {
        {"a view named like a program table",
         "DROP TABLE [101]; CREATE VIEW [101] AS SELECT 0 AS port_no, '1234' AS pass_code",
         app::GetLangText(32256) + QStringLiteral("\n101")},
        {"a port past the last of its model", "INSERT INTO [724] (port_no, device) VALUES (1300, 1)",
         app::GetLangText(kTextPortsPastModel).arg(1300).arg(QStringLiteral("Zentra500L")).arg(1263)},
        // A table laid out as the target's is copied whole, without its
        // checks: the row must not get past the source check.
        {"a row its table's checks refuse",
         "PRAGMA ignore_check_constraints = 1; UPDATE [724] SET tenant1_no = '123456789' WHERE port_no = 119",
         app::GetLangText(32255) + QStringLiteral("\nCHECK constraint failed in 724")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString spoiled = QDir(sites.path()).filePath(QStringLiteral("spoiled%1.qzd").arg(&c - cases));
        ASSERT_TRUE(QFile::copy(source, spoiled));
        {
            auto d = db::Database::open(spoiled);
            for (const QString &statement : QString::fromLatin1(c.sql).split(u';'))
                d->execute(statement);
        }
        resetRun();
        run.ConvSourcePath = spoiled;
        const QByteArray before = test::FileBytes(spoiled);
        const ConvResult r = RunConversion(run, QStringLiteral("b"), {});
        EXPECT_EQ(test::FileBytes(spoiled), before);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.messageId, kTextConvFailed);
        EXPECT_TRUE(r.failures.contains(c.reason)) << r.failures.join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(sites.path()).filePath(QStringLiteral("b.qzd"))));
        EXPECT_TRUE(QDir(sites.path()).entryList({QStringLiteral("*.convtmp*")}).isEmpty());
    }
}

// What a killed conversion left beside its source (its temporary target and
// that target's journal) goes at the next start of a conversion in that
// folder and at the next open of a file there; the temporary target of a
// tool still running stays.
TEST_F(ConvertRun, LeftoversOfAKilledConversionGoAtTheNextStartOrOpen)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ended.waitForFinished();
    const QString ours = QFileInfo(files::ConversionTempPathFor(QDir(sites.path()).filePath(QStringLiteral("x.qzd"))))
                             .fileName();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString theirs = QString(ours).replace(u'-' + pid + u'-', u'-' + QString::number(endedPid) + u'-');
    ASSERT_NE(ours, theirs);
    const auto leave = [&](const QStringList &names) {
        for (const QString &name : names) {
            QFile f(QDir(sites.path()).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        }
    };
    const auto exists = [&](const QString &name) { return QFileInfo::exists(QDir(sites.path()).filePath(name)); };

    leave({theirs, theirs + QStringLiteral("-journal"), ours});
    ASSERT_TRUE(RunConversion(run, QStringLiteral("b"), {}).success);
    EXPECT_FALSE(exists(theirs));
    EXPECT_FALSE(exists(theirs + QStringLiteral("-journal")));
    EXPECT_TRUE(exists(ours));

    leave({theirs, theirs + QStringLiteral("-journal")});
    EXPECT_TRUE(files::OpenSiteFileForCheck(source));
    EXPECT_FALSE(exists(theirs));
    EXPECT_FALSE(exists(theirs + QStringLiteral("-journal")));
    EXPECT_TRUE(exists(ours));
}

} // namespace

namespace {

// The conversion's target, a name typed into its window, passes the one
// check of a file the user names for writing: the open site file under
// another name, a link to it or to its lock, a folder are refused in words
// and nothing changes; a link to another site file and a dangling link are
// replaced by the target, after the question, and what they led to stays.
TEST_F(ConvertRun, EachTargetNameIsUsedAsTypedOrRefusedInWords)
{
    app::ScopedState st;
    st->LangDb = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("LangTable.mdb")));
    st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    const QDir dir(sites.path());
    const QString open = dir.filePath(QStringLiteral("open.qzd"));
    const QString other = dir.filePath(QStringLiteral("other.qzd"));
    ASSERT_TRUE(files::CopyTemplate(open));
    ASSERT_TRUE(files::CopyTemplate(other));
    ASSERT_EQ(::link(QFile::encodeName(open).constData(), QFile::encodeName(dir.filePath(QStringLiteral("hard.qzd"))).constData()), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("open.qzd"), dir.filePath(QStringLiteral("lopen.qzd"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("open.qzd.lock"), dir.filePath(QStringLiteral("llock.qzd"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("other.qzd"), dir.filePath(QStringLiteral("lother.qzd"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.qzd"), dir.filePath(QStringLiteral("dangling.qzd"))));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("dir.qzd")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.qzd"))).constData(), 0600), 0);
    // A site file another tool holds open: a second process of the tool's.
    const QString held = dir.filePath(QStringLiteral("held.qzd"));
    ASSERT_TRUE(files::CopyTemplate(held));
    QProcess holder;
    holder.start(QStringLiteral(DRAVIN_CRASH_CHILD), {QStringLiteral("hold"), held});
    ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    const QByteArray heldBytes = test::FileBytes(held);
    st->ProgramDb = files::OpenSiteFile(open);
    const QByteArray openBytes = test::FileBytes(open), otherBytes = test::FileBytes(other);
    // What stands under each name of the folder but the run's log.
    const auto entries = [&dir] {
        QMap<QString, QByteArray> out;
        for (const QFileInfo &f : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (f.fileName() == QLatin1String("ResultConv.log"))
                continue;
            out.insert(f.fileName(), f.isSymLink() ? "link:" + QFile::encodeName(f.symLinkTarget())
                                     : f.isFile()  ? test::FileBytes(f.filePath())
                                                   : QByteArray("other"));
        }
        return out;
    };
    const struct {
        QString name;
        bool used;
    } cases[] = {
        {QStringLiteral("open"), false},   {QStringLiteral("hard"), false},     {QStringLiteral("lopen"), false},
        {QStringLiteral("llock"), false},  {QStringLiteral("dir"), false},      {QStringLiteral("fifo"), false},
        {QStringLiteral("held"), false},   {QStringLiteral("lother"), true},    {QStringLiteral("dangling"), true},
        {QStringLiteral("new"), true},
        // The longest name whose lock and journal fit beside it, and one
        // as long as the folder takes, which leaves them no room.
        {QString(247 - 4, u'n'), true},    {QString(255 - 4, u'm'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        resetRun();
        const QString path = dir.filePath(c.name + QStringLiteral(".qzd"));
        const bool existed = QFileInfo(path).isSymLink() || QFileInfo::exists(path);
        QMap<QString, QByteArray> before = entries();
        int asked = 0;
        const ConvResult r = RunConversion(run, c.name, [&] { ++asked; return true; });
        QMap<QString, QByteArray> after = entries();
        EXPECT_EQ(r.success, c.used);
        if (c.used) {
            EXPECT_EQ(asked, existed ? 1 : 0);
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_TRUE(test::FileBytes(path).startsWith("SQLite format 3"));
            before.remove(QFileInfo(path).fileName());
            after.remove(QFileInfo(path).fileName());
        } else {
            EXPECT_EQ(asked, 0);
            EXPECT_NE(r.messageId, 0);
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(test::FileBytes(open), openBytes);
        EXPECT_EQ(test::FileBytes(other), otherBytes);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.qzd"))));
        EXPECT_EQ(test::FileBytes(held), heldBytes);
    }
    st->ProgramDb.reset();
    holder.kill();
    holder.waitForFinished();
}

} // namespace

namespace {

// A source of the current version as a release writes it (the current form,
// not this build's template), in UTF-8 and in UTF-16 as another program may
// write it: each converts with every row of its ports and pass codes in the
// columns of their names, its bytes as they were and nothing left beside it.
// The run attaches its private copy of the source to the target, which the
// engine allows only between files of one text encoding: the copy of a
// source in UTF-16 is written in UTF-8 first, so that a source holding a
// row its table's checks refuse is refused as damaged in either encoding,
// no target left.
TEST_F(ConvertRun, ACurrentSourceInEitherTextEncodingConvertsWithEveryRow)
{
    app::ScopedState st;
    st->LangDb = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("LangTable.mdb")));
    st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    const QString folderPath = QDir(sites.path()).filePath(QStringLiteral("own"));
    for (const auto &[utf16, spoiled] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::string(utf16 ? "UTF-16" : "UTF-8") + (spoiled ? ", a row its checks refuse" : ""));
        QDir(folderPath).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folderPath));
        const QString own = test::MakeCurrentSiteFile(folderPath);
        ASSERT_FALSE(own.isEmpty());
        {
            auto d = db::Database::open(own);
            d->execute(QStringLiteral("DELETE FROM [724]"));
            d->execute(QStringLiteral("DELETE FROM [101]"));
            d->execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES "
                                      "(119, 1, NULL, NULL), (130, 1, NULL, '2001'), (200, 1, '201', '')"));
            d->execute(QStringLiteral("INSERT INTO [101] (port_no, pass_code) VALUES (0, '1234'), (1, NULL)"));
            if (utf16)
                test::rewriteInUtf16(*d);
        }
        if (spoiled) {
            auto d = db::Database::open(own);
            d->execute(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
            d->execute(QStringLiteral("UPDATE [724] SET tenant1_no = '123456789' WHERE port_no = 119"));
        }
        {
            auto d = db::Database::open(own, db::Database::OpenMode::ReadOnly);
            ASSERT_EQ(d->scalar(QStringLiteral("PRAGMA encoding")).toString(),
                      utf16 ? QStringLiteral("UTF-16le") : QStringLiteral("UTF-8"));
        }
        const QByteArray before = test::FileBytes(own);
        resetRun();
        run.ConvSourcePath = own;
        const QString target = QDir(sites.path()).filePath(QStringLiteral("b.qzd"));
        QFile::remove(target);
        const ConvResult r = RunConversion(run, QStringLiteral("b"), {});
        EXPECT_EQ(test::FileBytes(own), before);
        EXPECT_EQ(QDir(folderPath).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site.qzd")});
        if (spoiled) {
            EXPECT_FALSE(r.success);
            EXPECT_EQ(r.messageId, kTextConvFailed);
            EXPECT_EQ(r.failures, QStringList{app::GetLangText(32255) + QStringLiteral("\nCHECK constraint failed in 724")})
                << r.failures.join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
            continue;
        }
        EXPECT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
        EXPECT_EQ(r.messageId, kTextConverted);
        ASSERT_TRUE(QFileInfo::exists(target));
        EXPECT_EQ(rows(target, QStringLiteral("SELECT port_no, device, tenant1_no, tenant2_no FROM [724] "
                                              "ORDER BY port_no")),
                  (QVector<QVariantList>{{119, 1, QVariant(), QVariant()},
                                         {130, 1, QVariant(), QStringLiteral("2001")},
                                         {200, 1, QStringLiteral("201"), QString()}}));
        EXPECT_EQ(rows(target, QStringLiteral("SELECT port_no, pass_code FROM [101] ORDER BY port_no")),
                  (QVector<QVariantList>{{0, QStringLiteral("1234")}, {1, QVariant()}}));
    }
}

} // namespace
