// Sheets of programs 846, 847, 8471, 848, 8480 and 849: the port settings of
// the IP stations, the choice sheets, the address lists and the wireless LAN
// and registration commands.  The range procedures of 840 call these from
// their switches.  Loaders never write; savers run inside the save's one
// transaction and throw on a failed write.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc846(sheet::kit::RangeContext &ctx);
void SaveMmc846(sheet::kit::RangeContext &ctx);
void LoadMmc847(sheet::kit::RangeContext &ctx);
void SaveMmc847(sheet::kit::RangeContext &ctx);
void LoadMmc8471(sheet::kit::RangeContext &ctx);
void SaveMmc8471(sheet::kit::RangeContext &ctx);
void LoadMmc848(sheet::kit::RangeContext &ctx);
void SaveMmc848(sheet::kit::RangeContext &ctx);
void LoadMmc8480(sheet::kit::RangeContext &ctx);
void SaveMmc8480(sheet::kit::RangeContext &ctx);
void LoadMmc849(sheet::kit::RangeContext &ctx);
void SaveMmc849(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
