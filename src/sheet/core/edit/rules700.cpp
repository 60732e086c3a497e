// After-edit rules of the 700 range: the lists whose column 1 must be unique
// (702, 703, 709, 7091, 7092), the account codes (708), the DID translation
// (714 and, on system kind 18, 7141), the messages (715) and the station
// texts (718).  They run on an accepted, non-empty edit and change only the
// grid.
#include "sheet/core/edit/cellselection.h"
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/rules.h"

#include "core/state.h"

#include <climits>

namespace dravin::sheet {

namespace {

bool runs(const RuleCall &call) { return app::state().EditAccepted && !call.text.isEmpty(); }

// The over-length question with the limit in brackets; false when refused.
bool cut(RuleCall &call, int maxLen)
{
    return AskCutToMaxLen(call.ctx, call.rawCell(call.row, call.col), maxLen, call.row, call.col, BracketedLimit(maxLen));
}

// The class text of a station's port, by its device.
int16_t classItem714(int device)
{
    switch (device) {
    case 100: return 10;
    case 101: return 9;
    case 102: return 2;
    case 103: return 3;
    case 104: case 105: return 5;
    default: return 1;
    }
}

} // namespace

// 702, 703, 709, 7091, 7092: the text of column 1 may stand in one row only,
// and has a length limit by program; a new text of 702/703 resets the codes
// of its row to the program's first item text.  Other columns keep the edit.
void AfterEditRule702(RuleCall &call)
{
    if (!runs(call) || call.col != 1 || !ex::CheckNameUnique(call))
        return;
    switch (call.mmc) {
    case 702:
    case 703: {
        if (!cut(call, 12))
            return;
        const QString reset = call.item(0);
        for (int c = 2; c < call.grid().cols(); ++c)
            call.setCell(call.row, c, reset);
        return;
    }
    case 709:
    case 7091: cut(call, 4); return;
    case 7092: cut(call, 14); return;
    default: return;
    }
}

// 708: a code of at most 12 characters that no other row has.
void SecondStage708(RuleCall &call)
{
    if (!runs(call) || call.col != 1 || !cut(call, 12))
        return;
    const grid::SheetGrid &g = call.grid();
    const QString code = call.cell(call.row, 1);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && call.cell(r, 1) == code) {
            RefuseDuplicate(call.ctx, call.row, call.col);
            return;
        }
}

void SecondStage714(RuleCall &call)
{
    if (!runs(call))
        return;
    const int col = call.col;
    if (col == 1) {
        if (cut(call, 16) && ex::CheckNameUnique(call))
            ex::MoveNameToFirstEmptyRow(call);
        return;
    }
    if (col >= 3 && col <= 13 && col % 2 == 1) {
        auto markB = [&call, col] {
            call.setCell(call.row, col, QStringLiteral("B"));
            call.setCell(call.row, col - 1, QStringLiteral("B"));
        };
        if (call.text.toUpper() == QLatin1String("B")) {
            markB();
            return;
        }
        ShowCellSelection(call.ctx, 714, call.text, call.row, col);
        const QString station = call.cell(call.row, col);
        if (station.isEmpty())
            return;
        if (station == QLatin1String("B")) {
            markB();
            return;
        }
        const db::Database *program = app::state().ProgramDb.get();
        if (!program)
            return;
        const QString column = call.tenant == 0 ? QStringLiteral("tenant1_no") : QStringLiteral("tenant2_no");
        auto ports = app::state().ProgramDb->openRecordset(
            QStringLiteral("SELECT * FROM [724] WHERE %1 = ?").arg(column), {station});
        if (!ports->eof())
            call.setCell(call.row, col - 1, call.item(classItem714(ports->value(1).toInt())));
        return;
    }
    if (col == 14) {
        cut(call, 11);
        return;
    }
    if (col == 17) {
        ex::Range(call, 0, static_cast<int32_t>(call.rawCell(call.row, 1).size()));
        return;
    }
    if (col == 18) {
        if (app::state().DbVersion >= 302)
            ex::Range(call, 0, 99);
        else
            ex::Range(call, 1, 25);
    }
}

// 715: messages from row 26 on hold at most 9 characters, the others 16.
void SecondStage715(RuleCall &call)
{
    if (runs(call))
        cut(call, call.row >= 26 ? 9 : 16);
}

// 7141: the digits of column 1 stand in one row only and move up to the
// first empty row; the count of column 6 is at most the number of digits.
void ExtendedRule7141(RuleCall &call)
{
    if (call.col == 1) {
        if (ex::CheckNameUnique(call))
            ex::MoveNameToFirstEmptyRow(call);
    } else if (call.col == 6) {
        ex::Range(call, 0, static_cast<int32_t>(call.rawCell(call.row, 1).size()));
    }
}

// 7141's second stage hands every accepted edit to its extended rule.
void SecondStage7141(RuleCall &call)
{
    if (app::state().EditAccepted)
        ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

void SecondStage718(RuleCall &call)
{
    if (!runs(call))
        return;
    if (call.col == 1)
        ShowCellSelection(call.ctx, 74, call.text, call.row, call.col);
    else if (call.col == 2)
        cut(call, 4);
}

} // namespace dravin::sheet

namespace dravin::sheet {

// 707, the code of an entry: unique among the entries; a new code starts with
// the count 1.
void SecondStage707(RuleCall &call)
{
    if (call.col != 1 || !app::state().EditAccepted)
        return;
    if (ex::CheckNameUnique(call))
        call.setCell(call.row, 2, QStringLiteral("1"));
}

// 710: the digits of column 1 are unique and set the count of column 2 to
// their length and column 3 to 1; column 2 is at least that length.
void SecondStage710(RuleCall &call)
{
    const int digits = static_cast<int>(call.cell(call.row, 1).size());
    if (call.col == 1) {
        if (!ex::CheckNameUnique(call))
            return;
        call.setCell(call.row, 2, QString::number(digits));
        call.setCell(call.row, 3, QStringLiteral("1"));
        return;
    }
    if (call.col != 2 || !app::state().EditAccepted)
        return;
    const int32_t maximum =
        call.ruleCode == 2 ? edit::CellIntegerClamped(call.ruleParameter.mid(4, 4), INT32_MIN, INT32_MAX) : 0;
    ex::Range(call, static_cast<int16_t>(digits), maximum);
}

// 711: a new hour (columns 1, 4, 7, ...) starts its minutes at 0.
void SecondStage711(RuleCall &call)
{
    if (call.col % 3 == 1 && app::state().EditAccepted)
        call.setCell(call.row, call.col + 1, QStringLiteral("0"));
}

// 761, column 2: the digits typed are a value in hundredths, shown with two
// decimals (5 is 0.05, 125 is 1.25; digits after the fourth are dropped).
// Country 13 keeps the text as typed.
void SecondStage761(RuleCall &call)
{
    if (call.col != 2 || !app::state().EditAccepted || app::state().CountryCode == 13)
        return;
    const QString t = call.text;
    QString shown;
    switch (t.size()) {
    case 1: shown = QStringLiteral("0.0") + t; break;
    case 2: shown = QStringLiteral("0.") + t; break;
    case 3: shown = t.left(1) + u'.' + t.mid(1, 2); break;
    default: shown = t.left(2) + u'.' + t.mid(2, 2); break;
    }
    call.setCell(call.row, call.col, shown);
    call.text = shown;
}

} // namespace dravin::sheet
