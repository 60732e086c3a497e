// The cell rules of programs 300-399 (with 3041 and 3141): what a cleared
// cell does, which cells are editable, the station lists, the group
// selectors, the port-number ranges and the after-edit rules.  The range
// files register them with their programs.
#include "programs/mmc300_rules.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/kit/context.h"
#include "sheet/layout.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/portflags.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"
#include "platform/settings/numeric.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <optional>

namespace dravin::programs::rules300 {

using sheet::between;
using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;

namespace {

// Language text of the refusal of a station entered twice, and its title.
constexpr int16_t kTwiceText = 2036;
constexpr int16_t kTwiceTitle = 2024;
// The entry of a group selector that stands for every group.
constexpr int16_t kAllEntry = 8612;

QString tenantColumn(int16_t tenant) { return tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no"); }

void refuseTwice(RuleCall &call)
{
    dialogs::MsgBox(app::GetLangText(kTwiceText), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                    app::GetLangText(kTwiceTitle), {}, call.ctx.window);
    call.refuse();
}

int portOfRow(const RuleCall &call, int row) { return edit::CellIntegerClamped(call.cell(row, 0), -32768, 32767); }

// 301, 310: the port paired with the row's port in table 217 gets the same
// text in the same column (the first row showing that port), when the edit
// stands.
void SecondStage301(RuleCall &call)
{
    db::Database *program = app::state().ProgramDb.get();
    if (!program || !sheet::EditStands(call))
        return;
    QVariant partner;
    try {
        auto rs = program->openRecordset(QStringLiteral("SELECT * FROM [217] WHERE port_no = ?"), {portOfRow(call, call.row)});
        if (rs->eof())
            return;
        partner = rs->value(1);
    } catch (const db::DbError &) {
        return;   // no table of pairs: nothing is paired
    }
    if (partner.isNull())
        return;
    grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (portOfRow(call, r) == partner.toInt()) {
            call.setCell(r, call.col, call.rawCell(call.row, call.col));
            return;
        }
}

// 303: the number a typed station shows once taken: the sheet shows a port
// by its tenant 1 number when it has one, so a tenant 2 number of such a
// port shows as that; any other text as it is.
QString shownStation303(const QString &text)
{
    db::Database *program = app::state().ProgramDb.get();
    const QString t = text.trimmed();
    if (!program || t.isEmpty())
        return text;
    if (!program->openRecordset(QStringLiteral("SELECT port_no FROM [724] WHERE TRIM(tenant1_no) = ?"), {t})->eof())
        return text;
    auto rs = program->openRecordset(
        QStringLiteral("SELECT tenant1_no FROM [724] WHERE TRIM(tenant2_no) = ? ORDER BY rowid LIMIT 1"), {t});
    const QString first = rs->eof() ? QString() : rs->value(0).toString().trimmed();
    return first.isEmpty() ? text : first;
}

// 303: whether `text` in (row, col) is refused as a station entered twice,
// the sheet's other cells as the grid holds them.  A station stands once as
// an entry's first station (column 0) and at most four times among the
// further stations (columns 1-4), never twice in one entry.  A column is
// searched from its first row (or the edited row) to its first match, as
// the grid's search does.
bool twice303(const sheet::EditContext &ctx, int row, int col, const QString &typed)
{
    const QString text = shownStation303(typed);
    const grid::SheetGrid &g = ctx.grid();
    const auto at = [&](int r, int c) { return r == row && c == col ? text : edit::RawCell(ctx, r, c); };
    const auto firstRow = [&](int start, int c) {
        for (int r = start; r < g.rows() && c < g.cols(); ++r)
            if (at(r, c) == text)
                return r;
        return -1;
    };
    if (col == 0) {
        for (int j = 0; j <= 4; ++j) {
            const int r = firstRow(g.fixedRows(), j);
            if (r >= 0 && r != row)
                return true;
        }
        return false;
    }
    if (firstRow(g.fixedRows(), 0) >= 0)
        return true;
    for (int j = 1; j <= 4; ++j)
        if (j != col && firstRow(row, j) >= 0)
            return true;
    if (text.isEmpty())
        return false;
    int count = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == row)
            continue;
        for (int j = 1; j <= 4 && j < g.cols(); ++j)
            if (edit::Cell(ctx, r, j) == text && ++count >= 4)
                return true;
    }
    return false;
}

void SecondStage303(RuleCall &call)
{
    if (twice303(call.ctx, call.row, call.col, call.cell(call.row, call.col)))
        refuseTwice(call);
}

// 306 (partner column only) and 316 (any cell): the partner is not the row's
// own station, so the list of the one does not offer the other.
bool sameAsOther306(const sheet::EditContext &ctx, int row, int col, const QString &entry)
{
    return (col == 1 || col == 2) && entry == edit::Cell(ctx, row, col == 1 ? 2 : 1);
}

void SecondStage306(RuleCall &call)
{
    if (call.mmc == 306 && call.col != 2)
        return;
    if (call.cell(call.row, 1) == call.cell(call.row, 2))
        refuseTwice(call);
}

// 306, column 3: editable for a station whose port has one of the device
// kinds that take the setting.
void stationSetting306(const sheet::EditContext &ctx, int row, int col)
{
    if (col != 3)
        return;
    app::State &s = app::state();
    bool editable = false;
    if (s.ProgramDb) {
        auto rs = s.ProgramDb->openRecordset(
            QStringLiteral("SELECT * FROM 724 WHERE %1 = ?").arg(tenantColumn(edit::TenantIndex(ctx))),
            {edit::Cell(ctx, row, 2)});
        if (!rs->eof() && !rs->value(1).isNull()) {
            const int d = rs->value(1).toInt();
            editable = between(d, 7, 11) || in(d, {21, 23, 24, 30, 36, 43, 48}) || between(d, 103, 105) ||
                       between(d, 112, 114);
        }
    }
    sheet::SetEnteredCellEditable(ctx, editable);
}

// The value list of 315's second station by the device kind of the first
// one's port; 0 for a kind without its own list.
int16_t stationTypeListId(int d)
{
    switch (d) {
    case 0: case 1: case 22: case 26: case 27: case 35: case 42: case 53: case 109: return 3254;
    case 2: return 3150;
    case 5: case 6: case 19: case 106: return 3152;
    case 25: return 3154;
    case 28: case 39: case 52: return 3151;
    case 29: case 47: return 3155;
    case 45: case 77: case 78: return 3153;
    case 49: case 50: return 3156;
    case 51: return 3157;
    case 54: return 3158;
    case 61: return 3250;
    case 68: case 110: return 3252;
    case 69: case 111: return 3253;
    default: break;
    }
    if ((d >= 55 && d <= 60) || (d >= 73 && d <= 76))
        return 3159;
    if (d >= 62 && d <= 67)
        return 3251;
    return 0;
}

// 315: the second station's list suits the device type of the first one
// (the station of the row above, the second row's for the first row); a
// value equal to that station itself is refused with message 2038.
void ExtendedRule315(RuleCall &call)
{
    const int neighbour = call.row == 1 ? 2 : call.row - 1;
    const QString station = call.cell(neighbour, 1);
    if (station.isEmpty()) {
        sheet::ShowCellSelection(call.ctx, 315, call.text, call.row, call.col);
        return;
    }
    int16_t listId = 0;
    if (const app::State &s = app::state(); s.ProgramDb) {
        auto rs = s.ProgramDb->openRecordset(
            QStringLiteral("SELECT * FROM 724 WHERE %1 = ?").arg(tenantColumn(call.tenant)), {station});
        if (!rs->eof() && !rs->value(1).isNull())
            listId = stationTypeListId(rs->value(1).toInt());
    }
    sheet::ShowCellSelection(call.ctx, listId, call.text, call.row, call.col);
    if (app::state().EditAccepted && call.cell(call.row, call.col) == station)
        sheet::RefuseDuplicate(call.ctx, call.row, call.col);
}

// 315: its station cells go on to the extended rule.
void SecondStage315(RuleCall &call)
{
    sheet::ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

// A port-number check whose range is first to last; the text then goes on to
// the linked port.
template <int First, int Last>
bool portRange(RuleCall &call, const QString &, int16_t)
{
    ex::Range(call, First, Last);
    return true;
}

db::Database &layoutDb()
{
    if (!app::state().SheetInfoDb)
        throw db::DbError(3024, QStringLiteral("The layout database is not open."));
    return *app::state().SheetInfoDb;
}

// The listed ports of 304, 314 and 433 (the ports whose device is of the
// sheet's line kinds and that carry a station number in the tenant), up to
// the last port of the program's range; on line the flags come from the
// exchange's port list record.
void buildPortFlags(sheet::SheetEnv &env, int16_t mmc, int16_t tenant, const QString &rangeText)
{
    const int last = static_cast<int>(NumericValueRounded(rangeText, INT32_MIN, INT32_MAX));
    env.portFlags.assign(static_cast<size_t>(std::max(last, -1) + 1), app::PortFlagRow{});
    const QVector<int16_t> kinds = sheet::LineTypeKinds(mmc == 314 ? 314 : 400, false);
    const app::State &s = app::state();
    if (s.OnLine) {
        app::LoadFlagBits(env.portFlags, mmc, app::PortListRecord,
                          app::GroupFlagFieldCount(mmc, s.SystemKind, env.portFlags.size()));
        return;
    }
    if (!s.ProgramDb)
        throw db::DbError(3024, QStringLiteral("No program database is open."));
    if (kinds.isEmpty())
        return;
    // Table 724 read once for all kinds; tenant index 1 reads tenant 2's
    // numbers, any other tenant 1's.
    const std::shared_ptr<const sheet::kit::StationIndex> map = sheet::StationIndexOf(*s.ProgramDb);
    const int16_t column = tenant == 1 ? 1 : 0;
    for (int16_t k : kinds) {
        for (const sheet::kit::StationIndex::Listed &listed : map->listed(k, column)) {
            const int p = listed.port;
            if (p >= 0 && p < static_cast<int>(env.portFlags.size()))
                env.portFlags[static_cast<size_t>(p)].listed = 1;
        }
    }
}

// The selector of 304, 314 and 433: the stations excep_info lists (set up
// before), the entry for every group after them, and the listed ports.
bool groupMembersSelector(sheet::SheetEnv &env, const sheet::SheetSelection &sel)
{
    auto excep = layoutDb().openRecordset(QStringLiteral("SELECT * FROM excep_info"));
    if (!sheet::kit::FindApplicable(*excep, QStringLiteral("mmc_no = ?"), {sel.mmc_no}))
        throw db::DbError(94, QStringLiteral("Invalid use of Null (no port range for %1).").arg(sel.mmc_no));
    // The stations of the selector are those of excep_info's station kind.
    if (excep->value(1).toInt() == 1)
        env.cboGroup.addItem(app::GetLangText(kAllEntry));
    buildPortFlags(env, sel.mmc_no, sel.tenant, excep->value(2).toString());
    return true;
}

} // namespace

void AddEntryNumbers(sheet::SheetEnv &env, int first, int last)
{
    for (int n = first; n <= last; ++n)
        env.cboGroup.addItem(QString::number(n));
    env.cboGroup.addItem(app::GetLangText(kAllEntry));
}

ProgramRules Rules300()
{
    return {.cleared = sheet::PutBackCleared,
            .headerScheme = [](int16_t) { return sheet::HeaderScheme::TwoTextsPerCol; }};
}

ProgramRules Rules301() { return {.secondStage = SecondStage301, .portCheck = portRange<1, 30>}; }

ProgramRules Rules310() { return {.secondStage = SecondStage301, .portCheck = portRange<1, 8>}; }

// 303: an entry is saved only with its first station: a further station
// typed into a row without one would be dropped, so it is refused with the
// reason; an emptied first station empties the entry, as the save drops it.
ProgramRules Rules303()
{
    return {.cleared = [](RuleCall &call) {
                if (call.col != 0)
                    return false;
                for (int c = 1; c < call.grid().cols(); ++c)
                    call.setCell(call.row, c, QString());
                return true;
            },
            // The stations the sheet already holds where this cell may not
            // take them again are not offered.
            // Nor is another number of the station the cell shows (a tenant
            // 2 number of its port), which would only show it again.
            .refusesEntry = [](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
                if (col > 4)
                    return false;
                const QString shown = edit::Cell(ctx, row, col);
                if (!shown.isEmpty() && entry.trimmed() != shown && shownStation303(entry).trimmed() == shown)
                    return true;
                return twice303(ctx, row, col, entry);
            },
            // A further station emptied in a row without a first station
            // leaves a row the save drops: the user is told.
            .afterEdit = [](sheet::EditContext &ctx, int row, int col) {
                if (edit::Cell(ctx, row, col).isEmpty()) {
                    sheet::TellClearedWithoutName(ctx, row, col, 0, ctx.grid().fixedRows(), 30202);
                    return false;
                }
                return sheet::RefuseWithoutName(ctx, row, col, 0, ctx.grid().fixedRows(), 30202);
            },
            .secondStage = SecondStage303,
            // The station list is the only list of its cells.
            .selectionEntries = [](const sheet::EditContext &, QStringList &, int16_t, const QString &, int,
                                   int) -> std::optional<bool> { return false; }};
}

ProgramRules Rules305()
{
    // The code may not be emptied; the none text stands.
    return {.cleared = [](RuleCall &call) {
        if (call.cell(call.row, call.col).isEmpty())
            call.putBack();
        return true;
    }};
}

ProgramRules Rules306()
{
    return {.refineEditable = stationSetting306,
            // Clearing the partner empties its name.
            .cleared = [](RuleCall &call) {
                if (call.col != 2)
                    return false;
                call.setCell(call.row, 3, QString());
                return true;
            },
            .refusesEntry = [](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
                return col == 2 && sameAsOther306(ctx, row, col, entry);
            },
            .secondStage = SecondStage306,
            .selectionEntries = [](const sheet::EditContext &, QStringList &entries, int16_t tenant, const QString &typed,
                                   int, int col) -> std::optional<bool> {
                if (col != 2)
                    return std::nullopt;
                return sheet::FixedPortSelection(entries, tenant, typed);
            },
            .stationsArePorts = true};
}

ProgramRules Rules315() { return {.secondStage = SecondStage315, .extendedRule = ExtendedRule315}; }

ProgramRules Rules316()
{
    return {.cleared = [](RuleCall &call) {
                if (call.col != 3)
                    return false;
                call.putBack();
                return true;
            },
            .refusesEntry = sameAsOther306,
            .secondStage = SecondStage306};
}

// A flag cell's list leaves out what the cell refuses (a set flag for a port
// the group record has no bit for).
ProgramRules RulesGroupMembers()
{
    return {.cleared = sheet::PutBackCleared,
            .refusesEntry = [](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
                const auto verdict = sheet::StoreVerdictOfCell(ctx, row, col, entry);
                return verdict && verdict->refused;
            },
            .selectors = groupMembersSelector};
}

ProgramRules Rules3041()
{
    return {.selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
        const app::State &s = app::state();
        if (s.DbVersion < 133)
            AddEntryNumbers(env, 1, 400);
        else
            AddEntryNumbers(env, 1, s.SystemKind == 38 ? 20 : 300);
        return true;
    }};
}

ProgramRules Rules3141()
{
    return {.cleared = sheet::PutBackCleared, .selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
                AddEntryNumbers(env, 1, app::state().SystemKind == 38 ? 20 : 300);
                return true;
            }};
}

} // namespace dravin::programs::rules300
