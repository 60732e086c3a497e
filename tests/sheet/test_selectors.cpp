// The group selector and the side tables built with it: the table-driven
// lists of excep_info, the fixed lists, the port and device map, the listed
// ports of the flag sheets, the key owner lists, the card map's second grid,
// the slot list of 803 and the default rows of table 701.
#include "sheet/selectors.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::OnlyKind;
using dravin::test::SheetSite;

namespace {

QStringList numbers(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n);
    return out;
}

class Selectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.clearLayout({QStringLiteral("excep_info"), QStringLiteral("LineType")});
        // Ports of two station kinds and a trunk; port 16 repeats station 201.
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("0|59|201|\\N\n"
                               "1|59|1000|\\N\n"
                               "16|19|201|300\n"
                               "17|19|  |\\N\n"
                               "18|5|500|\\N\n"
                               "20|39|700|\\N\n"
                               "21|77|555|\\N\n"));
    }
    void excep(int16_t mmc, int kind, const QString &range, const QString &masks = Applies())
    {
        AddRows(site.layout(), QStringLiteral("excep_info"), QStringLiteral("%1|%2|%3|%4").arg(mmc).arg(kind).arg(range, masks));
    }
    void lineType(int16_t mmc, const QList<int> &kinds) { site.lineType(mmc, kinds); }
    QStringList group() const { return site.env.cboGroup.entries(); }

    SheetSite site{1};
};

TEST_F(Selectors, NumberRanges)
{
    excep(9200, 0, QStringLiteral("001003"));
    excep(9201, 0, QStringLiteral("005003"));
    excep(802, 0, QStringLiteral("001003"));
    struct Case { int16_t mmc, kind, version; QStringList entries; };
    const Case cases[] = {
        {9200, 1, 375, numbers(1, 3)},
        {9201, 1, 375, {}},                   // last below first
        {9201, 38, 375, numbers(0, 95)},      // kind 38: always 0 to 95
        {9200, 5, 206, numbers(0, 95)},
        {9200, 33, 206, numbers(0, 95)},
        {9200, 5, 205, numbers(1, 3)},
        {9200, 34, 205, numbers(1, 3)},
        {802, 1, 375, {"100", "200", "300"}},
    };
    for (const Case &c : cases) {
        site.st->SystemKind = c.kind;
        site.st->DbVersion = c.version;
        EXPECT_TRUE(SetGroupCombo(site.env, {c.mmc, 0, 0}));
        EXPECT_EQ(group(), c.entries) << c.mmc << " kind " << c.kind << " version " << c.version;
        EXPECT_EQ(site.env.cboGroup.text(), c.entries.value(0));
    }
}

TEST_F(Selectors, StationsOfTheLineTypesMergedAndSortedAsText)
{
    excep(9210, 1, QString());
    lineType(9210, {59, 19});
    EXPECT_TRUE(SetGroupCombo(site.env, {9210, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"1000", "201", "201"}));
    EXPECT_TRUE(SetGroupCombo(site.env, {9210, 1, 0}));
    EXPECT_EQ(group(), QStringList{"300"});

    // No LineType row: no stations, no failure.
    excep(9212, 1, QString());
    EXPECT_TRUE(SetGroupCombo(site.env, {9212, 0, 0}));
    EXPECT_TRUE(group().isEmpty());

    // Kind 21: 39 is skipped and 53 reads as 39, so device 39 comes once.
    site.st->SystemKind = 21;
    excep(9211, 1, QString());
    lineType(9211, {39, 53});
    EXPECT_TRUE(SetGroupCombo(site.env, {9211, 0, 0}));
    EXPECT_EQ(group(), QStringList{"700"});
}

TEST_F(Selectors, Program117ListsOnlyAssignedStations)
{
    AddRows(site.program(), QStringLiteral("611"), QStringLiteral("0|1\n1|\\N\n16|2"));
    excep(117, 1, QString());
    lineType(117, {59, 19});
    EXPECT_TRUE(SetGroupCombo(site.env, {117, 0, 0}));
    // 1000 (port 1) holds Null; both entries of 201 find port 0, which holds 1.
    EXPECT_EQ(group(), (QStringList{"201", "201"}));
}

