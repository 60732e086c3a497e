// The cell rules of programs 700-719 (with 7091, 7092, 7131 and 7141): what
// a cleared cell does, which cells are editable, the fixed pick lists, the
// keys of key class 4 and the after-edit rules.  The range files register
// them with their programs.
#include "programs/mmc700_rules.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/grid/sheetgrid.h"

#include <QStringList>

#include <climits>
#include <memory>
#include <initializer_list>

namespace dravin::programs::rules700 {

using sheet::between;
using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;
using grid::Editable;

// The item text of a station's kind, by the device of its port.
int16_t DeviceKindItem(int device)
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

namespace {

bool runs(const RuleCall &call) { return app::state().EditAccepted && !call.text.isEmpty(); }

// The over-length question with the limit in brackets; false when refused.
bool cut(RuleCall &call, int maxLen)
{
    return sheet::AskCutToMaxLen(call.ctx, call.rawCell(call.row, call.col), maxLen, call.row, call.col, sheet::BracketedLimit(maxLen));
}

// The text of column 1 may stand in one row only and has a length limit
// of its program; a new text of 702/703 also resets the codes of its row to
// the program's first item text.  Other columns keep the edit.
void nameRule(RuleCall &call, int maxLen, bool resetsCodes)
{
    if (!runs(call) || call.col != 1 || !ex::CheckNameUnique(call) || !cut(call, maxLen) || !resetsCodes)
        return;
    const QString reset = call.item(0);
    for (int c = 2; c < call.grid().cols(); ++c)
        call.setCell(call.row, c, reset);
}

// 702, 703: names of 12 characters that reset their row's codes.
void AfterEditRule702(RuleCall &call) { nameRule(call, 12, true); }
// 709, 7091: names of 4 characters.
void AfterEditRule709(RuleCall &call) { nameRule(call, 4, false); }
// 7092: names of 14 characters.
void AfterEditRule7092(RuleCall &call) { nameRule(call, 14, false); }

// 708: a code of at most 12 characters that no other row has.
void SecondStage708(RuleCall &call)
{
    if (!runs(call) || call.col != 1 || !cut(call, 12))
        return;
    const grid::SheetGrid &g = call.grid();
    const QString code = call.cell(call.row, 1);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && call.cell(r, 1) == code) {
            sheet::RefuseDuplicate(call.ctx, call.row, call.col);
            return;
        }
}

// 714 and 7141 keep the rows with digits only, packed from the first: a row
// without digits shows no entry, every other cell empty.
void showNoEntry(RuleCall &call, int row)
{
    for (int c = 2; c < call.grid().cols(); ++c)
        call.setCell(row, c, QString());
}

void SecondStage714(RuleCall &call)
{
    if (!runs(call))
        return;
    const int col = call.col;
    if (col == 1) {
        // Digits cut to what their field keeps before they are compared
        // and moved.
        if (cut(call, 16) && sheet::AskCutToField(call.ctx, call.row, col) && ex::CheckNameUnique(call))
            ex::PlaceNameOfPackedList(call, showNoEntry);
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
        sheet::ShowCellSelection(call.ctx, 714, call.text, call.row, col);
        // A refused station leaves the row as it was: the kind beside it is
        // not read from the old station put back.
        if (!app::state().EditAccepted)
            return;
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
            call.setCell(call.row, col - 1, call.item(DeviceKindItem(ports->value(1).toInt())));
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

// 7141: the digits of column 1, cut to their field first (the user is
// asked), stand in one row only and move up to the first empty row; the
// count of column 6 is at most the number of digits.
void ExtendedRule7141(RuleCall &call)
{
    if (call.col == 1) {
        if (sheet::AskCutToField(call.ctx, call.row, call.col) && ex::CheckNameUnique(call))
            ex::PlaceNameOfPackedList(call, showNoEntry);
    } else if (call.col == 6) {
        ex::Range(call, 0, static_cast<int32_t>(call.rawCell(call.row, 1).size()));
    }
}

// 7141's second stage hands every accepted edit to its extended rule.
void SecondStage7141(RuleCall &call)
{
    if (app::state().EditAccepted)
        sheet::ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

void SecondStage718(RuleCall &call)
{
    if (!runs(call))
        return;
    if (call.col == 1)
        sheet::ShowCellSelection(call.ctx, 74, call.text, call.row, call.col);
    else if (call.col == 2)
        cut(call, 4);
}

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


// --- What a cleared cell does and which cells are editable.

void empty(RuleCall &call, int c) { call.setCell(call.row, c, QString()); }

// The cell's old text comes back; the rule has decided the cell.
bool filled(const sheet::EditContext &ctx, int row, int col) { return !edit::Cell(ctx, row, col).isEmpty(); }

// 702, 703: the name of column 1 empties the codes of its row; the codes
// themselves keep a value (keepsValue).
bool cleared702(RuleCall &call)
{
    if (call.col != 1)
        return false;
    for (int k = 2; k <= call.grid().cols() - 1; ++k)
        empty(call, k);
    return true;
}

// 707: the code empties its count; the count of a code keeps a value.
bool cleared707(RuleCall &call)
{
    if (call.col == 1)
        empty(call, 2);
    else if (call.col == 2 && !call.cell(call.row, 1).isEmpty())
        call.putBack();
    return true;
}

// 710: the digits empty their count and kind, which keep a value while the
// digits stand.
bool cleared710(RuleCall &call)
{
    if (call.col == 1) {
        empty(call, 2);
        empty(call, 3);
    } else if (call.col == 3 && !call.cell(call.row, 1).isEmpty()) {
        call.putBack();
    }
    return true;
}

// 711: an hour empties its minutes, which keep a value while the hour stands.
bool cleared711(RuleCall &call)
{
    const int c = call.col;
    if (c % 3 == 1)
        empty(call, c + 1);
    else if (c % 3 == 2 && !call.cell(call.row, c - 1).isEmpty())
        call.putBack();
    return true;
}

// 714: emptied digits drop the entry, so the row shows none; a station of
// columns 3-13 empties the class beside it.
bool cleared714(RuleCall &call)
{
    const int c = call.col;
    if (c == 1)
        showNoEntry(call, call.row);
    else if (c >= 3 && c <= 13 && c % 2 == 1)
        empty(call, c - 1);
    return true;
}

// 7141: emptied digits drop the entry, so the row shows none; column 5
// keeps its value.
bool cleared7141(RuleCall &call)
{
    if (call.col == 1)
        showNoEntry(call, call.row);
    else if (call.col == 5)
        call.putBack();
    return true;
}

} // namespace

void AddEntries(sheet::SheetEnv &env, std::initializer_list<const char *> entries)
{
    for (const char *e : entries)
        env.cboGroup.addItem(QString::fromLatin1(e));
}

QString ItemList(int16_t mmc, std::initializer_list<int16_t> ids)
{
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(mmc);
    QStringList l;
    for (int16_t id : ids)
        l << edit::ItemText(items.get(), id);
    return l.join(u'|');
}

QString ItemRange(int16_t mmc, int16_t first, int16_t last)
{
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(mmc);
    QStringList l;
    for (int16_t id = first; id <= last; ++id)
        l << edit::ItemText(items.get(), id);
    return l.join(u'|');
}

ProgramRules NeverCleared() { return sheet::kit::NeverCleared(); }

ProgramRules Rules701()
{
    // Column 2 offers the coded values of the toll feature, the others on/off.
    return {.cleared = sheet::PutBackCleared,
            .pickList = [](sheet::EditContext &ctx, int row, int col) -> std::optional<QString> {
                if (col != 2)
                    return std::nullopt;
                const int special = between(app::state().SystemKind, 30, 38) ? 248 : 240;
                if (edit::CellNumber(edit::Cell(ctx, row, 0)) == special)
                    return ItemRange(701, 10, 17);
                return ItemList(701, {0, 1});
            },
            // The feature pages; an empty table gets its default rows first.
            .selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
                AddEntries(env, {"Features", "STN Group", "TRK Group"});
                if (app::state().SystemKind != 38)
                    AddEntries(env, {"GOZRU"});
                AddEntries(env, {"Toll Type"});
                sheet::FillDefault701();
                return true;
            },
            // The tenant selector chooses a class of service.
            .tenantSelector = [](sheet::SheetEnv &env) {
                const int16_t kind = app::state().SystemKind;
                const int last = (kind <= 16 || kind >= 30) ? 30 : (kind <= 18 ? 4 : 10);
                for (int n = 1; n <= last; ++n)
                    env.cboTenant.addItem(QString::number(n));
                env.cboTenant.addItem(app::GetLangText(8612));
            }};
}

ProgramRules Rules702()
{
    return {.facts = {.ownKeys = "*XYZExyze"},
            .refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 2) sheet::SetEnteredCellEditable(ctx, filled(ctx, row, 1));
            },
            .cleared = cleared702,
            .keepsValue = [](const sheet::EditContext &, int, int col) { return col != 1; },
            .valueRule = AfterEditRule702};
}

