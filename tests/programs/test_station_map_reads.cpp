// Table 724 is read once while the file is unchanged: the sheets, selectors
// and port lists share one read, and every kind of change to the file (the
// tool's own saves and writes, a rolled-back save, changes and rollbacks
// made through the engine directly, another connection or program, a stored
// download reply, another file in the same place) is seen by the next
// sheet, which shows what a fresh connection to the file shows.
//
// What keeps the shared read in step, and the changes that fail when it is
// taken out: the count of the file's changes (a row written and the table
// made anew by the engine on the tool's connection); the read begun before
// the count is taken (another connection, another program); nothing kept or
// given inside a write transaction (the changes rolled back by the engine,
// the writes and the table put in place inside a save).  A write to another
// table whose trigger changes 724 is seen because the count is the whole
// file's, not one table's.  The read lives with its connection: a file
// opened in place of another starts without one.
#include "programs/dispatch.h"
#include "sheet/kit/context.h"
#include "sheet/selectors.h"
#include "sheet/sheetsite.h"
#include "transfer/storetable.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>

using namespace dravin;
using dravin::test::AddRows;
using dravin::test::SheetSite;

namespace {

// Ports 0 to 9 of a station kind of every sheet below, numbered 200 + port
// in tenant 1 and 500 + port in tenant 2.
void addPorts(db::Database &program)
{
    QString rows;
    for (int p = 0; p < 10; ++p)
        rows += QStringLiteral("%1|19|%2|%3\n").arg(p).arg(200 + p).arg(500 + p);
    AddRows(program, QStringLiteral("724"), rows);
}

// The statements that read table 724 whole.
int wholeReads(const test::StatementTrace &trace)
{
    const QString query = sheet::kit::PortMapQuery();
    return trace.count(query) + trace.count(query + QStringLiteral(" ORDER BY port_no"));
}

// The program connection opened again, as when the tool opens the file.
void reopen(SheetSite &site)
{
    const QString path = site.program().path();
    site.st->ProgramDb.reset();
    site.st->ProgramDb = db::Database::open(path);
}

// Sheets whose set-up or fill reads table 724: port lists by device kind
// (selectors of stations, port rows, listed-port flags), look-ups of
// stations by port and of ports by station, the port and device map.
const int16_t kMapSheets[] = {433, 117, 118, 304, 314, 100, 410, 606, 735, 724};

TEST(StationMapReads, AnOpenReadsTheMapOnceAndTheNextSheetsNotAgain)
{
    SheetSite site{38};
    addPorts(site.program());
    for (const int16_t mmc : kMapSheets) {
        SCOPED_TRACE(mmc);
        // A first open on a fresh connection: one read at most.
        reopen(site);
        test::StatementTrace trace(site.program());
        sheet::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_LE(wholeReads(trace), 1);
    }
    // One sheet has read it: every other one opened next on the file as it
    // is reads none, each sheet of them again neither.
    reopen(site);
    sheet::SheetSelection first{kMapSheets[0], 0, 0};
    programs::BuildSheet(site.env, first);
    test::StatementTrace trace(site.program());
    for (int pass = 0; pass < 2; ++pass)
        for (const int16_t mmc : kMapSheets) {
            sheet::SheetSelection next{mmc, 0, 0};
            programs::BuildSheet(site.env, next);
            EXPECT_EQ(wholeReads(trace), 0) << mmc;
            trace.clear();
        }
    // The sheets did show the ports: the map was there to read.
    sheet::SheetSelection sel{606, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_TRUE(SheetSite::column(site.grdForm, 1).contains(QStringLiteral("203")));
}

// The set-up of the port and device map and the fill of each of its groups,
// run again on the unchanged file, read the table no more.
TEST(StationMapReads, TheMapSheetsGroupsAreFilledWithoutReadingTheTableAgain)
{
    SheetSite site{38};
    addPorts(site.program());
    sheet::SheetSelection sel{724, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int groups = site.env.cboGroup.listCount();
    ASSERT_GT(groups, 1);
    test::StatementTrace trace(site.program());
    for (int pass = 0; pass < 2; ++pass) {
        sheet::SetGroupCombo(site.env, sel);
        for (int16_t g = 0; g < groups; ++g) {
            sel.group = g;
            programs::SetDataForEachMMC(site.env, sel);
        }
    }
    EXPECT_EQ(wholeReads(trace), 0);
    ASSERT_GT(site.env.portMap.size(), 3u);
    EXPECT_EQ(site.env.portMap[3].tenant1No, QStringLiteral("203"));
}

// What the sheets show of table 724: the shared index's station of port 3
// in both tenants, the stations a selector lists, the port and device map's
// entry of port 3 and the rows of a sheet of port rows.
struct Shown {
    QString station;
    QString station2;
    QStringList selector;
    QString mapEntry;
    QStringList rows;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << "{" << s.station.toStdString() << " / " << s.station2.toStdString() << ", selector "
        << s.selector.join(u',').toStdString() << ", map " << s.mapEntry.toStdString() << ", rows "
        << s.rows.join(u',').toStdString() << "}";
}

Shown shownNow(SheetSite &site)
{
    Shown s;
    sheet::kit::Try([&] {
        const auto index = sheet::kit::StationsOf(site.program());
        s.station = index->stationOf(3, 0);
        s.station2 = index->stationOf(3, 1);
    });
    sheet::kit::Try([&] { s.selector = sheet::StationsOfKinds({19}, 0); });
    sheet::SheetSelection map{724, 0, 0};
    sheet::SetGroupCombo(site.env, map);
    if (site.env.portMap.size() > 3)
        s.mapEntry = site.env.portMap[3].tenant1No;
    sheet::SheetSelection rows{606, 0, 0};
    programs::BuildSheet(site.env, rows);
    s.rows = SheetSite::column(site.grdForm, 1);
    return s;
}

// The same on a connection of its own, opened now: what the file holds.
Shown shownFresh(SheetSite &site)
{
    std::unique_ptr<db::Database> kept = std::move(site.st->ProgramDb);
    site.st->ProgramDb = db::Database::open(kept->path());
    const Shown s = shownNow(site);
    site.st->ProgramDb = std::move(kept);
    return s;
}

void setPort3(db::Database &program, const QString &station)
{
    program.execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = 3"), {station});
}

void engineExec(db::Database &program, const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(program.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString text = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw std::runtime_error(text.toStdString());
}

// Table 724 made anew with port 3 numbered 7777.
const QString kRebuilt = QStringLiteral(
    "ALTER TABLE [724] RENAME TO old724; "
    "CREATE TABLE [724] AS SELECT port_no, device, "
    "CASE WHEN port_no = 3 THEN '7777' ELSE tenant1_no END AS tenant1_no, tenant2_no FROM old724; "
    "DROP TABLE old724");

struct Change {
    const char *name;
    QString station;   // port 3's number in tenant 1 after the change
    std::function<void(SheetSite &)> apply;
};

TEST(StationMapReads, EveryKindOfChangeIsShownByTheNextSheet)
{
    const Change changes[] = {
        {"the port and device map's own save", QStringLiteral("7777"),
         [](SheetSite &site) {
             sheet::SheetSelection sel{724, 0, 0};
             ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
             site.env.portMap[3].tenant1No = QStringLiteral("7777");
             ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
         }},
        {"a write through the tool's connection", QStringLiteral("7777"),
         [](SheetSite &site) { setPort3(site.program(), QStringLiteral("7777")); }},
        {"a save that read the map after its write and committed", QStringLiteral("7777"),
         [](SheetSite &site) {
             ASSERT_TRUE(sheet::kit::RunSave(site.program(), 724, [&] {
                 setPort3(site.program(), QStringLiteral("7777"));
                 EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("7777"));
             }));
         }},
        {"a save that read the map after its write and failed", QStringLiteral("203"),
         [](SheetSite &site) {
             EXPECT_FALSE(sheet::kit::RunSave(site.program(), 724, [&] {
                 setPort3(site.program(), QStringLiteral("9999"));
                 EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("9999"));
                 EXPECT_EQ(sheet::StationIndexOf(site.program())->stationOf(3, 0), QStringLiteral("9999"));
                 throw db::DbError(3000, QStringLiteral("refused"));
             }));
         }},
        {"a row written by the engine directly inside a save, the map read before and after it",
         QStringLiteral("7777"),
         [](SheetSite &site) {
             ASSERT_TRUE(sheet::kit::RunSave(site.program(), 724, [&] {
                 EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("203"));
                 engineExec(site.program(), QStringLiteral("UPDATE [724] SET tenant1_no = '7777' WHERE port_no = 3"));
                 EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("7777"));
             }));
         }},
        {"a change rolled back by the engine to a savepoint, the map read before the rollback", QStringLiteral("203"),
         [](SheetSite &site) {
             engineExec(site.program(),
                        QStringLiteral("SAVEPOINT a; UPDATE [724] SET tenant1_no = '9999' WHERE port_no = 3"));
             EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("9999"));
             engineExec(site.program(), QStringLiteral("ROLLBACK TO a; RELEASE a"));
         }},
        {"a transaction rolled back by the engine, the map read before the rollback", QStringLiteral("203"),
         [](SheetSite &site) {
             engineExec(site.program(), QStringLiteral("BEGIN; UPDATE [724] SET tenant1_no = '9999' WHERE port_no = 3"));
             EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("9999"));
             engineExec(site.program(), QStringLiteral("ROLLBACK"));
         }},
        {"the table put in place anew by the engine inside a save, no row changed, the map read before and after",
         QStringLiteral("7777"),
         [](SheetSite &site) {
             engineExec(site.program(), QStringLiteral("CREATE TABLE spare AS SELECT port_no, device, "
                                                       "CASE WHEN port_no = 3 THEN '7777' ELSE tenant1_no END "
                                                       "AS tenant1_no, tenant2_no FROM [724]"));
             ASSERT_TRUE(sheet::kit::RunSave(site.program(), 724, [&] {
                 EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("203"));
                 engineExec(site.program(), QStringLiteral("DROP TABLE [724]; ALTER TABLE spare RENAME TO [724]"));
                 EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("7777"));
             }));
         }},
        {"another table written through the tool's connection, a trigger of the engine renumbering port 3",
         QStringLiteral("7777"),
         [](SheetSite &site) {
             engineExec(site.program(), QStringLiteral("CREATE TRIGGER renumber AFTER INSERT ON [300] BEGIN "
                                                       "UPDATE [724] SET tenant1_no = '7777' WHERE port_no = 3; END"));
             // The map read again after the trigger was made: only the
             // row below changes it.
             EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("203"));
             AddRows(site.program(), QStringLiteral("300"), QStringLiteral("3|1\n"));
         }},
        {"a row written by the engine directly on the tool's connection", QStringLiteral("7777"),
         [](SheetSite &site) {
             engineExec(site.program(), QStringLiteral("UPDATE [724] SET tenant1_no = '7777' WHERE port_no = 3"));
         }},
        {"the table made anew through the tool's connection", QStringLiteral("7777"),
         [](SheetSite &site) {
             for (const QString &sql : kRebuilt.split(QStringLiteral("; ")))
                 site.program().execute(sql);
         }},
        {"the table made anew by the engine directly on the tool's connection", QStringLiteral("7777"),
         [](SheetSite &site) { engineExec(site.program(), kRebuilt); }},
        {"the table dropped", QString(),
         [](SheetSite &site) { site.program().dropTable(QStringLiteral("724")); }},
        {"another connection of the tool", QStringLiteral("7777"),
         [](SheetSite &site) { setPort3(*db::Database::open(site.program().path()), QStringLiteral("7777")); }},
        {"another program", QStringLiteral("7777"),
         [](SheetSite &site) {
             QProcess child;
             child.start(QStringLiteral(DRAVIN_CRASH_CHILD),
                         {QStringLiteral("foreignonce"), site.program().path(),
                          QStringLiteral("UPDATE [724] SET tenant1_no = '7777' WHERE port_no = 3")});
             ASSERT_TRUE(child.waitForFinished(30000));
             ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
         }},
        {"a stored download reply", QStringLiteral("7777"),
         [](SheetSite &site) {
             // Records of port (a word), tenant 1's and tenant 2's number
             // (four bytes each): the ports as before, port 3 renumbered.
             QByteArray rx;
             for (int p = 0; p < 10; ++p) {
                 rx += char(0);
                 rx += char(p);
                 rx += p == 3 ? QByteArray("7777") : QByteArray::number(200 + p) + ' ';
                 rx += QByteArray::number(500 + p) + ' ';
             }
             site.st->RxData = rx;
             ASSERT_EQ(transfer::StoreRxMmcData(118, int32_t(rx.size())), transfer::StoreOutcome::Stored);
         }},
        {"the file closed and another opened in its place", QStringLiteral("7777"),
         [](SheetSite &site) {
             const QString path = site.program().path();
             const QString other = path + QStringLiteral(".other");
             QFile::remove(other);
             ASSERT_TRUE(QFile::copy(path, other));
             setPort3(*db::Database::open(other), QStringLiteral("7777"));
             site.st->ProgramDb.reset();
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(other, path));
             site.st->ProgramDb = db::Database::open(path);
         }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        addPorts(site.program());
        // The sheets have read the map before the change.
        const Shown before = shownNow(site);
        ASSERT_EQ(before.station, QStringLiteral("203"));
        ASSERT_EQ(before.mapEntry, QStringLiteral("203"));
        ASSERT_TRUE(before.selector.contains(QStringLiteral("203")));
        ASSERT_TRUE(before.rows.contains(QStringLiteral("203")));
        c.apply(site);
        // The file holds the change, and the sheets show the file.
        const Shown fresh = shownFresh(site);
        EXPECT_EQ(fresh.station, c.station);
        EXPECT_EQ(shownNow(site), fresh);
    }
}

