// The key programming, tenant option, card version, translation and rate
// sheets as a range: a populated site loaded and saved unchanged keeps every
// table, and every program of the range the tree offers opens on a new file.
#include "rangetest.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange720(int mmc) { return (mmc >= 720 && mmc <= 729) || mmc == 7261; }

TEST(ProgramRange720, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_722.dbt"));
    // The port and device map is left out: its save completes table 724 with
    // every port of the site's map, which this small site does not list.
    const auto list = TreePrograms(site.layout(), [](int mmc) { return InRange720(mmc) && mmc != 724; });
    // Every sheet of the range the kind-38 tree offers (7261 it does not).
    EXPECT_EQ(list, (std::vector<int16_t>{722, 723, 725, 726, 727, 728, 729}));
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange720, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange720);
}

} // namespace
