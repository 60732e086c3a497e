#include "core/portmap_lookup.h"
#include "core/declaredcolumns.h"

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/settings/numeric.h"

#include <cstdint>
#include <memory>

namespace dravin::app {

namespace {

constexpr int kPortField = 0;
constexpr int kDeviceField = 1;
constexpr int kTenant1Field = 2;
constexpr int kTenant2Field = 3;
constexpr int kNoDevice = 255;

// The fields are taken by position: each from the column of its name.
QString byPort(db::Database &program)
{
    return DeclaredSelect(program, QStringLiteral("724")) + QStringLiteral(" WHERE port_no = ?");
}

db::Database &programDb()
{
    db::Database *database = state().ProgramDb.get();
    if (!database || !database->isOpen())
        throw db::DbError(0, QStringLiteral("No program database is open."));
    return *database;
}

// The trimmed text of a field, empty for Null or blank.
QString stationText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The first row of 724 for a port, or nullptr when the port is not in the map.
std::unique_ptr<db::Recordset> openPort(int16_t port)
{
    state().SqlText = byPort(programDb());
    auto rs = programDb().openRecordset(state().SqlText, {port});
    if (rs->eof())
        return nullptr;
    rs->moveFirst();
    return rs;
}

} // namespace

QString GetStationNoByPort(uint8_t which, int16_t port)
{
    const auto rs = openPort(port);
    if (!rs)
        return {};
    switch (which) {
    case 0:
        return stationText(rs->value(kTenant1Field));
    case 1:
        return stationText(rs->value(kTenant2Field));
    case 2: {
        const QString first = stationText(rs->value(kTenant1Field));
        return first.isEmpty() ? stationText(rs->value(kTenant2Field)) : first;
    }
    default:
        return {};
    }
}

QString GetTenantNoOfPort(int16_t port, const QString &tenant)
{
    if (port == NoPort)
        return {};
    const int64_t t = tenant.isEmpty() ? 1 : NumericValueRounded(tenant, INT16_MIN, INT16_MAX);
    // Only tenants 1 and 2 have a station column; any other number would
    // name the device or a column that is not there.
    if (t != 1 && t != 2)
        return {};
    try {
        const auto rs = openPort(port);
        if (!rs)
            return {};
        const QVariant device = rs->value(kDeviceField);
        if (device.isNull() || device.toInt() == kNoDevice)
            return {};
        return stationText(rs->value(t == 1 ? kTenant1Field : kTenant2Field));
    } catch (const std::exception &) {
        return {};
    }
}

int16_t GetPortOfTenantNo(const QString &number, const QString &tenant)
{
    if (number.isEmpty())
        return NoPort;
    // The tenant chooses the column; only the two station columns are
    // accepted, so the text never becomes part of the statement.
    QString column;
    const QString t = tenant.trimmed();
    if (tenant.isEmpty() || t == u"1")
        column = QStringLiteral("tenant1_no");
    else if (t == u"2")
        column = QStringLiteral("tenant2_no");
    else
        return NoPort;
    try {
        const QString sql = DeclaredSelect(programDb(), QStringLiteral("724")) + QStringLiteral(" WHERE %1 = ?").arg(column);
        state().SqlText = sql;
        const auto rs = programDb().openRecordset(sql, {number});
        if (rs->eof())
            return NoPort;
        rs->moveFirst();
        const QVariant port = rs->value(kPortField);
        if (port.isNull())
            return NoPort;
        bool ok = false;
        const int value = port.toInt(&ok);
        if (!ok || value < INT16_MIN || value > INT16_MAX)
            return NoPort;
        return static_cast<int16_t>(value);
    } catch (const std::exception &) {
        return NoPort;
    }
}

} // namespace dravin::app