ProgramRules Rules705()
{
    return {.facts = {.ownKeys = "#*PFCpfc[]"},
            // Column 2 also offers the station of the system's fixed port.
            .selectionEntries = [](const sheet::EditContext &, QStringList &entries, int16_t tenant,
                                   const QString &typed, int, int col) -> std::optional<bool> {
                if (col != 2)
                    return std::nullopt;
                return sheet::FixedPortSelection(entries, tenant, typed);
            }};
}

ProgramRules Rules707()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col == 2) sheet::SetEnteredCellEditable(ctx, filled(ctx, row, 1));
            },
            .cleared = cleared707,
            .secondStage = SecondStage707};
}

ProgramRules Rules708() { return {.secondStage = SecondStage708}; }

ProgramRules Rules709()
{
    // 709, 7091 and 7092 share one window; the selector switches between them.
    return {.selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
                AddEntries(env, {"PBX Access", "Special"});
                if (app::state().DbVersion >= 300)
                    AddEntries(env, {"Toll Override"});
                return true;
            },
            .valueRule = AfterEditRule709,
            .window = {.subSheets = {{709, 112}, {7091, 113}, {7092, 114}}}};
}

ProgramRules Rules7092()
{
    ProgramRules rules = Rules709();
    rules.valueRule = AfterEditRule7092;
    return rules;
}

