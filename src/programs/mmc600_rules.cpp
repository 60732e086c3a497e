// The cell rules of programs 600-699 (with 6000 and 6011): the member lists
// of the station groups (601, 6011) and trunk groups (603, 615) hold each
// station once, the speed-dial blocks (606) and the per-port values (608,
// 609) stay within their totals, the assignments of 611 and 612 within their
// limit; which cells keep their value when cleared, which are editable, the
// keys of the member rows.  The range files register them with their
// programs.
#include "programs/mmc500_rules.h"
#include "programs/mmc700_rules.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/layout.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"
#include "platform/settings/numeric.h"

#include <cmath>
#include <initializer_list>

namespace dravin::programs::rules600 {

using rules500::ToExtendedRule;
using rules700::ItemList;
using rules700::ItemRange;
using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;
using grid::Editable;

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
            sheet::RefuseDuplicate(call.ctx, call.row, call.col);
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
    sheet::ShowCellSelection(call.ctx, list, call.text, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    refuseRepeatInColumn(call, firstRow);
}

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

// 601: the type row, the members and the forward row of kind 38 have their
// rules; the other rows follow the AfterEdit table.
void valueRule601(RuleCall &call)
{
    if (call.row == 3 || call.row >= 32)
        AfterEditRule601(call);
    else if (call.row == 4 && app::state().SystemKind == 38)
        AfterEditRule601Row4(call);
    else
        sheet::ApplyAfterEditTable(call);
}

// 601, the second value of a group: a group of the type of item text 2 takes
// 11 to 250 there.
void SecondStage601(RuleCall &call)
{
    if (call.row != 6 || !app::state().EditAccepted)
        return;
    if (call.cell(3, call.col) == call.item(2))
        sheet::CheckRangeAfterEdit(call.ctx, 11, 250, numberOf(call.text), call.row, call.col);
}

// 601 on system kind 38: the members 9 to 20 of a group whose forward is
// unconditional stay empty.
bool unconditional601(const sheet::EditContext &ctx, int row, int col)
{
    return row >= 40 && app::state().SystemKind == 38 && edit::Cell(ctx, 4, col) == QLatin1String("Uncondition");
}

// 601, 603, 615: the member rows from 26 take a dial code of at most four
// digits, '*' or '#'.
bool memberKey(const sheet::EditContext &ctx, int row, int col, int &key, int length)
{
    if (row < 26)
        return false;
    if (!(key == '*' || key == '#' || (key >= '0' && key <= '9' && length < 5)))
        key = 0;
    if (ctx.mmc == 601 && unconditional601(ctx, row, col))
        key = 0;
    return true;
}

// 601: the lists of the type row (by the group's number), the option row
// (by the type) and the rows 9 to 12; the other rows have none.
std::optional<QString> tableList601(const sheet::EditContext &ctx, int, const QString &, int row, int col)
{
    if (row == 3)
        return edit::CellNumber(edit::Cell(ctx, 0, col)) == 0 ? ItemList(601, {0, 5}) : ItemRange(601, 0, 6);
    if (row == 4) {
        const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(601);
        auto t = [&](int16_t id) { return edit::ItemText(items.get(), id); };
        const QString c3 = edit::Cell(ctx, 3, col);
        const bool two = c3 == t(1) || c3 == t(3) || c3 == t(4) || c3 == t(6) ||
                         (c3 == t(2) && app::state().CountryCode == 1);
        return two ? ItemList(601, {10, 11}) : ItemRange(601, 10, 12);
    }
    if (row >= 9 && row <= 12)
        return ItemList(601, {20, 21});
    return QString();
}

// 603, 615: the member rows from 25 are editable.
void membersEditable(const sheet::EditContext &ctx, int row, int)
{
    if (row >= 25)
        ctx.grid().setEditable(Editable::KeyboardMouse);
}

// 603: the members (rows 3 on) come from the value list and stand once per
// group.  The rows above them, the group's station and its code (an item
// text of its own list), take no member.
void AfterEditRule603(RuleCall &call)
{
    if (call.row < 3)
        return;
    sheet::ShowCellSelection(call.ctx, 603, call.text, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    refuseRepeatInColumn(call, 3);
}

// 604 and 605: a station stands once in a zone's column.
void SecondStage604(RuleCall &call) { refuseRepeatInColumn(call, call.grid().fixedRows()); }

// 606: 0 to 5 blocks a port, and all ports with the system's blocks within
// the limit of the system kind.
void AfterEditRule606(RuleCall &call)
{
    const int32_t value = numberOf(call.text);
    sheet::CheckRangeAfterEdit(call.ctx, 0, 5, value, call.row, call.col);
    if (!app::state().EditAccepted)
        return;
    const grid::SheetGrid &g = call.grid();
    int32_t sum = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row)
            sum = static_cast<int32_t>(std::lround(sum + edit::CellNumber(call.cell(r, 3))));
    sum = static_cast<int32_t>(std::lround(sum + edit::CellNumber(call.ctx.env->cboGroup.text())));
    sum += unlistedBlocks606();
    sheet::CheckRangeAfterEdit(call.ctx, 0, limit606(app::state().SystemKind) - sum, value, call.row, call.col);
}

QString type607(RuleCall &call, int device) { return call.item(device == 102 ? 2 : 1); }

QString prefix607(RuleCall &call, const QString &station)
{
    return station.startsWith(u'P') ? call.item(6) : QString();
}

// 607, by column: the ranges of the numbers, the station or P-code of
// column 7 with its type in column 6, a new kind of destination empties the
// destination, a new time kind empties its two values.
void ExtendedRule607(RuleCall &call)
{
    switch (call.col) {
    case 2: case 3: ex::Range(call, 1, 64); break;
    case 4: case 9: ex::Range(call, 0, 99); break;
    case 5: ex::Range(call, 0, 9); break;
    case 6:
        // The destination beside is read by its kind: under another kind
        // its text names another thing (a station is no P-code, a port's
        // station no group), so it is emptied rather than saved as what the
        // new kind would make of it.
        if (call.text != app::state().CellOldValue.trimmed() && !call.cell(call.row, 7).isEmpty()
            && sheet::EditStands(call))
            call.setCell(call.row, 7, QString());
        break;
    case 7:
        if (call.text.startsWith(u'p', Qt::CaseInsensitive))
            ex::EnterPCode(call, 6);
        else
            ex::SetStationTypeText(call, 607, 6, type607, prefix607);
        break;
    case 8: case 10: ex::Range(call, 0, 250); break;
    case 14: case 17:
        call.setCell(call.row, call.col + 1, QString());
        call.setCell(call.row, call.col + 2, QString());
        break;
    case 15: case 18: ex::Range(call, 0, 23); break;
    case 16: case 19: ex::Range(call, 0, 59); break;
    default: break;
    }
}

// 607: the kinds keep their value (kinds607); clearing a station empties its
// type, and one of the two values of a time empties the other.
bool kinds607(const sheet::EditContext &, int, int col) { return in(col, {11, 12, 14, 17}); }
bool cleared607(RuleCall &call)
{
    const int c = call.col;
    if (c == 6) { call.setCell(call.row, 7, QString()); return true; }
    if (c == 15 || c == 18) { call.setCell(call.row, c + 1, QString()); return true; }
    if (c == 16 || c == 19) { call.setCell(call.row, c - 1, QString()); return true; }
    return false;
}

// 607: the hour of a time needs the kind of item 21 before it; the minute
// without an hour needs the kind of item 22.
void refineEditable607(const sheet::EditContext &ctx, int row, int col)
{
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(ctx.mmc);
    auto C = [&](int c) { return edit::Cell(ctx, row, c); };
    auto set = [&](bool editable) { ctx.grid().setEditable(editable ? Editable::KeyboardMouse : Editable::None); };
    if ((col == 15 || col == 18) && C(col - 1) != edit::ItemText(items.get(), 21))
        set(false);
    if ((col == 16 || col == 19) && C(col - 1).isEmpty())
        set(C(col - 2) == edit::ItemText(items.get(), 22));
}

// 608 and 609: 0 to 50 in steps of ten, all ports together at most 2000.
void AfterEditRule608(RuleCall &call)
{
    const int32_t value = numberOf(call.text);
    sheet::CheckRangeAfterEdit(call.ctx, 0, 50, value, call.row, call.col);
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
    sheet::CheckRangeAfterEdit(call.ctx, 0, 2000 - sum, value, call.row, call.col);
}

// 6011, by row: the name is at most 11 characters, the type sets the option
// as 601 does, two numbers of 0 to 250, the destination from the group list
// and the members, each once per group, from the value list of the type.
void ExtendedRule6011(RuleCall &call)
{
    switch (call.row) {
    case 2:
        sheet::AskOverLength(call, 11);
        return;
    case 3:
        if (call.text == call.item(3) || call.text == call.item(4))
            call.setCell(4, call.col, call.item(10));
        return;
    case 5:
    case 6:
        sheet::CheckRangeAfterEdit(call.ctx, 0, 250, numberOf(call.text), call.row, call.col);
        return;
    case 7:
        sheet::ShowCellSelection(call.ctx, 601, call.text, call.row, call.col);
        return;
    default:
        break;
    }
    if (call.row < 8)
        return;
    pickMember(call, 8);
}

// 611, 612: at most 100 stations hold the assignment of item 1.  Once 100
// other rows hold it, every edit of the sheet is refused.
void AfterEditRule611(RuleCall &call)
{
    const QString assigned = call.item(1);
    const grid::SheetGrid &g = call.grid();
    int others = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && call.cell(r, 2) == assigned)
            ++others;
    if (others < 100)
        return;
    dialogs::MsgBox(QStringLiteral("You can assign max 100 about the [ ") + assigned + QStringLiteral(" ]"),
                    dialogs::Icon::None, dialogs::Buttons::Ok, {}, {}, call.ctx.window);
    call.refuse();
}