TEST_F(Selectors, KeyStationsOf722)
{
    site.st->SystemKind = 38;
    excep(722, 1, QString());
    lineType(722, {59, 19, 77});
    EXPECT_TRUE(SetGroupCombo(site.env, {722, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"1000", "201", "201", "555"}));
    // Both 201 entries name the first port in table order; device 77 has no
    // device_define row: 255 keys.
    const KeyOwnerList expected{{1, 59, 24}, {0, 59, 24}, {0, 59, 24}, {21, 77, 255}};
    EXPECT_EQ(site.env.keyStations, expected);
}

TEST_F(Selectors, KeysetsOf723)
{
    site.clearLayout({QStringLiteral("item_info")});
    // id, name, country, System, info (keys, kind), Version.
    const QString sys = dravin::test::kAll40;
    QString kind5(40, u'0');
    kind5[4] = u'1';
    AddRows(site.layout(), QStringLiteral("item_info"),
            QStringLiteral("7223|322| KS C |%1|%2|010059|%4\n"
                           "7223|320|KS A|%1|%2|024012|%4\n"
                           "7223|321|KS B|%1|%3|008001|%4\n"
                           "7223|11|Feature|%1|%2|\\N|%4\n")
                .arg(dravin::test::kAll50, sys, kind5, dravin::test::kAllVersions));
    site.env.cboGroup.setEnabled(false);
    EXPECT_TRUE(SetGroupCombo(site.env, {723, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"KS A", "KS C"}));
    const KeyOwnerList expected{{0, 12, 24}, {2, 59, 10}};
    EXPECT_EQ(site.env.keysets, expected);
    EXPECT_TRUE(site.env.cboGroup.enabled());

    site.st->SystemKind = 21;
    EXPECT_TRUE(SetGroupCombo(site.env, {723, 0, 0}));
    EXPECT_EQ(group(), QStringList{"KS A"});
}

TEST_F(Selectors, GridRowsFromItemInfo)
{
    site.clearLayout({QStringLiteral("item_info")});
    excep(9220, 2, QString());
    const QString all = dravin::test::kAll50;
    QString kind5(40, u'0');
    kind5[4] = u'1';
    AddRows(site.layout(), QStringLiteral("item_info"),
            QStringLiteral("9220|1|A|%1|%2|\\N|%4\n9220|2|B|%1|%3|\\N|%4\n9220|3| C |%1|%2|\\N|%4\n")
                .arg(all, dravin::test::kAll40, kind5, dravin::test::kAllVersions));
    grid::SheetGrid &g = site.grdForm;
    g.setRows(6);
    g.setCols(2);
    g.setTextMatrix(4, 1, QStringLiteral("old"));
    EXPECT_TRUE(SetGroupCombo(site.env, {9220, 0, 0}));
    EXPECT_TRUE(group().isEmpty());
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(SheetSite::column(g, 0), (QStringList{"1", "3"}));
    EXPECT_EQ(SheetSite::column(g, 1), (QStringList{"A", "C"}));
    EXPECT_EQ(g.cellAlignment(2, 1), grid::Align::LeftCenter);
}

TEST_F(Selectors, ItemTextsOfARange)
{
    excep(9230, 3, QStringLiteral("005007"));
    AddRows(site.layout(), QStringLiteral("item_english"),
            QStringLiteral("9230|5|five|\\N|%1\n9230|6|six|\\N|%2\n9230|7|seven|\\N|%1\n").arg(Applies(), OnlyKind(5)));
    site.st->SystemKind = 38;   // the 0 to 95 rule is for number ranges only
    EXPECT_TRUE(SetGroupCombo(site.env, {9230, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"five", "seven"}));
}

