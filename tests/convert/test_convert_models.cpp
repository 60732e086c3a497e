// The model conversions on whole site files made from the template: the
// port and device map, the card map and its port half, and the port fields
// of other programs, against tables of expected rows.
#include "support/testsupport.h"

#include "convert/convrun.h"
#include "convert/portplan.h"
#include "files/sitefiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::convert;

namespace {

class ModelConversion : public ::testing::Test {
protected:
    test::ScopedProgramFolder folder;
    QTemporaryDir sites;
    std::unique_ptr<db::Database> layout;
    ConvRun run;
    QString source, target;

    void SetUp() override
    {
        layout = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("SheetInfo.mdb")),
                                    db::Database::OpenMode::ReadOnly);
        source = QDir(sites.path()).filePath(QStringLiteral("src.qzd"));
        target = QDir(sites.path()).filePath(QStringLiteral("dst.qzd"));
        run.ConvSourcePath = source;
        run.SourceFolder = sites.path();
        run.ConvCountry = 1;
        run.SheetInfoDb = layout.get();
        run.LogPath = QDir(sites.path()).filePath(QStringLiteral("ResultConv.log"));
    }

    // A source with cabinet 0 fully populated: ports 0-199 with stations,
    // `extra` further ports, the card map of one cabinet and a few rows of
    // 606 that name ports.
    void makeSource(const QList<int> &extra, int lastCardPort)
    {
        auto s = files::CopyTemplate(source);
        ASSERT_TRUE(s);
        for (const char *t : {"724", "999", "9991", "606"})
            s->execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(t)));
        QList<int> ports;
        for (int p = 0; p < 200; ++p)
            ports << p;
        ports << extra;
        for (int p : ports)
            s->execute(QStringLiteral("INSERT INTO [724] VALUES (?, 1, ?, ?)"),
                       {p, QString::number(2000 + p).left(4), QString()});
        for (int slot = 0; slot < 12; ++slot)
            s->execute(QStringLiteral("INSERT INTO [999] VALUES (0, ?, ?)"), {slot, slot == 8 ? 37 : 31});
        for (int p = 0; p <= lastCardPort; ++p) {
            // Extra ports: 200-201 are circuits 8-9 of slot 10, the rest
            // circuits of slot 12.
            PortPlace place = PlaceOfPort(p < 200 ? p : 0);
            if (p >= 200)
                place = p < 202 ? PortPlace{0, 10, p - 192} : PortPlace{0, 12, p - 202};
            s->execute(QStringLiteral("INSERT INTO [9991] VALUES (?, 5, ?, ?, ?)"),
                       {p, place.cabinet, place.slot, place.circuit});
        }
        for (int p : {5, 180, 250})
            s->execute(QStringLiteral("INSERT INTO [606] VALUES (?, 1)"), {p});
    }

    QVariantList row(const QString &sql, const QVariantList &params)
    {
        auto d = db::Database::open(target, db::Database::OpenMode::ReadOnly);
        db::RowReader r(*d, sql, params);
        QVariantList out;
        if (r.next())
            for (int i = 0; i < r.fieldCount(); ++i)
                out << r.value(i);
        return out;
    }

    struct Expect {
        const char *sql;
        QVariantList params;
        QVariantList row;   // empty: no row
    };
    void check(const std::vector<Expect> &expects)
    {
        for (const Expect &e : expects)
            EXPECT_EQ(row(QString::fromLatin1(e.sql), e.params), e.row) << e.sql << " " << e.params.value(0).toInt();
    }
};

const QVariant N;

