// The two selectors of a sheet: a change offers to save the modified sheet,
// remembers the new selection in lblIndex1 and lblIndex2 and refills the
// sheet; a program's window facts say where its selectors differ (a group
// that is one of the sheet's values or a count within a capacity, sub-sheets
// laid out or built per group, groups that follow the tenant, entries chosen
// by their typed text).
#include "sheetwindow/sheetdoc.h"

#include "sheetwindow/sheethooks.h"
#include "sheetwindow/sheetutil.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/request.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"
#include "programs/dispatch.h"
#include "sheet/edit/checks.h"
#include "sheet/kit/cellrules.h"
#include "sheet/selectors.h"

#include <QGuiApplication>

namespace dravin::sheet {

using app::GetLangText;
using app::state;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

namespace {

using util::FlagGuard;
using util::numberOf;
using util::WaitCursor;

// The programs sharing the window of `p`, by group selector entry; null
// when the window shows one program.
const std::vector<std::pair<int16_t, int16_t>> *subSheetsOf(int16_t p)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(p);
    return own && !own->window.subSheets.empty() ? &own->window.subSheets : nullptr;
}

} // namespace

// The group index of the chosen entry as the sheet's address takes it: the
// program's own reading of the selector, or the entry's position.
int16_t SheetDoc::groupIndexFromSelector() const
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program()); own && own->window.groupIndex)
        return own->window.groupIndex(env);
    return static_cast<int16_t>(env.cboGroup.listIndex());
}

// The save question before a selector change.  `fullSave` runs the Save
// function (stores and, on line, uploads); otherwise the tables are stored
// only and the sheet waits for its upload.  False when the user wanted the
// sheet stored and it could not be: the change must not drop the edits.
bool SheetDoc::askSaveBeforeChange(bool fullSave, int16_t tenant, int16_t group)
{
    if (!modified())
        return true;
    const Answer a = dialogs::MsgBox(GetLangText(2010), Icon::Question, Buttons::YesNo, GetLangText(2011), Answer::Yes,
                                     dialogParent);
    if (a != Answer::Yes)
        return true;
    if (fullSave)
        return !buttonEnabled(FnSave) || Save();
    if (!databaseOpen()) {
        // The sheet's database was replaced: nothing can be stored, so
        // nothing is dropped either.
        dialogs::MsgBox(GetLangText(9530), Icon::Information, Buttons::Ok, {}, {}, dialogParent);
        return false;
    }
    SheetSelection sel{program(), tenant, group};
    if (!programs::SaveDataForEachMMC(env, sel))
        return false;
    setUploaded(false);
    return true;
}

void SheetDoc::restoreGroupSelector(int listIndex)
{
    FlagGuard guard(restoring_, true);
    env.cboGroup.setListIndex(listIndex);
}

void SheetDoc::restoreTenantSelector(int listIndex)
{
    FlagGuard guard(restoring_, true);
    env.cboTenant.setListIndex(listIndex);
}

