// The cell rules of programs 100-199 and their sub-programs, registered by
// the range files with their programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

#include <optional>
#include <utility>

namespace dravin::programs::rules100 {

// The port's own messages of program 1151 on a system kind: the first own
// message number and what is taken from a number to give the table position
// of its text (five numbers from the first); nullopt where there are none.
std::optional<std::pair<int, int>> OwnMessages1151(int16_t kind);

// A sheet whose cells in column `col` keep their value when cleared.
sheet::kit::ProgramRules KeepsColumn(int col);

sheet::kit::ProgramRules Rules101();
sheet::kit::ProgramRules Rules102();
sheet::kit::ProgramRules Rules1021();
sheet::kit::ProgramRules Rules105();
sheet::kit::ProgramRules Rules108();
sheet::kit::ProgramRules Rules1081();
sheet::kit::ProgramRules Rules112();
sheet::kit::ProgramRules Rules115();
sheet::kit::ProgramRules Rules1151();

} // namespace dravin::programs::rules100
