// Range procedures of programs 800-829 and their sub-programs: the system
// pass code (801), the system options (805, 8051) and the one-cell sheets of
// the command (811) and the country (812).  Numbers of the range without a
// sheet of their own here keep their routes without a saver (their Save is
// refused).
#pragma once

#include "sheet/core/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_800(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_800(sheet::kit::RangeContext &ctx);
void SetDataOfMmc_810(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_810(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
