// The card map: the builders complete tables 999 and 9991 for each system
// family and load the caches; the card map sheet shows the slots and the
// ports of a slot, a card change is staged and saved into 999, 9991 and 724
// in one transaction.
#include "programs/cardmap.h"
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/sheetsite.h"

#include "core/language.h"
#include "files/dialplan.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::programs;
using dravin::test::AddRows;
using dravin::test::SheetSite;

namespace {

QStringList slotTable(SheetSite &site) { return site.rowsOf(site.program(), QStringLiteral("999"), QStringLiteral("cabinet_no, slot_no")); }
QStringList portTable(SheetSite &site) { return site.rowsOf(site.program(), QStringLiteral("9991"), QStringLiteral("port_no")); }
QStringList mapTable(SheetSite &site) { return site.rowsOf(site.program(), QStringLiteral("724"), QStringLiteral("port_no")); }

// The row of `rows` whose first field is `key`; empty when none.
QString rowOf(const QStringList &rows, int key)
{
    for (const QString &row : rows)
        if (row.section(u'|', 0, 0) == QString::number(key))
            return row;
    return {};
}
QString portRow(SheetSite &site, int port) { return rowOf(portTable(site), port); }

// A new site file of kind 38: the initial dial number plan, no card map.
class NewSite38 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files::InitialDialNumberPlan(site.program(), site.layout()));
        edit.env = &site.env;
        edit.mmc = 999;
    }
    void build(int16_t mmc)
    {
        sel = {mmc, 0, 0};
        BuildSheet(site.env, sel);
    }

    SheetSite site{38};
    sheet::EditContext edit;
    SheetSelection sel;
};

TEST_F(NewSite38, FirstBuildAddsTheDefaultsAndTheSecondNothing)
{
    build(724);
    EXPECT_EQ(site.grdForm.rows(), site.grdForm.fixedRows());   // the main board has no ports yet
    site.dialogs->messages.clear();

    build(999);
    EXPECT_EQ(slotTable(site), (QStringList{"0|0|23", "0|1|255", "0|2|28", "0|3|255", "0|4|255", "0|5|255", "0|6|255",
                                        "0|7|40"}));
    const QStringList portRows = portTable(site);
    ASSERT_EQ(portRows.size(), 102);
    EXPECT_EQ(portRows[0], QStringLiteral("0|59|0|0|0"));
    EXPECT_EQ(portRows[3], QStringLiteral("3|255|0|0|3"));
    EXPECT_EQ(portRows[5], QStringLiteral("5|255|0|15|31"));
    EXPECT_EQ(portRows[20], QStringLiteral("20|19|0|2|4"));
    EXPECT_EQ(portRows[57], QStringLiteral("57|12|0|7|1"));
    EXPECT_EQ(portRows[101], QStringLiteral("101|65|0|9|7"));
    const app::State &s = app::state();
    for (int p : {0, 1, 2, 4})
        EXPECT_EQ(s.PortCardKind[p], 59) << p;
    EXPECT_EQ(s.PortCardKind[3], 255);
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 0)], 23);
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 7)], 40);

    const QStringList before999 = slotTable(site), before9991 = portTable(site), before724 = mapTable(site);
    build(999);
    EXPECT_EQ(slotTable(site), before999);
    EXPECT_EQ(portTable(site), before9991);
    EXPECT_EQ(mapTable(site), before724);

    // The port and device map now lists the main board's ports.
    build(724);
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_GT(g.rows(), g.fixedRows());
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("0"));
    EXPECT_EQ(g.textMatrix(1, 4), QStringLiteral("Digital Station"));
    EXPECT_NE(g.findRow(QStringLiteral("57"), -1, 0), -1);
    EXPECT_EQ(g.findRow(QStringLiteral("3"), -1, 0), -1);   // port 3 has no device
    EXPECT_TRUE(site.env.isButtonEnabled(sheet::ButtonSave));
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
}

