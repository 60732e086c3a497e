#include "sheet/kit/cellrules.h"

#include <QHash>

namespace dravin::sheet::kit {

namespace {
// Filled by static initialisers of the range files, read afterwards: a
// function-local table so the order of initialisation does not matter.
QHash<int16_t, ProgramRules> &registry()
{
    static QHash<int16_t, ProgramRules> rules;
    return rules;
}
} // namespace

bool RegisterProgramRules(int16_t mmc, ProgramRules rules)
{
    registry().insert(mmc, std::move(rules));
    return true;
}

const ProgramRules *ProgramRulesOf(int16_t mmc)
{
    const auto it = registry().constFind(mmc);
    return it == registry().constEnd() ? nullptr : &*it;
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
    if (const ProgramRules *r = ProgramRulesOf(mmc))
        return &r->facts;
    return nullptr;
}

} // namespace dravin::sheet::kit
