// The table difference viewer's model: one program table read from two
// databases into two text grids, their rows paired by the table's key
// columns, and every data cell marked added, same or modified; and the
// searches that walk the marks.  No widgets: the window binds to this.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace dravin::transfer {

// One side: the header (field names) and the data rows as texts (a Null is
// the empty text).  `present` is false when the table was missing.
struct DiffGrid {
    bool present = true;
    QStringList headers;
    QVector<QStringList> rows;
    // One mark per data cell, row by row; empty until compared.
    QVector<uint8_t> marks;

    int columnCount() const { return int(headers.size()); }
    int rowCount() const { return int(rows.size()); }
    uint8_t mark(int row, int col) const { return marks.value(row * columnCount() + col, 0); }
};

enum CellMark : uint8_t { MarkAdded = 0, MarkSame = 1, MarkModified = 2 };

// Loads table `tableNo` of the database at `path` with the ordered query of
// the table (MakeSQL on `orderDbPath`'s table, the work database).  A table
// missing from the database gives a grid that is not present; any other
// error keeps what was read until then.  Returns 0 or the engine's error
// number.
int LoadTableToGrid(DiffGrid &grid, const QString &path, const QString &sql);

// Whether column `name` is a key column of table `tableNo`.
bool IsKeyColumn(int16_t tableNo, const QString &name);

// Pairs the rows of the two grids and marks every data cell of both.  Does
// nothing when either grid has no data row.
void CompareGrids(int16_t tableNo, DiffGrid &left, DiffGrid &right);

// The searches of one side, from the current cell (row, col: data
// positions from 0).  Returns false when nothing is found; else the cell.
enum class SearchDirection { Down, Up, Right, Left };
bool FindMark(const DiffGrid &grid, SearchDirection direction, bool added, bool modified, int &row, int &col);

} // namespace dravin::transfer
