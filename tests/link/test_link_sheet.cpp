// A sheet opened on line: the program is requested from the exchange, its
// reply stored in the work database, and the sheet shows the exchange's data;
// when another PC holds the exchange the sheet does not open, and the user is
// told why.
#include "sheetonline.h"

#include "app/mdiDravin.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace dravin;
using namespace dravin::test;

namespace {

class OnLineSheet : public LinkFixture {};

TEST_F(OnLineSheet, OpeningThePortMapRequestsItAndShowsTheExchangesNumbers)
{
    auto w = std::make_unique<app::mdiDravin>(QString());
    sheet::InstallSheetOpener();
    sheet::setSheetCommandLine(QStringLiteral("dravin"));
    goOnLine();
    ASSERT_TRUE(st->OnLine) << lastMessage().toStdString();

    // The tree shows the on-line group, last.
    QTreeWidget *tree = w->tvTreeView();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->topLevelItem(tree->topLevelItemCount() - 1)->text(0), app::GetLangText(6007));

    // Whatever the start-up brought of 724 goes, so the sheet can only show
    // what its own request stores.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    const int before = requests().size();
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("724")))
            node = *it;
    ASSERT_NE(node, nullptr);
    w->tvTreeView_NodeClick(node);
    w->tvTreeView_DblClick();

    const QList<Sent> sent = requests().mid(before);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first().id, 118);
    EXPECT_EQ(rows(QStringLiteral("724")).size(), 286);

    const auto subs = w->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto *sheetWindow = qobject_cast<sheet::frmChild *>(subs.first()->widget());
    ASSERT_NE(sheetWindow, nullptr);
    const grid::SheetGrid &g = sheetWindow->doc().grdForm;
    // Port 0 of the exchange has station number 201.
    bool shown = false;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.textMatrix(r, 0) == QStringLiteral("0") && g.textMatrix(r, 5) == QStringLiteral("201"))
            shown = true;
    EXPECT_TRUE(shown);

    for (QMdiSubWindow *sub : subs)
        delete sub;
    w.reset();
    app::setMainWindow(&mainWindow);
    sheet::setSheetCommandLine(QString());
}

// The exchange answers the port map's request with its notice that another
// PC holds it, as after a connect (byte 2 0xF0) or as a log-in reply would
// carry it (0xF1).
TEST_F(OnLineSheets, ASheetThatAnotherPcKeepsFromOpeningSaysWhy)
{
    for (const int command : {0, 1}) {
        SCOPED_TRACE(command);
        sim::Fault fault;
        fault.kind = sim::FaultKind::OtherPc;
        fault.msgId = 118;
        fault.value = command;
        sim.addFault(fault);
        dialogs->messages.clear();
        st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(w->tvTreeView()); *it; ++it)
            if ((*it)->text(0).startsWith(QStringLiteral("724 ")))
                node = *it;
        ASSERT_NE(node, nullptr);
        const qint64 before = clock->now();
        w->tvTreeView_NodeClick(node);
        w->tvTreeView_DblClick();
        // At once, not after the reply timer; no sheet, nothing stored.
        EXPECT_LT(clock->now() - before, link::kReplyWaitLanMs);
        EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("724")).isEmpty());
        ASSERT_EQ(dialogs->messages.size(), 1) << lastMessage().toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text(32755));
        EXPECT_EQ(dialogs->messages[0].title, text(2228));
        EXPECT_TRUE(st->OnLine);
        EXPECT_EQ(st->LinkState, 7);
    }
}

} // namespace
