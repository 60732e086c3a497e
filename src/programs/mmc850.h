// Range procedures of programs 850 to 859 and their sub-programs: the
// exchange reports, timers and the last settings of the tree.  A number is
// routed here once its sheet is written: the read-only views 850, 851, 856
// and 859 are.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_850(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_850(sheet::kit::RangeContext &ctx);

// The highest port of a system kind's model; the exchange reports ports above
// it for the tool itself.
int HighestPortOf(int systemKind);

} // namespace dravin::programs
