// Whether the cell that becomes current may be edited: the layout table
// KeyPressEdit (digit 0 read-only, any other digit editable) refined by the
// rules of single programs.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"

#include "sheet/edit/layoutrules.h"
#include "sheet/edit/oldtext.h"
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <initializer_list>

namespace dravin::sheet {

using grid::Editable;

namespace {

void setCellEditable(const EditContext &ctx, int16_t program, int row, int col)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->editable && own->editable(ctx, row, col))
        return;
    grid::SheetGrid &g = ctx.grid();
    if ((g.fixedRows() == 0 && g.fixedCols() >= 1 && row == 0 && col < g.fixedCols()) ||
        (g.fixedCols() == 0 && g.fixedRows() >= 1 && col == 0 && row < g.fixedRows())) {
        g.setEditable(Editable::None);
        return;
    }
    const edit::LayoutRule rule =
        edit::FindLayoutRule(QStringLiteral("KeyPressEdit"), program, row, col, edit::RuleSearch::FirstApplicable);
    if (rule.found)
        g.setEditable(rule.digit > 0 ? Editable::KeyboardMouse : Editable::None);
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->refineEditable) {
        own->refineEditable(ctx, row, col);
        return;
    }
}

} // namespace

void SetCellEditable(const EditContext &ctx, int16_t program, int row, int col)
{
    try {
        setCellEditable(ctx, program, row, col);
    } catch (const std::exception &) {
        // What the rule needs cannot be read: the cell is not offered for editing.
        ctx.grid().setEditable(Editable::None);
    }
}

void GridClickEntry(EditContext &ctx)
{
    grid::SheetGrid &g = ctx.grid();
    const int row = g.row();
    const int col = g.col();
    if (row < g.fixedRows() || col < g.fixedCols())
        return;
    app::State &s = app::state();
    s.CellOldValue = edit::Cell(ctx, row, col);
    edit::CellOldText() = edit::RawCell(ctx, row, col);
    const int16_t p = ctx.mmc;
    const kit::ProgramRules *own = kit::ProgramRulesOf(p);
    if (own && own->enteredEditable && own->enteredEditable(ctx, row, col, true)) {
        // the program's own setting for a clicked cell
    } else {
        SetCellEditable(ctx, edit::RulesProgram(ctx), row, col);
    }
    if (own && own->afterClick)
        own->afterClick(ctx, row, col);
}

void CellEnterEntry(EditContext &ctx)
{
    grid::SheetGrid &g = ctx.grid();
    const int row = g.row();
    const int col = g.col();
    if (row < 0 || col < 0)
        return;
    app::State &s = app::state();
    s.CellOldValue = edit::Cell(ctx, row, col);
    edit::CellOldText() = edit::RawCell(ctx, row, col);
    const kit::ProgramRules *own = kit::ProgramRulesOf(ctx.mmc);
    if (own && own->enteredEditable && own->enteredEditable(ctx, row, col, false))
        return;
    SetCellEditable(ctx, edit::RulesProgram(ctx), row, col);
}

int SheetFunctionOfKey(int keyCode)
{
    static const int functions[] = {14, 1, 3, 5, 6, 7, 9, 11, 12, 16};
    return between(keyCode, 112, 121) ? functions[keyCode - 112] : 0;
}

int GridKeyDownEntry(EditContext &ctx, int keyCode, int shift)
{
    (void)shift;
    grid::SheetGrid &g = ctx.grid();
    app::State &s = app::state();
    int row = g.row();
    const int col = g.col();
    if (row >= 0 && col >= 0) {
        // A program may prepare the row the key leads to; the grid then moves.
        if (const kit::ProgramRules *own = kit::ProgramRulesOf(ctx.mmc); own && own->keyDownRow)
            row = own->keyDownRow(ctx, row, keyCode);
        s.CellOldValue = edit::Cell(ctx, row, col);
        edit::CellOldText() = edit::RawCell(ctx, row, col);
        SetCellEditable(ctx, edit::RulesProgram(ctx), row, col);
    }
    return SheetFunctionOfKey(keyCode);
}

} // namespace dravin::sheet
