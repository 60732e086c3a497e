#include "platform/grid/sheetgrid.h"

#include <QMetaMethod>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <vector>

namespace dravin::grid {

namespace {

// The longest text (blanks around it left out) read as a number: longer
// than a double's digits at their most, it is a text.  A cell may hold a
// text of any length (a station number stored by another program, say),
// and the sort reads of it only as much as a number can be.
constexpr qsizetype kLongestNumberText = 1024;

// The value of a text that is a number as a whole (blanks around it
// allowed); std::nullopt for any other text.
std::optional<double> numberOf(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || t.size() > kLongestNumberText)
        return std::nullopt;
    // Plain digits, the common case, without the general number parser.
    if (t.size() <= 15) {
        qint64 whole = 0;
        bool digits = true;
        for (QChar c : t) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            whole = whole * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return static_cast<double>(whole);
    }
    const QChar first = t.at(0);
    if (!first.isDigit() && first != QLatin1Char('-') && first != QLatin1Char('+') && first != QLatin1Char('.'))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Generic order: numbers by value before other texts, which compare
// without regard to case.  `na` and `nb` are numberOf(a) and numberOf(b).
int genericCompare(const QString &a, const std::optional<double> &na, const QString &b,
                   const std::optional<double> &nb)
{
    if (na && nb)
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    if (na)
        return -1;
    if (nb)
        return 1;
    return QString::compare(a, b, Qt::CaseInsensitive);
}

} // namespace

SheetGrid::SheetGrid(QObject *parent) : QObject(parent)
{
    colours_.BackColorFixed = colors::SystemColor(colors::SysButtonFace);
    colours_.ForeColorFixed = colors::SystemColor(colors::SysButtonText);
    colours_.BackColor = colors::SystemColor(colors::SysWindowBackground);
    colours_.ForeColor = colors::SystemColor(colors::SysWindowText);
    colours_.BackColorAlternate = colors::SystemColor(colors::SysWindowBackground);
    cols_.resize(2);
    rows_.resize(2);
    for (auto &r : rows_)
        r.cells.resize(2);
    rowMerge_.resize(2);
}

SheetGrid::~SheetGrid() = default;

void SheetGrid::copyFrom(const SheetGrid &other)
{
    if (&other == this)
        return;
    endEditFirst();
    const bool cellMoved = row_ != other.row_ || col_ != other.col_;
    rows_ = other.rows_;
    cols_ = other.cols_;
    rowMerge_ = other.rowMerge_;
    fixedRows_ = other.fixedRows_;
    fixedCols_ = other.fixedCols_;
    row_ = other.row_;
    col_ = other.col_;
    rowSel_ = other.rowSel_;
    colSel_ = other.colSel_;
    topRow_ = other.topRow_;
    leftCol_ = other.leftCol_;
    colWidthMin_ = other.colWidthMin_;
    rowHeightMin_ = other.rowHeightMin_;
    mergeMode_ = other.mergeMode_;
    fillStyle_ = other.fillStyle_;
    colours_ = other.colours_;
    editable_ = other.editable_;
    comboList_ = other.comboList_;
    touchMerges();
    emit layoutChanged();
    emit appearanceChanged();
    if (rows() > 0 && cols() > 0)
        cellsChangedIfWatched(0, 0, rows() - 1, cols() - 1);
    emit selectionChanged();
    emit topLeftChanged();
    if (cellMoved)
        emit cellEnter();
}

// --- Checks -----------------------------------------------------------------

void SheetGrid::checkRow(int row) const
{
    if (row < 0 || row >= rows())
        throw GridError(QStringLiteral("Row %1 is outside the grid (%2 rows)").arg(row).arg(rows()));
}

void SheetGrid::checkCol(int col) const
{
    if (col < 0 || col >= cols())
        throw GridError(QStringLiteral("Column %1 is outside the grid (%2 columns)").arg(col).arg(cols()));
}

void SheetGrid::checkCell(int row, int col) const
{
    checkRow(row);
    checkCol(col);
}

const SheetGrid::Cell &SheetGrid::cell(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        checkCell(row, col);   // throws
    return rows_[row].cells[col];
}

SheetGrid::Cell &SheetGrid::cellRef(int row, int col)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        checkCell(row, col);   // throws
    return rows_[row].cells[col];
}

