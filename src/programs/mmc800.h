// Range procedures of programs 800-829 and their sub-programs: the system
// pass code (801), the programs offered per tenant (802), the I/O ports
// (804), the system options (805, 8051), the command (811), the country
// (812), the switch and choice pairs (816) and the entry pairs (826).
// Numbers of the range without a sheet of their own here keep their routes
// without a saver (their Save is refused).
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_800(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_800(sheet::kit::RangeContext &ctx);
void SetDataOfMmc_810(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_810(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
