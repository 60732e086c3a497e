// Every older site file, once File > Open has brought it up to the current
// version, keeps its rows when every sheet of the tree is saved with no
// edit under both tenants: a save may add the rows its tables lack, but a
// stored row changes only where the exchange's rules make the save or the
// sheet's set-up write it, each such change allowed for its program, its
// table and its column alone.
#include "files/unchangedsaves.h"
#include "files/wayinchanges.h"

#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

// The sheets run in shares, a test each (the i-th of every kOlderShares
// sheets of the tree), so that each test ends well inside a test's time
// limit.
constexpr int kOlderShares = 2;

struct OlderShare {
    int version;
    int share;
};

void PrintTo(const OlderShare &o, std::ostream *os) { *os << o.version << "_share" << o.share + 1; }

class OlderFileSaves : public ::testing::TestWithParam<OlderShare> {};

TEST_P(OlderFileSaves, EverySheetSavedWithoutAnEditKeepsEveryStoredRow)
{
    const int version = GetParam().version;
    const int share = GetParam().share;
    SheetSite site{38};
    ScopedProgramFolder folder;
    const std::vector<int16_t> tree = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_GT(tree.size(), 100u);
    std::vector<int16_t> sheets;
    for (size_t i = size_t(share); i < tree.size(); i += kOlderShares)
        sheets.push_back(tree[i]);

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

std::vector<OlderShare> olderShares()
{
    std::vector<OlderShare> out;
    for (const int version : kOlderVersions)
        for (int share = 0; share < kOlderShares; ++share)
            out.push_back({version, share});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderFileSaves, ::testing::ValuesIn(olderShares()),
                         [](const ::testing::TestParamInfo<OlderShare> &info) {
                             return std::to_string(info.param.version) + "_Share"
                                    + std::to_string(info.param.share + 1) + "of" + std::to_string(kOlderShares);
                         });

// A file another program changed in a way the way in lets through (a plain
// index, a column's CHECK removed, a table of its own) keeps its rows too
// when every sheet is saved with no edit.  `brought` changes the file after
// it was brought up to the current version, so that the change meets the
// current form, not the version-up.
struct TakenChange {
    int version;
    const char *table;
    bool brought;
};

// The sheets run in shares, a test each (the i-th of every kTakenShares
// sheets of the tree, under every kind of change), so that each test ends
// well inside a test's time limit.
constexpr int kTakenShares = 6;

struct TakenShare {
    TakenChange change;
    int share;
};

void PrintTo(const TakenShare &t, std::ostream *os)
{
    *os << t.change.version << "_" << t.change.table << (t.change.brought ? "_current" : "") << "_share"
        << t.share + 1;
}

class TakenFileSaves : public ::testing::TestWithParam<TakenShare> {};

TEST_P(TakenFileSaves, EverySheetSavedWithoutAnEditKeepsEveryStoredRow)
{
    const TakenChange &param = GetParam().change;
    const int share = GetParam().share;
    SheetSite site{38};
    ScopedProgramFolder folder;
    const std::vector<int16_t> tree = TreePrograms(site.layout(), [](int) { return true; });
    std::vector<int16_t> sheets;
    for (size_t i = size_t(share); i < tree.size(); i += kTakenShares)
        sheets.push_back(tree[i]);
    ASSERT_FALSE(sheets.empty());
    const QString table = QLatin1String(param.table);
    int taken = 0;
    for (int k = 0;; ++k) {
        const QString dir = site.dir.filePath(QStringLiteral("taken%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = MakeOlderSiteFile(dir, files::TemplatePath(), param.version);
        ASSERT_FALSE(path.isEmpty());
        site.st->ProgramDb.reset();
        site.st->OnLine = false;
        site.st->DbFilePath = path;
        int16_t version = int16_t(param.version);
        if (param.brought) {
            site.st->DbVersion = version;
            ASSERT_TRUE(files::BringUpOpenFile(version)) << site.messages().join(u'\n').toStdString();
            version = files::kCurrentSchemaVersion;
        }
        std::vector<Change> opening;
        {
            auto file = db::Database::open(path);
            const TableShape shape = shapeOf(*file, version, table);
            ASSERT_TRUE(shape.whole.isEmpty()) << shape.whole.toStdString();
            for (Change &c : changesOf(shape))
                if (c.refused.isEmpty() && shape.skipped.value(QLatin1String(c.kind)).isEmpty())
                    opening.push_back(std::move(c));
            ASSERT_FALSE(opening.empty());
            if (k >= int(opening.size()))
                break;
            SCOPED_TRACE(opening[k].kind);
            opening[k].make(*file);
        }
        SCOPED_TRACE(opening[k].kind);
        site.st->DbVersion = version;
        site.st->SourceVersion = version;
        ASSERT_TRUE(files::BringUpOpenFile(version)) << site.messages().join(u'\n').toStdString();
        site.st->ProgramDb = files::OpenSiteFile(path);
        ASSERT_TRUE(site.st->ProgramDb);
        site.st->DbVersion = files::kCurrentSchemaVersion;
        const UneditedSaves saves = SaveEverySheetKeepingStoredRows(site, sheets);
        std::printf("[ taken ] %s file, %s in %s: %zu sheets saved, %d stored rows changed by rule, %d faults\n",
                    qPrintable(versionName(param.version)), opening[k].kind, param.table, sheets.size(),
                    saves.changedByRule, saves.faults);
        ++taken;
    }
    EXPECT_GT(taken, 0);
}

const TakenChange kTakenChanges[] = {
    {300, "724", false},
    {300, "300", false},
    {307, "714", false},
    {307, "724", true},
};

std::vector<TakenShare> takenShares()
{
    std::vector<TakenShare> out;
    for (const TakenChange &c : kTakenChanges)
        for (int share = 0; share < kTakenShares; ++share)
            out.push_back({c, share});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TakenFileSaves, ::testing::ValuesIn(takenShares()),
                         [](const ::testing::TestParamInfo<TakenShare> &info) {
                             const TakenChange &c = info.param.change;
                             return std::to_string(c.version) + "_" + c.table + (c.brought ? "_current" : "")
                                    + "_Share" + std::to_string(info.param.share + 1) + "of"
                                    + std::to_string(kTakenShares);
                         });

} // namespace
