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

namespace {

void cleared999(RuleCall &call)
{
    if (!call.portInfo)
        return;
    const int slot = call.row - 1;
    const int cabinet = call.group;
    if (!call.portInfo->findFirst(QStringLiteral("cabinet = ? and slot = ?"), {cabinet, slot}))
        return;
    call.setCell(call.row, call.col, QString());
    app::State &s = app::state();
    // Slots 0-11 of cabinets 0-2 and ports 0-671 are all the caches hold; a
    // place outside them is left alone.
    if (slot >= 0 && slot <= 11 && cabinet >= 0 && cabinet <= 2)
        s.SlotCardId[slot * 3 + cabinet] = 255;
    const int first = call.portInfo->value(4).toInt();
    const int last = call.portInfo->value(5).toInt();
    for (int port = std::max(first, 0); port <= last && port < static_cast<int>(s.PortCardKind.size()); ++port)
        s.PortCardKind[port] = 255;
}

} // namespace

void ApplyClearedCellRule(RuleCall &call)
{
    const int16_t p = call.mmc;
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->cleared && own->cleared(call))
        return;
    switch (p) {
    case 999: cleared999(call); break;
    default: break;   // the cell stays cleared
    }
}

} // namespace dravin::sheet
