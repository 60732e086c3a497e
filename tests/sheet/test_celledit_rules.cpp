// The checks and rules after a cell edit: the range message and the
// over-length question, the AfterEdit table, the cleared-cell rules, the
// invalid-input pick list, the port and device map rule, and the checks the
// window makes itself on programs 841, 8411 and 845.
#include "sheet/celledit_site.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/duplicates.h"
#include "sheet/edit/rules.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dravin;
using namespace dravin::sheet;
using app::GetLangText;
using dialogs::Answer;
using dialogs::Icon;
using dravin::test::CellEditSite;
using dravin::test::OnlyKind;

namespace {

constexpr int16_t kFixture = 9010;

class CellRules : public ::testing::Test {
protected:
    CellEditSite site{kFixture, 8, 8};
    app::State &st() { return *site.st; }
};

TEST_F(CellRules, RangeMessageIsExactAndARefusedEditPutsTheOldTextBack)
{
    site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("02"), {{2, QStringLiteral("00100250")}});
    const QString message = GetLangText(2025) + QStringLiteral(" 10 ") + GetLangText(2026) + QStringLiteral(" 250") +
                            GetLangText(2027);
    EXPECT_EQ(RangeMessage(10, 250), message);
    EXPECT_EQ(RangeMessage(-5, 65535), GetLangText(2025) + QStringLiteral(" -5 ") + GetLangText(2026) +
                                           QStringLiteral(" 65535") + GetLangText(2027));

    struct Case { QString typed; bool stands; };
    const Case cases[] = {{"10", true}, {"250", true}, {"9", false}, {"251", false}, {"99999999999", false}};
    for (const Case &c : cases) {
        st().SheetDirty = false;
        site.dialogs->messages.clear();
        EXPECT_EQ(site.edit(1, 1, QStringLiteral("old"), c.typed), c.stands) << c.typed.toStdString();
        EXPECT_EQ(st().SheetDirty, c.stands);
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), c.stands ? c.typed : QStringLiteral("old"));
        if (c.stands) {
            EXPECT_TRUE(site.dialogs->messages.isEmpty());
            continue;
        }
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].text, message);
        EXPECT_EQ(site.dialogs->messages[0].title, GetLangText(2028));
        EXPECT_EQ(site.dialogs->messages[0].icon, Icon::Critical);
        EXPECT_FALSE(st().EditAccepted);
    }
}

TEST_F(CellRules, UnchangedTextRunsNoCheck)
{
    site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("02"), {{2, QStringLiteral("00100250")}});
    st().EditAccepted = false;
    EXPECT_TRUE(site.edit(1, 1, QStringLiteral("5"), QStringLiteral(" 5 ")));
    EXPECT_FALSE(st().SheetDirty);
    EXPECT_FALSE(st().EditAccepted);
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
}

TEST_F(CellRules, OverLongTextIsCutOrRefusedAfterTheQuestion)
{
    site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("056"),
              {{2, QStringLiteral("10")}, {3, QStringLiteral("12")}});
    const QString eleven = QStringLiteral("ABCDEFGHIJK");
    const QString question = GetLangText(2392) + QStringLiteral(" 10 ") + GetLangText(2393) + QStringLiteral("\r\n") +
                             GetLangText(2394);

    site.dialogs->answers = {Answer::Yes};
    EXPECT_TRUE(site.edit(1, 1, QStringLiteral("old"), eleven));
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), eleven.left(10));
    EXPECT_TRUE(st().SheetDirty);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, question);
    EXPECT_EQ(site.dialogs->messages[0].icon, Icon::Question);
    EXPECT_EQ(site.dialogs->messages[0].buttons, dialogs::Buttons::YesNo);

    st().SheetDirty = false;
    site.dialogs->answers = {Answer::No};
    EXPECT_FALSE(site.edit(1, 1, QStringLiteral("old"), eleven));
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("old"));
    EXPECT_FALSE(st().SheetDirty);

    // Exact length 12: a short text is refused at once, a long one asked
    // with the parts joined without blanks.
    site.dialogs->messages.clear();
    EXPECT_FALSE(site.edit(1, 2, QStringLiteral("old"), eleven));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, GetLangText(2033) + QStringLiteral(" 12 ") + GetLangText(2034));
    EXPECT_EQ(site.dialogs->messages[0].title, GetLangText(2024));
    site.dialogs->answers = {Answer::Yes};
    EXPECT_TRUE(site.edit(1, 2, QStringLiteral("old"), eleven + QStringLiteral("LM")));
    EXPECT_EQ(site.dialogs->messages.last().text,
              GetLangText(2392) + QStringLiteral("12") + GetLangText(2393) + QStringLiteral("\r\n") + GetLangText(2394));
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), eleven + u'L');
}

