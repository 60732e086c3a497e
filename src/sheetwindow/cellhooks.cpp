#include "sheetwindow/cellhooks.h"

namespace dravin::sheet {

namespace {
CellRuleHooks g_hooks;
CellRuleHooks *g_current = &g_hooks;
} // namespace

CellRuleHooks &cellRuleHooks() { return *g_current; }

ScopedCellRuleHooks::ScopedCellRuleHooks() : previous_(g_current) { g_current = &current_; }

ScopedCellRuleHooks::~ScopedCellRuleHooks() { g_current = previous_; }

namespace cell {

void FormClick(EditContext &ctx)
{
    if (g_current->FormClick)
        g_current->FormClick(ctx);
    else
        GridClickEntry(ctx);
}

void FormCellEnter(EditContext &ctx)
{
    if (g_current->FormCellEnter)
        g_current->FormCellEnter(ctx);
    else
        CellEnterEntry(ctx);
}

int FormKeyDown(EditContext &ctx, int keyCode, int shift)
{
    return g_current->FormKeyDown ? g_current->FormKeyDown(ctx, keyCode, shift) : GridKeyDownEntry(ctx, keyCode, shift);
}

void FormBeforeEdit(EditContext &ctx, int row, int col)
{
    if (g_current->FormBeforeEdit)
        g_current->FormBeforeEdit(ctx, row, col);
    else
        BeforeCellEdit(ctx, row, col);
}

void FormKeyPress(EditContext &ctx, int row, int col, int &keyAscii)
{
    if (g_current->FormKeyPress)
        g_current->FormKeyPress(ctx, row, col, keyAscii);
    else
        CellEditKeyPress(ctx, row, col, keyAscii);
}

bool FormAfterEdit(EditContext &ctx, int row, int col)
{
    return g_current->FormAfterEdit ? g_current->FormAfterEdit(ctx, row, col) : AfterEdit(ctx, row, col);
}

CellTextResult FormApplyText(EditContext &ctx, int row, int col, const QString &text)
{
    return g_current->FormApplyText ? g_current->FormApplyText(ctx, row, col, text) : ApplyCellText(ctx, row, col, text);
}

void TollClick(EditContext &ctx)
{
    if (g_current->TollClick)
        g_current->TollClick(ctx);
    else
        TollClickEntry(ctx);
}

void TollKeyDown(EditContext &ctx)
{
    if (g_current->TollKeyDown)
        g_current->TollKeyDown(ctx);
    else
        TollKeyDownEntry(ctx);
}

void TollBeforeEdit(EditContext &ctx, int row, int col)
{
    if (g_current->TollBeforeEdit)
        g_current->TollBeforeEdit(ctx, row, col);
    else
        TollBeforeCellEdit(ctx, row, col);
}

void TollKeyPress(EditContext &ctx, int row, int col, int &keyAscii)
{
    if (g_current->TollKeyPress)
        g_current->TollKeyPress(ctx, row, col, keyAscii);
    else
        TollCellEditKeyPress(ctx, row, col, keyAscii);
}

bool TollAfterEdit(EditContext &ctx, int row, int col)
{
    return g_current->TollAfterEdit ? g_current->TollAfterEdit(ctx, row, col) : sheet::TollAfterEdit(ctx, row, col);
}

} // namespace cell
} // namespace dravin::sheet
