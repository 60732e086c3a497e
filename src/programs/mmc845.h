// The sub-sheets 8450-8454 of program 845: on system kind 38 the wireless
// LAN (8452), base station (8453) and SIP (8454) records, on the other kinds
// the JUQ card (8450) and its YOZ (8451), which share one route chosen by
// the group index.  The range procedures of 840 call these from their
// switches; 8455 has its own route (mmc840.h).
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc845x(sheet::kit::RangeContext &ctx);
void SaveMmc845x(sheet::kit::RangeContext &ctx);
void LoadMmc8452(sheet::kit::RangeContext &ctx);
void SaveMmc8452(sheet::kit::RangeContext &ctx);
void LoadMmc8453(sheet::kit::RangeContext &ctx);
void SaveMmc8453(sheet::kit::RangeContext &ctx);
void LoadMmc8454(sheet::kit::RangeContext &ctx);
void SaveMmc8454(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
