// A site for the sheet window's tests: the sheet core's test site (fresh
// state, copies of the built databases, scripted dialogs), the program list
// of the site, a multiple-document area the sheets open in, and empty hooks
// for the link, the print windows, the cell rules and the main window.
#pragma once

#include "sheetsite.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/programlist.h"
#include "sheetwindow/cellhooks.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/sheethooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace dravin::test {

class SheetWindowSite : public SheetSite {
public:
    SheetWindowSite() : SheetSite(38, 375)
    {
        st->UserMode = app::SUPER;
        st->CountryCode = 1;
        app::MakeMmcList(app::ListSheets, st->MmcList);
        sheet::setSheetCommandLine(QStringLiteral("dravin"));
        area.resize(900, 600);
        area.show();
        sheet::setSheetArea(&area);
    }
    ~SheetWindowSite()
    {
        // Windows go before the state they count in.
        dialogs->answers.clear();
        for (QMdiSubWindow *sub : area.subWindowList())
            delete sub;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sheet::setSheetArea(nullptr);
        sheet::setSheetCommandLine(QString());
    }

    // The list position of a program, -1 when the list has none.
    int entryOf(int16_t program)
    {
        for (const app::MmcListEntry &e : st->MmcList)
            if (e.mmc_no == program)
                return e.index;
        return -1;
    }

    // Opens a program's sheet as the tree does.
    void open(int16_t program)
    {
        st->SelectedMmc = QString::number(entryOf(program));
        sheet::OpenMmcSheet();
    }

    QList<sheet::frmChild *> windows() const { return sheet::SheetWindows(); }
    sheet::frmChild *windowOf(int16_t program) const
    {
        for (sheet::frmChild *w : sheet::SheetWindows())
            if (w->doc().program() == program)
                return w;
        return nullptr;
    }

    // Makes the area the active window, so that focus changes in it reach
    // its widgets as the user's do.
    void activate()
    {
        area.activateWindow();
        QApplication::setActiveWindow(&area);
    }

    // Closes what was closed for good.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }


    app::ScopedMainHooks mainHooks;
    sheet::ScopedSheetHooks sheetHooks;
    sheet::ScopedCellRuleHooks cellHooks;
    QMdiArea area;
};

} // namespace dravin::test
