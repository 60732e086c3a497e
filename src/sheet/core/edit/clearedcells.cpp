// Cleared-cell rules: what emptying a cell (or choosing the none text) does
// on each program's sheet: refused in the cells that must keep a value (the
// old text comes back and the edit still counts), dependent cells of the row
// emptied, entries of the port and card maps released.
#include "sheet/core/edit/rules.h"
#include "sheet/core/kit/cellrules.h"

#include "core/state.h"
#include "sheet/core/edit/valuetests.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace dravin::sheet {

namespace {

// Programs whose cells may never be cleared.
bool neverCleared(int16_t p)
{
    return in(p, {300, 304, 312, 314, 317, 318, 400, 401, 402, 403, 407, 410, 411, 412, 413, 414, 415, 417, 418, 419, 422, 424, 427,
                  429, 431, 433, 434, 436, 505, 611, 612, 731, 737, 740, 741, 744, 746, 749, 751, 752,
                  753, 756, 757, 802, 805, 807, 808, 809, 810, 811, 812, 816, 821, 822, 826, 830, 852, 853, 3141, 8051, 8071, 8511});
}

// Cells of a program that may not be cleared.
bool keepsValue(int16_t p, int r, int c)
{
    switch (p) {
    case 416: case 506: return c == 2;
    case 316: case 824: case 8202: return c == 3;
    case 511: return c == 0;
    case 425: return between(c, 3, 6);
    case 4251: return between(c, 3, 5);
    case 426: return c == 18 || c == 19;
    case 430: return between(c, 2, 5) || between(c, 24, 26);
    case 601: return in(static_cast<int16_t>(r), {3, 4, 9, 10, 11, 12});
    case 6011: return r == 3 || r == 4;
    case 603: return r == 2;
    case 607: return in(static_cast<int16_t>(c), {11, 12, 14, 17});
    case 615: case 6000: return r == 1;
    case 733: return c == 22;
    case 743: return c == 4;
    case 760: return between(c, 2, 9);
    case 761: case 997: return c == 1;
    case 804: return c != 6 && c != 8;
    case 831: return c == 17;
    case 8301: return r == 4;
    case 8311: return c == 7 || c == 8;
    case 834: return r == 1 || r == 2 || between(r, 4, 9) || between(r, 16, 20);
    case 835: return between(r, 1, 5) || r == 10;
    case 8351: return between(r, 1, 5) || r == 9 || r == 16 || r == 17 || r == 19;
    case 836: return r == 2 || r == 3 || between(r, 10, 13);
    case 839: return c == 4 || c == 5;
    case 840: return c == 6 || c == 7;
    case 841: return in(static_cast<int16_t>(r), {12, 18, 19, 20, 36, 37, 39});
    case 8341: return between(r, 2, 7) || r == 9 || between(r, 11, 14);
    case 8361: case 8362: return between(r, 1, 4) || between(r, 11, 14) || r == 16;
    case 864: return r == 6;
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
    case 513: case 854:
        if (c == 1) { empty(call, 2); return true; }
        return false;
    case 607:
        if (c == 6) { empty(call, 7); return true; }
        if (c == 15 || c == 18) { empty(call, c + 1); return true; }
        if (c == 16 || c == 19) { empty(call, c - 1); return true; }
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
    case 305: case 319: case 435: case 823:
        if (trimmed.isEmpty())
            call.putBack();
        return true;
    case 504:
        if (c != 1)
            return false;
        call.putBack();
        return true;
    case 513: case 854:
        if (c != 2)
            return false;
        if (!call.cell(r, 1).isEmpty())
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
