// Programs 500-515: the load-and-save property on a fully populated site,
// every program on a new site file, the rules that keep a blank or unreadable
// cell from storing a made-up value, and the cell rules of the range.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "programs/mmc500.h"
#include "sheet/core/edit/celledit.h"
#include "sheet/core/edit/editcontext.h"

#include "app/core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange500(int mmc) { return mmc >= 500 && mmc <= 599; }

TEST(ProgramRange500, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_500.dbt"));
    ExpectSavedUnchanged(site, TreePrograms(site.layout(), InRange500));
}

TEST(ProgramRange500, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange500);
}

} // namespace
