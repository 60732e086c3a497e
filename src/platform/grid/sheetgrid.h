// The data of a grid sheet without any widget: shape, cell texts, the
// current cell and the selection, column widths and row heights in twips,
// merges, alignment, colours, check boxes, the pick list of the cell editor,
// sorting, row search and the block text of the clipboard.
//
// Loaders, savers, rules and printers work on this model alone, so they run
// in tests without a display; GridView draws it and turns the user's mouse
// and keys into the grid events.
//
// Rows and columns count from 0 and include the fixed (header) rows and
// columns; data rows run from fixedRows() to rows() - 1.  Reading or writing
// a cell, a row or a column outside the grid throws GridError.
#pragma once

#include "platform/color/colors.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dravin::grid {

class GridView;

// A cell, row or column outside the grid.
class GridError : public std::out_of_range {
public:
    explicit GridError(const QString &what) : std::out_of_range(what.toStdString()) {}
};

// A block of cells, corners included.
struct CellRange {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool isSingleCell() const { return top == bottom && left == right; }
    bool operator==(const CellRange &) const = default;
};

// Horizontal and vertical place of a cell's text.  General puts numbers on
// the right and other texts on the left, vertically centred.
enum class Align : int {
    LeftTop = 0,
    LeftCenter = 1,
    LeftBottom = 2,
    CenterTop = 3,
    CenterCenter = 4,
    CenterBottom = 5,
    RightTop = 6,
    RightCenter = 7,
    RightBottom = 8,
    General = 9,
};

// Who may open the cell editor: nobody, the keyboard, or keyboard and mouse.
enum class Editable : int { None = 0, Keyboard = 1, KeyboardMouse = 2 };

// Whether a cell property set through the cell setters applies to the
// current cell only or to every cell of the selection.
enum class FillStyle : int { Single = 0, Repeat = 1 };

// Merge modes: which neighbouring cells with equal texts are drawn as one.
// Rows and columns take part only where their merge flag is set.
enum MergeMode : int {
    MergeNever = 0,
    MergeFree = 1,            // any flagged row or column
    MergeRestrictRows = 2,    // cells of a row merge only under merged cells
    MergeRestrictCols = 3,    // cells of a column merge only right of merged cells
    MergeRestrictAll = 4,     // both restrictions
    MergeFixedOnly = 5,       // fixed cells only
};

// Sort orders of a column and of the sort operation.  Generic order
// compares two numbers by value, puts numbers before other texts and
// compares other texts without regard to case.
enum class SortOrder : int {
    None = 0,
    GenericAscending = 1,
    GenericDescending = 2,
    UseColSort = 10,  // sort operation only: each selected column by its colSort()
};

enum class ClearWhere : int { Everywhere = 0, Scrollable = 1, Selection = 2 };
enum class ClearWhat : int { Everything = 0, Text = 1, Formatting = 2 };

// A cell with a check box shows it instead of (beside) its text.
enum class CheckState : int { NoCheckBox = 0, Checked = 1, Unchecked = 2 };

// Sizes the grid gives rows and columns until they are set.
inline constexpr int kDefaultColWidth = 960;   // twips
inline constexpr int kDefaultRowHeight = 300;  // twips

class SheetGrid : public QObject {
    Q_OBJECT
public:
    explicit SheetGrid(QObject *parent = nullptr);
    ~SheetGrid() override;

    // Takes over everything another grid holds: shape, texts, formats,
    // sizes, hidden flags, merges, colours, sort orders, current cell and
    // selection.  Listeners of this grid stay connected.
    void copyFrom(const SheetGrid &other);

