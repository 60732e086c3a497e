#include "sheetwindow/opener.h"

#include "sheetwindow/frmChild.h"
#include "sheetwindow/sheethooks.h"
#include "sheetwindow/sheetlogic.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/upload.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace dravin::sheet {

using app::GetLangText;
using app::state;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

namespace {

QPointer<QMdiArea> g_area;

// Follows the area's activation, so that the shared edit flags always
// describe the active sheet, and the keys go to the sheet that comes to the
// front, however it came (Ctrl+Tab, the Window menu, a click on its frame,
// the close of the sheet above it, a sheet opened).
void ensureTracked(QMdiArea *area)
{
    if (!area || area->property("dravinSheetsTracked").toBool())
        return;
    area->setProperty("dravinSheetsTracked", true);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow *sub) {
        SyncCurrentSheet();
        if (auto *w = sub ? qobject_cast<frmChild *>(sub->widget()) : nullptr)
            w->activated();
    });
}

QMdiSubWindow *activeSub(QMdiArea *area)
{
    if (!area)
        return nullptr;
    if (QMdiSubWindow *sub = area->activeSubWindow())
        return sub;
    return area->currentSubWindow();
}

void selectOrigin(grid::SheetGrid &g)
{
    if (g.rows() > 0 && g.cols() > 0)
        g.select(0, 0);
}

// The sheet Previous or Next has already offered for saving while it opens
// its neighbour: the opener does not ask about it a second time (its save
// may have failed, leaving its edits, which it keeps).
QPointer<SheetDoc> g_offeredByNeighbourStep;

// The save question of the opener and of Previous and Next about the active
// sheet: Yes runs its Save function, No drops the flag.
void offerSave(SheetDoc &doc)
{
    if (!doc.modified() || g_offeredByNeighbourStep == &doc)
        return;
    const Answer a = dialogs::MsgBox(GetLangText(2010), Icon::Question, Buttons::YesNo, GetLangText(2011), Answer::Yes,
                                     doc.dialogParent);
    if (a == Answer::Yes) {
        uint8_t fn = FnSave;
        doc.ExcutetbrChildFunction(fn);
    } else {
        doc.setModified(false);
    }
}

} // namespace

void InstallSheetOpener()
{
    app::mainHooks().OpenMmcSheet = [] { OpenMmcSheet(); };
    // An upload of table 997 sends the list the active sheet's group
    // selector shows.
    link::uploadServices().activeGroupIndex = [] {
        const SheetDoc *doc = ActiveSheet();
        return doc ? doc->env.cboGroup.listIndex() : -1;
    };
}

void setSheetArea(QMdiArea *area)
{
    g_area = area;
    ensureTracked(area);
}

QMdiArea *sheetArea()
{
    if (g_area)
        return g_area;
    if (app::MainWindowApi *mw = app::mainWindow())
        if (QWidget *w = mw->window())
            return w->findChild<QMdiArea *>();
    return nullptr;
}

QList<frmChild *> SheetWindows()
{
    QList<frmChild *> out;
    if (QMdiArea *area = sheetArea())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *w = qobject_cast<frmChild *>(sub->widget()))
                out.append(w);
    return out;
}

frmChild *ActiveSheetWindow()
{
    QMdiArea *area = sheetArea();
    if (QMdiSubWindow *sub = activeSub(area))
        return qobject_cast<frmChild *>(sub->widget());
    return nullptr;
}

void FocusFrontSheet()
{
    frmChild *shown = ActiveSheetWindow();
    if (shown && shown->isVisible())
        shown->focusCurrentCell();
}

void FocusFrontSheetSoon()
{
    // Once the close and its questions are over (a message box gives the
    // keyboard back to whatever had it before, in the main window too).
    if (QMdiArea *area = sheetArea())
        QTimer::singleShot(0, area, [] { FocusFrontSheet(); });
}

SheetDoc *ActiveSheet()
{
    frmChild *w = ActiveSheetWindow();
    return w ? &w->doc() : nullptr;
}

void SyncCurrentSheet()
{
    QMdiSubWindow *sub = activeSub(sheetArea());
    if (!sub)
        return;
    if (auto *w = qobject_cast<frmChild *>(sub->widget()))
        w->doc().makeCurrent();
    else
        SheetDoc::clearCurrent();
}

bool SheetsFollowCopy(const QString &previous)
{
    const app::State &s = state();
    const QString copy = s.ProgramDb ? s.ProgramDb->path() : QString();
    QList<QPointer<frmChild>> open;
    for (frmChild *w : SheetWindows()) {
        w->doc().followCopy(previous, copy);
        open.append(w);
    }
    bool kept = false;
    for (const QPointer<frmChild> &w : open) {
        // A save may have closed other sheets (the card map's closes the
        // sheets of its map, each asked first).
        if (!w || !SheetWindows().contains(w.data()))
            continue;
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (sub && w->doc().modified())
            sheetArea()->setActiveSubWindow(sub);
        if (KeptOpen(w->doc().confirmDrop(true)))
            kept = true;
        else
            w->closeWithoutQuestion();
    }
    return kept;
}

