// The second grid of the sheet (grdToll): its cells follow the rules the
// program registers for it; a program without such rules offers none of its
// cells for editing.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"
#include "sheet/edit/oldtext.h"

#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::sheet {

namespace {

const kit::SecondGridRules *secondGridOf(const EditContext &ctx)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(ctx.mmc);
    return own ? &own->secondGrid : nullptr;
}

} // namespace

void TollClickEntry(EditContext &ctx)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll || toll->row() < 0 || toll->col() < 0)
        return;
    app::state().CellOldValue = toll->textMatrix(toll->row(), toll->col()).trimmed();
    edit::CellOldText() = toll->textMatrix(toll->row(), toll->col());
    const kit::SecondGridRules *rules = secondGridOf(ctx);
    if (!rules || !rules->click)
        return;
    try {
        rules->click(ctx, *toll);
    } catch (const std::exception &) {
        toll->setEditable(grid::Editable::None);
    }
}

void TollKeyDownEntry(EditContext &ctx)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    const kit::SecondGridRules *rules = secondGridOf(ctx);
    if (!toll || !rules || !rules->keepsTextOnKeyDown || toll->row() < 0 || toll->col() < 0)
        return;
    app::state().CellOldValue = toll->textMatrix(toll->row(), toll->col()).trimmed();
    edit::CellOldText() = toll->textMatrix(toll->row(), toll->col());
}

void TollBeforeCellEdit(EditContext &ctx, int row, int col)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll)
        return;
    toll->setComboList(QString());
    const kit::SecondGridRules *rules = secondGridOf(ctx);
    if (!rules || !rules->pickList)
        return;
    try {
        toll->setComboList(rules->pickList(ctx, *toll, row, col));
    } catch (const std::exception &) {
        toll->setComboList(QString());
    }
}

void TollCellEditKeyPress(EditContext &ctx, int row, int col, int &keyAscii)
{
    const kit::SecondGridRules *rules = secondGridOf(ctx);
    if (rules && rules->keyPress)
        rules->keyPress(ctx, ctx.env->grdToll, row, col, keyAscii);
    else
        keyAscii = 0;
}

bool TollAfterEdit(EditContext &ctx, int row, int col)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    app::State &s = app::state();
    if (!toll || row < 0 || col < 0 || row >= toll->rows() || col >= toll->cols())
        return true;
    const QString text = toll->textMatrix(row, col).trimmed();
    if (text == s.CellOldValue)
        return true;
    s.EditAccepted = true;
    try {
        if (const kit::SecondGridRules *rules = secondGridOf(ctx); rules && rules->afterEdit)
            rules->afterEdit(ctx, *toll, row, col, text);
    } catch (const std::exception &e) {
        dialogs::MsgBox(QString::fromStdString(e.what()), dialogs::Icon::Critical, dialogs::Buttons::Ok, {}, {},
                        ctx.window);
        toll->setTextMatrix(row, col, s.CellOldValue);
        s.EditAccepted = false;
    }
    // The second grid's sheet counts as modified after any change, refused
    // ones included.
    s.SheetDirty = true;
    return s.EditAccepted;
}

} // namespace dravin::sheet
