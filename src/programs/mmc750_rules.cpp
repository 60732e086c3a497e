// The cell rules of programs 750-799 (with 7531): which cells are editable,
// what a cleared cell does, the lists of 763 and 7531, and the after-edit
// rules: the names and members of 759, the names of 760 and 763 and the
// rates of 761.  The after-edit rules run on an accepted, non-empty edit and
// change only the grid.  The programs without an own load and save
// registration register here.
#include "programs/mmc750_rules.h"

#include "programs/mmc500_rules.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/grid/sheetgrid.h"

namespace dravin::programs::rules750 {

using sheet::between;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
using sheet::kit::RegisterProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;

namespace {

bool runs(const RuleCall &call) { return app::state().EditAccepted && !call.text.isEmpty(); }

// The over-length question with the limit in brackets; false when refused.
bool cut(RuleCall &call, int maxLen)
{
    return sheet::AskCutToMaxLen(call.ctx, call.rawCell(call.row, call.col), maxLen, call.row, call.col,
                                 sheet::BracketedLimit(maxLen));
}

void empty(RuleCall &call, int c) { call.setCell(call.row, c, QString()); }

// Sheets shown only: no cell is editable.
ProgramRules shownOnly()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) { sheet::SetEnteredCellEditable(ctx, false); }};
}

// --- 759: a name of at most 16 characters that no other row has, kept with
// the names above it; a member cell takes a station of the list and sets
// the kind cell to its left.

// The member kind of a station by its port's device: a station group's
// pseudo-port (102) is a group (item text 32), any other a station (31).
QString type759(RuleCall &call, int device) { return call.item(device == 102 ? 32 : 31); }

// The save keeps the named rows only, packed from the first: a row left
// without a name shows no entry (no kinds or members, the codes' none
// texts, as the loader shows a missing entry).  With no name left the save
// keeps one blank entry in the first row, which shows what it stores.
void rowWithoutName759(RuleCall &call, int row)
{
    const grid::SheetGrid &g = call.grid();
    for (int c = 2; c <= 13; ++c)
        call.setCell(row, c, QString());
    for (int c = 14; c <= 17; ++c)
        call.setCell(row, c, call.item(c == 14 ? 0 : 10));
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (!call.cell(r, 1).isEmpty())
            return;
    sheet::ShowCellsAsStored(call.ctx, g.fixedRows(), g.fixedRows());
}

// A member is read under the kind to its left: after the kind changes, the
// member shows what the save stores for it under the new kind (nothing
// under the kind "None", or for a station the kind cannot hold).
void memberUnderKind759(RuleCall &call)
{
    const int member = call.col + 1;
    const QString text = call.rawCell(call.row, member);
    if (text.trimmed().isEmpty())
        return;
    const auto verdict = sheet::StoreVerdictOfCell(call.ctx, call.row, member, text);
    if (verdict && verdict->refused)
        call.setCell(call.row, member, QString());
    else if (verdict && verdict->shown != text)
        call.setCell(call.row, member, verdict->shown);
}

bool kindColumn759(int col) { return col >= 2 && col <= 12 && col % 2 == 0; }

void ExtendedRule759(RuleCall &call)
{
    if (!runs(call))
        return;
    if (call.col == 1) {
        // The name cut to what its field keeps before it is compared and
        // moved.
        if (cut(call, 16) && sheet::AskCutToField(call.ctx, call.row, call.col) && ex::CheckNameUnique(call))
            ex::PlaceNameOfPackedList(call, rowWithoutName759);
    } else if (kindColumn759(call.col)) {
        memberUnderKind759(call);
    } else if (call.col >= 3 && call.col <= 13 && call.col % 2 == 1) {
        ex::SetStationTypeText(call, 759, call.col - 1, type759);
    }
}

// --- 760: a name of column 1 carries eight codes, which keep a value.

// Column 1: a name of at most 10 characters; a new name sets the row's
// eight codes to item text 0.
void AfterEditRule760(RuleCall &call)
{
    if (!runs(call) || call.col != 1 || !cut(call, 10))
        return;
    const QString reset = call.item(0);
    for (int c = 2; c < call.grid().cols(); ++c)
        call.setCell(call.row, c, reset);
}

ProgramRules rules760()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 2 && edit::Cell(ctx, row, 1).isEmpty()) sheet::SetEnteredCellEditable(ctx, false);
            },
            .cleared = [](RuleCall &call) {
                if (between(call.col, 2, 9))
                    return sheet::PutBackCleared(call);
                if (call.col != 1)
                    return false;
                for (int k = 2; k <= 9; ++k)
                    empty(call, k);
                return true;
            },
            .valueRule = AfterEditRule760};
}

// --- 761: column 1 keeps its value.