// A file whose port and device map gives ports their devices before the
// card map has rows for them (a file of an older release, or of another
// program): a port row the builder adds takes the device the map gives a
// port the sheet saves, and the save without an edit writes every device
// back as it was; a port without a device takes the family's default in
// both tables, a port past the saved ones the default in the card map only.
TEST_F(NewSite38, AddedPortRowsTakeTheDeviceTheMapGivesAndAnUneditedSaveKeepsIt)
{
    struct Case {
        int port;
        const char *stored;     // device of the 724 row before the builder runs
        QString cardMapRow;     // the 9991 row the builder adds
        int cached;             // PortCardKind
        QString mapAfterSave;   // the 724 row after the save
    };
    const Case cases[] = {
        {0, "1", "0|1|0|0|0", 1, "0|1||"},               // a device the layout does not name
        {16, "59", "16|59|0|2|0", 59, "16|59||"},        // another device than the default 19
        {4, "255", "4|59|0|0|4", 59, "4|59||"},          // no device: the default
        {3, "NULL", "3|255|0|0|3", 255, "3|255||"},      // no device, and none by default
        {100, "69", "100|65|0|9|6", 65, "100|69||"},     // past port 63: the save leaves 724 alone
    };
    for (const Case &c : cases)
        site.program().execute(
            QStringLiteral("UPDATE [724] SET device = %1 WHERE port_no = ?").arg(QLatin1String(c.stored)), {c.port});
    build(999);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(portRow(site, c.port), c.cardMapRow);
        EXPECT_EQ(int(app::state().PortCardKind[c.port]), c.cached);
    }
    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(rowOf(mapTable(site), c.port), c.mapAfterSave);
        EXPECT_EQ(portRow(site, c.port), c.cardMapRow);
    }
}

// Card-map rows that hold no device (written by another program or an
// older release): the sheet shows the family's device for such a port
// (none, or the default of a port that has one).  Saved without an edit,
// the row stays without a device and the port and device map keeps the
// device it gives the port, whatever that is.
TEST_F(NewSite38, ANullDeviceAnUneditedSaveLeavesInBothTables)
{
    const struct {
        int port;
        const char *mapDevice;   // device of the 724 row
        int shown;               // PortCardKind
    } cases[] = {
        {0, "59", 255},     // a device in the map, none in the card map
        {3, "NULL", 255},   // none in either
        {4, "255", 255},    // none, as the map writes it
        {18, "7", 19},      // the family's default shown, another device in the map
        {20, "NULL", 19},   // the family's default shown, none in the map
    };
    for (const auto &c : cases) {
        AddRows(site.program(), QStringLiteral("9991"), QStringLiteral("%1|\\N|0|0|0").arg(c.port));
        site.program().execute(
            QStringLiteral("UPDATE [724] SET device = %1 WHERE port_no = ?").arg(QLatin1String(c.mapDevice)), {c.port});
    }
    build(999);
    QStringList cardRows, mapRows;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(int(app::state().PortCardKind[c.port]), c.shown);
        cardRows << portRow(site, c.port);
        mapRows << rowOf(mapTable(site), c.port);
    }
    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save)) << site.messages().join(u'\n').toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].port);
        EXPECT_EQ(portRow(site, cases[i].port), cardRows[qsizetype(i)]);
        EXPECT_EQ(rowOf(mapTable(site), cases[i].port), mapRows[qsizetype(i)]);
    }
}