    // --- Shape.  A new grid has 2 rows, 2 columns, 1 fixed row and 1 fixed
    // column.  Growing the fixed rows or columns past the count grows the
    // count; shrinking the count below the fixed ones shrinks them.
    int rows() const { return static_cast<int>(rows_.size()); }
    void setRows(int count);
    int cols() const { return static_cast<int>(cols_.size()); }
    void setCols(int count);
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int count);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int count);
    bool isFixedCell(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }
    bool isDataCell(int row, int col) const;

    // --- Cell texts.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // --- Current cell and selection.  Moving the current cell, by code or
    // by the user, raises cellEnter(); an open cell editor is committed
    // first, and when the commit's after-edit handler refused the text
    // (refuseEdit()) the current cell stays on the refused one.  Setting the
    // row or the column alone collapses the selection to the current cell.
    // Row and column are -1 while the grid has no rows or columns.
    int row() const { return row_; }
    void setRow(int row);
    int col() const { return col_; }
    void setCol(int col);
    // The other corner of the selection.
    int rowSel() const { return rowSel_; }
    void setRowSel(int row);
    int colSel() const { return colSel_; }
    void setColSel(int col);
    // Current cell (row, col) and the other corner (rowSel, colSel).
    void select(int row, int col, int rowSel, int colSel);
    void select(int row, int col) { select(row, col, row, col); }
    // The selected block, corners ordered.
    CellRange selection() const;

    // First scrollable row and column in view; the view follows them and
    // writes them back when the user scrolls.
    int topRow() const { return topRow_; }
    void setTopRow(int row);
    int leftCol() const { return leftCol_; }
    void setLeftCol(int col);
    // Asks the view to scroll the cell into view.
    void showCell(int row, int col);

    // --- Sizes in twips.  A row or column is shown at least at the minimum
    // height or width; with the minimum at 0, a height or width of 0 hides
    // it.  The hidden flags hide a row or column whatever its size.
    int colWidth(int col) const;  // as shown: never below colWidthMin()
    void setColWidth(int col, int twips);
    int colWidthMin() const { return colWidthMin_; }
    void setColWidthMin(int twips);
    int rowHeight(int row) const;  // as shown: never below rowHeightMin()
    void setRowHeight(int row, int twips);
    int rowHeightMin() const { return rowHeightMin_; }
    void setRowHeightMin(int twips);
    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // Not hidden by flag and not of size 0.
    bool rowIsShown(int row) const;
    bool colIsShown(int col) const;

    // --- Merges.  Equal, non-empty texts of neighbouring cells merge where
    // the mode allows it: along a row whose merge flag is set, down a column
    // whose merge flag is set.  A merged block is always a rectangle.
    int mergeCells() const { return mergeMode_; }
    void setMergeCells(int mode);
    bool mergeRow(int row) const;
    void setMergeRow(int row, bool merge);
    bool mergeCol(int col) const;
    void setMergeCol(int col, bool merge);
    // The block the cell is drawn in: the cell itself when it is not merged.
    CellRange mergedRange(int row, int col) const;

    // --- Alignment and colours.  The cell setters work on the current cell,
    // or on every selected cell with FillStyle::Repeat.  Colours are values
    // in the desktop encoding of platform/color (a fixed 0x00BBGGRR colour
    // or a colour of the desktop scheme).
    Align colAlignment(int col) const;
    void setColAlignment(int col, Align align);
    FillStyle fillStyle() const { return fillStyle_; }
    void setFillStyle(FillStyle style) { fillStyle_ = style; }
    void setCellAlignment(Align align);
    void setCellBackColor(int32_t colour);
    void setCellForeColor(int32_t colour);
    // The cell's own alignment, else its column's.
    Align cellAlignment(int row, int col) const;
    // The cell's own colours; std::nullopt where the grid's colours apply.
    std::optional<int32_t> cellBackColor(int row, int col) const;
    std::optional<int32_t> cellForeColor(int row, int col) const;

    int32_t backColor() const { return colours_.BackColor; }
    void setBackColor(int32_t colour);
    int32_t foreColor() const { return colours_.ForeColor; }
    void setForeColor(int32_t colour);
    int32_t backColorFixed() const { return colours_.BackColorFixed; }
    void setBackColorFixed(int32_t colour);
    int32_t foreColorFixed() const { return colours_.ForeColorFixed; }
    void setForeColorFixed(int32_t colour);
    // Back colour of every second data row (the second, fourth, ...).
    int32_t backColorAlternate() const { return colours_.BackColorAlternate; }
    void setBackColorAlternate(int32_t colour);
    colors::SheetColors sheetColors() const { return colours_; }
    void setSheetColors(const colors::SheetColors &colours);

    // --- Check boxes.
    CheckState cellChecked(int row, int col) const;
    void setCellChecked(int row, int col, CheckState state);

    // --- Cell editing.  Editable holds for the whole grid; the handlers set
    // it for the cell that becomes current.  The pick list is the text of
    // the editor's drop-down list, entries joined by "|": empty gives a
    // plain text editor, a text that begins with "|" a list the user may
    // also type into, any other text a fixed list.
    Editable editable() const { return editable_; }
    void setEditable(Editable editable) { editable_ = editable; }
    QString comboList() const { return comboList_; }
    void setComboList(const QString &list) { comboList_ = list; }
    // The entries of a pick list text and whether the user may type a value
    // that is not listed.
    struct PickList {
        QStringList entries;
        bool editable = false;
    };
    static PickList parseComboList(const QString &list);

    // Opens the cell editor on the current cell, when the grid is editable
    // and the current cell is a shown data cell; otherwise does nothing.
    void editCell();
    bool isEditing() const { return editing_; }
    // Called by the after-edit handler when it refused the text just
    // committed: the move of the current cell, if one committed the edit,
    // does not happen.  editRefused() tells it until the next commit.
    void refuseEdit() { editRefused_ = true; }
    bool editRefused() const { return editRefused_; }
    // The text in the open cell editor; the current cell's text when no
    // editor is open.
    QString editText() const;

    // --- Sorting.  sort() orders the selected data rows by the selected
    // columns, left to right; the sort is stable and moves whole rows (texts,
    // formats, check boxes, heights and hidden flags).
    SortOrder colSort(int col) const;
    void setColSort(int col, SortOrder order);
    void sort(SortOrder order);
    // Puts the data rows in the order given: data row i (row fixedRows() + i)
    // becomes the row that was at row order[i].  Whole rows move, as sort()
    // moves them, the filled rows with them.  `order` names every data row
    // once (GridError otherwise, and nothing moves).
    void moveRows(const std::vector<int> &order);

    // --- Row search: the first row at or below startRow (the first data row
    // when startRow is negative) whose text in `col` equals `text` exactly;
    // -1 when there is none.
    int findRow(const QString &text, int startRow, int col) const;

    // --- Block text of the selection: the cells of a row separated by a
    // tab, rows by a line end.  Setting it writes the text into the selected
    // block from its top left corner; lines and cells beyond the block are
    // left out, cells the text does not reach keep their texts.  "\r\n",
    // "\r" and "\n" all end a line.
    QString clip() const;
    void setClip(const QString &text);

    // Empties cells; the shape, sizes and merge flags stay.
    void clear(ClearWhere where = ClearWhere::Everywhere, ClearWhat what = ClearWhat::Everything);

    // --- The record of changes since the fill.  markFilled() is called when
    // the sheet's rows have been filled from their records: each data row
    // remembers its row at that moment, which moves with the row when rows
    // are sorted, and every cell counts as unchanged.  From then on a cell
    // whose text any setter changes (the user's edit, a paste, a clear, a
    // rule of the program) counts as changed.  A save finds through them the
    // record each row came from and the values nobody changed.
    void markFilled();
    // The row `row` had when the sheet was filled; -1 for a row added since,
    // a fixed row, or a grid that was never marked filled.
    int filledRow(int row) const;
    // Whether the rows stand for records: the sheet was filled (markFilled)
    // or a save has told each row where its record is (setFilledRow).  Then
    // a data row without a filled row stands for no record.
    bool rowsStandForRecords() const { return filledMarked_; }
    // Whether the text of the cell changed since the fill or the last save
    // (true for every cell of a row without a filled row).  A cell whose
    // text was changed and put back (an edit refused, an undo) shows what
    // its record gave it and counts as unchanged.
    bool cellChanged(int row, int col) const;
    // A save has stored the sheet: the row's record is now where the fill
    // of row `filled` would find it (-1: the row has no record now).  From
    // then on the grid's rows stand for records (rowsStandForRecords).
    void setFilledRow(int row, int filled);
    // A save has stored the sheet: every cell counts as unchanged again.
    void markSaved();

    // --- Whether the grid's view shows.
    bool visible() const { return visible_; }
    void setVisible(bool visible);

