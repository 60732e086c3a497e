// What the sheet shows once a save has committed: what the file holds for
// its view, as a new fill shows it.  A list the save closes up shows its
// entries where they are stored; a refused edit puts back the text the cell
// showed; the all-entries view of the flag sheets shows and writes only what
// the groups hold and what the user changed there.
#include "rangetest.h"
#include "typedcase.h"

#include "support/testsupport.h"

#include "core/language.h"
#include "sheet/kit/cells.h"
#include "sheetwindow/cellhooks.h"

#include <vector>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// Opens `mmc` under tenant 1 with group entry `group` chosen, as the window
// does when the user picks the entry.
programs::SheetSelection Open(SheetSite &site, int16_t mmc, int group)
{
    programs::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    if (group > 0) {
        site.env.cboGroup.setListIndex(group);
        sel.group = static_cast<int16_t>(group);
        programs::SetDataForEachMMC(site.env, sel);
    }
    return sel;
}

// 833 holding entries 2 and 3: the save packs them to entries 0 and 1, and
// the sheet then shows them there, as the sheet opened anew does; the same
// keystroke after the save and after a reopen stores the same.
TEST(SavedSheet, AListTheSaveClosesUpShowsItsEntriesWhereTheyAreStored)
{
    const auto run = [](bool reopen) {
        SheetSite site{38};
        site.program().execute(QStringLiteral("DELETE FROM [833]"));
        LoadSiteText(site, "append 833\nrows\n0|2|10|0|0|1\n0|3|10|0|0|2\nend\n");
        programs::SheetSelection sel = Open(site, 833, 0);
        EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        const QStringList saved = GridTexts(site.grdForm);
        sel = Open(site, 833, 0);
        EXPECT_EQ(saved, GridTexts(site.grdForm)) << "the saved sheet shows otherwise than a new fill";
        if (!reopen) {
            // Back to the sheet as the save left it.
            site.program().execute(QStringLiteral("DELETE FROM [833]"));
            LoadSiteText(site, "append 833\nrows\n0|2|10|0|0|1\n0|3|10|0|0|2\nend\n");
            sel = Open(site, 833, 0);
            EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        }
        const int row = site.grdForm.fixedRows();
        EXPECT_EQ(site.grdForm.textMatrix(row, 1).trimmed(), QStringLiteral("10"));
        EXPECT_EQ(TypeIntoCell(site, 833, row, 1, QStringLiteral("3")), sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        QStringList rows = site.rowsOf(site.program(), QStringLiteral("833"));
        rows.sort();
        return rows;
    };
    const QStringList afterSave = run(false);
    EXPECT_EQ(afterSave, run(true));
    EXPECT_EQ(afterSave, (QStringList{QStringLiteral("0|0|3|0|0|1"), QStringLiteral("0|1|10|0|0|2")}));
}

// Once saved, each row of the sheet stands for the record a new fill binds
// it to (the record a save finds for it and the values it keeps).  Sheets
// whose fill sorts rows the layout made (the rows then stand for records
// out of their order), and a packed list whose save leaves a row without a
// record where the file now holds one.
TEST(SavedSheet, EachRowStandsForTheRecordANewFillBindsItTo)
{
    const struct {
        int16_t mmc;
        const char *setUp;   // SQL run on the site first, or nullptr
    } cases[] = {
        {210, nullptr},
        {218, nullptr},
        {501, nullptr},
        {506, nullptr},
        {510, nullptr},
        {8201, "DELETE FROM [8201]; INSERT INTO [8201] (f0, entry_no, f2) VALUES ('ONE', 0, NULL), (NULL, 2, 7)"},
    };
    const auto bindings = [](const grid::SheetGrid &g) {
        std::vector<int> out;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out.push_back(sheet::kit::RecordRow(g, r));
        return out;
    };
    int unordered = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        if (c.setUp)
            for (const QString &sql : QString::fromLatin1(c.setUp).split(u';'))
                site.program().execute(sql.trimmed());
        programs::SheetSelection sel = Open(site, c.mmc, 0);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        const QStringList saved = GridTexts(site.grdForm);
        const std::vector<int> afterSave = bindings(site.grdForm);
        sel = Open(site, c.mmc, 0);
        ASSERT_EQ(GridTexts(site.grdForm), saved);
        const std::vector<int> afterFill = bindings(site.grdForm);
        EXPECT_EQ(afterSave, afterFill);
        for (size_t i = 0; i < afterFill.size(); ++i)
            unordered += afterFill[i] != site.grdForm.fixedRows() + static_cast<int>(i) ? 1 : 0;
    }
    // Some sheet's rows stood for records out of their order.
    EXPECT_GT(unordered, 0);
}

