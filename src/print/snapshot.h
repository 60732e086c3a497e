// The copy of a sheet that the print window prints from: the grid's shape,
// texts, row heights, column widths and hidden flags, and the sheet's caption,
// tenant and group selectors as they stood when the print window opened.
//
// The printers read only this copy, so printing again after a range choice
// prints the same sheet even when the user has since activated another one,
// and a cell outside the grid reads as empty text instead of stopping the
// document.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace dravin::grid {
class SheetGrid;
}
namespace dravin::sheet {
class SelectorModel;
}

namespace dravin::print {

// Row heights and column widths the range window sets (twips).
inline constexpr int kChosenRowHeight = 300;
inline constexpr int kChosenColWidth = 1400;

class PrintGrid {
public:
    PrintGrid() = default;
    // An empty grid of the given shape: every height and width 300 / 1400.
    PrintGrid(int rows, int cols, int fixedRows, int fixedCols);
    // A copy of a sheet grid as shown (sizes never below their minimum).
    static PrintGrid copyOf(const grid::SheetGrid &grid);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }

    // The text of a cell as stored; empty outside the grid.
    QString textMatrix(int row, int col) const;
    // The text of a cell trimmed: what the printers print.
    QString cell(int row, int col) const { return textMatrix(row, col).trimmed(); }
    void setTextMatrix(int row, int col, const QString &text);

    // Sizes in twips; 0 hides.  Outside the grid a row or column reads as
    // hidden (0) and is never written.
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);

private:
    bool inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    int rows_ = 0;
    int cols_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    QVector<QString> texts_;
    QVector<int> heights_;
    QVector<int> widths_;
    QVector<bool> rowHidden_;
    QVector<bool> colHidden_;
};

// A selector and its label as they stood.
struct SelectorSnapshot {
    QString caption;        // the label's caption
    QString text;           // the text shown
    int listIndex = -1;     // the chosen entry, -1 for none
    bool enabled = false;
    bool visible = false;
    QStringList entries;

    static SelectorSnapshot of(const sheet::SelectorModel &selector);
};

struct PrintSnapshot {
    int16_t mmc_no = 0;     // the program number of the sheet
    QString caption;        // the sheet window's caption
    SelectorSnapshot tenant;
    SelectorSnapshot group;
    PrintGrid grid;         // grdPrint
};

// Which grid a print copies: the second grid for programs 807 and 8071 when
// the group selector stands at entry 1 and the sheet has one, else the main grid.
bool PrintsSecondGrid(int16_t program, int groupListIndex);

// Takes the snapshot of a sheet: program, caption, selectors and the grid
// that PrintsSecondGrid names (`second` may be null).
PrintSnapshot TakePrintSnapshot(int16_t program, const QString &caption, const grid::SheetGrid &main,
                                const grid::SheetGrid *second, const sheet::SelectorModel &tenant,
                                const sheet::SelectorModel &group);

} // namespace dravin::print
