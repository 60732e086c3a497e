// Programs 820-829 that the range procedures of 810 hand on: the entry lists
// 820, 8201 and 8202, the card settings 821, the port types 822, the classes
// of service 823, the dial-code entries 824 and the printer ports 829.
// Each loader and saver is reached from one case line of SetDataOfMmc_810 /
// SaveDataOfMmc_810; a saver runs inside the save's one transaction and
// throws on a failed write.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc820(sheet::kit::RangeContext &ctx);
void SaveMmc820(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