// 614: the number's range follows the database version, the system kind and
// the row set chosen in the group selector.
void AfterEditRule614(RuleCall &call)
{
    const app::State &s = app::state();
    int16_t minimum = 1;
    int32_t maximum = 400;
    if (s.DbVersion < 133) {
        minimum = 1;
        maximum = 400;
    } else if (s.SystemKind == 38) {
        minimum = call.group == 0 ? 1 : 21;
        maximum = call.group == 0 ? 20 : 40;
    } else {
        minimum = call.group == 0 ? 1 : 301;
        maximum = call.group == 0 ? 300 : 500;
    }
    sheet::CheckRangeOfText(call.ctx, minimum, maximum, call.text, call.row, call.col);
}

// 615, member rows (row 2 on; the kind in row 1 stands as typed): a station
// of the column's list, not already a member of the group; an accepted
// member moves up to the first empty row above it.
void AfterEditRule615(RuleCall &call)
{
    if (call.row < 2)
        return;
    sheet::ShowCellSelection(call.ctx, call.col == 7 || call.col == 8 ? 6150 : 615, call.text, call.row, call.col);
    const grid::SheetGrid &g = call.grid();
    const QString typed = call.cell(call.row, call.col);
    for (int r = 2; r < g.rows() && !typed.isEmpty(); ++r) {
        if (r != call.row && call.cell(r, call.col) == typed) {
            sheet::RefuseDuplicate(call.ctx, call.row, call.col);
            break;
        }
    }
    if (!app::state().EditAccepted || call.row < 3)
        return;
    for (int r = 2; r < call.row; ++r) {
        if (call.cell(r, call.col).isEmpty()) {
            call.setCell(r, call.col, typed);
            call.setCell(call.row, call.col, QString());
            return;
        }
    }
}

