// The progress window: when it shows, the main window it disables, its
// captions, and the Cancel button.
#include "core/mainwindow_api.h"
#include "app/frmDispMsg.h"
#include "core/state.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

class FakeMainWindow : public MainWindowApi {
public:
    void SetMainMode(int) override {}
    void SetTreeDisplay() override {}
    void CloseAllChild() override {}
    QWidget *window() override { return &widget; }
    QWidget widget;
};

class Progress : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = mainWindow();
        setMainWindow(&main);
        main.widget.show();
    }
    void TearDown() override
    {
        st->TransferMode = 0;
        st->VersionUpRunning = false;
        HideDispMsg();
        setMainWindow(previous_);
    }

    bool shown() const { return DispMsgDialog() && DispMsgDialog()->isVisible(); }

    ScopedState st;
    FakeMainWindow main;

private:
    MainWindowApi *previous_ = nullptr;
};

TEST(ProgressDecision, SuppressedOnlyWhileABulkTransferIsPendingWithoutVersionUp)
{
    struct Case { int transferMode; bool versionUp; bool suppressed; };
    const Case cases[] = {
        {0, false, false}, {1, false, true}, {2, false, true}, {3, false, false},
        {0, true, false}, {1, true, false}, {2, true, false},
    };
    for (const Case &c : cases) {
        ScopedState st;
        st->TransferMode = c.transferMode;
        st->VersionUpRunning = c.versionUp;
        EXPECT_EQ(DispMsgSuppressed(*st), c.suppressed) << c.transferMode << " " << c.versionUp;
    }
    EXPECT_EQ(DispMsgCaption(QStringLiteral("Reading")), QStringLiteral("Reading  "));
    EXPECT_EQ(DispMsgCaption(QString()), QStringLiteral("  "));
}

TEST_F(Progress, ShowDisablesTheMainWindowAndHideEnablesIt)
{
    ShowDispMsg(QStringLiteral("Reading the database"), QString());
    ASSERT_TRUE(shown());
    frmDispMsg *form = DispMsgDialog();
    EXPECT_FALSE(main.widget.isEnabled());
    EXPECT_EQ(form->lblDispMsg[0]->text(), QStringLiteral("Reading the database  "));
    EXPECT_EQ(form->lblDispMsg[1]->text(), QStringLiteral("  "));
    EXPECT_EQ(form->prgLoad->value(), 0);
    EXPECT_TRUE(form->aniMessage->playing());
    EXPECT_TRUE(form->cmdCancel->isHidden());
    // The window itself stays usable over the disabled main window.
    EXPECT_TRUE(form->isEnabled());

    // A second show reuses the window: new texts, the bar back at 0.
    form->prgLoad->setValue(40);
    ShowDispMsg(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(DispMsgForm(), form);
    EXPECT_EQ(form->lblDispMsg[1]->text(), QStringLiteral("b  "));
    EXPECT_EQ(form->prgLoad->value(), 0);

    HideDispMsg();
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_EQ(DispMsgForm(), nullptr);
}

TEST_F(Progress, PendingBulkTransferShowsNothingUnlessAVersionUpRuns)
{
    st->TransferMode = 2;
    ShowDispMsg(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(shown());
    EXPECT_TRUE(main.widget.isEnabled());

    st->VersionUpRunning = true;
    ShowDispMsg(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_TRUE(shown());
    EXPECT_FALSE(main.widget.isEnabled());
    HideDispMsg();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(Progress, HideWithoutAWindowStillEnablesTheMainWindow)
{
    main.widget.setEnabled(false);
    HideDispMsg();
    EXPECT_TRUE(main.widget.isEnabled());

    st->TransferMode = 1;
    main.widget.setEnabled(false);
    HideDispMsg();
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(Progress, CancelSetsTheFlagOnceAndOnLineShowEnablesItAgain)
{
    st->OnLine = true;
    ShowDispMsg(QStringLiteral("Dialling"), QString());
    frmDispMsg *form = DispMsgDialog();
    ASSERT_NE(form, nullptr);
    form->cmdCancel->setVisible(true);            // a caller whose wait may be cancelled
    ASSERT_TRUE(form->cmdCancel->isEnabled());

    form->cmdCancel->click();
    EXPECT_TRUE(st->CancelRequest);
    EXPECT_FALSE(form->cmdCancel->isEnabled());
    EXPECT_TRUE(shown());                         // the caller hides it

    st->CancelRequest = false;
    form->cmdCancel->click();                     // greyed: no second press
    EXPECT_FALSE(st->CancelRequest);

    // Off line a second show leaves it greyed; on line it is enabled again.
    st->OnLine = false;
    ShowDispMsg(QStringLiteral("a"), QString());
    EXPECT_FALSE(form->cmdCancel->isEnabled());
    st->OnLine = true;
    ShowDispMsg(QStringLiteral("a"), QString());
    EXPECT_TRUE(form->cmdCancel->isEnabled());
    EXPECT_TRUE(form->cmdCancel->isVisible());    // showing does not change its visibility

    // Hiding does not touch the flag; the next window starts from its design state.
    st->CancelRequest = true;
    HideDispMsg();
    EXPECT_TRUE(st->CancelRequest);
    st->OnLine = false;
    ShowDispMsg(QStringLiteral("again"), QString());
    ASSERT_NE(DispMsgForm(), nullptr);
    EXPECT_TRUE(DispMsgDialog()->cmdCancel->isHidden());
    EXPECT_TRUE(DispMsgDialog()->cmdCancel->isEnabled());
}

TEST_F(Progress, EscapeAndCloseDoNotRemoveTheWindow)
{
    ShowDispMsg(QStringLiteral("Saving"), QString());
    frmDispMsg *form = DispMsgDialog();
    ASSERT_NE(form, nullptr);
    form->reject();
    form->close();
    EXPECT_TRUE(shown());
    EXPECT_FALSE(main.widget.isEnabled());
}

} // namespace
