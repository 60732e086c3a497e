// The sheet window's decisions that need no window: the opener's request
// lists and key, the neighbour steps, the toolbar of each program, the
// upload list, the limit check of 8411, Find's columns, the keys, the wheel
// and the resize rule.
#include "sheetwindow/sheetlogic.h"

#include "programs/mmc500_rules.h"
#include "programs/mmc841.h"
#include "platform/grid/sheetgrid.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;

namespace {

TEST(SheetLogic, RequestListsOfTheOpener)
{
    struct Case {
        int16_t msgId;
        uint8_t yozType;
        QVector<int16_t> expected;
    };
    const Case cases[] = {
        {6, 0, {111, 6}},     {173, 0, {111, 173}}, {12, 0, {181, 12}},   {46, 0, {228, 46}},
        {47, 0, {229, 47}},   {62, 0, {57, 62}},    {82, 0, {241, 82}},   {89, 0, {88, 89}},
        {95, 0, {23, 95}},    {144, 0, {144, 145}}, {163, 0, {163, 15}},  {155, 0, {157, 155}},
        {155, 2, {155}},      {237, 0, {237}},      {118, 0, {118}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RequestListFor(c.msgId, c.yozType), c.expected) << c.msgId;

    EXPECT_TRUE(OpenRefused(157, 304, 1));
    EXPECT_FALSE(OpenRefused(157, 303, 1));
    EXPECT_FALSE(OpenRefused(157, 380, 0));
    EXPECT_FALSE(OpenRefused(155, 380, 1));
}

TEST(SheetLogic, KeyOfMessage237)
{
    EXPECT_EQ(Key237(QStringLiteral("7")), QStringLiteral("000007"));
    EXPECT_EQ(Key237(QStringLiteral("12345")), QStringLiteral("012345"));
    EXPECT_EQ(Key237(QStringLiteral("abcdef")), QStringLiteral("abcdef"));
    EXPECT_EQ(Key237(QStringLiteral("1234567")), QStringLiteral("123456"));
    EXPECT_EQ(Key237(QString()), QString());
}

TEST(SheetLogic, NeighbourSteps)
{
    auto entry = [](uint8_t index, int16_t mmc, uint8_t group) {
        app::MmcListEntry e;
        e.index = index;
        e.mmc_no = mmc;
        e.mmc_group = group;
        return e;
    };
    // Groups 6 and 8 are passed over off line.
    const QVector<app::MmcListEntry> list = {entry(0, 100, 8), entry(1, 101, 1), entry(2, 102, 6),
                                             entry(3, 103, 3), entry(4, 104, 8)};
    using K = NeighbourStep;
    EXPECT_EQ(NeighbourOf(list, 101, FnPrevious, false), (K{K::Nothing, -1}));
    EXPECT_EQ(NeighbourOf(list, 101, FnPrevious, true), (K{K::Open, 0}));
    EXPECT_EQ(NeighbourOf(list, 100, FnPrevious, false), (K{K::AtFirst, -1}));
    EXPECT_EQ(NeighbourOf(list, 101, FnNext, false), (K{K::Open, 3}));
    EXPECT_EQ(NeighbourOf(list, 101, FnNext, true), (K{K::Open, 2}));
    EXPECT_EQ(NeighbourOf(list, 103, FnNext, false), (K{K::AtLast, -1}));
    EXPECT_EQ(NeighbourOf(list, 103, FnNext, true), (K{K::Open, 4}));
    EXPECT_EQ(NeighbourOf(list, 104, FnNext, true), (K{K::AtLast, -1}));
    EXPECT_EQ(NeighbourOf(list, 999, FnNext, true), (K{K::Nothing, -1}));
}

TEST(SheetLogic, ToolbarOfAProgram)
{
    EXPECT_EQ(ButtonsDisabledFor(101), QVector<int>{FnPrint});
    EXPECT_EQ(ButtonsDisabledFor(990), (QVector<int>{FnSave, FnCut, FnCopy, FnPaste}));
    EXPECT_EQ(ButtonsDisabledFor(1081), (QVector<int>{FnCut, FnCopy, FnPaste}));
    // A program's registered rules say so beside it.
    EXPECT_EQ(ButtonsDisabledFor(606), (QVector<int>{FnCut, FnCopy, FnPaste}));
    EXPECT_EQ(ButtonsDisabledFor(724), (QVector<int>{FnCopy, FnPaste}));
    EXPECT_TRUE(ButtonsDisabledFor(102).isEmpty());
    EXPECT_EQ(ToolbarTag(FnSave), 170);
    EXPECT_EQ(ToolbarTag(19), 181);
    EXPECT_EQ(ToolbarTag(2), 0);

    EXPECT_EQ(HintLineFor(117), std::nullopt);
    EXPECT_EQ(HintLineFor(102), QString());
    EXPECT_TRUE(HintLineFor(8455)->startsWith(QStringLiteral(" in [IP Address] field")));
    EXPECT_TRUE(HintLineFor(761)->endsWith(QStringLiteral("(ex, 11.11% -> 1111, 11% -> 1100)")));
}

TEST(SheetLogic, SaveUploadsAndDrops)
{
    EXPECT_EQ(UploadListFor(999), (QVector<int16_t>{999, 9991}));
    EXPECT_EQ(UploadListFor(750), (QVector<int16_t>{899, 750}));
    EXPECT_EQ(UploadListFor(301), QVector<int16_t>{301});
    EXPECT_TRUE(SaveDropsLink(811, false));
    EXPECT_TRUE(SaveDropsLink(812, false));
    EXPECT_FALSE(SaveDropsLink(830, false));
    EXPECT_TRUE(SaveDropsLink(8301, true));
    EXPECT_TRUE(SaveDropsLink(864, true));
    EXPECT_TRUE(SaveDropsLink(8455, true));
    EXPECT_FALSE(SaveDropsLink(8455, false));
    EXPECT_FALSE(SaveDropsLink(301, true));
}

TEST(SheetLogic, LimitOfProgram8411)
{
    grid::SheetGrid g;
    g.setRows(122);
    g.setCols(3);
    const QStringList counts = {"10", "20", "0", "0", "0", "0", "0", "0"};
    for (int i = 0; i < counts.size(); ++i)
        g.setTextMatrix(111 + i, 2, counts[i]);

    g.setTextMatrix(121, 2, QStringLiteral("25"));
    EXPECT_EQ(programs::Check8411Limit(g), 25);
    EXPECT_EQ(g.textMatrix(110, 2), QString());

    g.setTextMatrix(121, 2, QStringLiteral("50"));
    EXPECT_EQ(programs::Check8411Limit(g), std::nullopt);
    EXPECT_EQ(g.textMatrix(110, 2), QStringLiteral("20"));

    grid::SheetGrid small;
    EXPECT_EQ(programs::Check8411Limit(small), std::nullopt);
}

TEST(SheetLogic, FindColumns)
{
    EXPECT_EQ(FindColumnFor(724, 1), 0);
    EXPECT_EQ(FindTargetColumn(724, 1), 5);
    EXPECT_EQ(FindColumnFor(850, 3), 1);
    EXPECT_EQ(FindColumnFor(301, 2), 1);
    EXPECT_EQ(FindTargetColumn(301, 2), 2);
}

TEST(SheetLogic, KeysOfTheSheetFunctions)
{
    const std::pair<int, int> control[] = {{3, FnCopy},  {6, FnFind},   {16, FnPrint}, {18, FnRepeat},
                                           {19, FnSave}, {22, FnPaste}, {24, FnCut},   {1, 0}, {65, 0}};
    for (auto [code, fn] : control)
        EXPECT_EQ(FunctionOfControlKey(code), fn) << code;
    EXPECT_EQ(PrintKindFor(722, 45), PrintKind::KeyLabels);
    EXPECT_EQ(PrintKindFor(723, 9), PrintKind::KeyLabels);
    EXPECT_EQ(PrintKindFor(722, 46), PrintKind::Preview);
    EXPECT_EQ(PrintKindFor(409, 10), PrintKind::Export);
}

TEST(SheetLogic, WheelMovesTenRowsWithinTheDataRows)
{
    // 5 data rows after one fixed row: towards the user to the last row,
    // away back to the first data row.
    EXPECT_EQ(WheelTargetRow(1, 6, 1, -120), 5);
    EXPECT_EQ(WheelTargetRow(1, 6, 1, 0), 5);
    EXPECT_EQ(WheelTargetRow(1, 6, 1, 120), 1);
    EXPECT_EQ(WheelTargetRow(25, 40, 1, 120), 15);
    EXPECT_EQ(WheelTargetRow(15, 40, 1, 120), 5);
    EXPECT_EQ(WheelTargetRow(5, 40, 1, 120), 1);
    EXPECT_EQ(WheelTargetRow(5, 40, 1, -120), 15);

    EXPECT_TRUE(MouseHookDisabled(QStringLiteral("dravin /mode:0 MOUSE_NO")));
    EXPECT_FALSE(MouseHookDisabled(QStringLiteral("dravin mouse_no")));
}

TEST(SheetLogic, ResizeOfTheGrid)
{
    const GridResize big = ResizeGridForm(11670, 7980, 645);
    EXPECT_EQ(big.width, 10670);
    EXPECT_EQ(big.height, 7980 - 195 - 2000);
    const GridResize narrow = ResizeGridForm(1500, 3195, 645);
    EXPECT_EQ(narrow.width, std::nullopt);
    EXPECT_EQ(narrow.height, std::nullopt);
    EXPECT_EQ(ResizeGridForm(1501, 3196, 645).height, 1001);
}

TEST(SheetLogic, RepeatValuesAndCapacities)
{
    EXPECT_TRUE(IsRepeatNumber(QStringLiteral(" 0041 ")));
    EXPECT_FALSE(IsRepeatNumber(QStringLiteral("41a")));
    EXPECT_FALSE(IsRepeatNumber(QString()));
    EXPECT_EQ(NextRepeatValue(QStringLiteral("0041")), QStringLiteral("42"));
    EXPECT_EQ(NextRepeatValue(QStringLiteral("1.5")), QStringLiteral("2.5"));
    EXPECT_EQ(programs::rules600::CapacityOf606(38), 100);
    EXPECT_EQ(programs::rules600::CapacityOf606(5), 250);
    EXPECT_EQ(programs::rules600::CapacityOf606(17), 30);
    EXPECT_EQ(programs::rules600::CapacityOf606(12), 150);
}

} // namespace
