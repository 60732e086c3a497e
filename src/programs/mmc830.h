// Range procedures of programs 830 to 839 and their sub-programs: the
// network, address and protocol settings of the exchange.  The numbered
// lists are written: the tables of 832 and 8321 (by direction), the address
// list (838), the protocol entries (839) and their two texts (8391); the
// other numbers of the range are not routed here yet (their Save is refused).
#pragma once

#include "sheet/core/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_830(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_830(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
