// The grid model without a view: shape and texts, the current cell and its
// cell-enter, sizes that hide, merges, sorting, row search, the block text
// and cell formats.
#include "platform/grid/sheetgrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace dravin::grid;

namespace {

// A grid of `rows` x `cols` whose cells hold the given texts, row by row.
void fill(SheetGrid &g, int fixedRows, int fixedCols, const std::vector<std::vector<QString>> &texts)
{
    g.setRows(static_cast<int>(texts.size()));
    g.setCols(texts.empty() ? 0 : static_cast<int>(texts[0].size()));
    g.setFixedRows(fixedRows);
    g.setFixedCols(fixedCols);
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            g.setTextMatrix(r, c, texts[r][c]);
}

QStringList column(const SheetGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        out << g.textMatrix(r, col);
    return out;
}

TEST(GridModel, ShapeKeepsTextsAndRefusesCellsOutside)
{
    SheetGrid g;
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cols(), 2);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedCols(), 1);

    g.setRows(4);
    g.setCols(3);
    g.setTextMatrix(3, 2, QStringLiteral("201"));
    g.setTextMatrix(0, 1, QStringLiteral("Station"));
    g.setRows(5);
    EXPECT_EQ(g.textMatrix(3, 2), QStringLiteral("201"));
    EXPECT_EQ(g.textMatrix(4, 2), QString());
    g.setRows(3);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("Station"));

    // Fixed counts set before the counts (as a layout does) grow the grid;
    // a count below the fixed ones takes them down with it.
    SheetGrid layout;
    layout.setFixedCols(4);
    layout.setFixedRows(3);
    EXPECT_EQ(layout.cols(), 4);
    EXPECT_EQ(layout.rows(), 3);
    layout.setRows(2);
    EXPECT_EQ(layout.fixedRows(), 2);

    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}};
    for (const auto &[r, c] : outside) {
        EXPECT_THROW(g.textMatrix(r, c), GridError) << r << "," << c;
        EXPECT_THROW(g.setTextMatrix(r, c, QStringLiteral("x")), GridError) << r << "," << c;
    }
    EXPECT_THROW(g.setRow(3), GridError);
    EXPECT_THROW(g.setColWidth(3, 100), GridError);
    EXPECT_THROW(g.setRows(-1), GridError);
}

TEST(GridModel, CellEnterIsRaisedForEveryMoveOfTheCurrentCellAndOnlyThen)
{
    SheetGrid g;
    g.setRows(6);
    g.setCols(4);
    int enters = 0;
    QObject::connect(&g, &SheetGrid::cellEnter, [&] { ++enters; });

    g.setRow(3);
    EXPECT_EQ(enters, 1);
    g.setRow(3);
    EXPECT_EQ(enters, 1) << "no move, no cell-enter";
    g.setCol(2);
    EXPECT_EQ(enters, 2);
    g.select(3, 2, 5, 3);  // same current cell, wider selection
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(g.selection(), (CellRange{3, 2, 5, 3}));
    g.select(0, 0);
    EXPECT_EQ(enters, 3);
    EXPECT_EQ(g.row(), 0);
    EXPECT_EQ(g.col(), 0);

    // Reverse corners are ordered; setting the row alone collapses the block.
    g.select(4, 3, 2, 1);
    EXPECT_EQ(g.selection(), (CellRange{2, 1, 4, 3}));
    g.setRow(5);
    EXPECT_EQ(g.selection(), (CellRange{5, 3, 5, 3}));

    // Rows taken away from under the current cell move it, with cell-enter.
    const int before = enters;
    g.setRows(3);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(enters, before + 1);
}

// A grid filled before anything listens tells whatever connects later of
// every change from then on: a text that changes, not one set to what it is.
TEST(GridModel, CellChangesReachWhatConnectsAfterTheGridWasFilled)
{
    SheetGrid g;
    g.setRows(4);
    g.setCols(3);
    g.setTextMatrix(1, 1, QStringLiteral("before"));
    std::vector<CellRange> changed;
    QObject::connect(&g, &SheetGrid::cellsChanged,
                     [&](int top, int left, int bottom, int right) { changed.push_back({top, left, bottom, right}); });
    g.setTextMatrix(2, 1, QStringLiteral("a"));
    g.setTextMatrix(1, 1, QStringLiteral("before"));
    g.setTextMatrix(3, 2, QStringLiteral("b"));
    g.clear(ClearWhere::Scrollable);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0], (CellRange{2, 1, 2, 1}));
    EXPECT_EQ(changed[1], (CellRange{3, 2, 3, 2}));
    EXPECT_EQ(g.textMatrix(3, 2), QString());
}

