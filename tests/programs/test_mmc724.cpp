// The port and device map sheet end to end: laid out and filled from the
// layout database and table 724, a station number edited in the grid, saved
// and shown again; a save that fails part-way leaves table 724 as it was.
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::programs;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::SheetSite;

namespace {

// A site of kind 38 with stations on the main board's slots, two trunks, a
// station group and two feature ports.  The built layout database gives the
// port groups: Main Board, Trunk Ports, IP Trunk Ports, IP Station Ports,
// Station Groups, Trunk Groups, Feature Ports.
class Map724 : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString rows;
        for (int p = 0; p <= 4; ++p)
            rows += QStringLiteral("%1|59|%2|\\N\n").arg(p).arg(200 + p);
        for (int p = 16; p <= 22; ++p)
            rows += QStringLiteral("%1|19|%2|%3\n").arg(p).arg(200 + p).arg(300 + p);
        rows += QStringLiteral("32|19|232|\\N\n40|19|240|\\N\n48|19|248|\\N\n56|19|256|\\N\n"
                               "64|5|701|\\N\n65|5|702|\\N\n148|102|500|\\N\n168|104|0|\\N\n170|104|*1|\\N\n");
        AddRows(site.program(), QStringLiteral("724"), rows);
        edit.env = &site.env;
        edit.mmc = 724;
    }

    void build(int16_t group = 0)
    {
        sel = {724, 0, 0};
        BuildSheet(site.env, sel);
        if (group != 0)
            chooseGroup(group);
    }
    // What the window does when the user picks a port group.
    void chooseGroup(int16_t group)
    {
        site.env.cboGroup.setListIndex(group);
        sel.group = group;
        SetDataForEachMMC(site.env, sel);
    }
    int rowOfPort(int port) const { return site.grdForm.findRow(QString::number(port), -1, 0); }
    QStringList rowTexts(int r) const
    {
        QStringList out;
        for (int c = 0; c < site.grdForm.cols(); ++c)
            out << site.grdForm.textMatrix(r, c);
        return out;
    }
    QStringList table() { return site.rowsOf(site.program(), QStringLiteral("724"), QStringLiteral("port_no")); }

    SheetSite site{38};
    sheet::EditContext edit;
    SheetSelection sel;
};

TEST_F(Map724, MainBoardRowsWithCardLabels)
{
    build();
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(site.env.cboGroup.listCount(), 7);
    EXPECT_EQ(site.env.cboGroup.text(), QStringLiteral("Main Board"));
    EXPECT_FALSE(site.env.cboTenant.visible());
    ASSERT_EQ(g.rows(), 1 + 16);
    EXPECT_EQ(g.fixedCols(), 4);
    EXPECT_EQ(g.textMatrix(0, 1), app::GetLangText(9334));
    EXPECT_EQ(g.textMatrix(0, 3), app::GetLangText(9335));
    EXPECT_EQ(g.textMatrix(0, 5), app::GetLangText(9336));
    EXPECT_EQ(g.textMatrix(0, 6), QStringLiteral("Tenant 2"));
    EXPECT_EQ(rowTexts(1), (QStringList{"0", "XUQ", "1", "1", "Digital Station", "200", ""}));
    EXPECT_EQ(rowTexts(4), (QStringList{"3", "H-XUQ", "1", "2", "Digital Station", "203", ""}));
    EXPECT_EQ(rowTexts(11), (QStringList{"21", "ZYQ", "3", "5", "Single Line", "221", "321"}));
    // From row 12 the slot names the card; slot 3 keeps the device code.
    EXPECT_EQ(rowTexts(12), (QStringList{"22", "19", "3", "7", "Single Line", "222", "322"}));
    EXPECT_EQ(g.textMatrix(13, 1), QStringLiteral("Exp. Slot"));   // slot 5
    EXPECT_EQ(g.textMatrix(14, 1), QStringLiteral("Exp. Slot"));   // slot 6
    EXPECT_EQ(g.textMatrix(15, 1), QStringLiteral("Opt. Slot"));
    EXPECT_EQ(g.textMatrix(16, 1), QStringLiteral("MISC"));
    EXPECT_GT(g.colWidth(0), 0);
    EXPECT_GT(g.colWidth(3), 0);
    EXPECT_TRUE(site.env.isButtonEnabled(sheet::ButtonSave));
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
}

