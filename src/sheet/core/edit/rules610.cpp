// After-edit rules of the 610 range: the limit on assigned stations of 611
// and 612, the number range of 614, and the member lists of 615 (a member
// from the list of its column, once per group, kept together from row 2).
#include "sheet/core/edit/rules.h"

#include "sheet/core/edit/cellselection.h"
#include "sheet/core/edit/checks.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::sheet {

// 611, 612: at most 100 stations hold the assignment of item 1.  Once 100
// other rows hold it, every edit of the sheet is refused.
void AfterEditRule611(RuleCall &call)
{
    const QString assigned = call.item(1);
    const grid::SheetGrid &g = call.grid();
    int others = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && call.cell(r, 2) == assigned)
            ++others;
    if (others < 100)
        return;
    dialogs::MsgBox(QStringLiteral("You can assign max 100 about the [ ") + assigned + QStringLiteral(" ]"),
                    dialogs::Icon::None, dialogs::Buttons::Ok, {}, {}, call.ctx.window);
    call.refuse();
}

// 614: the number's range follows the database version, the system kind and
// the row set chosen in the group selector.
void AfterEditRule614(RuleCall &call)
{
    const app::State &s = app::state();
    int16_t minimum = 1;
    int32_t maximum = 400;
    if (s.DbVersion < 133) {
        minimum = 1;
        maximum = 400;
    } else if (s.SystemKind == 38) {
        minimum = call.group == 0 ? 1 : 21;
        maximum = call.group == 0 ? 20 : 40;
    } else {
        minimum = call.group == 0 ? 1 : 301;
        maximum = call.group == 0 ? 300 : 500;
    }
    CheckRangeOfText(call.ctx, minimum, maximum, call.text, call.row, call.col);
}

// 615, member rows (row 2 on; the kind in row 1 stands as typed): a station
// of the column's list, not already a member of the group; an accepted
// member moves up to the first empty row above it.
void AfterEditRule615(RuleCall &call)
{
    if (call.row < 2)
        return;
    ShowCellSelection(call.ctx, call.col == 7 || call.col == 8 ? 6150 : 615, call.text, call.row, call.col);
    const grid::SheetGrid &g = call.grid();
    const QString typed = call.cell(call.row, call.col);
    for (int r = 2; r < g.rows() && !typed.isEmpty(); ++r) {
        if (r != call.row && call.cell(r, call.col) == typed) {
            RefuseDuplicate(call.ctx, call.row, call.col);
            break;
        }
    }
    if (!app::state().EditAccepted || call.row < 3)
        return;
    for (int r = 2; r < call.row; ++r) {
        if (call.cell(r, call.col).isEmpty()) {
            call.setCell(r, call.col, typed);
            call.setCell(call.row, call.col, QString());
            return;
        }
    }
}

} // namespace dravin::sheet