void SheetGrid::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&SheetGrid::cellsChanged))
        cellsWatched_ = true;
    QObject::connectNotify(signal);
}

bool SheetGrid::isDataCell(int row, int col) const
{
    return row >= fixedRows_ && row < rows() && col >= fixedCols_ && col < cols();
}

void SheetGrid::endEditFirst()
{
    if (editing_)
        emit endEditRequested();
    // Without a view to answer, the edit simply ends.
    editing_ = false;
}

// --- Shape ------------------------------------------------------------------

void SheetGrid::setRows(int count)
{
    if (count < 0)
        throw GridError(QStringLiteral("Invalid row count %1").arg(count));
    if (count == rows())
        return;
    endEditFirst();
    const int old = rows();
    rows_.resize(count);
    for (int r = old; r < count; ++r)
        rows_[r].cells.resize(cols());
    rowMerge_.resize(count);
    fixedRows_ = std::min(fixedRows_, count);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, count - 1));
    touchMerges();
    emit layoutChanged();
    clampCurrent();
}

void SheetGrid::setCols(int count)
{
    if (count < 0)
        throw GridError(QStringLiteral("Invalid column count %1").arg(count));
    if (count == cols())
        return;
    endEditFirst();
    cols_.resize(count);
    for (auto &r : rows_)
        r.cells.resize(count);
    fixedCols_ = std::min(fixedCols_, count);
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, count - 1));
    touchMerges();
    emit layoutChanged();
    clampCurrent();
}

void SheetGrid::setFixedRows(int count)
{
    if (count < 0)
        throw GridError(QStringLiteral("Invalid fixed row count %1").arg(count));
    if (count > rows())
        setRows(count);
    if (count == fixedRows_)
        return;
    fixedRows_ = count;
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rows() - 1));
    touchMerges();
    emit layoutChanged();
}

void SheetGrid::setFixedCols(int count)
{
    if (count < 0)
        throw GridError(QStringLiteral("Invalid fixed column count %1").arg(count));
    if (count > cols())
        setCols(count);
    if (count == fixedCols_)
        return;
    fixedCols_ = count;
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, cols() - 1));
    touchMerges();
    emit layoutChanged();
}

// Keeps the current cell and the selection inside the grid after its shape
// changed.
void SheetGrid::clampCurrent()
{
    auto clampTo = [](int value, int count, int fallback) {
        if (count == 0)
            return -1;
        if (value < 0)
            return std::min(fallback, count - 1);
        return std::min(value, count - 1);
    };
    const int r = clampTo(row_, rows(), fixedRows_);
    const int c = clampTo(col_, cols(), fixedCols_);
    const int rs = clampTo(rowSel_, rows(), r);
    const int cs = clampTo(colSel_, cols(), c);
    const bool cellMoved = r != row_ || c != col_;
    const bool selMoved = cellMoved || rs != rowSel_ || cs != colSel_;
    row_ = r;
    col_ = c;
    rowSel_ = rs;
    colSel_ = cs;
    if (selMoved)
        emit selectionChanged();
    if (cellMoved)
        emit cellEnter();
}

// --- Texts ------------------------------------------------------------------

QString SheetGrid::textMatrix(int row, int col) const
{
    return cell(row, col).text;
}

void SheetGrid::setTextMatrix(int row, int col, const QString &text)
{
    Cell &c = cellRef(row, col);
    if (c.text == text)
        return;
    c.text = text;
    c.changed = true;
    touchMerges();
    cellsChangedIfWatched(row, col, row, col);
}

// --- Current cell and selection --------------------------------------------