TEST_F(CellRules, TheAfterEditTableTakesTheFirstApplicableRowWithACode)
{
    // Not for this system: skipped though it has a code.
    site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("02"), {{2, QStringLiteral("00000001")}},
              OnlyKind(1));
    site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("00"));
    site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("03"), {{2, QStringLiteral("4")}});
    // By rows: row 3 has a least length of 2.
    site.rule(QStringLiteral("AfterEdit"), kFixture, 1, QStringLiteral("0003"), {{4, QStringLiteral("2")}});

    struct Case { int row; int col; QString typed; bool stands; };
    const Case cases[] = {
        {1, 1, QStringLiteral("abcd"), true},
        {1, 1, QStringLiteral("abc"), false},
        {3, 4, QStringLiteral("a"), false},
        {3, 4, QStringLiteral("ab"), true},
        {2, 4, QStringLiteral("a"), true},     // no rule for the cell
    };
    for (const Case &c : cases)
        EXPECT_EQ(site.edit(c.row, c.col, QStringLiteral("old"), c.typed), c.stands)
            << c.row << "," << c.col << " " << c.typed.toStdString();
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages[0].text, GetLangText(2033) + QStringLiteral(" 4 ") + GetLangText(2034));
}

TEST_F(CellRules, ClearedCells)
{
    site.env.portMap.resize(4);
    site.env.portMap[2].tenant1No = QStringLiteral("201");
    site.grdForm.setCols(9);
    struct Case { int16_t mmc; int col; QString cleared; QStringList rowAfter; };
    const QString none = GetLangText(10000);
    const QStringList full{"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    auto with = [&](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList l = full;
        for (const auto &[c, t] : changes)
            l[c] = t;
        return l;
    };
    const Case cases[] = {
        {805, 3, QString(), full},                                   // never cleared: old text back
        {305, 3, none, with({{3, none}})},                           // the none text stands
        {305, 3, QString(), full},                                   // an empty cell does not
        {115, 4, QString(), with({{4, ""}, {5, ""}, {6, ""}})},
        {115, 5, QString(), with({{5, "05"}, {6, "06"}})},           // old text back, the time shown as stored
        {702, 1, QString(), with({{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}})},
        {763, 3, QString(), with({{3, "ALL"}})},
        {763, 3, none, with({{3, "ALL"}})},                         // stands for no port, shown as it reads back
        {763, 4, QString(), with({{4, "LCR"}})},
        {730, 1, QString(), with({{1, ""}, {2, ""}})},               // the name empties its code
        {741, 3, QString(), full},
        {743, 4, QString(), full},
        {743, 3, QString(), with({{3, ""}})},
        {760, 5, QString(), full},                                   // a code keeps a value
        {761, 1, QString(), full},
        {101, 2, QString(), with({{2, ""}})},                        // no rule: stays empty
        // Rules registered with the programs, alone and after the range
        // file's own cleared-cell rule.
        {840, 6, QString(), full},                                   // a column that keeps its value
        {840, 5, QString(), with({{5, ""}})},
        {8202, 3, QString(), full},                                  // after 8202's own rule for column 1
        {854, 1, QString(), with({{1, ""}, {2, ""}})},               // the hour empties its minute
        {854, 2, QString(), full},                                   // the minute stays while the hour does
        {823, 2, QString(), full},
    };
    for (const Case &c : cases) {
        for (int k = 0; k < 9; ++k)
            site.grdForm.setTextMatrix(2, k, full[k]);
        site.ctx.mmc = c.mmc;
        st().SheetDirty = false;
        site.edit(2, c.col, full[c.col], c.cleared);
        QStringList row;
        for (int k = 0; k < 9; ++k)
            row << site.grdForm.textMatrix(2, k);
        EXPECT_EQ(row, c.rowAfter) << c.mmc << " column " << c.col;
        EXPECT_TRUE(st().SheetDirty) << c.mmc;   // a cleared cell always counts
    }

    site.ctx.mmc = 724;
    site.grdForm.setTextMatrix(2, 0, QStringLiteral("2"));
    site.edit(2, 5, QStringLiteral("201"), QString());
    EXPECT_EQ(site.env.portMap[2].tenant1No, QString());
    EXPECT_EQ(site.grdForm.textMatrix(2, 5), QString());
}

