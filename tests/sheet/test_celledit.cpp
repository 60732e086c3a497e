// Entering and typing into a sheet cell: editability, the key filter, the
// pick list before an edit, and Paste through ApplyCellText.
#include "sheet/celledit_site.h"

#include "core/language.h"
#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;
using dravin::test::CellEditSite;

namespace {

constexpr int16_t kFixture = 9001;   // a program only these tests describe

// Program 724 and a fixture program: a read-only column, class 3 (dialling
// digits), class 1 with a byte limit, class 2 (digits).
class CellEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.rule(QStringLiteral("KeyPressEdit"), kFixture, 0, QStringLiteral("0312"), {{3, QStringLiteral("4")}});
    }
    CellEditSite site{kFixture};
};

TEST_F(CellEditing, EditabilityFromTheLayoutAndProgramRules)
{
    struct Case { int16_t mmc; int col; QString device; bool editable; };
    const Case cases[] = {
        {kFixture, 0, {}, false},        // digit 0
        {kFixture, 1, {}, true},
        {kFixture, 4, {}, false},        // beyond the digit string
        {724, 4, QStringLiteral("59"), false},
        {724, 5, QStringLiteral("59"), true},
        {724, 6, QStringLiteral("59"), true},
        {724, 5, QStringLiteral("31"), false},   // device 31 keeps its numbers
        // Column 1 here holds the row's name: the cells that need one.
        {730, 2, {}, false},
        {730, 2, QStringLiteral("Sales"), true},
        {732, 3, {}, false},
        {732, 3, QStringLiteral("Sales"), true},
        {733, 25, {}, true},
        {754, 1, QStringLiteral("Sales"), false},   // shown only
        {760, 2, {}, false},
        // 7531: a cell entered showing the none text is not edited.
        {7531, 1, app::GetLangText(10000), false},
        {7531, 1, QStringLiteral("3"), true},
    };
    for (const Case &c : cases) {
        site.ctx.mmc = c.mmc;
        site.grdForm.setCols(26);
        site.grdForm.setTextMatrix(2, 1, c.device);
        site.grdForm.setEditable(grid::Editable::KeyboardMouse);
        site.grdForm.select(2, c.col);
        CellEnterEntry(site.ctx);
        EXPECT_EQ(site.grdForm.editable() == grid::Editable::KeyboardMouse, c.editable)
            << c.mmc << " column " << c.col;
    }
}

TEST_F(CellEditing, TwoRowsEditabilityTakesTheFirstTheFilterTheFirstWithADigit)
{
    site.rule(QStringLiteral("KeyPressEdit"), 9002, 0, QStringLiteral("00"));
    site.rule(QStringLiteral("KeyPressEdit"), 9002, 0, QStringLiteral("03"));
    site.ctx.mmc = 9002;
    site.grdForm.select(1, 1);
    CellEnterEntry(site.ctx);
    EXPECT_EQ(site.grdForm.editable(), grid::Editable::None);
    EXPECT_TRUE(site.passes(1, 1, QString(), '#'));
    EXPECT_FALSE(site.passes(1, 1, QString(), 'a'));
}

TEST_F(CellEditing, KeyFilter)
{
    site.grdForm.setCols(4);
    struct Case { int col; QString editor; int key; bool passes; };
    const Case cases[] = {
        {0, {}, '1', false},                          // read-only cell: no row gives it a class
        {1, {}, '#', true}, {1, {}, '*', true}, {1, {}, '7', true},
        {1, {}, 'a', false}, {1, {}, 'P', false},
        {3, {}, '5', true}, {3, {}, '*', false},      // class 2: digits only
        {2, QStringLiteral("abc"), 'd', true},        // 3 bytes, limit 4
        {2, QStringLiteral("abcd"), 'e', false},      // at the limit every key goes
        {2, QStringLiteral("abcd"), 8, true},         // but Backspace
    };
    for (const Case &c : cases)
        EXPECT_EQ(site.passes(1, c.col, c.editor, c.key), c.passes)
            << "column " << c.col << " '" << c.editor.toStdString() << "' + " << c.key;
}

