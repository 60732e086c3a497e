// One data row per port of the device kinds a program concerns, labelled by
// port number and by the tenant's station number, built from LineType and
// table 724 before a range loader writes the program's values into them.
#pragma once

#include "sheet/sheetenv.h"

#include <cstdint>

namespace dravin::sheet::kit {
class RangeContext;
} // namespace dravin::sheet::kit

namespace dravin::sheet {

// First pseudo-port of the station groups of a system kind (the port of
// group g is base + g); -1 for a system kind outside the families.
int16_t GroupPortBase(int16_t systemKind);

// The table of the station groups on a system kind (601, or 6011 on the
// kinds 17 and 18).
QString GroupTable(int16_t systemKind);

// Clears the data cells of env.grdForm and writes one row per port of the
// program's LineType kinds that has a station number in the tenant (column 0
// port, column 1 station or the column the program's rules name), after
// the lead rows the program's rules write; the program's registered rules
// may drop, change or add rows and give a row further cells from column 2.
// Guarded statement by statement: it never throws.  Reads table 724 once,
// on its own.
void MakePortRows(SheetEnv &env, int16_t mmc, int16_t tenant);
// The same in a fill: the ports come from the fill's station index
// (ctx.stations()), which the fill's look-ups then use without reading the
// table again.
void MakePortRows(kit::RangeContext &ctx, int16_t mmc, int16_t tenant);

} // namespace dravin::sheet