// The kind row of 615 and 6000 keeps its value.
bool kindRow(const sheet::EditContext &, int row, int) { return row == 1; }

} // namespace

ProgramRules Rules600() { return {.secondStage = sheet::SecondStageStations}; }

ProgramRules Rules6000() { return {.keepsValue = kindRow}; }

ProgramRules Rules601()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (row >= 32)
                    ctx.grid().setEditable(Editable::KeyboardMouse);
                if (unconditional601(ctx, row, col))
                    ctx.grid().setEditable(Editable::None);
            },
            .keepsValue = [](const sheet::EditContext &, int row, int) { return in(row, {3, 4, 9, 10, 11, 12}); },
            .editorKey = memberKey,
            .tableList = tableList601,
            .valueRule = valueRule601,
            .secondStage = SecondStage601,
            .fixedRowHeightMin = 0};
}

ProgramRules Rules6011()
{
    // The type offers option 4 in the groups of kind 3 only; the option row
    // offers item 12 after the type of item 0 only.
    return {.keepsValue = [](const sheet::EditContext &, int row, int) { return row == 3 || row == 4; },
            .pickList = [](sheet::EditContext &ctx, int row, int col) -> std::optional<QString> {
                if (row == 3)
                    return edit::CellNumber(edit::Cell(ctx, 0, col)) == 3 ? ItemList(6011, {0, 1, 4})
                                                                         : ItemList(6011, {0, 1});
                if (row == 4)
                    return edit::Cell(ctx, 3, col) == ItemList(6011, {0}) ? ItemList(6011, {10, 11, 12})
                                                                          : ItemList(6011, {10, 11});
                return QString();
            },
            .valueRule = ToExtendedRule,
            .extendedRule = ExtendedRule6011};
}