TEST_F(NewSite38, SheetShowsSlotsAndThePortsOfTheFirstSlot)
{
    build(999);
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_EQ(g.rows(), 13);
    EXPECT_EQ(SheetSite::column(g, 0).mid(0, 9),
              (QStringList{"XUQ", "None", "ZYQ", "None", "Exp. Slot", "Exp. Slot", "Opt. Slot", "MISC", "9"}));
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("XUQ"));
    EXPECT_EQ(g.textMatrix(2, 1), QString());
    EXPECT_EQ(g.textMatrix(3, 1), QStringLiteral("ZYQ"));
    EXPECT_EQ(g.textMatrix(8, 1), QStringLiteral("MISC"));
    EXPECT_EQ(g.rowHeight(2), 0);
    EXPECT_EQ(g.rowHeight(4), 0);
    EXPECT_FALSE(site.env.cboGroup.enabled());

    const grid::SheetGrid &t = site.grdToll;
    ASSERT_EQ(t.rows(), 1 + 5);   // card 23 carries five ports
    EXPECT_EQ(t.textMatrix(0, 1), app::GetLangText(8381));
    EXPECT_EQ(t.textMatrix(0, 2), app::GetLangText(8180));
    EXPECT_EQ(SheetSite::column(t, 1), (QStringList{"XUQ 1", "XUQ 2", "H-XUQ 1", "4", "H-XUQ 2"}));
    EXPECT_EQ(SheetSite::column(t, 2),
              (QStringList{"Digital Station", "Digital Station", "Digital Station", "", "Digital Station"}));
    EXPECT_EQ(t.rowHeight(4), 0);
    EXPECT_EQ(t.colWidth(0), 0);

    // Selecting the ZYQ slot shows its seven ports.
    site.grdForm.select(3, 1);
    sheet::CellEnterEntry(edit);
    ASSERT_EQ(t.rows(), 1 + 7);
    EXPECT_EQ(SheetSite::column(t, 0), (QStringList{"16", "17", "18", "19", "20", "21", "22"}));
    EXPECT_EQ(t.textMatrix(7, 2), QStringLiteral("Single Line"));
}

// A click into a slot row chooses the slot and, on kind 38, labels the
// ports of the second grid; an arrow key prepares the row it leads to.
TEST_F(NewSite38, ClickChoosesTheSlotAndArrowKeysPrepareTheRowTheyLeadTo)
{
    build(999);
    grid::SheetGrid &g = site.grdForm;
    g.select(3, 1);
    sheet::GridClickEntry(edit);
    EXPECT_EQ(edit.selectedSlot, 2);
    ASSERT_EQ(site.grdToll.rows(), 1 + 7);
    EXPECT_EQ(SheetSite::column(site.grdToll, 1),
              (QStringList{"H-ZYQ 1", "H-ZYQ 2", "ZYQ 1", "ZYQ 2", "ZYQ 3", "ZYQ 4", "ZYQ 5"}));

    // Kind 38 edits the slot rows from 5 on, 8 excepted, up to the last
    // slot of its port plan (row 10): rows 11 and 12 have no ports and take
    // no card.
    struct Key { int from; int keyCode; int prepared; grid::Editable editable; };
    const Key keys[] = {{4, 40, 5, grid::Editable::KeyboardMouse},
                        {5, 38, 4, grid::Editable::None},
                        {7, 40, 8, grid::Editable::None},
                        {9, 40, 10, grid::Editable::KeyboardMouse},
                        {12, 40, 12, grid::Editable::None},
                        {1, 38, 1, grid::Editable::None}};
    for (const Key &k : keys) {
        g.select(k.from, 1);
        sheet::GridKeyDownEntry(edit, k.keyCode, 0);
        EXPECT_EQ(site.st->CellOldValue, g.textMatrix(k.prepared, 1).trimmed()) << k.from << " " << k.keyCode;
        EXPECT_EQ(g.editable(), k.editable) << k.from << " " << k.keyCode;
    }
}