ProgramRules Rules710()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col == 2 || col == 3) sheet::SetEnteredCellEditable(ctx, filled(ctx, row, 1));
            },
            .cleared = cleared710,
            .secondStage = SecondStage710};
}

ProgramRules Rules711()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col % 3 == 2) sheet::SetEnteredCellEditable(ctx, filled(ctx, row, col - 1));
            },
            .cleared = cleared711,
            .secondStage = SecondStage711};
}

ProgramRules Rules712()
{
    // The station columns (the odd ones) store a port and nothing else.
    return {.groupSelector = true, .secondStage = [](RuleCall &call) {
                if (call.col % 2 != 0)
                    sheet::SecondStageStations(call);
            }};
}

ProgramRules Rules713() { return {.facts = {.ownKeys = "#*Pp"}}; }

ProgramRules Rules714()
{
    return {.facts = {.ownKeys = "#*bB", .stationLead = {10000, 10001}},
            .refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 3) sheet::SetEnteredCellEditable(ctx, filled(ctx, row, 1) && !in(col, {4, 6, 8, 10, 12}));
            },
            .cleared = cleared714,
            .secondStage = SecondStage714};
}

ProgramRules Rules7141()
{
    // As on 714, the cells of a row take values once it has digits: the
    // save drops a row without them.
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 2) sheet::SetEnteredCellEditable(ctx, filled(ctx, row, 1));
            },
            .cleared = cleared7141,
            .secondStage = SecondStage7141,
            .extendedRule = ExtendedRule7141};
}

ProgramRules Rules715()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                if (row >= 25) sheet::SetEnteredCellEditable(ctx, true);
            },
            .editorKey = [](const sheet::EditContext &, int row, int, int &key, int length) {
                // The messages from row 26 on hold 9 bytes.
                if (row < 26)
                    return false;
                if (length >= 9)
                    key = 0;
                return true;
            },
            .secondStage = SecondStage715};
}

ProgramRules Rules716()
{
    // Every cell of 716 is editable; its selector decides the lists.
    return {.editable = [](const sheet::EditContext &ctx, int, int) {
                sheet::SetEnteredCellEditable(ctx, true);
                return true;
            },
            // The first column of the second selector page takes up to 4 digits;
            // the other cells take what their lists offer.
            .editorKey = [](const sheet::EditContext &ctx, int, int col, int &key, int length) {
                if (col == 1 && ctx.env->cboGroup.listIndex() == 1
                    && !(key >= '0' && key <= '9' && length < 4))
                    key = 0;
                return true;
            },
            .pickList = [](sheet::EditContext &ctx, int, int col) -> std::optional<QString> {
                const int listIndex = ctx.env->cboGroup.listIndex();
                if (listIndex == -1 || listIndex == 0)
                    return ItemList(716, {10, 11});
                if (col == 2 && listIndex == 1)
                    return ItemRange(716, 20, 23);
                if (listIndex == 3)
                    return QStringLiteral("1|2|3|4");
                return QString();
            },
            .groupSelector = true};
}

ProgramRules Rules718() { return {.secondStage = SecondStage718}; }

} // namespace dravin::programs::rules700
