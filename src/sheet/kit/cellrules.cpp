#include "sheet/kit/cellrules.h"

#include <QHash>
#include <QSet>

namespace dravin::sheet::kit {

namespace {
// Filled by static initialisers of the range files, read afterwards: a
// function-local table so the order of initialisation does not matter.
QHash<int16_t, ProgramRules> &registry()
{
    static QHash<int16_t, ProgramRules> rules;
    return rules;
}
// The programs whose window facts came through RegisterWindowFacts: their
// rules, registered before or after, keep them.
QSet<int16_t> &windowRegistered()
{
    static QSet<int16_t> programs;
    return programs;
}
// The programs that registered cell rules (not window facts alone).
QSet<int16_t> &rulesRegistered()
{
    static QSet<int16_t> programs;
    return programs;
}
} // namespace

bool RegisterProgramRules(int16_t mmc, ProgramRules rules)
{
    if (windowRegistered().contains(mmc))
        rules.window = registry().value(mmc).window;
    registry().insert(mmc, std::move(rules));
    rulesRegistered().insert(mmc);
    return true;
}

bool RegisterWindowFacts(int16_t mmc, WindowFacts facts)
{
    registry()[mmc].window = std::move(facts);
    windowRegistered().insert(mmc);
    return true;
}

const ProgramRules *ProgramRulesOf(int16_t mmc)
{
    const auto it = registry().constFind(mmc);
    return it == registry().constEnd() ? nullptr : &*it;
}

const WindowFacts &WindowFactsOf(int16_t mmc)
{
    static const WindowFacts usual;
    const ProgramRules *r = ProgramRulesOf(mmc);
    return r ? r->window : usual;
}

const EditFacts *EditFactsOf(int16_t mmc)
{
    // A program that registers rules for its cells but declares its facts
    // with its sheet keeps the declared ones.
    if (const ProgramRules *r = ProgramRulesOf(mmc);
        r && (r->facts.ownKeys || !r->facts.stationLead.empty() || !r->facts.lists.empty() ||
              !r->facts.portOnlyCols.empty()))
        return &r->facts;
    if (const ProgramSheet *declared = DeclaredProgramSheet(mmc))
        return &declared->edit;
    if (const ProgramRules *r = ProgramRulesOf(mmc); r && rulesRegistered().contains(mmc))
        return &r->facts;
    return nullptr;
}

} // namespace dravin::sheet::kit