TEST_F(Map724, OtherGroupsCountRowsAndHidePortAndCircuit)
{
    build(3);   // IP Station Ports: defaults of type 65, no stored rows
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_EQ(g.rows(), 1 + 10);
    EXPECT_EQ(g.textMatrix(0, 1), app::GetLangText(9335));
    EXPECT_EQ(rowTexts(1), (QStringList{"94", "1", "10", "1", "IP Station", "", ""}));
    EXPECT_EQ(g.textMatrix(10, 1), QStringLiteral("10"));
    EXPECT_EQ(g.colWidth(0), 0);
    EXPECT_EQ(g.colWidth(3), 0);

    chooseGroup(4);   // a pseudo-port: the group's name, no slot or circuit
    ASSERT_EQ(g.rows(), 1 + 10);
    EXPECT_EQ(rowTexts(1), (QStringList{"148", "1", "", "", "Station Groups", "500", ""}));

    // Back on the main board the port and circuit columns show again.
    chooseGroup(0);
    EXPECT_EQ(g.colWidth(0), 700);
    EXPECT_EQ(g.colWidth(3), 900);
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("0"));
}

// The layout's device names are read once for every group and fill, and
// follow the layout file all the same.
TEST_F(Map724, DeviceNamesFollowTheLayoutFile)
{
    build();
    EXPECT_EQ(site.grdForm.textMatrix(1, 4), QStringLiteral("Digital Station"));
    site.layout().execute(QStringLiteral("UPDATE device_define SET name = 'Renamed' WHERE device_id = 59"));
    chooseGroup(0);
    EXPECT_EQ(site.grdForm.textMatrix(1, 4), QStringLiteral("Renamed"));
}

// A layout table that cannot be read leaves the fill what the others give:
// the ports and their slots without device names, which come back once
// the table is there again.
TEST_F(Map724, ALayoutTableThatCannotBeReadLeavesTheRestOfTheFill)
{
    site.layout().execute(QStringLiteral("ALTER TABLE device_define RENAME TO device_define_gone"));
    build();
    EXPECT_EQ(rowTexts(1), (QStringList{"0", "XUQ", "1", "1", "", "200", ""}));
    site.layout().execute(QStringLiteral("ALTER TABLE device_define_gone RENAME TO device_define"));
    chooseGroup(0);
    EXPECT_EQ(site.grdForm.textMatrix(1, 4), QStringLiteral("Digital Station"));
}

TEST_F(Map724, FeatureGroupSortedByName)
{
    build(6);
    const grid::SheetGrid &g = site.grdForm;
    const QStringList names = SheetSite::column(g, 4);
    ASSERT_GT(names.size(), 2);
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    const int op = g.findRow(QStringLiteral("Operator"), -1, 4);
    ASSERT_GT(op, 0);
    EXPECT_EQ(g.textMatrix(op, 0), QStringLiteral("168"));
    EXPECT_EQ(g.textMatrix(op, 5), QStringLiteral("0"));
    EXPECT_EQ(g.cellAlignment(op, 4), grid::Align::LeftCenter);
}

TEST_F(Map724, EditedStationIsSavedAndShownAgain)
{
    build();
    const int row = rowOfPort(1);
    ASSERT_GT(row, 0);
    EXPECT_EQ(sheet::ApplyCellText(edit, row, 5, QStringLiteral("299")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.env.portMap[1].tenant1No, QStringLiteral("299"));
    // A number with blanks around it is stored without them; an emptied one as Null.
    site.env.portMap[2].tenant1No = QStringLiteral(" 777 ");
    site.env.portMap[16].tenant2No.clear();
    site.env.portMap[0].device = 19;   // the stored device is kept

    SheetSelection save{724, 0, 0};
    ASSERT_TRUE(SaveDataForEachMMC(site.env, save));
    const QStringList rows = table();
    EXPECT_EQ(rows.size(), 330);       // every port of the map has a row now
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0], QStringLiteral("0|59|200|\\N"));
    EXPECT_EQ(rows[1], QStringLiteral("1|59|299|\\N"));
    EXPECT_EQ(rows[2], QStringLiteral("2|59|777|\\N"));
    EXPECT_EQ(rows[7], QStringLiteral("7|255|\\N|\\N"));    // added with the map's device
    EXPECT_EQ(rows[16], QStringLiteral("16|19|216|\\N"));
    EXPECT_EQ(rows[94], QStringLiteral("94|65|\\N|\\N"));

    build();
    EXPECT_EQ(site.grdForm.textMatrix(rowOfPort(1), 5), QStringLiteral("299"));
    EXPECT_EQ(site.grdForm.textMatrix(rowOfPort(2), 5), QStringLiteral("777"));
    EXPECT_EQ(site.env.portMap[0].device, 59);
}

