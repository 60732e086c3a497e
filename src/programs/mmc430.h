// Range procedures of programs 430-499 and 4331: the device-30 ports (430),
// the card settings (431), the read-only record list (432), the group flag
// sets (4331) and the per-port values (434-437).  Program 433 belongs to the
// 300 range; every other number fills and saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

void SetDataOfMmc_430(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_430(sheet::kit::RangeContext &ctx);

// The declared programs of the range (434, 435, 436, 437).
const std::vector<sheet::kit::ProgramSheet> &Sheets430();

} // namespace dravin::programs
