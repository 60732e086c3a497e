// The kit of the range code: address fields, value codecs, keyed table
// access and the all-or-nothing save runner.
#include "sheet/addressfmt.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/sheetsite.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/portmap_lookup.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

using namespace dravin;
using namespace dravin::sheet;
using namespace dravin::sheet::kit;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::SheetSite;

namespace {

class Addresses : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.declare(QStringLiteral("table 9400\ncol port_no integer\n"
                                    "col a byte\ncol b byte\ncol c byte\ncol d byte\ncol e byte\ncol f byte\n"
                                    "key port_no\nrows\n"
                                    "1|192|168|\\N|1|\\N|\\N\n"
                                    "2|0|26|255|\\N|15|16\n"
                                    "3|9|9|9|9|9|9\nend\n"));
        rs = site.program().openRecordset(QStringLiteral("SELECT * FROM [9400] ORDER BY port_no"));
    }
    // Writes through `write` into the record of port 3 and returns its fields.
    QStringList written(const std::function<void(db::Recordset &)> &write)
    {
        rs->moveTo(2);
        rs->edit();
        try {
            write(*rs);
        } catch (const db::DbError &) {
            thrown = true;
        }
        rs->update();
        QStringList out;
        for (int i = 1; i <= 6; ++i)
            out << (rs->value(i).isNull() ? QStringLiteral("N") : rs->value(i).toString());
        site.program().execute(QStringLiteral("UPDATE [9400] SET a=9,b=9,c=9,d=9,e=9,f=9 WHERE port_no = 3"));
        rs = site.program().openRecordset(QStringLiteral("SELECT * FROM [9400] ORDER BY port_no"));
        return out;
    }

    SheetSite site;
    std::unique_ptr<db::Recordset> rs;
    bool thrown = false;
};

TEST_F(Addresses, FieldsToText)
{
    rs->moveTo(0);
    EXPECT_EQ(IpFieldsToText(*rs, 1), QString());   // a Null field: no address
    EXPECT_EQ(IpFieldsToText(*rs, 0), QString());
    rs->moveTo(1);
    EXPECT_EQ(MacFieldsToText(*rs, 1), QStringLiteral("00:1A:FF:FF:0F:10"));
    rs->moveTo(2);
    EXPECT_EQ(IpFieldsToText(*rs, 1), QStringLiteral("9.9.9.9"));
}

TEST_F(Addresses, TextToFields)
{
    struct Case {
        bool mac;
        const char *text;
        QStringList fields;
        bool throws;
    };
    const Case cases[] = {
        {false, "10.0.0.1.7", {"10", "0", "0", "1", "9", "9"}, false},
        {false, "", {"0", "0", "0", "0", "9", "9"}, false},
        {false, "1.2", {"1", "2", "9", "9", "9", "9"}, false},       // missing parts keep their fields
        {false, "x.7", {"0", "7", "9", "9", "9", "9"}, false},
        {false, "1.300.3.4", {"1", "9", "9", "9", "9", "9"}, true},  // 300 does not fit a byte
        {true, "0:1a:2B:c:4D:5E", {"0", "26", "43", "192", "77", "94"}, false},
        {true, "  ", {"255", "255", "255", "255", "255", "255"}, false},
        {true, "ff:0g", {"255", "0", "9", "9", "9", "9"}, false},
    };
    for (const Case &c : cases) {
        thrown = false;
        const QString text = QString::fromLatin1(c.text);
        const QStringList got = written([&](db::Recordset &r) {
            if (c.mac)
                MacTextToFields(r, 1, text);
            else
                IpTextToFields(r, 1, text);
        });
        EXPECT_EQ(got, c.fields) << c.text;
        EXPECT_EQ(thrown, c.throws) << c.text;
    }
}