TEST_F(ModelConversion, Kind1To5)
{
    makeSource({200, 215, 216, 325, 337, 437}, 215);
    {
        // Programs that name ports in their key and in further fields.
        auto s = db::Database::open(source);
        s->execute(QStringLiteral("INSERT INTO [306] (port_no, port2, name) VALUES (250, 180, 'a'), (5, -32768, 'b')"));
        s->execute(QStringLiteral("INSERT INTO [743] (port_no, station_port_1, station_port_2, code) VALUES (200, 250, 5, 3)"));
        s->execute(QStringLiteral("INSERT INTO [118] (port_no, grp_no, name, port1, port2, port3, port4) "
                                  "VALUES (7, 0, 'conf', 215, 180, -32768, 7)"));
    }
    run.ConvSourceKind = 1;
    run.ConvTargetKind = 5;
    run.ConvCardMoves[0] = {37, 1, 8};   // the default place of the slot 8 card
    const ConvResult r = RunConversion(run, QStringLiteral("dst"), {});
    ASSERT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    EXPECT_FALSE(r.showViewer);
    EXPECT_TRUE(test::FileBytes(run.LogPath).isEmpty()) << test::FileBytes(run.LogPath).toStdString();
    {
        auto d = db::Database::open(target);
        EXPECT_TRUE(d->integrityOk());
    }
    const char *port = "SELECT device, tenant1_no, tenant2_no FROM [724] WHERE port_no = ?";
    const char *place = "SELECT device_id, cabinet, slot, port FROM [9991] WHERE port_no = ?";
    check({
        {port, {0}, {1, QStringLiteral("2000"), QString()}},
        {port, {600}, {1, QStringLiteral("2200"), QString()}},       // extra port 200
        {port, {615}, {1, QStringLiteral("2215"), QString()}},
        {port, {200}, {255, N, N}},                                  // cabinet 1
        {port, {672}, {1, QStringLiteral("2216"), QString()}},       // first pseudo-port
        {port, {957}, {1, QStringLiteral("2325"), QString()}},       // group 29
        {port, {958}, {102, N, N}},                                  // group 30 added
        {port, {1028}, {1, QStringLiteral("2337"), QString()}},      // feature 0 kept
        {port, {1128}, {}},                                          // feature 100: none for the kind
        {port, {376}, {1, QStringLiteral("2176"), QString()}},       // slot 8 card moved
        {port, {176}, {255, N, N}},
        {"SELECT card_id FROM [999] WHERE cabinet_no = ? AND slot_no = 8", {0}, {255}},
        {"SELECT card_id FROM [999] WHERE cabinet_no = ? AND slot_no = 8", {1}, {37}},
        {"SELECT card_id FROM [999] WHERE cabinet_no = ? AND slot_no = 0", {2}, {255}},
        {place, {600}, {5, 0, 10, 8}},
        {place, {376}, {5, 1, 8, 0}},
        {place, {176}, {255, 0, 8, 0}},
        {place, {392}, {255, 1, 10, 0}},
        {place, {616}, {19, 0, 12, 14}},
        {"SELECT count(*) FROM [9991]", {}, {672}},
        {"SELECT blocks FROM [606] WHERE port_no = ?", {706}, {1}},  // 250 by the map
        {"SELECT blocks FROM [606] WHERE port_no = ?", {380}, {1}},  // 180 with the card
        {"SELECT blocks FROM [606] WHERE port_no = ?", {5}, {1}},
        // The port fields of other programs follow the same map.
        {"SELECT port2, name FROM [306] WHERE port_no = ?", {706}, {380, QStringLiteral("a")}},
        {"SELECT port2, name FROM [306] WHERE port_no = ?", {5}, {-32768, QStringLiteral("b")}},
        {"SELECT station_port_1, station_port_2, code FROM [743] WHERE port_no = ?", {600}, {706, 5, 3}},
        {"SELECT port1, port2, port3, port4 FROM [118] WHERE port_no = ?", {7}, {615, 380, -32768, 7}},
    });
}

TEST_F(ModelConversion, Kind30To34)
{
    makeSource({200, 223, 224, 296, 648, 742, 904, 999}, 383);
    run.ConvSourceKind = 30;
    run.ConvTargetKind = 34;
    run.ConvCardMoves[0] = {37, 255, 255};   // the slot 8 card has no place
    const ConvResult r = RunConversion(run, QStringLiteral("dst"), {});
    ASSERT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    // Port 648 belongs to no range: reported, not carried.
    EXPECT_TRUE(r.showViewer);
    const QString log = QString::fromUtf8(test::FileBytes(run.LogPath));
    EXPECT_TRUE(log.contains(QStringLiteral("- Port(s) 648 have no place on the target system."))) << log.toStdString();
    const char *port = "SELECT device, tenant1_no FROM [724] WHERE port_no = ?";
    const char *place = "SELECT device_id, cabinet, slot, port FROM [9991] WHERE port_no = ?";
    check({
        {port, {600}, {1, QStringLiteral("2200")}},
        {port, {623}, {1, QStringLiteral("2223")}},
        {port, {640}, {1, QStringLiteral("2224")}},
        {port, {752}, {1, QStringLiteral("2296")}},
        {port, {1622}, {1, QStringLiteral("2742")}},
        {port, {1784}, {1, QStringLiteral("2904")}},
        {port, {1879}, {1, QStringLiteral("2999")}},
        {port, {1056}, {100, N}},
        {port, {664}, {109, N}},          // 648 gone, its place added empty
        {port, {176}, {255, N}},
        {"SELECT card_id FROM [999] WHERE cabinet_no = 0 AND slot_no = ?", {8}, {255}},
        {place, {176}, {255, 0, 8, 0}},
        {place, {602}, {5, 0, 12, 0}},
        {place, {640}, {5, 0, 12, 38}},   // renumbered from 224, placed by the target plan
        {place, {700}, {58, 0, 12, 98}},
        {place, {752}, {5, 0, 11, 0}},    // renumbered from 296
        {place, {959}, {65, 0, 11, 15}},
        {place, {392}, {255, 1, 10, 0}},
        {place, {296}, {255, 1, 3, 0}},
        {"SELECT count(*) FROM [606] WHERE port_no = 180", {}, {0}},  // the card's port has no place
        {"SELECT blocks FROM [606] WHERE port_no = ?", {250 + 440}, {}}, // 250 -> 690 (entry 11)
        {"SELECT blocks FROM [606] WHERE port_no = ?", {666}, {1}},
    });
}

