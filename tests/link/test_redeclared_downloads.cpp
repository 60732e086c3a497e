// Downloads into files of the current form whose column another program
// declared anew (the ways of files/redeclarations.h).  A file that File >
// Open takes gets, from a download of every message of that table, what a
// file of the template's declarations gets, field for field; or the run
// stops at one of them naming the table, which keeps its rows.
#include "bulkfixture.h"
#include "files/redeclarations.h"

#include "files/sitefiles.h"
#include "support/shares.h"
#include "transfer/comparequeries.h"

#include <QFile>
#include <QMap>

#include <cstdio>

using namespace dravin;
using namespace dravin::test;
using link::LoadMessage;

namespace {

// The re-declarations run in shares (the k-th of every kShares tables), a
// test each, so that each ends in a small part of a test's time limit.
constexpr int kShares = 4;

class OlderAndRedeclaredFiles : public BulkFixture, public ::testing::WithParamInterface<int> {};

// By default each table the download writes has one of its columns
// declared anew in one way (a column and a way that turn with the table;
// another name of the same type where a column of the table has one: the
// files that open are those);
// DRAVIN_EVERY_REDECLARATION=1 declares every column of every such table
// in every way.  Each file is compared with a copy of the same file
// without the new declaration that took the same messages.
TEST_P(OlderAndRedeclaredFiles, EachDownloadStoresEveryFieldOrStopsNamingTheTable)
{
    const int share = GetParam();
    const bool every = qEnvironmentVariableIntValue("DRAVIN_EVERY_REDECLARATION") == 1;
    const QString base = newSite(QStringLiteral("base"));
    st->ProgramDb.reset();

    // The messages of the whole site, by the table they write.
    QMap<QString, QVector<LoadMessage>> byTable;
    for (const LoadMessage &m : link::BuildDownloadList(allItems(2)))
        if (const int16_t table = transfer::GetMmcNoOfMsgId(m.msgId); table != 0)
            byTable[QString::number(table)].append(m);
    ASSERT_GT(byTable.size(), 20);

    struct Column {
        QString name;
        QString declared;
    };
    QMap<QString, QVector<Column>> columns;
    {
        auto file = db::Database::open(base, db::Database::OpenMode::ReadOnly);
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            if (!file->tableExists(it.key()))
                continue;
            db::RowReader r(*file, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"),
                            {it.key()});
            while (r.next())
                columns[it.key()].append({r.toString(0), r.toString(1)});
        }
    }
    ASSERT_FALSE(columns.isEmpty());

    struct Case {
        QString table;
        Column column;
        Redeclaration how;
    };
    std::vector<Case> cases;
    const auto sameTypeWays = [](const QString &declared) {
        std::vector<Redeclaration> out;
        for (const Redeclaration &way : RedeclarationsOf(declared))
            if (qstrcmp(way.way, "another name") == 0)
                out.push_back(way);
        return out;
    };
    int turn = 0, tables = 0;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++turn) {
        if (turn % kShares != share)
            continue;
        ++tables;
        if (every) {
            for (const Column &column : *it)
                for (const Redeclaration &way : RedeclarationsOf(column.declared))
                    cases.push_back({it.key(), column, way});
            continue;
        }
        // One column that turns with the table, among those of a type that
        // has another name where there are such columns.
        QVector<Column> named;
        for (const Column &column : *it)
            if (!sameTypeWays(column.declared).empty())
                named << column;
        const QVector<Column> &from = named.isEmpty() ? *it : named;
        const Column &column = from[turn % from.size()];
        std::vector<Redeclaration> ways = sameTypeWays(column.declared);
        if (ways.empty())
            ways = RedeclarationsOf(column.declared);
        cases.push_back({it.key(), column, ways[size_t(turn / from.size()) % ways.size()]});
    }
    ASSERT_FALSE(cases.empty());

    // What each table gets from its messages in a file of the template's
    // declarations.
    QMap<QString, QStringList> wanted;
    const QString plain = tmp.filePath(QStringLiteral("plain.qzd"));
    const QString path = tmp.filePath(QStringLiteral("redeclared.qzd"));
    int built = 0, refused = 0, opened = 0, stored = 0, stopped = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 %3 -> %4 (%5)")
                         .arg(c.table, c.column.name, c.column.declared, c.how.declared, QLatin1String(c.how.way))
                         .toStdString());
        const QVector<LoadMessage> &list = byTable[c.table];
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(base, path));
        try {
            auto file = db::Database::open(path);
            RedeclareColumns(*file, c.table, {{c.column.name, c.how.declared}});
        } catch (const db::DbError &e) {
            ADD_FAILURE() << "could not build the file: " << e.text().toStdString();
            continue;
        }
        ++built;
        if (!files::FileIsOwnSystem(path)) {
            ++refused;
            continue;
        }
        ++opened;
        if (!wanted.contains(c.table)) {
            QFile::remove(plain);
            ASSERT_TRUE(QFile::copy(base, plain));
            const link::BulkRun run = downloadInto(plain, list);
            ASSERT_TRUE(run.finished) << link::RunReport(run).toStdString();
            wanted.insert(c.table, tableRows(plain, c.table));
        }
        const QStringList before = tableRows(path, c.table);
        const link::BulkRun run = downloadInto(path, list);
        if (run.finished && run.error.isEmpty()) {
            ++stored;
            EXPECT_EQ(tableRows(path, c.table), wanted.value(c.table));
        } else {
            ++stopped;
            EXPECT_EQ(run.error, app::GetLangText(32298).arg(c.table)) << link::RunReport(run).toStdString();
            EXPECT_EQ(tableRows(path, c.table), before);
        }
    }
    std::printf("[ redeclared downloads ] share %d of %d: %zu re-declarations over %d tables: %d files built, %d refused at open, "
                "%d opened (%d tables): %d stored every field, %d stopped naming the table%s\n",
                share + 1, kShares, cases.size(), tables, built, refused, opened, int(wanted.size()), stored, stopped,
                every ? "" : " (a sample: DRAVIN_EVERY_REDECLARATION=1 for all)");
    EXPECT_EQ(built, int(cases.size()));
    EXPECT_EQ(refused + opened, built);
    EXPECT_GT(opened, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, OlderAndRedeclaredFiles, ::testing::Range(0, kShares), test::ShareNames(kShares));

} // namespace