void SheetDoc::cboGroup_Click()
{
    const int16_t p = program();
    if (restoring_)
        return;
    const kit::WindowFacts &facts = kit::WindowFactsOf(p);
    if (SettingSelectors && !facts.groupChangeWhileSetting) {
        // The window chose the entry itself: it is the one on screen.
        lastGroupIndex_ = env.cboGroup.listIndex();
        return;
    }
    const UserAction action(*this);
    WaitCursor wait;
    if (util::showsNothing(env.cboTenant))
        env.lblIndex1 = QStringLiteral("0");
    if (util::showsNothing(env.cboGroup))
        env.lblIndex2 = QStringLiteral("0");
    const int16_t t = env.lblIndex1.trimmed().isEmpty() ? 0 : numberOf(env.lblIndex1);

    if (const auto *subSheets = subSheetsOf(p)) {
        switchSubSheet(*subSheets);
        lastGroupIndex_ = env.cboGroup.listIndex();
        emit chromeChanged();
        return;
    }
    using Change = kit::WindowFacts::GroupChange;
    if (facts.groupCapacity) {
        groupCapacity(facts.groupCapacity);
    } else if (facts.groupChange == Change::Relayout) {
        // The sub-sheets store nothing: no save question.
        const int16_t g = static_cast<int16_t>(env.cboGroup.listIndex());
        SheetSelection sel{g != 0 ? facts.groupProgram : p, t, g};
        programs::RelayoutSheet(env, sel);
    } else if (facts.groupChange == Change::MarksModified) {
        // The selector is one of the sheet's values.
        setModified(true);
    } else if (facts.groupChange == Change::Rebuild) {
        if (!askSaveBeforeChange(true, t, groupIndexOnScreen())) {
            restoreGroupSelector(lastGroupIndex_);
            return;
        }
        setModified(false);
        const int16_t g = static_cast<int16_t>(env.cboGroup.listIndex());
        env.lblIndex2 = QString::number(g);
        SheetSelection sel{p, t, g};
        programs::BuildSheet(env, sel);
        FlagGuard guard(SettingSelectors, true);
        env.cboGroup.setListIndex(g);
    } else {
        if (!askSaveBeforeChange(false, t, numberOf(env.lblIndex2))) {
            restoreGroupSelector(lastGroupIndex_);
            return;
        }
        setModified(false);
        const int16_t g = groupIndexFromSelector();
        env.lblIndex2 = QString::number(g);
        SheetSelection sel{p, t, g};
        programs::SetDataForEachMMC(env, sel);
    }
    lastGroupIndex_ = env.cboGroup.listIndex();
    emit chromeChanged();
}

// Programs that share one window: the group selector switches between
// them.  On line the chosen one is fetched first; when that fails the window
// keeps the sub-sheet it shows.
void SheetDoc::switchSubSheet(const std::vector<std::pair<int16_t, int16_t>> &subSheets)
{
    app::State &s = state();
    const int16_t t = env.lblIndex1.trimmed().isEmpty() ? 0 : numberOf(env.lblIndex1);
    if (!askSaveBeforeChange(true, t, groupIndexOnScreen())) {
        restoreGroupSelector(lastGroupIndex_);
        return;
    }
    setModified(false);
    const int g = env.cboGroup.listIndex();
    if (g < 0 || g >= static_cast<int>(subSheets.size()))
        return;
    const QString previousMmc = txtMmc;
    const QString previousIndex2 = env.lblIndex2;
    env.lblIndex2 = QString::number(g);
    const auto [program, message] = subSheets[static_cast<size_t>(g)];
    txtMmc = QString::number(program);
    if (s.OnLine) {
        RequestMmcData(message, 255, QString());
        if (s.LinkState != 1) {
            app::HideDispMsg();
            if (s.LinkState == 5)
                dialogs::MsgBox(GetLangText(2309) + QStringLiteral("\r\n") + GetLangText(9191), Icon::Critical,
                                Buttons::Ok, GetLangText(2308), {}, dialogParent);
            else if (s.LinkState == 4)
                dialogs::MsgBox(GetLangText(2247), Icon::Critical, Buttons::Ok, {}, {}, dialogParent);
            // Another PC holds the exchange, or the file refused the reply:
            // the request has said so.
            else if (s.LinkState != 7 && !link::ReplyRefusedByFile())
                dialogs::MsgBox(GetLangText(2309), Icon::Critical, Buttons::Ok, GetLangText(2308), {}, dialogParent);
            s.SelectedMmc.clear();
            // The grid still holds the previous sub-sheet: keep its number
            // and selection, so that a later save writes it where it belongs.
            txtMmc = previousMmc;
            env.lblIndex2 = previousIndex2;
            restoreGroupSelector(lastGroupIndex_);
            return;
        }
    }
    editContext.mmc = program;
    SheetSelection sel{program, t, 0};
    programs::RelayoutSheet(env, sel);
    FlagGuard guard(SettingSelectors, true);
    env.cboGroup.setListIndex(g);
}