TEST_F(Selectors, FixedListsOfSinglePrograms)
{
    site.declare(QStringLiteral("table 701\ncol f0 byte\ncol cos_no byte\ncol feat_no integer\ncol setting byte\n"));
    const QString all = app::GetLangText(8612);
    struct Case {
        int16_t mmc, kind, version;
        uint8_t yoz;
        QStringList entries;
    };
    const Case cases[] = {
        {1081, 1, 299, 0, {"Station"}},
        {1081, 1, 300, 0, {"Station", "STN Group"}},
        {3041, 1, 132, 0, numbers(1, 400) << all},
        {3041, 38, 375, 0, numbers(1, 20) << all},
        {3041, 1, 375, 0, numbers(1, 300) << all},
        {3141, 38, 375, 0, numbers(1, 20) << all},
        {4331, 38, 375, 0, numbers(21, 40) << all},
        {4331, 1, 375, 0, numbers(301, 500) << all},
        {614, 1, 375, 0, {app::GetLangText(9000), app::GetLangText(8516)}},
        {701, 38, 375, 0, {"Features", "STN Group", "TRK Group", "Toll Type"}},
        {701, 1, 375, 0, {"Features", "STN Group", "TRK Group", "GOZRU", "Toll Type"}},
        {709, 1, 299, 0, {"PBX Access", "Special"}},
        {7092, 1, 300, 0, {"PBX Access", "Special", "Toll Override"}},
        {810, 5, 375, 0, {"System Halt", "Rack Halt", "Card Halt"}},
        {810, 38, 375, 0, {"System Halt", "Card Halt"}},
        {816, 1, 375, 0, {app::GetLangText(295), app::GetLangText(294)}},
        {823, 1, 375, 0, numbers(1, 30) << all},
        {8321, 1, 375, 0, {"Out", "In"}},
        {8351, 38, 202, 0, {}},
        {8351, 38, 203, 0, {"ZEQ"}},
        {8351, 1, 375, 0, {"ZEQ 3", "ZEQ 2", "ZEQ 1"}},
        {8373, 1, 375, 0, {"SIP Option", "SIP URI", "SVR Option", "SVR URI 1", "SVR URI 2"}},
        {8451, 1, 375, 0, {"JUQ", "YOZ 1", "YOZ 2", "YOZ 3", "YOZ 4", "YOZ 5", "YOZ 6", "YOZ 7", "YOZ 8"}},
        {8452, 37, 375, 0, {}},
        {8453, 38, 299, 0, {"WLAN", "YOZ 1", "SIP"}},
        {8454, 38, 300, 0, {"WLAN", "YOZ 1", "YOZ 2", "YOZ 3", "SIP"}},
        {8455, 38, 304, 1, {"WLAN", "SIP"}},
        {8455, 38, 304, 0, {"WLAN", "SIP", "YOZ 1", "YOZ 2", "YOZ 3"}},
        {8455, 38, 303, 1, {"WLAN", "SIP", "YOZ 1", "YOZ 2", "YOZ 3"}},
        {8480, 38, 301, 0, {"IP Address", "Mac Address"}},
        {8480, 38, 302, 0, {"IP Address"}},
        {997, 38, 375, 0, {"Restart", "S/W Exception"}},
        {849, 38, 375, 0, {"Features", "QAV Regist Clear"}},
    };
    for (const Case &c : cases) {
        site.st->SystemKind = c.kind;
        site.st->DbVersion = c.version;
        site.st->YozType = c.yoz;
        site.env.cboGroup.addItem(QStringLiteral("left over"));
        EXPECT_TRUE(SetGroupCombo(site.env, {c.mmc, 0, 0})) << c.mmc;
        EXPECT_EQ(group(), c.entries) << c.mmc << " kind " << c.kind << " version " << c.version;
        EXPECT_EQ(site.env.cboGroup.text(), c.entries.value(0)) << c.mmc;
    }
}

TEST_F(Selectors, Program847ListsItsItemTexts)
{
    site.layout().execute(QStringLiteral("DELETE FROM item_english WHERE mmc_no = 847"));
    AddRows(site.layout(), QStringLiteral("item_english"),
            QStringLiteral("847|0|First|\\N|%1\n847|1||\\N|%1\n").arg(Applies()));
    EXPECT_TRUE(SetGroupCombo(site.env, {847, 0, 0}));
    EXPECT_EQ(group(), QStringList{"First"});
}