// A site with item texts, default texts and a port map for the codecs and
// the descriptor sheets of a made-up program 9430.
class Kit : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddRows(site.layout(), QStringLiteral("item_english"),
                QStringLiteral("9430|1|One|\\N|%1\n9430|11|Eleven|\\N|%1\n").arg(Applies()));
        AddRows(site.layout(), QStringLiteral("default_english"),
                QStringLiteral("9430|2|1|Dflt|0|%1\n").arg(Applies()));
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("0|59|201|\\N\n1|59|1000|\\N\n5|255|555|\\N\n16|19| 202|300\n"));
        site.clearLayout({QStringLiteral("LineType")});
        QStringList k{QStringLiteral("59")};
        while (k.size() < 20)
            k << QStringLiteral("\\N");
        AddRows(site.layout(), QStringLiteral("LineType"), QStringLiteral("9430|1|%1|%2").arg(k.join(u'|'), Applies()));
        texts = OpenProgramTexts(site.layout(), 9430);
        ctx = std::make_unique<RangeContext>(site.env, sel, site.program(), site.layout(), texts.items.get(),
                                             texts.defaults.get());
    }

    SheetSite site;
    SheetSelection sel{9430, 0, 0};
    ProgramTexts texts;
    std::unique_ptr<RangeContext> ctx;
};

TEST_F(Kit, ItemNumberWordTextAndDialCodes)
{
    EXPECT_EQ(ItemCodeText(ctx->items, 1), QStringLiteral("One"));
    EXPECT_EQ(ItemCodeText(ctx->items, 1, 10), QStringLiteral("Eleven"));
    EXPECT_EQ(ItemCodeText(ctx->items, QVariant()), QString());
    EXPECT_EQ(ItemCodeText(nullptr, 1), QString());
    EXPECT_EQ(ItemTextCode(ctx->items, QStringLiteral(" Eleven "), 10), 1);
    EXPECT_EQ(ItemTextCode(ctx->items, QStringLiteral("none such"), 10), -10);

    EXPECT_EQ(NumberText(QVariant()), QString());
    EXPECT_EQ(NumberText(42), QStringLiteral("42"));
    EXPECT_EQ(TextNumber(QStringLiteral("  ")), QVariant());
    EXPECT_EQ(TextNumber(QStringLiteral(" 12abc")).toInt(), 12);
    EXPECT_EQ(WordText(-1), QStringLiteral("32768"));
    EXPECT_EQ(WordText(-32768), QStringLiteral("65535"));
    EXPECT_EQ(TextWord(QStringLiteral("65535")).toInt(), -32768);
    EXPECT_THROW(TextWord(QStringLiteral("70000")), app::NumberOverflow);
    EXPECT_EQ(CutText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(CutText(QStringLiteral("abcdef"), 0), QStringLiteral("abcdef"));
    EXPECT_EQ(DialCodeText(TextDialCode(QStringLiteral("1*#"))), QStringLiteral("1*#"));
    EXPECT_THROW(TextDialCode(QStringLiteral("12345")), db::DbError);
}

TEST_F(Kit, ItemTextsOfTheCallAreLookedUpInItsOwnItems)
{
    struct Case {
        QVariant code;
        int offset;
        const char *text;
    };
    const Case cases[] = {
        {1, 0, "One"}, {1, 10, "Eleven"}, {QVariant(), 0, ""}, {2, 0, ""}, {40000, 0, ""}, {-40000, 0, ""},
    };
    // The second pass answers from what the first one looked up.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case &c : cases) {
            EXPECT_EQ(ItemCodeText(*ctx, c.code, c.offset), QString::fromUtf8(c.text)) << c.code.toInt() << '+' << c.offset;
            EXPECT_EQ(ItemCodeText(*ctx, c.code, c.offset), ItemCodeText(ctx->items, c.code, c.offset));
        }

    // Another program's texts in the call: their own text, not the one
    // remembered for the same id.
    AddRows(site.layout(), QStringLiteral("item_english"), QStringLiteral("9431|1|Uno|\\N|%1\n").arg(Applies()));
    const ProgramTexts other = OpenProgramTexts(site.layout(), 9431);
    ctx->items = other.items.get();
    EXPECT_EQ(ItemCodeText(*ctx, 1), QStringLiteral("Uno"));
    ctx->items = nullptr;
    EXPECT_EQ(ItemCodeText(*ctx, 1), QString());
    ctx->items = texts.items.get();
    EXPECT_EQ(ItemCodeText(*ctx, 1), QStringLiteral("One"));
}

