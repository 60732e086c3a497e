#include "sheet/portrows.h"

#include "sheet/kit/context.h"
#include "sheet/selectors.h"

#include "core/state.h"

#include <climits>
#include <cmath>

namespace dravin::sheet {

using kit::Try;

int16_t GroupPortBase(int16_t systemKind)
{
    if (systemKind >= 1 && systemKind <= 4) return 296;
    if (systemKind >= 5 && systemKind <= 8) return 928;
    if (systemKind >= 9 && systemKind <= 16) return 182;
    if (systemKind == 17 || systemKind == 18) return 32;
    if (systemKind >= 19 && systemKind <= 21) return 39;
    if (systemKind >= 30 && systemKind <= 33) return 672;
    if (systemKind >= 34 && systemKind <= 37) return 1512;
    if (systemKind == 38) return 148;
    return -1;
}

namespace {

QString tenantColumn(int16_t tenant) { return tenant == 0 ? QStringLiteral("tenant1_no") : QStringLiteral("tenant2_no"); }

QString groupTable(int16_t systemKind)
{
    return systemKind == 17 || systemKind == 18 ? QStringLiteral("6011") : QStringLiteral("601");
}

} // namespace

void MakePortRows(SheetEnv &env, int16_t mmc, int16_t tenant)
{
    app::State &s = app::state();
    grid::SheetGrid &g = *env.grdForm;
    const int16_t kind = s.SystemKind;
    const int16_t base = GroupPortBase(kind);
    const QString column = tenantColumn(tenant);

    QVector<int16_t> kinds;
    Try([&] { kinds = LineTypeKinds(mmc); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    const int first = g.fixedRows();
    int r = first;

    auto setCell = [&g](int row, int col, const QString &text) { Try([&] { g.setTextMatrix(row, col, text); }); };

    if (mmc == 849) {
        Try([&] { g.setRows(r + 1); });
        setCell(r, 0, QStringLiteral("0"));
        setCell(r, 1, kind == 38 ? QStringLiteral("WLAN") : QStringLiteral("JUQ"));
        ++r;
    }

    db::Database *program = s.ProgramDb.get();
    std::unique_ptr<db::Recordset> groups;
    if (mmc == 741 && base >= 0 && program)
        Try([&] { groups = program->openRecordset(QStringLiteral("SELECT * FROM %1").arg(groupTable(kind))); });

    // A station group of the tenant of type 4 has no row on the sheet of 741.
    auto typeFourGroup = [&](int port) {
        bool skip = false;
        Try([&] {
            if (!groups || port < base)
                return;
            const int grp = (port - base) & 0xFF;
            if (groups->findFirst(QStringLiteral("tenant_no = ? AND grp_no = ?"), {tenant, grp}))
                skip = groups->value(2).toInt() == 4;
        });
        return skip;
    };

    // Each port with a number in the tenant: port, station and device, in
    // table order, read in one pass and parted by device.
    struct PortRow {
        int port;
        QString station;
        QVariant device;
    };
    QHash<int, std::vector<PortRow>> byDevice;
    Try([&] {
        if (!program || kinds.isEmpty())
            return;
        db::RowReader rows(*program,
                           QStringLiteral("SELECT port_no, device, %1 FROM [724] WHERE %1 IS NOT NULL AND TRIM(%1) <> '' "
                                          "ORDER BY rowid")
                               .arg(column));
        while (rows.next()) {
            const QVariant device = rows.value(1);
            bool whole = false;
            const double d = device.toDouble(&whole);
            if (device.isNull() || !whole || d != std::floor(d) || d < INT_MIN || d > INT_MAX)
                continue;
            byDevice[int(d)].push_back({rows.toInt(0), rows.toString(2).trimmed(), device});
        }
    });

    for (int16_t k : kinds) {
        if (kind == 21 && k == 39)
            continue;
        const int device = kind == 21 && k == 53 ? 39 : k;
        s.SqlText = QStringLiteral("SELECT * FROM 724 WHERE device = %1").arg(device);
        const auto found = byDevice.constFind(device);
        if (found == byDevice.constEnd())
            continue;
        const std::vector<PortRow> &ports = *found;
        if (ports.empty())
            continue;
        Try([&] { g.setRows(r + int(ports.size())); });
        for (const PortRow &p : ports) {
            if (mmc == 741 && base >= 0 && p.port >= base && typeFourGroup(p.port))
                continue;
            setCell(r, 0, QString::number(p.port));
            setCell(r, mmc == 844 ? 2 : 1, p.station);
            if (mmc == 606)
                setCell(r, 2, p.device.isNull() ? QString() : QString::number(p.device.toInt()));
            ++r;
        }
    }

    if (mmc == 735 && base >= 0 && program) {
        std::unique_ptr<db::Recordset> types;
        Try([&] {
            types = program->openRecordset(QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ? AND type = 3").arg(groupTable(kind)),
                                           {tenant});
        });
        if (types) {
            std::unique_ptr<kit::StationIndex> stations;
            Try([&] { stations = std::make_unique<kit::StationIndex>(*program); });
            for (; !types->eof(); types->moveNext()) {
                Try([&] {
                    const int port = base + types->value(1).toInt();
                    g.setRows(r + 1);
                    setCell(r, 0, QString::number(port));
                    setCell(r, 1, stations ? stations->stationOf(static_cast<int16_t>(port), tenant) : QString());
                    ++r;
                });
            }
        }
    }

    Try([&] { g.setRows(r); });
    if (mmc == 303)
        for (int row = first; row < r; ++row) {
            setCell(row, 0, QString());
            setCell(row, 1, QString());
        }
}

} // namespace dravin::sheet