// The invalid-input pick list behind the AfterEdit value lists.
class CellValueList : public CellRules {
protected:
    void SetUp() override
    {
        site.lineType(9300, {59});
        site.port(0, 59, QStringLiteral("201"));
        site.port(1, 59, QStringLiteral("202"));
        site.port(2, 5, QStringLiteral("500"));
        site.rule(QStringLiteral("AfterEdit"), kFixture, 0, QStringLiteral("011"),
                  {{2, QStringLiteral("9300")}, {3, QStringLiteral("9301")}});
    }
};

TEST_F(CellValueList, AValidTextStandsWithoutAWindow)
{
    EXPECT_TRUE(site.edit(1, 1, QStringLiteral("old"), QStringLiteral("202")));
    EXPECT_TRUE(site.offered.isEmpty());
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("202"));
}

TEST_F(CellValueList, AChoiceReplacesTheTextAndNoChoiceRestoresTheOldText)
{
    site.pick = QStringLiteral("201");
    EXPECT_TRUE(site.edit(1, 1, QStringLiteral("old"), QStringLiteral("500")));
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("201"));
    ASSERT_EQ(site.offered.size(), 1);
    EXPECT_EQ(site.offered[0], (QStringList{"201", "202"}));

    site.pick.clear();   // Escape: the window closes without a choice
    st().SheetDirty = false;
    EXPECT_FALSE(site.edit(1, 1, QStringLiteral("old"), QStringLiteral("500")));
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("old"));
    EXPECT_FALSE(st().EditAccepted);
    EXPECT_FALSE(st().SheetDirty);
}

// A refused edit leaves the cell as it was: the list's emptied cell gets its
// text back.
TEST_F(CellValueList, AnEmptyListRefusesWithItsMessageAndRestoresTheCell)
{
    EXPECT_FALSE(site.edit(1, 2, QStringLiteral("old"), QStringLiteral("500")));
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), QStringLiteral("old"));
    EXPECT_TRUE(site.offered.isEmpty());
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, GetLangText(2023));
    EXPECT_EQ(site.dialogs->messages[0].title, GetLangText(2024));
    EXPECT_EQ(site.dialogs->messages[0].icon, Icon::Critical);
    EXPECT_FALSE(st().SheetDirty);
}

TEST_F(CellValueList, FixedListsOfTheSecondStage)
{
    site.grdForm.select(1, 1);
    st().EditAccepted = true;
    ShowCellSelection(site.ctx, 714, QStringLiteral("b"), 1, 1);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("B"));
    EXPECT_TRUE(site.offered.isEmpty());

    ShowCellSelection(site.ctx, 732, QStringLiteral("x"), 1, 1);
    ASSERT_EQ(site.offered.size(), 1);
    EXPECT_EQ(site.offered[0].mid(site.offered[0].size() - 15, 5), (QStringList{"B", "C", "D", "P01", "P02"}));   // after the stations
    EXPECT_EQ(site.offered[0].size(), 17);
}

// 743's column 3 also takes the station groups of type 2 (type 4 on other
// system kinds); its other columns do not.
TEST_F(CellValueList, StationGroupsOf743)
{
    dravin::test::AddRows(site.program(), QStringLiteral("601"), QStringLiteral("0|2|2\n0|3|4\n"));
    site.port(150, 102, QStringLiteral("3150"));
    site.port(151, 102, QStringLiteral("3151"));
    site.ctx.mmc = 743;
    st().EditAccepted = true;
    site.grdForm.select(1, 3);
    ShowCellSelection(site.ctx, 9301, QStringLiteral("x"), 1, 3);
    ASSERT_EQ(site.offered.size(), 1);
    EXPECT_EQ(site.offered[0], QStringList{"3150"});
    ShowCellSelection(site.ctx, 9301, QStringLiteral("3150"), 1, 3);
    EXPECT_EQ(site.offered.size(), 1);   // a group's station stands

    site.grdForm.select(1, 2);
    ShowCellSelection(site.ctx, 9301, QStringLiteral("x"), 1, 2);
    EXPECT_EQ(site.offered.size(), 1);
    EXPECT_EQ(site.messages(), QStringList{GetLangText(2023)});
}

