// Every sheet the tree offers, opened and saved on site files whose
// whole-number fields hold what no declaration allows
// (support/extremesite.h), and on site files whose tables are not those the
// tool writes: each sheet is laid out and filled, and its save either
// stores or refuses with a message.  Built with the undefined-behaviour
// sanitizer (as CI builds the sheets and the programs), the runs also show
// that no loader, saver or codec overflows on a stored number.
#include "rangetest.h"
#include "files/newfile.h"
#include "files/versionup.h"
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

// A table of a file made before the version-up steps keeps the columns it
// had then (the open check lets such a file of the oldest form through).
// On the site of the program's golden folder, with the table cut to those
// columns: the sheet saved unchanged stores what it stores on the full
// table, in the columns the cut one has; and each editable cell of a field
// the cut table lacks, typed with what the full table's sheet shows there,
// either stores nothing (the text stands for no value: typed over an empty
// field of the full table it changes nothing either) or stops the save,
// naming the table, the table keeping its rows.  No value is dropped
// without a word.
struct OlderTableCase {
    const char *table;
    int16_t mmc;
    int16_t kind = 38;
    // The sheet lets the user type into a field of the full table that the
    // cut one lacks (where the golden site holds a value in it).
    bool typed = true;
    // The version of the site (the golden folder's).
    int16_t version = 375;
};

class SheetOlderTables : public ::testing::TestWithParam<OlderTableCase> {};

