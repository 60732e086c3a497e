// Table 724 is read once while it is unchanged: the sheets, selectors and
// port lists share one read, and every kind of change to the table (the
// tool's own saves and writes, a rolled-back save, changes and rollbacks
// made through the engine directly, another connection or program, a stored
// download reply, another file in the same place) is seen by the next
// sheet, which shows what a fresh connection to the file shows; the tool's
// saves of other tables leave the read in use.
//
// What keeps the shared read in step, and the changes that fail when it is
// taken out: the rows of 724 the engine reports written on the tool's
// connection (a row written, a trigger of another table writing one), the
// schema version (the table made anew by the engine), the comparison of
// the rows reported with the engine's count of changed rows (the table
// emptied whole, a statement that failed); the data version read once the
// read of the file has begun (another connection, another program);
// nothing kept inside a write transaction, and nothing given there once it
// changed a row (the changes rolled back by the engine, the rows written
// inside a save) or the schema (the table put in place inside a save).  The
// port and device map's own save is a change like any other: the next sheet
// reads the table again, whatever triggers of the engine changed or left
// unwritten in it.  The read lives with its connection: a file opened in
// place of another starts without one.
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/context.h"
#include "sheet/selectors.h"
#include "sheet/sheetsite.h"
#include "transfer/storetable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <utility>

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

// The statements run on a connection that name table 724, each as often as
// it ran.
class MapStatements {
public:
    explicit MapStatements(db::Database &db) : handle_(db.handle())
    {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &MapStatements::seen, this);
    }
    ~MapStatements() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    MapStatements(const MapStatements &) = delete;
    MapStatements &operator=(const MapStatements &) = delete;
    // The statements seen since the last take, and a fresh start.
    QStringList take() { return std::exchange(runs_, {}); }

private:
    static int seen(unsigned, void *self, void *statement, void *)
    {
        static const QRegularExpression table(QStringLiteral(R"(\b(FROM|JOIN|UPDATE|INTO)\s+\[?724\]?(\s|$))"),
                                              QRegularExpression::CaseInsensitiveOption);
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        const QString text = QString::fromUtf8(sql ? sql : "");
        if (table.match(text).hasMatch())
            static_cast<MapStatements *>(self)->runs_ << text;
        return 0;
    }
    sqlite3 *handle_;
    QStringList runs_;
};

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
const int16_t kMapSheets[] = {433, 117, 118, 304, 314, 100, 410, 606, 735, 724,
                               600, 6000, 601, 6011, 603, 6031, 604, 605, 607, 722};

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

