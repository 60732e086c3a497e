// The cell rules of programs 400-499 (with 4251, 4261 and 4331), registered
// with their programs (see sheet/kit/cellrules.h): those of 400-419 by the
// range file of 400, those of 420-437 here.
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules400 {

sheet::kit::ProgramRules Rules400();
sheet::kit::ProgramRules Rules406();
sheet::kit::ProgramRules Rules411();
// 413, 415: their captions stand in two lines from column 1.
sheet::kit::ProgramRules Rules413();
sheet::kit::ProgramRules Rules416();
// 416, 437: the other rows that list the port of `row` (a port reached
// from two sources stands twice; the save keeps one record for both).
std::vector<int> SamePortRows(const sheet::EditContext &ctx, int row);
// A sheet that is only shown: no cell is edited (409, 432).
sheet::kit::ProgramRules ShownOnly();

} // namespace dravin::programs::rules400
