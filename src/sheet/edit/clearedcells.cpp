// Cleared-cell rules: what emptying a cell (or choosing the none text) does
// on each program's sheet: refused in the cells that must keep a value (the
// old text comes back and the edit still counts), dependent cells of the row
// emptied, entries of the port and card maps released.
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"

#include "core/state.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace dravin::sheet {

void ApplyClearedCellRule(RuleCall &call)
{
    const int16_t p = call.mmc;
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->cleared && own->cleared(call))
        return;
}

} // namespace dravin::sheet
