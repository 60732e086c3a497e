#include "sheetwindow/sheetdoc.h"

#include "sheetwindow/cellhooks.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/sheethooks.h"
#include "sheetwindow/sheetutil.h"

#include "core/language.h"
#include "core/maincommands.h"
#include "core/progress.h"
#include "core/unbuilt.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"
#include "programs/dispatch.h"
#include "sheet/edit/checks.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/context.h"
#include "sheet/selectors.h"

#include <QClipboard>
#include <QGuiApplication>

#include <optional>

namespace dravin::sheet {

using app::GetLangText;
using app::state;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

namespace {

SheetDoc *g_current = nullptr;
// How deep the actions of the user on sheets are nested (the Save that the
// question of Close runs, a selector change inside a function).
int g_actionDepth = 0;

using util::numberOf;

QClipboard *clipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

void selectCell(grid::SheetGrid &g, int row, int col)
{
    if (row >= 0 && row < g.rows() && col >= 0 && col < g.cols())
        g.select(row, col);
}

} // namespace

SheetDoc::SheetDoc(QObject *parent) : QObject(parent)
{
    buttons_.fill(true);
    env.grdForm = &grdForm;
    env.grdToll = &grdToll;
    editContext.env = &env;
    // Both grids stay hidden until the fill shows the one it fills.
    grdForm.setVisible(false);
    grdToll.setVisible(false);

    connect(&env.cboGroup, &SelectorModel::Click, this, &SheetDoc::cboGroup_Click);
    connect(&env.cboTenant, &SelectorModel::Click, this, &SheetDoc::cboTenant_Click);
    connect(&env, &SheetEnv::chromeChanged, this, &SheetDoc::chromeChanged);
    // Entering a cell prepares it, whoever moved the current cell.
    connect(&grdForm, &grid::SheetGrid::cellEnter, this, &SheetDoc::grdForm_CellEnter);
}

SheetDoc::~SheetDoc()
{
    if (g_current == this) {
        g_current = nullptr;
        state().SheetDirty = false;
        state().SheetUploaded = true;
    }
}

int16_t SheetDoc::program() const { return numberOf(txtMmc); }

// --- Toolbar state ---------------------------------------------------------

bool SheetDoc::buttonEnabled(int index) const
{
    if (index < 1 || index > kToolbarPositions)
        return false;
    // The fill switches Save and Print; the window's own settings stand for
    // the rest.
    if (env.buttonEnabled.count(index))
        return env.isButtonEnabled(index);
    return buttons_[static_cast<size_t>(index)];
}

void SheetDoc::setButtonEnabled(int index, bool enabled)
{
    if (index < 1 || index > kToolbarPositions)
        return;
    buttons_[static_cast<size_t>(index)] = enabled;
    env.setButtonEnabled(index, enabled);
    emit chromeChanged();
}

// --- Modified and uploaded state --------------------------------------------

SheetDoc *SheetDoc::current() { return g_current; }

void SheetDoc::clearCurrent()
{
    if (!g_current)
        return;
    g_current->storeFlags();
    g_current = nullptr;
    state().SheetDirty = false;
    state().SheetUploaded = true;
}

bool SheetDoc::isCurrent() const { return g_current == this; }

void SheetDoc::storeFlags()
{
    modified_ = state().SheetDirty;
    uploaded_ = state().SheetUploaded;
}

void SheetDoc::loadFlags()
{
    state().SheetDirty = modified_;
    state().SheetUploaded = uploaded_;
}

void SheetDoc::makeCurrent()
{
    if (g_current == this)
        return;
    if (g_current)
        g_current->storeFlags();
    g_current = this;
    loadFlags();
}

bool SheetDoc::modified() const { return isCurrent() ? state().SheetDirty : modified_; }

void SheetDoc::setModified(bool modified)
{
    modified_ = modified;
    if (isCurrent())
        state().SheetDirty = modified;
}

bool SheetDoc::uploaded() const { return isCurrent() ? state().SheetUploaded : uploaded_; }

void SheetDoc::setUploaded(bool uploaded)
{
    uploaded_ = uploaded;
    if (isCurrent())
        state().SheetUploaded = uploaded;
}

bool SheetDoc::databaseOpen() const
{
    if (dbPath_.isEmpty())
        return true;
    const app::State &s = state();
    return s.ProgramDb && s.ProgramDb->isOpen() && s.ProgramDb->path() == dbPath_;
}

void SheetDoc::followCopy(const QString &previous, const QString &copy)
{
    if (!dbPath_.isEmpty() && dbPath_ == previous)
        dbPath_ = copy;
}

namespace {
// The sheet's changes cannot go anywhere: its database was closed or
// replaced by another one.
void tellDatabaseGone(QWidget *parent)
{
    dialogs::MsgBox(GetLangText(9530), Icon::Information, Buttons::Ok, {}, {}, parent);
}
} // namespace

DropAnswer SheetDoc::confirmDrop(bool canKeep)
{
    // A sheet that offers no Save has nothing it could store.
    if (!modified() || !buttonEnabled(FnSave))
        return DropAnswer::Dropped;
    if (!databaseOpen()) {
        tellDatabaseGone(dialogParent);
        setModified(false);
        return DropAnswer::Dropped;
    }
    const Answer a = dialogs::MsgBox(GetLangText(2010), Icon::Question, canKeep ? Buttons::YesNoCancel : Buttons::YesNo,
                                     GetLangText(2011), Answer::Yes, dialogParent);
    if (a == Answer::Cancel)
        return DropAnswer::Kept;
    if (a == Answer::No) {
        setModified(false);
        return DropAnswer::Dropped;
    }
    std::optional<kit::ScopedSaveDropsEdits> closing;
    if (!canKeep)
        closing.emplace();
    if (Save())
        return DropAnswer::Saved;
    return canKeep ? DropAnswer::SaveFailed : DropAnswer::Dropped;
}

// --- Creation -----------------------------------------------------------------

void SheetDoc::Form_Initialize()
{
    app::State &s = state();
    makeCurrent();

    // 1. The fill shows the grid it fills.
    grdForm.setVisible(false);
    // 3. The opener hides the progress window once the window shows.
    app::ShowDispMsg(GetLangText(6024), GetLangText(6020));
    // 4.
    SelectedSlot = 0;
    setModified(false);
    SettingSelectors = true;
    s.EditAccepted = true;
    setUploaded(true);
    env.lblIndex1 = QStringLiteral("0");
    env.lblIndex2 = QStringLiteral("0");
    // 5. Colours of both grids from the display settings.
    for (grid::SheetGrid *g : {&grdForm, &grdToll}) {
        g->setBackColorFixed(s.FixedBackColor);
        g->setForeColorFixed(s.FixedForeColor);
        g->setBackColor(s.FieldBackColor);
        g->setForeColor(s.FieldForeColor);
        g->setBackColorAlternate(s.AlterBackColor);
    }

    // 6. No program chosen: no caption, number or sheet.
    const double chosen = s.SelectedMmc.trimmed().isEmpty() ? -1 : NumericValue(s.SelectedMmc);
    const bool haveEntry = chosen >= 0 && chosen < s.MmcList.size();
    int16_t p = 0;
    const kit::ProgramRules *own = nullptr;
    if (haveEntry) {
        // 7.
        const app::MmcListEntry &e = s.MmcList[static_cast<int>(chosen)];
        p = e.mmc_no;
        txtMmc = QString::number(p);
        QString title;
        const int first = EntryOfProgram(s.MmcList, p);
        if (first >= 0)
            title = s.MmcList[first].text;
        caption = GetLangText(static_cast<int16_t>(6001 + e.mmc_group)) + QStringLiteral(" -> ") + title;
        dbPath_ = s.ProgramDb ? s.ProgramDb->path() : QString();
        // 8. Layout, selectors, fill.
        SheetSelection sel{p, 0, 0};
        programs::BuildSheet(env, sel);
        own = kit::ProgramRulesOf(p);

        // 9.
        if (own && own->window.afterBuild)
            own->window.afterBuild(env);
        // 10. Buttons the program's sheet does not offer.
        for (int b : ButtonsDisabledFor(p))
            setButtonEnabled(b, false);
        // A program whose save is not written offers no Save; 845 saves
        // through the sub-sheet it shows.
        if (!programs::HasSaver(p, 0))
            setButtonEnabled(FnSave, false);
    }
    // A sheet whose layout was not found shows no grid: it offers nothing
    // that would store or change it.
    built_ = grdForm.visible() || grdToll.visible();
    if (!built_)
        for (int b : {int(FnSave), int(FnCut), int(FnPaste), int(FnRepeat)})
            setButtonEnabled(b, false);
    // 11. Repeat only where the program offers it (the port and device map).
    setButtonEnabled(FnRepeat, built_ && own && own->window.repeat);
    // 12.
    if (QClipboard *cb = clipboard())
        cb->clear();
    // 13.
    SettingSelectors = false;
    // 14. Hint line.
    if (const auto hint = HintLineFor(p)) {
        env.lblInfoText = *hint;
        env.lblInfoVisible = !hint->isEmpty();
    }
    lastGroupIndex_ = env.cboGroup.listIndex();
    lastTenantIndex_ = env.cboTenant.listIndex();
    emit chromeChanged();
}

// --- Toolbar functions ----------------------------------------------------------

int16_t SheetDoc::tenantIndexOnScreen() const
{
    return util::showsNothing(env.cboTenant) ? 0 : numberOf(env.lblIndex1);
}

int16_t SheetDoc::groupIndexOnScreen() const
{
    return util::showsNothing(env.cboGroup) ? 0 : numberOf(env.lblIndex2);
}

SheetDoc::UserAction::UserAction(SheetDoc &doc) : doc_(&doc), counted_(!doc.SettingSelectors)
{
    if (counted_)
        ++g_actionDepth;
}

SheetDoc::UserAction::~UserAction()
{
    if (counted_ && --g_actionDepth == 0 && doc_ && doc_->returnKeyboard)
        doc_->returnKeyboard();
}

void SheetDoc::ExcutetbrChildFunction(uint8_t &index)
{
    if (!IsSheetFunction(index) || !buttonEnabled(index))
        return;
    // Cut, Copy and Paste work on the grid that has the focus, and only there
    // (the clipboard keys of a text box are that box's own).
    const bool clip = index == FnCut || index == FnCopy || index == FnPaste;
    const int focus = clip ? (focusedGrid ? focusedGrid() : 1) : 0;
    if (clip && focus == 0)
        return;
    const UserAction action(*this);
    grid::SheetGrid &g = focus == 2 ? grdToll : grdForm;
    // A failing step of a function ends that function; the window stays.
    try {
        switch (index) {
        case FnSave: Save(); break;
        case FnPrint: Print(); break;
        case FnCut: Cut(g, focus == 2); break;
        case FnCopy: Copy(g); break;
        case FnPaste: Paste(g, focus == 2); break;
        case FnFind: Find(); break;
        case FnPrevious: MoveToNeighbourMmc(*this, FnPrevious); break;
        case FnNext: MoveToNeighbourMmc(*this, FnNext); break;
        case FnHelp: Help(); break;
        case FnClose: Close(); break;
        case FnReload: Reload(); break;
        case FnRepeat: Repeat(); break;
        default: break;
        }
    } catch (const std::exception &) {
    }
}

bool SheetDoc::Save()
{
    app::State &s = state();
    // The selectors show where the sheet is stored: typing in them that
    // chose no entry is dropped first.
    env.cboTenant.dropTyping();
    env.cboGroup.dropTyping();
    selectCell(grdForm, 0, 0);
    selectCell(grdToll, 0, 0);
    const int16_t p = program();

    const kit::WindowFacts &facts = kit::WindowFactsOf(p);

    // A sheet the program's own check refuses is not stored and keeps its
    // edits.
    if (facts.saveRefusal) {
        if (const std::optional<QString> refusal = facts.saveRefusal(grdForm)) {
            dialogs::MsgBox(*refusal, Icon::None, Buttons::Ok, {}, {}, dialogParent);
            return false;
        }
    }

    if (!databaseOpen()) {
        tellDatabaseGone(dialogParent);
        return false;
    }
    // The card map save rewrites the devices and station numbers of table
    // 724 and the slots of table 999: the other sheets that hold them (the
    // port and device map, the slot list of 803) are saved or dropped as the
    // user says and closed first, so none keeps a stale map or writes it
    // back over the card map.  The fixed ports of 218 write the same
    // devices and station numbers.  One the user keeps (Cancel), or whose
    // own save failed, stays open with its edits, and this save stops
    // there: nothing is written.
    if (facts.closesMapSheets) {
        for (frmChild *w : SheetWindows()) {
            const kit::ProgramRules *other = kit::ProgramRulesOf(w->doc().program());
            if (&w->doc() == this || !(other && other->window.holdsMap))
                continue;
            if (KeptOpen(w->doc().confirmDrop(true)))
                return false;
            w->closeWithoutQuestion();
        }
    }
    app::ShowDispMsg(GetLangText(6022), GetLangText(6020));
    // Whatever way Save ends from here (an error thrown included), the
    // progress window goes and the main window is usable again.
    struct HideOnExit {
        ~HideOnExit() { app::HideDispMsg(); }
    } hideOnExit;
    SheetSelection sel{p, tenantIndexOnScreen(), groupIndexOnScreen()};
    if (!programs::SaveDataForEachMMC(env, sel)) {
        // The dispatcher has told the user; the sheet stays modified and
        // nothing is uploaded.
        app::HideDispMsg();
        return false;
    }
    setModified(false);
    if (!s.OnLine) {
        app::HideDispMsg();
        return true;
    }

    // Not uploaded until every program of the list has gone out.
    setUploaded(false);
    for (const int16_t number : UploadListFor(p)) {
        QVariant msgId;
        if (s.SheetInfoDb) {
            try {
                auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM tree_text WHERE mmc_no = ?"),
                                                       {number});
                if (!rs->eof())
                    msgId = rs->value(0);
            } catch (const db::DbError &) {
            }
        }
        // A program without a tree_text row is stored but not uploaded.
        if (msgId.isNull())
            continue;
        EnableLockOutTimer(false);
        try {
            UploadMmcData(static_cast<int16_t>(msgId.toInt()), 0xF1);
        } catch (const std::exception &) {
            s.LinkState = 0;
        }
        if (s.LinkState != 1) {
            // The upload has said why (or a question was cancelled); the
            // sheet is in the file but not in the exchange.
            app::HideDispMsg();
            EnableLockOutTimer(true);
            dialogs::MsgBox(GetLangText(2043), Icon::Information, Buttons::Ok, {}, {}, dialogParent);
            return false;
        }
        if (SaveDropsLink(p, s.SystemResetPending)) {
            // The exchange restarts with the change: the tool goes off line
            // without a log-out, which closes the sheets.
            s.SystemResetPending = false;
            s.OnLine = false;
            DisconnectFromSystem();
            return true;
        }
        if (facts.fetchAfterUpload != 0)
            RequestMmcData(facts.fetchAfterUpload, 255, QString());
    }
    app::HideDispMsg();
    ResetCommState();
    EnableLockOutTimer(true);
    setUploaded(true);
    return true;
}

