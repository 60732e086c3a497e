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
                  419, 422, 424, 427, 429, 431, 433, 434, 436, 731, 737, 740, 741, 744, 746, 749, 751, 752, 753,
                  756, 757, 3141});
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
    case 733: return c == 22;
    case 743: return c == 4;
    case 760: return between(c, 2, 9);
    case 761: return c == 1;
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
    case 730:
        if (c == 1) { empty(call, 2); return true; }
        return false;
    case 732:
        if (c == 1 || c == 2) { empty(call, 2); empty(call, 3); return true; }
        return false;
    case 733:
        if (c == 10 || c == 13 || c == 16 || c == 19) { empty(call, c); empty(call, c + 1); return true; }
        return false;
    case 760:
        if (c == 1) {
            for (int k = 2; k <= 9; ++k)
                empty(call, k);
            return true;
        }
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
    case 763:
        if (c == 3 && raw.isEmpty())
            call.setCell(r, c, QStringLiteral("ALL"));
        else if (c == 4 && raw.isEmpty())
            call.setCell(r, c, QStringLiteral("LCR"));
        return c == 3 || c == 4;
    default:
        return false;
    }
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
    lookAround(call);   // else the cell stays cleared
}

} // namespace dravin::sheet
