// The per-port row builder: ports of the program's device kinds with the
// tenant's station numbers, and the rows programs 606, 735, 741, 844 and 849
// add or skip.
#include "sheet/portrows.h"
#include "sheet/sheetsite.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::SheetSite;

namespace {

class PortRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.clearLayout({QStringLiteral("LineType")});
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("0|59|201|\\N\n1|59|1000|\\N\n16|19|202|300\n17|19| |\\N\n18|5|500|\\N\n20|39|700|\\N\n"));
        grid::SheetGrid &g = site.grdForm;
        g.setRows(6);
        g.setCols(4);
        for (int r = 1; r < 6; ++r)
            g.setTextMatrix(r, 3, QStringLiteral("old"));
    }
    void lineType(int16_t mmc, const QList<int> &kinds) { site.lineType(mmc, kinds); }
    QStringList col(int c) const { return SheetSite::column(site.grdForm, c); }

    SheetSite site{38};
};

TEST_F(PortRows, PortsOfTheKindsWithAStationOfTheTenant)
{
    lineType(9300, {19, 59});
    MakePortRows(site.env, 9300, 0);
    EXPECT_EQ(col(0), (QStringList{"16", "0", "1"}));   // in LineType order, then table order
    EXPECT_EQ(col(1), (QStringList{"202", "201", "1000"}));
    EXPECT_EQ(col(3), (QStringList{"", "", ""}));      // the old data cells are cleared
    MakePortRows(site.env, 9300, 1);
    EXPECT_EQ(col(0), QStringList{"16"});
    EXPECT_EQ(col(1), QStringList{"300"});
    // No LineType row: no rows.
    MakePortRows(site.env, 9301, 0);
    EXPECT_EQ(site.grdForm.rows(), 1);
}

TEST_F(PortRows, ColumnsOfPrograms844And606)
{
    lineType(844, {59});
    MakePortRows(site.env, 844, 0);
    EXPECT_EQ(col(1), (QStringList{"", ""}));
    EXPECT_EQ(col(2), (QStringList{"201", "1000"}));

    lineType(606, {59, 5});
    MakePortRows(site.env, 606, 0);
    EXPECT_EQ(col(0), (QStringList{"0", "1", "18"}));
    EXPECT_EQ(col(2), (QStringList{"59", "59", "5"}));
}

TEST_F(PortRows, FirstRowOf849)
{
    MakePortRows(site.env, 849, 0);
    EXPECT_EQ(col(0), QStringList{"0"});
    EXPECT_EQ(col(1), QStringList{"WLAN"});
    site.st->SystemKind = 1;
    lineType(849, {59});
    MakePortRows(site.env, 849, 0);
    EXPECT_EQ(col(1), (QStringList{"JUQ", "201", "1000"}));
}

TEST_F(PortRows, Kind21ReadsKind53As39Once)
{
    site.st->SystemKind = 21;
    lineType(9302, {39, 53});
    MakePortRows(site.env, 9302, 0);
    EXPECT_EQ(col(0), QStringList{"20"});
}

TEST_F(PortRows, Program741SkipsGroupsOfType4)
{
    AddRows(site.program(), QStringLiteral("601"), QStringLiteral("0|2|4\n0|3|1\n1|3|4\n"));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("100|102|3100|\\N\n150|102|3150|\\N\n151|102|3151|\\N\n"));
    lineType(741, {102});
    MakePortRows(site.env, 741, 0);
    EXPECT_EQ(col(0), (QStringList{"100", "151"}));
    EXPECT_EQ(site.grdForm.rows(), 3);
}

TEST_F(PortRows, Program735AddsTheGroupsOfType3)
{
    site.st->SystemKind = 1;
    AddRows(site.program(), QStringLiteral("601"), QStringLiteral("0|5|3\n1|6|3\n0|7|2\n0|8|3\n"));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("301|102|3301|\\N\n"));
    lineType(735, {59});
    MakePortRows(site.env, 735, 0);
    EXPECT_EQ(col(0), (QStringList{"0", "1", "301", "304"}));
    EXPECT_EQ(col(1), (QStringList{"201", "1000", "3301", ""}));
}

TEST(GroupPortBase, BySystemKind)
{
    const std::pair<int16_t, int16_t> cases[] = {{1, 296}, {4, 296}, {5, 928}, {8, 928}, {9, 182}, {16, 182},
                                                 {17, 32}, {18, 32}, {19, 39}, {21, 39}, {30, 672}, {33, 672},
                                                 {34, 1512}, {37, 1512}, {38, 148}, {22, -1}, {0, -1}};
    for (const auto &[kind, base] : cases)
        EXPECT_EQ(GroupPortBase(kind), base) << kind;
}

} // namespace