void SheetDoc::Print()
{
    const int16_t p = program();
    SheetHooks &h = sheetHooks();
    // The print window, the key labels and the export are installed by their
    // work; until then the button says that printing is not available yet.
    const QString command = GetLangText(ToolbarTag(FnPrint));
    switch (PrintKindFor(p, grdForm.rows())) {
    case PrintKind::KeyLabels: app::RunOrSayNotAvailable(h.ShowKeyPrint, command, dialogParent, *this); break;
    case PrintKind::Export: app::RunOrSayNotAvailable(h.ExportSheetToExcel, command, dialogParent, *this, p); break;
    case PrintKind::Preview: app::RunOrSayNotAvailable(h.ShowPrintPreview, command, dialogParent, *this); break;
    }
}

void SheetDoc::Find()
{
    const auto answer = dialogs::service().input(GetLangText(2360), GetLangText(2361), QString(), dialogParent);
    if (!answer || answer->isEmpty())
        return;
    const int16_t p = program();
    const int col = FindColumnFor(p, grdForm.fixedCols());
    int row = -1;
    if (col >= 0 && col < grdForm.cols() && grdForm.rows() > grdForm.fixedRows())
        row = grdForm.findRow(*answer, grdForm.fixedRows(), col);
    if (row < 0) {
        dialogs::MsgBox(GetLangText(2012), Icon::Information, Buttons::Ok, GetLangText(2013), {}, dialogParent);
        return;
    }
    const int target = FindTargetColumn(p, grdForm.fixedCols());
    if (target < 0 || target >= grdForm.cols())
        return;
    grdForm.select(row, target);
    grdForm.showCell(row, target);
}

