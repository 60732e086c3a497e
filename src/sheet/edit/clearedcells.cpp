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

// Programs whose cells may never be cleared.
bool neverCleared(int16_t p)
{
    return in(p, {300, 304, 312, 314, 317, 318, 400, 401, 402, 403, 407, 410, 411, 412, 413, 414, 415, 417, 418,
                  419, 422, 424, 427, 429, 431, 433, 434, 436, 3141});
}

// Cells of a program that may not be cleared.
bool keepsValue(int16_t p, int r, int c)
{
    switch (p) {
    case 416: return c == 2;
    case 316: return c == 3;
    case 425: return between(c, 3, 6);
    case 4251: return between(c, 3, 5);
    case 426: return c == 18 || c == 19;
    case 430: return between(c, 2, 5) || between(c, 24, 26);
    default: return false;
    }
}

void empty(RuleCall &call, int c) { call.setCell(call.row, c, QString()); }

// Dependent cells of the row emptied; true when the program has such a rule
// for the cell.
bool emptyDependents(RuleCall &call)
{
    const int16_t p = call.mmc;
    const int c = call.col;
    switch (p) {
    case 306:
        if (c == 2) { empty(call, 3); return true; }
        return false;
    case 426:
        if (c >= 7 && c <= 17 && c % 2 == 1) { empty(call, c - 1); return true; }
        return false;
    default:
        return false;
    }
}

// Rules that look at other cells; true when the program has one for the cell.
bool lookAround(RuleCall &call)
{
    const int16_t p = call.mmc;
    const int r = call.row;
    const int c = call.col;
    const QString trimmed = call.cell(r, c);
    const QString raw = call.rawCell(r, c);
    switch (p) {
    case 305: case 319: case 435:
        if (trimmed.isEmpty())
            call.putBack();
        return true;
    default:
        return false;
    }
}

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
    if (neverCleared(p)) {
        call.putBack();
        return;
    }
    if (keepsValue(p, call.row, call.col)) {
        call.putBack();
        return;
    }
    if (emptyDependents(call))
        return;
    if (lookAround(call))
        return;
    switch (p) {
    case 999: cleared999(call); break;
    default: break;   // the cell stays cleared
    }
}

} // namespace dravin::sheet
