#include "sheet/edit/cellselection.h"
#include "core/declaredcolumns.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"
#include "sheet/portrows.h"
#include "sheet/selectors.h"
#include "sheet/kit/cellrules.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/portmap_lookup.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <functional>

namespace dravin::sheet {

namespace edit {

// The pseudo-port of feature 2.
int16_t FixedListPort(int16_t k)
{
    const std::optional<int> base = app::FeaturePortBase(k);
    return base ? static_cast<int16_t>(*base + 2) : int16_t(-1);
}

} // namespace edit

namespace {

using app::state;

QString stationColumn(int16_t tenant) { return tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no"); }

// The station number of a port in the tenant, trimmed; "" when the port has
// no row or no number there.
QString stationOfPort(int port, int16_t tenant)
{
    if (!state().ProgramDb)
        return {};
    auto rs = state().ProgramDb->openRecordset(
        app::DeclaredSelect(*state().ProgramDb, QStringLiteral("724")) + QStringLiteral(" WHERE port_no = ?"), {port});
    if (rs->eof())
        return {};
    return rs->value(tenant == 1 ? 3 : 2).toString().trimmed();
}

// Offers the station of `port` in the tenant: true when it is the typed
// text, else it joins the entries (a port without a number adds nothing).
bool offerStationOfPort(QStringList &entries, int port, int16_t tenant, const QString &typed)
{
    const QString station = stationOfPort(port, tenant);
    if (station.isEmpty())
        return false;
    if (station == typed)
        return true;
    entries << station;
    return false;
}

// The pick list of one call: entries gathered so far, and the tenant whose
// station numbers stand for the ports (the tenant of the list, unless the
// cell shows every port by its tenant-1 number).
struct Gather {
    QStringList entries;
    int16_t shown = -1;
    // Every entry is wanted: no text is checked against them.
    bool all = false;
    int16_t numbersOf(int16_t tenant) const { return shown >= 0 ? shown : tenant; }
};

QStringList pCodes()
{
    QStringList l;
    for (int i = 1; i <= 12; ++i)
        l << (i < 10 ? QStringLiteral("P0%1").arg(i) : QStringLiteral("P%1").arg(i));
    return l;
}

// Stations of the tenant's station groups of the given types; true when the
// typed text is one of them.
bool groupStations(Gather &g, int16_t tenant, const QVector<int> &types, const QString &typed)
{
    app::State &s = state();
    const int16_t base = GroupPortBase(s.SystemKind);
    if (base < 0 || !s.ProgramDb)
        return false;
    const QString table = (s.SystemKind == 17 || s.SystemKind == 18) ? QStringLiteral("6011") : QStringLiteral("601");
    QStringList typeTerms;
    QVariantList params{tenant};
    for (int t : types) {
        typeTerms << QStringLiteral("type = ?");
        params << t;
    }
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ? AND (%2)")
                                            .arg(db::Database::quoteName(table), typeTerms.join(QLatin1String(" OR "))),
                                        params);
    } catch (const db::DbError &) {
        return false;   // no group table: no groups
    }
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QVariant grp = rs->value(1);
        if (grp.isNull())
            continue;
        // A group number whose pseudo-port is past 32 bits has no station.
        const auto port = (StoredNumber(grp) + base).to<int>();
        if (port && offerStationOfPort(g.entries, *port, g.numbersOf(tenant), typed))
            return true;
    }
    return false;
}