// Port layout of a site of kind 38 made for the test: a main board without
// default devices, the music source and modem range, feature ports, and a
// group that the site's country does not list.
class PortMapBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.clearLayout({QStringLiteral("port_info"), QStringLiteral("item_info")});
        QString noCountry0 = dravin::test::kAll50;
        noCountry0[0] = u'0';
        AddRows(site.layout(), QStringLiteral("port_info"),
                QStringLiteral("9|0|0|59|0|4|%1|Slot 1\n"
                               "9|203|255|102|172|173|%2|Hidden\n"
                               "9|200|255|255|0|7|%1|Main\n"
                               "9|201|255|106|8|11|%1|Music\n"
                               "9|202|255|104|168|171|%1| Features \n"
                               "4|200|255|101|0|3|%1|Trunks\n"
                               "4|201|255|5|4|5|%1|Others\n")
                    .arg(dravin::test::kAll50, noCountry0));
        QString kind5(40, u'0');
        kind5[4] = u'1';
        AddRows(site.layout(), QStringLiteral("item_info"),
                QStringLiteral("724|2|Page|%1|%2|\\N|%4\n724|3|Other|%1|%3|\\N|%4\n")
                    .arg(dravin::test::kAll50, dravin::test::kAll40, kind5, dravin::test::kAllVersions));
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("3|59| 201|\\N\n9|\\N||  \n200|59|900|\\N\n"));
    }
    SheetSite site{38};
};

TEST_F(PortMapBuild, DefaultsThenStoredRows)
{
    EXPECT_TRUE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"Main", "Music", "Features"}));
    EXPECT_EQ(site.env.cboGroup.text(), QStringLiteral("Main"));
    const PortMap &map = site.env.portMap;
    ASSERT_EQ(map.size(), 174u);   // to the last port of the last group
    auto device = [&map](int p) { return static_cast<int>(map[p].device); };
    EXPECT_EQ(device(0), 255);
    EXPECT_FALSE(map[0].listed);             // a type above 120 gives no default
    EXPECT_EQ(map[3], (PortMapEntry{59, "201", "", true}));
    EXPECT_EQ(device(8), 107);
    EXPECT_EQ(device(9), 255);               // stored Null device
    EXPECT_EQ(map[9].tenant1No, QString());
    EXPECT_TRUE(map[9].listed);
    EXPECT_EQ(device(10), 106);
    EXPECT_EQ(device(11), 106);
    EXPECT_EQ(device(168), 255);             // feature id 0: no item row
    EXPECT_EQ(device(170), 104);             // id 2 applies
    EXPECT_EQ(device(171), 255);             // id 3 applies on kind 5 only
    EXPECT_TRUE(map[171].listed);
    EXPECT_EQ(device(172), 102);             // unlisted group, still in the map
}

TEST_F(PortMapBuild, Kind17LeavesOutType101AndAnEmptyFamilyEndsTheSetUp)
{
    site.st->SystemKind = 17;
    EXPECT_TRUE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), QStringList{"Others"});
    EXPECT_EQ(site.env.portMap.size(), 6u);
    EXPECT_EQ(site.env.portMap[0].device, 101);

    site.st->SystemKind = 1;
    EXPECT_FALSE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_TRUE(site.env.cboGroup.entries().isEmpty());
    EXPECT_TRUE(site.env.portMap.empty());
}

// What the port map takes from the layout database is read once and kept;
// it follows the site's country and the layout file all the same.
TEST_F(PortMapBuild, TheLayoutPartFollowsTheCountryAndTheLayoutFile)
{
    const QStringList here{"Main", "Music", "Features"};
    EXPECT_TRUE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), here);

    site.st->CountryCode = 1;
    EXPECT_TRUE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), here + QStringList{"Hidden"});
    site.st->CountryCode = 0;
    EXPECT_TRUE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), here);

    // A group and a device range written into the layout file meanwhile.
    AddRows(site.layout(), QStringLiteral("port_info"),
            QStringLiteral("9|204|255|5|174|175|%1|Added\n").arg(dravin::test::kAll50));
    EXPECT_TRUE(SetGroupCombo(site.env, {724, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), here + QStringList{"Added"});
    ASSERT_EQ(site.env.portMap.size(), 176u);
    EXPECT_EQ(site.env.portMap[175], (PortMapEntry{5, "", "", true}));
    // The stations stay the file's own.
    EXPECT_EQ(site.env.portMap[3], (PortMapEntry{59, "201", "", true}));
}

