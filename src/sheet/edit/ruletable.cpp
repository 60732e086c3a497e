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

bool toExtended(const RuleCall &c)
{
    return is(c, 759) || is(c, 732) || is(c, 733);
}

void runExtended(RuleCall &call)
{
    ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

const ValueBranch kBranches[] = {
    // 4: the member stations and names of 426.
    {4, [](const RuleCall &c) { return is(c, 426); }, AfterEditRule426},
    // 3: the line kind of 411 sets the text of its line value.
    {3, [](const RuleCall &c) { return is(c, 411); }, AfterEditRule411},
    // 5 and 17: programs whose value rules are the extended rules.
    {5, [](const RuleCall &c) { return toExtended(c); }, runExtended},
    // 14: the list of 763 whose column 1 must be unique.
    {14, [](const RuleCall &c) { return is(c, 763); }, AfterEditRule763},
    {18, [](const RuleCall &c) { return is(c, 760); }, AfterEditRule760},
};

struct ProgramRule {
    int16_t mmc;
    RuleFn rule;
};

const std::vector<ProgramRule> &secondStage()
{
    static const std::vector<ProgramRule> rules = {
        {301, SecondStage301}, {310, SecondStage301}, {303, SecondStage303},
        {306, SecondStage306}, {316, SecondStage306}, {315, SecondStage315},
        {420, SecondStage420}, {430, SecondStage430}, {406, SecondStage406},
        {761, SecondStage761},
    };
    return rules;
}

const std::vector<ProgramRule> &extended()
{
    static const std::vector<ProgramRule> rules = {
        {315, ExtendedRule315},
        {759, ExtendedRule759},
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

} // namespace dravin::sheet