// Station numbers of the ports of the LineType kinds of `listId`.
bool kindStations(Gather &g, int16_t listId, int16_t tenant, const QString &typed)
{
    app::State &s = state();
    if (!s.ProgramDb)
        return false;
    const QVector<int16_t> kinds = LineTypeKinds(listId, true);
    const int16_t shown = g.numbersOf(tenant);
    const QString column = stationColumn(shown);
    for (int16_t kind : kinds) {
        int16_t device = kind;
        if (s.SystemKind == 21) {
            if (kind == 39)
                continue;
            if (kind == 53)
                device = 39;
        }
        auto rs = s.ProgramDb->openRecordset(
            app::DeclaredSelect(*s.ProgramDb, QStringLiteral("724")) + QStringLiteral(" WHERE device = ?"), {device});
        // The typed text is compared by the database, bound as a value.
        if (!g.all && rs->findFirst(QStringLiteral("%1 = ?").arg(column), {typed}))
            return true;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString station = rs->value(shown == 1 ? 3 : 2).toString().trimmed();
            if (!station.isEmpty())
                g.entries << station;
        }
    }
    return false;
}

bool dialCodes(Gather &g, const QString &typed)
{
    const QStringList codes = ExpandDialCodes();
    if (codes.contains(typed))
        return true;
    g.entries << codes;
    return false;
}

bool fixedPort(Gather &g, int16_t tenant, const QString &typed)
{
    return FixedPortSelection(g.entries, g.numbersOf(tenant), typed);
}

// First stage: by list id.  True when the typed text is valid.
bool firstStage(Gather &g, int16_t listId, int16_t tenant, const QString &typed)
{
    switch (listId) {
    case 55: return groupStations(g, tenant, {1, 4}, typed);
    case 74: return groupStations(g, tenant, {2}, typed);
    case 224: return groupStations(g, tenant, {3}, typed);
    case 6011: {
        app::State &s = state();
        if (!s.ProgramDb)
            return false;
        std::unique_ptr<db::Recordset> rs;
        try {
            rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 207 ORDER BY port_no"));
        } catch (const db::DbError &) {
            return false;
        }
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            if (rs->value(1).toInt() == 1 && !rs->value(1).isNull()
                && offerStationOfPort(g.entries, rs->value(0).toInt(), g.numbersOf(tenant), typed))
                return true;
        }
        return false;
    }
    case 7229: return dialCodes(g, typed);
    default: return kindStations(g, listId, tenant, typed);
    }
}

// Second stage: by the sheet and the cell; the first condition that holds.
bool secondStage(const EditContext &ctx, Gather &g, int16_t listId, int16_t tenant, const QString &typed, int row,
                 int col)
{
    const int16_t p = ctx.mmc;
    if (listId == 87 || listId == 17)
        return groupStations(g, tenant, {state().SystemKind == 38 ? 2 : 4}, typed);
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->selectionEntries)
        if (const std::optional<bool> valid = own->selectionEntries(ctx, g.entries, tenant, typed, row, col))
            return *valid;
    if (listId == 714) {
        if (typed.toUpper() == QLatin1String("B")) {
            edit::SetCell(ctx, row, col, QStringLiteral("B"));
            return true;
        }
        if (fixedPort(g, tenant, typed))
            return true;
        g.entries << QStringLiteral("B");
        return false;
    }
    if (listId == 607 || listId == 733) {
        g.entries << pCodes();
        return false;
    }
    if (listId == 732) {
        g.entries << QStringLiteral("B") << QStringLiteral("C") << QStringLiteral("D") << pCodes();
        return false;
    }
    if (listId == 601 || listId == 4061)
        return dialCodes(g, typed);
    return false;
}

} // namespace