ProgramRules Rules603()
{
    return {.refineEditable = membersEditable,
            .keepsValue = [](const sheet::EditContext &, int row, int) { return row == 2; },
            .editorKey = memberKey,
            .valueRule = AfterEditRule603,
            .fixedRowHeightMin = 0};
}

ProgramRules Rules604() { return {.secondStage = SecondStage604}; }

int CapacityOf606(int16_t k)
{
    if ((k >= 1 && k <= 4) || (k >= 9 && k <= 16) || (k >= 30 && k <= 33))
        return 150;
    if ((k >= 5 && k <= 8) || (k >= 34 && k <= 37))
        return 250;
    if (k == 17 || k == 18)
        return 30;
    return 100;
}

namespace {

// A station number column of table 724 that holds no number.
bool noStation(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The group selector's position is a count that must fit the system's
// maximum together with the counts already given out: those on the sheet
// (column 3) and those of the file's ports without a station.
int64_t groupCapacity606(const grid::SheetGrid &grid)
{
    app::State &s = app::state();
    double used = 0;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r)
        if (grid.cols() > 3)
            used += NumericValue(grid.textMatrix(r, 3));
    if (s.ProgramDb) {
        try {
            auto counts = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [606]"));
            auto ports = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [724]"));
            for (; !counts->eof(); counts->moveNext()) {
                const QVariant port = counts->value(0);
                if (port.isNull() || port.toInt() == 9999)
                    continue;
                if (ports->findFirst(QStringLiteral("port_no = ?"), {port.toInt()}) && noStation(ports->value(2))
                    && noStation(ports->value(3)))
                    used += NumericValue(counts->value(1).toString());
            }
        } catch (const db::DbError &) {
        }
    }
    return CapacityOf606(s.SystemKind) - static_cast<int64_t>(used);
}

} // namespace

ProgramRules Rules606()
{
    return {.groupSelector = true,
            .valueRule = AfterEditRule606,
            // Each port's row shows its device code in column 2.
            .portRows = [](int16_t, const sheet::kit::StationIndex *, std::vector<sheet::kit::PortRow> &rows) {
                for (sheet::kit::PortRow &r : rows)
                    r.further = {r.device.isNull() ? QString() : QString::number(r.device.toInt())};
            },
            .window = {.noCut = true,
                       .noCopy = true,
                       .noPaste = true,
                       // The sheet's address takes the count the selector shows.
                       .afterBuild = [](sheet::SheetEnv &env) { env.lblIndex2 = env.cboGroup.text().trimmed(); },
                       .groupCapacity = groupCapacity606}};
}

ProgramRules Rules607()
{
    ProgramRules r{.refineEditable = refineEditable607,
                   .cleared = cleared607,
                   .keepsValue = kinds607,
                   .valueRule = ToExtendedRule,
                   .extendedRule = ExtendedRule607,
                   .headerScheme = [](int16_t) { return sheet::HeaderScheme::TwoRows; }};
    r.facts.ownKeys = "#*pP";
    r.facts.stationLead = {10000, 10001};
    return r;
}

ProgramRules Rules608() { return {.valueRule = AfterEditRule608, .window = {.noCut = true, .noCopy = true, .noPaste = true}}; }

ProgramRules Rules611() { return {.cleared = sheet::PutBackCleared, .valueRule = AfterEditRule611, .window = {.noCut = true, .noCopy = true, .noPaste = true}}; }

ProgramRules Rules614()
{
    // The selector chooses between the two number sets.
    return {.selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
                env.cboGroup.addItem(app::GetLangText(9000));
                env.cboGroup.addItem(app::GetLangText(8516));
                return true;
            },
            .valueRule = AfterEditRule614};
}

ProgramRules Rules615()
{
    return {.refineEditable = membersEditable,
            .keepsValue = kindRow,
            .editorKey = memberKey,
            .valueRule = AfterEditRule615,
            .headerScheme = [](int16_t dbVersion) {
                return dbVersion >= 200 ? sheet::HeaderScheme::Scheme615 : sheet::HeaderScheme::General;
            }};
}

} // namespace dravin::programs::rules600
