// After-edit rules of the group and per-port sheets of the 600 range: the
// member lists of the station groups (601) and trunk groups (603) hold each
// station once, the speed-dial blocks (606) and the per-port values (608,
// 609) stay within their totals.
#include "sheet/core/edit/cellselection.h"
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <cmath>

namespace dravin::sheet {

namespace {

// The number a range check reads from a text: rounded to a whole number.
int32_t numberOf(const QString &text) { return edit::CellIntegerClamped(text, -2147483647, 2147483647); }

// Refuses the edited cell when another row from `firstRow` on of its column
// holds the same text.  True when refused.
bool refuseRepeatInColumn(RuleCall &call, int firstRow)
{
    const QString mine = call.cell(call.row, call.col);
    if (mine.isEmpty())
        return false;
    for (int r = firstRow; r < call.grid().rows(); ++r) {
        if (r != call.row && call.cell(r, call.col) == mine) {
            RefuseDuplicate(call.ctx, call.row, call.col);
            return true;
        }
    }
    return false;
}

// The blocks held by ports that have no station number in either tenant:
// the sheet does not list them, but they count against the system's total.
// An unset count (Null, 255, -32768) holds no blocks.
int32_t unlistedBlocks606()
{
    const app::State &s = app::state();
    int32_t sum = 0;
    if (!s.ProgramDb)
        return 0;
    try {
        auto rs = s.ProgramDb->openRecordset(
            QStringLiteral("SELECT b.blocks FROM [606] b JOIN [724] p ON p.port_no = b.port_no "
                           "WHERE b.port_no <> 9999 AND p.tenant1_no = '' AND p.tenant2_no = '' "
                           "AND b.blocks NOT IN (255, -32768)"));
        for (; !rs->eof(); rs->moveNext())
            sum += rs->value(0).toInt();
    } catch (const db::DbError &) {
    }
    return sum;
}

int32_t limit606(int16_t kind)
{
    if ((kind >= 1 && kind <= 4) || (kind >= 9 && kind <= 16) || (kind >= 30 && kind <= 33)) return 150;
    if ((kind >= 5 && kind <= 8) || (kind >= 34 && kind <= 37)) return 250;
    if (kind == 17 || kind == 18) return 30;
    return 100;
}

// A member cell of a station group: the pick list of the group's type (the
// value list "601" followed by the type's id), then no member twice in the
// column from row `firstRow` on.
void pickMember(RuleCall &call, int firstRow)
{
    const int16_t type = call.itemId(call.cell(3, call.col));
    bool ok = false;
    const int16_t list = QStringLiteral("601%1").arg(type).toShort(&ok);
    if (!ok)
        return;
    ShowCellSelection(call.ctx, list, call.text, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    refuseRepeatInColumn(call, firstRow);
}

} // namespace

// 601, row 3 (the type) and the member rows from 32.
void AfterEditRule601(RuleCall &call)
{
    if (call.row == 3) {
        if (call.text == call.item(3) || call.text == call.item(4))
            call.setCell(4, call.col, call.item(10));
        return;
    }
    pickMember(call, 32);
}

bool Takes601Row4(const RuleCall &call) { return call.row == 4 && app::state().SystemKind == 38; }

// 601, row 4 on system kind 38: the unconditional forward clears the type
// and members 9 to 20.
void AfterEditRule601Row4(RuleCall &call)
{
    if (call.text != call.item(12))
        return;
    call.setCell(3, call.col, call.item(0));
    for (int r = 40; r <= 51 && r < call.grid().rows(); ++r)
        call.setCell(r, call.col, QString());
}

// 603: members below the first data row come from the value list and stand
// once per group.
void AfterEditRule603(RuleCall &call)
{
    if (call.row <= call.grid().fixedRows())
        return;
    ShowCellSelection(call.ctx, 603, call.text, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    refuseRepeatInColumn(call, 3);
}

// 606: 0 to 5 blocks a port, and all ports with the system's blocks within
// the limit of the system kind.
void AfterEditRule606(RuleCall &call)
{
    const int32_t value = numberOf(call.text);
    CheckRangeAfterEdit(call.ctx, 0, 5, value, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    const grid::SheetGrid &g = call.grid();
    int32_t sum = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row)
            sum = static_cast<int32_t>(std::lround(sum + edit::CellNumber(call.cell(r, 3))));
    sum = static_cast<int32_t>(std::lround(sum + edit::CellNumber(call.ctx.env->cboGroup.text())));
    sum += unlistedBlocks606();
    CheckRangeAfterEdit(call.ctx, 0, limit606(app::state().SystemKind) - sum, value, call.row, call.col);
}

// 608 and 609: 0 to 50 in steps of ten, all ports together at most 2000.
void AfterEditRule608(RuleCall &call)
{
    const int32_t value = numberOf(call.text);
    CheckRangeAfterEdit(call.ctx, 0, 50, value, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    if (value % 10 != 0) {
        dialogs::MsgBox(app::GetLangText(2039), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024),
                        {}, call.ctx.window);
        call.refuse();
        return;
    }
    const grid::SheetGrid &g = call.grid();
    int32_t sum = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row)
            sum = static_cast<int32_t>(std::lround(sum + edit::CellNumber(call.cell(r, 2))));
    CheckRangeAfterEdit(call.ctx, 0, 2000 - sum, value, call.row, call.col);
}

// 6011, by row: the name is at most 11 characters, the type sets the option
// as 601 does, two numbers of 0 to 250, the destination from the group list
// and the members, each once per group, from the value list of the type.
void ExtendedRule6011(RuleCall &call)
{
    switch (call.row) {
    case 2:
        AskOverLength(call, 11);
        return;
    case 3:
        if (call.text == call.item(3) || call.text == call.item(4))
            call.setCell(4, call.col, call.item(10));
        return;
    case 5:
    case 6:
        CheckRangeAfterEdit(call.ctx, 0, 250, numberOf(call.text), call.row, call.col);
        return;
    case 7:
        ShowCellSelection(call.ctx, 601, call.text, call.row, call.col);
        return;
    default:
        break;
    }
    if (call.row < 8)
        return;
    pickMember(call, 8);
}

} // namespace dravin::sheet

namespace dravin::sheet {

// 601, the second value of a group: a group of the type of item text 2 takes
// 11 to 250 there.
void SecondStage601(RuleCall &call)
{
    if (call.row != 6 || !app::state().EditAccepted)
        return;
    if (call.cell(3, call.col) == call.item(2))
        CheckRangeAfterEdit(call.ctx, 11, 250, numberOf(call.text), call.row, call.col);
}

// 604 and 605: a station stands once in a zone's column.
void SecondStage604(RuleCall &call) { refuseRepeatInColumn(call, call.grid().fixedRows()); }

} // namespace dravin::sheet
