// The selectors of a sheet, without a window: the save question before a
// change and what each answer does, the programs that treat the group
// selector in their own way (1081, 512, 606, 709, 803), the clicks raised
// while the window sets its selectors, and the typed group entry.
#include "sheetsite.h"

#include "core/language.h"
#include "sheetwindow/cellhooks.h"
#include "sheet/edit/checks.h"
#include "sheetwindow/sheetdoc.h"
#include "sheetwindow/sheethooks.h"
#include "programs/dispatch.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;
using sheet::SheetDoc;

namespace {

class SheetSelectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.makeCurrent();
        sheetOf(301, {"A", "B", "C"});
    }

    // A sheet of `program` with data rows, its group selector on the first
    // entry as the window leaves it after the build.
    void sheetOf(int16_t program, const QStringList &groups, int chosen = 0)
    {
        doc.txtMmc = QString::number(program);
        doc.grdForm.setRows(4);
        doc.grdForm.setCols(5);
        doc.SettingSelectors = true;
        doc.env.cboGroup.clear();
        for (const QString &g : groups)
            doc.env.cboGroup.addItem(g);
        doc.env.cboGroup.setListIndex(chosen);
        doc.env.cboTenant.clear();
        doc.env.cboTenant.addItem(QStringLiteral("1"));
        doc.env.cboTenant.addItem(QStringLiteral("2"));
        doc.env.cboTenant.setListIndex(0);
        doc.SettingSelectors = false;
        doc.env.lblIndex1 = QStringLiteral("0");
        doc.env.lblIndex2 = QString::number(chosen);
    }

    QStringList messages() { return site.messages(); }

    SheetSite site;
    sheet::ScopedSheetHooks hooks;
    sheet::ScopedCellRuleHooks rules;
    SheetDoc doc;
};

TEST_F(SheetSelectors, AnswerNoDropsTheEditsAndShowsTheNewSelection)
{
    doc.setModified(true);
    site.dialogs->answers = {Answer::No};
    doc.env.cboGroup.setListIndex(2);
    EXPECT_EQ(messages().value(0), app::GetLangText(2010));
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(doc.uploaded());
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("2"));
}

TEST_F(SheetSelectors, AnswerYesStoresTheTablesOnly)
{
    doc.setModified(true);
    site.dialogs->answers = {Answer::Yes};
    doc.env.cboTenant.setListIndex(1);
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.uploaded());   // the Close function will offer the upload
    EXPECT_EQ(doc.env.lblIndex1, QStringLiteral("1"));
}

TEST_F(SheetSelectors, AStoreThatFailsKeepsTheEditsAndTheSelection)
{
    site.st->ProgramDb.reset();
    doc.setModified(true);
    site.dialogs->answers = {Answer::Yes};
    doc.env.cboGroup.setListIndex(2);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.env.cboGroup.listIndex(), 0);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));

    doc.env.cboTenant.setListIndex(1);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.env.cboTenant.listIndex(), 0);
    EXPECT_EQ(doc.env.lblIndex1, QStringLiteral("0"));
}

TEST_F(SheetSelectors, ProgramsWithTheirOwnGroupSelector)
{
    // 1081 switches its sub-sheet without a question.
    sheetOf(1081, {"All", "Other"});
    doc.setModified(true);
    doc.env.cboGroup.setListIndex(1);
    EXPECT_TRUE(messages().filter(app::GetLangText(2010)).isEmpty());
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));

    // 512: the selector is one of the sheet's values.
    sheetOf(512, {"1", "2", "3"});
    doc.setModified(false);
    doc.env.cboGroup.setListIndex(2);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));
}

// 512's fill shows the stored mode in the group selector without choosing
// it: a sheet filled again for another tenant is not marked modified.
TEST_F(SheetSelectors, Program512FillLeavesTheSheetUnmodified)
{
    AddRows(site.program(), QStringLiteral("512"), QStringLiteral("1|0|5|1\n1|200|2|255"));
    doc.txtMmc = QStringLiteral("512");
    doc.SettingSelectors = true;
    programs::SheetSelection sel{512, 0, 0};
    programs::BuildSheet(doc.env, sel);
    doc.SettingSelectors = false;
    doc.setModified(false);
    doc.env.cboTenant.setListIndex(1);
    EXPECT_EQ(doc.env.cboGroup.text(), QStringLiteral("3"));
    EXPECT_EQ(doc.env.cboGroup.list(doc.env.cboGroup.listIndex()), QStringLiteral("3"));
    EXPECT_FALSE(doc.modified());
}

TEST_F(SheetSelectors, ClicksWhileTheWindowSetsItsSelectorsDoNothingButOn803)
{
    doc.SettingSelectors = true;
    doc.env.cboGroup.setListIndex(2);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));

    sheetOf(803, {"2", "5"});
    doc.SettingSelectors = true;
    doc.env.cboGroup.setListIndex(1);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("4"));   // slot 5 shown
}

