// Cleared-cell rules: emptying a cell (or choosing the none text) that the
// program keeps (ProgramRules::keepsValue) puts its old text back; in any
// other cell it does what the program's own registered rule says (refused in
// the cells that must keep a value, dependent cells of the row emptied,
// entries of the port and card maps released); a program without one keeps
// the emptied cell.
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"

namespace dravin::sheet {

void ApplyClearedCellRule(RuleCall &call)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(call.mmc);
    if (!own)
        return;
    if (own->keepsValue && own->keepsValue(call.ctx, call.row, call.col)) {
        call.putBack();
        return;
    }
    if (own->cleared)
        own->cleared(call);
}

} // namespace dravin::sheet
