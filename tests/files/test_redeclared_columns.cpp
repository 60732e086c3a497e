// What the tool reads from a table's declaration: the type and width of
// each column.  A file of the current form whose column another program
// declared anew is refused at File > Open naming the table, the file as it
// was, or it opens and every sheet saved with no edit leaves every row as
// it was; every file the tool writes itself passes the same check.  And
// the sheets of table 724 on files that hold what their declarations do
// not allow: a station number longer than its column's width stays as
// stored when the sheet is saved without an edit, and a port number its
// column cannot hold stops the save naming the table.
#include "files/unchangedsaves.h"
#include "support/shares.h"

#include "files/fileinfo.h"
#include "files/oldersitefile.h"
#include "files/redeclarations.h"
#include "files/newfile.h"
#include "files/sitefiles.h"
#include "files/siteguard.h"
#include "files/sitetables.h"
#include "files/versionup.h"
#include "platform/db/dbtext.h"
#include "platform/system/paths.h"
#include "programs/dispatch.h"
#include "sheet/kit/context.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

QString text(int id) { return app::GetLangText(static_cast<int16_t>(id)); }

// Every table of a file, as rows.
QMap<QString, QStringList> tablesOf(SheetSite &site, const QString &path)
{
    auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    QMap<QString, QStringList> out;
    for (const QString &table : file->tableNames())
        out.insert(table, site.rowsOf(*file, table));
    return out;
}

// The property over every table of the current form: each column declared
// anew in each way.  A file so made is refused at File > Open naming its
// table, byte for byte as it was, or it opens, and then every sheet saved
// with no edit changes no row of any table.  By default every fourth table
// has one of its columns declared anew in one way (a column and a way that
// turn with the table), table 724 every column in every way, and the
// sheets are saved on the first file of 724 that opens and the first of
// another table; DRAVIN_EVERY_REDECLARATION=1 declares every column of
// every table in every way and saves the sheets on every file that opens.
// It runs in two shares, a test each: table 724, and the other tables.
constexpr int kRedeclaredShares = 2;

class RedeclaredShares : public ::testing::TestWithParam<int> {};

TEST_P(RedeclaredShares, EachFileIsRefusedNamingItsTableOrItsSheetsSaveUnchanged)
{
    const int share = GetParam();
    const bool every = qEnvironmentVariableIntValue("DRAVIN_EVERY_REDECLARATION") == 1;
    SheetSite site{38};
    ScopedProgramFolder folder;
    const QString base = site.dir.filePath(QStringLiteral("base.qzd"));
    const std::vector<int16_t> sheets = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_GT(sheets.size(), 100u);
    ASSERT_TRUE(BuildSettledSite(site, base, sheets));
    QString why;
    ASSERT_TRUE(files::FileIsOwnSystem(base, &why)) << why.toStdString();

    // The template's columns, table by table, as declared.
    struct Column {
        QString table;
        QString name;
        QString declared;
    };
    QMap<QString, QVector<Column>> columns;
    {
        auto templ = db::Database::open(files::TemplatePath(), db::Database::OpenMode::ReadOnly);
        for (const QString &table : templ->tableNames()) {
            db::RowReader r(*templ, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
            while (r.next())
                columns[table].append({table, r.toString(0), r.toString(1)});
        }
    }
    ASSERT_GT(columns.size(), 200);

    struct Case {
        Column column;
        Redeclaration how;
    };
    std::vector<Case> cases;
    int turn = 0;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++turn) {
        if ((it.key() == QLatin1String("724")) != (share == 0))
            continue;
        const bool whole = every || it.key() == QLatin1String("724");
        if (!whole && turn % 4 != 0)
            continue;
        for (int c = 0; c < it->size(); ++c) {
            if (!whole && c != (turn / 4) % it->size())
                continue;
            const std::vector<Redeclaration> ways = RedeclarationsOf((*it)[c].declared);
            for (size_t w = 0; w < ways.size(); ++w)
                if (whole || w == size_t(turn / 4 / it->size()) % ways.size())
                    cases.push_back({(*it)[c], ways[w]});
        }
    }

    int built = 0, refused = 0, opened = 0, saved = 0;
    bool saved724 = false, savedAnother = false;
    const QString path = site.dir.filePath(QStringLiteral("redeclared.qzd"));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 %3 -> %4 (%5)")
                         .arg(c.column.table, c.column.name, c.column.declared, c.how.declared,
                              QLatin1String(c.how.way))
                         .toStdString());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(base, path));
        try {
            auto file = db::Database::open(path);
            test::RedeclareColumns(*file, c.column.table, {{c.column.name, c.how.declared}});
        } catch (const db::DbError &e) {
            ADD_FAILURE() << "could not build the file: " << e.text().toStdString();
            continue;
        }
        ++built;
        const QByteArray before = test::FileBytes(path);
        QString refusal;
        if (!files::FileIsOwnSystem(path, &refusal)) {
            ++refused;
            EXPECT_EQ(refusal, text(32288) + u'\n' + c.column.table.toLower());
            EXPECT_EQ(test::FileBytes(path), before);
            continue;
        }
        ++opened;
        bool &sampled = c.column.table == QLatin1String("724") ? saved724 : savedAnother;
        if (!every && sampled)
            continue;
        sampled = true;
        ++saved;
        const auto rows = tablesOf(site, path);
        site.st->ProgramDb = files::OpenSiteFile(path);
        SaveEverySheet(site, sheets);
        site.st->ProgramDb.reset();
        const auto after = tablesOf(site, path);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << "table " << it.key().toStdString();
    }
    std::printf("[ redeclared ] share %d of %d: %zu re-declarations: %d files built, %d refused naming the table, %d opened, "
                "%d of them saved unchanged sheet by sheet%s\n",
                share + 1, kRedeclaredShares, cases.size(), built, refused, opened, saved, every ? "" : " (a sample: DRAVIN_EVERY_REDECLARATION=1 for all)");
    EXPECT_EQ(built, int(cases.size()));
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
    EXPECT_EQ(refused + opened, built);
}

