// The cell rules of programs 200-299 and their sub-programs, registered by
// the range files with their programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules200 {

sheet::kit::ProgramRules Rules217();
sheet::kit::ProgramRules Rules219();
sheet::kit::ProgramRules Rules222();
sheet::kit::ProgramRules Rules224();

} // namespace dravin::programs::rules200
