// The toolbar functions of a sheet, without a window: Save with its uploads
// and its failures, the limit of 8411, the keys that reach disabled
// buttons, Find, Close with its questions, Cut, Copy, Paste and Repeat
// through the cell checks, and the mouse wheel.
#include "sheetsite.h"
#include "programs/dispatch.h"

#include "core/hooks.h"
#include "core/language.h"
#include "sheetwindow/cellhooks.h"
#include "sheetwindow/sheetdoc.h"
#include "sheetwindow/sheethooks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;
using sheet::SheetDoc;

namespace {

class SheetFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.dialogParent = nullptr;
        doc.closeWindow = [this] { ++closed; };
        doc.makeCurrent();
        shape(724, 12, 7, 1, 1);
    }

    // A sheet of `program` with the given shape, every data cell editable.
    void shape(int16_t program, int rows, int cols, int fixedRows, int fixedCols)
    {
        doc.txtMmc = QString::number(program);
        doc.grdForm.setRows(rows);
        doc.grdForm.setCols(cols);
        doc.grdForm.setFixedRows(fixedRows);
        doc.grdForm.setFixedCols(fixedCols);
        doc.grdForm.setEditable(grid::Editable::KeyboardMouse);
    }

    void run(uint8_t fn) { doc.ExcutetbrChildFunction(fn); }

    QStringList messages() { return site.messages(); }

    SheetSite site;
    app::ScopedMainHooks mainHooks;
    sheet::ScopedSheetHooks hooks;
    sheet::ScopedCellRuleHooks rules;
    SheetDoc doc;
    int closed = 0;
};

TEST_F(SheetFunctions, SaveOffLineStoresAndKeepsTheUploadState)
{
    doc.setModified(true);
    doc.setUploaded(false);
    run(sheet::FnSave);
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(site.st->SheetDirty);
    EXPECT_FALSE(doc.uploaded());
}

TEST_F(SheetFunctions, AFailedSaveKeepsTheSheetModifiedAndUploadsNothing)
{
    int uploads = 0;
    hooks->UploadMmcData = [&](int16_t, uint8_t) { ++uploads; };
    site.st->OnLine = true;
    site.st->ProgramDb.reset();
    doc.setModified(true);
    EXPECT_FALSE(doc.Save());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(uploads, 0);
    EXPECT_FALSE(site.dialogs->messages.isEmpty());   // the dispatcher said why
}

// Save on line: the programs uploaded, in order, and where it stops.
struct UploadCase {
    int16_t program;
    QList<int> replies;             // LinkState of each upload; 1 when none left
    bool resetPending;
    QList<int16_t> uploaded;        // programs whose message went up
    QStringList requests;           // fetched again afterwards
    bool uploadedFlag;              // SheetUploaded afterwards
    bool onLineAfter;
};
void PrintTo(const UploadCase &c, std::ostream *os) { *os << "program " << c.program; }

// Programs whose range saver is not written yet save through a stand-in that
// writes nothing, so what Save does around the saver shows.
void savesNothing(sheet::kit::RangeContext &) {}

class SaveOnLine : public SheetFunctions, public ::testing::WithParamInterface<UploadCase> {
protected:
    programs::ScopedStandInSaver standIn{&savesNothing};
};