TEST_F(Kit, StationsAndDestinations)
{
    EXPECT_EQ(PortStationText(*ctx, 16), QStringLiteral("202"));
    EXPECT_EQ(PortStationText(*ctx, 5), QStringLiteral("555"));
    EXPECT_EQ(PortStationText(*ctx, 5, true), QString());          // no device
    EXPECT_EQ(PortStationText(*ctx, app::NoPort), QString());
    EXPECT_EQ(PortStationText(*ctx, 99), QString());
    EXPECT_EQ(StationPort(*ctx, QStringLiteral(" 202")), 16);
    EXPECT_EQ(StationPort(*ctx, QStringLiteral("999")), app::NoPort);
    sel.tenant = 1;
    EXPECT_EQ(PortStationText(*ctx, 16), QStringLiteral("300"));
    EXPECT_EQ(StationPort(*ctx, QStringLiteral("202")), app::NoPort);
    sel.tenant = 0;

    const DestinationTexts d{QStringLiteral("None"), QStringLiteral("Operator"), true};
    const int16_t code = static_cast<int16_t>(TextDialCode(QStringLiteral("12#")).toInt());
    struct Case { QVariant held; const char *text; };
    const Case shown[] = {{QVariant(), "None"}, {-32768, "None"}, {2000, "Operator"}, {16, "202"}, {code, "12#"}};
    for (const Case &c : shown)
        EXPECT_EQ(DestinationText(*ctx, c.held, d), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(TextDestination(*ctx, QStringLiteral("none"), d), app::DestinationNone);
    EXPECT_EQ(TextDestination(*ctx, QString(), d), app::DestinationNone);
    EXPECT_EQ(TextDestination(*ctx, QStringLiteral("Operator"), d), app::DestinationSpecial);
    EXPECT_EQ(TextDestination(*ctx, QStringLiteral("1000"), d), 1);
    EXPECT_EQ(TextDestination(*ctx, QStringLiteral("12#"), d), code);
    const DestinationTexts portsOnly{QStringLiteral("None"), QString(), false};
    EXPECT_EQ(TextDestination(*ctx, QStringLiteral("77"), portsOnly), app::DestinationNone);
}

// A number held by several ports finds the first of them in table order,
// without regard to case or surrounding blanks, in each tenant apart.
TEST_F(Kit, AStationNumberFindsTheFirstPortThatHasIt)
{
    AddRows(site.program(), QStringLiteral("724"),
            QStringLiteral("20|19|ab |Xy\n21|19|AB|xy\n22|19|201|\\N\n"));
    const StationIndex stations(site.program());
    struct Case { const char *station; int16_t tenant; std::optional<int16_t> port; };
    const Case cases[] = {{"Ab", 0, 20}, {" ab", 0, 20}, {"201", 0, 0}, {"XY", 1, 20}, {"300", 1, 16},
                          {"ab", 1, std::nullopt}, {"", 0, std::nullopt}, {"201", 2, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(stations.portOf(QString::fromLatin1(c.station), c.tenant), c.port) << c.station << " " << c.tenant;
    EXPECT_EQ(stations.stationOf(20, 0), QStringLiteral("ab"));
    EXPECT_EQ(stations.stationOf(22, 1), QString());
    EXPECT_EQ(stations.stationOf(5, 0, true), QString());
    ASSERT_NE(stations.find(21), nullptr);
    EXPECT_EQ(stations.find(21)->device, 19);
}

// The index takes a device and a station number in whatever form the
// engine holds them, as a file from outside may store them: a device is a
// device of a list when it is a whole number (stored as one or as bytes that
// read as one; the field's numeric affinity makes a whole text or real an
// integer), a number is listed trimmed as stored (a declared text field's
// long value as far as it is read) and looked up trimmed and cut to its
// width.
TEST_F(Kit, TheStationIndexTakesEachStoredFormOfADeviceAndANumber)
{
    const QString longText = QStringLiteral("  ") + QString(5000, u'7');
    struct Case {
        int port;
        const char *device;    // as SQL
        QString station;       // tenant 1, bound as a text; a null text stores an integer 1234
        std::optional<QString> listed;   // under device 19, tenant 1
        QString lookedUp;
    };
    const Case cases[] = {
        {30, "19", QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("ab")},
        {31, "x'3139'", QStringLiteral(" cd "), QStringLiteral("cd"), QStringLiteral("cd")},
        {32, "19.0", QStringLiteral("ef"), QStringLiteral("ef"), QStringLiteral("ef")},
        {33, "19.5", QStringLiteral("gh"), std::nullopt, QStringLiteral("gh")},
        {34, "NULL", QStringLiteral("ij"), std::nullopt, QStringLiteral("ij")},
        {35, "3000000000", QStringLiteral("kl"), std::nullopt, QStringLiteral("kl")},
        {36, "'x'", QStringLiteral("mn"), std::nullopt, QStringLiteral("mn")},
        {37, "19", QString(), QStringLiteral("1234"), QStringLiteral("1234")},
        {38, "19", QStringLiteral("   "), std::nullopt, QString()},
        {39, "19", longText, QString(4094, u'7'), QStringLiteral("7777")},
    };
    db::Database &db = site.program();
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    for (const Case &c : cases)
        db.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no) VALUES (?, %1, ?)")
                       .arg(QLatin1String(c.device)),
                   {c.port, c.station.isNull() ? QVariant(1234) : QVariant(c.station)});
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    const std::array<int, 2> widths = StationWidths(db);
    ASSERT_EQ(widths[0], 4);
    const StationIndex stations(db);
    const std::vector<StationIndex::Listed> listed = stations.listed(19, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto &l) { return l.port == c.port; });
        EXPECT_EQ(it == listed.end() ? std::nullopt : std::optional<QString>(it->station), c.listed);
        EXPECT_EQ(stations.stationOf(static_cast<int16_t>(c.port), 0), c.lookedUp);
    }
    // A device given as bytes is listed as stored, one stored as a whole
    // number as that number.
    const auto bytes = std::find_if(listed.begin(), listed.end(), [](const auto &l) { return l.port == 31; });
    ASSERT_NE(bytes, listed.end());
    EXPECT_EQ(bytes->device, QVariant(QByteArray("19")));
    const auto whole = std::find_if(listed.begin(), listed.end(), [](const auto &l) { return l.port == 30; });
    ASSERT_NE(whole, listed.end());
    EXPECT_EQ(whole->device, QVariant(19));
    ASSERT_NE(stations.find(30), nullptr);
    EXPECT_EQ(stations.find(30)->device, 19);
    EXPECT_TRUE(stations.onePerPort());
}

