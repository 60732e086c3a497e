// Range procedures of programs 720 to 729 and 7261: the key sheets (722,
// 723), the port and device map (724), the tenant options (725, 726, 7261),
// the card versions (727, read only), the translation list (728) and the
// rates (729).  720 and 721 have no sheet data.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_720(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_720(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
