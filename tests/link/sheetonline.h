// The main window on line to the simulator, with the sheet of a program
// opened from its tree as a double click opens it.
#pragma once

#include "linkfixture.h"

#include "app/mdiDravin.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace dravin::test {

class OnLineSheets : public LinkFixture {
protected:
    std::unique_ptr<app::mdiDravin> w;
    sheet::SheetDoc *doc = nullptr;

    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        w = std::make_unique<app::mdiDravin>(QString());
        sheet::InstallSheetOpener();
        sheet::setSheetCommandLine(QStringLiteral("dravin"));
        goOnLine();
        ASSERT_TRUE(st->OnLine) << lastMessage().toStdString();
    }
    void TearDown() override
    {
        if (w) {
            for (QMdiSubWindow *sub : w->mdiArea()->subWindowList())
                delete sub;
            w.reset();
        }
        app::setMainWindow(&mainWindow);
        sheet::setSheetCommandLine(QString());
        LinkFixture::TearDown();
    }

    // Opens the sheet of the tree entry of `program` (the only sheet open)
    // and points `doc` at it.
    void open(const QString &program)
    {
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(w->tvTreeView()); *it; ++it)
            if ((*it)->text(0).startsWith(program + u' '))
                node = *it;
        ASSERT_NE(node, nullptr) << program.toStdString();
        w->tvTreeView_NodeClick(node);
        w->tvTreeView_DblClick();
        const auto subs = w->mdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), 1) << lastMessage().toStdString();
        auto *sheetWindow = qobject_cast<sheet::frmChild *>(subs.first()->widget());
        ASSERT_NE(sheetWindow, nullptr);
        doc = &sheetWindow->doc();
    }
};

} // namespace dravin::test