// The port and device map saved once as it stands, which gives every port
// of the layout a row: a save after it changes rows and adds none.
void saveMapWithEveryPort(SheetSite &site)
{
    sheet::SheetSelection sel{724, 0, 0};
    ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
}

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
        {"the port and device map's own save, a trigger of the engine on the table renumbering port 2",
         QStringLiteral("7777"),
         [](SheetSite &site) {
             // Port 2 is written by the save before port 3: the trigger's
             // change stays.
             saveMapWithEveryPort(site);
             engineExec(site.program(), QStringLiteral("CREATE TRIGGER renumber AFTER UPDATE ON [724] "
                                                       "WHEN NEW.port_no = 3 BEGIN UPDATE [724] "
                                                       "SET tenant1_no = '8888' WHERE port_no = 2; END"));
             sheet::SheetSelection sel{724, 0, 0};
             ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
             site.env.portMap[3].tenant1No = QStringLiteral("7777");
             ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
         }},
        {"the port and device map's own save, triggers of the engine changing port 2 and leaving port 5 unwritten",
         QStringLiteral("7777"),
         [](SheetSite &site) {
             // One row changed besides the save's and one of its writes
             // dropped: the transaction changed as many rows as the save
             // wrote.
             saveMapWithEveryPort(site);
             engineExec(site.program(), QStringLiteral("CREATE TRIGGER renumber AFTER UPDATE ON [724] "
                                                       "WHEN NEW.port_no = 3 BEGIN UPDATE [724] "
                                                       "SET tenant1_no = '8888' WHERE port_no = 2; END; "
                                                       "CREATE TRIGGER keep5 BEFORE UPDATE ON [724] "
                                                       "WHEN NEW.port_no = 5 BEGIN SELECT RAISE(IGNORE); END"));
             sheet::SheetSelection sel{724, 0, 0};
             ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
             site.env.portMap[3].tenant1No = QStringLiteral("7777");
             site.env.portMap[5].tenant1No = QStringLiteral("7555");
             ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
         }},
        {"the port and device map's own save, another connection writing right after it", QStringLiteral("7777"),
         [](SheetSite &site) {
             saveMapWithEveryPort(site);
             sheet::SheetSelection sel{724, 0, 0};
             ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
             site.env.portMap[3].tenant1No = QStringLiteral("7777");
             ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
             db::Database::open(site.program().path())
                 ->execute(QStringLiteral("UPDATE [724] SET tenant1_no = '8888' WHERE port_no = 4"));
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
             // The map read again after that write, so that the save
             // begins with it as the file stands.
             EXPECT_EQ(sheet::kit::StationsOf(site.program())->stationOf(3, 0), QStringLiteral("203"));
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

namespace {

// The shared index `kept` holds what `fresh`, built from the file now, holds:
// its rows by port, device and both numbers as stored, the look-ups both
// ways and the lists by device kind, in order.
void expectSameIndex(const sheet::kit::StationIndex &kept, const sheet::kit::StationIndex &fresh)
{
    using sheet::kit::StationIndex;
    ASSERT_EQ(kept.onePerPort(), fresh.onePerPort());
    ASSERT_EQ(kept.rows().size(), fresh.rows().size());
    for (size_t i = 0; i < fresh.rows().size(); ++i) {
        const StationIndex::Row &k = kept.rows()[i];
        const StationIndex::Row &f = fresh.rows()[i];
        SCOPED_TRACE(f.port);
        EXPECT_EQ(k.port, f.port);
        EXPECT_EQ(k.values.device, f.values.device);
        EXPECT_EQ(k.values.tenant1(), f.values.tenant1());
        EXPECT_EQ(k.values.tenant2(), f.values.tenant2());
        for (size_t t = 0; t < 2; ++t) {
            EXPECT_EQ(k.values.stored[t], f.values.stored[t]);
            EXPECT_EQ(k.values.stored[t].isNull(), f.values.stored[t].isNull());
        }
        for (int16_t t = 0; t < 2; ++t) {
            const QString number = fresh.stationOf(f.port, t);
            EXPECT_EQ(kept.portOf(number, t), fresh.portOf(number, t)) << number.toStdString();
        }
    }
    for (const int device : {0, 1, 19, 27, 59, 104, 255})
        for (int16_t t = 0; t < 2; ++t) {
            const auto k = kept.listed(device, t);
            const auto f = fresh.listed(device, t);
            ASSERT_EQ(k.size(), f.size()) << device;
            for (size_t i = 0; i < f.size(); ++i) {
                EXPECT_EQ(k[i].port, f[i].port);
                EXPECT_EQ(k[i].station, f[i].station);
                EXPECT_EQ(k[i].device, f[i].device);
            }
        }
}

} // namespace

// After the port and device map's save the shared read is the file as it
// stands: over random edits of the map on sites whose table also holds
// numbers as another program stores them (blanks around them, past their
// width, whole numbers, Null devices, letters and other scripts), after
// each save the shared read is exactly what a read of the whole table on a
// fresh connection gives, and the table was read whole at most once.
TEST(StationMapReads, AfterTheMapsSaveTheSharedReadIsTheFile)
{
    using sheet::kit::StationIndex;
    const QString numbers[] = {QString(), QStringLiteral("  "), QStringLiteral("301"), QStringLiteral(" 302 "),
                               QStringLiteral("3a"), QStringLiteral("\u0663\u0660\u0664"), QStringLiteral("30\t5")};
    // The port and device map is a sheet of system kind 38.
    {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
            SheetSite site{38};
            sheet::SheetSelection sel{724, 0, 0};
            ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
            // Every port of the map saved once (the rows the new file lacks
            // added), then numbers stored as another program stores them.
            for (size_t p = 0; p < site.env.portMap.size(); ++p) {
                site.env.portMap[p].tenant1No = QString::number(1000 + p % 9000);
                site.env.portMap[p].tenant2No = p % 3 ? QString::number(1000 + (p * 7) % 9000) : QString();
            }
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
            engineExec(site.program(),
                       QStringLiteral("PRAGMA ignore_check_constraints = 1; "
                                      "UPDATE [724] SET tenant1_no = ' 2001 ' WHERE port_no = 1; "
                                      "UPDATE [724] SET tenant1_no = '2002' || hex(zeroblob(40)) WHERE port_no = 2; "
                                      "UPDATE [724] SET tenant1_no = 2003 WHERE port_no = 3; "
                                      "UPDATE [724] SET device = NULL WHERE port_no = 4; "
                                      "UPDATE [724] SET device = 19.0 WHERE port_no = 5; "
                                      "UPDATE [724] SET tenant2_no = '' WHERE port_no = 6; "
                                      "PRAGMA ignore_check_constraints = 0"));
            std::mt19937 random(seed);
            for (int round = 0; round < 12; ++round) {
                ASSERT_TRUE(sheet::SetGroupCombo(site.env, sel));
                sheet::kit::StationsOf(site.program());
                const int edits = std::uniform_int_distribution<int>(0, 4)(random);
                for (int e = 0; e < edits; ++e) {
                    const size_t port = std::uniform_int_distribution<size_t>(0, 9)(random);
                    QString &number = std::uniform_int_distribution<int>(0, 1)(random) ? site.env.portMap[port].tenant1No
                                                                                        : site.env.portMap[port].tenant2No;
                    const int pick = std::uniform_int_distribution<int>(0, int(std::size(numbers)))(random);
                    number = pick == int(std::size(numbers)) ? number.left(3) + u'7' : numbers[pick];
                }
                test::StatementTrace trace(site.program());
                ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
                const auto kept = sheet::kit::StationsOf(site.program());
                EXPECT_LE(wholeReads(trace), 1);
                const auto fresh = db::Database::open(site.program().path());
                SCOPED_TRACE(round);
                expectSameIndex(*kept, StationIndex(*fresh));
            }
        }
    }
}

// The shared index follows every change of the file that may change table
// 724 and survives the others: over seeded random runs of changes on the
// tool's connection (through the layer and the engine directly: rows of 724
// written, added, deleted, the table emptied whole, saves of another table,
// writes rolled back, statements that failed, a table without row ids
// written, the schema changed) and commits of another connection, with the
// index asked for after each, the index given is always what a fresh build
// from the file holds.
TEST(StationMapReads, TheSharedIndexIsTheFileAfterEveryRunOfChanges)
{
    using sheet::kit::StationIndex;
    using Step = std::function<void(SheetSite &, std::mt19937 &)>;
    const auto number = [](std::mt19937 &r) {
        return QString::number(std::uniform_int_distribution<int>(100, 999)(r));
    };
    const auto port = [](std::mt19937 &r) { return std::uniform_int_distribution<int>(0, 12)(r); };
    // Three names into 104 of which the last does not fit its width: two
    // rows are written and undone.
    const QString failing = QStringLiteral("INSERT OR REPLACE INTO [104] (port_no, name) VALUES (40, 'a'), "
                                           "(41, 'b'), (42, 'a name far too long')");
    const std::pair<const char *, Step> steps[] = {
        {"a row of 724 changed through the layer",
         [&](SheetSite &site, std::mt19937 &r) {
             site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = ?"),
                                    {number(r), port(r)});
         }},
        {"a row of 724 changed by the engine",
         [&](SheetSite &site, std::mt19937 &r) {
             engineExec(site.program(), QStringLiteral("UPDATE [724] SET tenant2_no = '%1' WHERE port_no = %2")
                                            .arg(number(r)).arg(port(r)));
         }},
        {"a row of 724 added or replaced by the engine",
         [&](SheetSite &site, std::mt19937 &r) {
             engineExec(site.program(), QStringLiteral("INSERT OR REPLACE INTO [724] VALUES (%1, 19, '%2', NULL)")
                                            .arg(port(r)).arg(number(r)));
         }},
        {"a row of 724 deleted through the layer",
         [&](SheetSite &site, std::mt19937 &r) {
             site.program().execute(QStringLiteral("DELETE FROM [724] WHERE port_no = ?"), {port(r)});
         }},
        {"724 emptied whole and some rows added again",
         [&](SheetSite &site, std::mt19937 &r) {
             site.program().execute(QStringLiteral("DELETE FROM [724]"));
             const int rows = std::uniform_int_distribution<int>(0, 3)(r);
             for (int p = 0; p < rows; ++p)
                 AddRows(site.program(), QStringLiteral("724"), QStringLiteral("%1|19|%2|\n").arg(p).arg(number(r)));
         }},
        {"a save of another sheet",
         [&](SheetSite &site, std::mt19937 &r) {
             ASSERT_TRUE(sheet::kit::RunSave(site.program(), 104, [&] {
                 site.program().execute(QStringLiteral("INSERT OR REPLACE INTO [104] (port_no, name) VALUES (0, ?)"),
                                        {number(r)});
             }));
         }},
        {"another table written by the engine",
         [&](SheetSite &site, std::mt19937 &r) {
             engineExec(site.program(),
                        QStringLiteral("INSERT OR REPLACE INTO [104] (port_no, name) VALUES (1, '%1')").arg(number(r)));
         }},
        {"a save of 724 that failed",
         [&](SheetSite &site, std::mt19937 &r) {
             EXPECT_FALSE(sheet::kit::RunSave(site.program(), 724, [&] {
                 site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = ?"),
                                        {number(r), port(r)});
                 throw db::DbError(3000, QStringLiteral("refused"));
             }));
         }},
        {"a write to 724 rolled back by the engine",
         [&](SheetSite &site, std::mt19937 &r) {
             engineExec(site.program(), QStringLiteral("BEGIN; UPDATE [724] SET tenant1_no = '%1'; ROLLBACK")
                                            .arg(number(r)));
         }},
        {"a statement that failed through the layer",
         [&](SheetSite &site, std::mt19937 &) {
             EXPECT_THROW(site.program().execute(failing), db::DbError);
         }},
        {"a statement that failed on the engine",
         [&](SheetSite &site, std::mt19937 &) { EXPECT_THROW(engineExec(site.program(), failing), std::runtime_error); }},
        {"a table without row ids written",
         [&](SheetSite &site, std::mt19937 &r) {
             engineExec(site.program(),
                        QStringLiteral("INSERT OR REPLACE INTO plain VALUES (%1, '%2')").arg(port(r)).arg(number(r)));
         }},
        {"724 made anew by the engine",
         [&](SheetSite &site, std::mt19937 &r) {
             engineExec(site.program(),
                        QStringLiteral("ALTER TABLE [724] RENAME TO old724; CREATE TABLE [724] AS SELECT port_no, "
                                       "device, CASE WHEN port_no = 3 THEN '%1' ELSE tenant1_no END AS tenant1_no, "
                                       "tenant2_no FROM old724; DROP TABLE old724")
                            .arg(number(r)));
         }},
        {"a column added to 104",
         [&](SheetSite &site, std::mt19937 &) {
             static int added = 0;
             engineExec(site.program(), QStringLiteral("ALTER TABLE [104] ADD COLUMN spare%1 TEXT").arg(++added));
         }},
        {"a commit of another connection to 724",
         [&](SheetSite &site, std::mt19937 &r) {
             db::Database::open(site.program().path())
                 ->execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = ?"), {number(r), port(r)});
         }},
        {"a commit of another connection to another table",
         [&](SheetSite &site, std::mt19937 &r) {
             db::Database::open(site.program().path())
                 ->execute(QStringLiteral("INSERT OR REPLACE INTO [104] (port_no, name) VALUES (2, ?)"), {number(r)});
         }},
    };
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        SheetSite site{38};
        addPorts(site.program());
        engineExec(site.program(), QStringLiteral("CREATE TABLE plain (k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID"));
        std::mt19937 random(seed);
        int given = 0, made = 0;
        auto before = sheet::kit::StationsOf(site.program());
        for (int round = 0; round < 40; ++round) {
            const auto &[name, step] = steps[std::uniform_int_distribution<size_t>(0, std::size(steps) - 1)(random)];
            SCOPED_TRACE(QStringLiteral("round %1: %2").arg(round).arg(QLatin1String(name)).toStdString());
            step(site, random);
            const auto kept = sheet::kit::StationsOf(site.program());
            (kept == before ? given : made)++;
            before = kept;
            expectSameIndex(*kept, StationIndex(*db::Database::open(site.program().path())));
            if (HasFatalFailure())
                return;
        }
        std::printf("seed %u: the index given again %d times, made again %d times\n", seed, given, made);
        // Both ways were taken: the run says something of each.
        EXPECT_GT(given, 0);
        EXPECT_GT(made, 0);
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

