// The per-program rules of the after-edit stage, one line each:
//
// - ValueBranches: stage 2's program branches with their order (the first
//   branch that takes the cell runs and ends the call; the rest of the cells
//   go to the AfterEdit table);
// - SecondStageRule: the consequences a program draws after its AfterEdit
//   table rule;
// - ExtendedRule: the routing of ApplyAfterEditRulesEx.
//
// A program's rules are added here as they are written.
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"

#include <iterator>
#include <vector>

namespace dravin::sheet {

namespace {

bool is(const RuleCall &c, int16_t p) { return c.mmc == p; }

const ValueBranch kBranches[] = {
    // 60: the card map, a card per slot row.
    {60, [](const RuleCall &c) { return is(c, 999); }, AfterEditRule999},
    // 61: the settings of 902, numbers of their 16-bit fields.
    {61, [](const RuleCall &c) { return is(c, 902); }, AfterEditRule902},
};

struct ProgramRule {
    int16_t mmc;
    RuleFn rule;
};

const std::vector<ProgramRule> &secondStage()
{
    static const std::vector<ProgramRule> rules = {
    };
    return rules;
}

const std::vector<ProgramRule> &extended()
{
    static const std::vector<ProgramRule> rules = {
    };
    return rules;
}

RuleFn find(const std::vector<ProgramRule> &rules, int16_t mmc)
{
    for (const ProgramRule &r : rules)
        if (r.mmc == mmc)
            return r.rule;
    return nullptr;
}

} // namespace

const ValueBranch *ValueBranches(int &count)
{
    count = static_cast<int>(std::size(kBranches));
    return kBranches;
}

RuleFn RegisteredValueRule(int16_t mmc)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    return own ? own->valueRule : nullptr;
}

RuleFn SecondStageRule(int16_t mmc)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(mmc); own && own->secondStage)
        return own->secondStage;
    return find(secondStage(), mmc);
}

RuleFn ExtendedRule(int16_t mmc)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(mmc); own && own->extendedRule)
        return own->extendedRule;
    return find(extended(), mmc);
}

PortNoCheckFn PortNumberCheck() { return CheckPortNoAfterEdit; }

RowSheetFn RowSheetHandler() { return nullptr; }

} // namespace dravin::sheet
