// Programs 300-321: what the entry sheet of 303 shows in the rows its table
// has no entry for.
#include "rangetest.h"

#include "programs/dispatch.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The sheet has a row per station port, but shows the stations of its own
// table: a row without an entry is empty, not the port that gave the row.
TEST(Entries303, RowsWithoutAnEntryShowNoPort)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|201|\\N\n1|59|200|\\N\n2|59|202|\\N"));
    AddRows(site.program(), QStringLiteral("303"), QStringLiteral("0|1|-32768|-32768|-32768"));
    programs::SheetSelection sel{303, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(GridLines(site.grdForm).mid(1), (QStringList{"201|200|||", "||||", "||||"}));
}

} // namespace
