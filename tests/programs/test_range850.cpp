// Programs 850-899 as a range: a populated site loaded and saved unchanged
// keeps every table, each program opens laid out on a new file and saves,
// and the views of what the exchange reports (850, 851, 856, 859) offer no
// Save, Cut, Copy or Paste and no editable cell.
#include "rangetest.h"

#include "sheetwindow/sheetlogic.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_850.dbt");

// The programs of the 850 range whose sheets are written so far.
bool Built850(int mmc)
{
    return (mmc >= 850 && mmc <= 854) || mmc == 856 || mmc == 859;
}

// Opens 853 with the type `type` chosen in the group selector.
programs::SheetSelection OpenType853(SheetSite &site, int16_t type)
{
    programs::SheetSelection sel{853, 0, type};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(type);
    sel.group = type;
    programs::SetDataForEachMMC(site.env, sel);
    return sel;
}

bool ReadOnly850(int mmc) { return mmc == 850 || mmc == 851 || mmc == 856 || mmc == 859; }

TEST(ProgramRange850, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built850);
    EXPECT_EQ(list, (std::vector<int16_t>{850, 851, 852, 853, 854, 856, 859}));
    ExpectSavedUnchanged(site, list);
    // Every type of 853, not only the first.
    const auto before = AllTables(site);
    for (int16_t type = 0; type <= 8; ++type) {
        programs::SheetSelection sel = OpenType853(site, type);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << type;
        EXPECT_EQ(AllTables(site), before) << type;
    }
}

TEST(ProgramRange850, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built850);
}

// The loaders guard every cell: a site file that lacks a program's table
// (or holds a record the sheet cannot read) still gives the laid-out sheet,
// its cells at what a sheet without records shows.
TEST(ProgramRange850, ATableMissingFromTheFileLeavesTheSheetLaidOut)
{
    for (int16_t mmc : {850, 851, 852, 853, 854, 856, 859, 8511}) {
        SCOPED_TRACE(mmc);
        SheetSite site{38};
        site.program().execute(QStringLiteral("DROP TABLE %1").arg(db::Database::quoteName(QString::number(mmc))));
        OpenProgram(site, mmc);
        EXPECT_FALSE(site.messages().contains(app::GetLangText(2340)));
        EXPECT_GT(site.grdForm.cols(), 1);
        EXPECT_FALSE(site.grdForm.textMatrix(0, 1).isEmpty());
    }
}

// 8511 is offered on the kinds 1-16 and 30-37 only: its unchanged save and
// its opening on a new file on kind 1.
TEST(ProgramRange850, TextsOf8511OnKind1)
{
    SheetSite site{1};
    LoadSiteText(site, "append 8511\nrows\n0|one| two |three|four|five\n1|\\N|\\N|\\N|\\N|\\N\n40|far|away|x|y|z\nend\n");
    const auto list = TreePrograms(site.layout(), [](int mmc) { return mmc == 8511; });
    EXPECT_EQ(list, std::vector<int16_t>{8511});
    ExpectSavedUnchanged(site, list);
    SheetSite fresh{1};
    ExpectOpensOnNewFile(fresh, [](int mmc) { return mmc == 8511; });
}

// The reported views: Save, Cut, Copy and Paste are off and no cell of a
// filled sheet takes an edit.
TEST(ProgramRange850, ReportedViewsAreReadOnly)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    for (int16_t mmc : TreePrograms(site.layout(), ReadOnly850)) {
        SCOPED_TRACE(mmc);
        EXPECT_EQ(sheet::ButtonsDisabledFor(mmc),
                  (QVector<int>{sheet::FnSave, sheet::FnCut, sheet::FnCopy, sheet::FnPaste}));
        OpenProgram(site, mmc);
        ASSERT_GT(site.grdForm.rows(), site.grdForm.fixedRows());
        sheet::EditContext edit;
        edit.env = &site.env;
        edit.mmc = mmc;
        for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
            for (int c = 0; c < site.grdForm.cols(); ++c) {
                site.grdForm.setEditable(grid::Editable::KeyboardMouse);
                sheet::SetCellEditable(edit, mmc, r, c);
                EXPECT_EQ(site.grdForm.editable(), grid::Editable::None) << r << " " << c;
            }
    }
}

// The cell rules of the editable sheets, by cases: what a typed text leaves
// in the cell and whether a message is shown.
struct CellCase {
    const char *name;
    int16_t mmc;
    int row;
    int col;
    const char *typed;
    bool accepted;
    bool message;
    const char *rowAfter;   // columns 1 to the last, joined by "|"
};

