// The cell rules of programs 500-699 (with 6000 and 6011), registered by the
// range files with their programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::sheet {
struct RuleCall;
}

namespace dravin::programs::rules500 {

// A value rule that hands every value of the sheet to the program's
// extended rule.
void ToExtendedRule(sheet::RuleCall &call);

sheet::kit::ProgramRules Rules501();
sheet::kit::ProgramRules Rules502();   // 502, 503
sheet::kit::ProgramRules Rules503();
sheet::kit::ProgramRules Rules504();
sheet::kit::ProgramRules Rules505();
sheet::kit::ProgramRules Rules506();
sheet::kit::ProgramRules Rules510();
sheet::kit::ProgramRules Rules511();
sheet::kit::ProgramRules Rules512();
sheet::kit::ProgramRules Rules513();
sheet::kit::ProgramRules Rules514();

} // namespace dravin::programs::rules500

namespace dravin::programs::rules600 {

sheet::kit::ProgramRules Rules600();
sheet::kit::ProgramRules Rules6000();
sheet::kit::ProgramRules Rules601();
sheet::kit::ProgramRules Rules6011();
sheet::kit::ProgramRules Rules603();
sheet::kit::ProgramRules Rules604();   // 604, 605
sheet::kit::ProgramRules Rules606();
// The most members program 606's count may give out on a system kind.
int CapacityOf606(int16_t systemKind);
sheet::kit::ProgramRules Rules607();
sheet::kit::ProgramRules Rules608();   // 608, 609
sheet::kit::ProgramRules Rules611();   // 611, 612
sheet::kit::ProgramRules Rules614();
sheet::kit::ProgramRules Rules615();

} // namespace dravin::programs::rules600
