// After-edit rules of the 750 range: the names and members of 759 and the
// names of 760, the names of 763 and the rates of 761.  They run on an accepted, non-empty edit and change only the
// grid.
#include "sheet/edit/checks.h"
#include "sheet/edit/rules.h"

#include "core/state.h"

namespace dravin::sheet {

namespace {

bool runs(const RuleCall &call) { return app::state().EditAccepted && !call.text.isEmpty(); }

// The over-length question with the limit in brackets; false when refused.
bool cut(RuleCall &call, int maxLen)
{
    return AskCutToMaxLen(call.ctx, call.rawCell(call.row, call.col), maxLen, call.row, call.col, BracketedLimit(maxLen));
}

// The member kind of a station by its port's device: a station group's
// pseudo-port (102) is a group (item text 32), any other a station (31).
QString type759(RuleCall &call, int device) { return call.item(device == 102 ? 32 : 31); }

} // namespace

// 759: a name of at most 16 characters that no other row has, kept with the
// names above it; a member cell takes a station of the list and sets the
// kind cell to its left.
void ExtendedRule759(RuleCall &call)
{
    if (!runs(call))
        return;
    if (call.col == 1) {
        if (cut(call, 16) && ex::CheckNameUnique(call))
            ex::MoveNameToFirstEmptyRow(call);
    } else if (call.col >= 3 && call.col <= 13 && call.col % 2 == 1) {
        ex::SetStationTypeText(call, 759, call.col - 1, type759);
    }
}

// 760, column 1: a name of at most 10 characters; a new name sets the row's
// eight codes to item text 0.
void AfterEditRule760(RuleCall &call)
{
    if (!runs(call) || call.col != 1 || !cut(call, 10))
        return;
    const QString reset = call.item(0);
    for (int c = 2; c < call.grid().cols(); ++c)
        call.setCell(call.row, c, reset);
}

// 763: the name of column 1 may stand in one row only.
void AfterEditRule763(RuleCall &call)
{
    if (runs(call) && call.col == 1)
        ex::CheckNameUnique(call);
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
