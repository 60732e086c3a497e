// Range procedures of programs 420-429, 4251 and 4261: the tenant record
// (420), the per-port values (421, 422, declared), the card marks (424), the
// paired-port settings (425, 4251), the pair entry lists (426, 4261), the
// pair device kinds (427), the tenant destinations (428) and the card
// choices (429).  Every other number of the range fills and saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

void SetDataOfMmc_420(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_420(sheet::kit::RangeContext &ctx);

// The declared programs of the range (421, 422).
const std::vector<sheet::kit::ProgramSheet> &Sheets420();

} // namespace dravin::programs
