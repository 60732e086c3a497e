// Programs 835-837 of the 830 range: the voice gateway's settings (835).
// The range procedures of 830 call these for their numbers; 8361 and 8362
// have their own route.
#pragma once

#include "sheet/core/kit/context.h"

namespace dravin::programs {

// Whether `mmc` is one of the programs written here (the 830 range
// procedures hand those over).
bool IsMmc835(int16_t mmc);

void LoadMmc835(sheet::kit::RangeContext &ctx);
void SaveMmc835(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
