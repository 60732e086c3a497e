#include "sheet/portrows.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/context.h"
#include "sheet/selectors.h"

#include "core/portinfo.h"
#include "core/state.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace dravin::sheet {

using kit::Try;

int16_t GroupPortBase(int16_t systemKind)
{
    return static_cast<int16_t>(app::StationGroupPortBase(systemKind).value_or(-1));
}

namespace {

QString tenantColumn(int16_t tenant) { return tenant == 0 ? QStringLiteral("tenant1_no") : QStringLiteral("tenant2_no"); }

} // namespace

QString GroupTable(int16_t systemKind)
{
    return systemKind == 17 || systemKind == 18 ? QStringLiteral("6011") : QStringLiteral("601");
}

void MakePortRows(SheetEnv &env, int16_t mmc, int16_t tenant)
{
    app::State &s = app::state();
    grid::SheetGrid &g = *env.grdForm;
    const int16_t kind = s.SystemKind;
    const QString column = tenantColumn(tenant);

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

    db::Database *program = s.ProgramDb.get();

    // Each port with a number in the tenant: port, station and device, in
    // table order, read in one pass and parted by device.  A number of
    // blanks only is no number; that is told here rather than by the engine,
    // which would trim a copy of the whole stored text.
    QHash<int, std::vector<kit::PortRow>> byDevice;
    Try([&] {
        if (!program || kinds.isEmpty())
            return;
        db::RowReader rows(*program,
                           QStringLiteral("SELECT port_no, device, %1 FROM [724] WHERE %1 IS NOT NULL ORDER BY rowid")
                               .arg(column));
        while (rows.next()) {
            const QVariant device = rows.value(1);
            bool whole = false;
            const double d = device.toDouble(&whole);
            if (device.isNull() || !whole || d != std::floor(d) || d < INT_MIN || d > INT_MAX)
                continue;
            const QString station = rows.toString(2);
            if (std::all_of(station.cbegin(), station.cend(), [](QChar c) { return c == u' '; }))
                continue;
            byDevice[int(d)].push_back({rows.toInt(0), station.trimmed(), device, {}});
        }
    });

    // The rows in the order of the program's kinds; the program may then
    // drop, change or add rows.
    std::vector<kit::PortRow> rows;
    for (int16_t k : kinds) {
        if (kind == 21 && k == 39)
            continue;
        const int device = kind == 21 && k == 53 ? 39 : k;
        s.SqlText = QStringLiteral("SELECT * FROM 724 WHERE device = %1").arg(device);
        const auto found = byDevice.constFind(device);
        if (found != byDevice.constEnd())
            rows.insert(rows.end(), found->begin(), found->end());
    }
    if (own && own->portRows)
        Try([&] { own->portRows(tenant, rows); });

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

} // namespace dravin::sheet
