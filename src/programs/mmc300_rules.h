// The cell rules of programs 300-399 (with 3041 and 3141), registered by the
// range files with their programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules300 {

// Adds the entry numbers first to last to the group selector, then the entry
// that stands for every entry.
void AddEntryNumbers(sheet::SheetEnv &env, int first, int last);

sheet::kit::ProgramRules Rules300();
sheet::kit::ProgramRules Rules301();   // 301, 310
sheet::kit::ProgramRules Rules303();
sheet::kit::ProgramRules Rules305();   // 305, 319 and 435: a code that may not be emptied
sheet::kit::ProgramRules Rules306();
sheet::kit::ProgramRules Rules310();
sheet::kit::ProgramRules Rules315();
sheet::kit::ProgramRules Rules316();
// The group membership sheets 304, 314 and 433: the ports listed in the
// selector's group, whose cells keep their value when cleared.
sheet::kit::ProgramRules RulesGroupMembers();
// The entry flag sheets 3041 and 3141: the entry numbers in the selector.
sheet::kit::ProgramRules Rules3041();
sheet::kit::ProgramRules Rules3141();

} // namespace dravin::programs::rules300