TEST_P(SheetOlderTables, AValueForAFieldTheTableLacksStopsTheSave)
{
    const OlderTableCase c = GetParam();
    const QString table = QLatin1String(c.table);
    const int columns = files::TablesBeforeTheSteps().value(table);
    ASSERT_GT(columns, 0);
    SheetSite site(c.kind, c.version);
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/%1/site.dbt").arg(c.mmc));
    const QString full = site.program().path();
    site.st->ProgramDb.reset();
    // The fields the cut table lacks: Null in one copy of the full table,
    // gone in the other.
    QStringList lackedFields;
    for (const db::FieldDef &f : db::Database::open(full)->tableDef(table)->fields.mid(columns))
        lackedFields << db::Database::quoteName(f.name) + QStringLiteral(" = NULL");
    int copies = 0;
    const auto copyOf = [&](bool cut, bool empty) {
        const QString path = site.dir.filePath(QStringLiteral("copy%1.qzd").arg(++copies));
        EXPECT_TRUE(QFile::copy(full, path));
        auto d = db::Database::open(path);
        if (empty)
            d->execute(QStringLiteral("UPDATE %1 SET %2").arg(db::Database::quoteName(table), lackedFields.join(u',')));
        if (cut)
            RebuildTable(*d, table, [&](db::TableDef &t) { t.fields.resize(columns); });
        return path;
    };
    const auto build = [&](const QString &path) {
        site.st->ProgramDb = db::Database::open(path);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        return sel;
    };
    const auto save = [&](programs::SheetSelection &sel) {
        site.dialogs->messages.clear();
        return programs::SaveDataForEachMMC(site.env, sel);
    };
    const auto rows = [&](int width) {
        QStringList out;
        for (const QString &row : site.rowsOf(site.program(), table))
            out << row.section(u'|', 0, width - 1);
        return out;
    };

    // Saved unchanged.
    {
        programs::SheetSelection sel = build(copyOf(false, false));
        ASSERT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
        const QStringList stored = rows(columns);
        sel = build(copyOf(true, false));
        EXPECT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(rows(columns), stored);
    }

    // The cells of the fields the cut table lacks that the sheet lets the
    // user edit, and what the full table shows in them.
    const QString cutPath = copyOf(true, false);
    QMap<QPair<int, int>, QString> shownFull;
    build(full);
    for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
        for (int col = site.grdForm.fixedCols(); col < site.grdForm.cols(); ++col)
            shownFull.insert({r, col}, site.grdForm.textMatrix(r, col).trimmed());
    build(cutPath);
    QList<QPair<int, int>> lacking;
    for (auto it = shownFull.begin(); it != shownFull.end(); ++it) {
        if (site.grdForm.textMatrix(it.key().first, it.key().second).trimmed() == it.value())
            continue;
        sheet::EditContext edit;
        edit.env = &site.env;
        edit.mmc = c.mmc;
        site.grdForm.select(it.key().first, it.key().second);
        sheet::CellEnterEntry(edit);
        if (site.grdForm.editable() != grid::Editable::None)
            lacking << it.key();
    }
    ASSERT_EQ(lacking.isEmpty(), !c.typed);

    int refused = 0;
    for (const auto &cell : lacking) {
        const QString text = shownFull.value(cell);
        SCOPED_TRACE(QStringLiteral("row %1 column %2: %3").arg(cell.first).arg(cell.second).arg(text).toStdString());
        // What the text stores over an empty field of the full table.
        programs::SheetSelection sel = build(copyOf(false, true));
        const QStringList before = rows(1000);
        if (TypeIntoCell(site, c.mmc, cell.first, cell.second, text) != sheet::CellTextResult::Accepted)
            continue;
        ASSERT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
        const bool stores = rows(1000) != before;
        // The same on the cut table: the typed text refused with a word, or
        // the save stopped.
        sel = build(copyOf(true, false));
        const QStringList cutBefore = rows(1000);
        const QString shownCut = site.grdForm.textMatrix(cell.first, cell.second);
        if (TypeIntoCell(site, c.mmc, cell.first, cell.second, text) != sheet::CellTextResult::Accepted) {
            EXPECT_FALSE(site.messages().isEmpty());
            ++refused;
            continue;
        }
        if (stores) {
            ++refused;
            EXPECT_FALSE(save(sel));
            ASSERT_EQ(site.messages().size(), 1);
            EXPECT_TRUE(site.messages()[0].endsWith(app::GetLangText(32290).arg(table))) << site.messages()[0].toStdString();
            EXPECT_EQ(rows(1000), cutBefore);
            // The message's advice holds: the setting put back as the sheet
            // showed it or, where its list cannot show that again, the
            // sheet shown as stored (Reload), the same sheet saves.
            if (TypeIntoCell(site, c.mmc, cell.first, cell.second, shownCut) != sheet::CellTextResult::Accepted)
                programs::BuildSheet(site.env, sel);
            EXPECT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
            // The records that were there are kept as they were (the save
            // may add the sheet's rows the table had no record for).
            const QStringList after = rows(1000);
            for (const QString &row : cutBefore)
                EXPECT_TRUE(after.contains(row)) << row.toStdString();
        } else {
            EXPECT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
        }
    }
    EXPECT_EQ(refused > 0, c.typed) << "a value of a field the cut table lacks was typed";
}

// Every table of TablesBeforeTheSteps that a sheet writes (no sheet writes
// 861).
INSTANTIATE_TEST_SUITE_P(
    Programs, SheetOlderTables,
    ::testing::Values(OlderTableCase{"300", 300}, OlderTableCase{"400", 400}, OlderTableCase{"408", 408},
                      OlderTableCase{"425", 425}, OlderTableCase{"601", 601, 38, false}, OlderTableCase{"717", 717},
                      OlderTableCase{"834", 834}, OlderTableCase{"840", 840}, OlderTableCase{"8202", 8202},
                      OlderTableCase{"825", 825, 38, false}, OlderTableCase{"841", 841, 38, true, 306},
                      OlderTableCase{"8301", 8301, 38, false}, OlderTableCase{"8351", 8351, 1},
                      OlderTableCase{"867", 867, 31, false}),
    [](const auto &info) { return std::string("table") + info.param.table; });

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
            if (c.dataRows >= 0)
                EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), c.dataRows);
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