TEST(GridModel, SizesOfZeroHideOnlyWhenTheMinimumAllowsIt)
{
    SheetGrid g;
    g.setRows(6);
    g.setCols(4);
    g.setRowHeightMin(350);
    g.setRowHeight(4, 0);
    EXPECT_EQ(g.rowHeight(4), 350);
    EXPECT_TRUE(g.rowIsShown(4));

    g.setRowHeightMin(0);
    g.setRowHeight(4, 0);
    EXPECT_EQ(g.rowHeight(4), 0);
    EXPECT_FALSE(g.rowIsShown(4));
    // A minimum set again shows every row at least that high.
    g.setRowHeightMin(350);
    EXPECT_TRUE(g.rowIsShown(4));
    EXPECT_EQ(g.rowHeight(4), 350);

    g.setColWidth(2, 0);
    EXPECT_FALSE(g.colIsShown(2));
    g.setColWidth(2, 1100);
    g.setColHidden(2, true);
    EXPECT_FALSE(g.colIsShown(2));
    EXPECT_EQ(g.colWidth(2), 1100) << "the flag leaves the width";
    g.setRowHidden(1, true);
    EXPECT_FALSE(g.rowIsShown(1));
}

struct MergeCase {
    const char *name;
    int mode;
    std::vector<int> rowFlags;
    std::vector<int> colFlags;
    std::vector<std::vector<QString>> texts;  // 2 fixed rows, 1 fixed column
    std::vector<std::pair<std::pair<int, int>, CellRange>> expected;
};