// Each tenant's number of a port is looked up trimmed and cut to its width
// and kept as stored, Null apart from an empty text, whichever form the
// other tenant's number of the same row takes; the index made on a table of
// many rows holds each of them.
TEST_F(Kit, EachTenantsNumberIsLookedUpAndKeptAsStoredOnItsOwn)
{
    struct Case {
        int port;
        const char *stored[2];       // as SQL
        const char *lookedUp[2];     // nullptr: a null text
        const char *kept[2];         // nullptr: a null text
    };
    const Case cases[] = {
        {40, {"'ab'", "' cd '"}, {"ab", "cd"}, {"ab", " cd "}},
        {41, {"' cd '", "'ab'"}, {"cd", "ab"}, {" cd ", "ab"}},
        {42, {"NULL", "''"}, {nullptr, ""}, {nullptr, ""}},
        {43, {"''", "NULL"}, {"", nullptr}, {"", nullptr}},
        {44, {"'   '", "1234"}, {"", "1234"}, {"   ", "1234"}},
        {45, {"'abcdef'", "'x\tyz '"}, {"abcd", "x\tyz"}, {"abcdef", "x\tyz "}},
        {46, {"'\xc3\x84" "b'", "' \xc3\x84" "bcdef'"}, {"\xc3\x84" "b", "\xc3\x84" "bcd"},
         {"\xc3\x84" "b", " \xc3\x84" "bcdef"}},
    };
    db::Database &db = site.program();
    ASSERT_EQ(StationWidths(db), (std::array<int, 2>{4, 4}));
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    for (const Case &c : cases)
        db.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, 19, %1, %2)")
                       .arg(QString::fromUtf8(c.stored[0]), QString::fromUtf8(c.stored[1])),
                   {c.port});
    // Many more plain rows, so that the rows above are kept among others.
    for (int port = 100; port < 1100; ++port)
        db.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, 19, ?, ?)"),
                   {port, QString::number(port), QString::number(port + 5000)});
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    const qlonglong rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM [724]")).toLongLong();

    const StationIndex stations(db);
    EXPECT_EQ(stations.rows().size(), static_cast<size_t>(rows));
    const auto text = [](const char *utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        const StationIndex::Port *p = stations.find(static_cast<int16_t>(c.port));
        ASSERT_NE(p, nullptr);
        for (size_t t = 0; t < 2; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(p->number(t), text(c.lookedUp[t]));
            if (!c.lookedUp[t])
                EXPECT_TRUE(p->number(t).isNull());
            EXPECT_EQ(p->stored[t], text(c.kept[t]));
            EXPECT_EQ(p->stored[t].isNull(), c.kept[t] == nullptr);
            EXPECT_EQ(stations.stationOf(static_cast<int16_t>(c.port), static_cast<int16_t>(t)),
                      text(c.lookedUp[t]));
        }
        EXPECT_EQ(p->tenant1(), p->number(0));
        EXPECT_EQ(p->tenant2(), p->number(1));
    }
    for (int port = 100; port < 1100; ++port) {
        const StationIndex::Port *p = stations.find(static_cast<int16_t>(port));
        ASSERT_NE(p, nullptr) << port;
        EXPECT_EQ(p->tenant1(), QString::number(port));
        EXPECT_EQ(p->stored[1], QString::number(port + 5000));
        EXPECT_EQ(stations.portOf(QString::number(port + 5000), 1), std::optional<int16_t>(static_cast<int16_t>(port)));
    }
}