void SheetGrid::moveCurrent(int row, int col, int rowSel, int colSel)
{
    const bool cellMoved = row != row_ || col != col_;
    const bool selMoved = cellMoved || rowSel != rowSel_ || colSel != colSel_;
    if (cellMoved && editing_) {
        editRefused_ = false;
        endEditFirst();
        // A refused text keeps the cursor on its cell, for the user to
        // correct it there.
        if (editRefused_)
            return;
    }
    row_ = row;
    col_ = col;
    rowSel_ = rowSel;
    colSel_ = colSel;
    if (selMoved)
        emit selectionChanged();
    if (cellMoved)
        emit cellEnter();
}

void SheetGrid::setRow(int row)
{
    checkRow(row);
    moveCurrent(row, col_, row, col_);
}

void SheetGrid::setCol(int col)
{
    checkCol(col);
    moveCurrent(row_, col, row_, col);
}

void SheetGrid::setRowSel(int row)
{
    checkRow(row);
    if (row == rowSel_)
        return;
    rowSel_ = row;
    emit selectionChanged();
}

void SheetGrid::setColSel(int col)
{
    checkCol(col);
    if (col == colSel_)
        return;
    colSel_ = col;
    emit selectionChanged();
}

void SheetGrid::select(int row, int col, int rowSel, int colSel)
{
    checkCell(row, col);
    checkCell(rowSel, colSel);
    moveCurrent(row, col, rowSel, colSel);
}

CellRange SheetGrid::selection() const
{
    return {std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_), std::max(col_, colSel_)};
}

void SheetGrid::setTopRow(int row)
{
    checkRow(row);
    row = std::max(row, fixedRows_);
    if (row == topRow_)
        return;
    topRow_ = row;
    emit topLeftChanged();
}

void SheetGrid::setLeftCol(int col)
{
    checkCol(col);
    col = std::max(col, fixedCols_);
    if (col == leftCol_)
        return;
    leftCol_ = col;
    emit topLeftChanged();
}

void SheetGrid::setScrollFromView(int topRow, int leftCol)
{
    topRow_ = topRow;
    leftCol_ = leftCol;
}

void SheetGrid::showCell(int row, int col)
{
    checkCell(row, col);
    emit showCellRequested(row, col);
}

// --- Sizes ------------------------------------------------------------------

int SheetGrid::colWidth(int col) const
{
    checkCol(col);
    return std::max(cols_[col].width, colWidthMin_);
}

void SheetGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    cols_[col].width = std::max(0, twips);
    emit layoutChanged();
}

void SheetGrid::setColWidthMin(int twips)
{
    colWidthMin_ = std::max(0, twips);
    emit layoutChanged();
}

int SheetGrid::rowHeight(int row) const
{
    checkRow(row);
    return std::max(rows_[row].height, rowHeightMin_);
}

void SheetGrid::setRowHeight(int row, int twips)
{
    checkRow(row);
    rows_[row].height = std::max(0, twips);
    emit layoutChanged();
}

void SheetGrid::setRowHeightMin(int twips)
{
    rowHeightMin_ = std::max(0, twips);
    emit layoutChanged();
}

bool SheetGrid::rowHidden(int row) const
{
    checkRow(row);
    return rows_[row].hidden;
}

void SheetGrid::setRowHidden(int row, bool hidden)
{
    checkRow(row);
    rows_[row].hidden = hidden;
    emit layoutChanged();
}

bool SheetGrid::colHidden(int col) const
{
    checkCol(col);
    return cols_[col].hidden;
}

void SheetGrid::setColHidden(int col, bool hidden)
{
    checkCol(col);
    cols_[col].hidden = hidden;
    emit layoutChanged();
}

bool SheetGrid::rowIsShown(int row) const
{
    return !rowHidden(row) && rowHeight(row) > 0;
}

bool SheetGrid::colIsShown(int col) const
{
    return !colHidden(col) && colWidth(col) > 0;
}

