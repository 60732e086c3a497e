// Sheets of the settings programs among 850-899 that the range procedures of
// 850 call by number: the entry list of 863, the DHCP server options of 864
// (one record, whose saved address or port change asks the exchange to
// restart), the record of 867 and the port clear requests of 890.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

// The declared sheets of this file (890's port rows); their save is written
// here too.
const std::vector<sheet::kit::ProgramSheet> &Sheets863();

// Whether the sheet of `mmc` is written here.
bool IsBuilt863(int16_t mmc);

void LoadMmc863(sheet::kit::RangeContext &ctx);
void SaveMmc863(sheet::kit::RangeContext &ctx);

// The fields of table 864 that the exchange reads only when it starts: a
// saved change of any of them sets the restart flag (field 19).
bool RestartField864(int pos);

} // namespace dravin::programs
