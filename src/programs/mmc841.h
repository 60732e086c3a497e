// Programs 841 and 8411 of the 840 range: the one record of settings of
// databases up to version 306 (841) and its later form (8411).  The range
// procedures of 840 call these from their switches.
#pragma once

#include "sheet/kit/context.h"

#include <cstdint>
#include <optional>

namespace dravin::grid {
class SheetGrid;
}

namespace dravin::programs {

void LoadMmc841(sheet::kit::RangeContext &ctx);
void SaveMmc841(sheet::kit::RangeContext &ctx);
void LoadMmc8411(sheet::kit::RangeContext &ctx);
void SaveMmc8411(sheet::kit::RangeContext &ctx);

// Program 8411: rows 111 to 118 of column 2 must not add up to more than
// the limit in row 121.  Returns std::nullopt when they fit and writes the
// difference into row 110; otherwise returns the limit and changes nothing.
// A grid without those rows fits and is left alone.
std::optional<int64_t> Check8411Limit(grid::SheetGrid &grid);

} // namespace dravin::programs