TEST_F(CellRules, DialCodesOfTable824)
{
    site.declare(QStringLiteral("table 824\ncol entry_no byte\ncol code_set byte\ncol f2 byte\ncol wait_len byte\n"
                                "col stn_disp byte\nrows\n"
                                "0|1|0|3|1\n"      // code 5, two digits more: 500-599
                                "1|1|0|2|1\n"      // code 12 as it is
                                "2|1|0|3|1\n"      // code 1234 is longer than 3: nothing
                                "3|1|0|2|0\n"      // not offered
                                "4|\\N|0|2|1\n"));  // no value in field 1
    site.port(330, 59, QStringLiteral("5"));
    site.port(331, 59, QStringLiteral("12"));
    site.port(332, 59, QStringLiteral("1234"));
    site.port(333, 59, QStringLiteral("7"));
    site.port(334, 59, QStringLiteral("8"));
    const QStringList codes = ExpandDialCodes();
    ASSERT_EQ(codes.size(), 101);
    EXPECT_EQ(codes.first(), QStringLiteral("500"));
    EXPECT_EQ(codes[99], QStringLiteral("599"));
    EXPECT_EQ(codes.last(), QStringLiteral("12"));
}

// The port and device map: station numbers of columns 5 and 6.
class CellPortMapRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.env.portMap.resize(10);
        for (int r = 1; r < site.grdForm.rows(); ++r)
            site.grdForm.setTextMatrix(r, 0, QString::number(r));   // row r shows port r
        site.env.portMap[3].tenant1No = QStringLiteral("201");
        site.env.portMap[4].tenant2No = QStringLiteral("2");
        site.env.portMap[9].tenant1No = QStringLiteral("20");       // not shown on this page
        site.grdForm.setTextMatrix(3, 5, QStringLiteral("201"));
        site.env.cboGroup.addItem(QStringLiteral("Stations"));
        site.env.cboGroup.setListIndex(0);
    }
    CellEditSite site{724, 7, 7, 1};
};