// A number longer than the cell takes, written as Paste and Repeat write
// (Repeat from 9999 reaches 10000), asks whether to keep its first four
// characters, as typing does; No leaves the cell as it was.
TEST_F(Map724, ATooLongNumberAsksWhetherToCutIt)
{
    struct Case {
        dialogs::Answer answer;
        sheet::CellTextResult result;
        QString cell;
    };
    const Case cases[] = {
        {dialogs::Answer::Yes, sheet::CellTextResult::Accepted, QStringLiteral("1000")},
        {dialogs::Answer::No, sheet::CellTextResult::Refused, QStringLiteral("201")},
    };
    for (const Case &c : cases) {
        build();
        const int row = rowOfPort(1);
        ASSERT_GT(row, 0);
        site.dialogs->messages.clear();
        site.dialogs->answers = {c.answer};
        EXPECT_EQ(sheet::ApplyCellText(edit, row, 5, QStringLiteral("10000")), c.result);
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].buttons, dialogs::Buttons::YesNo);
        EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(app::GetLangText(2392)));
        EXPECT_EQ(site.grdForm.textMatrix(row, 5), c.cell);
        EXPECT_EQ(site.env.portMap[1].tenant1No, c.cell);
    }
    // A character the cell never takes is refused without a question.
    build();
    site.dialogs->messages.clear();
    EXPECT_EQ(sheet::ApplyCellText(edit, rowOfPort(1), 5, QStringLiteral("1000x")), sheet::CellTextResult::Refused);
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
}

TEST_F(Map724, FailedSaveLeavesTheTableAndReportsIt)
{
    build();
    const QStringList before = table();
    site.env.portMap[1].tenant1No = QStringLiteral("298");
    site.env.portMap[3].tenant1No = QStringLiteral("12345");   // too long for the field
    site.env.portMap[200].tenant2No = QStringLiteral("9");
    SheetSelection save{724, 0, 0};
    EXPECT_FALSE(SaveDataForEachMMC(site.env, save));
    EXPECT_EQ(table(), before);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(app::GetLangText(31650)));
    EXPECT_EQ(site.program().transactionDepth(), 0);
}

TEST_F(Map724, OtherProgramsOfTheRangeWriteNothing)
{
    build();
    const QStringList before = table();
    for (int16_t mmc : {720, 721, 727}) {
        SheetSelection s{mmc, 0, 0};
        EXPECT_TRUE(SaveDataForEachMMC(site.env, s)) << mmc;
    }
    EXPECT_EQ(table(), before);
}

TEST_F(Map724, LayoutOnOtherSystemKinds)
{
    site.st->SystemKind = 1;
    AddRows(site.layout(), QStringLiteral("port_info"),
            QStringLiteral("1|0|0|59|0|7|%1|Slot A\n1|200|255|255|0|7|%1|Main\n1|201|255|104|337|340|%1|Features\n")
                .arg(dravin::test::kAll50));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("337|104|9|\\N\n"));
    build();
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(g.textMatrix(0, 3), app::GetLangText(9226));
    EXPECT_EQ(g.colWidth(2), 1100);
    EXPECT_EQ(g.colWidth(3), 1300);
    // The built device and feature names apply to kind 38 only.
    EXPECT_EQ(rowTexts(1), (QStringList{"0", "59", "1", "1", "", "200", ""}));

    chooseGroup(1);
    EXPECT_EQ(g.textMatrix(0, 3), app::GetLangText(8277));
    EXPECT_EQ(g.colWidth(2), 0);
    EXPECT_EQ(g.colWidth(3), 0);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(rowTexts(1), (QStringList{"337", "1", "", "", "Reserved", "9", ""}));
}

} // namespace