TEST_F(Selectors, ListedPortsOfTheFlagSheets)
{
    excep(304, 1, QStringLiteral("40"));
    lineType(304, {59});
    lineType(400, {59});
    lineType(314, {19});
    EXPECT_TRUE(SetGroupCombo(site.env, {304, 0, 0}));
    EXPECT_EQ(group().last(), app::GetLangText(8612));
    ASSERT_EQ(site.env.portFlags.size(), 41u);
    std::vector<int> listed;
    for (size_t p = 0; p < site.env.portFlags.size(); ++p)
        if (site.env.portFlags[p].listed)
            listed.push_back(static_cast<int>(p));
    EXPECT_EQ(listed, (std::vector<int>{0, 1}));

    // Program 314 reads its own LineType row; tenant 2 lists other ports.
    excep(314, 1, QStringLiteral("20"));
    EXPECT_TRUE(SetGroupCombo(site.env, {314, 1, 0}));
    listed.clear();
    for (size_t p = 0; p < site.env.portFlags.size(); ++p)
        if (site.env.portFlags[p].listed)
            listed.push_back(static_cast<int>(p));
    EXPECT_EQ(listed, (std::vector<int>{16}));
}

TEST_F(Selectors, ListedPortsOnLineComeFromRecord2000)
{
    site.st->SystemKind = 17;
    site.st->OnLine = true;
    AddRows(site.program(), QStringLiteral("433"), QStringLiteral("2000|5|128"));
    excep(433, 1, QStringLiteral("15"));
    EXPECT_TRUE(SetGroupCombo(site.env, {433, 0, 0}));
    std::vector<int> listed;
    for (size_t p = 0; p < site.env.portFlags.size(); ++p)
        if (site.env.portFlags[p].listed)
            listed.push_back(static_cast<int>(p));
    EXPECT_EQ(listed, (std::vector<int>{0, 2, 15}));
}

TEST_F(Selectors, SlotsOf803AreChosenByIndex)
{
    site.st->SystemKind = 6;
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|0|23\n0|3|28\n0|8|31\n0|5|255\n1|1|23\n"));
    int clicks = 0;
    QObject::connect(&site.env.cboGroup, &SelectorModel::Click, [&clicks] { ++clicks; });
    EXPECT_TRUE(SetGroupCombo(site.env, {803, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"1", "4"}));   // slot 8 is not looked at on kind 6, cabinet 0
    EXPECT_EQ(site.env.cboGroup.listIndex(), 0);
    EXPECT_EQ(clicks, 1);

    site.st->SystemKind = 2;
    EXPECT_TRUE(SetGroupCombo(site.env, {803, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"1", "4", "9"}));

    site.program().execute(QStringLiteral("DELETE FROM [999]"));
    EXPECT_TRUE(SetGroupCombo(site.env, {803, 0, 0}));
    EXPECT_EQ(group(), QStringList{"1"});
    EXPECT_FALSE(site.env.cboGroup.enabled());
    EXPECT_FALSE(site.env.cboTenant.enabled());
}