TEST_F(CellPortMapRule, ConflictsArePrefixesEitherWay)
{
    struct Case { const char *typed; const char *other; bool conflict; };
    const Case cases[] = {
        {"2", "201", true}, {"201", "2", true}, {"201", "20", true}, {"201", "201", true},
        {"2011", "201", true}, {"201", "2011", true}, {"21", "201", false}, {"3", "201", false},
        {"201", "", false}, {"A1", "a1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StationNumbersConflict(QString::fromLatin1(c.typed), QString::fromLatin1(c.other)), c.conflict)
            << c.typed << " / " << c.other;
}

TEST_F(CellPortMapRule, APrefixOfAnotherNumberOpensTheWindowAndOverWriteTakesItAway)
{
    site.duplicateChoice = DuplicateChoice::OverWrite;
    EXPECT_TRUE(site.edit(1, 5, QString(), QStringLiteral("2")));
    ASSERT_EQ(site.conflicts.size(), 1);
    const DuplicateList &list = site.conflicts[0];
    EXPECT_EQ(list.header, GetLangText(8000) + u'1');
    ASSERT_EQ(list.rows.size(), 2);   // port 4's tenant-2 number is not compared
    EXPECT_EQ(list.rows[0].port, 3);
    EXPECT_EQ(list.rows[0].number, QStringLiteral("201"));
    EXPECT_EQ(list.rows[1].port, 9);

    EXPECT_EQ(site.env.portMap[1].tenant1No, QStringLiteral("2"));
    EXPECT_EQ(site.env.portMap[3].tenant1No, QString());
    EXPECT_EQ(site.env.portMap[9].tenant1No, QString());
    EXPECT_EQ(site.env.portMap[4].tenant2No, QStringLiteral("2"));
    EXPECT_EQ(site.grdForm.textMatrix(3, 5), QString());
    EXPECT_EQ(site.grdForm.textMatrix(1, 5), QStringLiteral("2"));
    EXPECT_TRUE(site.st->SheetDirty);
}

TEST_F(CellPortMapRule, CancelRefusesTheNumberAndLeavesThePortMap)
{
    const PortMap before = site.env.portMap;
    EXPECT_FALSE(site.edit(1, 5, QStringLiteral("100"), QStringLiteral("20")));
    EXPECT_EQ(site.conflicts.size(), 1);
    EXPECT_EQ(site.env.portMap, before);
    EXPECT_EQ(site.grdForm.textMatrix(1, 5), QStringLiteral("100"));
    EXPECT_EQ(site.grdForm.textMatrix(3, 5), QStringLiteral("201"));
    EXPECT_FALSE(site.st->SheetDirty);
}

TEST_F(CellPortMapRule, ThePortsOwnNumberAndOtherTenantsDoNotConflict)
{
    site.env.portMap[9].tenant1No.clear();
    site.env.portMap[4].tenant2No.clear();
    EXPECT_TRUE(site.edit(3, 5, QStringLiteral("201"), QStringLiteral("20")));   // port 3's own 201
    EXPECT_TRUE(site.edit(5, 6, QString(), QStringLiteral("201")));              // tenant 1's 20 is not compared
    EXPECT_TRUE(site.conflicts.isEmpty());
    EXPECT_EQ(site.env.portMap[3].tenant1No, QStringLiteral("20"));
    EXPECT_EQ(site.env.portMap[5].tenant2No, QStringLiteral("201"));
}

TEST_F(CellPortMapRule, FourCharactersAtMost)
{
    site.dialogs->answers = {Answer::Yes};
    EXPECT_TRUE(site.edit(2, 5, QString(), QStringLiteral("55512")));
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages[0].text,
              GetLangText(2392) + QStringLiteral(" (4) ") + GetLangText(2393) + QStringLiteral("\r\n") + GetLangText(2394));
    EXPECT_EQ(site.grdForm.textMatrix(2, 5), QStringLiteral("5551"));
    EXPECT_EQ(site.env.portMap[2].tenant1No, QStringLiteral("5551"));

    site.dialogs->answers = {Answer::No};
    EXPECT_FALSE(site.edit(2, 6, QStringLiteral("7"), QStringLiteral("77777")));
    EXPECT_EQ(site.env.portMap[2].tenant2No, QString());
    EXPECT_EQ(site.grdForm.textMatrix(2, 6), QStringLiteral("7"));
}

TEST_F(CellPortMapRule, GroupRules)
{
    site.env.cboGroup.clear();
    site.env.cboGroup.addItem(QStringLiteral("N-LCR"));
    site.env.cboGroup.addItem(QStringLiteral("CABINET-2"));
    site.env.cboGroup.setListIndex(0);
    EXPECT_FALSE(site.edit(2, 5, QString(), QStringLiteral("0123")));
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages[0].text, QStringLiteral("Can't you use [0] as first digit"));
    EXPECT_EQ(site.env.portMap[2].tenant1No, QString());

    site.env.cboGroup.setListIndex(1);
    site.env.portMap[2].tenant1No = QStringLiteral("700");
    site.grdForm.setTextMatrix(2, 5, QStringLiteral("700"));
    EXPECT_TRUE(site.edit(2, 6, QString(), QStringLiteral("0123")));
    EXPECT_EQ(site.env.portMap[2].tenant1No, QString());
    EXPECT_EQ(site.grdForm.textMatrix(2, 5), QString());
}

TEST(CellPortMapPairs, PairedRowsOfSystemKind38ShareOneNumber)
{
    CellEditSite site{724, 8, 7, 38};
    site.env.portMap.resize(20);
    for (int r = 1; r < 8; ++r)
        site.grdForm.setTextMatrix(r, 0, QString::number(r + 10));
    // Row 3 shows port 13; another port keeps its own number.
    site.env.portMap[13].tenant1No = QStringLiteral("300");
    site.env.portMap[2].tenant1No = QStringLiteral("302");
    site.grdForm.setTextMatrix(3, 5, QStringLiteral("300"));
    EXPECT_TRUE(site.edit(5, 5, QString(), QStringLiteral("400")));
    EXPECT_EQ(site.grdForm.textMatrix(3, 5), QString());
    EXPECT_EQ(site.env.portMap[13].tenant1No, QString());
    EXPECT_EQ(site.env.portMap[2].tenant1No, QStringLiteral("302"));
    EXPECT_EQ(site.env.portMap[15].tenant1No, QStringLiteral("400"));
}

