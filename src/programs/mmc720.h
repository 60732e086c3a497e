// Range procedures of programs 720 to 729 and 7261: the port and device map
// (724) is built; the key sheets, tenant options and the other tables of the
// range arrive with their own work and get nothing until then.
#pragma once

#include "sheet/core/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_720(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_720(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