namespace {

// The explanation of an empty list of the station groups of one type.
constexpr int16_t kGroupTypeTaken = 32003;

// The values of list `listId` in the cell (row, col) that the cell's rules
// take where the row stands; true, with no entries gathered past it, when
// `typed` is one of them.
bool gatherSelection(const EditContext &ctx, Gather &g, int16_t listId, const QString &typed, int row, int col,
                     StationNumbers numbers)
{
    const int16_t tenant = edit::TenantIndex(ctx);
    if (numbers == StationNumbers::OfTenantOne)
        g.shown = 0;
    if (firstStage(g, listId, tenant, typed) || secondStage(ctx, g, listId, tenant, typed, row, col))
        return true;
    // A station the cell's rules refuse where the row stands is not offered.
    kit::LeaveOutRefusedEntries(ctx, edit::RulesProgram(ctx), row, col, g.entries);
    // The list box keeps its entries sorted as texts.
    std::stable_sort(g.entries.begin(), g.entries.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return false;
}

} // namespace

void ShowCellSelection(const EditContext &ctx, int16_t listId, const QString &typed, int row, int col,
                       StationNumbers numbers)
{
    Gather g;
    if (gatherSelection(ctx, g, listId, typed, row, col, numbers))
        return;
    edit::SetCell(ctx, row, col, QString());
    if (g.entries.isEmpty()) {
        QString message = app::GetLangText(2023);
        // The list of the station groups of one type says which groups the
        // cell takes, so that the user knows what to set up first.
        if (listId == 74) {
            const std::unique_ptr<db::Recordset> groupTypes = edit::OpenItemRows(601);
            message += QStringLiteral("\r\n") + app::GetLangText(kGroupTypeTaken) + u' ' +
                       edit::ItemText(groupTypes.get(), 2);
        }
        dialogs::MsgBox(message, dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024), {},
                        ctx.window);
        // Nothing to choose from: the edit is refused and the cell gets its
        // text back, as any refused edit.
        edit::Refuse(ctx, row, col);
        return;
    }
    const QString picked = OfferPickList(g.entries, ctx.window);
    if (!picked.isEmpty())
        edit::SetCell(ctx, row, col, picked);
    else
        edit::Refuse(ctx, row, col);
}

QStringList CellSelectionEntries(const EditContext &ctx, int16_t listId, int row, int col, StationNumbers numbers)
{
    Gather g;
    g.all = true;
    // No text is one of the values: every entry is gathered, and the cell
    // is left as it stands.
    gatherSelection(ctx, g, listId, QString(), row, col, numbers);
    return g.entries;
}

QStringList ExpandDialCodes()
{
    QStringList codes;
    app::State &s = state();
    if (!s.ProgramDb)
        return codes;
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = s.ProgramDb->openRecordset(QStringLiteral(
            "SELECT * FROM 824 WHERE ((wait_len > 0 and wait_len <= 4) and stn_disp = 1) ORDER BY entry_no"));
    } catch (const db::DbError &) {
        return codes;   // a database without table 824 has no dial codes
    }
    for (rs->moveFirst(); !rs->eof() && codes.size() < kMaxDialCodes; rs->moveNext()) {
        try {
            const QVariant f1 = rs->value(1);
            if (f1.isNull() || f1.toString().trimmed().isEmpty())
                continue;
            const int entry = rs->value(0).toInt();
            const int waitLen = rs->value(3).toInt();
            const QString code = app::GetTenantNoOfPort(static_cast<int16_t>(330 + entry), QStringLiteral("1"));
            if (code.isEmpty() || waitLen < code.size())
                continue;
            const int d = waitLen - static_cast<int>(code.size());
            if (d == 0) {
                codes << code;
                continue;
            }
            int count = 1;
            for (int i = 0; i < d; ++i)
                count *= 10;
            for (int n = 0; n < count && codes.size() < kMaxDialCodes; ++n)
                codes << code + QStringLiteral("%1").arg(n, d, 10, QLatin1Char('0'));
        } catch (const db::DbError &) {
            // A row that cannot be read adds nothing; the others still count.
        }
    }
    return codes;
}

bool FixedPortSelection(QStringList &entries, int16_t tenant, const QString &typed)
{
    const int16_t port = edit::FixedListPort(state().SystemKind);
    return port >= 0 && offerStationOfPort(entries, port, tenant, typed.trimmed());
}

bool GroupStationSelection(QStringList &entries, int16_t tenant, const QVector<int> &types, const QString &typed)
{
    Gather g;
    const bool valid = groupStations(g, tenant, types, typed);
    entries << g.entries;
    return valid;
}

} // namespace dravin::sheet
