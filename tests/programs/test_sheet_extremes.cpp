// Every sheet the tree offers, opened and saved on site files whose
// whole-number fields hold what no declaration allows
// (support/extremesite.h), and on site files whose tables are not those the
// tool writes: each sheet is laid out and filled, and its save either
// stores or refuses with a message.  Built with the undefined-behaviour
// sanitizer (as CI builds the sheets and the programs), the runs also show
// that no loader, saver or codec overflows on a stored number.
#include "rangetest.h"
#include "files/newfile.h"
#include "sheet/edit/cellselection.h"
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
// its field's width (four characters), and the sheet shows that; saved
// without an edit, it leaves the text as stored, while the numbers it
// stores for the other rows are trimmed.
TEST(SheetStationText, ATextPastItsWidthIsReadToTheWidth)
{
    SheetSite site(38, 375);
    LoadSiteText(site, "append 724\nrows\n0|59|200|\\N\n1|59| 201|301\nend\n");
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
    // Compared by its length and its ends: a failure prints no 100 MB text.
    const QString stored =
        site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = ?"), {port}).toString();
    EXPECT_EQ(stored.size(), 6 + 100'000'000);
    EXPECT_EQ(stored.left(8), QStringLiteral("  432177"));
    EXPECT_EQ(stored.right(2), QStringLiteral("77"));
    ASSERT_NE(port, 1);
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 1")).toString(),
              QStringLiteral("201"));
}

// Numbers at the top of 32 and 64 bits in the fields a sheet adds to (a
// number counted from 1, a group's or a device's port base), in the rows the
// sheet reads for them: each sheet shows the sum whole (a port past 16 bits
// is none, where a wrapped sum would name a port that has a station), and its
// save stores or says why.  The extreme sites above do not put
// such a number in these rows together with the kind or key that leads to
// the sum.  Built with the undefined-behaviour sanitizer, a sum that wraps
// stops the run.
// A cell of the first tenant's sheet and the text it shows (column -1: the
// group selector).
struct ShownText {
    int row;
    int col;
    const char *text;
};

struct StoredSumCase {
    const char *name;
    int16_t mmc;
    int16_t group;
    QStringList rows;
    std::vector<ShownText> shown;
    int dataRows = -1;   // the data rows the sheet shows, where it matters
};

// A station on port 147, where the sum of a device's or group's port base
// and a number at the top of 32 bits lands when it wraps at 16 bits.
const QString kStationWhereTheSumWraps =
    QStringLiteral("INSERT OR REPLACE INTO [724] (port_no, device, tenant1_no) VALUES (147, 1, '3147')");

const StoredSumCase kStoredSums[] = {
    {"512 mode of the tenant", 512, 0,
     {"INSERT OR REPLACE INTO [512] (tenant_no, entry_no, first, second) VALUES (0, 200, 2147483647, 0)"},
     {{0, -1, "2147483648"}}},
    {"714 destination of a device kind", 714, 0,
     {"INSERT OR REPLACE INTO [714] (entry_no, tenant_no, digit_count, incom_digit, dest_port1, dest_kind1) "
      "VALUES (0, 0, 1, '1', 2147483647, 2)",
      kStationWhereTheSumWraps},
     {{1, 3, ""}}},
    {"759 member that is a group", 759, 0,
     {"INSERT OR REPLACE INTO [759] (entry_no, entry_name, member_1, member_kind_1) VALUES (0, 'A', 2147483647, 2)",
      kStationWhereTheSumWraps},
     {{1, 2, "Group"}, {1, 3, ""}}},
    {"853 port counted from 1", 853, 4, {"INSERT OR REPLACE INTO [853] (port_no, type, f2) VALUES (2147483647, 4, 0)"},
     {{1, 1, "2147483648"}}},
    {"732 plan and group targets", 732, 0,
     {"INSERT OR REPLACE INTO [732] (tenant_no, table_no, entry_no, entry_text, entry_kind, entry_value) "
      "VALUES (0, 0, 0, 'A', 6, 2147483647)",
      "INSERT OR REPLACE INTO [732] (tenant_no, table_no, entry_no, entry_text, entry_kind, entry_value) "
      "VALUES (0, 0, 1, 'B', 2, 2147483647)",
      kStationWhereTheSumWraps},
     {{1, 3, "P2147483648"}, {2, 2, "Group"}, {2, 3, ""}}},
    {"735 rows of type 3 groups", 735, 0,
     {"INSERT OR REPLACE INTO [601] (tenant_no, grp_no, type) VALUES (0, 2147483647, 3)", kStationWhereTheSumWraps},
     {},
     0},
    {"607 numbers counted from 1", 607, 0,
     {"INSERT OR REPLACE INTO [601] (tenant_no, grp_no, type) VALUES (0, 0, 2)",
      "INSERT OR REPLACE INTO [607] (tenant_no, grp_no, f2, f3, f22, f23) "
      "VALUES (0, 0, 9223372036854775807, 9223372036854775807, 9223372036854775807, 9223372036854775807)"},
     {{2, 2, "9223372036854775808"},
      {2, 3, "9223372036854775808"},
      {2, 22, "9223372036854775808"},
      {2, 23, "9223372036854775808"}}},
};

class SheetStoredSums : public ::testing::TestWithParam<StoredSumCase> {};

TEST_P(SheetStoredSums, NumbersAtTheTopOfTheirTypesAreShownWithoutWrapping)
{
    const StoredSumCase &c = GetParam();
    SCOPED_TRACE(c.name);
    SheetSite site(38, 375);
    OpenNewSite(site);
    site.program().execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    for (const QString &sql : c.rows)
        site.program().execute(sql);
    for (const int16_t tenant : {0, 1}) {
        SCOPED_TRACE(tenant + 1);
        site.dialogs->messages.clear();
        programs::SheetSelection sel{c.mmc, tenant, c.group};
        programs::BuildSheet(site.env, sel);
        ASSERT_GT(site.grdForm.cols(), 0);
        if (tenant == 0) {
            for (const ShownText &t : c.shown) {
                const QString text = t.col < 0 ? site.env.cboGroup.text() : site.grdForm.textMatrix(t.row, t.col);
                EXPECT_EQ(text.trimmed(), QString::fromLatin1(t.text)) << "row " << t.row << " col " << t.col;
            }
            if (c.dataRows >= 0) {
                EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), c.dataRows);
            }
        }
        site.dialogs->messages.clear();
        // A save that refuses what the site holds says why.
        if (!programs::SaveDataForEachMMC(site.env, sel)) {
            EXPECT_FALSE(site.messages().isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SheetStoredSums, ::testing::ValuesIn(kStoredSums),
                         [](const ::testing::TestParamInfo<StoredSumCase> &info) {
                             return "mmc" + std::to_string(info.param.mmc);
                         });

// The pick list of a tenant's station groups offers the station of each
// group's pseudo-port; a group number no port can be offers none.

TEST(SheetGroupPicks, AGroupNumberAtTheTopOfItsTypeOffersNoStation)
{
    SheetSite site(38, 375);
    OpenNewSite(site);
    site.program().execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    site.program().execute(QStringLiteral("DELETE FROM [601]"));
    site.program().execute(QStringLiteral("INSERT INTO [601] (tenant_no, grp_no, type) VALUES (0, 2147483647, 1)"));
    QStringList entries;
    EXPECT_FALSE(sheet::GroupStationSelection(entries, 0, {1}, QStringLiteral("1")));
    EXPECT_TRUE(entries.isEmpty());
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