signals:
    // The current cell has changed, by mouse, keyboard or code.
    void cellEnter();
    void selectionChanged();
    // Texts, formats or check boxes of a block of cells changed.
    void cellsChanged(int top, int left, int bottom, int right);
    // Shape, sizes, hidden flags or merge settings changed.
    void layoutChanged();
    // Grid colours changed.
    void appearanceChanged();
    void topLeftChanged();
    void showCellRequested(int row, int col);
    void visibleChanged(bool visible);
    // Asked of the view: open the editor on the current cell; end the open
    // edit (committing it) before the current cell or the shape changes.
    void editCellRequested();
    void endEditRequested();

private:
    friend class GridView;

    struct Cell {
        QString text;
        std::optional<Align> align;
        std::optional<int32_t> back;
        std::optional<int32_t> fore;
        CheckState check = CheckState::NoCheckBox;
        bool changed = false;   // its text changed since markFilled()
        QString held;           // its text at markFilled() or markSaved()
    };
    struct RowData {
        QVector<Cell> cells;
        int height = kDefaultRowHeight;
        bool hidden = false;
        int filled = -1;        // the row it was at markFilled(); -1: none
    };
    struct ColData {
        int width = kDefaultColWidth;
        bool hidden = false;
        bool merge = false;
        Align align = Align::General;
        SortOrder sort = SortOrder::None;
    };

    // Told of every change of cell texts and formats while anything listens
    // (a view, a test): a grid filled with nobody listening, as a sheet is
    // while it opens, does not signal once per cell.
    void connectNotify(const QMetaMethod &signal) override;
    void cellsChangedIfWatched(int top, int left, int bottom, int right)
    {
        if (cellsWatched_)
            emit cellsChanged(top, left, bottom, right);
    }
    void checkRow(int row) const;
    void checkCol(int col) const;
    void checkCell(int row, int col) const;
    const Cell &cell(int row, int col) const;
    Cell &cellRef(int row, int col);
    void endEditFirst();
    void moveCurrent(int row, int col, int rowSel, int colSel);
    void clampCurrent();
    template <typename F> void forTargetCells(F &&apply);
    void touchMerges();
    void computeMerges() const;

    // Used by the view while its editor is open.
    void beginEdit(int row, int col, const QString &text);
    void setEditTextFromEditor(const QString &text) { editText_ = text; }
    void endEdit() { editing_ = false; }
    // A commit starts: no refusal yet.
    void beginCommit() { editRefused_ = false; }
    void setScrollFromView(int topRow, int leftCol);

    QVector<RowData> rows_;
    QVector<ColData> cols_;
    QVector<bool> rowMerge_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    int topRow_ = 1;
    int leftCol_ = 1;
    int colWidthMin_ = 0;
    int rowHeightMin_ = 0;
    int mergeMode_ = MergeNever;
    FillStyle fillStyle_ = FillStyle::Single;
    colors::SheetColors colours_;
    Editable editable_ = Editable::None;
    QString comboList_;
    bool editing_ = false;
    bool editRefused_ = false;
    int editRow_ = -1;
    int editCol_ = -1;
    QString editText_;
    bool visible_ = true;
    bool filledMarked_ = false;   // markFilled() or setFilledRow() was called
    bool cellsWatched_ = false;   // something was connected to cellsChanged

    mutable bool mergesDirty_ = true;
    mutable QVector<CellRange> merged_;  // per cell, row-major
};

} // namespace dravin::grid