// Rows the sheet window checks itself.
TEST(CellWindowChecks, VersionsAddressesAndListsOfPrograms841And8411)
{
    struct Case { int16_t mmc; int row; QString typed; QString after; bool stands; };
    const Case cases[] = {
        {841, 1, QStringLiteral("305"), QStringLiteral("V3.05"), true},
        // The leading zero is no digit of the version: the cell shows the
        // version as its save stores it (hexadecimal 210).
        {841, 1, QStringLiteral("02107"), QStringLiteral("V2.10"), true},
        {841, 1, QStringLiteral("21"), QStringLiteral("old"), true},       // quietly back
        {841, 1, QString(), QString(), true},
        {841, 1, QStringLiteral("V3.05"), QStringLiteral("old"), false},
        {841, 1, QStringLiteral("23456"), QStringLiteral("old"), false},
        {8411, 1, QStringLiteral("V3.05"), QStringLiteral("V3.05"), true},
        {8411, 1, QStringLiteral("21.07"), QStringLiteral("V21.07"), true},
        {8411, 1, QString(), QStringLiteral("old"), true},
        {841, 21, QStringLiteral("001002003004"), QStringLiteral("1.2.3.4"), true},
        {841, 21, QStringLiteral("1.2.3.4"), QStringLiteral("old"), false},
        {841, 21, QStringLiteral("001.002.003.4"), QStringLiteral("old"), false},
        {841, 21, QStringLiteral("300001001001"), QStringLiteral("old"), false},
        {841, 43, QStringLiteral("1800"), QStringLiteral("1800"), true},
        {841, 43, QStringLiteral("35"), QStringLiteral("old"), true},      // message 2039, old text back
        {841, 43, QStringLiteral("20"), QStringLiteral("old"), false},
        {8411, 30, QStringLiteral("007"), QStringLiteral("7"), true},
        {8411, 31, QStringLiteral("192168001010"), QStringLiteral("192.168.1.10"), true},
    };
    for (const Case &c : cases) {
        CellEditSite site{c.mmc, 126, 3, 38, 375};
        EXPECT_EQ(site.edit(c.row, 2, QStringLiteral("old"), c.typed), c.stands)
            << c.mmc << " row " << c.row << " " << c.typed.toStdString();
        EXPECT_EQ(site.grdForm.textMatrix(c.row, 2), c.after) << c.mmc << " row " << c.row << " " << c.typed.toStdString();
    }
}

TEST(CellWindowChecks, PackedListOf841)
{
    CellEditSite site{841, 126, 3, 38, 375};
    for (int r = 119; r <= 121; ++r)
        site.grdForm.setTextMatrix(r, 2, QStringLiteral("E%1").arg(r));
    site.edit(124, 2, QString(), QStringLiteral("new"));
    EXPECT_EQ(site.grdForm.textMatrix(122, 2), QStringLiteral("NEW"));
    EXPECT_EQ(site.grdForm.textMatrix(124, 2), QString());

    site.edit(120, 2, QStringLiteral("E120"), QString());
    QStringList rows;
    for (int r = 119; r <= 125; ++r)
        rows << site.grdForm.textMatrix(r, 2);
    EXPECT_EQ(rows, (QStringList{"E119", "E121", "NEW", "", "", "", ""}));
}

TEST(CellWindowChecks, UniqueNumbersOfSubSheet8452)
{
    CellEditSite site{845, 27, 3, 38, 375};
    site.env.txtTemp = QStringLiteral("8452");
    site.grdForm.setTextMatrix(22, 1, QStringLiteral("5"));
    site.grdForm.setTextMatrix(23, 1, QStringLiteral("0"));
    EXPECT_TRUE(site.edit(20, 1, QString(), QStringLiteral("0")));
    EXPECT_FALSE(site.edit(21, 1, QString(), QStringLiteral("5")));
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.last().text, GetLangText(2042) + QStringLiteral(" 3"));
    EXPECT_FALSE(site.edit(21, 1, QString(), QStringLiteral("14")));
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.last().title, GetLangText(2028));
}