// --- Merges -----------------------------------------------------------------

void SheetGrid::setMergeCells(int mode)
{
    if (mode == mergeMode_)
        return;
    mergeMode_ = mode;
    touchMerges();
    emit layoutChanged();
}

bool SheetGrid::mergeRow(int row) const
{
    checkRow(row);
    return rowMerge_[row];
}

void SheetGrid::setMergeRow(int row, bool merge)
{
    checkRow(row);
    rowMerge_[row] = merge;
    touchMerges();
    emit layoutChanged();
}

bool SheetGrid::mergeCol(int col) const
{
    checkCol(col);
    return cols_[col].merge;
}

void SheetGrid::setMergeCol(int col, bool merge)
{
    checkCol(col);
    cols_[col].merge = merge;
    touchMerges();
    emit layoutChanged();
}

void SheetGrid::touchMerges()
{
    mergesDirty_ = true;
}

CellRange SheetGrid::mergedRange(int row, int col) const
{
    checkCell(row, col);
    if (mergeMode_ < MergeFree || mergeMode_ > MergeFixedOnly)
        return {row, col, row, col};
    computeMerges();
    return merged_[row * cols() + col];
}

// Works out the merged blocks of the whole grid.  First the pairs of
// neighbours that merge: along each flagged row, top to bottom, then down
// each flagged column, left to right, so that a restricted mode can look at
// the row above or the column to the left.  Then the pairs are gathered
// into rectangles, row by row: a block grows to the right along its first
// row and then down for as long as the next row merges over exactly the
// same columns.
void SheetGrid::computeMerges() const
{
    if (!mergesDirty_)
        return;
    mergesDirty_ = false;
    const int nr = rows();
    const int nc = cols();
    merged_.resize(nr * nc);
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c)
            merged_[r * nc + c] = {r, c, r, c};
    if (nr == 0 || nc == 0)
        return;

    const bool restrictRows = mergeMode_ == MergeRestrictRows || mergeMode_ == MergeRestrictAll;
    const bool restrictCols = mergeMode_ == MergeRestrictCols || mergeMode_ == MergeRestrictAll;
    const bool fixedOnly = mergeMode_ == MergeFixedOnly;
    auto text = [&](int r, int c) -> const QString & { return rows_[r].cells[c].text; };
    auto allowed = [&](int r1, int c1, int r2, int c2) {
        if (fixedOnly && (!isFixedCell(r1, c1) || !isFixedCell(r2, c2)))
            return false;
        return !text(r1, c1).isEmpty() && text(r1, c1) == text(r2, c2);
    };

    // right[r*nc+c]: (r, c) merges with (r, c + 1); down[r*nc+c]: with (r + 1, c).
    QVector<char> right(nr * nc, 0), down(nr * nc, 0);
    for (int r = 0; r < nr; ++r) {
        if (!rowMerge_[r])
            continue;
        for (int c = 0; c + 1 < nc; ++c) {
            if (!allowed(r, c, r, c + 1))
                continue;
            if (restrictRows && r > 0 && !right[(r - 1) * nc + c])
                continue;
            right[r * nc + c] = 1;
        }
    }
    for (int c = 0; c < nc; ++c) {
        if (!cols_[c].merge)
            continue;
        for (int r = 0; r + 1 < nr; ++r) {
            if (!allowed(r, c, r + 1, c))
                continue;
            if (restrictCols && c > 0 && !down[r * nc + c - 1])
                continue;
            down[r * nc + c] = 1;
        }
    }

    QVector<char> taken(nr * nc, 0);
    for (int r = 0; r < nr; ++r) {
        for (int c = 0; c < nc; ++c) {
            if (taken[r * nc + c])
                continue;
            int c2 = c;
            while (c2 + 1 < nc && right[r * nc + c2] && !taken[r * nc + c2 + 1])
                ++c2;
            int r2 = r;
            while (r2 + 1 < nr) {
                const int next = r2 + 1;
                bool same = (c == 0 || !right[next * nc + c - 1]) && (c2 + 1 >= nc || !right[next * nc + c2]);
                for (int k = c; same && k <= c2; ++k) {
                    if (!down[r2 * nc + k] || taken[next * nc + k])
                        same = false;
                    else if (k < c2 && !right[next * nc + k])
                        same = false;
                }
                if (!same)
                    break;
                r2 = next;
            }
            const CellRange block{r, c, r2, c2};
            for (int rr = r; rr <= r2; ++rr)
                for (int cc = c; cc <= c2; ++cc) {
                    taken[rr * nc + cc] = 1;
                    merged_[rr * nc + cc] = block;
                }
        }
    }
}