TEST_F(CellEditing, DoubleByteCharactersCountTwoTowardsTheLimit)
{
    codepage::SetLanguage(1);   // cp949
    const QString han = QStringLiteral("\uD55C");
    EXPECT_TRUE(site.passes(1, 2, han + u'1', 'x'));   // 3 bytes
    EXPECT_FALSE(site.passes(1, 2, han + han, 'x'));   // 4 bytes
    EXPECT_FALSE(site.passes(1, 2, han + u'1' + u'2', 'x'));
    codepage::SetLanguage(0);
    EXPECT_TRUE(site.passes(1, 2, QStringLiteral("\u00e91"), 'x'));   // one byte each in cp1252
}

TEST_F(CellEditing, PageKeysOfTheKeySheetsTakeAStarFirst)
{
    site.ctx.mmc = 722;
    site.grdForm.setCols(3);
    struct Case { QString feature; QString editor; int key; bool passes; };
    const Case cases[] = {
        {QStringLiteral("PAGE"), {}, '*', true},
        {QStringLiteral("MM Page"), {}, '*', true},
        {QStringLiteral("PAGE"), QStringLiteral("1"), '*', false},
        {QStringLiteral("PAGE"), QStringLiteral("1"), '2', true},
        {QStringLiteral("Speed Dial"), {}, '*', false},
        {QStringLiteral("Speed Dial"), {}, '3', true},
        {QStringLiteral("PAGE"), {}, '#', false},
    };
    for (const Case &c : cases) {
        site.grdForm.setTextMatrix(1, 1, c.feature);
        EXPECT_EQ(site.passes(1, 2, c.editor, c.key), c.passes)
            << c.feature.toStdString() << " '" << c.editor.toStdString() << "' + " << c.key;
    }
}

TEST_F(CellEditing, ProgramsThatFilterTheirOwnCells)
{
    struct Case { int16_t mmc; int row; int col; QString editor; int key; bool passes; };
    const Case cases[] = {
        {805, 64, 1, QStringLiteral("1"), '2', true},    // digits below 2
        {805, 64, 1, QStringLiteral("12"), '3', false},
        {601, 26, 1, QStringLiteral("12345"), '*', true},  // "*" and "#" past the digit limit
        {601, 26, 1, QStringLiteral("12345"), '6', false},
        {8411, 89, 1, QStringLiteral("AB"), 'm', true},
        {8411, 89, 1, QStringLiteral("AB"), 'n', false},
        {8411, 96, 1, {}, '1', false},
        {763, 200, 2, {}, '1', false},
    };
    for (const Case &c : cases) {
        site.ctx.mmc = c.mmc;
        site.grdForm.setRows(c.row + 1);
        EXPECT_EQ(site.passes(c.row, c.col, c.editor, c.key), c.passes) << c.mmc << " row " << c.row;
    }
}

TEST_F(CellEditing, EnterMovesDownExceptOnTheLastRow)
{
    int key = 13;
    site.grdForm.select(2, 1);
    CellEditKeyPress(site.ctx, 2, 1, key);
    EXPECT_EQ(site.grdForm.row(), 3);
    EXPECT_EQ(key, 13);
    site.grdForm.select(5, 1);
    CellEditKeyPress(site.ctx, 5, 1, key);
    EXPECT_EQ(site.grdForm.row(), 5);
}

TEST_F(CellEditing, PickListsBeforeAnEdit)
{
    site.grdForm.setCols(5);
    site.item(kFixture, 10, QStringLiteral("Ten"));
    site.item(kFixture, 12, QStringLiteral("Twelve"));
    site.lineType(9300, {59});
    site.port(0, 59, QStringLiteral("201"));
    site.port(1, 59, QStringLiteral("  "));
    site.port(2, 59, QStringLiteral("202"), QStringLiteral("302"));
    site.port(3, 5, QStringLiteral("500"));
    site.rule(QStringLiteral("BeforeEdit"), kFixture, 0, QStringLiteral("01230"),
              {{2, QStringLiteral("9300")}, {3, QStringLiteral("010013")}, {4, QStringLiteral("005007")}});
    site.rule(QStringLiteral("BeforeEdit"), kFixture, 0, QStringLiteral("00003"), {{5, QStringLiteral("005001")}});
    struct Case { int col; QString list; };
    const Case cases[] = {
        {0, {}},                                     // no kind: the plain editor
        {1, QStringLiteral("|201|202")},             // stations of the kinds, editable
        {2, QStringLiteral("|Ten|Twelve")},          // item texts, empty ones skipped
        {3, QStringLiteral("|5|6|7")},
        {4, {}},                                     // 5 to 1: nothing
    };
    for (const Case &c : cases) {
        site.grdForm.setComboList(QStringLiteral("stale"));
        BeforeCellEdit(site.ctx, 1, c.col);
        EXPECT_EQ(site.grdForm.comboList(), c.list) << "column " << c.col;
    }
    site.grdForm.setComboList(QStringLiteral("stale"));
    BeforeCellEdit(site.ctx, 0, 1);   // a header cell
    EXPECT_EQ(site.grdForm.comboList(), QString());

    site.env.cboTenant.addItem(QStringLiteral("1"));
    site.env.cboTenant.addItem(QStringLiteral("2"));
    site.env.cboTenant.setListIndex(1);
    BeforeCellEdit(site.ctx, 1, 1);
    EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("|302"));
}

