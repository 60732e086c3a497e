// A sheet opened on line: the program is requested from the exchange, its
// reply stored in the work database, and the sheet shows the exchange's data.
#include "linkfixture.h"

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

} // namespace