// An index made again after a change, from the index made before it, holds
// what an index made afresh holds: a number changed in place to another of
// the same length, in case only, to another length, to Null or from it, and
// rows moved up by a deleted row; the index made before stays as it was.
TEST_F(Kit, AnIndexMadeFromTheOneBeforeHoldsWhatTheFileHoldsNow)
{
    db::Database &db = site.program();
    const auto numbersOf = [](const StationIndex &index) {
        QStringList out;
        for (const StationIndex::Row &r : index.rows())
            out << QStringLiteral("%1:%2/%3:%4/%5").arg(r.port).arg(r.values.stored[0], r.values.stored[1],
                                                                    r.values.number(0), r.values.number(1))
                 + (r.values.stored[0].isNull() ? QStringLiteral("!") : QString())
                 + (r.values.stored[1].isNull() ? QStringLiteral("!") : QString());
        return out;
    };
    struct Case {
        const char *name;
        const char *change;
    };
    const Case cases[] = {
        {"same length", "UPDATE [724] SET tenant1_no = '2002' WHERE port_no = 21"},
        {"case only", "UPDATE [724] SET tenant2_no = 'AB' WHERE port_no = 22"},
        {"another length", "UPDATE [724] SET tenant1_no = '20' WHERE port_no = 23"},
        {"to Null", "UPDATE [724] SET tenant2_no = NULL WHERE port_no = 24"},
        {"from Null", "UPDATE [724] SET tenant2_no = 'cd' WHERE port_no = 25"},
        {"rows moved up", "DELETE FROM [724] WHERE port_no = 20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.execute(QStringLiteral("DELETE FROM [724]"));
        AddRows(db, QStringLiteral("724"),
                QStringLiteral("20|19|2000|ab\n21|19|2001|ab\n22|19|2001|ab\n23|19|2001|ab\n24|19|2001|ab\n"
                               "25|19|2001|\\N\n"));
        const StationIndex before(db);
        const QStringList beforeNumbers = numbersOf(before);
        db.execute(QString::fromLatin1(c.change));
        const StationIndex again(db, &before);
        const StationIndex fresh(db);
        EXPECT_EQ(numbersOf(again), numbersOf(fresh));
        EXPECT_EQ(numbersOf(before), beforeNumbers);
        for (int16_t port = 20; port <= 25; ++port)
            for (int16_t t = 0; t < 2; ++t)
                EXPECT_EQ(again.stationOf(port, t), fresh.stationOf(port, t)) << port << " " << t;
    }
}

// Each row of the index is found by its port wherever the number lies (a
// layout's ports, one past them, a negative one, one past 16 bits taken
// cut to 16), a port given twice by its first row, and a row without a port
// by none; the lists by device kind keep every row's place in table order,
// the row without a port listed as port 0.
TEST_F(Kit, TheStationIndexFindsEachPortByItsFirstRowWhereverItsNumberLies)
{
    db::Database &db = site.program();
    test::RebuildTable(db, QStringLiteral("724"), [](db::TableDef &def) { def.primaryKey.clear(); });
    db.execute(QStringLiteral("DELETE FROM [724]"));
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES "
                              "(4095, 19, 'a1', NULL), (4096, 19, 'a2', NULL), (-7, 19, 'a3', NULL), "
                              "(32767, 19, 'a4', NULL), (70000, 19, 'a5', NULL), (NULL, 19, 'a6', 'b6'), "
                              "(3, 19, 'a7', NULL), (3, 27, 'a8', NULL), (0, 19, ' a9 ', 'b9')"));
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    const StationIndex stations(db);
    struct Found { int16_t port; const char *station; };
    const Found found[] = {{4095, "a1"}, {4096, "a2"}, {-7, "a3"}, {32767, "a4"}, {4464, "a5"},
                           {3, "a7"},    {0, "a9"},    {1, nullptr}, {4094, nullptr}, {4097, nullptr},
                           {-8, nullptr}, {-32768, nullptr}};
    for (const Found &f : found) {
        SCOPED_TRACE(f.port);
        const StationIndex::Port *p = stations.find(f.port);
        ASSERT_EQ(p != nullptr, f.station != nullptr);
        if (p) {
            EXPECT_EQ(p->tenant1(), QString::fromLatin1(f.station));
        }
    }
    ASSERT_NE(stations.find(3), nullptr);
    EXPECT_EQ(stations.find(3)->device, 19);
    ASSERT_NE(stations.find(0), nullptr);
    ASSERT_FALSE(stations.find(0)->stored.empty());
    EXPECT_EQ(stations.find(0)->stored[0], QStringLiteral(" a9 "));
    EXPECT_FALSE(stations.onePerPort());
    EXPECT_EQ(stations.rows().size(), size_t(8));

    const auto listedAs = [&](int device, int16_t tenant) {
        QStringList out;
        for (const StationIndex::Listed &l : stations.listed(device, tenant))
            out << QStringLiteral("%1 %2 %3").arg(l.port).arg(l.station, l.device.toString());
        return out.join(u',');
    };
    EXPECT_EQ(listedAs(19, 0), QStringLiteral("4095 a1 19,4096 a2 19,-7 a3 19,32767 a4 19,70000 a5 19,0 a6 19,"
                                              "3 a7 19,0 a9 19"));
    EXPECT_EQ(listedAs(19, 1), QStringLiteral("0 b6 19,0 b9 19"));
    EXPECT_EQ(listedAs(27, 0), QStringLiteral("3 a8 27"));
}

