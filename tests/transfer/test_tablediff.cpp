// The difference viewer's pairing: rows paired by key columns (or by
// position without any), cells marked added, same or modified, and the
// searches over those marks.
#include "transfer/tablediff.h"

#include <gtest/gtest.h>

using namespace dravin::transfer;

namespace {

DiffGrid grid(const QStringList &headers, const QVector<QStringList> &rows)
{
    DiffGrid g;
    g.headers = headers;
    g.rows = rows;
    return g;
}

// The marks of a grid as text, a row a line: A added, . same, M modified.
QString marks(const DiffGrid &g)
{
    QStringList lines;
    for (int r = 0; r < g.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < g.columnCount(); ++c)
            line += g.mark(r, c) == MarkAdded ? u'A' : g.mark(r, c) == MarkSame ? u'.' : u'M';
        lines << line;
    }
    return lines.join(u'|');
}

TEST(TableDiff, RowsPairByKeyColumnsOrByPosition)
{
    const QStringList h{QStringLiteral("port_no"), QStringLiteral("a"), QStringLiteral("b")};
    struct Case {
        const char *what;
        int16_t table;
        QStringList leftHeaders, rightHeaders;
        QVector<QStringList> left, right;
        const char *leftMarks, *rightMarks;
    };
    const Case cases[] = {
        {"identical", 300, h, h, {{"1", "x", "y"}, {"2", "x", "y"}}, {{"1", "x", "y"}, {"2", "x", "y"}}, "...|...",
         "...|..."},
        {"one value changed", 300, h, h, {{"1", "x", "y"}}, {{"1", "x", "z"}}, "..M", "..M"},
        {"an extra row on the right", 300, h, h, {{"1", "x", "y"}}, {{"1", "x", "y"}, {"2", "x", "y"}}, "...",
         "...|AAA"},
        {"keys that differ in case do not pair", 300, h, h, {{"a", "x", "y"}}, {{"A", "x", "y"}}, "AAA", "AAA"},
        {"duplicate keys: only the first pairs", 300, h, h, {{"1", "x", "y"}}, {{"1", "x", "y"}, {"1", "x", "y"}},
         "...", "...|AAA"},
        {"a column only one side has", 300, h, {QStringLiteral("PORT_NO"), QStringLiteral("a")},
         {{"1", "x", "y"}}, {{"1", "x"}}, "..A", ".."},
        {"no key column: by position", 300, {QStringLiteral("c0"), QStringLiteral("c1")},
         {QStringLiteral("c0"), QStringLiteral("c1")}, {{"1", "2"}, {"3", "4"}}, {{"1", "5"}}, ".M|AA", ".M"},
        {"a table's own key column", 999,
         {QStringLiteral("cabinet_no"), QStringLiteral("slot_no"), QStringLiteral("card_id")},
         {QStringLiteral("cabinet_no"), QStringLiteral("slot_no"), QStringLiteral("card_id")},
         {{"0", "1", "7"}, {"0", "2", "8"}}, {{"0", "2", "8"}, {"0", "1", "9"}}, "..M|...", "...|..M"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DiffGrid l = grid(c.leftHeaders, c.left), r = grid(c.rightHeaders, c.right);
        CompareGrids(c.table, l, r);
        EXPECT_EQ(marks(l), QString::fromLatin1(c.leftMarks));
        EXPECT_EQ(marks(r), QString::fromLatin1(c.rightMarks));
    }
}

TEST(TableDiff, ASideWithoutRowsIsNotCompared)
{
    DiffGrid l = grid({QStringLiteral("port_no")}, {{"1"}}), r = grid({QStringLiteral("port_no")}, {});
    CompareGrids(300, l, r);
    EXPECT_TRUE(l.marks.isEmpty());
    EXPECT_TRUE(r.marks.isEmpty());
    int row = 0, col = 0;
    EXPECT_FALSE(FindMark(l, SearchDirection::Down, true, true, row, col));
}

TEST(TableDiff, SearchesWalkTheMarksWithoutWrapping)
{
    // Marks: row 0 A . M, row 1 . . ., row 2 M . A
    DiffGrid g = grid({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {{}, {}, {}});
    g.marks = {MarkAdded, MarkSame, MarkModified, MarkSame, MarkSame, MarkSame, MarkModified, MarkSame, MarkAdded};
    struct Case {
        SearchDirection dir;
        bool added, modified;
        int row, col;
        bool found;
        int foundRow, foundCol;
    };
    const Case cases[] = {
        {SearchDirection::Right, true, true, 0, 0, true, 0, 2},    // the rest of the row counts
        {SearchDirection::Down, true, true, 0, 0, true, 2, 0},     // the rest of the row is skipped
        {SearchDirection::Down, true, false, 0, 0, true, 2, 2},
        {SearchDirection::Up, true, true, 2, 2, true, 0, 2},
        {SearchDirection::Left, false, true, 2, 2, true, 2, 0},
        {SearchDirection::Down, true, true, 2, 0, false, 2, 0},    // the last row
        {SearchDirection::Up, true, true, 0, 2, false, 0, 2},      // the first row
        {SearchDirection::Right, true, true, 2, 2, false, 2, 2},   // the last cell
        {SearchDirection::Left, true, true, 0, 0, false, 0, 0},    // the first cell
    };
    for (const Case &c : cases) {
        int row = c.row, col = c.col;
        EXPECT_EQ(FindMark(g, c.dir, c.added, c.modified, row, col), c.found) << int(c.dir) << c.row << c.col;
        EXPECT_EQ(row, c.foundRow);
        EXPECT_EQ(col, c.foundCol);
    }
}

TEST(TableDiff, KeyColumnsAreCommonOrTheTablesOwn)
{
    EXPECT_TRUE(IsKeyColumn(300, QStringLiteral("Tenant_No")));
    EXPECT_TRUE(IsKeyColumn(712, QStringLiteral("lcr_class")));
    EXPECT_FALSE(IsKeyColumn(711, QStringLiteral("lcr_class")));
    EXPECT_FALSE(IsKeyColumn(300, QStringLiteral("slot_no")));
    EXPECT_TRUE(IsKeyColumn(803, QStringLiteral("slot_no")));
}

} // namespace