TEST_P(SaveOnLine, UploadsTheProgramsOfTheSheet)
{
    const UploadCase c = GetParam();
    auto msgOf = [this](int16_t mmc) {
        return site.layout().scalar(QStringLiteral("SELECT msg_id FROM tree_text WHERE mmc_no = ?"), {mmc}).toInt();
    };
    QList<int> sent;
    QStringList requests;
    int disconnects = 0;
    QList<int> replies = c.replies;
    hooks->UploadMmcData = [&](int16_t msgId, uint8_t phase) {
        EXPECT_EQ(phase, 0xF1);
        sent << msgId;
        site.st->LinkState = replies.isEmpty() ? 1 : replies.takeFirst();
    };
    hooks->RequestMmcData = [&](int16_t msgId, uint8_t, const QString &) {
        requests << QString::number(msgId);
        site.st->LinkState = 1;
    };
    mainHooks->DisconnectFromSystem = [&] { ++disconnects; };
    shape(c.program, 3, 3, 1, 1);
    site.st->OnLine = true;
    site.st->SystemResetPending = c.resetPending;
    // The saver of 830 asks on line whether the exchange may restart; its
    // answer, not an earlier flag, decides.
    if (c.program == 830)
        site.dialogs->answers.push_back(c.resetPending ? dialogs::Answer::Yes : dialogs::Answer::No);
    doc.setModified(true);
    doc.setUploaded(false);

    doc.Save();
    QList<int> expected;
    for (int16_t p : c.uploaded)
        expected << msgOf(p);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(requests, c.requests);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.uploaded(), c.uploadedFlag);
    EXPECT_EQ(site.st->OnLine, c.onLineAfter);
    EXPECT_EQ(disconnects, c.onLineAfter ? 0 : 1);
    if (!c.onLineAfter) {
        EXPECT_FALSE(site.st->SystemResetPending);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, SaveOnLine,
    ::testing::Values(UploadCase{999, {}, false, {999, 9991}, {}, true, true},
                      UploadCase{999, {0}, false, {999}, {}, false, true},   // the first fails: no second
                      UploadCase{750, {}, false, {899, 750}, {}, true, true},
                      UploadCase{315, {}, false, {315}, {"118"}, true, true},
                      UploadCase{811, {}, false, {811}, {}, false, false},   // the system restarts
                      UploadCase{830, {}, false, {830}, {}, true, true},     // restart refused
                      UploadCase{830, {}, true, {830}, {}, false, false}),   // restart accepted
    [](const ::testing::TestParamInfo<UploadCase> &info) {
        return "Program" + std::to_string(info.param.program) + "Case" + std::to_string(info.index);
    });

TEST_F(SheetFunctions, ALimitOf8411ThatIsExceededStoresNothingAndKeepsTheEdits)
{
    programs::ScopedStandInSaver standIn{&savesNothing};
    shape(8411, 122, 3, 1, 1);
    doc.grdForm.setTextMatrix(111, 2, QStringLiteral("10"));
    doc.grdForm.setTextMatrix(112, 2, QStringLiteral("20"));
    doc.grdForm.setTextMatrix(121, 2, QStringLiteral("25"));
    doc.setModified(true);
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(messages(), QStringList{app::GetLangText(11727) + QStringLiteral(" 25")});
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.grdForm.textMatrix(112, 2), QStringLiteral("20"));

    doc.grdForm.setTextMatrix(121, 2, QStringLiteral("50"));
    EXPECT_TRUE(doc.Save());
    EXPECT_EQ(doc.grdForm.textMatrix(110, 2), QStringLiteral("20"));
    EXPECT_FALSE(doc.modified());
}

TEST_F(SheetFunctions, KeysRunOnlyTheFunctionsTheSheetOffers)
{
    int previews = 0;
    hooks->ShowPrintPreview = [&](SheetDoc &) { ++previews; };
    doc.Form_KeyPress(16);   // Ctrl+P
    EXPECT_EQ(previews, 1);
    doc.Form_KeyPress(6);    // Ctrl+F: Find asks for the text
    EXPECT_EQ(site.dialogs->inputPrompts, QStringList{app::GetLangText(2360)});

    doc.setButtonEnabled(sheet::FnSave, false);
    doc.setModified(true);
    doc.Form_KeyPress(19);   // Ctrl+S
    int key = 113, shift = 0;
    doc.grdForm_GridKeyDown(key, shift);   // F2
    EXPECT_TRUE(doc.modified());

    key = 121;                                // F10 closes
    shift = 2;
    doc.setModified(false);
    doc.grdForm_GridKeyDown(key, shift);
    EXPECT_EQ(closed, 1);
}

TEST_F(SheetFunctions, FindSelectsTheRowFound)
{
    for (int r = 1; r < 12; ++r)
        doc.grdForm.setTextMatrix(r, 0, QString::number(r * 10));
    site.dialogs->inputs = {QStringLiteral("70")};
    run(sheet::FnFind);
    EXPECT_EQ(doc.grdForm.row(), 7);
    EXPECT_EQ(doc.grdForm.col(), 5);

    // Not found: message, the selection stays.
    site.dialogs->inputs = {QStringLiteral("75")};
    run(sheet::FnFind);
    EXPECT_EQ(messages(), QStringList{app::GetLangText(2012)});
    EXPECT_EQ(doc.grdForm.row(), 7);

    // Other programs search the last fixed column and select the first
    // column after it.
    shape(301, 6, 4, 1, 2);
    doc.grdForm.setTextMatrix(4, 1, QStringLiteral("x"));
    site.dialogs->inputs = {QStringLiteral("x")};
    run(sheet::FnFind);
    EXPECT_EQ(doc.grdForm.row(), 4);
    EXPECT_EQ(doc.grdForm.col(), 2);
}