// A card change on the sixth slot (ports 40-43, an LT4 with four trunks):
// LT2 takes two ports, the other two lose their device and their station
// numbers, all in the save.
class CardChange : public NewSite38 {
protected:
    void SetUp() override
    {
        NewSite38::SetUp();
        AddRows(site.layout(), QStringLiteral("card_define"),
                QStringLiteral("35|LT2|2|2|6|5|6|%1").arg(dravin::test::Applies()));
        AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|5|32\n"));
        AddRows(site.program(), QStringLiteral("9991"),
                QStringLiteral("40|5|0|5|0\n41|5|0|5|1\n42|5|0|5|2\n43|5|0|5|3\n"));
        site.program().execute(QStringLiteral("UPDATE [724] SET device = 5 WHERE port_no BETWEEN 40 AND 43"));
        site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = ?, tenant2_no = ? WHERE port_no = ?"),
                               {QStringLiteral("242"), QStringLiteral("342"), 42});
        site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = ?"),
                               {QStringLiteral("240"), 40});
        build(999);
        ASSERT_EQ(site.grdForm.textMatrix(6, 1), QStringLiteral("LT4"));
        app::state().CellOldValue = site.grdForm.textMatrix(6, 1);
        ASSERT_EQ(sheet::ApplyCellText(edit, 6, 1, QStringLiteral("LT2")), sheet::CellTextResult::Accepted);
    }
    QString mapRow(int port) { return rowOf(mapTable(site), port); }
};

TEST_F(CardChange, EditChangesTheCachesOnlyAndSaveWritesTheThreeTables)
{
    const app::State &s = app::state();
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 5)], 35);
    EXPECT_EQ(s.PortCardKind[40], 5);
    EXPECT_EQ(s.PortCardKind[41], 5);
    EXPECT_EQ(s.PortCardKind[42], 255);
    EXPECT_EQ(s.PortCardKind[43], 255);
    // Nothing is written while the cell is edited.
    EXPECT_EQ(mapRow(42), QStringLiteral("42|5|242|342"));
    EXPECT_EQ(portRow(site, 42), QStringLiteral("42|5|0|5|2"));
    EXPECT_EQ(slotTable(site)[5], QStringLiteral("0|5|32"));

    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save));
    const QStringList slotRows = slotTable(site);
    ASSERT_EQ(slotRows.size(), 12);
    EXPECT_EQ(slotRows[0], QStringLiteral("0|0|23"));
    EXPECT_EQ(slotRows[5], QStringLiteral("0|5|35"));
    EXPECT_EQ(slotRows[11], QStringLiteral("0|11|255"));
    EXPECT_EQ(portRow(site, 41), QStringLiteral("41|5|0|5|1"));
    EXPECT_EQ(portRow(site, 42), QStringLiteral("42|255|0|5|2"));
    EXPECT_EQ(portRow(site, 74), QStringLiteral("74|58|0|8|10"));   // beyond port 63: kept
    EXPECT_EQ(mapRow(40), QStringLiteral("40|5|240|"));
    EXPECT_EQ(mapRow(42), QStringLiteral("42|255|\\N|\\N"));
    EXPECT_EQ(mapRow(0), QStringLiteral("0|59||"));
    EXPECT_TRUE(site.env.cardMapClearedPorts.empty());
}

// Ports without a device in the card map that the card change reaches are
// edited: the save writes the device the change gives them, a port the
// change clears none, a port it keeps its card's device.
TEST_F(CardChange, PortsWithoutADeviceThatTheChangeReachesAreWritten)
{
    site.program().execute(QStringLiteral("UPDATE [9991] SET device_id = NULL WHERE port_no IN (41, 43)"));
    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(portRow(site, 41), QStringLiteral("41|5|0|5|1"));
    EXPECT_EQ(portRow(site, 43), QStringLiteral("43|255|0|5|3"));
    EXPECT_EQ(mapRow(41).section(u'|', 1, 1), QStringLiteral("5"));
    EXPECT_EQ(mapRow(43).section(u'|', 1, 1), QStringLiteral("255"));
}

TEST_F(CardChange, FailureInTheMiddleLeavesAllThreeTables)
{
    const QStringList before999 = slotTable(site), before9991 = portTable(site), before724 = mapTable(site);
    // Table 724 refuses the write of port 50, after 999 and the first ports are written.
    site.program().execute(QStringLiteral("CREATE TRIGGER refuse50 BEFORE UPDATE ON [724] WHEN NEW.port_no = 50 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    SheetSelection save{999, 0, 0};
    EXPECT_FALSE(SaveDataForEachMMC(site.env, save));
    EXPECT_EQ(slotTable(site), before999);
    EXPECT_EQ(portTable(site), before9991);
    EXPECT_EQ(mapTable(site), before724);
    EXPECT_EQ(site.program().transactionDepth(), 0);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].icon, dialogs::Icon::Critical);
    // The change stays staged for a save that works.
    EXPECT_EQ(site.env.cardMapClearedPorts, (std::set<int>{42, 43}));
}

