// The cell rules of programs 730-749: which cells are editable, what a
// cleared cell does, the keys of key class 4, the header schemes of 733 and
// 734, the group lists of 743 and the port rows of 735 and 741.  The
// programs without an own load and save registration register here.
#include "programs/mmc730_rules.h"

#include "programs/mmc500_rules.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/context.h"
#include "sheet/layout.h"
#include "sheet/portrows.h"

#include "core/state.h"
#include "core/storednumber.h"
#include "platform/grid/sheetgrid.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

namespace dravin::programs::rules730 {

using sheet::RuleCall;
using sheet::kit::ProgramRules;
using sheet::kit::RegisterProgramRules;
namespace edit = sheet::edit;

namespace {

void empty(RuleCall &call, int c) { call.setCell(call.row, c, QString()); }

// Whether the row's column 1 (its name or number) holds a value.
bool filled(const sheet::EditContext &ctx, int row) { return !edit::Cell(ctx, row, 1).isEmpty(); }

// --- 730: the name of column 1 carries the code of column 2.

ProgramRules rules730()
{
    return {.facts = {.ownKeys = "*XYZExyze"},
            .refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col == 2) sheet::SetEnteredCellEditable(ctx, filled(ctx, row));
            },
            .cleared = [](RuleCall &call) {
                if (call.col != 1)
                    return false;
                empty(call, 2);
                return true;
            }};
}

// --- 734: the header captions of its own scheme.

ProgramRules rules734()
{
    return {.headerScheme = [](int16_t) { return sheet::HeaderScheme::Scheme734; }};
}

// The station groups of the site: the first pseudo-port, the program
// database and the group table; nullopt where the system kind has no groups
// or no database is open.
struct Groups {
    int16_t base;
    db::Database &program;
    QString table;
};

std::optional<Groups> groupsOfSite()
{
    const app::State &s = app::state();
    const int16_t base = sheet::GroupPortBase(s.SystemKind);
    if (base < 0 || !s.ProgramDb)
        return std::nullopt;
    return Groups{base, *s.ProgramDb, sheet::GroupTable(s.SystemKind)};
}

// --- 735: after its ports the station groups of type 3 of the tenant, each
// by its pseudo-port and that port's station number.

void groupRows735(int16_t tenant, const sheet::kit::StationIndex *read, std::vector<sheet::kit::PortRow> &rows)
{
    const std::optional<Groups> site = groupsOfSite();
    if (!site)
        return;
    const int16_t base = site->base;
    std::unique_ptr<db::Recordset> types;
    sheet::kit::Try([&] {
        types = site->program.openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ? AND type = 3").arg(site->table), {tenant});
    });
    if (!types)
        return;
    // The map the ports were listed from; read here when it was not.
    std::shared_ptr<const sheet::kit::StationIndex> own;
    const sheet::kit::StationIndex *stations = read;
    if (!stations) {
        sheet::kit::Try([&] { own = sheet::kit::StationsOf(site->program); });
        stations = own.get();
    }
    for (; !types->eof(); types->moveNext()) {
        sheet::kit::Try([&] {
            // A group number whose pseudo-port is past 16 bits has no port
            // and no row.
            const auto port = (StoredNumber(types->value(1)) + base).to<int16_t>();
            // A pseudo-port that already has a row (a port of the list, or
            // a group listed twice) gets no second one: both rows would
            // stand for one record, and the save would store the last.
            if (port && std::none_of(rows.begin(), rows.end(),
                                     [&](const sheet::kit::PortRow &r) { return r.port == *port; }))
                rows.push_back({*port, stations ? stations->stationOf(*port, tenant) : QString(), {}, {}});
        });
    }
}

// --- 741: a station group of the tenant of type 4 has no row.