TEST(GridModel, MergesFollowModeFlagsAndEqualTexts)
{
    const QString P = QStringLiteral("Port"), S = QStringLiteral("Station"), T = QStringLiteral("Tenant");
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), e;
    const MergeCase cases[] = {
        {"two-level header: title over two columns, port over two rows", MergeFree, {1, 0, 0, 0}, {1, 0, 0},
         {{P, S, S}, {P, T, T}, {a, a, b}, {a, a, b}},
         {{{0, 0}, {0, 0, 1, 0}}, {{0, 2}, {0, 1, 0, 2}}, {{1, 1}, {1, 1, 1, 1}}, {{2, 0}, {2, 0, 3, 0}}}},
        {"flags off merge nothing", MergeFree, {0, 0, 0, 0}, {0, 0, 0},
         {{P, S, S}, {P, T, T}, {a, a, b}, {a, a, b}},
         {{{0, 1}, {0, 1, 0, 1}}, {{2, 0}, {2, 0, 2, 0}}}},
        {"mode never merges nothing", MergeNever, {1, 1, 1, 1}, {1, 1, 1},
         {{P, S, S}, {P, T, T}, {a, a, b}, {a, a, b}},
         {{{0, 1}, {0, 1, 0, 1}}, {{2, 0}, {2, 0, 2, 0}}}},
        {"fixed cells only: data cells stay apart, the fixed column merges", MergeFixedOnly, {1, 1, 1, 1}, {1, 1, 1},
         {{P, S, S}, {P, T, T}, {a, a, b}, {a, a, b}},
         {{{0, 2}, {0, 1, 0, 2}}, {{2, 1}, {2, 1, 2, 1}}, {{2, 0}, {2, 0, 3, 0}}, {{2, 2}, {2, 2, 2, 2}}}},
        {"empty texts never merge", MergeFree, {1, 1, 1, 1}, {1, 1, 1},
         {{e, e, S}, {e, T, T}, {e, e, b}, {a, e, b}},
         {{{0, 0}, {0, 0, 0, 0}}, {{2, 1}, {2, 1, 2, 1}}, {{2, 2}, {2, 2, 3, 2}}}},
        {"equal block merges as one rectangle", MergeFree, {1, 1, 0, 0}, {0, 1, 1},
         {{P, S, S}, {P, S, S}, {a, a, b}, {a, a, b}},
         {{{1, 2}, {0, 1, 1, 2}}}},
        // Down a column only next to merged cells on its left.
        {"restricted columns", MergeRestrictCols, {0, 0, 0, 0}, {1, 1, 0},
         {{P, S, S}, {P, S, T}, {a, T, b}, {b, T, b}},
         {{{1, 1}, {0, 1, 1, 1}}, {{3, 1}, {3, 1, 3, 1}}, {{3, 0}, {3, 0, 3, 0}}}},
        // Along a row only under merged cells.
        {"restricted rows", MergeRestrictRows, {1, 1, 1, 1}, {0, 0, 0},
         {{P, S, S}, {a, T, T}, {b, b, b}, {a, a, b}},
         {{{1, 2}, {1, 1, 1, 2}}, {{2, 0}, {2, 0, 2, 0}}, {{2, 2}, {2, 1, 2, 2}}, {{3, 0}, {3, 0, 3, 0}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SheetGrid g;
        fill(g, 2, 1, c.texts);
        g.setMergeCells(c.mode);
        for (int r = 0; r < g.rows(); ++r)
            g.setMergeRow(r, c.rowFlags[r] != 0);
        for (int col = 0; col < g.cols(); ++col)
            g.setMergeCol(col, c.colFlags[col] != 0);
        for (const auto &[cell, range] : c.expected)
            EXPECT_EQ(g.mergedRange(cell.first, cell.second), range) << cell.first << "," << cell.second;
    }
}

TEST(GridModel, MergesFollowTextChanges)
{
    SheetGrid g;
    fill(g, 1, 0, {{QStringLiteral("Slot"), QStringLiteral("Slot")}, {QStringLiteral("1"), QStringLiteral("2")}});
    g.setMergeCells(MergeFree);
    g.setMergeRow(0, true);
    EXPECT_EQ(g.mergedRange(0, 1), (CellRange{0, 0, 0, 1}));
    g.setTextMatrix(0, 1, QStringLiteral("Card"));
    EXPECT_EQ(g.mergedRange(0, 1), (CellRange{0, 1, 0, 1}));
}

TEST(GridModel, SortIsStableGenericAndMovesWholeDataRows)
{
    SheetGrid g;
    fill(g, 1, 0,
         {{QStringLiteral("Port"), QStringLiteral("Station")},
          {QStringLiteral("a"), QStringLiteral("201")},
          {QStringLiteral("b"), QStringLiteral("1000")},
          {QStringLiteral("c"), QStringLiteral("*9")},
          {QStringLiteral("d"), QStringLiteral("201")},
          {QStringLiteral("e"), QStringLiteral("30")},
          {QStringLiteral("f"), QStringLiteral("")},
          {QStringLiteral("g"), QStringLiteral("Abc")},
          {QStringLiteral("h"), QStringLiteral("abc")}});
    g.select(5, 0);
    g.setCellBackColor(0x00DEDEDE);
    g.setRowHeightMin(0);
    g.setRowHeight(5, 0);

    g.setColSort(1, SortOrder::GenericAscending);
    g.select(g.fixedRows(), 1, g.rows() - 1, 1);
    g.sort(SortOrder::UseColSort);
    // Numbers by value before texts; equal keys keep their order (a before
    // d, Abc before abc); the header row stays.
    EXPECT_EQ(column(g, 1), (QStringList{"Station", "30", "201", "201", "1000", "", "*9", "Abc", "abc"}));
    EXPECT_EQ(column(g, 0), (QStringList{"Port", "e", "a", "d", "b", "f", "c", "g", "h"}));
    // Row 5's colour and height went with it (now row 1).
    EXPECT_EQ(g.cellBackColor(1, 0), 0x00DEDEDE);
    EXPECT_EQ(g.rowHeight(1), 0);

    g.sort(SortOrder::GenericDescending);
    EXPECT_EQ(column(g, 1), (QStringList{"Station", "Abc", "abc", "*9", "", "1000", "201", "201", "30"}));

    // Only the selected rows move.
    g.setColSort(0, SortOrder::GenericAscending);
    g.select(4, 0, 8, 0);
    g.sort(SortOrder::UseColSort);
    EXPECT_EQ(column(g, 0).mid(4), (QStringList{"a", "b", "d", "e", "f"}));
    EXPECT_EQ(column(g, 0).mid(1, 3), (QStringList{"g", "h", "c"}));

    // A column without a sort order of its own is not a key.
    g.setColSort(0, SortOrder::None);
    const QStringList before = column(g, 0);
    g.select(1, 0, 8, 0);
    g.sort(SortOrder::UseColSort);
    EXPECT_EQ(column(g, 0), before);
}

// A cell may hold a text of any length (a station number stored by another
// program): the sort reads as a number only a text no longer than a number
// can be written (1024 characters, blanks around it left out), so a text of
// 100 KB is a text however many of its characters are digits.
TEST(GridModel, SortTakesOnlyATextOfANumbersLengthAsANumber)
{
    const QString padded5 = QString(1023, u'0') + u'5';               // 1024 characters: 5
    const QString longDigits = QString(100 * 1024 - 1, u'0') + u'1';  // 100 KB of digits
    const QString longStation = QStringLiteral("2003") + QString(100 * 1024, u'7');
    SheetGrid g;
    fill(g, 1, 0,
         {{QStringLiteral("Port"), QStringLiteral("Station")},
          {QStringLiteral("a"), longStation},
          {QStringLiteral("b"), QStringLiteral(" 201 ")},
          {QStringLiteral("c"), longDigits},
          {QStringLiteral("d"), QStringLiteral("1e2")},
          {QStringLiteral("e"), QStringLiteral("  ") + padded5 + QStringLiteral("  ")},
          {QStringLiteral("f"), QStringLiteral("Abc")}});
    g.select(g.fixedRows(), 1, g.rows() - 1, 1);
    g.sort(SortOrder::GenericAscending);
    // Numbers by value (5, 100, 201), then the texts without regard to case.
    EXPECT_EQ(column(g, 0), (QStringList{"Port", "e", "d", "b", "c", "a", "f"}));
}

TEST(GridModel, SortKeepsTheOrderOfEqualKeysInALongSheet)
{
    // Long enough that an unstable sort would reorder equal keys.
    SheetGrid g;
    g.setRows(101);
    g.setCols(2);
    for (int r = 1; r < g.rows(); ++r) {
        g.setTextMatrix(r, 0, QString::number(r));
        g.setTextMatrix(r, 1, QString::number((r * 7) % 3));
    }
    g.select(1, 1, g.rows() - 1, 1);
    g.sort(SortOrder::GenericAscending);
    for (int r = 2; r < g.rows(); ++r) {
        const int key = g.textMatrix(r, 1).toInt(), prevKey = g.textMatrix(r - 1, 1).toInt();
        ASSERT_LE(prevKey, key) << r;
        if (key == prevKey) {
            ASSERT_LT(g.textMatrix(r - 1, 0).toInt(), g.textMatrix(r, 0).toInt()) << r;
        }
    }
}

// Rows put in a given order move whole, their filled rows with them: a
// sorted sheet put back in the order of its filled rows is the sheet as it
// was filled.  An order that does not name every data row once moves
// nothing.
TEST(GridModel, MoveRowsPutsWholeDataRowsInTheOrderGivenOrMovesNone)
{
    SheetGrid g;
    fill(g, 1, 0,
         {{QStringLiteral("Port"), QStringLiteral("Station")},
          {QStringLiteral("a"), QStringLiteral("30")},
          {QStringLiteral("b"), QStringLiteral("10")},
          {QStringLiteral("c"), QStringLiteral("20")}});
    g.markFilled();
    g.select(3, 0);
    g.setCellBackColor(0x00DEDEDE);
    g.setColSort(1, SortOrder::GenericAscending);
    g.select(g.fixedRows(), 1, g.rows() - 1, 1);
    g.sort(SortOrder::UseColSort);
    ASSERT_EQ(column(g, 0), (QStringList{"Port", "b", "c", "a"}));
    ASSERT_EQ(g.cellBackColor(2, 0), 0x00DEDEDE);

    const QStringList sorted = column(g, 0);
    const struct {
        const char *what;
        std::vector<int> order;
    } refused[] = {
        {"too few rows", {2, 1}},
        {"too many rows", {2, 1, 3, 3}},
        {"a row twice", {2, 2, 1}},
        {"the fixed row", {0, 1, 2}},
        {"a row past the grid", {1, 2, 4}},
        {"a row before the grid", {-1, 1, 2}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(g.moveRows(c.order), GridError);
        EXPECT_EQ(column(g, 0), sorted);
    }

    std::vector<int> filled(3);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        filled[static_cast<size_t>(g.filledRow(r) - g.fixedRows())] = r;
    g.moveRows(filled);
    EXPECT_EQ(column(g, 0), (QStringList{"Port", "a", "b", "c"}));
    EXPECT_EQ(column(g, 1), (QStringList{"Station", "30", "10", "20"}));
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        EXPECT_EQ(g.filledRow(r), r);
    // Row c's colour went with it; the header row stayed.
    EXPECT_EQ(g.cellBackColor(3, 0), 0x00DEDEDE);
    EXPECT_EQ(g.filledRow(0), -1);
}

TEST(GridModel, FindRowSearchesOneColumnFromTheStartRow)
{
    SheetGrid g;
    fill(g, 1, 0,
         {{QStringLiteral("201"), QStringLiteral("x")},
          {QStringLiteral("200"), QStringLiteral("x")},
          {QStringLiteral("201"), QStringLiteral("y")},
          {QStringLiteral("202"), QStringLiteral("Y")},
          {QStringLiteral("201"), QStringLiteral("z")}});
    EXPECT_EQ(g.findRow(QStringLiteral("201"), -1, 0), 2) << "starts at the first data row, not the header";
    EXPECT_EQ(g.findRow(QStringLiteral("201"), 3, 0), 4);
    EXPECT_EQ(g.findRow(QStringLiteral("201"), 2, 0), 2) << "the start row itself counts";
    EXPECT_EQ(g.findRow(QStringLiteral("Y"), -1, 1), 3) << "exact text";
    EXPECT_EQ(g.findRow(QStringLiteral("20"), -1, 0), -1) << "whole text only";
    EXPECT_EQ(g.findRow(QStringLiteral("x"), 5, 1), -1);
}

TEST(GridModel, ClipTextRoundTripsThroughTheSelectedBlock)
{
    SheetGrid g;
    fill(g, 1, 1,
         {{"", "A", "B", "C"}, {"1", "a1", "", "c1"}, {"2", "a2", "b2", "c2"}, {"3", "", "", ""}, {"4", "", "", ""}});
    g.select(1, 1, 2, 3);
    const QString text = g.clip();
    EXPECT_EQ(text, QStringLiteral("a1\t\tc1\na2\tb2\tc2"));

    g.select(3, 1, 4, 3);
    g.setClip(text);
    EXPECT_EQ(g.textMatrix(3, 2), QString()) << "an empty cell pastes empty";
    EXPECT_EQ(g.textMatrix(3, 3), QStringLiteral("c1"));
    EXPECT_EQ(g.textMatrix(4, 2), QStringLiteral("b2"));

    // Every line end reads; text beyond the block is left out, cells the
    // text does not reach keep theirs.
    const QString endings[] = {QStringLiteral("x\ty\r\nz"), QStringLiteral("x\ty\rz"), QStringLiteral("x\ty\nz")};
    for (const QString &clip : endings) {
        g.select(3, 1, 4, 1);
        g.setClip(clip);
        EXPECT_EQ(g.textMatrix(3, 1), QStringLiteral("x"));
        EXPECT_EQ(g.textMatrix(3, 2), QString()) << "outside the block";
        EXPECT_EQ(g.textMatrix(4, 1), QStringLiteral("z"));
        EXPECT_EQ(g.textMatrix(4, 2), QStringLiteral("b2"));
    }
}

TEST(GridModel, CellFormatsApplyToTheCellOrTheSelectionAndClearRespectsTheArea)
{
    SheetGrid g;
    fill(g, 1, 1, {{"h", "h1", "h2"}, {"r1", "x", "y"}, {"r2", "z", "w"}});
    g.setColAlignment(1, Align::CenterCenter);
    EXPECT_EQ(g.cellAlignment(2, 1), Align::CenterCenter);

    g.select(1, 1, 2, 2);
    g.setCellAlignment(Align::LeftCenter);  // single fill style: the current cell only
    EXPECT_EQ(g.cellAlignment(1, 1), Align::LeftCenter);
    EXPECT_EQ(g.cellAlignment(2, 1), Align::CenterCenter);
    g.setFillStyle(FillStyle::Repeat);
    g.setCellBackColor(0x00F0F0F0);
    EXPECT_EQ(g.cellBackColor(2, 2), 0x00F0F0F0);
    EXPECT_EQ(g.cellBackColor(0, 0), std::nullopt);

    g.select(1, 1);
    g.clear(ClearWhere::Selection, ClearWhat::Text);
    EXPECT_EQ(g.textMatrix(1, 1), QString());
    EXPECT_EQ(g.cellBackColor(1, 1), 0x00F0F0F0) << "text only";
    EXPECT_EQ(g.textMatrix(1, 2), QStringLiteral("y"));

    g.clear(ClearWhere::Scrollable);
    EXPECT_EQ(g.textMatrix(2, 2), QString());
    EXPECT_EQ(g.cellBackColor(2, 2), std::nullopt);
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("h1")) << "header kept";
    EXPECT_EQ(g.textMatrix(2, 0), QStringLiteral("r2")) << "row label kept";
    EXPECT_EQ(g.rows(), 3);
}

TEST(GridModel, PickListText)
{
    struct Case {
        QString text;
        QStringList entries;
        bool editable;
    };
    const Case cases[] = {
        {QString(), {}, false},
        {QStringLiteral("No|Yes"), {"No", "Yes"}, false},
        {QStringLiteral("|PERS|STN"), {"PERS", "STN"}, true},
        {QStringLiteral("A||B"), {"A", "", "B"}, false},
        {QStringLiteral("SELF"), {"SELF"}, false},
    };
    for (const auto &c : cases) {
        const auto pick = SheetGrid::parseComboList(c.text);
        EXPECT_EQ(pick.entries, c.entries) << c.text.toStdString();
        EXPECT_EQ(pick.editable, c.editable) << c.text.toStdString();
    }
}

TEST(GridModel, EditCellAsksForTheEditorOnlyOnAnEditableShownDataCell)
{
    SheetGrid g;
    g.setRows(4);
    g.setCols(3);
    int requests = 0;
    QObject::connect(&g, &SheetGrid::editCellRequested, [&] { ++requests; });
    struct Case {
        Editable editable;
        int row, col;
        bool hideRow;
        bool expected;
    };
    const Case cases[] = {
        {Editable::None, 1, 1, false, false},
        {Editable::KeyboardMouse, 0, 1, false, false},  // header row
        {Editable::KeyboardMouse, 1, 0, false, false},  // header column
        {Editable::KeyboardMouse, 2, 1, true, false},   // hidden row
        {Editable::Keyboard, 2, 2, false, true},
        {Editable::KeyboardMouse, 3, 1, false, true},
    };
    for (const auto &c : cases) {
        g.setRowHidden(c.row, c.hideRow);
        g.setEditable(c.editable);
        g.select(c.row, c.col);
        const int before = requests;
        g.editCell();
        EXPECT_EQ(requests - before, c.expected ? 1 : 0) << c.row << "," << c.col;
        g.setRowHidden(c.row, false);
    }
    EXPECT_EQ(g.editText(), g.textMatrix(3, 1)) << "no editor open: the cell's text";
}

TEST(GridModel, CopyTakesShapeTextsSizesAndFlags)
{
    SheetGrid g;
    fill(g, 1, 1, {{"", "A"}, {"1", "x"}, {"2", "y"}});
    g.setRowHeightMin(0);
    g.setRowHeight(2, 0);
    g.setColWidth(1, 1100);
    g.setRowHidden(1, true);
    SheetGrid copy;
    copy.copyFrom(g);
    EXPECT_EQ(copy.rows(), 3);
    EXPECT_EQ(copy.textMatrix(2, 1), QStringLiteral("y"));
    EXPECT_EQ(copy.rowHeight(2), 0);
    EXPECT_EQ(copy.colWidth(1), 1100);
    EXPECT_TRUE(copy.rowHidden(1));
    copy.setTextMatrix(2, 1, QStringLiteral("changed"));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("y"));
}

} // namespace