// A station number is its stored value with the blanks at both ends taken
// off and cut to its field's width, as the engine's trim and substr give it:
// the values below, each stored as it may be and read at several widths,
// give the engine's text.
TEST_F(Kit, AStationNumberIsTheStoredValueTrimmedAndCutToItsWidth)
{
    const QVariantList stored = {
        QStringLiteral("201"), QStringLiteral("  201"), QStringLiteral("201  "), QStringLiteral("\t201\r\n"),
        QStringLiteral("\v\f 20 1 \n"), QStringLiteral("   "), QStringLiteral("\t\n"), QString(""),
        QStringLiteral("  4321") + QString(5000, u'7'), QStringLiteral("12345678"), QStringLiteral("\u00A0201"),
        QStringLiteral("\u00e9t\u00e9\u4e2d12"), QStringLiteral("\U0001F600123"), QStringLiteral("2") + QChar(0) + QStringLiteral("0"),
        QByteArray("\xff\xfe" "12", 4), QByteArray(" 7\xc3", 3), 1234, -5, 0, 12.5, 3.0, QVariant(),
    };
    db::Database &db = site.program();
    for (const QVariant &v : stored) {
        for (const int width : {0, 1, 3, 4, 8}) {
            const QString sql = width > 0 ? QStringLiteral("substr(trim(?, char(32, 9, 10, 11, 12, 13)), 1, %1)").arg(width)
                                          : QStringLiteral("trim(?, char(32, 9, 10, 11, 12, 13))");
            const QVariant engine = db.scalar(QStringLiteral("SELECT ") + sql, {v});
            db::RowReader rows(db, QStringLiteral("SELECT ?"), {v});
            ASSERT_TRUE(rows.next());
            const QString number = StationNumber(rows, 0, width);
            EXPECT_EQ(number, engine.toString()) << v.toString().left(20).toStdString() << " width " << width;
            if (engine.isNull()) {
                EXPECT_TRUE(number.isNull()) << "width " << width;
            }
        }
    }
}

