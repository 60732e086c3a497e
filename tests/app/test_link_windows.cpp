// The link settings and modem test windows bound to their models.
#include "core/startup.h"
#include "core/state.h"
#include "app/frmLink.h"
#include "link/online.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

class LinkWindows : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        st->LinkDb->execute(QStringLiteral("DELETE FROM comm_info"));
        st->LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES (?, ?, 2)"),
                            {QStringLiteral("Head office"), QStringLiteral("0312345678")});
        st->LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES (?, ?, 2)"),
                            {QStringLiteral("O'Neill depot"), QStringLiteral("9,0398765432")});
    }
    void TearDown() override { app::CloseSharedDatabases(); }
};

TEST_F(LinkWindows, TheSettingsWindowShowsTheModemBookAndStoresOk)
{
    st->LinkKind = 1;
    st->RemoteTelNo = QStringLiteral("0312345678");
    app::frmLink w;
    w.show();
    EXPECT_TRUE(w.optLink[1]->isChecked());
    EXPECT_EQ(w.grdModem->rowCount(), 2);
    EXPECT_EQ(w.grdModem->item(1, 1)->text(), QStringLiteral("O'Neill depot"));
    EXPECT_EQ(w.lblAddr->text(), QStringLiteral("Head office"));
    EXPECT_TRUE(w.fraTel->isEnabled());
    EXPECT_FALSE(w.cmdSelect->isEnabled());

    // A screenshot of the window as the user sees it.
    const QString shot = QDir(folder.path()).filePath(QStringLiteral("frmLink.png"));
    EXPECT_TRUE(w.grab().save(shot));
    if (const QByteArray keep = qgetenv("DRAVIN_SCREENSHOT_DIR"); !keep.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("frmLink.png")));

    // Choose the second entry and store.
    w.grdModem->setCurrentCell(1, 1);
    emit w.grdModem->cellClicked(1, 1);
    EXPECT_TRUE(w.cmdSelect->isEnabled());
    w.cmdSelect->click();
    EXPECT_EQ(w.lblTel->text(), QStringLiteral("9,0398765432"));
    w.cboRate->setCurrentText(QStringLiteral("9600"));
    w.cmdOk->click();
    EXPECT_EQ(st->RemoteTelNo, QStringLiteral("9,0398765432"));
    EXPECT_EQ(st->BaudRate, 9600);
    EXPECT_EQ(settings::get(QStringLiteral("COMMSETUP"), QStringLiteral("RMTTELNO")).value_or(QString()),
              QStringLiteral("9,0398765432"));
    EXPECT_EQ(settings::get(QStringLiteral("COMMSETUP"), QStringLiteral("LINKKIND")).value_or(QString()),
              QStringLiteral("1"));
}

TEST_F(LinkWindows, TheBookEditorTakesOnlyTheKeysOfItsColumn)
{
    st->LinkKind = 1;
    app::frmLink w;
    w.show();
    w.grdModem->setCurrentCell(0, 2);
    w.grdModem->editItem(w.grdModem->item(0, 2));
    auto *editor = w.grdModem->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    for (const QChar c : QStringLiteral("12a,3;#4")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    EXPECT_EQ(editor->text(), QStringLiteral("12,34"));
}

// The modem's hint (a comma is a pause) shows for the modem only, and the
// LAN entry takes an address typed dotted.
TEST_F(LinkWindows, TheLanEntryTakesADottedAddressAndTheModemHintIsTheModemsOnly)
{
    st->LinkKind = 1;
    app::frmLink w;
    w.show();
    for (int kind : {1, 0, 2}) {
        SCOPED_TRACE(kind);
        w.optLink[kind]->click();
        ASSERT_EQ(w.model.LinkChoice, kind);
        for (QLabel *hint : w.modemHint)
            EXPECT_EQ(hint->isVisible(), kind == 1);
    }

    w.grdLan->setCurrentCell(1, 0);
    w.grdLan->editItem(w.grdLan->item(1, 0));
    auto *editor = w.grdLan->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    for (const QChar c : QStringLiteral("10.0.0.5")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    EXPECT_EQ(editor->text(), QStringLiteral("10.0.0.5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();   // the grid commits the edit queued
    EXPECT_EQ(w.grdLan->item(1, 0)->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(w.model.entryValue, QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(w.model.EntryValid);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(LinkWindows, TheLinkMenuOpensBothWindows)
{
    app::InstallLinkWindows();
    EXPECT_TRUE(bool(link::onLineServices().showLinkSetup));
    EXPECT_TRUE(bool(link::onLineServices().showModemTest));
    app::frmModem m;
    m.show();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("MODEM Test"));
    // An empty number: the message and nothing else.
    m.txtRemote->clear();
    m.cmdStart->click();
    EXPECT_EQ(m.lstResult->count(), 0);
    EXPECT_TRUE(m.cmdStart->isEnabled());
    EXPECT_EQ(dialogs->messages.size(), 1);
}

} // namespace
