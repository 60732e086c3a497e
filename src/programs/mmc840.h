// Range procedures of programs 840 to 849 and their sub-programs: the
// wireless and IP telephony settings.  A number is routed here once its sheet is written.
#pragma once

#include "sheet/kit/context.h"

#include <cstdint>
#include <optional>

namespace dravin::grid {
class SheetGrid;
}

namespace dravin::programs {

void SetDataOfMmc_840(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_840(sheet::kit::RangeContext &ctx);
void SetDataOfMmc_8455(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_8455(sheet::kit::RangeContext &ctx);

// Program 8411: rows 111 to 118 of column 2 must not add up to more than
// the limit in row 121.  Returns std::nullopt when they fit and writes the
// difference into row 110; otherwise returns the limit and changes nothing.
// A grid without those rows fits and is left alone.
std::optional<int64_t> Check8411Limit(grid::SheetGrid &grid);

} // namespace dravin::programs