// The group selector's position is a count that must fit the program's
// capacity (`capacity` gives the largest entry it may take).
void SheetDoc::groupCapacity(int64_t (*capacity)(const grid::SheetGrid &grid))
{
    app::State &s = state();
    s.EditAccepted = true;
    const int g = env.cboGroup.listIndex();
    const int64_t maximum = capacity(grdForm);
    const bool fits = g >= 0 && g <= maximum;
    if (fits) {
        setModified(true);
        env.lblIndex2 = QString::number(g);
        return;
    }
    // The range message only: the grid's cells are not the selector's.
    dialogs::MsgBox(RangeMessage(0, static_cast<int32_t>(maximum)), Icon::Critical, Buttons::Ok, GetLangText(2028), {},
                    dialogParent);
    s.EditAccepted = false;
    if (capacityDepth_ > 0)
        return;
    // Back to the previous position, which is checked as a change of its own
    // (once).
    ++capacityDepth_;
    env.cboGroup.setListIndex(numberOf(env.lblIndex2));
    --capacityDepth_;
}

void SheetDoc::cboTenant_Click()
{
    if (restoring_)
        return;
    if (SettingSelectors) {
        lastTenantIndex_ = env.cboTenant.listIndex();
        return;
    }
    const UserAction action(*this);
    WaitCursor wait;
    const int16_t p = program();
    int16_t g = util::showsNothing(env.cboGroup) ? 0 : groupIndexFromSelector();
    env.lblIndex2 = QString::number(g);
    if (util::showsNothing(env.cboTenant))
        env.lblIndex1 = QStringLiteral("0");
    int16_t t = env.lblIndex1.trimmed().isEmpty() ? 0 : numberOf(env.lblIndex1);

    if (!askSaveBeforeChange(subSheetsOf(p) != nullptr, t, g)) {
        restoreTenantSelector(lastTenantIndex_);
        return;
    }
    setModified(false);
    t = static_cast<int16_t>(env.cboTenant.listIndex());
    env.lblIndex1 = QString::number(t);

    const kit::WindowFacts &facts = kit::WindowFactsOf(p);
    if (facts.groupChange == kit::WindowFacts::GroupChange::Relayout) {
        SheetSelection sel{g != 0 ? facts.groupProgram : p, t, g};
        programs::RelayoutSheet(env, sel);
    } else {
        if (facts.tenantChanged) {
            g = facts.tenantChanged(env, SheetSelection{p, t, g});
            // The save stores the group the sheet was filled with.
            env.lblIndex2 = QString::number(g);
        }
        SheetSelection sel{p, t, g};
        programs::SetDataForEachMMC(env, sel);
    }
    lastTenantIndex_ = env.cboTenant.listIndex();
    lastGroupIndex_ = env.cboGroup.listIndex();
    emit chromeChanged();
}

void SheetDoc::cboGroup_KeyDown(int &keyCode, int shift)
{
    const int16_t p = program();
    if (keyCode != 13)
        return;
    const kit::ProgramRules *own = kit::ProgramRulesOf(p);
    if (!(own && own->window.typedGroupChoice))
        return;
    const QString x = env.cboGroup.text().trimmed();
    if (x.isEmpty()) {
        if (focusGroupSelector)
            focusGroupSelector();
        return;
    }
    for (int i = 0; i < env.cboGroup.listCount(); ++i) {
        if (env.cboGroup.list(i) == x) {
            env.cboGroup.setListIndex(i);
            return;
        }
    }
    dialogs::MsgBox(GetLangText(2012), Icon::Information, Buttons::Ok, GetLangText(2013), {}, dialogParent);
    if (focusGroupSelector)
        focusGroupSelector();
}

} // namespace dravin::sheet