void SheetDoc::Help()
{
    // The page of the sheet's program in the language's help.
    app::OpenHelpPage(app::HelpPagePath(state().LangIndex, program()), dialogParent);
}

void SheetDoc::Close()
{
    app::State &s = state();
    selectCell(grdForm, 0, 0);
    selectCell(grdToll, 0, 0);
    QPointer<SheetDoc> self(this);
    // A sheet that offers no Save has nothing it could store: no question
    // is asked whose Yes would store nothing.
    const bool canSave = buttonEnabled(FnSave);
    if (modified() && canSave) {
        // Cancel, a refused limit check of 8411 and a failed save keep the
        // window and its edits.
        const Answer a = dialogs::MsgBox(GetLangText(2010), Icon::Question, Buttons::YesNoCancel, GetLangText(2011),
                                         Answer::Yes, dialogParent);
        if (a == Answer::Cancel || (a == Answer::Yes && !Save())) {
            // The sheet stays, with its edits: the keys go back to it.
            FocusFrontSheetSoon();
            return;
        }
        if (!self)
            return;
        setModified(false);
    } else if (s.OnLine && !uploaded() && canSave) {
        const Answer a = dialogs::MsgBox(GetLangText(2041), Icon::Question, Buttons::YesNo, GetLangText(2011),
                                         Answer::Yes, dialogParent);
        if (a == Answer::Yes)
            Save();
        if (!self)
            return;
        setUploaded(true);
    }
    // A save that took the tool off line has closed the sheets already.
    if (!self || closing_)
        return;
    closing_ = true;
    setModified(false);
    if (closeWindow)
        closeWindow();
}

