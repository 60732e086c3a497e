// Range procedures of programs 400-419, the trunk sheets: item-code port
// sheets (400-403, 410, 412-415, 417, 418), port texts (404, 405),
// destinations (406, 408), the port list (407), the read-only trunk summary
// (409), the line kinds (411), the card port values (416) and the numbered
// values (419).  Regular programs are declarations; 407, 409, 411, 416 and
// 410 on system kinds 17 and 18 are plain functions on the kit.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

// Programs 400-409.
void SetDataOfMmc_400(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_400(sheet::kit::RangeContext &ctx);
// Programs 410-419.
void SetDataOfMmc_410(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_410(sheet::kit::RangeContext &ctx);

// The declared programs of the range.
const std::vector<sheet::kit::ProgramSheet> &Sheets400();

} // namespace dravin::programs