// --- Alignment and colours --------------------------------------------------

Align SheetGrid::colAlignment(int col) const
{
    checkCol(col);
    return cols_[col].align;
}

void SheetGrid::setColAlignment(int col, Align align)
{
    checkCol(col);
    cols_[col].align = align;
    if (rows() > 0)
        cellsChangedIfWatched(0, col, rows() - 1, col);
}

template <typename F> void SheetGrid::forTargetCells(F &&apply)
{
    if (row_ < 0 || col_ < 0)
        throw GridError(QStringLiteral("The grid has no current cell"));
    const CellRange r = fillStyle_ == FillStyle::Repeat ? selection() : CellRange{row_, col_, row_, col_};
    for (int rr = r.top; rr <= r.bottom; ++rr)
        for (int cc = r.left; cc <= r.right; ++cc)
            apply(rows_[rr].cells[cc]);
    cellsChangedIfWatched(r.top, r.left, r.bottom, r.right);
}

void SheetGrid::setCellAlignment(Align align)
{
    forTargetCells([align](Cell &c) { c.align = align; });
}

void SheetGrid::setCellBackColor(int32_t colour)
{
    forTargetCells([colour](Cell &c) { c.back = colour; });
}

void SheetGrid::setCellForeColor(int32_t colour)
{
    forTargetCells([colour](Cell &c) { c.fore = colour; });
}

Align SheetGrid::cellAlignment(int row, int col) const
{
    return cell(row, col).align.value_or(cols_[col].align);
}

std::optional<int32_t> SheetGrid::cellBackColor(int row, int col) const
{
    return cell(row, col).back;
}

std::optional<int32_t> SheetGrid::cellForeColor(int row, int col) const
{
    return cell(row, col).fore;
}

void SheetGrid::setBackColor(int32_t colour)
{
    colours_.BackColor = colour;
    emit appearanceChanged();
}

void SheetGrid::setForeColor(int32_t colour)
{
    colours_.ForeColor = colour;
    emit appearanceChanged();
}

void SheetGrid::setBackColorFixed(int32_t colour)
{
    colours_.BackColorFixed = colour;
    emit appearanceChanged();
}

void SheetGrid::setForeColorFixed(int32_t colour)
{
    colours_.ForeColorFixed = colour;
    emit appearanceChanged();
}

void SheetGrid::setBackColorAlternate(int32_t colour)
{
    colours_.BackColorAlternate = colour;
    emit appearanceChanged();
}

void SheetGrid::setSheetColors(const colors::SheetColors &colours)
{
    colours_ = colours;
    emit appearanceChanged();
}

// --- Check boxes ------------------------------------------------------------

CheckState SheetGrid::cellChecked(int row, int col) const
{
    return cell(row, col).check;
}

void SheetGrid::setCellChecked(int row, int col, CheckState state)
{
    Cell &c = cellRef(row, col);
    if (c.check == state)
        return;
    c.check = state;
    cellsChangedIfWatched(row, col, row, col);
}

// --- Editing ----------------------------------------------------------------