// The port and device map takes the shared read of table 724 only where
// each port has one row; a table from outside whose ports repeat, lie past
// 16 bits or are not whole numbers gives the map the rows in port order, the
// last row of a port winning, as ever.
TEST(StationMapReads, TheMapTakesTheRowsInPortOrderWhereAPortIsNotPlain)
{
    struct Case {
        const char *name;
        const char *rows;   // values of port_no, device, tenant1_no, tenant2_no
        int port;
        const char *station;   // the map's tenant-1 number of `port`; null: the last such row in port order
    };
    const Case cases[] = {
        {"each port once", "(3, 19, '203', NULL), (4, 19, '204', NULL)", 3, "203"},
        {"a port past 16 bits that is the same port in 16", "(3, 19, '203', NULL), (65539, 19, '999', NULL)", 3,
         "203"},
        {"a port past 16 bits first", "(65539, 19, '999', NULL), (3, 19, '203', NULL)", 3, "203"},
        {"a port given twice", "(3, 19, '111', NULL), (4, 19, '204', NULL), (3, 19, '222', NULL)", 3, nullptr},
        {"a port stored as a text", "(0, 19, '200', NULL), ('abc', 19, '888', NULL)", 0, "888"},
        {"a Null port", "(NULL, 19, '777', NULL), (3, 19, '203', NULL)", 3, "203"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        // A table without the key and without the checks of its fields.
        test::RebuildTable(site.program(), QStringLiteral("724"), [](db::TableDef &def) { def.primaryKey.clear(); });
        engineExec(site.program(), QStringLiteral("PRAGMA ignore_check_constraints = 1; INSERT INTO [724] "
                                                  "(port_no, device, tenant1_no, tenant2_no) VALUES %1; "
                                                  "PRAGMA ignore_check_constraints = 0")
                                       .arg(QLatin1String(c.rows)));
        QString expected = c.station ? QString::fromLatin1(c.station) : QString();
        if (!c.station) {
            db::RowReader rows(site.program(), QStringLiteral("SELECT port_no, tenant1_no FROM [724] ORDER BY port_no"));
            while (rows.next())
                if (!rows.isNull(0) && rows.toInt(0) == c.port)
                    expected = rows.toString(1);
        }
        // Twice: as read for the map, and from the read the sheets share.
        for (int pass = 0; pass < 2; ++pass) {
            sheet::SheetSelection sel{724, 0, 0};
            ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
            ASSERT_GT(site.env.portMap.size(), size_t(c.port));
            EXPECT_EQ(site.env.portMap[size_t(c.port)].tenant1No, expected) << pass;
        }
    }
}

} // namespace
