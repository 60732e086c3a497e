// Cleared-cell rules: what emptying a cell (or choosing the none text) does
// is the program's own registered rule (refused in the cells that must keep
// a value, dependent cells of the row emptied, entries of the port and card
// maps released); a program without one keeps the emptied cell.
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"

namespace dravin::sheet {

void ApplyClearedCellRule(RuleCall &call)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(call.mmc); own && own->cleared)
        own->cleared(call);
}

} // namespace dravin::sheet
