// The restricted user mode over a file the tool made: the programs set in the
// sheet of 802 in the SUPER mode (real main window and sheet window,
// offscreen) are exactly the programs of the tree when the file is opened
// again in the ADMIN mode through the pass-code window.
#include "sheetwindow_site.h"
#include "core/mainwindow_api.h"
#include "core/startup.h"
#include "app/mdiDravin.h"
#include "files/newfile.h"
#include "files/passcodeform.h"
#include "widgets/gridview.h"
#include "widgets/selectorcombo.h"
#include "platform/settings/settings.h"
#include <QDir>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;
using sheet::frmChild;

namespace {

class Admin802Window : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    QTemporaryDir files;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    app::ScopedMainHooks hooks;
    std::unique_ptr<app::mdiDravin> w;

    void SetUp() override
    {
        sheet::setSheetCommandLine(QStringLiteral("dravin"));
        settings::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        app::ReadStartupSettings();
        app::RunOkStep(app::SUPER);
        w = std::make_unique<app::mdiDravin>(QString());
        sheet::InstallSheetOpener();
    }
    void TearDown() override
    {
        w.reset();
        sheet::setSheetCommandLine(QString());
    }

    // The program numbers of the tree's program nodes.
    QList<int> treePrograms()
    {
        QList<int> out;
        static const QRegularExpression lead(QStringLiteral("^(\\d+)"));
        for (QTreeWidgetItemIterator it(w->tvTreeView()); *it; ++it) {
            if (!(*it)->parent())
                continue;
            const auto m = lead.match((*it)->text(0));
            if (m.hasMatch())
                out << m.captured(1).toInt();
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Admin802Window, ProgramsSetIn802InSuperAreTheTreeOfAdmin)
{
    // A new file of the tool, opened in the SUPER mode.
    st->DbFilePath = QDir(files.path()).filePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(files::BuildNewFile(st->DbFilePath, QStringLiteral("Korea"), QStringLiteral("1234")));
    {
        files::PassCodeForm form;
        ASSERT_EQ(form.ok(QStringLiteral("1234")), files::PassCodeForm::Outcome::Accepted);
    }
    ASSERT_TRUE(st->ProgramDb);

    // The sheet of 802 from the tree, the hundred 800 chosen, 801 and 8051
    // offered to the ADMIN mode, every other program of the hundred not.
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(w->tvTreeView()); *it; ++it)
        if ((*it)->parent() && (*it)->text(0).startsWith(QStringLiteral("802")))
            node = *it;
    ASSERT_NE(node, nullptr);
    w->tvTreeView_NodeClick(node);
    w->tvTreeView_DblClick();
    const auto subs = w->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    frmChild *sheetWindow = qobject_cast<frmChild *>(subs.first()->widget());
    ASSERT_NE(sheetWindow, nullptr);
    const int hundred = sheetWindow->cboGroup->findText(QStringLiteral("800"));
    ASSERT_GE(hundred, 0);
    sheetWindow->cboGroup->setCurrentIndex(hundred);
    grid::SheetGrid &g = sheetWindow->doc().grdForm;
    ASSERT_GT(g.findRow(QStringLiteral("8051"), -1, 0), 0);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool offered = g.textMatrix(r, 0) == QStringLiteral("801") || g.textMatrix(r, 0) == QStringLiteral("8051");
        g.setTextMatrix(r, 1, offered ? QStringLiteral("Admin Allowed") : QStringLiteral("Supervisor Only"));
    }
    sheetWindow->doc().setModified(true);
    script->answers = {Answer::Yes, Answer::Yes};
    sheetWindow->tbrChild_ButtonClick(sheet::FnSave);
    EXPECT_FALSE(sheetWindow->doc().modified());
    w->SetMainMode(app::ModeFileClosed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    st->ProgramDb.reset();

    // The same file in the ADMIN mode: it opens, with exactly those programs.
    st->UserMode = app::ADMIN;
    script->messages.clear();
    {
        files::PassCodeForm form;
        EXPECT_EQ(form.ok(QStringLiteral("1234")), files::PassCodeForm::Outcome::Accepted);
    }
    EXPECT_TRUE(script->messages.isEmpty());
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(treePrograms(), (QList<int>{801, 8051}));
}

} // namespace