SheetGrid::PickList SheetGrid::parseComboList(const QString &list)
{
    PickList result;
    if (list.isEmpty())
        return result;
    QString entries = list;
    if (entries.startsWith(QLatin1Char('|'))) {
        result.editable = true;
        entries.remove(0, 1);
        if (entries.isEmpty())
            return result;
    }
    result.entries = entries.split(QLatin1Char('|'));
    return result;
}

void SheetGrid::editCell()
{
    if (editing_ || editable_ == Editable::None)
        return;
    if (!isDataCell(row_, col_) || !rowIsShown(row_) || !colIsShown(col_))
        return;
    emit editCellRequested();
}

QString SheetGrid::editText() const
{
    if (editing_)
        return editText_;
    if (row_ < 0 || col_ < 0)
        return {};
    return rows_[row_].cells[col_].text;
}

void SheetGrid::beginEdit(int row, int col, const QString &text)
{
    editing_ = true;
    editRow_ = row;
    editCol_ = col;
    editText_ = text;
}

// --- Sorting and search -----------------------------------------------------

SortOrder SheetGrid::colSort(int col) const
{
    checkCol(col);
    return cols_[col].sort;
}

void SheetGrid::setColSort(int col, SortOrder order)
{
    checkCol(col);
    cols_[col].sort = order;
}

