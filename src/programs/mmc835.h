// Programs 835-837 of the 830 range: the voice gateway's settings (835)
// and those of its trunk cards (8351), the LAN settings per card (836) and
// the SIP settings (8361, 8362) and the SIP sets of 837 (8370-8375 one at a
// time).
// The range procedures of 830 call these for their numbers; 8361 and 8362
// have their own route.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc835(sheet::kit::RangeContext &ctx);
void SaveMmc835(sheet::kit::RangeContext &ctx);

// The range procedures of the sub-programs 8361 and 8362 of 836.
void SetDataOfMmc_8361(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_8361(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
