// Every sheet the tree offers, opened and saved on site files whose
// whole-number fields hold what no declaration allows
// (support/extremesite.h), and on site files whose tables are not those the
// tool writes: each sheet is laid out and filled, and its save either
// stores or refuses with a message.  Built with the undefined-behaviour
// sanitizer (as CI builds the sheets and the programs), the runs also show
// that no loader, saver or codec overflows on a stored number.
#include "rangetest.h"
#include "files/newfile.h"
#include "support/extremesite.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

struct ExtremeCase {
    int16_t kind;
    int16_t version;
    int group;   // the rounds of the case: group, group + kGroups, ...
};

// Each site is filled anew once for every number of the longest list of a
// field (FillWithFieldExtremes), that number standing in the first rows;
// the rounds are shared out among this many cases.
constexpr int kGroups = 4;

// A new site file of the site's kind (named `name`), open as the site's
// program database.
void OpenNewSite(SheetSite &site, const QString &name = QStringLiteral("site.qzd"))
{
    site.st->ProgramDb.reset();
    const QString path = site.dir.filePath(name);
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
}

// A new site file of the site's kind whose tables hold each field's
// extremes (FillWithFieldExtremes, in round `round`) over the first
// `ordinaryRows` keys; its port map (table 724) keeps the new file's ports
// and devices, each port given a station number of each tenant so that the
// sheets list it, and gains the rows of the extremes.  Returns the number
// of rounds (FillWithFieldExtremes).
int OpenSiteOfExtremes(SheetSite &site, int round, int ordinaryRows)
{
    OpenNewSite(site, QStringLiteral("extremes%1.qzd").arg(round));
    db::Database &db = site.program();
    db.execute(QStringLiteral("CREATE TEMP TABLE map AS SELECT * FROM [724]"));
    const int rounds = FillWithFieldExtremes(db, site.layout(), round, ordinaryRows);
    db.execute(QStringLiteral("DELETE FROM [724] WHERE port_no IN (SELECT port_no FROM temp.map)"));
    db.execute(QStringLiteral("INSERT INTO [724] SELECT * FROM temp.map"));
    db.execute(QStringLiteral("UPDATE [724] SET tenant1_no = CAST(1000 + port_no AS TEXT), "
                              "tenant2_no = CAST(5000 + port_no AS TEXT) "
                              "WHERE port_no IN (SELECT port_no FROM temp.map) AND port_no < 4000"));
    db.execute(QStringLiteral("DROP TABLE temp.map"));
    return rounds;
}

// Builds and saves every sheet the tree offers on the site, under both
// tenants: each is laid out, and a save that does not store says why.
void ExpectEverySheetBuildsAndSaves(SheetSite &site)
{
    const auto list = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_GT(list.size(), 100u);
    for (const int16_t mmc : list) {
        for (const int16_t tenant : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 tenant %2").arg(mmc).arg(tenant + 1).toStdString());
            site.dialogs->messages.clear();
            programs::SheetSelection sel{mmc, tenant, 0};
            programs::BuildSheet(site.env, sel);
            EXPECT_GT(site.grdForm.cols(), 0);
            if (!programs::HasSaver(mmc))
                continue;
            site.dialogs->messages.clear();
            // A save that refuses what the site holds says why.
            if (!programs::SaveDataForEachMMC(site.env, sel)) {
                EXPECT_FALSE(site.messages().isEmpty());
            }
        }
    }
}

class SheetExtremes : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(SheetExtremes, EverySheetOpensAndSaves)
{
    const ExtremeCase c = GetParam();
    SheetSite site(c.kind, c.version);
    int rounds = c.group + 1;
    for (int round = c.group; round < rounds; round += kGroups) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        rounds = OpenSiteOfExtremes(site, round, 140);
        ExpectEverySheetBuildsAndSaves(site);
    }
}

// Site files whose tables are not those the tool writes, as the open check
// refuses them (opened here without it): a record of such a table has
// fewer fields than the sheet writes, and no table may be there at all.
// Every sheet builds, and every save stores or fails with a message; none
// writes past the record it read.
TEST(SheetShortTables, EverySheetBuildsAndSavesOrSaysWhy)
{
    const struct {
        const char *name;
        std::function<void(db::Database &)> change;
    } cases[] = {
        {"every table without its last column",
         [](db::Database &db) {
             for (const QString &table : db.tableNames())
                 if (table != QLatin1String("file_info") && db.tableDef(table)->fields.size() > 1)
                     RebuildTable(db, table, [](db::TableDef &t) { t.fields.removeLast(); });
         }},
        {"only file_info and 724",
         [](db::Database &db) {
             for (const QString &table : db.tableNames())
                 if (table != QLatin1String("file_info") && table != QLatin1String("724"))
                     db.dropTable(table);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site(38, 375);
        OpenNewSite(site);
        c.change(site.program());
        ExpectEverySheetBuildsAndSaves(site);
    }
}

// A station text of 100 MB in table 724, as a file from outside may hold:
// the port map, the station lookups and the 724 sheet read it only as far as
// its field's width (four characters), and the sheet shows and saves that.
TEST(SheetStationText, ATextPastItsWidthIsReadToTheWidth)
{
    SheetSite site(38, 375);
    LoadSiteText(site, "append 724\nrows\n0|59|200|\\N\n1|59|201|301\nend\n");
    programs::SheetSelection sel{724, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_GT(site.grdForm.rows(), site.grdForm.fixedRows());
    const int row = site.grdForm.fixedRows();
    const int port = site.grdForm.textMatrix(row, 0).toInt();

    site.program().execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = ?"),
                           {QStringLiteral("  4321") + QString(100'000'000, u'7'), port});
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.grdForm.textMatrix(row, 0), QString::number(port));
    EXPECT_EQ(site.grdForm.textMatrix(row, 5), QStringLiteral("4321"));
    EXPECT_EQ(site.env.portMap[static_cast<size_t>(port)].tenant1No, QStringLiteral("4321"));
    EXPECT_EQ(sheet::kit::StationIndex(site.program()).stationOf(static_cast<int16_t>(port), 0, false),
              QStringLiteral("4321"));

    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = ?"), {port}).toString(),
              QStringLiteral("4321"));
}

std::vector<ExtremeCase> extremeCases()
{
    std::vector<ExtremeCase> out;
    for (const auto &[kind, version] : {std::pair<int16_t, int16_t>{38, 375}, {34, 375}, {12, 375}, {5, 375},
                                        {1, 375}, {38, 300}})
        for (int group = 0; group < kGroups; ++group)
            out.push_back({kind, version, group});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Sites, SheetExtremes, ::testing::ValuesIn(extremeCases()),
                         [](const ::testing::TestParamInfo<ExtremeCase> &info) {
                             return "kind" + std::to_string(info.param.kind) + "_v" +
                                    std::to_string(info.param.version) + "_rounds" + std::to_string(info.param.group);
                         });

} // namespace
