// Cut, Copy, Paste and Repeat of a sheet.  Cut and Copy put the selected
// block on the system clipboard as text (cells by tabs, rows by line ends)
// and remember its extent; Paste writes a block into a selection of the same
// extent (another selection takes nothing, and the user is told so), or one
// value into every selected cell.  A text that another window or program
// put on the clipboard is a block of its own lines and tabs, so that no
// pasted value brings a line end or a tab into a cell.  Every pasted or
// repeated value goes
// through the cell's own path, as if typed: a cell that cannot be edited is
// passed over, a cell with a fixed pick list takes only one of its entries,
// and the after-edit checks of the grid judge the rest; the first value
// refused stops the run.  On the port and device map (724) the port map
// follows the station number columns; on the card map (999) a paste
// rebuilds the card caches from the grid.
#include "sheetwindow/sheetdoc.h"

#include "sheetwindow/cellhooks.h"
#include "sheetwindow/sheetutil.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"
#include "sheet/kit/cellrules.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace dravin::sheet {

using app::GetLangText;
using app::state;

namespace {

QClipboard *clipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

bool inDataArea(const grid::SheetGrid &g)
{
    return g.row() >= g.fixedRows() && g.row() < g.rows() && g.col() >= g.fixedCols() && g.col() < g.cols();
}

// The cells of a block text: rows by line ends, cells by tabs; the empty
// line after a final line end is no row.
QVector<QStringList> splitBlock(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QVector<QStringList> out;
    for (const QString &line : lines)
        out.append(line.split(u'\t'));
    return out;
}

using util::WaitCursor;

} // namespace

void SheetDoc::Copy(grid::SheetGrid &grid)
{
    if (!inDataArea(grid))
        return;
    copiedText_ = grid.clip();
    if (QClipboard *cb = clipboard()) {
        cb->clear();
        cb->setText(copiedText_);
    }
    const grid::CellRange sel = grid.selection();
    CopiedRowSpan = static_cast<int16_t>(sel.bottom - sel.top);
    CopiedColSpan = static_cast<int16_t>(sel.right - sel.left);
}

void SheetDoc::Cut(grid::SheetGrid &grid, bool isToll)
{
    if (!inDataArea(grid))
        return;
    Copy(grid);
    setModified(true);
    const grid::CellRange sel = grid.selection();
    for (int r = sel.top; r <= sel.bottom; ++r) {
        for (int c = sel.left; c <= sel.right; ++c) {
            grid.setTextMatrix(r, c, QString());
            if (!isToll)
                cellWrittenOutsideRules(r, c);
        }
    }
}

// Tells the program of a form cell written outside the cell rules.
void SheetDoc::cellWrittenOutsideRules(int row, int col)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program()); own && own->window.cellWritten)
        own->window.cellWritten(env, row, col);
}

// Writes one value into (row, col) as a typed edit would: the cell rules'
// path for grdForm; for grdToll the same steps through its entries.
CellTextResult SheetDoc::pasteCell(bool isToll, int row, int col, const QString &text)
{
    if (!isToll)
        return cell::FormApplyText(ctx(), row, col, text);
    app::State &s = state();
    grdToll.select(row, col);
    cell::TollClick(ctx());
    if (grdToll.editable() == grid::Editable::None)
        return CellTextResult::Skipped;
    cell::TollBeforeEdit(ctx(), row, col);
    const grid::SheetGrid::PickList list = grid::SheetGrid::parseComboList(grdToll.comboList());
    if (!list.entries.isEmpty() && !list.editable && !list.entries.contains(text))
        return CellTextResult::Refused;
    grdToll.setTextMatrix(row, col, text);
    s.EditAccepted = true;
    return cell::TollAfterEdit(ctx(), row, col) ? CellTextResult::Accepted : CellTextResult::Refused;
}

void SheetDoc::Paste(grid::SheetGrid &grid, bool isToll)
{
    if (!inDataArea(grid))
        return;
    const QClipboard *cb = clipboard();
    const QString text = cb ? cb->text() : QString();
    const grid::CellRange sel = grid.selection();

    // The block's extent: the one this window copied while the clipboard
    // still holds its text, else the text's own lines and cells.
    const QVector<QStringList> block = splitBlock(text);
    int rowSpan = static_cast<int>(block.size()) - 1;
    int colSpan = 0;
    for (const QStringList &line : block)
        colSpan = std::max(colSpan, static_cast<int>(line.size()) - 1);
    if (!copiedText_.isNull() && text == copiedText_) {
        rowSpan = CopiedRowSpan;
        colSpan = CopiedColSpan;
    }

    // The sheet is modified once a cell has taken its value; a paste that
    // wrote nothing leaves the flag as it was.
    bool written = false;
    const auto paste = [&](int r, int c, const QString &value) {
        const CellTextResult result = pasteCell(isToll, r, c, value);
        if (result == CellTextResult::Accepted && !written) {
            written = true;
            setModified(true);
        }
        return result != CellTextResult::Refused;
    };
    if (rowSpan != 0 || colSpan != 0) {
        // A block goes only into a selection of its own extent, cell by cell;
        // the user is told why another selection takes nothing.
        if (sel.bottom - sel.top != rowSpan || sel.right - sel.left != colSpan) {
            dialogs::MsgBox(GetLangText(31790), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {},
                            dialogParent);
            return;
        }
        for (int r = sel.top; r <= sel.bottom; ++r) {
            const int line = r - sel.top;
            if (line >= block.size())
                break;
            for (int c = sel.left; c <= sel.right; ++c) {
                const int cell = c - sel.left;
                if (cell >= block[line].size())
                    break;
                if (!paste(r, c, block[line][cell]))
                    return;
            }
        }
    } else {
        // One value, without the line end that may close it.
        const QString value = block.isEmpty() || block.first().isEmpty() ? QString() : block.first().first();
        for (int r = sel.top; r <= sel.bottom; ++r)
            for (int c = sel.left; c <= sel.right; ++c)
                if (!paste(r, c, value))
                    return;
    }
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program()); own && own->window.pasted)
        own->window.pasted(env, grid, isToll, groupIndexOnScreen());
}

void SheetDoc::Repeat()
{
    const grid::CellRange sel = grdForm.selection();
    if (sel.top == sel.bottom) {
        dialogs::MsgBox(GetLangText(9323), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, dialogParent);
        return;
    }
    const auto answer = dialogs::service().input(GetLangText(9324), GetLangText(9325), QString(), dialogParent);
    if (!answer || !IsRepeatNumber(*answer))
        return;
    WaitCursor wait;
    const int col = grdForm.col();
    if (col < grdForm.fixedCols() || col >= grdForm.cols())
        return;
    QString value = *answer;
    bool written = false;
    for (int r = qMax(sel.top, grdForm.fixedRows()); r <= sel.bottom && r < grdForm.rows(); ++r) {
        // Each row's cell takes the value as typed; a cell that cannot be
        // edited is passed over, a refused value ends the run.
        const CellTextResult result = cell::FormApplyText(ctx(), r, col, value);
        if (result == CellTextResult::Skipped)
            continue;
        if (result == CellTextResult::Refused)
            break;
        written = true;
        cellWrittenOutsideRules(r, col);
        value = NextRepeatValue(value);
    }
    if (written)
        setModified(true);
}

} // namespace dravin::sheet
