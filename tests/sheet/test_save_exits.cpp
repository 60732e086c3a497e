// Every way out of Save on line leaves the tool usable: the progress window
// is gone, the main window is enabled, and the user has been told what
// happened.
#include "sheetsite.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/mainwindow_api.h"
#include "app/frmDispMsg.h"
#include "sheetwindow/sheetdoc.h"
#include "sheetwindow/sheethooks.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;

namespace {

class FakeMainWindow : public app::MainWindowApi {
public:
    void SetMainMode(int) override {}
    void SetTreeDisplay() override {}
    void CloseAllChild() override {}
    QWidget *window() override { return &widget; }
    QWidget widget;
};

enum class Uploader { Accepts, None, Fails, QuestionCancelled, Throws };

struct ExitCase {
    const char *name;
    Uploader uploader;
    bool saveFails;
    bool result;
    int message;            // the text the last message shows; 0 for none
};
void PrintTo(const ExitCase &c, std::ostream *os) { *os << c.name; }

class SaveExits : public ::testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override
    {
        previous_ = app::mainWindow();
        app::setMainWindow(&main);
        main.widget.show();
        doc.dialogParent = nullptr;
        doc.closeWindow = [] {};
        doc.makeCurrent();
        doc.txtMmc = QStringLiteral("724");
        doc.grdForm.setRows(3);
        doc.grdForm.setCols(3);
        doc.grdForm.setFixedRows(1);
        doc.grdForm.setFixedCols(1);
    }
    void TearDown() override { app::setMainWindow(previous_); }

    SheetSite site;
    FakeMainWindow main;
    app::ScopedMainHooks mainHooks;
    sheet::ScopedSheetHooks hooks;
    sheet::SheetDoc doc;

private:
    app::MainWindowApi *previous_ = nullptr;
};

TEST_P(SaveExits, LeaveTheToolUsableAndSayWhatHappened)
{
    const ExitCase c = GetParam();
    bool progressShownDuringUpload = false;
    bool mainDisabledDuringUpload = false;
    auto during = [&] {
        progressShownDuringUpload = app::DispMsgDialog() && app::DispMsgDialog()->isVisible();
        mainDisabledDuringUpload = !main.widget.isEnabled();
    };
    switch (c.uploader) {
    case Uploader::Accepts:
        hooks->UploadMmcData = [&](int16_t, uint8_t) { during(); site.st->LinkState = 1; };
        break;
    case Uploader::None:
        // No hook: the link's own uploader runs; the sheet's table holds no
        // record, so there is nothing to send and the save stands.
        break;
    case Uploader::Fails:
        // Says why, and leaves the progress window up.
        hooks->UploadMmcData = [&](int16_t, uint8_t) {
            during();
            dialogs::MsgBox(QStringLiteral("No reply from the system."));
            site.st->LinkState = 2;
        };
        break;
    case Uploader::QuestionCancelled:
        site.dialogs->answers.push_back(Answer::Cancel);
        hooks->UploadMmcData = [&](int16_t, uint8_t) {
            during();
            if (dialogs::MsgBox(QStringLiteral("The system is busy."), dialogs::Icon::Question,
                                dialogs::Buttons::RetryCancel) == Answer::Cancel)
                site.st->LinkState = 0;
        };
        break;
    case Uploader::Throws:
        hooks->UploadMmcData = [&](int16_t, uint8_t) {
            during();
            throw std::runtime_error("broken frame");
        };
        break;
    }
    hooks->ResetCommState = [] {};
    site.st->OnLine = true;
    site.st->LinkState = 1;
    if (c.saveFails)
        site.st->ProgramDb.reset();
    doc.setModified(true);

    EXPECT_EQ(doc.Save(), c.result);

    if (c.uploader != Uploader::None && !c.saveFails) {
        EXPECT_TRUE(progressShownDuringUpload);
        EXPECT_TRUE(mainDisabledDuringUpload);
    }
    EXPECT_FALSE(app::DispMsgDialog() && app::DispMsgDialog()->isVisible());
    EXPECT_TRUE(main.widget.isEnabled());
    if (c.message) {
        ASSERT_FALSE(site.dialogs->messages.isEmpty());
        EXPECT_EQ(site.dialogs->messages.last().text, app::GetLangText(c.message));
    } else if (c.saveFails) {
        EXPECT_FALSE(site.dialogs->messages.isEmpty());   // the dispatcher said why
    } else {
        EXPECT_TRUE(site.dialogs->messages.isEmpty())
            << site.dialogs->messages.first().text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, SaveExits,
    ::testing::Values(ExitCase{"Uploaded", Uploader::Accepts, false, true, 0},
                      ExitCase{"LinkUploaderNothingToSend", Uploader::None, false, true, 0},
                      ExitCase{"UploadFails", Uploader::Fails, false, false, 2043},
                      ExitCase{"QuestionCancelled", Uploader::QuestionCancelled, false, false, 2043},
                      ExitCase{"UploaderThrows", Uploader::Throws, false, false, 2043},
                      ExitCase{"SaveFails", Uploader::Accepts, true, false, 0}),
    [](const ::testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

} // namespace
