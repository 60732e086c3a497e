// Whether the cell that becomes current may be edited: the layout table
// KeyPressEdit (digit 0 read-only, any other digit editable) refined by the
// rules of single programs, and, on the card map sheet, the port list of the
// clicked slot in the second grid.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"

#include "sheet/edit/layoutrules.h"
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/portinfo.h"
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

// The first applicable device_define name of a device code; "" for none.
QString deviceName(int device, bool applicableOnly)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return {};
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE device_id = ?"), {device});
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (!applicableOnly || edit::RowApplies(*rs))
            return rs->value(1).toString();
    return {};
}

// Program 999: the ports of the slot in the second grid, then the slot rule.
void cardMap999(const CellRules &r)
{
    app::State &s = app::state();
    const int cabinet = edit::GroupIndex(r.ctx);
    const int slot = r.row - 1;
    grid::SheetGrid *toll = r.ctx.env->grdToll;
    if (toll && s.SheetInfoDb && between(cabinet, 0, 2) && between(slot, 0, 11)) {
        auto ranges = s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM port_info WHERE syskind = 9 AND cabinet = ? AND slot = ?"), {cabinet, slot});
        if (!ranges->eof()) {
            const uint8_t card = s.SlotCardId[slot * 3 + cabinet];
            if (card == 255) {
                toll->setRows(1);
            } else {
                const int first = ranges->value(4).toInt();
                auto cards = s.SheetInfoDb->openRecordset(
                    QStringLiteral("SELECT * FROM card_define WHERE syskind = ? AND card_id = ?"),
                    {app::CardFamily(s.SystemKind), card});
                for (cards->moveFirst(); !cards->eof(); cards->moveNext()) {
                    if (!edit::RowApplies(*cards))
                        continue;
                    const int n = cards->value(2).toInt();
                    toll->setRows(n + 1);
                    for (int p = first; p < first + n; ++p) {
                        const int gr = p - first + 1;
                        if (toll->cols() < 3)
                            break;
                        toll->setTextMatrix(gr, 0, QString::number(p));
                        toll->setTextMatrix(gr, 1, QString::number(gr));
                        const uint8_t kind = (p >= 0 && p < static_cast<int>(s.PortCardKind.size())) ? s.PortCardKind[p] : 255;
                        if (kind == 255)
                            toll->setTextMatrix(gr, 2, card == 47 && s.SystemKind == 21 ? deviceName(255, false) : QString());
                        else
                            toll->setTextMatrix(gr, 2, deviceName(kind, true));
                    }
                }
            }
        }
    }
    const int16_t k = s.SystemKind;
    const int row = r.row;
    if (between(k, 9, 16))
        r.set(row != 1);
    else if (k == 17 || k == 18)
        r.set(false);
    else if (k == 21)
        r.set(row >= 5);
    else if (k == 38)
        r.set(!(between(row, 1, 4) || row == 8));
    else
        r.set(true);
}

} // namespace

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
    std::unique_ptr<db::Recordset> items = edit::OpenItemRows(program);
    const edit::LayoutRule rule =
        edit::FindLayoutRule(QStringLiteral("KeyPressEdit"), program, row, col, edit::RuleSearch::FirstApplicable);
    if (rule.found)
        g.setEditable(rule.digit > 0 ? Editable::KeyboardMouse : Editable::None);
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->refineEditable) {
        own->refineEditable(ctx, row, col);
        return;
    }
    const CellRules rules{ctx, row, col, items.get(), g};
    if (program == 999)
        cardMap999(rules);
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

namespace {

void rowSheet(EditContext &ctx, uint8_t mode, int row, int col)
{
    if (RowSheetFn handler = RowSheetHandler()) {
        QString text = edit::Cell(ctx, row, col);
        int key = 0;
        try {
            handler(ctx, mode, text, row, col, key);
        } catch (const std::exception &) {
            ctx.grid().setEditable(Editable::None);
        }
    }
}

// Program 999 on system kind 38: the labels of the second grid by slot.
void tollLabels999(EditContext &ctx, int row)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll || toll->cols() < 2)
        return;
    if (row == 1) {
        if (toll->rows() != 6)
            return;
        const char *labels[] = {"XUQ 1", "XUQ 2", "H-XUQ 1", nullptr, "H-XUQ 2"};
        for (int r = 1; r <= 5; ++r)
            if (labels[r - 1])
                toll->setTextMatrix(r, 1, QString::fromLatin1(labels[r - 1]));
        toll->setRowHeightMin(0);
        toll->setRowHeight(4, 0);
    } else if (row == 3) {
        if (toll->rows() != 8)
            return;
        const char *labels[] = {"H-ZYQ 1", "H-ZYQ 2", "ZYQ 1", "ZYQ 2", "ZYQ 3", "ZYQ 4", "ZYQ 5"};
        for (int r = 1; r <= 7; ++r)
            toll->setTextMatrix(r, 1, QString::fromLatin1(labels[r - 1]));
        toll->setRowHeightMin(350);
    } else {
        toll->setRowHeightMin(350);
    }
}

} // namespace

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
    if (p == 999)
        ctx.selectedSlot = static_cast<uint8_t>(row - 1);

    if (p == 845) {
        SetCellEditable(ctx, edit::SubSheet(ctx), row, col);
    } else if (p == 8455 && RowSheetHandler()) {
        rowSheet(ctx, 0, row, col);
    } else if (const kit::ProgramRules *own = kit::ProgramRulesOf(p);
               own && own->enteredEditable && own->enteredEditable(ctx, row, col, true)) {
        // the program's own setting for a clicked cell
    } else {
        SetCellEditable(ctx, p, row, col);
    }

    if (p == 999 && s.SystemKind == 38)
        tollLabels999(ctx, row);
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
    if (ctx.mmc == 8455 && RowSheetHandler())
        rowSheet(ctx, 0, row, col);
    else if (own && own->enteredEditable && own->enteredEditable(ctx, row, col, false))
        return;
    else
        SetCellEditable(ctx, ctx.mmc == 845 ? edit::SubSheet(ctx) : ctx.mmc, row, col);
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
        const int16_t p = ctx.mmc;
        if (p == 999 && (keyCode == 40 || keyCode == 38)) {
            // The row the key leads to is prepared; the grid then moves.
            if (keyCode == 40)
                row = row >= g.rows() - 1 ? g.rows() - 1 : row + 1;
            else
                row = row <= g.fixedRows() ? g.fixedRows() : row - 1;
            s.CellOldValue = edit::Cell(ctx, row, col);
            SetCellEditable(ctx, 999, row, col);
        } else {
            s.CellOldValue = edit::Cell(ctx, row, col);
            SetCellEditable(ctx, p == 845 ? edit::SubSheet(ctx) : p, row, col);
        }
    }
    return SheetFunctionOfKey(keyCode);
}

} // namespace dravin::sheet
