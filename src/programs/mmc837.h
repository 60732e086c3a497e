// Program 837 of the 830 range: the SIP sets of table 837 on one sheet
// (837) or one set at a time (8370-8375, the set by the group index).  The
// range procedures of 830 call these through LoadMmc835 and SaveMmc835.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc837(sheet::kit::RangeContext &ctx);
void SaveMmc837(sheet::kit::RangeContext &ctx);
void LoadMmc8370(sheet::kit::RangeContext &ctx);
void SaveMmc8370(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