TEST_F(ModelConversion, Kind1To30)
{
    makeSource({200, 215, 325, 336, 337, 437, 472, 479}, 215);
    {
        auto s = db::Database::open(source);
        s->execute(QStringLiteral("UPDATE [724] SET device = 106 WHERE port_no = 215"));
        s->execute(QStringLiteral("UPDATE [724] SET device = 43 WHERE port_no = 10"));
        s->execute(QStringLiteral("UPDATE [9991] SET device_id = 43 WHERE port_no = 10"));
        s->execute(QStringLiteral("UPDATE [999] SET card_id = 41 WHERE slot_no = 9"));
        s->execute(QStringLiteral("UPDATE [999] SET card_id = 46 WHERE slot_no = 11"));
        s->execute(QStringLiteral("INSERT INTO [606] VALUES (999, 7)"));
        s->execute(QStringLiteral("INSERT INTO [606] VALUES (472, 8)"));
    }
    run.ConvSourceKind = 1;
    run.ConvTargetKind = 33;
    const ConvResult r = RunConversion(run, QStringLiteral("dst"), {});
    ASSERT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    EXPECT_TRUE(r.showViewer);
    const QString log = QString::fromUtf8(test::FileBytes(run.LogPath));
    const QString heading = QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 M) To (Zentra500 MP) ]\r\n\r\n");
    EXPECT_TRUE(log.startsWith(heading)) << log.toStdString();
    for (const char *line : {"      - Changed card type from [FYQ3] to [ZEQ3].\r\n",
                             "      - Changed device type from [VOIP Trunk] to [ZEQ].\r\n",
                             "      - Added a new table on Vardon 500 system.\r\n"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(log.count(QStringLiteral("[VOIP Trunk]")), 1);
    {
        auto d = db::Database::open(target);
        EXPECT_TRUE(d->integrityOk());
    }
    const char *port = "SELECT device, tenant1_no FROM [724] WHERE port_no = ?";
    const char *place = "SELECT device_id, cabinet, slot, port FROM [9991] WHERE port_no = ?";
    const char *card = "SELECT card_id FROM [999] WHERE cabinet_no = 0 AND slot_no = ?";
    check({
        {port, {10}, {72, QStringLiteral("2010")}},       // VoIP trunk becomes ZEQ
        {port, {200}, {1, QStringLiteral("2200")}},
        {port, {215}, {5, QStringLiteral("2215")}},       // device 106 of the M is 5
        {port, {201}, {5, N}},                            // extra port added with 5
        {port, {216}, {106, N}},                          // past the M's extra ports
        {port, {701}, {1, QStringLiteral("2325")}},       // group 29
        {port, {702}, {102, N}},
        {port, {722}, {1, QStringLiteral("2336")}},       // trunk group 10
        {port, {742}, {1, QStringLiteral("2337")}},       // feature 0
        {port, {842}, {}},                                // feature 100: none for the kind
        {port, {904}, {1, QStringLiteral("2472")}},
        {port, {911}, {1, QStringLiteral("2479")}},
        {port, {432}, {100, N}},
        {card, {9}, {255}},
        {card, {10}, {31 + 25}},
        {card, {11}, {57}},
        {place, {10}, {72, 0, 0, 10}},
        {place, {223}, {5, 0, 12, 21}},
        {place, {224}, {58, 0, 12, 22}},
        {place, {300}, {65, 0, 11, 4}},
        {"SELECT blocks FROM [606] WHERE port_no = ?", {9999}, {7}},
        {"SELECT blocks FROM [606] WHERE port_no = ?", {904}, {8}},
    });
}

TEST_F(ModelConversion, Kind1To34)
{
    makeSource({200, 216, 325, 337, 472}, 215);
    {
        auto s = db::Database::open(source);
        s->execute(QStringLiteral("UPDATE [724] SET device = 106 WHERE port_no = 200"));
        s->execute(QStringLiteral("UPDATE [9991] SET device_id = 43 WHERE port_no = 11"));
        s->execute(QStringLiteral("INSERT INTO [606] VALUES (999, 7)"));
        // The older forward table becomes the newer sub-table.
        s->execute(QStringLiteral("INSERT INTO [102] (port_no, f1, f2, f3, f4, f5, code) VALUES (250, 11, 12, 13, 14, 15, 5)"));
    }
    run.ConvSourceKind = 2;
    run.ConvTargetKind = 35;
    run.ConvCardMoves[0] = {37, 1, 2};
    const ConvResult r = RunConversion(run, QStringLiteral("dst"), {});
    ASSERT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    const QString log = QString::fromUtf8(test::FileBytes(run.LogPath));
    EXPECT_TRUE(log.startsWith(QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 M) To (Zentra500 LP) ]\r\n\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("      - Changed device type from [VOIP Trunk] to [ZEQ].\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("So [External Forward] doesn't conversion and deleted."))) << log.toStdString();
    {
        auto d = db::Database::open(target);
        EXPECT_TRUE(d->integrityOk());
    }
    const char *port = "SELECT device, tenant1_no FROM [724] WHERE port_no = ?";
    const char *place = "SELECT device_id, cabinet, slot, port FROM [9991] WHERE port_no = ?";
    check({
        {port, {600}, {5, QStringLiteral("2200")}},
        {port, {601}, {108, N}},
        {port, {602}, {5, N}},
        {port, {616}, {106, N}},
        {port, {1008}, {1, QStringLiteral("2216")}},
        {port, {1541}, {1, QStringLiteral("2325")}},
        {port, {1622}, {1, QStringLiteral("2337")}},
        {port, {1784}, {1, QStringLiteral("2472")}},
        {port, {1792}, {105, N}},
        {port, {264}, {1, QStringLiteral("2176")}},   // slot 8 card to cabinet 1 slot 2
        {port, {176}, {255, N}},
        {place, {11}, {72, 0, 0, 11}},
        {place, {264}, {5, 1, 2, 0}},
        {place, {263}, {255, 1, 1, 31}},
        {place, {599}, {255, 2, 10, 7}},
        {place, {600}, {5, 0, 10, 8}},
        {place, {616}, {5, 0, 12, 14}},
        {place, {640}, {58, 0, 12, 38}},
        {place, {720}, {65, 0, 11, 0}},
        {"SELECT card_id FROM [999] WHERE cabinet_no = 1 AND slot_no = ?", {2}, {37}},
        {"SELECT blocks FROM [606] WHERE port_no = ?", {9999}, {7}},
        {"SELECT blocks FROM [606] WHERE port_no = ?", {268}, {1}},   // 180 follows the card
        {"SELECT blocks FROM [606] WHERE port_no = ?", {1042}, {1}},  // 250 by the map
        {"SELECT f1, f3, f5, f7, f9, code, f2 FROM [1021] WHERE port_no = ?", {1042}, {11, 12, 13, 15, 14, 6, N}},
    });
}

TEST_F(ModelConversion, Kind5To34)
{
    makeSource({600, 978, 1007, 1010, 864, 915, 1028, 1168}, 199);
    {
        auto s = db::Database::open(source);
        s->execute(QStringLiteral("UPDATE [724] SET device = 106 WHERE port_no = 600"));
        s->execute(QStringLiteral("UPDATE [724] SET device = 103 WHERE port_no IN (978, 1007, 1010)"));
        s->execute(QStringLiteral("UPDATE [724] SET device = 101 WHERE port_no IN (864, 915)"));
        s->execute(QStringLiteral("UPDATE [999] SET card_id = 46 WHERE slot_no = 3"));
        s->execute(QStringLiteral("INSERT INTO [606] VALUES (1010, 9)"));
    }
    run.ConvSourceKind = 6;
    run.ConvTargetKind = 37;
    const ConvResult r = RunConversion(run, QStringLiteral("dst"), {});
    ASSERT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
    const QString log = QString::fromUtf8(test::FileBytes(run.LogPath));
    for (const char *line : {"[ Check Lists ==> Conversion From (Zentra500 L) To (Zentra500 LP) ]\r\n\r\n",
                             "      - Changed [Trunk Group] count from 50 to 30. So some [Trunk Group] are deleted.\r\n",
                             "      - Changed [BRI S0] count from 64 to 48. So some [BRI S0] are deleted.\r\n",
                             "      - Changed card type from [FYQ3] to [ZEQ3].\r\n",
                             "      - Port 1010 has no place on the target system. So its row is deleted.\r\n"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line << "\n" << log.toStdString();
    const char *port = "SELECT device, tenant1_no FROM [724] WHERE port_no = ?";
    check({
        {port, {600}, {5, QStringLiteral("2600")}},
        {port, {601}, {108, N}},
        {port, {672}, {106, N}},
        {port, {1592}, {103, QStringLiteral("2978")}},
        {port, {1621}, {103, QStringLiteral("3007")}},
        {port, {1200}, {101, QStringLiteral("2864")}},
        {port, {1622}, {1, QStringLiteral("3028")}},
        {port, {1784}, {1, QStringLiteral("3168")}},
        {"SELECT count(*) FROM [724] WHERE tenant1_no IN ('3010', '2915')", {}, {0}},
        {"SELECT card_id FROM [999] WHERE cabinet_no = 0 AND slot_no = ?", {3}, {57}},
        {"SELECT count(*) FROM [606] WHERE port_no IN (1010, -32768)", {}, {0}},
        {"SELECT device_id FROM [9991] WHERE port_no = ?", {650}, {58}},
    });
}

} // namespace

// Every program table of the source holds a row: each conversion runs
// through without a failure, the target passes the integrity check, and
// every table of a program the target model lists arrives with rows.  A
// sub-table of the newer models is built from its parent table (no parent
// in the source: no rows), and 3141, whose older table has no known
// mapping, stays as the template has it.
TEST_F(ModelConversion, EveryTableOfAFullSourceArrives)
{
    struct Conversion {
        int16_t from;
        int16_t to;
        QList<int> extra;
        int lastCardPort;
        bool subTables;   // the older tables become the newer sub-tables
    };
    const Conversion conversions[] = {
        {1, 5, {200, 215}, 215, false}, {30, 34, {200, 223}, 383, false}, {1, 33, {200, 215}, 215, true},
        {2, 35, {200, 216}, 215, true}, {6, 37, {600, 978}, 199, true},
    };
    for (const Conversion &c : conversions) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        run = ConvRun{};
        SetUp();
        QFile::remove(source);
        QFile::remove(target);
        makeSource(c.extra, c.lastCardPort);
        QSet<QString> filled;
        {
            auto s = db::Database::open(source);
            for (const QString &t : s->tableNames()) {
                const auto def = s->tableDef(t);
                if (!def || t.isEmpty() || !t.front().isDigit())
                    continue;
                filled << t;
                if (s->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::Database::quoteName(t))).toInt() > 0)
                    continue;
                // One row: numbers 3 (a port of cabinet 0 that every model
                // keeps), texts "x".
                QStringList marks;
                QVariantList values;
                for (const db::FieldDef &f : def->fields) {
                    marks << QStringLiteral("?");
                    const bool text = f.type == db::FieldType::Text || f.type == db::FieldType::Memo;
                    values << (text ? QVariant(QStringLiteral("x")) : QVariant(3));
                }
                s->execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::Database::quoteName(t), marks.join(u',')),
                           values);
            }
        }
        // The programs the target model lists, as the conversion selects them.
        QSet<QString> listed;
        {
            db::RowReader tree(*layout, QStringLiteral("SELECT mmc_no, country, System FROM tree_text"));
            while (tree.next())
                if (tree.value(1).toString().mid(run.ConvCountry, 1) == u"1"
                    && tree.value(2).toString().mid(c.to - 1, 1) == u"1")
                    listed << tree.value(0).toString();
        }
        run.ConvSourceKind = c.from;
        run.ConvTargetKind = c.to;
        run.ConvCardMoves[0] = {37, 255, 255};
        const ConvResult r = RunConversion(run, QStringLiteral("dst"), {});
        EXPECT_TRUE(r.success) << r.failures.join(u'\n').toStdString();
        auto d = db::Database::open(target);
        EXPECT_TRUE(d->integrityOk());
        QStringList wrong;
        for (const QString &t : filled) {
            if (!d->tableExists(t))
                continue;
            bool expectRows = listed.contains(t);
            if (expectRows && c.subTables && IsSubTable(t.toInt()))
                expectRows = t != u"3141" && filled.contains(QString::number((t.toInt() + 5) / 10));
            const bool hasRows = d->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::Database::quoteName(t))).toInt() > 0;
            if (hasRows != expectRows)
                wrong << t + (expectRows ? QStringLiteral(" (no rows)") : QStringLiteral(" (rows)"));
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u' ').toStdString();
    }
}