TEST_F(Selectors, CardMapSecondGridAndBuilder)
{
    site.st->SystemKind = 38;
    site.grdForm.setRows(6);
    int builtFor = 0;
    EXPECT_TRUE(SetGroupCombo(site.env, {999, 0, 2}, [&builtFor](int16_t kind) { builtFor = kind; }));
    EXPECT_EQ(builtFor, 38);
    EXPECT_EQ(group(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(site.grdForm.rowHeight(2), 0);
    EXPECT_EQ(site.grdForm.rowHeight(4), 0);
    const grid::SheetGrid &t = site.grdToll;
    EXPECT_EQ(t.rows(), 33);
    EXPECT_EQ(t.cols(), 3);
    EXPECT_EQ(t.fixedCols(), 2);
    EXPECT_EQ(t.colWidth(2), 2200);
    EXPECT_EQ(t.textMatrix(0, 1), app::GetLangText(8381));
    EXPECT_EQ(t.textMatrix(0, 2), app::GetLangText(8180));
    EXPECT_EQ(t.textMatrix(1, 1), QStringLiteral("400"));
    EXPECT_EQ(t.textMatrix(32, 1), QStringLiteral("431"));
    EXPECT_TRUE(t.visible());

    // Kind 19: the grid and the list, but rows 2 and 4 stay.
    site.st->SystemKind = 19;
    site.grdForm.setRowHeight(2, 300);
    EXPECT_TRUE(SetGroupCombo(site.env, {999, 0, 0}));
    EXPECT_EQ(site.grdForm.rowHeight(2), 300);
    EXPECT_EQ(site.grdToll.textMatrix(0, 1), app::GetLangText(8382));
    EXPECT_EQ(site.grdToll.textMatrix(1, 1), QStringLiteral("0"));
}

TEST_F(Selectors, SecondGridOf807)
{
    QString rows;
    for (int id = 40; id <= 47; ++id)
        rows += QStringLiteral("807|%1|item %1|\\N|%2\n").arg(id).arg(Applies());
    // The test's own texts in place of the layout's.
    site.layout().execute(QStringLiteral("DELETE FROM mmc_text WHERE mmc_no = 807"));
    AddRows(site.layout(), QStringLiteral("mmc_text"), rows);
    site.grdToll.setVisible(false);
    EXPECT_TRUE(SetGroupCombo(site.env, {807, 0, 0}));
    EXPECT_EQ(group(), (QStringList{"ALL", "FX"}));
    const grid::SheetGrid &t = site.grdToll;
    EXPECT_EQ(t.rows(), 9);
    EXPECT_EQ(t.cols(), 2);
    EXPECT_EQ(t.colWidth(0), 1800);
    EXPECT_EQ(t.textMatrix(0, 0), app::GetLangText(8289));
    EXPECT_EQ(t.textMatrix(1, 0), QStringLiteral("item 40"));
    EXPECT_EQ(t.textMatrix(8, 0), QStringLiteral("item 47"));
    EXPECT_FALSE(t.visible());
}

TEST_F(Selectors, DefaultRowsOf701OnlyIntoAnEmptyTable)
{
    site.declare(QStringLiteral("table 701\ncol f0 byte\ncol cos_no byte\ncol feat_no integer\ncol setting byte\n"));
    site.clearLayout({QStringLiteral("item_info")});
    AddRows(site.layout(), QStringLiteral("item_info"),
            QStringLiteral("701|5|A|%1|%2|\\N|%3\n701|240|B|%1|%2|\\N|%3\n701|248|C|%1|%2|\\N|%3\n")
                .arg(dravin::test::kAll50, dravin::test::kAll40, dravin::test::kAllVersions));
    site.st->SystemKind = 18;
    FillDefault701();
    QStringList rows = site.rowsOf(site.program(), QStringLiteral("701"));
    ASSERT_EQ(rows.size(), 12);   // 4 classes of 3 features
    EXPECT_EQ(rows[0], QStringLiteral("0|0|5|1"));
    EXPECT_EQ(rows[1], QStringLiteral("0|0|240|0"));
    EXPECT_EQ(rows[2], QStringLiteral("0|0|248|1"));
    EXPECT_EQ(rows[10], QStringLiteral("0|3|240|7"));
    FillDefault701();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("701")).size(), 12);

    site.program().execute(QStringLiteral("DELETE FROM [701]"));
    site.st->SystemKind = 33;
    FillDefault701();
    rows = site.rowsOf(site.program(), QStringLiteral("701"));
    ASSERT_EQ(rows.size(), 90);
    EXPECT_EQ(rows[1], QStringLiteral("0|0|240|1"));
    EXPECT_EQ(rows[2], QStringLiteral("0|0|248|0"));
    EXPECT_EQ(rows[89], QStringLiteral("0|29|248|7"));
}

} // namespace