void SheetGrid::sort(SortOrder order)
{
    if (row_ < 0 || col_ < 0)
        return;
    const CellRange sel = selection();
    const int top = std::max(sel.top, fixedRows_);
    const int bottom = sel.bottom;
    if (top >= bottom)
        return;
    struct Key {
        int col;
        bool descending;
    };
    QVector<Key> keys;
    for (int c = sel.left; c <= sel.right; ++c) {
        const SortOrder o = order == SortOrder::UseColSort ? cols_[c].sort : order;
        if (o == SortOrder::GenericAscending || o == SortOrder::GenericDescending)
            keys.append({c, o == SortOrder::GenericDescending});
    }
    if (keys.isEmpty())
        return;
    endEditFirst();

    std::vector<int> sequence(bottom - top + 1);
    std::iota(sequence.begin(), sequence.end(), top);
    // Each cell's number is worked out once, not at every comparison.
    std::vector<std::vector<std::optional<double>>> numbers(static_cast<size_t>(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        numbers[i].reserve(sequence.size());
        for (int r = top; r <= bottom; ++r)
            numbers[i].push_back(numberOf(rows_[r].cells[keys[i].col].text));
    }
    std::stable_sort(sequence.begin(), sequence.end(), [&](int a, int b) {
        for (int i = 0; i < keys.size(); ++i) {
            const Key &k = keys[i];
            const std::vector<std::optional<double>> &n = numbers[static_cast<size_t>(i)];
            int cmp = genericCompare(rows_[a].cells[k.col].text, n[static_cast<size_t>(a - top)],
                                     rows_[b].cells[k.col].text, n[static_cast<size_t>(b - top)]);
            if (k.descending)
                cmp = -cmp;
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
    QVector<RowData> sorted;
    sorted.reserve(static_cast<int>(sequence.size()));
    for (int r : sequence)
        sorted.append(std::move(rows_[r]));
    for (int i = 0; i < sorted.size(); ++i)
        rows_[top + i] = std::move(sorted[i]);
    touchMerges();
    emit layoutChanged();
    cellsChangedIfWatched(top, 0, bottom, cols() - 1);
}

void SheetGrid::moveRows(const std::vector<int> &order)
{
    const int first = fixedRows_;
    const int count = rows() - first;
    if (static_cast<int>(order.size()) != count)
        throw GridError(QStringLiteral("%1 rows given for %2 data rows").arg(order.size()).arg(count));
    std::vector<bool> named(static_cast<size_t>(count), false);
    for (const int r : order) {
        if (r < first || r >= rows())
            throw GridError(QStringLiteral("Row %1 is no data row").arg(r));
        if (named[static_cast<size_t>(r - first)])
            throw GridError(QStringLiteral("Row %1 is given twice").arg(r));
        named[static_cast<size_t>(r - first)] = true;
    }
    if (count == 0)
        return;
    endEditFirst();
    QVector<RowData> moved;
    moved.reserve(count);
    for (const int r : order)
        moved.append(std::move(rows_[r]));
    for (int i = 0; i < count; ++i)
        rows_[first + i] = std::move(moved[i]);
    touchMerges();
    emit layoutChanged();
    if (cols() > 0)
        cellsChangedIfWatched(first, 0, rows() - 1, cols() - 1);
}

int SheetGrid::findRow(const QString &text, int startRow, int col) const
{
    checkCol(col);
    for (int r = startRow < 0 ? fixedRows_ : startRow; r < rows(); ++r)
        if (rows_[r].cells[col].text == text)
            return r;
    return -1;
}

// --- Block text -------------------------------------------------------------

QString SheetGrid::clip() const
{
    if (row_ < 0 || col_ < 0)
        return {};
    const CellRange s = selection();
    QStringList lines;
    for (int r = s.top; r <= s.bottom; ++r) {
        QStringList cells;
        for (int c = s.left; c <= s.right; ++c)
            cells.append(rows_[r].cells[c].text);
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n'));
}

void SheetGrid::setClip(const QString &text)
{
    if (row_ < 0 || col_ < 0)
        return;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const CellRange s = selection();
    const QStringList lines = text.split(lineEnd);
    for (int i = 0; i < lines.size() && s.top + i <= s.bottom; ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && s.left + j <= s.right; ++j) {
            Cell &c = rows_[s.top + i].cells[s.left + j];
            if (c.text != cells[j]) {
                c.text = cells[j];
                c.changed = true;
            }
        }
    }
    touchMerges();
    cellsChangedIfWatched(s.top, s.left, s.bottom, s.right);
}

void SheetGrid::clear(ClearWhere where, ClearWhat what)
{
    if (rows() == 0 || cols() == 0)
        return;
    CellRange r{0, 0, rows() - 1, cols() - 1};
    if (where == ClearWhere::Scrollable) {
        r.top = fixedRows_;
        r.left = fixedCols_;
    } else if (where == ClearWhere::Selection) {
        if (row_ < 0 || col_ < 0)
            return;
        r = selection();
    }
    if (r.top > r.bottom || r.left > r.right)
        return;
    for (int rr = r.top; rr <= r.bottom; ++rr) {
        for (int cc = r.left; cc <= r.right; ++cc) {
            Cell &c = rows_[rr].cells[cc];
            if (what != ClearWhat::Formatting && !c.text.isEmpty()) {
                c.text.clear();
                c.changed = true;
            }
            if (what != ClearWhat::Text) {
                c.align.reset();
                c.back.reset();
                c.fore.reset();
                c.check = CheckState::NoCheckBox;
            }
        }
    }
    touchMerges();
    cellsChangedIfWatched(r.top, r.left, r.bottom, r.right);
}

void SheetGrid::markFilled()
{
    filledMarked_ = true;
    for (int r = 0; r < rows(); ++r) {
        rows_[r].filled = r >= fixedRows_ ? r : -1;
        for (Cell &c : rows_[r].cells) {
            c.changed = false;
            c.held = c.text;
        }
    }
}

int SheetGrid::filledRow(int row) const
{
    checkRow(row);
    return rows_[row].filled;
}

bool SheetGrid::cellChanged(int row, int col) const
{
    const Cell &c = cell(row, col);
    return rows_[row].filled < 0 || (c.changed && c.text != c.held);
}

void SheetGrid::setFilledRow(int row, int filled)
{
    checkRow(row);
    rows_[row].filled = filled;
    filledMarked_ = true;
}

void SheetGrid::markSaved()
{
    for (RowData &r : rows_)
        for (Cell &c : r.cells) {
            c.changed = false;
            c.held = c.text;
        }
}

void SheetGrid::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged(visible);
}

} // namespace dravin::grid
