// Range procedures of programs 850 to 859 and their sub-programs: the
// exchange reports, timers and the last settings of the tree.  A number is routed here once its sheet is written.
#pragma once

#include "sheet/core/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_850(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_850(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
