// Range procedures of programs 300-399 (with 433, 3041, 3121 and 3141): the
// per-port programs are declarations (Sheets300); 303 and the sheets of
// mmc304.h are written by hand; a program with neither keeps its sheet as
// laid out and saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

// Programs 300-309, 314, 433 and 3041.
void SetDataOfMmc_300(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_300(sheet::kit::RangeContext &ctx);
// Programs 310-313, 315-399, 3121 and 3141.
void SetDataOfMmc_310(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_310(sheet::kit::RangeContext &ctx);

// The declared programs of the range.
const std::vector<sheet::kit::ProgramSheet> &Sheets300();

// Program 303: a list of entries of five stations, rewritten on save.
void LoadMmc303(sheet::kit::RangeContext &ctx);
void SaveMmc303(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
