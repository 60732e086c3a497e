// Range procedures of programs 610-699: the tenant entry list (610), the
// per-port codes of 611 and 612, the per-port numbers of 614, the group
// members of 615 and the per-port destinations of 616.  Every other number
// of the range fills nothing and saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

void SetDataOfMmc_610(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_610(sheet::kit::RangeContext &ctx);

// The declared programs of the range (611, 612, 614, 616).
const std::vector<sheet::kit::ProgramSheet> &Sheets610();

} // namespace dravin::programs