// A site whose table 724 holds ports of several kinds in both tenants:
// stations (one number stored with a blank after it, one in tenant 2 only,
// one with none), stations of other kinds, key phones, station and trunk
// group pilots; and the member lists of the station list, the station and trunk
// groups and the page zones naming them.  With `nullPort`, one more row
// without a port, device or number, as a file from outside may hold: the
// sheets then read the table with their own queries.
void addMixedSite(SheetSite &site, bool nullPort)
{
    test::RebuildTable(site.program(), QStringLiteral("724"), [](db::TableDef &def) { def.primaryKey.clear(); });
    QString rows = QStringLiteral("(0, 19, '200', '500'), (1, 19, '201', '501'), (2, 19, '202', NULL), "
                                  "(3, 19, '203 ', '503'), (4, 19, '204', '504'), (5, 19, NULL, '505'), "
                                  "(6, 19, NULL, NULL), (7, 19, ' 207', '507'), (10, 5, '210', NULL), "
                                  "(11, 5, '211', '511'), (148, 102, '700', '900'), (149, 102, '701', NULL), "
                                  "(150, 102, NULL, '902'), (158, 103, '800', NULL), (159, 103, '801', '901'), (20, 59, '220', '520'), "
                                  "(21, 65, '221', NULL), (22, 59, '222 ', '522'), (23, 65, NULL, '523')");
    if (nullPort)
        rows += QStringLiteral(", (NULL, NULL, NULL, NULL)");
    engineExec(site.program(), QStringLiteral("PRAGMA ignore_check_constraints = 1; INSERT INTO [724] "
                                              "(port_no, device, tenant1_no, tenant2_no) VALUES %1; "
                                              "PRAGMA ignore_check_constraints = 0")
                                   .arg(rows));
    // One row of `table` with the given fields set, the others as declared.
    const auto add = [&](const QString &table, const std::vector<std::pair<int, int>> &fields) {
        const auto def = site.program().tableDef(table);
        ASSERT_TRUE(def);
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const auto &[field, value] : fields) {
            names << db::Database::quoteName(def->fields[field].name);
            marks << QStringLiteral("?");
            values << value;
        }
        site.program().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(db::Database::quoteName(table), names.join(u','), marks.join(u',')),
                               values);
    };
    add(QStringLiteral("600"), {{6, 0}, {0, 3}, {1, 5}, {2, 148}, {3, 7}});
    add(QStringLiteral("600"), {{6, 1}, {0, 5}, {1, 2}, {2, 159}});
    add(QStringLiteral("601"), {{0, 0}, {1, 0}, {7, 3}, {8, 4}, {9, 6}});
    add(QStringLiteral("601"), {{0, 1}, {1, 2}, {7, 5}, {8, 1}});
    add(QStringLiteral("603"), {{0, 0}, {1, 0}, {2, 10}, {3, 3}});
    add(QStringLiteral("603"), {{0, 1}, {1, 1}, {2, 11}, {3, 5}});
    add(QStringLiteral("604"), {{0, 0}, {1, 0}, {2, 3}, {3, 7}});
    add(QStringLiteral("604"), {{0, 1}, {1, 1}, {2, 5}});
    add(QStringLiteral("605"), {{0, 0}, {1, 5}, {2, 3}, {3, 1}});
    // Stations offered to 117: one stored with a blank after its number.
    for (const int port : {0, 5, 20, 22})
        add(QStringLiteral("611"), {{0, port}, {1, 1}});
    add(QStringLiteral("722"), {{0, 20}, {1, 1}, {2, 5}});
    add(QStringLiteral("722"), {{0, 21}, {1, 2}, {2, 7}});
}