// Column 2: the digits typed are a value in hundredths, shown with two
// decimals (5 is 0.05, 125 is 1.25; digits after the fourth are dropped).
// A text that has its point already (the text a cell shows) stands as it
// is.  Country 13 keeps the text as typed.
void SecondStage761(RuleCall &call)
{
    if (call.col != 2 || !app::state().EditAccepted || app::state().CountryCode == 13)
        return;
    const QString t = call.text;
    if (t.contains(u'.'))
        return;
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

ProgramRules rules761()
{
    return {.cleared = [](RuleCall &call) { return call.col == 1 && sheet::PutBackCleared(call); },
            .secondStage = SecondStage761};
}

// --- 763: the name of column 1 may stand in one row only.  Row 200 (and
// row 199 from database version 304) is the system's own: its columns 1-3
// take no keys.  Cleared, column 3 becomes "ALL" and column 4 "LCR".

void AfterEditRule763(RuleCall &call)
{
    if (runs(call) && call.col == 1)
        ex::CheckNameUnique(call);
}

// The station number of a port in tenant 1; "" when the port has no row.
QString stationOfPortTenant1(int port)
{
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return {};
    auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE port_no = ?"), {port});
    return rs->eof() ? QString() : rs->value(2).toString().trimmed();
}

// Column 3 offers "ALL" (before database version 304: the station of port
// 194, or the table's list without it) and the stations of ports 322-325;
// the system's rows keep the table's list.
void refinePickList763(const sheet::EditContext &ctx, int row, int col)
{
    if (col != 3)
        return;
    const app::State &s = app::state();
    grid::SheetGrid &g = ctx.grid();
    QString list;
    if (s.DbVersion >= 304 && row != 199 && row != 200) {
        list = QStringLiteral("ALL");
    } else if (s.DbVersion < 304 && row != 200) {
        const QString station194 = stationOfPortTenant1(194);
        list = station194.isEmpty() ? g.comboList() : u'|' + station194;
    } else {
        return;
    }
    for (int port = 322; port <= 325; ++port) {
        const QString station = stationOfPortTenant1(port);
        if (!station.isEmpty())
            list += u'|' + station;
    }
    g.setComboList(list);
}

ProgramRules rules763()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (row == 200 || (row == 199 && app::state().DbVersion >= 304))
                    sheet::SetEnteredCellEditable(ctx, !between(col, 1, 3));
                else
                    sheet::SetEnteredCellEditable(ctx, true);
            },
            .cleared = [](RuleCall &call) {
                const int c = call.col;
                if (c != 3 && c != 4)
                    return false;
                if (call.rawCell(call.row, c).isEmpty())
                    call.setCell(call.row, c, c == 3 ? QStringLiteral("ALL") : QStringLiteral("LCR"));
                return true;
            },
            .editorKey = [](const sheet::EditContext &, int row, int col, int &key, int) {
                if (row != 200 || !between(col, 1, 3))
                    return false;
                key = 0;
                return true;
            },
            .refinePickList = refinePickList763,
            .valueRule = AfterEditRule763,
            // The station lists lead with "LCR"; column 4 of row 200 lists
            // the kinds of line key 7632 before database version 304.
            .stationList = [](const sheet::EditContext &, int row, int col, int16_t &lineKey, QStringList &lead) {
                if (row == 200 && col == 4 && app::state().DbVersion < 304)
                    lineKey = 7632;
                lead << QStringLiteral("LCR");
            }};
}

const bool registered751 = RegisterProgramRules(751, sheet::kit::NeverCleared());
const bool registered752 = RegisterProgramRules(752, sheet::kit::NeverCleared());
const bool registered753 = RegisterProgramRules(753, sheet::kit::NeverCleared());
const bool registered754 = RegisterProgramRules(754, shownOnly());
const bool registered755 = RegisterProgramRules(755, shownOnly());
const bool registered756 = RegisterProgramRules(756, sheet::kit::NeverCleared());
const bool registered757 = RegisterProgramRules(757, sheet::kit::NeverCleared());
const bool registered760 = RegisterProgramRules(760, rules760());
const bool registered761 = RegisterProgramRules(761, rules761());
const bool registered763 = RegisterProgramRules(763, rules763());

} // namespace

ProgramRules Rules759(ProgramRules own)
{
    own.cleared = [](RuleCall &call) {
        if (kindColumn759(call.col)) {
            memberUnderKind759(call);
            return true;
        }
        if (call.col != 1)
            return false;
        rowWithoutName759(call, call.row);
        return true;
    };
    own.valueRule = rules500::ToExtendedRule;
    own.extendedRule = ExtendedRule759;
    return own;
}

// --- 7531: a cell that showed the none text when entered is not editable;
// the numbers of columns 0 and 1 pick "No" or "Yes" (none stays none).

ProgramRules Rules7531(ProgramRules own)
{
    own.editable = [](const sheet::EditContext &ctx, int, int) {
        sheet::SetEnteredCellEditable(ctx, app::state().CellOldValue != app::GetLangText(10000));
        return true;
    };
    own.pickList = [flags = std::move(own.pickList)](sheet::EditContext &ctx, int row,
                                                      int col) -> std::optional<QString> {
        if (flags)
            if (std::optional<QString> list = flags(ctx, row, col))
                return list;
        if (edit::Cell(ctx, row, col) == QLatin1String("None"))
            return QString();
        return QStringLiteral("No|Yes");
    };
    return own;
}

} // namespace dravin::programs::rules750
