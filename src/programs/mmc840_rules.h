// The checks of the sheets of programs 830-849 whose cells are checked row
// by row when an edit ends (their after-edit rules, registered with their
// programs).  Each returns true when it took the cell, false to leave it to
// the program's after-edit rules.
#pragma once

#include "sheet/edit/editcontext.h"

namespace dravin::programs::rules840 {

// 8351 from database version 203, by the group shown.
bool AfterEdit8351(sheet::EditContext &ctx, int row, int col);
// 8362, the dial codes from row 19 on.
bool AfterEdit8362(sheet::EditContext &ctx, int row, int col);
// 841 from database version 206.
bool AfterEdit841(sheet::EditContext &ctx, int row, int col);
bool AfterEdit8411(sheet::EditContext &ctx, int row, int col);
// The sheet of 845 showing sub-sheet 8452 from database version 300: rows
// 20-25 hold distinct station numbers.
bool AfterEdit845(sheet::EditContext &ctx, int row, int col);

} // namespace dravin::programs::rules840
