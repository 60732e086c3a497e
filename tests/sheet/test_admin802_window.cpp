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

// The programs whose tree row offers them to the ADMIN mode by default on
// the tool's own system kind (flag bit 16 of tree_text).
const QList<int> kOfferedByDefault = {104, 105, 505, 512, 705, 707, 708, 714, 722, 728};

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
    // With the programs the new file offered by default (the hundred 800
    // has none of them).
    QList<int> expected = kOfferedByDefault;
    expected << 801 << 8051;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(treePrograms(), expected);
}

// A new file stores the levels its sheet of 802 shows: the programs the
// layout offers to the ADMIN mode by default are rows of table 802 (both
// tenants), the sheet shows them as stored, and the ADMIN mode finds them.
TEST_F(Admin802Window, ANewFileStoresTheLevelsItsSheetOf802Shows)
{
    st->DbFilePath = QDir(files.path()).filePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(files::BuildNewFile(st->DbFilePath, QStringLiteral("Korea"), QStringLiteral("1234")));
    {
        auto file = db::Database::open(st->DbFilePath);
        auto rows = file->openRecordset(QStringLiteral("SELECT mmc_no, tenant1, tenant2 FROM [802] ORDER BY mmc_no"));
        QList<int> stored;
        for (; !rows->eof(); rows->moveNext()) {
            stored << rows->value(0).toInt();
            EXPECT_EQ(rows->value(1).toInt(), 1) << stored.last();
            EXPECT_EQ(rows->value(2).toInt(), 1) << stored.last();
        }
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, kOfferedByDefault);
    }

    // The sheet of 802 in the SUPER mode shows what the table holds.
    {
        files::PassCodeForm form;
        ASSERT_EQ(form.ok(QStringLiteral("1234")), files::PassCodeForm::Outcome::Accepted);
    }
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
    for (const char *hundred : {"100", "700"}) {
        const int index = sheetWindow->cboGroup->findText(QString::fromLatin1(hundred));
        ASSERT_GE(index, 0);
        sheetWindow->cboGroup->setCurrentIndex(index);
        const grid::SheetGrid &g = sheetWindow->doc().grdForm;
        ASSERT_GT(g.rows(), g.fixedRows()) << hundred;
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const bool offered = kOfferedByDefault.contains(g.textMatrix(r, 0).toInt());
            EXPECT_EQ(g.textMatrix(r, 1), offered ? QStringLiteral("Admin Allowed") : QStringLiteral("Supervisor Only"))
                << g.textMatrix(r, 0).toStdString();
        }
    }
    EXPECT_FALSE(sheetWindow->doc().modified());
    w->SetMainMode(app::ModeFileClosed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    st->ProgramDb.reset();

    // The ADMIN mode opens the file untouched since and is offered them.
    st->UserMode = app::ADMIN;
    script->messages.clear();
    {
        files::PassCodeForm form;
        EXPECT_EQ(form.ok(QStringLiteral("1234")), files::PassCodeForm::Outcome::Accepted);
    }
    EXPECT_TRUE(script->messages.isEmpty());
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(treePrograms(), kOfferedByDefault);
}

} // namespace
