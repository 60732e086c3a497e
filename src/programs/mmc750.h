// Range procedures of programs 750 to 799, 7511 and 7531: the one-record
// settings of 750, the DISA caller numbers (764) and the numbered texts of
// the exchange (765).  The other programs of the range have no sheet data
// here yet; their sheets are not saved.
#pragma once

#include "sheet/core/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_750(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_750(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
