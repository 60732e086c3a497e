// The cell rules of programs 750-799 (with 7531), registered by the range
// file with its programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules750 {

// 759 and 7531 keep their own after-edit checks and the flag list of 7531
// (`own`) beside their load and save; these add the rest of their cell rules.
sheet::kit::ProgramRules Rules759(sheet::kit::ProgramRules own);
sheet::kit::ProgramRules Rules7531(sheet::kit::ProgramRules own);

} // namespace dravin::programs::rules750