TEST_F(CellEditing, FixedListsOfSinglePrograms)
{
    site.ctx.mmc = 826;
    BeforeCellEdit(site.ctx, 1, 1);
    EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("1|2|3|SELF"));
    // 7531's flag cells all offer the sheet's own two texts, an off flag
    // (which the sheet shows as "No") as well as an on one; column 2, which
    // reads back from the flags, offers only the text they give.
    site.ctx.mmc = 7531;
    ASSERT_GT(site.grdForm.cols(), 4);
    for (const char *shown : {"No", "Yes"}) {
        site.grdForm.setTextMatrix(1, 3, QString::fromLatin1(shown));
        BeforeCellEdit(site.ctx, 1, 3);
        EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("No|Yes")) << shown;
    }
    site.grdForm.setTextMatrix(1, 3, QStringLiteral("No"));
    site.grdForm.setTextMatrix(1, 4, QStringLiteral("No"));
    BeforeCellEdit(site.ctx, 1, 2);
    EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("No"));
    site.grdForm.setTextMatrix(1, 4, QStringLiteral("Yes"));
    BeforeCellEdit(site.ctx, 1, 2);
    EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("Yes"));
}

// Paste writes each cell as typing would: a read-only cell is skipped, a
// fixed list takes its exact entries only, a text box the keys its filter
// lets through and the values its checks accept.
// 763's station lists lead with "LCR"; before version 304 column 4 of the
// system's row 200 lists the kinds of line key 7632 instead of 7631.  Column
// 3 offers "ALL" (before 304: the station of port 194) and the stations of
// ports 322-325, but in the system's rows the table's list.
TEST(CellEditing763, StationListsByRowAndVersion)
{
    CellEditSite site{763, 202, 6, 38, 303};
    site.clearLayout({QStringLiteral("LineType")});
    site.lineType(7631, {59});
    site.lineType(7632, {5});
    site.port(0, 59, QStringLiteral("201"));
    site.port(3, 5, QStringLiteral("500"));
    site.port(194, 77, QStringLiteral("194"));
    site.port(322, 77, QStringLiteral("322"));
    struct Case { int16_t version; int row; int col; QString list; };
    const Case cases[] = {
        {303, 1, 4, QStringLiteral("LCR|201")},
        {303, 200, 4, QStringLiteral("LCR|500")},
        {303, 1, 3, QStringLiteral("|194|322")},
        {303, 200, 3, QStringLiteral("LCR|201")},
        {375, 200, 4, QStringLiteral("LCR|201")},
        {375, 1, 3, QStringLiteral("ALL|322")},
        {375, 199, 3, QStringLiteral("LCR|201")},
    };
    for (const Case &c : cases) {
        site.st->DbVersion = c.version;
        BeforeCellEdit(site.ctx, c.row, c.col);
        EXPECT_EQ(site.grdForm.comboList(), c.list) << c.version << " row " << c.row << " column " << c.col;
    }
}

