#include "sheet/portrows.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/context.h"
#include "sheet/selectors.h"

#include "core/portinfo.h"
#include "core/state.h"

#include <functional>
#include <memory>

namespace dravin::sheet {

using kit::Try;

int16_t GroupPortBase(int16_t systemKind)
{
    return static_cast<int16_t>(app::StationGroupPortBase(systemKind).value_or(-1));
}

QString GroupTable(int16_t systemKind)
{
    return systemKind == 17 || systemKind == 18 ? QStringLiteral("6011") : QStringLiteral("601");
}

namespace {

// The rows of MakePortRows; `stations` gives table 724 as read once for
// them (null where it cannot be read).
void makePortRows(SheetEnv &env, int16_t mmc, int16_t tenant,
                  const std::function<const kit::StationIndex *()> &stations)
{
    app::State &s = app::state();
    grid::SheetGrid &g = *env.grdForm;
    const int16_t kind = s.SystemKind;

    QVector<int16_t> kinds;
    Try([&] { kinds = LineTypeKinds(mmc); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    const int first = g.fixedRows();
    int r = first;

    auto setCell = [&g](int row, int col, const QString &text) { Try([&] { g.setTextMatrix(row, col, text); }); };

    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    if (own && own->leadPortRows)
        own->leadPortRows(g, r);
    const int stationCol = own && own->portRowStationCol >= 0 ? own->portRowStationCol : 1;

    // Each port with a number in the tenant, in the order of the program's
    // kinds and, within a kind, in table order; the program may then drop,
    // change or add rows.
    const kit::StationIndex *map = nullptr;
    if (!kinds.isEmpty())
        map = stations();
    std::vector<kit::PortRow> rows;
    for (int16_t k : kinds) {
        if (kind == 21 && k == 39)
            continue;
        const int device = kind == 21 && k == 53 ? 39 : k;
        s.SqlText = QStringLiteral("SELECT * FROM 724 WHERE device = %1").arg(device);
        if (!map)
            continue;
        for (kit::StationIndex::Listed &p : map->listed(device, tenant == 0 ? 0 : 1))
            rows.push_back({p.port, std::move(p.station), std::move(p.device), {}});
    }
    if (own && own->portRows)
        Try([&] { own->portRows(tenant, map, rows); });

    Try([&] { g.setRows(r + int(rows.size())); });
    for (const kit::PortRow &p : rows) {
        setCell(r, 0, QString::number(p.port));
        setCell(r, stationCol, p.station);
        for (int c = 0; c < p.further.size(); ++c)
            setCell(r, 2 + c, p.further[c]);
        ++r;
    }

    Try([&] { g.setRows(r); });
}

} // namespace

void MakePortRows(SheetEnv &env, int16_t mmc, int16_t tenant)
{
    std::shared_ptr<const kit::StationIndex> read;
    makePortRows(env, mmc, tenant, [&read]() -> const kit::StationIndex * {
        db::Database *program = app::state().ProgramDb.get();
        if (program)
            Try([&] { read = kit::StationsOf(*program); });
        return read.get();
    });
}

void MakePortRows(kit::RangeContext &ctx, int16_t mmc, int16_t tenant)
{
    makePortRows(ctx.env, mmc, tenant, [&ctx]() -> const kit::StationIndex * {
        const kit::StationIndex *map = nullptr;
        Try([&] { map = &ctx.stations(); });
        return map;
    });
}

} // namespace dravin::sheet