TEST_F(Kit, KeyedTableSeeksTheFirstRowOfAKeyAndIndexesAddedRows)
{
    site.declare(QStringLiteral("table 9420\ncol port_no integer\ncol v integer\nrows\n1|10\n2|20\n1|99\nend\n"));
    KeyedTable t(site.program(), QStringLiteral("9420"), {QStringLiteral("port_no")});
    ASSERT_TRUE(t.seek({1}));
    EXPECT_EQ(t.rs().value(1).toInt(), 10);
    EXPECT_FALSE(t.seek({3}));
    EXPECT_FALSE(t.editOrAdd({3}));
    t.rs().setValue(1, 30);
    t.update();
    ASSERT_TRUE(t.seek({QStringLiteral("3")}));
    EXPECT_EQ(t.rs().value(1).toInt(), 30);
    EXPECT_TRUE(t.editOrAdd({2}));
    t.rs().setValue(1, 21);
    t.update();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9420")),
              (QStringList{"1|10", "2|21", "1|99", "3|30"}));
    EXPECT_THROW(KeyedTable(site.program(), QStringLiteral("9420"), {QStringLiteral("nope")}), db::DbError);
}

TEST_F(Kit, SaveRunnerIsAllOrNothing)
{
    site.declare(QStringLiteral("table 9421\ncol port_no integer\ncol v byte\nrows\n1|10\nend\n"));
    auto write = [this](int port, int v) {
        auto rs = site.program().openRecordset(QStringLiteral("SELECT * FROM [9421]"));
        rs->addNew();
        rs->setValue(0, port);
        rs->setValue(1, v);
        rs->update();
    };
    EXPECT_FALSE(RunSave(site.program(), 9421, [&] {
        write(2, 20);
        site.program().execute(QStringLiteral("UPDATE [9421] SET v = 11 WHERE port_no = 1"));
        write(3, 300);   // refused: not a byte
        write(4, 40);
    }));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9421")), QStringList{"1|10"});
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].icon, dialogs::Icon::Critical);
    EXPECT_EQ(site.dialogs->messages[0].title, app::GetLangText(31651));
    EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(app::GetLangText(31650)));
    EXPECT_EQ(site.program().transactionDepth(), 0);

    EXPECT_TRUE(RunSave(site.program(), 9421, [&] { write(2, 20); }));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9421")), (QStringList{"1|10", "2|20"}));
    EXPECT_EQ(site.dialogs->messages.size(), 1);
}

