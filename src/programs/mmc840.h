// Range procedures of programs 840 to 849 and their sub-programs: the
// wireless and IP telephony settings.  A number is routed here once its sheet is written.
#pragma once

#include "sheet/kit/context.h"


namespace dravin::programs {

void SetDataOfMmc_840(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_840(sheet::kit::RangeContext &ctx);
void SetDataOfMmc_8455(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_8455(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
