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
    return mmc == 850 || mmc == 851 || mmc == 856 || mmc == 859;
}

bool ReadOnly850(int mmc) { return mmc == 850 || mmc == 851 || mmc == 856 || mmc == 859; }

TEST(ProgramRange850, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built850);
    EXPECT_EQ(list, (std::vector<int16_t>{850, 851, 856, 859}));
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

} // namespace