const CellCase kCellCases[] = {
    {"RingChoice", 852, 1, 1, "Off", true, false, "Off|Off|morning|bell"},
    // A cleared cell of 852 and 8511 takes its text back.
    {"RingTextCleared", 852, 1, 3, "", true, false, "On|Off|morning|bell"},
    {"RingChoiceCleared", 852, 1, 2, "", true, false, "On|Off|morning|bell"},
    {"EntryTextCleared", 8511, 1, 2, "", true, false, "one|two|three|four|five"},
    {"EntryText", 8511, 1, 2, "changed", true, false, "one|changed|three|four|five"},
    {"Hour", 854, 1, 1, "23", true, false, "23|30"},
    {"HourAbove23", 854, 1, 1, "24", false, true, "8|30"},
    {"MinuteAbove59", 854, 1, 2, "60", false, true, "8|30"},
    {"HourClearedClearsTheMinute", 854, 1, 1, "", true, false, "|"},
};

class CellRules850 : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellRules850, TypedCell)
{
    const CellCase &c = GetParam();
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    OpenProgram(site, c.mmc);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    EXPECT_EQ(!site.messages().isEmpty(), c.message) << site.messages().join(u'\n').toStdString();
    QStringList cells;
    for (int col = 1; col < site.grdForm.cols(); ++col)
        cells << site.grdForm.textMatrix(c.row, col);
    EXPECT_EQ(cells.join(u'|'), QString::fromUtf8(c.rowAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellRules850, ::testing::ValuesIn(kCellCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An edit of 853 reaches the rows of its block: on kind 38 the type of
// item 3 keeps blocks of 4, the type of item 4 blocks of 8 (by the number in
// column 1); another type reaches only rows whose column 1 reads 0.  Only
// the first row of a block takes an edit.
struct BlockCase {
    const char *name;
    int16_t type;
    const char *edited;     // column 1 of the edited row
    const char *changed;    // column 1 of the rows that show the new text, sorted
};

const BlockCase kBlockCases[] = {
    {"BlocksOfEight", 4, "1", "1|2|3|4|5|6|7|8"},
    {"SecondBlockOfEight", 4, "9", "10|9"},
    {"BlocksOfFourByStation", 3, "2010", "2010|2012"},
    {"NoBlock", 0, "2010", "2010"},
};

class Blocks853 : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blocks853, EditReachesItsBlock)
{
    const BlockCase &c = GetParam();
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    OpenType853(site, c.type);
    grid::SheetGrid &g = site.grdForm;
    // Every row shows "Off" first, so the rows showing "On" afterwards are
    // those the edit reached.
    int row = -1;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        g.setTextMatrix(r, 2, QStringLiteral("Off"));
        if (g.textMatrix(r, 1) == QString::fromUtf8(c.edited))
            row = r;
    }
    ASSERT_GE(row, 0);
    TypeIntoCell(site, 853, row, 2, QStringLiteral("On"));
    QStringList changed;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.textMatrix(r, 2) == QStringLiteral("On"))
            changed << g.textMatrix(r, 1);
    changed.sort();
    EXPECT_EQ(changed.join(u'|'), QString::fromUtf8(c.changed));
}

INSTANTIATE_TEST_SUITE_P(Cases, Blocks853, ::testing::ValuesIn(kBlockCases),
                         [](const auto &info) { return std::string(info.param.name); });

// On a type kept in blocks only the code of a block's first row takes an
// edit; the station and the hidden port never do.
TEST(CellRules853, OnlyTheCodeOfABlocksFirstRowIsEditable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    OpenType853(site, 4);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 853;
    for (int row : {1, 2, 9})
        for (int col = 0; col < site.grdForm.cols(); ++col) {
            site.grdForm.setEditable(grid::Editable::KeyboardMouse);
            sheet::SetCellEditable(edit, 853, row, col);
            EXPECT_EQ(site.grdForm.editable() != grid::Editable::None, col == 2 && row != 2) << row << " " << col;
        }
}

// The minute of a time takes an edit only when the row has an hour.
TEST(CellRules854, MinuteNeedsAnHour)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    OpenProgram(site, 854);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 854;
    for (int row : {1, 2}) {
        site.grdForm.setEditable(grid::Editable::KeyboardMouse);
        sheet::SetCellEditable(edit, 854, row, 2);
        EXPECT_EQ(site.grdForm.editable() != grid::Editable::None, row == 1) << row;
    }
}

} // namespace
