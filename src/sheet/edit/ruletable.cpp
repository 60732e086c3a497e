// The after-edit stage's rules of a program, as its registration gives
// them: the value rule that takes its values before the AfterEdit table, the
// consequences drawn after its table rule, and the rule of the extended
// procedure.
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"

namespace dravin::sheet {

RuleFn RegisteredValueRule(int16_t mmc)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    return own ? own->valueRule : nullptr;
}

RuleFn SecondStageRule(int16_t mmc)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    return own ? own->secondStage : nullptr;
}

RuleFn ExtendedRule(int16_t mmc)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    return own ? own->extendedRule : nullptr;
}

PortNoCheckFn PortNumberCheck() { return CheckPortNoAfterEdit; }

} // namespace dravin::sheet
