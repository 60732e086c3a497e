// The new-file and pass-code windows bound to their logic: captions, lists,
// the boxes after a refused code, and the open-window table.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "files/filecommands.h"
#include "app/frmNewPW.h"
#include "app/frmPW.h"
#include "files/passcodeform.h"
#include "platform/dialogs/scripted.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::files;

namespace {

void keyClick(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

class FileWindows : public test::SiteFolderTest {
protected:
    void SetUp() override
    {
        SiteFolderTest::SetUp();
        st->DbVersion = 375;
        st->DbFilePath = sitePath(QStringLiteral("site.qzd"));
    }
};

TEST_F(FileWindows, NewFileWindowMakesTheFileAfterARefusedConfirmation)
{
    {
        frmNewPW w;
        w.show();
        EXPECT_EQ(w.windowTitle(), text(350));
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblLabels_3"))->text(), text(354));
        EXPECT_EQ(w.cmdCancel()->text(), text(356));
        EXPECT_EQ(w.cboCountry()->currentText(), QStringLiteral("United Kingdom"));
        EXPECT_EQ(w.cboSystem()->currentText(), QStringLiteral("Vardon 12"));
        EXPECT_EQ(w.txtPassword()->maxLength(), 4);
        EXPECT_EQ(w.txtPassword()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(st->FormOpen[app::FormNewPW]);

        w.txtPassword()->setText(QStringLiteral("ab12"));
        w.txtConfirm()->setText(QStringLiteral("ab13"));
        keyClick(w.txtConfirm(), Qt::Key_Return);
        EXPECT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages.value(0).text, text(2204));
        EXPECT_EQ(w.txtPassword()->text(), QStringLiteral("ab12"));
        EXPECT_TRUE(w.txtConfirm()->text().isEmpty());
        EXPECT_TRUE(w.isVisible());

        w.txtConfirm()->setText(QStringLiteral("ab12"));
        w.cmdOk()->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(st->FormOpen[app::FormNewPW]);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), st->DbFilePath);
}

TEST_F(FileWindows, PassCodeWindowCountsWrongCodesUntilTheToolEnds)
{
    {
        frmNewPW w;
        w.txtPassword()->setText(QStringLiteral("ab12"));
        w.txtConfirm()->setText(QStringLiteral("ab12"));
        w.cmdOk()->click();
    }
    st->ProgramDb.reset();
    int ended = -1;
    EndProgramHook previous = setEndProgramHook([&](int code) { ended = code; });
    {
        frmPW w;
        ASSERT_TRUE(w.loaded());
        w.show();
        EXPECT_EQ(w.windowTitle(), text(381));
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblLabels_1"))->text(), text(382));
        EXPECT_TRUE(st->FormOpen[app::FormPW]);

        // Escape asks as Cancel does; No keeps the window.
        dialogs->answers.push_back(dialogs::Answer::No);
        keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(dialogs->messages.value(0).text, text(2200));
        EXPECT_TRUE(w.isVisible());

        for (const char *code : {"zz11", "zz22"}) {
            w.txtPassword()->setText(QString::fromLatin1(code));
            keyClick(w.txtPassword(), Qt::Key_Return);
            EXPECT_TRUE(w.txtPassword()->text().isEmpty());
            EXPECT_TRUE(w.isVisible());
        }
        EXPECT_EQ(w.form().WrongTries, 2);
        w.txtPassword()->setText(QStringLiteral("zz33"));
        w.cmdOk()->click();
        EXPECT_FALSE(w.isVisible());
    }
    setEndProgramHook(previous);
    EXPECT_EQ(ended, 0);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().text, text(2203));
    EXPECT_FALSE(st->FormOpen[app::FormPW]);
}

TEST_F(FileWindows, FileNewShowsTheWindowModally)
{
    dialogs->files.push_back(sites.filePath(QStringLiteral("modal")));
    bool sawWindow = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<frmNewPW *>(QApplication::activeModalWidget());
        if (!w)
            return;
        sawWindow = true;
        w->txtPassword()->setText(QStringLiteral("ab12"));
        w->txtConfirm()->setText(QStringLiteral("ab12"));
        w->cmdOk()->click();
    });
    FileNew(nullptr);
    EXPECT_TRUE(sawWindow);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), sites.filePath(QStringLiteral("modal.qzd")));
}

} // namespace