TEST_F(SheetFunctions, CloseAsksAndCanKeepTheSheet)
{
    doc.setModified(true);
    site.dialogs->answers = {Answer::Cancel};
    run(sheet::FnClose);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(doc.modified());

    site.dialogs->answers = {Answer::No};
    run(sheet::FnClose);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(site.st->SheetDirty);
}

TEST_F(SheetFunctions, CloseOnLineOffersTheUploadOfAStoredSheet)
{
    site.st->OnLine = true;
    doc.setUploaded(false);
    site.dialogs->answers = {Answer::No};
    run(sheet::FnClose);
    ASSERT_EQ(messages(), QStringList{app::GetLangText(2041)});
    EXPECT_TRUE(doc.uploaded());
    EXPECT_EQ(closed, 1);
}

// Cut, Copy and Paste: each pasted value goes into its cell through the
// cell rules' path for a typed value; here a stand-in that passes over the
// cells of `skipRow`, refuses "bad" and the cells of `refuseRow`, and
// writes the rest.
class Clipboard : public SheetFunctions {
protected:
    void SetUp() override
    {
        SheetFunctions::SetUp();
        shape(301, 6, 5, 1, 1);
        rules->FormApplyText = [this](sheet::EditContext &, int row, int col, const QString &text) {
            checked << QStringLiteral("%1,%2").arg(row).arg(col);
            if (row == skipRow)
                return sheet::CellTextResult::Skipped;
            if (text == QStringLiteral("bad") || row == refuseRow)
                return sheet::CellTextResult::Refused;
            doc.grdForm.setTextMatrix(row, col, text);
            site.st->SheetDirty = true;
            return sheet::CellTextResult::Accepted;
        };
    }
    QString cell(int r, int c) { return doc.grdForm.textMatrix(r, c); }
    QStringList checked;
    int skipRow = -1;
    int refuseRow = -1;
};

TEST_F(Clipboard, OneValueGoesIntoEverySelectedCellThroughItsChecks)
{
    doc.grdForm.setTextMatrix(1, 1, QStringLiteral("v"));
    doc.grdForm.select(1, 1);
    run(sheet::FnCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("v"));
    EXPECT_FALSE(doc.modified());

    doc.grdForm.select(2, 2, 4, 3);
    run(sheet::FnPaste);
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 3; ++c)
            EXPECT_EQ(cell(r, c), QStringLiteral("v")) << r << c;
    EXPECT_EQ(checked, (QStringList{"2,2", "2,3", "3,2", "3,3", "4,2", "4,3"}));
    EXPECT_TRUE(doc.modified());
}

TEST_F(Clipboard, ABlockGoesOnlyIntoASelectionOfItsSizeAndIsChecked)
{
    doc.grdForm.setTextMatrix(1, 1, QStringLiteral("a"));
    doc.grdForm.setTextMatrix(1, 2, QStringLiteral("b"));
    doc.grdForm.setTextMatrix(2, 1, QStringLiteral("bad"));
    doc.grdForm.setTextMatrix(2, 2, QStringLiteral("d"));
    doc.grdForm.select(1, 1, 2, 2);
    run(sheet::FnCopy);

    doc.grdForm.select(3, 2, 4, 4);   // 2 x 3
    run(sheet::FnPaste);
    EXPECT_EQ(cell(3, 2), QString());
    EXPECT_TRUE(checked.isEmpty());
    // The user is told why, and the sheet is not modified.
    EXPECT_EQ(messages(), QStringList{app::GetLangText(31790)});
    EXPECT_FALSE(doc.modified());

    // 2 x 2: cell by cell, and the refused third value ends the paste.
    doc.grdForm.select(3, 3, 4, 4);
    run(sheet::FnPaste);
    EXPECT_EQ(cell(3, 3), QStringLiteral("a"));
    EXPECT_EQ(cell(3, 4), QStringLiteral("b"));
    EXPECT_EQ(cell(4, 3), QString());
    EXPECT_EQ(cell(4, 4), QString());
    EXPECT_EQ(checked, (QStringList{"3,3", "3,4", "4,3"}));
}

