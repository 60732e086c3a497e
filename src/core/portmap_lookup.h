// Look-ups between ports and station numbers in the port and device map,
// table 724 of the current program database: by position 0 port_no, 1 device
// (255: no device), 2 tenant1_no and 3 tenant2_no (station numbers as texts,
// Null or blank for none).  Each look-up opens its own recordset on
// state().ProgramDb; every value is bound as a parameter.
#pragma once

#include <QString>
#include <cstdint>

namespace dravin::app {

// The port value that stands for no port.
constexpr int16_t NoPort = -32768;

// The trimmed station number of `port`: `which` 0 tenant 1, 1 tenant 2, 2
// tenant 1 when it has one, else tenant 2.  Empty for a port not in the map,
// a Null or blank number, or any other `which`.  Database errors (no program
// database, no table 724) reach the caller as db::DbError.
QString GetStationNoByPort(uint8_t which, int16_t port);

// The trimmed station number of `port` in `tenant` ("1", "2", or empty for
// 1; read by its numeric value); empty for no port, a port not in the map, a
// port without a device (255), a port without a number there, a tenant other
// than 1 or 2, or any error.
QString GetTenantNoOfPort(int16_t port, const QString &tenant);

// The port of the first row of table 724 whose station number in `tenant`
// ("1", "2", or an empty text for 1) equals `number` (compared as stored,
// without regard to case); NoPort for an empty number, a number that is
// nowhere, a row without a port, another tenant text, or any error.
int16_t GetPortOfTenantNo(const QString &number, const QString &tenant);

} // namespace dravin::app
