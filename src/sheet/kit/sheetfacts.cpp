#include "sheet/kit/sheetfacts.h"

#include <QHash>

namespace dravin::sheet::kit {

namespace {
// Filled by static initialisers of the range files, read afterwards.
QHash<int16_t, SheetFacts> &registry()
{
    static QHash<int16_t, SheetFacts> facts;
    return facts;
}
} // namespace

bool RegisterSheetFacts(int16_t mmc, SheetFacts facts)
{
    registry().insert(mmc, std::move(facts));
    return true;
}

const SheetFacts *SheetFactsOf(int16_t mmc)
{
    const auto it = registry().constFind(mmc);
    return it == registry().constEnd() ? nullptr : &*it;
}

} // namespace dravin::sheet::kit
