// Programs 200-299 with 2021 and 2101: the load-and-save property on a fully
// populated site, and every program of the range on a new site file.
#include "rangetest.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange200(int mmc) { return (mmc >= 200 && mmc <= 299) || mmc == 2021 || mmc == 2101; }

TEST(ProgramRange200, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_200.dbt"));
    const auto list = TreePrograms(site.layout(), InRange200);
    EXPECT_EQ(list.size(), 21u);
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange200, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange200);
}

} // namespace