void SheetDoc::Reload()
{
    app::State &s = state();
    const int entry = EntryOfProgram(s.MmcList, program());
    if (entry < 0)
        return;
    s.SelectedMmc = QString::number(s.MmcList[entry].index);
    OpenMmcSheet();
}

// --- Keys and the wheel -------------------------------------------------------------

void SheetDoc::Form_KeyPress(int charCode)
{
    if (const uint8_t fn = FunctionOfControlKey(charCode))
        runFunction(fn);
}

void SheetDoc::MouseWheel(int keys, int delta, int x, int y)
{
    if (grdForm.rows() <= grdForm.fixedRows() || grdForm.row() < 0)
        return;
    const int row = WheelTargetRow(grdForm.row(), grdForm.rows(), grdForm.fixedRows(), delta);
    grdForm.setRow(row);
    grdForm.showCell(row, grdForm.col());
}

// --- Grid events --------------------------------------------------------------------
//
// Every event reaches the cell rules through the hooks; the sheet an event
// comes from is the one being worked on, so it is made current first.

EditContext &SheetDoc::ctx()
{
    editContext.env = &env;
    editContext.mmc = program();
    editContext.window = dialogParent;
    return editContext;
}

void SheetDoc::grdForm_GridClick()
{
    makeCurrent();
    cell::FormClick(ctx());
}

