// Range procedures of programs 600-609 and of 6000, 6011 and 6031: the
// station list (600), the station groups (601, 6000, 6011), the trunk groups
// (603, 6031), the page zones (604, 605), the speed-dial blocks (606), the
// station group options (607) and the per-port values (608 declared, 609).
// 602 and every other number fill nothing and save nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

void SetDataOfMmc_600(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_600(sheet::kit::RangeContext &ctx);

// The declared programs of the range (608).
const std::vector<sheet::kit::ProgramSheet> &Sheets600();

// Port of trunk group 0 of a system kind (trunk group g is base + g); -1 for
// a kind outside the families.
int16_t TrunkGroupBase(int16_t systemKind);

} // namespace dravin::programs