// A code stored with a blank after it shows so; an edit refused (the code
// of another entry) puts it back as it showed, and a save then leaves it.
TEST(SavedSheet, ARefusedEditPutsBackTheTextAsItShowed)
{
    SheetSite site{38};
    site.program().execute(QStringLiteral("DELETE FROM [707]"));
    LoadSiteText(site, "append 707\nrows\n0|0|1234|4\n1|0|5678|4\nend\n");
    site.program().execute(QStringLiteral("UPDATE [707] SET auth_code = ? WHERE entry_no = 0 AND tenant_no = 0"), {QStringLiteral("\"#*3.9 ")});
    const QStringList stored = site.rowsOf(site.program(), QStringLiteral("707"));
    programs::SheetSelection sel = Open(site, 707, 0);
    const int row = site.grdForm.findRow(QStringLiteral("\"#*3.9 "), -1, 1);
    ASSERT_GE(row, site.grdForm.fixedRows());
    EXPECT_EQ(TypeIntoCell(site, 707, row, 1, QStringLiteral("5678")), sheet::CellTextResult::Refused);
    EXPECT_EQ(site.grdForm.textMatrix(row, 1), QStringLiteral("\"#*3.9 "));
    EXPECT_FALSE(site.grdForm.cellChanged(row, 1));
    EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("707")), stored);
}

// The flag sheets with an all-entries entry: one row and flag column of
// each, the entry keyed in the table by `key` (the group's own selector
// entry 0), and what each entry's row holds.
struct AllCase {
    int16_t mmc;
    int col;   // the flag column tried
};

class AllEntry : public ::testing::TestWithParam<AllCase> {};

// The all-entries entry is the selector's last.
int AllEntryOf(SheetSite &site) { return site.env.cboGroup.listCount() - 1; }

// What the sheet of entry `group` shows in the flag column, by row.
QStringList FlagsShown(SheetSite &site, int16_t mmc, int group, int col)
{
    Open(site, mmc, group);
    QStringList out;
    for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
        out << site.grdForm.textMatrix(r, col).trimmed();
    return out;
}

// The entries of the list the cell of the open sheet offers.
QStringList ListOf(SheetSite &site, int16_t mmc, int row, int col)
{
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = mmc;
    site.grdForm.select(row, col);
    sheet::cell::FormCellEnter(edit);
    sheet::cell::FormBeforeEdit(edit, row, col);
    QStringList out;
    for (const QString &e : grid::SheetGrid::parseComboList(site.grdForm.comboList()).entries)
        if (!e.trimmed().isEmpty())
            out << e.trimmed();
    return out;
}

// The first two rows whose cell in `col` offers a choice of two or more.
std::vector<int> RowsWithAChoice(SheetSite &site, int16_t mmc, int col)
{
    std::vector<int> rows;
    for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows() && rows.size() < 2; ++r)
        if (ListOf(site, mmc, r, col).size() >= 2)
            rows.push_back(r);
    return rows;
}

