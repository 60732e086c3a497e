// Every older site file, once File > Open has brought it up to the current
// version, keeps its rows when every sheet of the tree is saved with no
// edit under both tenants: a save may add the rows its tables lack, but a
// stored row changes only where the exchange's rules make the save or the
// sheet's set-up write it, each such change allowed for its program, its
// table and its column alone.
#include "files/unchangedsaves.h"

#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

class OlderFileSaves : public ::testing::TestWithParam<int> {};

TEST_P(OlderFileSaves, EverySheetSavedWithoutAnEditKeepsEveryStoredRow)
{
    const int version = GetParam();
    SheetSite site{38};
    ScopedProgramFolder folder;
    const std::vector<int16_t> sheets = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_GT(sheets.size(), 100u);

    // File > Open of an older file: the version-up, then the file opened
    // at the current version.
    const QString path = MakeOlderSiteFile(site.dir.path(), files::TemplatePath(), version);
    ASSERT_FALSE(path.isEmpty());
    site.st->ProgramDb.reset();
    site.st->DbFilePath = path;
    site.st->DbVersion = int16_t(version);
    site.st->SourceVersion = int16_t(version);
    ASSERT_TRUE(files::VersionUpDatabase(int16_t(version))) << site.messages().join(u'\n').toStdString();
    site.st->ProgramDb = files::OpenSiteFile(path);
    ASSERT_TRUE(site.st->ProgramDb);
    site.st->DbVersion = 375;

    const UneditedSaves saves = SaveEverySheetKeepingStoredRows(site, sheets);
    std::printf("[ version %d ] %zu sheets saved under both tenants, %d stored rows changed as the rules of "
                "their programs make them\n",
                version, sheets.size(), saves.changedByRule);
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderFileSaves, ::testing::ValuesIn(kOlderVersions));

} // namespace