void OpenMmcSheet()
{
    app::State &s = state();
    // Every path leaves SelectedMmc empty.
    struct ClearSelected {
        ~ClearSelected() { state().SelectedMmc.clear(); }
    } clearSelected;

    const double chosen = s.SelectedMmc.trimmed().isEmpty() ? -1 : NumericValue(s.SelectedMmc);
    if (chosen < 0 || chosen >= s.MmcList.size())
        return;
    const app::MmcListEntry entry = s.MmcList[static_cast<int>(chosen)];
    QMdiArea *area = sheetArea();
    if (!area)
        return;
    ensureTracked(area);
    QWidget *parent = area->window();

    // 1. A window that already shows the program makes way for the new one,
    // once its edits are saved or dropped as the user says.
    for (frmChild *w : SheetWindows()) {
        if (w->doc().program() != entry.mmc_no)
            continue;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            area->setActiveSubWindow(sub);
        if (KeptOpen(w->doc().confirmDrop(true)))
            return;
        w->closeWithoutQuestion();
        break;
    }

    // 2. At most ten child windows.
    if (s.ChildCount >= 10) {
        dialogs::MsgBox(GetLangText(2320), Icon::Information, Buttons::Ok, GetLangText(2321), {}, parent);
        return;
    }

    // 3. The active sheet ends its editing and is offered for saving.
    if (s.ChildCount != 0) {
        if (frmChild *active = ActiveSheetWindow()) {
            selectOrigin(active->doc().grdForm);
            selectOrigin(active->doc().grdToll);
            offerSave(active->doc());
        }
    }

    // 4.
    if (OpenRefused(entry.msg_id, s.DbVersion, s.YozType)) {
        dialogs::MsgBox(GetLangText(11586) + QStringLiteral("\r\n") + GetLangText(11587), Icon::Information,
                        Buttons::Ok, {}, {}, parent);
        return;
    }

    // 5. to 8. On line the program's messages are fetched first.
    bool create = true;
    if (s.OnLine && entry.msg_id != 247) {
        QString key;
        if (entry.msg_id == 237) {
            const auto answer = dialogs::service().input(GetLangText(2362), GetLangText(2363), QString(), parent);
            if (!answer || answer->isEmpty()) {
                dialogs::MsgBox(GetLangText(2306) + GetLangText(2324), Icon::Information, Buttons::Ok,
                                GetLangText(2024), {}, parent);
                return;
            }
            key = Key237(*answer);
        }
        EnableLockOutTimer(false);
        app::ShowDispMsg(entry.text, GetLangText(6028));
        for (const int16_t id : RequestListFor(entry.msg_id, s.YozType)) {
            RequestMmcData(id, 255, id == 237 ? key : QString());
            if (s.LinkState == 1)
                continue;
            if (s.LinkState == 4)
                dialogs::MsgBox(QStringLiteral("No corresponding MMC...."), Icon::Information, Buttons::Ok, {}, {},
                                parent);
            create = false;
            break;
        }
    }

    // 9. The window lays the sheet out and fills it while it is created.
    QPointer<frmChild> opened;
    if (create) {
        auto *window = new frmChild;
        opened = window;
        QMdiSubWindow *sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
        window->doc().makeCurrent();
        ++s.ChildCount;
    }

    // 10.
    s.SelectedMmc.clear();
    app::HideDispMsg();
    if (s.OnLine)
        EnableLockOutTimer(true);
    // The new sheet becomes the active one and takes the keys once the main
    // window is enabled again: while the progress window of its creation
    // disabled it, the area could not activate it and the sheet that was
    // active before stayed so, hidden behind the new one.
    if (opened) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(opened->parentWidget()))
            area->setActiveSubWindow(sub);
        opened->focusCurrentCell();
    }
}

void MoveToNeighbourMmc(SheetDoc &doc, uint8_t direction)
{
    app::State &s = state();
    offerSave(doc);
    const int16_t program = doc.program();
    const NeighbourStep step = NeighbourOf(s.MmcList, program, direction, s.OnLine);
    switch (step.kind) {
    case NeighbourStep::AtFirst:
        dialogs::MsgBox(GetLangText(2016) + QString::number(program) + GetLangText(2017), Icon::Information, Buttons::Ok,
                        GetLangText(2018), {}, doc.dialogParent);
        break;
    case NeighbourStep::AtLast:
        dialogs::MsgBox(GetLangText(2016) + QString::number(program) + GetLangText(2019), Icon::Information, Buttons::Ok,
                        GetLangText(2020), {}, doc.dialogParent);
        break;
    case NeighbourStep::Open: {
        s.SelectedMmc = QString::number(s.MmcList[step.index].index);
        g_offeredByNeighbourStep = &doc;
        struct Asked {
            ~Asked() { g_offeredByNeighbourStep = nullptr; }
        } asked;
        OpenMmcSheet();
        break;
    }
    case NeighbourStep::Nothing:
        break;
    }
}

void MoveToNeighbourMmc(uint8_t direction)
{
    if (SheetDoc *doc = ActiveSheet())
        MoveToNeighbourMmc(*doc, direction);
}

} // namespace dravin::sheet