void dropTypeFourGroups741(int16_t tenant, const sheet::kit::StationIndex *, std::vector<sheet::kit::PortRow> &rows)
{
    const std::optional<Groups> site = groupsOfSite();
    if (!site)
        return;
    const int16_t base = site->base;
    std::unique_ptr<db::Recordset> groups;
    sheet::kit::Try([&] { groups = site->program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(site->table)); });
    auto typeFourGroup = [&](int port) {
        bool skip = false;
        sheet::kit::Try([&] {
            if (!groups || port < base)
                return;
            const int grp = (port - base) & 0xFF;
            if (groups->findFirst(QStringLiteral("tenant_no = ? AND grp_no = ?"), {tenant, grp}))
                skip = groups->value(2).toInt() == 4;
        });
        return skip;
    };
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const sheet::kit::PortRow &r) { return typeFourGroup(r.port); }),
               rows.end());
}

// --- 743: column 4 keeps its value; columns 2 and 3 take the stations of
// two lists, column 3 also the station groups of one type.

ProgramRules rules743()
{
    return {.cleared = [](RuleCall &call) { return call.col == 4 && sheet::PutBackCleared(call); },
            .portCheck = [](RuleCall &call, const QString &, int16_t) {
                if (call.col == 2)
                    sheet::ShowCellSelection(call.ctx, 7431, call.text, call.row, call.col);
                else if (call.col == 3)
                    sheet::ShowCellSelection(call.ctx, 7432, call.text, call.row, call.col);
                return true;
            },
            .selectionEntries = [](const sheet::EditContext &, QStringList &entries, int16_t tenant,
                                   const QString &typed, int, int col) -> std::optional<bool> {
                if (col != 3)
                    return std::nullopt;
                return sheet::GroupStationSelection(entries, tenant, {app::state().SystemKind == 38 ? 2 : 4}, typed);
            }};
}

const bool registered730 = RegisterProgramRules(730, rules730());
const bool registered731 = RegisterProgramRules(731, sheet::kit::NeverCleared());
const bool registered734 = RegisterProgramRules(734, rules734());
const bool registered735 = RegisterProgramRules(735, {.portRows = groupRows735});
const bool registered740 = RegisterProgramRules(740, sheet::kit::NeverCleared());
const bool registered741 = RegisterProgramRules(741, {.cleared = sheet::PutBackCleared, .portRows = dropTypeFourGroups741});
const bool registered743 = RegisterProgramRules(743, rules743());
const bool registered744 = RegisterProgramRules(744, sheet::kit::NeverCleared());
const bool registered746 = RegisterProgramRules(746, sheet::kit::NeverCleared());
const bool registered749 = RegisterProgramRules(749, sheet::kit::NeverCleared());

} // namespace

// --- 732: the name of column 1 carries the member of columns 2 and 3.

ProgramRules Rules732(ProgramRules own)
{
    own.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
        if (col == 2 || col == 3) sheet::SetEnteredCellEditable(ctx, filled(ctx, row));
    };
    own.cleared = [](RuleCall &call) {
        if (call.col != 1 && call.col != 2)
            return false;
        empty(call, 2);
        empty(call, 3);
        return true;
    };
    own.groupSelector = true;
    own.valueRule = rules500::ToExtendedRule;
    return own;
}

// --- 737: no cell may be emptied.

ProgramRules Rules737(ProgramRules own)
{
    own.cleared = sheet::PutBackCleared;
    return own;
}

// --- 733: column 22 keeps its value; a target kind (columns 10, 13, 16, 19)
// empties itself and its target; the columns from 25 on are editable.

ProgramRules Rules733(ProgramRules own)
{
    own.refineEditable = [](const sheet::EditContext &ctx, int, int col) {
        if (col >= 25) sheet::SetEnteredCellEditable(ctx, true);
    };
    own.cleared = [](RuleCall &call) {
        const int c = call.col;
        if (c == 22)
            return sheet::PutBackCleared(call);
        if (c != 10 && c != 13 && c != 16 && c != 19)
            return false;
        empty(call, c);
        empty(call, c + 1);
        return true;
    };
    own.valueRule = rules500::ToExtendedRule;
    own.headerScheme = [](int16_t) { return sheet::HeaderScheme::Scheme733; };
    return own;
}

} // namespace dravin::programs::rules730