// Types into row `row` of the open sheet the other choice of its cell's list
// than it shows; the text typed.
QString TypeOtherChoice(SheetSite &site, int16_t mmc, int row, int col)
{
    const QString shown = site.grdForm.textMatrix(row, col).trimmed();
    for (const QString &e : ListOf(site, mmc, row, col))
        if (e != shown) {
            EXPECT_EQ(TypeIntoCell(site, mmc, row, col, e), sheet::CellTextResult::Accepted)
                << site.messages().join(u'\n').toStdString();
            return e;
        }
    ADD_FAILURE() << "row " << row << " offers no other choice";
    return {};
}

// A flag set on one group's own entry survives a save under the
// all-entries entry that did not touch it, and shows there as the groups
// hold it only where they agree; a flag changed under the all-entries entry
// reaches every group; a second unedited save there stores nothing.
TEST_P(AllEntry, WritesOnlyWhatTheUserChangedThere)
{
    const AllCase c = GetParam();
    SheetSite site{38};
    // Stations on ports of the group sheets' device kinds: their groups
    // (500 and 501 of 304 and 433) and members.
    LoadSiteText(site, "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n9|19|209|\\N\n140|59|340|\\N\n"
                       "32|102|500|\\N\n33|102|501|\\N\nend\n");
    Open(site, c.mmc, 0);
    const int all = AllEntryOf(site);
    ASSERT_GE(all, 2) << "the selector lists fewer than two groups";
    ASSERT_EQ(site.env.cboGroup.list(all).trimmed(), app::GetLangText(8612).trimmed());
    const std::vector<int> rows = RowsWithAChoice(site, c.mmc, c.col);
    ASSERT_EQ(rows.size(), 2u) << "the sheet offers no two rows with a choice";
    const int first = rows[0], second = rows[1];

    // Group 0's own flag of the first row changed and saved.
    programs::SheetSelection sel = Open(site, c.mmc, 0);
    const QString own = TypeOtherChoice(site, c.mmc, first, c.col);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList group0 = FlagsShown(site, c.mmc, 0, c.col);
    const int at0 = first - site.grdForm.fixedRows(), at1 = second - site.grdForm.fixedRows();
    ASSERT_EQ(group0.value(at0), own);
    const QStringList group1 = FlagsShown(site, c.mmc, 1, c.col);

    // Under the all-entries entry the groups differ on that flag: it shows
    // the first choice; saved with no edit, nothing changes.
    sel = Open(site, c.mmc, all);
    const auto before = AllTables(site);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(AllTables(site), before) << "an unedited save under the all-entries entry changed the file";
    EXPECT_EQ(FlagsShown(site, c.mmc, 0, c.col), group0);

    // The second row's flag changed under the all-entries entry reaches
    // every group; group 0's own first flag stays.
    sel = Open(site, c.mmc, all);
    const QString changed = TypeOtherChoice(site, c.mmc, second, c.col);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.grdForm.textMatrix(second, c.col).trimmed(), changed);
    for (int g = 0; g < all; ++g) {
        SCOPED_TRACE(g);
        const QStringList shown = FlagsShown(site, c.mmc, g, c.col);
        EXPECT_EQ(shown.value(at1), changed);
        const QStringList &was = g == 0 ? group0 : group1;
        if (g <= 1) {
            EXPECT_EQ(shown.value(at0), was.value(at0));
        }
    }
    // Opened anew, the all-entries entry shows the flag all groups hold.
    EXPECT_EQ(FlagsShown(site, c.mmc, all, c.col).value(at1), changed);
    sel = Open(site, c.mmc, all);
    const auto settled = AllTables(site);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(AllTables(site), settled);
}

INSTANTIATE_TEST_SUITE_P(Programs, AllEntry,
                         ::testing::Values(AllCase{304, 2}, AllCase{304, 3}, AllCase{314, 2}, AllCase{433, 2},
                                           AllCase{3041, 1}, AllCase{3041, 2}, AllCase{4331, 1}, AllCase{823, 2}),
                         [](const ::testing::TestParamInfo<AllCase> &info) {
                             return std::to_string(info.param.mmc) + "_col" + std::to_string(info.param.col);
                         });

} // namespace