TEST(CellAddresses, DottedAndTwelveDigitForms)
{
    using edit::AddressParse;
    struct Case { const char *text; AddressParse::Outcome outcome; const char *value; };
    const Case cases[] = {
        {"192.168.1.256", AddressParse::OutOfRange, ""},
        {"192.168.1", AddressParse::OutOfRange, ""},
        {"1..2.3", AddressParse::Ok, "1.0.2.3"},
        {"1.2.3.4.9", AddressParse::Ok, "1.2.3.5"},
        {"1.2.3.-1", AddressParse::OutOfRange, ""},
        {"1921680010", AddressParse::Ok, "192.168.1.0"},
        {"192168001", AddressParse::TooShort, ""},
        {"010000000001", AddressParse::Ok, "10.0.0.1"},
        {"", AddressParse::Empty, ""},
        // Letters are no number: never read as 0.
        {"AAAAAAAAAAAA", AddressParse::OutOfRange, ""},
        {"1.A.2.3", AddressParse::OutOfRange, ""},
    };
    for (const Case &c : cases) {
        const AddressParse p = edit::ParseAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(p.outcome, c.outcome) << c.text;
        if (c.outcome == AddressParse::Ok) {
            EXPECT_EQ(p.text(), QString::fromLatin1(c.value)) << c.text;
        }
    }
}

TEST_F(CellRules, ProgramsOfTheExtendedRules)
{
    // 501: the range by the row's timer number and the system kind.
    struct Case { int16_t kind; QString timer; QString typed; bool stands; };
    const Case cases[] = {
        {38, "10", "0", false}, {38, "10", "99", true}, {1, "10", "0", true}, {1, "10", "250", true},
        {21, "73", "200", true}, {16, "73", "200", false}, {38, "12.5", "250", true}, {38, "12.5", "251", false},
    };
    site.ctx.mmc = 501;
    for (const Case &c : cases) {
        st().SystemKind = c.kind;
        site.grdForm.setTextMatrix(1, 0, c.timer);
        EXPECT_EQ(site.edit(1, 1, QStringLiteral("1"), c.typed), c.stands)
            << "kind " << c.kind << " timer " << c.timer.toStdString() << " value " << c.typed.toStdString();
    }

    // 607, column 7: P codes and the type in column 6.
    site.ctx.mmc = 607;
    site.item(607, 6, QStringLiteral("P-Code"));
    EXPECT_TRUE(site.edit(1, 7, QStringLiteral("old"), QStringLiteral("p5")));
    EXPECT_EQ(site.grdForm.textMatrix(1, 7), QStringLiteral("P05"));
    EXPECT_EQ(site.grdForm.textMatrix(1, 6), QStringLiteral("P-Code"));
    EXPECT_TRUE(site.edit(1, 7, QStringLiteral("old"), QStringLiteral("p11")));
    EXPECT_EQ(site.grdForm.textMatrix(1, 7), QStringLiteral("P11"));
    EXPECT_FALSE(site.edit(1, 7, QStringLiteral("old"), QStringLiteral("p")));   // the list of twelve, no choice
    ASSERT_FALSE(site.offered.isEmpty());
    EXPECT_EQ(site.offered.last().size(), 12);
    EXPECT_EQ(site.grdForm.textMatrix(1, 7), QStringLiteral("old"));
}

} // namespace

namespace {

// The second grid: the eight numbers of program 807 and the port devices of
// the card map.
TEST(CellSecondGrid, NumbersOf807AndDevicesOfTheCardMap)
{
    CellEditSite site{807, 6, 6, 38};
    grid::SheetGrid &toll = site.grdToll;
    toll.setRows(9);
    toll.setCols(2);
    struct Case { int row; QString typed; bool stands; QString after; };
    const Case cases[] = {
        {2, QStringLiteral("16"), true, QStringLiteral("16")},
        {2, QStringLiteral("17"), false, QStringLiteral("4")},
        {2, QStringLiteral("0"), false, QStringLiteral("4")},
        {5, QStringLiteral("8"), true, QStringLiteral("8")},
        {5, QStringLiteral("9"), false, QStringLiteral("4")},
        {5, QString(), true, QStringLiteral("4")},   // an emptied cell gets its text back quietly
    };
    for (const Case &c : cases) {
        toll.setTextMatrix(c.row, 1, QStringLiteral("4"));
        toll.select(c.row, 1);
        TollClickEntry(site.ctx);
        EXPECT_EQ(toll.editable(), grid::Editable::KeyboardMouse);
        toll.setTextMatrix(c.row, 1, c.typed);
        site.st->SheetDirty = false;
        EXPECT_EQ(TollAfterEdit(site.ctx, c.row, 1), c.stands) << c.row << " " << c.typed.toStdString();
        EXPECT_EQ(toll.textMatrix(c.row, 1), c.after);
        EXPECT_TRUE(site.st->SheetDirty);
    }
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages[0].text, RangeMessage(1, 16));

