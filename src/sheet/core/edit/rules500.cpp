// Second-stage after-edit rules of the 500 range: a holiday of 512 stands
// once on its sheet.
#include "sheet/core/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::sheet {

// 512: an accepted edit that makes its row's date equal to the date of
// another complete row is refused, naming that row's number.
void SecondStage512(RuleCall &call)
{
    if (!app::state().EditAccepted)
        return;
    const grid::SheetGrid &g = call.grid();
    const QString first = call.cell(call.row, 1);
    const QString second = call.cell(call.row, 2);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row)
            continue;
        const QString a = call.cell(r, 1);
        const QString b = call.cell(r, 2);
        if (a.isEmpty() || b.isEmpty() || a != first || b != second)
            continue;
        const QString number = QString::number(edit::CellIntegerClamped(call.cell(r, 0), -2147483647, 2147483647));
        dialogs::MsgBox(app::GetLangText(2038) + app::GetLangText(2395) + number, dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, app::GetLangText(2024), {}, call.ctx.window);
        call.refuse();
        return;
    }
}

} // namespace dravin::sheet
