// Where the sheet window hands its grid events to the cell editing rules
// (sheet/edit/celledit.h).  Each event of grdForm and grdToll has one
// entry here and the window calls nothing else about a cell; Paste and
// Repeat write each cell through the same entry as typing.  A hook left
// empty runs the cell rules' own entry; tests put their own in to drive the
// window without a program's layout rows.
#pragma once

#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"

#include <QString>
#include <functional>

namespace dravin::sheet {

struct CellRuleHooks {
    // grdForm: a click (GridClickEntry), the current cell changed
    // (CellEnterEntry), a key went down (GridKeyDownEntry; returns the sheet
    // function of a function key).
    std::function<void(EditContext &ctx)> FormClick;
    std::function<void(EditContext &ctx)> FormCellEnter;
    std::function<int(EditContext &ctx, int keyCode, int shift)> FormKeyDown;
    // grdForm's editor: the pick list, the typed keys, the committed edit
    // (true when it stands).
    std::function<void(EditContext &ctx, int row, int col)> FormBeforeEdit;
    std::function<void(EditContext &ctx, int row, int col, int &keyAscii)> FormKeyPress;
    std::function<bool(EditContext &ctx, int row, int col)> FormAfterEdit;
    // A value written into a cell of grdForm as the user would type it.
    std::function<CellTextResult(EditContext &ctx, int row, int col, const QString &text)> FormApplyText;

    // grdToll.
    std::function<void(EditContext &ctx)> TollClick;
    std::function<void(EditContext &ctx)> TollKeyDown;
    std::function<void(EditContext &ctx, int row, int col)> TollBeforeEdit;
    std::function<void(EditContext &ctx, int row, int col, int &keyAscii)> TollKeyPress;
    std::function<bool(EditContext &ctx, int row, int col)> TollAfterEdit;
};

// The hooks in force.
CellRuleHooks &cellRuleHooks();

// Replaces the hooks with empty ones (the cell rules' entries) for the
// lifetime of the guard (tests).
class ScopedCellRuleHooks {
public:
    ScopedCellRuleHooks();
    ~ScopedCellRuleHooks();
    CellRuleHooks &operator*() { return current_; }
    CellRuleHooks *operator->() { return &current_; }

private:
    CellRuleHooks current_;
    CellRuleHooks *previous_;
};

// The entries, through the hooks.
namespace cell {
void FormClick(EditContext &ctx);
void FormCellEnter(EditContext &ctx);
int FormKeyDown(EditContext &ctx, int keyCode, int shift);
void FormBeforeEdit(EditContext &ctx, int row, int col);
void FormKeyPress(EditContext &ctx, int row, int col, int &keyAscii);
bool FormAfterEdit(EditContext &ctx, int row, int col);
CellTextResult FormApplyText(EditContext &ctx, int row, int col, const QString &text);
void TollClick(EditContext &ctx);
void TollKeyDown(EditContext &ctx);
void TollBeforeEdit(EditContext &ctx, int row, int col);
void TollKeyPress(EditContext &ctx, int row, int col, int &keyAscii);
bool TollAfterEdit(EditContext &ctx, int row, int col);
} // namespace cell

} // namespace dravin::sheet
