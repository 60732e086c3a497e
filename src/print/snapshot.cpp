#include "print/snapshot.h"

#include "platform/grid/sheetgrid.h"
#include "sheet/sheetenv.h"

namespace dravin::print {

PrintGrid::PrintGrid(int rows, int cols, int fixedRows, int fixedCols)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)), fixedRows_(std::max(fixedRows, 0)),
      fixedCols_(std::max(fixedCols, 0))
{
    texts_.resize(rows_ * cols_);
    heights_.fill(kChosenRowHeight, rows_);
    widths_.fill(kChosenColWidth, cols_);
    rowHidden_.fill(false, rows_);
    colHidden_.fill(false, cols_);
}

PrintGrid PrintGrid::copyOf(const grid::SheetGrid &grid)
{
    PrintGrid g(grid.rows(), grid.cols(), grid.fixedRows(), grid.fixedCols());
    for (int r = 0; r < g.rows_; ++r) {
        g.heights_[r] = grid.rowHeight(r);
        g.rowHidden_[r] = grid.rowHidden(r);
        for (int c = 0; c < g.cols_; ++c)
            g.texts_[r * g.cols_ + c] = grid.textMatrix(r, c);
    }
    for (int c = 0; c < g.cols_; ++c) {
        g.widths_[c] = grid.colWidth(c);
        g.colHidden_[c] = grid.colHidden(c);
    }
    return g;
}

QString PrintGrid::textMatrix(int row, int col) const
{
    return inside(row, col) ? texts_[row * cols_ + col] : QString();
}

void PrintGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (inside(row, col))
        texts_[row * cols_ + col] = text;
}

int PrintGrid::rowHeight(int row) const
{
    return row >= 0 && row < rows_ ? heights_[row] : 0;
}

void PrintGrid::setRowHeight(int row, int twips)
{
    if (row >= 0 && row < rows_)
        heights_[row] = std::max(twips, 0);
}

int PrintGrid::colWidth(int col) const
{
    return col >= 0 && col < cols_ ? widths_[col] : 0;
}

void PrintGrid::setColWidth(int col, int twips)
{
    if (col >= 0 && col < cols_)
        widths_[col] = std::max(twips, 0);
}

bool PrintGrid::rowHidden(int row) const
{
    return row >= 0 && row < rows_ ? rowHidden_[row] : true;
}

void PrintGrid::setRowHidden(int row, bool hidden)
{
    if (row >= 0 && row < rows_)
        rowHidden_[row] = hidden;
}

bool PrintGrid::colHidden(int col) const
{
    return col >= 0 && col < cols_ ? colHidden_[col] : true;
}

void PrintGrid::setColHidden(int col, bool hidden)
{
    if (col >= 0 && col < cols_)
        colHidden_[col] = hidden;
}

SelectorSnapshot SelectorSnapshot::of(const sheet::SelectorModel &selector)
{
    SelectorSnapshot s;
    s.caption = selector.caption();
    s.text = selector.text();
    s.listIndex = selector.listIndex();
    s.enabled = selector.enabled();
    s.visible = selector.visible();
    s.entries = selector.entries();
    return s;
}

bool PrintsSecondGrid(int16_t program, int groupListIndex)
{
    return (program == 807 || program == 8071) && groupListIndex == 1;
}

PrintSnapshot TakePrintSnapshot(int16_t program, const QString &caption, const grid::SheetGrid &main,
                                const grid::SheetGrid *second, const sheet::SelectorModel &tenant,
                                const sheet::SelectorModel &group)
{
    PrintSnapshot s;
    s.mmc_no = program;
    s.caption = caption;
    s.tenant = SelectorSnapshot::of(tenant);
    s.group = SelectorSnapshot::of(group);
    const bool useSecond = second && PrintsSecondGrid(program, s.group.listIndex);
    s.grid = PrintGrid::copyOf(useSecond ? *second : main);
    return s;
}

} // namespace dravin::print
