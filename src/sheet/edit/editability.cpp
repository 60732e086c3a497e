// Whether the cell that becomes current may be edited: the layout table
// KeyPressEdit (digit 0 read-only, any other digit editable) refined by the
// rules of single programs.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"

#include "sheet/edit/layoutrules.h"
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <initializer_list>

namespace dravin::sheet {

using grid::Editable;

namespace {

struct CellRules {
    const EditContext &ctx;
    int row;
    int col;
    db::Recordset *items;
    grid::SheetGrid &g;

    QString C(int c) const { return edit::Cell(ctx, row, c); }
    double V(int r, int c) const { return edit::CellNumber(edit::Cell(ctx, r, c)); }
    QString t(int16_t id) const { return edit::ItemText(items, id); }
    void set(bool editable) const { g.setEditable(editable ? Editable::KeyboardMouse : Editable::None); }
};

// Program 306, column 3: editable for a station whose port has one of the
// device kinds that take the setting.
void stationLookup306(const CellRules &r)
{
    app::State &s = app::state();
    bool editable = false;
    if (s.ProgramDb) {
        const QString column = edit::TenantIndex(r.ctx) == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
        auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE %1 = ?").arg(column), {r.C(2)});
        if (!rs->eof() && !rs->value(1).isNull()) {
            const int d = rs->value(1).toInt();
            editable = between(d, 7, 11) || in(d, {21, 23, 24, 30, 36, 43, 48}) || between(d, 103, 105) ||
                       between(d, 112, 114);
        }
    }
    r.set(editable);
}

void perProgram(const CellRules &r, int16_t p)
{
    const int row = r.row;
    const int col = r.col;
    const app::State &s = app::state();
    switch (p) {
    case 409: case 432: case 754: case 755:
        r.set(false);
        break;
    case 306:
        if (col == 3) stationLookup306(r);
        break;
    case 411:
        if (col == 3) {
            if (s.CountryCode == 0 || s.CountryCode == 1)
                r.set(r.C(2) == r.t(2) || r.C(2) == r.t(3));
            else
                r.set(r.C(2) != r.t(4));
        }
        break;
    case 416:
        if (col == 3 && r.C(2) != QLatin1String("Follow Trunk Ring")) r.set(false);
        break;
    case 425:
        if (between(col, 26, 32)) r.set(true);
        break;
    case 426:
        if (in(col, {6, 8, 10, 12, 14, 16}))
            r.set(false);
        else
            r.set(r.V(row, 3) == 32 ? col == 5 : true);
        break;
    case 430:
        r.set(true);
        break;
    case 730:
        if (col == 2) r.set(!r.C(1).isEmpty());
        break;
    case 732:
        if (col == 2 || col == 3) r.set(!r.C(1).isEmpty());
        break;
    case 733:
        if (col >= 25) r.set(true);
        break;
    case 760:
        if (col >= 2 && r.C(1).isEmpty()) r.set(false);
        break;
    case 763:
        if (row == 200 || (row == 199 && s.DbVersion >= 304))
            r.set(!between(col, 1, 3));
        else
            r.set(true);
        break;
    default:
        break;
    }
}

} // namespace

namespace {

void setCellEditable(const EditContext &ctx, int16_t program, int row, int col)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->editable && own->editable(ctx, row, col))
        return;
    grid::SheetGrid &g = ctx.grid();
    if (program == 7531) {
        g.setEditable(app::state().CellOldValue == app::GetLangText(10000) ? Editable::None : Editable::KeyboardMouse);
        return;
    }
    if ((g.fixedRows() == 0 && g.fixedCols() >= 1 && row == 0 && col < g.fixedCols()) ||
        (g.fixedCols() == 0 && g.fixedRows() >= 1 && col == 0 && row < g.fixedRows())) {
        g.setEditable(Editable::None);
        return;
    }
    std::unique_ptr<db::Recordset> items = edit::OpenItemRows(program);
    const edit::LayoutRule rule =
        edit::FindLayoutRule(QStringLiteral("KeyPressEdit"), program, row, col, edit::RuleSearch::FirstApplicable);
    if (rule.found)
        g.setEditable(rule.digit > 0 ? Editable::KeyboardMouse : Editable::None);
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->refineEditable) {
        own->refineEditable(ctx, row, col);
        return;
    }
    perProgram(CellRules{ctx, row, col, items.get(), g}, program);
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
    const int16_t p = ctx.mmc;
    if (p == 763 && row == 200 && col == 3)
        g.setEditable(Editable::None);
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
        SetCellEditable(ctx, edit::RulesProgram(ctx), row, col);
    }
    return SheetFunctionOfKey(keyCode);
}

} // namespace dravin::sheet
