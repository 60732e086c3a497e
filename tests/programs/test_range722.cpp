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
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/blanktexts.dbt"), {QStringLiteral("728")});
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

namespace {

// On a new site file each sheet opens, and after its first save (which may
// create the records a new file lacks) a second load and save changes no
// table and shows the same sheet.
TEST(ProgramRange720, OnANewSiteFileASecondSaveChangesNothing)
{
    SheetSite site{38};
    const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
    for (int16_t mmc : TreePrograms(site.layout(), InRange720)) {
        if (mmc == 724)
            continue;   // the port and device map has its own tests
        SCOPED_TRACE(mmc);
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        const auto tables = AllTables(site);
        programs::BuildSheet(site.env, sel);
        const QStringList shown = GridLines(site.grdForm);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(AllTables(site), tables);
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(GridLines(site.grdForm), shown);
    }
}

// The console keyset hides keys 11-20, 29 and 30, and saves them all.
TEST(ProgramRange720, ConsoleKeysetHidesItsUnusedKeys)
{
    SheetSite site{38};
    programs::SheetSelection sel{723, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int console = static_cast<int>(site.env.cboGroup.entries().indexOf(QStringLiteral("CONSOLE 30")));
    ASSERT_GE(console, 0);
    site.env.cboGroup.setListIndex(console);
    sel.group = static_cast<int16_t>(console);
    programs::SetDataForEachMMC(site.env, sel);
    ASSERT_EQ(site.grdForm.rows(), 31);
    for (int r = 1; r <= 30; ++r)
        EXPECT_EQ(site.grdForm.rowHeight(r) == 0, (r >= 11 && r <= 20) || r >= 29) << r;
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("723")).size(), 30);
}

} // namespace