// Every cell of the sheet's grid, row by row.
QStringList gridTexts(const grid::SheetGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < g.cols(); ++c)
            row << g.textMatrix(r, c);
        out << row.join(u'|');
    }
    return out;
}

// The member lists, the key sheets and the station sheets, built and filled
// in both tenants on the file as it is, and the cells of their first rows
// edited as the user does (the own text typed again, then another entry of
// the cell's pick list chosen): none runs a query of its own on table 724;
// each takes the read the sheets share.
TEST(StationMapReads, TheSheetsBuildFillAndEditWithoutQueriesOfTheirOwn)
{
    SheetSite site{38};
    addMixedSite(site, false);
    sheet::SheetSelection first{kMapSheets[0], 0, 0};
    programs::BuildSheet(site.env, first);
    MapStatements trace(site.program());
    const QString shared = sheet::kit::PortMapQuery();
    const auto own = [&] {
        QStringList runs = trace.take();
        runs.removeIf([&](const QString &sql) { return sql.startsWith(shared); });
        return runs;
    };
    for (const int16_t mmc : kMapSheets)
        for (int16_t tenant = 0; tenant < 2; ++tenant) {
            SCOPED_TRACE(testing::Message() << mmc << " tenant " << tenant);
            sheet::SheetSelection sel{mmc, tenant, 0};
            programs::BuildSheet(site.env, sel);
            EXPECT_EQ(own(), QStringList()) << "build";
            // The next groups of the selector filled, as choosing them does.
            const int groups = std::min(site.env.cboGroup.listCount(), 4);
            for (int16_t group = 1; group < groups; ++group) {
                sheet::SheetSelection next{mmc, tenant, group};
                programs::SetDataForEachMMC(site.env, next);
                EXPECT_EQ(own(), QStringList()) << "fill of group " << group;
            }
            programs::SetDataForEachMMC(site.env, sel);
            own();
            grid::SheetGrid &g = *site.env.grdForm;
            sheet::EditContext edit;
            edit.env = &site.env;
            edit.mmc = mmc;
            for (int r = g.fixedRows(); r < std::min(g.rows(), g.fixedRows() + 12); ++r)
                for (int c = g.fixedCols(); c < g.cols(); ++c) {
                    const QString was = g.textMatrix(r, c);
                    sheet::ApplyCellText(edit, r, c, was);
                    EXPECT_EQ(own(), QStringList()) << "edit of " << r << "," << c;
                    // Another entry of its list chosen, where it has one.
                    QStringList entries = grid::SheetGrid::parseComboList(g.comboList()).entries;
                    entries.removeAll(was);
                    if (entries.isEmpty())
                        continue;
                    sheet::ApplyCellText(edit, r, c, entries.first());
                    EXPECT_EQ(own(), QStringList()) << "choice of " << entries.first().toStdString() << " in " << r << ","
                                                    << c;
                }
        }
}

