// The cell rules of the 200 range: the assigned port of 222 must be a port
// of type 5 in table 221, the partners of 217 point at each other, the hour
// and minutes of 219 are set together; the cells that keep their value when
// cleared and the destination lists of 224.  The range files register them
// with their programs.
#include "programs/mmc200_rules.h"
#include "programs/mmc100_rules.h"
#include "programs/mmc800_rules.h"

#include "sheet/edit/edithooks.h"
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::programs::rules200 {

using sheet::RuleCall;
using sheet::kit::ProgramRules;

namespace {

constexpr int16_t kTitle = 2024;

void refuseWith(RuleCall &call, int16_t text)
{
    dialogs::MsgBox(app::GetLangText(text), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(kTitle),
                    {}, call.ctx.window);
    call.refuse();
}

// The station numbers, in the tenant, of the ports that table 221 gives type
// 5, in the table's order; a port without a number there is left out.
QStringList assignablePorts(int16_t tenant)
{
    QStringList out;
    db::Database *program = app::state().ProgramDb.get();
    if (!program)
        return out;
    try {
        auto ports = program->openRecordset(QStringLiteral("SELECT * FROM [724]"));
        auto typed = program->openRecordset(QStringLiteral("SELECT * FROM [221] WHERE type = 5"));
        for (; !typed->eof(); typed->moveNext()) {
            if (!ports->findFirst(QStringLiteral("port_no = ?"), {typed->value(0)}))
                continue;
            const QVariant station = ports->value(tenant == 1 ? 3 : 2);
            if (!station.isNull() && !station.toString().trimmed().isEmpty())
                out << station.toString();
        }
    } catch (const db::DbError &) {
        out.clear();   // no table of port types: nothing can be assigned
    }
    return out;
}

// 222, column 2: a station number of a type-5 port stands; any other is
// replaced by one picked from their list, or refused.  Without any type-5
// port the column takes nothing.
void AfterEditRule222(RuleCall &call)
{
    if (call.col != 2)
        return;
    const QStringList list = assignablePorts(call.tenant);
    if (list.isEmpty())
        return refuseWith(call, 2023);
    if (list.contains(call.text))
        return;
    const QString picked = sheet::OfferPickList(list, call.ctx.window);
    if (picked.isEmpty())
        return call.refuse();
    call.setCell(call.row, call.col, picked);
}

// 217: a row's partner (column 2) may not be the row's own station, nor a
// station another row already has as partner (the first row that has this
// row as partner gives it up).
bool partnerRefused217(const sheet::EditContext &ctx, int row, const QString &partner)
{
    const grid::SheetGrid &g = ctx.grid();
    const QString own = sheet::edit::Cell(ctx, row, 1);
    if (own == partner)
        return true;
    int givesUp = -1;
    for (int r = g.fixedRows(); r < g.rows() && givesUp < 0; ++r)
        if (r != row && sheet::edit::Cell(ctx, r, 2) == own)
            givesUp = r;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString other = sheet::edit::Cell(ctx, r, 2);
        if (r != row && r != givesUp && (other == partner || other == own))
            return true;
    }
    return false;
}

// 217: the partner's row gets this row as its partner, and a row that had
// this row as partner loses it.
void SecondStage217(RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    const QString own = call.cell(call.row, 1);
    const QString partner = call.cell(call.row, 2);
    if (partnerRefused217(call.ctx, call.row, partner))
        return refuseWith(call, 2036);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && call.cell(r, 2) == own) {
            call.setCell(r, 2, QString());
            break;
        }
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && call.cell(r, 1) == partner) {
            call.setCell(r, 2, own);
            return;
        }
}

// 219: a time is stored from its hour and its minutes together, so a minute
// needs its hour first, and a new hour without minutes starts them at 0.
void SecondStage219(RuleCall &call)
{
    const int c = call.col;
    // Hours in columns 1, 4, 6, ... 14, each followed by its minutes; column
    // 3 is a value of its own.
    const bool hour = c == 1 || (c >= 4 && c % 2 == 0);
    const bool minutes = c == 2 || (c >= 5 && c % 2 == 1);
    if (!app::state().EditAccepted || !(hour || minutes))
        return;
    if (hour) {
        if (call.cell(call.row, call.col + 1).isEmpty())
            call.setCell(call.row, call.col + 1, QStringLiteral("0"));
    } else if (call.cell(call.row, call.col - 1).isEmpty()) {
        refuseWith(call, 2037);
        return;
    }
    // The time is stored as four digits: both halves show the leading 0 the
    // save gives a one-digit half.
    const int h = hour ? c : c - 1;
    for (const int half : {h, h + 1}) {
        const QString t = call.cell(call.row, half);
        if (t.size() == 1)
            call.setCell(call.row, half, QStringLiteral("0") + t);
    }
}

// 217: a cleared partner's row loses its partner too.
bool cleared217(RuleCall &call)
{
    const QString old = app::state().CellOldValue;
    if (old.isEmpty())
        return true;
    const grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (call.cell(r, 1) == old) {
            call.setCell(r, 2, QString());
            return true;
        }
    }
    return true;
}

// 224, column 1: the ports of device kind 18 (or none).
std::optional<bool> ports224(const sheet::EditContext &, QStringList &entries, int16_t tenant, const QString &typed, int,
                             int col)
{
    if (col != 1)
        return std::nullopt;
    if (!app::state().ProgramDb)
        return false;
    auto rs = app::state().ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE device = 18"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString station = rs->value(tenant == 1 ? 3 : 2).toString().trimmed();
        if (station.isEmpty())
            continue;
        if (station == typed.trimmed())
            return true;
        entries << station;
    }
    return false;
}

} // namespace

ProgramRules Rules217()
{
    return {.cleared = cleared217,
            .refusesEntry = [](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
                return col == 2 && partnerRefused217(ctx, row, entry);
            },
            .secondStage = SecondStage217};
}

ProgramRules Rules219()
{
    ProgramRules rules;
    rules.cleared = [](RuleCall &call) {
        const int c = call.col;
        if (c == 0) {
            call.putBack();
            return true;
        }
        // A time with one half emptied is stored as no time: its other half
        // empties too.
        const bool hour = c == 1 || (c >= 4 && c % 2 == 0);
        const bool minutes = c == 2 || (c >= 5 && c % 2 == 1);
        if (hour || minutes)
            call.setCell(call.row, hour ? c + 1 : c - 1, QString());
        return true;
    };
    rules.secondStage = SecondStage219;
    return rules;
}

ProgramRules Rules222() { return {.valueRule = AfterEditRule222}; }

ProgramRules Rules224()
{
    // The destination column offers the none and all texts before the
    // stations; the port column stores a port or none.
    return {.facts = {.stationLead = {10000, 10001}, .portOnlyCols = {1}},
            .cleared = [](RuleCall &call) {
                // A destination cannot be left blank.
                if (call.col == 2 && call.rawCell(call.row, call.col).isEmpty())
                    call.putBack();
                return true;
            },
            // A tenant without its record gets it at the save: once edited,
            // the row shows what it stores (the none text of a blank
            // destination).
            .addedRecordRows = [](const sheet::EditContext &ctx, int) {
                return rules800::WholeSheetWithoutRecord(
                    ctx, QStringLiteral("SELECT COUNT(*) FROM \"224\" WHERE tenant_no = ?"), {sheet::edit::TenantIndex(ctx)});
            },
            .selectionEntries = ports224};
}

} // namespace dravin::programs::rules200
