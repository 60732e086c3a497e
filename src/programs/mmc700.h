// Range procedures of programs 700-719 and their sub-programs: the
// class-of-service features (701), the entry lists 702 and 703, the dial-key
// table (704), the system speed dial (705), authorisation and account codes
// (707, 708), the access lists 709, 7091 and 7092, the digit entries (710),
// the week plan (711), the routes (712), the entries 713 and 7131, the DID
// translation tables (714, 7141), the messages (715), the codes and PINs
// (716), 717, the station texts (718) and the numbered texts (719).
// 700 and 706 have no sheet data.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_700(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_700(sheet::kit::RangeContext &ctx);
void SetDataOfMmc_710(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_710(sheet::kit::RangeContext &ctx);


} // namespace dravin::programs