TEST_F(SheetSelectors, Program606CountMustFitTheSystemMaximum)
{
    QStringList counts;
    for (int i = 0; i <= 60; ++i)
        counts << QString::number(i);
    sheetOf(606, counts, 5);
    doc.grdForm.setTextMatrix(1, 3, QStringLiteral("30"));
    doc.grdForm.setTextMatrix(2, 3, QStringLiteral("30"));   // 100 - 60 left on kind 38

    doc.env.cboGroup.setListIndex(40);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("40"));
    EXPECT_TRUE(doc.modified());

    // Too many: the range message, and back to the previous position.
    doc.setModified(false);
    doc.grdForm.setTextMatrix(1, 1, QStringLiteral("cell"));
    doc.grdForm.select(1, 1);
    site.st->CellOldValue = QStringLiteral("old");
    doc.env.cboGroup.setListIndex(41);
    EXPECT_EQ(messages(), QStringList{sheet::RangeMessage(0, 40)});
    EXPECT_EQ(doc.env.cboGroup.listIndex(), 40);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("40"));
    // The selector's check leaves the grid's cells alone.
    EXPECT_EQ(doc.grdForm.textMatrix(1, 1), QStringLiteral("cell"));
}

TEST_F(SheetSelectors, TypedGroupEntryMatchesExactly)
{
    sheetOf(304, {"Main", "Other"}, 0);
    int enter = 13;
    doc.env.cboGroup.setText(QStringLiteral("other"));
    doc.cboGroup_KeyDown(enter, 0);
    EXPECT_EQ(messages(), QStringList{app::GetLangText(2012)});
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));

    doc.env.cboGroup.setText(QStringLiteral("Other"));
    doc.cboGroup_KeyDown(enter, 0);
    EXPECT_EQ(doc.env.cboGroup.listIndex(), 1);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("1"));

    // Other sheets take no typed entry.
    sheetOf(301, {"A", "B"});
    doc.env.cboGroup.setText(QStringLiteral("B"));
    doc.cboGroup_KeyDown(enter, 0);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));
}

TEST_F(SheetSelectors, SubSheetsOf709AreFetchedOnLineAndAFailureKeepsTheSheetShown)
{
    QStringList requests;
    int reply = 5;
    hooks->RequestMmcData = [&](int16_t id, uint8_t, const QString &) {
        requests << QString::number(id);
        site.st->LinkState = reply;
    };
    site.st->OnLine = true;
    sheetOf(709, {"709", "7091", "7092"});
    site.st->SelectedMmc = QStringLiteral("12");

    doc.env.cboGroup.setListIndex(1);
    EXPECT_EQ(requests, QStringList{"113"});
    EXPECT_EQ(messages(), QStringList{app::GetLangText(2309) + QStringLiteral("\r\n") + app::GetLangText(9191)});
    EXPECT_EQ(doc.txtMmc, QStringLiteral("709"));
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));
    EXPECT_EQ(doc.env.cboGroup.listIndex(), 0);
    EXPECT_TRUE(site.st->SelectedMmc.isEmpty());

    reply = 1;
    doc.env.cboGroup.setListIndex(2);
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last(), QStringLiteral("114"));
    EXPECT_EQ(doc.txtMmc, QStringLiteral("7092"));
    EXPECT_EQ(doc.env.cboGroup.listIndex(), 2);
}

TEST_F(SheetSelectors, TheCabinetOf803ListsItsOccupiedSlots)
{
    if (!site.program().tableExists(QStringLiteral("999")))
        site.declare(QStringLiteral("table 999\ncol cabinet_no byte\ncol slot_no byte\ncol card_id byte\nend\n"));
    AddRows(site.program(), QStringLiteral("999"),
            QStringLiteral("1|0|3\n1|1|255\n1|4|\\N\n1|6|7\n0|8|9\n0|2|4\n"));
    sheetOf(803, {"1"});

    doc.env.cboTenant.setListIndex(1);
    EXPECT_EQ(doc.env.cboGroup.entries(), (QStringList{"1", "7"}));
    EXPECT_EQ(doc.env.cboGroup.text(), QStringLiteral("1"));
    EXPECT_TRUE(doc.env.cboGroup.enabled());
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("0"));

    // Cabinet 0 of kinds 5 to 8 stops before slot 9.
    site.st->SystemKind = 6;
    doc.env.cboTenant.setListIndex(0);
    EXPECT_EQ(doc.env.cboGroup.entries(), QStringList{"3"});
    site.st->SystemKind = 38;
    doc.env.cboTenant.setListIndex(0);
    EXPECT_EQ(doc.env.cboGroup.entries(), (QStringList{"3", "9"}));
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("2"));

    // A cabinet without a card: "1", disabled.
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("2|0|255\n"));
    doc.env.cboTenant.addItem(QStringLiteral("3"));
    doc.env.cboTenant.setListIndex(2);
    EXPECT_EQ(doc.env.cboGroup.entries(), QStringList{"1"});
    EXPECT_FALSE(doc.env.cboGroup.enabled());
}

} // namespace