TEST_F(Clipboard, CellsThatCannotTakeTheValueArePassedOverOrEndThePaste)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("v"));
    // A paste whose cells took nothing leaves the sheet unmodified.
    skipRow = 1;
    refuseRow = 2;
    doc.grdForm.select(1, 1, 3, 1);
    run(sheet::FnPaste);
    EXPECT_EQ(cell(3, 1), QString());
    EXPECT_FALSE(doc.modified());

    checked.clear();
    skipRow = 2;
    refuseRow = 4;
    doc.grdForm.select(1, 1, 5, 1);
    run(sheet::FnPaste);
    EXPECT_EQ(cell(1, 1), QStringLiteral("v"));
    EXPECT_EQ(cell(2, 1), QString());   // passed over
    EXPECT_EQ(cell(3, 1), QStringLiteral("v"));
    EXPECT_EQ(cell(4, 1), QString());   // refused: the paste ends
    EXPECT_EQ(cell(5, 1), QString());
    EXPECT_EQ(checked.size(), 4);
    EXPECT_TRUE(doc.modified());
}

TEST_F(Clipboard, NothingHappensOutsideTheGridsOrTheDataArea)
{
    doc.focusedGrid = [] { return 0; };
    doc.grdForm.setTextMatrix(1, 1, QStringLiteral("x"));
    doc.grdForm.select(1, 1);
    run(sheet::FnCut);
    EXPECT_EQ(cell(1, 1), QStringLiteral("x"));

    doc.focusedGrid = [] { return 1; };
    doc.grdForm.select(0, 1);
    run(sheet::FnCut);
    EXPECT_EQ(cell(1, 1), QStringLiteral("x"));
    EXPECT_FALSE(doc.modified());
}

TEST_F(Clipboard, CutOnThePortMapEmptiesTheStationNumbers)
{
    shape(724, 4, 7, 1, 1);
    doc.env.portMap.assign(10, sheet::PortMapEntry{});
    for (int r : {1, 2}) {
        doc.grdForm.setTextMatrix(r, 0, QString::number(r + 4));
        doc.env.portMap[r + 4] = {59, QStringLiteral("20%1").arg(r), QStringLiteral("30%1").arg(r), true};
        for (int c = 4; c <= 6; ++c)
            doc.grdForm.setTextMatrix(r, c, QStringLiteral("t"));
    }
    doc.grdForm.select(1, 4, 2, 6);
    run(sheet::FnCut);
    for (int r : {1, 2}) {
        for (int c = 4; c <= 6; ++c)
            EXPECT_EQ(cell(r, c), QString());
        EXPECT_EQ(doc.env.portMap[r + 4].tenant1No, QString());
        EXPECT_EQ(doc.env.portMap[r + 4].tenant2No, QString());
    }
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("t\tt\tt\nt\tt\tt"));
}

TEST_F(Clipboard, APasteOnTheCardMapRebuildsItsCaches)
{
    // The card grid: slot r - 1 of cabinet 0 in row r, its card in column 1.
    shape(999, 4, 2, 1, 1);
    site.st->PortCardKind.fill(7);
    QGuiApplication::clipboard()->setText(QStringLiteral("XUQ"));
    doc.grdForm.select(1, 1);
    run(sheet::FnPaste);
    EXPECT_EQ(site.st->SlotCardId[0], 23);
    EXPECT_EQ(site.st->PortCardKind[0], 59);    // ports 0 to 4 of slot 0
    EXPECT_EQ(site.st->PortCardKind[4], 59);
    EXPECT_EQ(site.st->SlotCardId[6], 255);     // slot 2 shows no card
    EXPECT_EQ(site.st->PortCardKind[16], 255);  // nor do its ports
    EXPECT_EQ(site.st->PortCardKind[5], 7);     // ports of no slot stay

    // The port grid: the port in column 0, its device in column 2.
    doc.grdToll.setRows(3);
    doc.grdToll.setCols(3);
    doc.grdToll.setFixedCols(2);
    doc.grdToll.setTextMatrix(1, 0, QStringLiteral("33"));
    doc.grdToll.setTextMatrix(2, 0, QStringLiteral("34"));
    rules->TollClick = [this](sheet::EditContext &) { doc.grdToll.setEditable(grid::Editable::KeyboardMouse); };
    rules->TollAfterEdit = [](sheet::EditContext &, int, int) { return true; };
    doc.focusedGrid = [] { return 2; };
    QGuiApplication::clipboard()->setText(QStringLiteral("Trunk"));
    doc.grdToll.select(1, 2);
    run(sheet::FnPaste);
    EXPECT_EQ(doc.grdToll.textMatrix(1, 2), QStringLiteral("Trunk"));
    EXPECT_EQ(site.st->PortCardKind[33], 5);
    EXPECT_EQ(site.st->PortCardKind[34], 255);
}