TEST_F(CardChange, ConflictInTheLastSlotsIsRefusedAndChangesNothing)
{
    const auto slotsBefore = app::state().SlotCardId;
    const auto portsBefore = app::state().PortCardKind;
    site.grdForm.setTextMatrix(11, 1, QStringLiteral("QEB"));
    app::state().CellOldValue = QString();
    site.dialogs->messages.clear();
    EXPECT_EQ(sheet::ApplyCellText(edit, 10, 1, QStringLiteral("XEJ")), sheet::CellTextResult::Refused);
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2038)});
    EXPECT_EQ(site.grdForm.textMatrix(10, 1), QString());
    EXPECT_EQ(app::state().SlotCardId, slotsBefore);
    EXPECT_EQ(app::state().PortCardKind, portsBefore);
}

// --- The builders of the other families, on empty tables.

struct FamilyCase {
    int16_t kind;
    QStringList firstSlots;     // rows of 999 in key order, from the first
    int slotRows;
    int portRows;
    QStringList portSamples;    // rows of 9991 that must be there
    std::vector<std::pair<int, int>> kinds;   // PortCardKind entries
};

void PrintTo(const FamilyCase &c, std::ostream *os) { *os << "system kind " << c.kind; }

class Families : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(Families, EmptyTablesGetTheFamilysRows)
{
    const FamilyCase &c = GetParam();
    SheetSite site{c.kind};
    BuildCardMap(c.kind);
    const QStringList slotRows = slotTable(site);
    EXPECT_EQ(slotRows.size(), c.slotRows);
    EXPECT_EQ(slotRows.mid(0, c.firstSlots.size()), c.firstSlots);
    EXPECT_EQ(portTable(site).size(), c.portRows);
    for (const QString &sample : c.portSamples)
        EXPECT_EQ(portRow(site, sample.section(u'|', 0, 0).toInt()), sample);
    for (const auto &[port, kind] : c.kinds)
        EXPECT_EQ(app::state().PortCardKind[port], kind) << port;

    // A second run adds nothing.
    const QStringList s1 = slotTable(site), p1 = portTable(site);
    BuildCardMap(c.kind);
    EXPECT_EQ(slotTable(site), s1);
    EXPECT_EQ(portTable(site), p1);
}

INSTANTIATE_TEST_SUITE_P(
    CardMap, Families,
    ::testing::Values(
        FamilyCase{1, {"0|0|255", "0|1|255"}, 12, 216,
                   {"0|255|0|0|0", "100|255|0|3|4", "192|255|0|10|0", "200|15|0|10|8", "201|34|0|10|9",
                    "215|19|0|12|13"},
                   {{100, 255}, {200, 255}}},
        FamilyCase{30, {"0|0|255"}, 12, 384,
                   {"223|5|0|12|21", "230|58|0|12|28", "264|65|0|11|0", "300|65|0|11|4", "383|65|0|11|23"}, {}},
        FamilyCase{5, {"0|0|255"}, 36, 672,
                   {"250|255|1|1|18", "450|255|2|1|18", "599|255|2|10|7", "600|15|0|10|8", "671|19|0|12|69"}, {}},
        FamilyCase{34, {"0|0|255"}, 36, 960, {"640|58|0|12|38", "959|65|0|11|15"}, {}},
        FamilyCase{9, {"0|0|0", "0|1|255"}, 12, 134,
                   {"0|0|0|0|0", "16|15|0|0|16", "17|12|0|0|17", "20|255|0|1|2", "100|255|0|9|12", "118|255|0|9|30",
                    "119|34|0|9|31", "133|19|0|10|13"},
                   {{0, 0}, {16, 15}, {17, 12}, {20, 255}}},
        FamilyCase{17, {"0|0|0", "0|1|1", "0|2|2", "0|3|3"}, 4, 16,
                   {"0|7|0|0|0", "5|26|0|1|1", "12|15|0|3|0", "15|255|0|3|3"}, {{5, 26}, {15, 255}}},
        FamilyCase{21, {"0|0|0", "0|1|1", "0|2|2", "0|3|3", "0|4|255", "0|5|255"}, 6, 38,
                   {"9|39|0|1|1", "20|40|0|3|4", "33|255|0|5|3", "35|255|1|15|31"}, {{20, 40}, {16, 255}}},
        FamilyCase{19, {}, 0, 0, {}, {}}),
    [](const ::testing::TestParamInfo<FamilyCase> &info) { return "Kind" + std::to_string(info.param.kind); });

