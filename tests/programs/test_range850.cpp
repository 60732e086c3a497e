// Programs 850-899 as a range: a populated site loaded and saved unchanged
// keeps every table, each program opens laid out on a new file and saves,
// and the views of what the exchange reports (850, 851, 856, 859) offer no
// Save, Cut, Copy or Paste and no editable cell.
#include "rangetest.h"

#include "sheet/sheetlogic.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_850.dbt");

// The programs of the 850 range whose sheets are written so far.
bool Built850(int mmc)
{
    return mmc == 850 || mmc == 851 || mmc == 852 || mmc == 854 || mmc == 856 || mmc == 859;
}

bool ReadOnly850(int mmc) { return mmc == 850 || mmc == 851 || mmc == 856 || mmc == 859; }

TEST(ProgramRange850, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built850);
    EXPECT_EQ(list, (std::vector<int16_t>{850, 851, 852, 854, 856, 859}));
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange850, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built850);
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
    // A cleared cell of 852 takes its text back.
    {"RingTextCleared", 852, 1, 3, "", true, false, "On|Off|morning|bell"},
    {"RingChoiceCleared", 852, 1, 2, "", true, false, "On|Off|morning|bell"},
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
