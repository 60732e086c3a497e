// The two selectors of a sheet: a change offers to save the modified sheet,
// remembers the new selection in lblIndex1 and lblIndex2 and refills the
// sheet; programs 1081, 512, 816, 606, 803, 845 and 853, and the programs
// that share a window with others, treat the group selector in their own way.  Typing an entry's
// text and Enter in the group selector chooses that entry.
#include "sheetwindow/sheetdoc.h"

#include "sheetwindow/sheethooks.h"
#include "sheetwindow/sheetutil.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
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

// A station number column of table 724 that holds no number.
bool noStation(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

} // namespace

// The group index of the chosen entry as the sheet's address takes it: the
// slot shown less one on 803, the item code of the text on 853, the entry's
// position on every other sheet.
int16_t SheetDoc::groupIndexFromSelector() const
{
    const int16_t p = program();
    if (p == 803)
        return static_cast<int16_t>(numberOf(env.cboGroup.text()) - 1);
    if (p == 853) {
        app::State &s = state();
        if (!s.SheetInfoDb)
            return 0;
        try {
            auto items = s.SheetInfoDb->openRecordset(
                QStringLiteral("SELECT * FROM ") + s.ItemTable + QStringLiteral(" WHERE mmc_no = 853"));
            return app::GetItemId(*items, env.cboGroup.text().trimmed());
        } catch (const db::DbError &) {
            return 0;
        }
    }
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
    if (SettingSelectors && p != 803) {
        // The window chose the entry itself: it is the one on screen.
        lastGroupIndex_ = env.cboGroup.listIndex();
        return;
    }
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
    switch (p) {
    case 1081: {
        // The two sub-sheets of 1081 store nothing: no save question.
        const int16_t g = static_cast<int16_t>(env.cboGroup.listIndex());
        SheetSelection sel{static_cast<int16_t>(g != 0 ? 1082 : 1081), t, g};
        programs::RelayoutSheet(env, sel);
        break;
    }
    case 512:
    case 816:
        // The selector is one of the sheet's values.
        setModified(true);
        break;
    case 606:
        groupCapacity606();
        break;
    case 845: {
        if (!askSaveBeforeChange(true, t, groupIndexOnScreen())) {
            restoreGroupSelector(lastGroupIndex_);
            return;
        }
        setModified(false);
        const int16_t g = static_cast<int16_t>(env.cboGroup.listIndex());
        env.lblIndex2 = QString::number(g);
        SheetSelection sel{845, t, g};
        programs::BuildSheet(env, sel);
        FlagGuard guard(SettingSelectors, true);
        env.cboGroup.setListIndex(g);
        break;
    }
    default: {
        if (!askSaveBeforeChange(false, t, numberOf(env.lblIndex2))) {
            restoreGroupSelector(lastGroupIndex_);
            return;
        }
        setModified(false);
        const int16_t g = groupIndexFromSelector();
        env.lblIndex2 = QString::number(g);
        SheetSelection sel{p, t, g};
        programs::SetDataForEachMMC(env, sel);
        break;
    }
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
            else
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

// Program 606: the group selector's position is a count that must fit the
// system's maximum together with the counts already given out.
void SheetDoc::groupCapacity606()
{
    app::State &s = state();
    s.EditAccepted = true;
    const int g = env.cboGroup.listIndex();
    double used = 0;
    for (int r = grdForm.fixedRows(); r < grdForm.rows(); ++r)
        if (grdForm.cols() > 3)
            used += NumericValue(grdForm.textMatrix(r, 3));
    if (s.ProgramDb) {
        try {
            auto counts = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [606]"));
            auto ports = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [724]"));
            for (; !counts->eof(); counts->moveNext()) {
                const QVariant port = counts->value(0);
                if (port.isNull() || port.toInt() == 9999)
                    continue;
                if (ports->findFirst(QStringLiteral("port_no = ?"), {port.toInt()}) && noStation(ports->value(2))
                    && noStation(ports->value(3)))
                    used += NumericValue(counts->value(1).toString());
            }
        } catch (const db::DbError &) {
        }
    }
    const int64_t maximum = CapacityOf606(s.SystemKind) - static_cast<int64_t>(used);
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

    if (p == 1081) {
        SheetSelection sel{static_cast<int16_t>(g != 0 ? 1082 : 1081), t, g};
        programs::RelayoutSheet(env, sel);
    } else {
        if (p == 105 || p == 304 || p == 314 || p == 433 || p == 3141) {
            SheetSelection sel{p, numberOf(env.lblIndex1), numberOf(env.lblIndex2)};
            SetGroupCombo(env, sel);
        } else if (p == 803) {
            slotList803(t);
            g = numberOf(env.lblIndex2);
        }
        SheetSelection sel{p, t, g};
        programs::SetDataForEachMMC(env, sel);
    }
    lastTenantIndex_ = env.cboTenant.listIndex();
    lastGroupIndex_ = env.cboGroup.listIndex();
    emit chromeChanged();
}

// Program 803: the occupied slots of the chosen cabinet, numbered from 1;
// the first one is shown (without a click).  A cabinet without one offers
// "1" and the selector is disabled.
void SheetDoc::slotList803(int16_t cabinet)
{
    app::State &s = state();
    env.cboGroup.clear();
    int added = 0;
    const bool shortCabinet = ((s.SystemKind >= 5 && s.SystemKind <= 8) || (s.SystemKind >= 34 && s.SystemKind <= 37))
        && cabinet == 0;
    if (s.ProgramDb) {
        try {
            auto cards = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [999]"));
            for (int slot = 0; slot <= 8; ++slot) {
                if (shortCabinet && slot == 8)
                    break;
                if (!cards->findFirst(QStringLiteral("cabinet_no = ? and slot_no = ?"), {cabinet, slot}))
                    continue;
                const QVariant card = cards->value(2);
                if (!card.isNull() && card.toInt() != 255) {
                    env.cboGroup.addItem(QString::number(slot + 1));
                    ++added;
                }
            }
        } catch (const db::DbError &) {
        }
    }
    if (added == 0)
        env.cboGroup.addItem(QStringLiteral("1"));
    env.cboGroup.setEnabled(added != 0);
    env.cboGroup.setText(env.cboGroup.list(0));
    env.lblIndex2 = QString::number(numberOf(env.cboGroup.text()) - 1);
}

void SheetDoc::cboGroup_KeyDown(int &keyCode, int shift)
{
    const int16_t p = program();
    if (keyCode != 13)
        return;
    const kit::ProgramRules *own = kit::ProgramRulesOf(p);
    if (p != 105 && p != 304 && p != 314 && p != 433 && p != 3141 && !(own && own->window.typedGroupChoice))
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