    struct Key { int row; QString editor; int key; bool passes; };
    const Key keys[] = {{2, "12", '3', true}, {2, "123", '4', false}, {5, "12", '3', false}, {5, "", 'a', false},
                        {5, "12", 8, true}};
    for (const Key &k : keys) {
        toll.setTextMatrix(k.row, 1, k.editor);
        toll.select(k.row, 1);
        int key = k.key;
        TollCellEditKeyPress(site.ctx, k.row, 1, key);
        EXPECT_EQ(key != 0, k.passes) << k.row << " '" << k.editor.toStdString() << "' + " << k.key;
    }

    site.ctx.mmc = 999;
    toll.setCols(3);
    toll.setTextMatrix(3, 0, QStringLiteral("40"));
    toll.setTextMatrix(3, 2, QStringLiteral("Digital Station"));
    site.st->CellOldValue = QStringLiteral("None");
    TollAfterEdit(site.ctx, 3, 2);
    EXPECT_EQ(site.st->PortCardKind[40], 59);
    site.st->CellOldValue = QStringLiteral("Digital Station");
    toll.setTextMatrix(3, 2, QStringLiteral("None"));
    TollAfterEdit(site.ctx, 3, 2);
    EXPECT_EQ(site.st->PortCardKind[40], 255);
}

} // namespace

// Keys the registered rules of a sheet decide beside the layout's key
// classes: bits in the class-4 cells of 835, hex digits in column 3 of 8480
// on system kind 38, two digits in rows 19-25 of sub-sheet 8452 shown on the
// sheet of 845, whose other cells take the key classes of the sub-sheet.
TEST(CellKeys, RegisteredRulesOfTheSheet)
{
    struct Case {
        int16_t mmc;
        int16_t rulesOf;     // the program whose KeyPressEdit row the cell follows
        int16_t kind;
        const char *digits;  // that row, one class per column
        int row, col;
        const char *before;
        char key;
        bool passes;
    };
    const Case cases[] = {
        {835, 835, 38, "04", 3, 1, "", '1', true},
        {835, 835, 38, "04", 3, 1, "", '5', false},
        {8480, 8480, 38, "0222", 2, 3, "", 'A', true},
        {8480, 8480, 38, "0222", 2, 3, "", 'g', false},
        {8480, 8480, 38, "0222", 2, 3, "", '7', true},
        {845, 8452, 38, "02", 20, 1, "1", '2', true},
        {845, 8452, 38, "02", 20, 1, "12", '3', false},
        {845, 8452, 38, "05", 19, 1, "", 'a', false},
        {845, 8452, 38, "02", 5, 1, "", '7', true},
    };
    for (const Case &c : cases) {
        CellEditSite site{c.mmc, 30, static_cast<int>(std::strlen(c.digits)), c.kind, 375};
        site.env.txtTemp = QString::number(c.rulesOf);
        site.layout().execute(QStringLiteral("DELETE FROM KeyPressEdit WHERE mmc_no = ?"), {c.rulesOf});
        site.rule(QStringLiteral("KeyPressEdit"), c.rulesOf, 0, QString::fromLatin1(c.digits));
        EXPECT_EQ(site.passes(c.row, c.col, QString::fromLatin1(c.before), c.key), c.passes)
            << c.mmc << " row " << c.row << " col " << c.col << " key " << c.key;
    }
}

// The cells of the sheet of 845 follow the editability rules of the
// sub-sheet it shows: 8452 shows row 9 only.
TEST(CellEditability, SheetOf845FollowsItsSubSheet)
{
    CellEditSite site{845, 30, 2, 38, 375};
    site.env.txtTemp = QStringLiteral("8452");
    for (const auto &[row, editable] : {std::pair{9, grid::Editable::None}, std::pair{10, grid::Editable::KeyboardMouse}}) {
        site.grdForm.select(row, 1);
        CellEnterEntry(site.ctx);
        EXPECT_EQ(site.grdForm.editable(), editable) << row;
    }
}