TEST_F(Clipboard, RepeatNumbersTheRowsOfTheColumn)
{
    shape(724, 14, 7, 1, 1);
    doc.env.portMap.assign(20, sheet::PortMapEntry{});
    for (int r = 1; r < 14; ++r)
        doc.grdForm.setTextMatrix(r, 0, QString::number(r));
    doc.grdForm.select(10, 5, 12, 5);
    site.dialogs->inputs = {QStringLiteral("0041")};
    run(sheet::FnRepeat);
    EXPECT_EQ(cell(10, 5), QStringLiteral("0041"));
    EXPECT_EQ(cell(11, 5), QStringLiteral("42"));
    EXPECT_EQ(cell(12, 5), QStringLiteral("43"));
    EXPECT_EQ(doc.env.portMap[11].tenant1No, QStringLiteral("42"));
    EXPECT_TRUE(doc.modified());

    // A cell passed over takes no number; a refused row ends the run and
    // the rows before keep their values.
    doc.setModified(false);
    skipRow = 3;
    refuseRow = 5;
    doc.grdForm.select(2, 6, 6, 6);
    site.dialogs->inputs = {QStringLiteral("7")};
    run(sheet::FnRepeat);
    EXPECT_EQ(cell(2, 6), QStringLiteral("7"));
    EXPECT_EQ(cell(3, 6), QString());
    EXPECT_EQ(cell(4, 6), QStringLiteral("8"));
    EXPECT_EQ(cell(5, 6), QString());
    EXPECT_EQ(cell(6, 6), QString());
    EXPECT_EQ(doc.env.portMap[4].tenant2No, QStringLiteral("8"));
    EXPECT_TRUE(doc.modified());

    // One row, or an answer that is no number: nothing is written.
    checked.clear();
    doc.grdForm.select(7, 5);
    run(sheet::FnRepeat);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), app::GetLangText(9323));
    doc.grdForm.select(7, 5, 8, 5);
    site.dialogs->inputs = {QStringLiteral("x1")};
    run(sheet::FnRepeat);
    EXPECT_TRUE(checked.isEmpty());
}

// Repeat through the real cell checks: a number that outgrows the cell
// (9999, then 10000) asks the over-length question instead of leaving the
// row empty; Yes keeps the first four characters, No ends the run.
TEST_F(SheetFunctions, RepeatAsksWhenANumberOutgrowsTheCell)
{
    const std::pair<Answer, QString> cases[] = {{Answer::Yes, QStringLiteral("1000")}, {Answer::No, QString()}};
    for (const auto &[answer, second] : cases) {
        shape(724, 4, 7, 1, 1);
        doc.env.portMap.assign(8, sheet::PortMapEntry{});
        for (int r = 1; r < 4; ++r) {
            doc.grdForm.setTextMatrix(r, 0, QString::number(r));
            doc.grdForm.setTextMatrix(r, 5, QString());
        }
        doc.grdForm.select(1, 5, 2, 5);
        site.dialogs->messages.clear();
        site.dialogs->inputs = {QStringLiteral("9999")};
        site.dialogs->answers = {answer};
        run(sheet::FnRepeat);
        EXPECT_EQ(doc.grdForm.textMatrix(1, 5), QStringLiteral("9999"));
        EXPECT_EQ(doc.grdForm.textMatrix(2, 5), second);
        EXPECT_EQ(doc.env.portMap[2].tenant1No, second);
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].buttons, dialogs::Buttons::YesNo);
    }
}

TEST_F(SheetFunctions, TheWheelMovesTheCurrentRowByTen)
{
    shape(301, 40, 3, 1, 1);
    doc.grdForm.select(25, 1);
    doc.MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(doc.grdForm.row(), 15);
    doc.MouseWheel(0, 120, 0, 0);
    doc.MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(doc.grdForm.row(), 1);
    doc.MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(doc.grdForm.row(), 11);
}

} // namespace
