// Range procedures of programs 730-749: the tenant lists and plans
// (730-734), the per-port values and codes (735, 741, 743, 748, 749), the
// card lists (731, 736, 737) and the single settings (740, 744-747).
// 738, 739 and 742 have no sheet data: their calls fill and save nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

void SetDataOfMmc_730(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_730(sheet::kit::RangeContext &ctx);
void SetDataOfMmc_740(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_740(sheet::kit::RangeContext &ctx);

// The declared programs of the range.
const std::vector<sheet::kit::ProgramSheet> &Sheets730();

} // namespace dravin::programs
