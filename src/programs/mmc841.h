// Programs 841 and 8411 of the 840 range: the one record of settings of
// databases up to version 306 (841) and its later form (8411).  The range
// procedures of 840 call these from their switches.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc841(sheet::kit::RangeContext &ctx);
void SaveMmc841(sheet::kit::RangeContext &ctx);
void LoadMmc8411(sheet::kit::RangeContext &ctx);
void SaveMmc8411(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