INSTANTIATE_TEST_SUITE_P(RedeclaredColumns, RedeclaredShares, ::testing::Range(0, kRedeclaredShares),
                         test::ShareNames(kRedeclaredShares));

// Every file the tool writes itself passes the open check: a new file, a
// copy by Save As, each older fixture brought up to the current version.
TEST(RedeclaredColumns, EveryFileTheToolWritesPassesTheCheck)
{
    SheetSite site{38};
    ScopedProgramFolder folder;
    const auto unlike = [](const QString &path) { return TableUnlikeTheTemplate(path); };
    int checked = 0;

    const QString made = site.dir.filePath(QStringLiteral("new.qzd"));
    ASSERT_TRUE(files::BuildNewFile(made, QStringLiteral("Korea"), QStringLiteral("1234")));
    QString why;
    EXPECT_TRUE(files::FileIsOwnSystem(made, &why)) << why.toStdString();
    EXPECT_EQ(unlike(made), QString());
    ++checked;

    site.st->ProgramDb = files::OpenSiteFile(made);
    site.st->DbFilePath = made;
    const QString copy = site.dir.filePath(QStringLiteral("copy.qzd"));
    site.dialogs->files.push_back(copy);
    files::SelectDbFile(files::FileItemSaveAs);
    EXPECT_TRUE(site.dialogs->messages.isEmpty()) << site.messages().join(u'\n').toStdString();
    site.st->ProgramDb.reset();
    EXPECT_TRUE(files::FileIsOwnSystem(copy, &why)) << why.toStdString();
    EXPECT_EQ(unlike(copy), QString());
    ++checked;

    for (const int version : kOlderVersions) {
        SCOPED_TRACE(version);
        const QString older = MakeOlderSiteFile(site.dir.path(), files::TemplatePath(), version);
        ASSERT_FALSE(older.isEmpty());
        site.st->DbFilePath = older;
        site.st->DbVersion = int16_t(version);
        site.st->SourceVersion = int16_t(version);
        site.dialogs->messages.clear();
        ASSERT_TRUE(files::VersionUpDatabase(int16_t(version))) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(unlike(older), QString());
        ++checked;
    }
    std::printf("[ written ] %d files the tool wrote passed the check\n", checked);
}

// Table 724 holds station numbers longer than the width its columns
// declare: another program declared them as the tool does but without the
// check of their length, and wrote them.  The sheet shows each cut to that
// width; saved with no edit, it writes nothing over them.
TEST(RedeclaredColumns, AStationNumberPastItsWidthStaysWhenTheSheetIsSavedUnedited)
{
    SheetSite site{38};
    ScopedProgramFolder folder;
    const QString path = site.dir.filePath(QStringLiteral("long.qzd"));
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    {
        auto file = db::Database::open(path);
        test::RedeclareColumns(*file, QStringLiteral("724"), {{QStringLiteral("tenant1_no"), QStringLiteral("TEXT(4)")},
                                                              {QStringLiteral("tenant2_no"), QStringLiteral("TEXT(4)")}});
    }
    QString why;
    ASSERT_TRUE(files::FileIsOwnSystem(path, &why)) << why.toStdString();
    site.st->ProgramDb = files::OpenSiteFile(path);
    db::Database &db = site.program();
    // Saved once, the table has a row for every port of the map.
    programs::SheetSelection sel{724, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    db.execute(QStringLiteral("UPDATE [724] SET tenant1_no = CAST(10000 + port_no AS TEXT), "
                              "tenant2_no = CAST(50000 + port_no AS TEXT) WHERE port_no < 200"));
    const QStringList before = site.rowsOf(db, QStringLiteral("724"), QStringLiteral("port_no"));
    ASSERT_EQ(sheet::kit::StationWidths(db), (std::array<int, 2>{4, 4}));

    programs::BuildSheet(site.env, sel);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList after = site.rowsOf(db, QStringLiteral("724"), QStringLiteral("port_no"));
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].toStdString(), before[i].toStdString());
}

// A port number the column of 724 cannot hold (the file declares port_no
// as a byte; opened here without the open check, which refuses such a
// file): the save stops, and the user is told that table 724 cannot hold a
// value, not that another program holds the file.
TEST(RedeclaredColumns, AValueItsColumnCannotHoldStopsTheSaveNamingTheTable)
{
    SheetSite site{38};
    ScopedProgramFolder folder;
    const QString path = site.dir.filePath(QStringLiteral("byte.qzd"));
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    {
        auto file = db::Database::open(path);
        ASSERT_GT(file->scalar(QStringLiteral("SELECT count(*) FROM [724] WHERE port_no > 255")).toInt(), 0);
        file->execute(QStringLiteral("DELETE FROM [724] WHERE port_no > 255"));
        test::RedeclareColumns(*file, QStringLiteral("724"), {{QStringLiteral("port_no"), QStringLiteral("BYTE")}});
    }
    site.st->ProgramDb = files::OpenSiteFile(path);
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("724"));
    programs::SheetSelection sel{724, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.dialogs->messages.clear();
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    const QString shown = site.messages().join(u'\n');
    EXPECT_TRUE(shown.contains(text(32340).arg(QStringLiteral("724")))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(text(32279))) << shown.toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("724")), before);
}

} // namespace
