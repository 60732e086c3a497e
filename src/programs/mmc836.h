// Program 836 of the 830 range: the LAN settings of each gateway card, one
// column per card.  The range procedures of 830 call these through
// LoadMmc835 and SaveMmc835; the SIP settings 8361 and 8362 have their own
// route (mmc835.h).
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc836(sheet::kit::RangeContext &ctx);
void SaveMmc836(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