TEST(CardMapBuilder, StoredRowsAreKeptNullCardsTakeTheDefault)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|0|\\N\n0|2|31\n"));
    AddRows(site.program(), QStringLiteral("9991"), QStringLiteral("0|\\N|0|0|0\n18|\\N|0|2|2\n56|58|0|7|0\n"));
    BuildCardMap(38);
    const app::State &s = app::state();
    EXPECT_EQ(slotTable(site).mid(0, 3), (QStringList{"0|0|23", "0|1|255", "0|2|31"}));
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 2)], 31);
    EXPECT_EQ(portRow(site, 0), QStringLiteral("0|\\N|0|0|0"));   // a Null device is never rewritten
    EXPECT_EQ(s.PortCardKind[0], 255);
    EXPECT_EQ(s.PortCardKind[18], 19);                           // the Null list of the family
    EXPECT_EQ(s.PortCardKind[56], 58);
}

TEST(CardMapBuilder, CachesComeFromTheTablesOnly)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|9|41\n"));
    app::State &s = app::state();
    s.SlotCardId[SlotCacheIndex(0, 10)] = 77;   // left by an earlier sheet
    s.PortCardKind[300] = 5;
    BuildCardMap(38);
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 9)], 41);
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 10)], 255);
    EXPECT_EQ(s.PortCardKind[300], 255);

    // The save writes the slot the family does not cover as it was stored.
    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save));
    const QStringList rows = slotTable(site);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[9], QStringLiteral("0|9|41"));
    EXPECT_EQ(rows[10], QStringLiteral("0|10|255"));
}

TEST(CardMapBuilder, ThreeCabinetFamilyKeepsSlotEightAtPositionEleven)
{
    SheetSite site{6};
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|8|7\n0|9|8\n1|8|9\n"));
    BuildCardMap(6);
    const app::State &s = app::state();
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 11)], 7);
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(0, 8)], 8);
    EXPECT_EQ(s.SlotCardId[SlotCacheIndex(1, 8)], 9);
    for (int pos = 0; pos <= 11; ++pos)
        EXPECT_EQ(SlotOfPosition(6, 0, SlotPositionOf(6, 0, pos)), pos);

    // The save maps the positions back: 36 rows, slot 8 from position 11.
    sheet::SheetEnv env;
    env.grdForm = &site.grdForm;
    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save));
    const QStringList rows = slotTable(site);
    ASSERT_EQ(rows.size(), 36);
    EXPECT_EQ(rows[8], QStringLiteral("0|8|7"));
    EXPECT_EQ(rows[9], QStringLiteral("0|9|8"));
    EXPECT_EQ(rows[20], QStringLiteral("1|8|9"));
}

TEST(CardMapBuilder, KindsWithoutAFamilyChangeNothing)
{
    SheetSite site{25};
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|0|5\n"));
    BuildCardMap(25);
    SheetSelection save{999, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save));
    EXPECT_EQ(slotTable(site), QStringList{"0|0|5"});
    EXPECT_TRUE(portTable(site).isEmpty());
}

} // namespace
