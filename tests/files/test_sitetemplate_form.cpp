// The site template holds the site's tables alone: the tables its declarations
// under data/template give (the programs' tables and file_info), none of the
// build's own.  The bookkeeping of the translations stays in the language and
// layout databases, where the language menu reads it.  The site files every
// test of older and current files makes are of their version's own form, not
// copies of the template.
#include "files/oldersitefile.h"
#include "files/sitefiles.h"
#include "platform/db/database.h"
#include "platform/db/dbtext.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;

namespace {

QStringList TablesOf(db::Database &file)
{
    QStringList tables;
    db::RowReader r(file, QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (r.next())
        tables << r.toString(0);
    tables.sort();
    return tables;
}

QStringList DeclaredTables(const QVector<db::TextTable> &tables)
{
    QStringList names;
    for (const db::TextTable &t : tables)
        names << t.def.name.toLower();
    names.sort();
    return names;
}

TEST(SiteTemplate, HoldsTheTablesItsDeclarationsGiveAndNoneOfTheBuildsOwn)
{
    auto templ = db::Database::open(test::builtDbDir() + QStringLiteral("/morvikplus.mdb"),
                                    db::Database::OpenMode::ReadOnly);
    EXPECT_EQ(TablesOf(*templ), DeclaredTables(test::CurrentFormTables()));
    // The language menu reads what the translations lack from the language
    // and layout databases.
    for (const char *name : {"LangTable.mdb", "SheetInfo.mdb"}) {
        auto db = db::Database::open(test::builtDbDir() + u'/' + QLatin1String(name), db::Database::OpenMode::ReadOnly);
        EXPECT_TRUE(db->tableExists(QStringLiteral("translation_status"))) << name;
    }
}

// The build of a database from a folder of declarations with translations
// beside it: one that holds none of the tables the translations fill (a
// program's table and file_info) gets no table besides its own; one that
// holds texts gets the bookkeeping of what each language lacks.
TEST(SiteTemplate, TheBuildAddsNoTableToADatabaseWithoutTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("site"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("texts"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("translations"))));
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("site/p.dbt"), "table 100\ncol port_no integer\ncol name text(8)\nkey port_no\nrows\n1|Yes\nend\n"
                                        "table file_info\ncol System_id byte\ncol passcode text(4)\nrows\n38|\\N\nend\n");
    write(QStringLiteral("texts/t.dbt"), "table lang_table\ncol lang_id integer\ncol english memo\ncol korean memo\n"
                                         "col danish memo\ncol dutch memo\ncol italian memo\ncol spanish memo\n"
                                         "col swedish memo\nkey lang_id\nrows\n1|Yes\nend\n");
    write(QStringLiteral("translations/korean.txt"), "Yes|\xec\x98\x88\n");
    const struct {
        const char *folder;
        QStringList tables;
    } cases[] = {
        {"site", {QStringLiteral("100"), QStringLiteral("file_info")}},
        {"texts", {QStringLiteral("lang_table"), QStringLiteral("translation_status")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString out = dir.filePath(QLatin1String(c.folder) + QStringLiteral(".mdb"));
        db::buildDatabase(out, dir.filePath(QLatin1String(c.folder)));
        auto db = db::Database::open(out, db::Database::OpenMode::ReadOnly);
        EXPECT_EQ(TablesOf(*db), c.tables);
    }
}

// The site files the tests make of each version hold the tables of that
// version's form: the current form's as data/ declares them, an older one's
// with the tables its fixture declares as it declares them and without the
// tables the version-up makes; never a table of the build's own.
TEST(SiteTemplate, TheTestsFilesOfEachVersionHoldTheirFormsTablesAlone)
{
    QTemporaryDir dir;
    for (const int version : {int(files::kCurrentSchemaVersion), 300, 305, 307, 210}) {
        SCOPED_TRACE(version);
        const QString path = version == files::kCurrentSchemaVersion ? test::MakeCurrentSiteFile(dir.path())
                                                                     : test::MakeOlderSiteFile(dir.path(), version);
        ASSERT_FALSE(path.isEmpty());
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        const QStringList tables = TablesOf(*file);
        EXPECT_EQ(tables, DeclaredTables(test::TablesOfVersion(version)));
        EXPECT_FALSE(tables.contains(QStringLiteral("translation_status")));
        EXPECT_GE(file->scalar(QStringLiteral("SELECT count(*) FROM file_info WHERE System_id = 38")).toInt(), 1)
            << "the site's own row";
    }
}

} // namespace
