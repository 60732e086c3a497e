// The bulk transfer windows bound to their models: the selection window's
// groups and marks, and the progress window's two layouts and its Cancel.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "app/frmCompare.h"
#include "app/frmLoad.h"
#include "app/frmSelectItem.h"
#include "link/bulktransfer.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

class TransferWindows : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;

    void SetUp() override { app::RunOkStep(app::SUPER); }
};

TEST_F(TransferWindows, TheSelectionShowsOneGroupAndAllSelectReachesTheOthers)
{
    st->TransferMode = 2;
    app::frmSelectItem window;
    EXPECT_EQ(window.cboKinds->count(), 9);
    EXPECT_FALSE(window.chkUpload->isEnabled());
    EXPECT_EQ(window.cmdUpDown->text(), app::GetLangText(434));
    ASSERT_GT(window.grdMMC->rowCount(), 0);
    for (int r = 0; r < window.grdMMC->rowCount(); ++r) {
        const int n = window.grdMMC->item(r, 1)->text().toInt();
        EXPECT_TRUE(n >= 100 && n < 200) << n;
        EXPECT_EQ(window.grdMMC->item(r, 3)->checkState(), Qt::Checked);
    }
    // Untick one row: its item's mark follows.
    const int index = window.grdMMC->item(0, 0)->text().toInt();
    window.grdMMC->item(0, 3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(window.selection().isSelected(index));
    // "All  Select" unticked here clears every group.
    window.chkAll->click();
    window.cboKinds->setCurrentIndex(2);
    ASSERT_GT(window.grdMMC->rowCount(), 0);
    for (int r = 0; r < window.grdMMC->rowCount(); ++r)
        EXPECT_EQ(window.grdMMC->item(r, 3)->checkState(), Qt::Unchecked);
}

// The warnings under the compared configuration are shown whole, one below
// the other, with the buttons under them inside the window.
TEST_F(TransferWindows, TheComparedConfigurationShowsEveryWarningLineWhole)
{
    auto window = std::make_unique<app::frmCompare>();
    window->show();
    QList<QLabel *> warnings;
    for (int id = 201; id <= 204; ++id)
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->text() == app::GetLangText(static_cast<int16_t>(id)))
                warnings << label;
    ASSERT_EQ(warnings.size(), 4);
    int below = 0;
    for (QLabel *label : warnings) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_GE(label->y(), below);
        below = label->geometry().bottom() + 1;
    }
    for (QPushButton *button : {window->cmdOk, window->cmdClose}) {
        EXPECT_GE(button->y(), below);
        EXPECT_LE(button->geometry().bottom(), window->height() - 1);
    }
}

TEST_F(TransferWindows, TheProgressWindowHasTwoLayoutsAndCancelGreysAtOnce)
{
    // An upload says it is sending to the system, as a download says it is
    // fetching from it.
    EXPECT_EQ(app::GetLangText(341), QStringLiteral("Uploading to the system..."));
    for (int mode : {1, 2}) {
        st->TransferMode = mode;
        auto *plain = new app::frmLoad(false);
        EXPECT_EQ(plain->lblLoad->text(), app::GetLangText(static_cast<int16_t>(340 + mode)));
        EXPECT_TRUE(plain->grdStatus->isHidden());
        EXPECT_EQ(plain->height(), 4500 / 15);
        st->CancelRequest = false;
        plain->cmdCancel_Click();
        EXPECT_TRUE(st->CancelRequest);
        EXPECT_TRUE(plain->cancelRequested());
        EXPECT_FALSE(plain->cmdCancel->isEnabled());
        plain->offerClose();
        EXPECT_EQ(plain->cmdCancel->text(), QStringLiteral("Close"));
        EXPECT_TRUE(plain->cmdCancel->isEnabled());
        delete plain;
    }
    app::frmLoad verify(true);
    EXPECT_FALSE(verify.grdStatus->isHidden());
    EXPECT_EQ(verify.grdStatus->item(1, 1)->text(), QStringLiteral("Downloading from the System"));
    verify.setLines({QStringLiteral("a"), QStringLiteral("b")});
    verify.setResult(1, link::VerifyResult::NoData);
    EXPECT_EQ(verify.grdMMC->item(1, 1)->text(), QStringLiteral("No Data"));
    EXPECT_EQ(verify.grdMMC->item(1, 0)->background().color(), QColor(255, 170, 170));
    verify.setCurrent(1, 2);
    EXPECT_EQ(verify.lblCount->text(), QStringLiteral("2/2"));

    // The steps' grid shows its three rows whole, without scroll bars, and
    // the count its widest text.
    verify.setCurrent(258, 259);
    verify.show();
    QCoreApplication::processEvents();
    QTableWidget *steps = verify.grdStatus;
    EXPECT_FALSE(steps->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(steps->verticalScrollBar()->isVisible());
    const int last = steps->rowViewportPosition(2) + steps->rowHeight(2);
    EXPECT_LE(last, steps->viewport()->height());
    EXPECT_LE(steps->columnViewportPosition(2) + steps->columnWidth(2), steps->viewport()->width());
    EXPECT_TRUE(verify.rect().contains(steps->geometry()));
    EXPECT_GE(verify.lblCount->width(), verify.lblCount->fontMetrics().horizontalAdvance(verify.lblCount->text()));
}

TEST_F(TransferWindows, ALongEndReportFitsTheScreenAndItsButtonIsReachable)
{
    // A download whose every message came back empty.
    link::BulkRun run;
    run.transferMode = 2;
    run.finished = true;
    for (int i = 0; i < 259; ++i) {
        run.messages.append({static_cast<int16_t>(100 + i), QStringLiteral("MMC %1 Some Program").arg(100 + i)});
        run.outcomes.append(link::MessageOutcome::NoData);
    }
    const QString report = link::RunReport(run);
    ASSERT_GE(report.count(u'\n'), 259);

    // Shown by the real message box.
    auto scripted = dialogs::install(nullptr);
    QRect frame, room;
    bool buttonShown = false;
    QString details;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        frame = box->frameGeometry();
        room = box->screen()->availableGeometry();
        if (auto *area = box->findChild<QPlainTextEdit *>())
            details = area->toPlainText();
        for (QPushButton *b : box->findChildren<QPushButton *>()) {
            const QRect at(b->mapTo(box, QPoint(0, 0)), b->size());
            if (b->isVisible() && box->rect().contains(at)) {
                buttonShown = true;
                b->click();
                return;
            }
        }
        box->close();
    });
    const auto answer = dialogs::MsgBox(report, dialogs::Icon::Information, dialogs::Buttons::Ok);
    dialogs::install(std::move(scripted));
    EXPECT_EQ(answer, dialogs::Answer::Ok);
    EXPECT_TRUE(buttonShown);
    EXPECT_TRUE(room.contains(frame)) << frame.height() << " in " << room.height();
    // Every line is still there to read.
    EXPECT_TRUE(details.contains(QStringLiteral("259/259 MMC 358 Some Program")));
}

} // namespace
