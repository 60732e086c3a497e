// The cell rules of programs 730-749, registered by the range file with its
// programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules730 {

// 732, 733 and 737 keep their own key facts, after-edit checks and the lists
// of 737 (`own`) beside their load and save; these add the rest of their
// cell rules.
sheet::kit::ProgramRules Rules732(sheet::kit::ProgramRules own);
sheet::kit::ProgramRules Rules733(sheet::kit::ProgramRules own);
sheet::kit::ProgramRules Rules737(sheet::kit::ProgramRules own);

} // namespace dravin::programs::rules730
