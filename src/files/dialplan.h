// The initial dial number plan of a new program database: the port and
// device map (table 724) of the port layout's ranges and feature ports, and
// on some system kinds the first card map (tables 999 and 9991).
//
// Also the two per-system-kind conventions that many readers of the port
// layout share: the port_info group of a system kind and the first port of
// its feature pseudo-ports.
#pragma once

#include "core/portinfo.h"
#include "platform/db/database.h"

#include <cstdint>
#include <optional>

namespace dravin::files {

using app::FeaturePortBase;
using app::PortInfoKindMap;

// Feature ids that have a pseudo-port.
inline constexpr int kFeatureIdLast = 161;

// Fills table 724 of `programDb` (which must hold no rows) from the port
// layout and feature names of `layoutDb`, for the site in the shared state
// (SystemKind, CountryCode, DbVersion), and writes the first card map on the
// kinds that have one.  Runs in one transaction: on an error nothing is
// written and db::DbError reaches the caller.  Returns false (and writes
// nothing) for a system kind without a port layout.
bool InitialDialNumberPlan(db::Database &programDb, db::Database &layoutDb);

} // namespace dravin::files
