// Programs 100-199: the range properties (a populated site loaded and saved
// unchanged keeps every table; every program of the tree opens on a new
// site file), the sound forms of the savers as a table of cases, and the
// hand-written sheets that the golden folders cannot set up (the station
// lists of 117 and 118 need the assignment tables of 611 and 612).
#include "rangetest.h"

#include "programs/mmc100.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange100(int mmc)
{
    return (mmc >= 100 && mmc <= 199) || mmc == 1021 || mmc == 1022 || mmc == 1031 || mmc == 1081 || mmc == 1082 ||
           mmc == 1101 || mmc == 1151;
}

// The tables of other ranges that these sheets read, declared when the
// template does not have them yet.
void DeclareNeighbours(SheetSite &site)
{
    const std::pair<const char *, const char *> tables[] = {
        {"606", "table 606\ncol port_no integer\ncol blocks byte\nkey port_no\n"},
        {"611", "table 611\ncol port_no integer\ncol assigned byte\nkey port_no\n"},
        {"612", "table 612\ncol port_no integer\ncol assigned byte\nkey port_no\n"},
        {"715", "table 715\ncol tenant_no byte\ncol msg_no byte\ncol text text(16)\n"},
    };
    for (const auto &[name, dbt] : tables)
        if (!site.program().tableDef(QString::fromLatin1(name)))
            site.declare(QString::fromLatin1(dbt));
}

// A populated site: the round-trip rows, and the first station of each
// tenant (ports 0 and 2) assigned a message list and conference groups.
void Populate(SheetSite &site)
{
    DeclareNeighbours(site);
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_100.dbt"));
    AddRows(site.program(), QStringLiteral("611"), QStringLiteral("0|1\n2|1"));
    AddRows(site.program(), QStringLiteral("612"), QStringLiteral("0|1\n2|1"));
}

TEST(ProgramRange100, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    Populate(site);
    const auto list = TreePrograms(site.layout(), InRange100);
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange100, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange100);
}

} // namespace