// A save that the engine refuses for a cause the user can act on says so in
// the user's words, not the engine's: a file that cannot be written where it
// is and a full disk, each with the way to keep the changes elsewhere (off
// line, where Save As makes a copy; on line it is not offered), a file
// that another connection keeps locked, and a file another program
// replaced since it was opened (reopened with File > Open).
TEST_F(Kit, ASaveTheEngineRefusesSaysWhyInTheUsersWords)
{
    site.declare(QStringLiteral("table 9422\ncol port_no integer\ncol v memo\nrows\n1|a\nend\n"));
    const QString path = site.program().path();
    const auto text = [](int id) { return app::GetLangText(static_cast<int16_t>(id)); };
    const auto readOnly = [&] { return db::Database::open(path, db::Database::OpenMode::ReadOnly); };
    const auto fullDisk = [&] {
        auto db = db::Database::open(path);
        db->scalar(QStringLiteral("PRAGMA max_page_count = %1")
                       .arg(db->scalar(QStringLiteral("PRAGMA page_count")).toInt()));
        return db;
    };
    const struct {
        const char *what;
        bool onLine;
        std::function<std::unique_ptr<db::Database>()> connect;
        QString words;
    } cases[] = {
        {"a file that cannot be written", false, readOnly, text(32277) + u'\n' + text(32280)},
        {"a full disk", false, fullDisk, text(32278) + u'\n' + text(32280)},
        {"the work file on line that cannot be written", true, readOnly, text(32277)},
        {"a full disk on line", true, fullDisk, text(32278)},
        {"a file another connection is writing", false,
         [&] {
             site.program().beginTrans();
             site.program().execute(QStringLiteral("UPDATE [9422] SET v = 'b'"));
             auto db = db::Database::open(path);
             db->scalar(QStringLiteral("PRAGMA busy_timeout = 0"));
             return db;
         },
         text(32279)},
        // A new file renamed over the open one: the connection still holds
        // the file it opened, which is no longer the file of that name.
        {"a file another program replaced since it was opened", false,
         [&] {
             auto db = db::Database::open(path);
             db->scalar(QStringLiteral("SELECT count(*) FROM [9422]"));
             const QString other = path + QStringLiteral(".new");
             EXPECT_TRUE(QFile::copy(path, other));
             EXPECT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
             return db;
         },
         text(32281)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        site.st->OnLine = c.onLine;
        site.dialogs->messages.clear();
        auto db = c.connect();
        EXPECT_FALSE(RunSave(*db, 9422, [&] {
            for (int port = 2; port < 12; ++port)
                db->execute(QStringLiteral("INSERT INTO [9422] (port_no, v) VALUES (?, ?)"),
                            {port, QString(8000, u'x')});
        }));
        if (site.program().transactionDepth() > 0)
            site.program().rollback();
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].text,
                  app::GetLangText(31650) + QStringLiteral("\n\nMMC 9422: ") + c.words);
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9422")), QStringList{"1|a"});
    }
}

} // namespace
