// Range procedures of programs 830 to 839 and their sub-programs: the
// network, address and protocol settings of the exchange.  Written here:
// the numbered lists (832, 8321 by direction, 833, 838, 839 and 8391); the
// addresses (830, 8301), card settings (831, 8311) and settings pages (834,
// 8341) are in mmc831.cpp.  The other numbers of the range are not routed
// here yet (their Save is refused).
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_830(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_830(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