// The same sheets show the same, cell for cell, whether they take the
// shared read of the table or read it with their own queries (a file whose
// table holds a row without a port); and they show the numbers as before:
// the station list as stored, blanks and all; the groups by their pilots'
// numbers in port order.
TEST(StationMapReads, TheSheetsShowTheSameFromTheSharedReadAsFromTheirOwnQueries)
{
    SheetSite shared{38};
    addMixedSite(shared, false);
    ASSERT_TRUE(sheet::kit::StationsOf(shared.program())->onePerPort());
    SheetSite own{38};
    addMixedSite(own, true);
    ASSERT_FALSE(sheet::kit::StationsOf(own.program())->onePerPort());
    // The sheet's selector and each of its first groups as filled.
    const auto shownOn = [](SheetSite &site, int16_t mmc, int16_t tenant) {
        sheet::SheetSelection sel{mmc, tenant, 0};
        programs::BuildSheet(site.env, sel);
        QStringList shown = gridTexts(*site.env.grdForm);
        QStringList groups;
        for (int i = 0; i < site.env.cboGroup.listCount(); ++i)
            groups << site.env.cboGroup.list(i);
        shown << groups.join(u',');
        for (int16_t group = 1; group < std::min(site.env.cboGroup.listCount(), 4); ++group) {
            sheet::SheetSelection next{mmc, tenant, group};
            programs::SetDataForEachMMC(site.env, next);
            shown << gridTexts(*site.env.grdForm);
        }
        return shown;
    };
    for (const int16_t mmc : kMapSheets)
        for (int16_t tenant = 0; tenant < 2; ++tenant) {
            SCOPED_TRACE(testing::Message() << mmc << " tenant " << tenant);
            EXPECT_EQ(shownOn(shared, mmc, tenant), shownOn(own, mmc, tenant));
        }
    struct Expected {
        int16_t mmc;
        int16_t tenant;
        int row;
        QStringList cells;   // the row's cells from column 1 on
    };
    const Expected expected[] = {
        {600, 0, 1, {QStringLiteral("203 ")}},
        {600, 0, 2, {QString()}},
        {600, 0, 3, {QStringLiteral("700")}},
        {600, 0, 4, {QStringLiteral(" 207")}},
        {600, 1, 1, {QStringLiteral("505")}},
        {600, 1, 3, {QStringLiteral("901")}},
        {601, 0, 1, {QStringLiteral("700"), QStringLiteral("701")}},
        {601, 1, 1, {QStringLiteral("900"), QStringLiteral("902")}},
        {603, 0, 1, {QStringLiteral("800"), QStringLiteral("801")}},
        {603, 1, 1, {QStringLiteral("901")}},
        {6011, 0, 1, {QStringLiteral("700"), QStringLiteral("701")}},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(testing::Message() << e.mmc << " tenant " << e.tenant << " row " << e.row);
        for (SheetSite *site : {&shared, &own}) {
            const QStringList rows = shownOn(*site, e.mmc, e.tenant);
            ASSERT_GT(rows.size(), e.row);
            EXPECT_EQ(rows[e.row].split(u'|').mid(1), e.cells);
        }
    }
    // 117 offers the stations 611 marks whose number is stored as listed.
    for (SheetSite *site : {&shared, &own}) {
        sheet::SheetSelection sel{117, 0, 0};
        programs::BuildSheet(site->env, sel);
        QStringList offered;
        for (int i = 0; i < site->env.cboGroup.listCount(); ++i)
            offered << site->env.cboGroup.list(i);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("200"), QStringLiteral("220")}));
    }
}

} // namespace