void SheetDoc::grdForm_GridDblClick()
{
    if (grdForm.editable() == grid::Editable::KeyboardMouse)
        grdForm.editCell();
}

void SheetDoc::grdForm_CellEnter() { cell::FormCellEnter(ctx()); }

void SheetDoc::grdForm_GridKeyDown(int &keyCode, int &shift)
{
    makeCurrent();
    // A key without Shift, Ctrl or Alt opens the editor on an editable cell
    // before anything else.
    if (shift == 0)
        grdForm.editCell();
    if (const int fn = cell::FormKeyDown(ctx(), keyCode, shift))
        runFunction(static_cast<uint8_t>(fn));
}

void SheetDoc::grdForm_BeforeCellEdit(int row, int col, bool &cancel)
{
    cell::FormBeforeEdit(ctx(), row, col);
}

void SheetDoc::grdForm_CellEditKeyPress(int row, int col, int &keyAscii)
{
    cell::FormKeyPress(ctx(), row, col, keyAscii);
}

void SheetDoc::grdForm_AfterEdit(int row, int col)
{
    makeCurrent();
    // A refused text keeps the cursor on its cell.
    if (!cell::FormAfterEdit(ctx(), row, col))
        grdForm.refuseEdit();
}

void SheetDoc::grdToll_GridClick()
{
    makeCurrent();
    cell::TollClick(ctx());
}

void SheetDoc::grdToll_GridDblClick()
{
    if (grdToll.editable() == grid::Editable::KeyboardMouse)
        grdToll.editCell();
}

void SheetDoc::grdToll_GridKeyDown(int &keyCode, int &shift) { cell::TollKeyDown(ctx()); }

void SheetDoc::grdToll_BeforeCellEdit(int row, int col, bool &cancel) { cell::TollBeforeEdit(ctx(), row, col); }

void SheetDoc::grdToll_CellEditKeyPress(int row, int col, int &keyAscii)
{
    cell::TollKeyPress(ctx(), row, col, keyAscii);
}

void SheetDoc::grdToll_AfterEdit(int row, int col)
{
    makeCurrent();
    if (!cell::TollAfterEdit(ctx(), row, col))
        grdToll.refuseEdit();
}

} // namespace dravin::sheet
