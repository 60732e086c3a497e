// Programs 830, 8301, 831, 8311, 834 and 8341 of the 830 range: the
// exchange's network addresses (830, 8301), the settings of its network
// cards (831, 8311) and two pages of protocol settings (834, 8341).  The
// range procedures of mmc830.cpp call these, one case each.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void Load830(sheet::kit::RangeContext &ctx);
void Save830(sheet::kit::RangeContext &ctx);
void Load8301(sheet::kit::RangeContext &ctx);
void Save8301(sheet::kit::RangeContext &ctx);
void Load831(sheet::kit::RangeContext &ctx);
void Save831(sheet::kit::RangeContext &ctx);
void Load8311(sheet::kit::RangeContext &ctx);
void Save8311(sheet::kit::RangeContext &ctx);
void Load834(sheet::kit::RangeContext &ctx);
void Save834(sheet::kit::RangeContext &ctx);
void Load8341(sheet::kit::RangeContext &ctx);
void Save8341(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