TEST_F(CellEditing, PasteRunsTheChecksCellByCell)
{
    site.grdForm.setCols(4);
    site.rule(QStringLiteral("KeyPressEdit"), 9003, 0, QStringLiteral("0223"));
    site.rule(QStringLiteral("AfterEdit"), 9003, 0, QStringLiteral("0020"), {{3, QStringLiteral("00100250")}});
    site.ctx.mmc = 9003;
    for (int r = 1; r < site.grdForm.rows(); ++r)
        for (int c = 0; c < 4; ++c)
            site.grdForm.setTextMatrix(r, c, QStringLiteral("old"));

    struct Case { int col; QString text; CellTextResult result; QString after; };
    const Case cases[] = {
        {0, QStringLiteral("5"), CellTextResult::Skipped, QStringLiteral("old")},
        {2, QStringLiteral("100"), CellTextResult::Accepted, QStringLiteral("100")},
        {2, QStringLiteral("300"), CellTextResult::Refused, QStringLiteral("old")},   // out of range
        {2, QStringLiteral("1x"), CellTextResult::Refused, QStringLiteral("old")},    // no letter can be typed
        {3, QStringLiteral("*12#"), CellTextResult::Accepted, QStringLiteral("*12#")},
    };
    for (const Case &c : cases) {
        site.grdForm.setTextMatrix(1, c.col, QStringLiteral("old"));
        EXPECT_EQ(ApplyCellText(site.ctx, 1, c.col, c.text), c.result) << c.text.toStdString();
        EXPECT_EQ(site.grdForm.textMatrix(1, c.col), c.after) << c.text.toStdString();
    }
    ASSERT_EQ(site.dialogs->messages.size(), 1);   // the range message of 300

    // An editable list (it starts with "|") of item texts takes its entries
    // only, since the cell stores an item; a fixed list only its entries,
    // exactly.
    site.item(9003, 0, QStringLiteral("Off"));
    site.item(9003, 1, QStringLiteral("On"));
    site.rule(QStringLiteral("BeforeEdit"), 9003, 0, QStringLiteral("0200"), {{2, QStringLiteral("000001")}});
    BeforeCellEdit(site.ctx, 1, 1);
    ASSERT_EQ(site.grdForm.comboList(), QStringLiteral("|Off|On"));
    EXPECT_EQ(ApplyCellText(site.ctx, 1, 1, QStringLiteral("12")), CellTextResult::Refused);

    site.ctx.mmc = 826;   // column 1: 1|2|3|SELF, fixed
    site.rule(QStringLiteral("KeyPressEdit"), 826, 0, QStringLiteral("01"));
    site.grdForm.setTextMatrix(2, 1, QStringLiteral("1"));
    EXPECT_EQ(ApplyCellText(site.ctx, 2, 1, QStringLiteral("SEL")), CellTextResult::Refused);
    EXPECT_EQ(site.grdForm.textMatrix(2, 1), QStringLiteral("1"));
    EXPECT_EQ(ApplyCellText(site.ctx, 2, 1, QStringLiteral("SELF")), CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(2, 1), QStringLiteral("SELF"));
}

// Paste into the port and device map: the same four-character limit and the
// same conflict window as typing, and the port map follows.
TEST_F(CellEditing, PasteOnThePortMapKeepsThePortMapInStep)
{
    site.ctx.mmc = 724;
    site.grdForm.setCols(7);
    site.env.portMap.resize(8);
    for (int r = 1; r <= 4; ++r)
        site.grdForm.setTextMatrix(r, 0, QString::number(r));
    site.env.portMap[4].tenant1No = QStringLiteral("301");
    site.grdForm.setTextMatrix(4, 5, QStringLiteral("301"));

    EXPECT_EQ(ApplyCellText(site.ctx, 1, 5, QStringLiteral("2001")), CellTextResult::Accepted);
    // A fifth digit does not fit: the over-length question, answered No.
    site.dialogs->answers = {dialogs::Answer::No};
    EXPECT_EQ(ApplyCellText(site.ctx, 2, 5, QStringLiteral("20012")), CellTextResult::Refused);
    EXPECT_EQ(ApplyCellText(site.ctx, 3, 5, QStringLiteral("30")), CellTextResult::Refused);      // 301 conflicts; Cancel
    EXPECT_EQ(ApplyCellText(site.ctx, 3, 4, QStringLiteral("x")), CellTextResult::Skipped);
    EXPECT_EQ(site.env.portMap[1].tenant1No, QStringLiteral("2001"));
    EXPECT_EQ(site.env.portMap[2].tenant1No, QString());
    EXPECT_EQ(site.env.portMap[3].tenant1No, QString());
    EXPECT_EQ(site.conflicts.size(), 1);
}

} // namespace
