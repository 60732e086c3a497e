// The cell rules of programs 100-199 and their sub-programs: the pass code
// of 101, the destinations of 102 and 1021, the alarm minutes of 112, the
// pre-set messages of 115 and 1151, what a cleared cell does, which cells
// are editable and the keys the editor takes.  The range files register
// them with their programs.
#include "programs/mmc100_rules.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/kit/context.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace dravin::programs::rules100 {

using sheet::between;
using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace kit = sheet::kit;
using app::GetLangText;
using grid::Editable;

namespace {

constexpr int16_t kFillPreviousFirst = 2037;
constexpr int16_t kTitle = 2024;
// Text of the refusal of a destination equal to the row's own station on
// the sheet of 1021.
constexpr int16_t kInvalidInput = 32000;

bool accepted() { return app::state().EditAccepted; }

void refuseWith(RuleCall &call, const QString &text, dialogs::Icon icon, const QString &title)
{
    dialogs::MsgBox(text, icon, dialogs::Buttons::Ok, title, {}, call.ctx.window);
    call.refuse();
}

// The text of message n of the sheet's tenant: its row of table 715, else
// the applicable default text of program 715 for n.  The loader reads the
// same row, so the text shown after an edit is the one the sheet reopens
// with (another tenant's text of the same number would not come back).
QString messageText(int16_t tenant, int n)
{
    app::State &s = app::state();
    QString text;
    bool found = false;
    if (s.ProgramDb)
        kit::Try([&] {
            auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [715] WHERE tenant_no = ? AND msg_no = ?"),
                                                 {tenant, n - 1});
            if (!rs->eof()) {
                found = true;
                const QVariant v = rs->value(2);
                text = v.isNull() ? QString() : v.toString().trimmed();
            }
        });
    if (found || !s.SheetInfoDb)
        return text;
    kit::Try([&] {
        auto rs = s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = 715").arg(db::Database::quoteName(s.DefaultTable)));
        if (kit::FindApplicable(*rs, QStringLiteral("mmc_field_index = ?"), {n}))
            text = rs->value(3).toString();
    });
    return text;
}

void messageNumberChanged(RuleCall &call)
{
    const int n = edit::CellIntegerClamped(call.cell(call.row, 2), 0, call.mmc == 1151 ? 255 : 32767);
    if (n == 0) {
        call.setCell(call.row, 3, QStringLiteral("Cancel PGM MSG"));
        return;
    }
    call.setCell(call.row, 3, messageText(call.tenant, n));
    const auto own = OwnMessages1151(app::state().SystemKind);
    if (call.mmc != 1151 || !own || n < own->first || n > own->first + 4 || !app::state().ProgramDb)
        return;
    QString text;
    kit::Try([&] {
        auto rs = app::state().ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [1151] WHERE port_no = ?"),
                                                         {edit::CellIntegerClamped(call.cell(call.row, 0), -32768, 32767)});
        if (!rs->eof()) {
            const QVariant v = rs->value(n - own->second);
            text = v.isNull() ? QString() : v.toString().trimmed();
        }
    });
    call.setCell(call.row, 3, text);
}


// 102: the destinations of a port.  False when the edit was refused by a
// check that ends the port check at once.
bool check102(RuleCall &call, const QString &parameter, int16_t itemId)
{
    const int col = call.col;
    if (col == 2 && itemId == 4 && (call.cell(call.row, 4).isEmpty() || call.cell(call.row, 5).isEmpty())) {
        refuseWith(call, GetLangText(2035), dialogs::Icon::Critical, GetLangText(kTitle));
        return false;
    }
    if (between(col, 3, 7) && call.text == call.cell(call.row, 1)) {
        refuseWith(call, GetLangText(2036), dialogs::Icon::Critical, GetLangText(kTitle));
        return false;
    }
    if (between(col, 3, 7)) {
        sheet::ShowCellSelection(call.ctx, 10, call.text, call.row, col);
    } else if (in(col, {8, 10, 12, 14})) {
        sheet::ShowCellSelection(call.ctx, 1020, call.text, call.row, col);
    } else if (in(col, {9, 11, 13, 15})) {
        const int n = edit::CellIntegerClamped(parameter, 0, 32767);
        if (sheet::AskCutToMaxLen(call.ctx, call.rawCell(call.row, col), n, call.row, col, u' ' + parameter + u' '))
            call.text = call.cell(call.row, col);
    }
    return true;
}

// 1021: ports from the station lists, never the row's own station; the
// texts between them at most 18 characters.
void check1021(RuleCall &call)
{
    const int col = call.col;
    if (col == 2)
        return;
    if (in(col, {3, 5, 7, 9})) {
        sheet::ShowCellSelection(call.ctx, 1020, call.text, call.row, col);
        if (accepted() && call.cell(call.row, 1) == call.cell(call.row, col))
            refuseWith(call, GetLangText(kInvalidInput), dialogs::Icon::Information, {});
        return;
    }
    if (col == 11) {
        sheet::ShowCellSelection(call.ctx, 10, call.text, call.row, col);
        return;
    }
    if (sheet::AskCutToMaxLen(call.ctx, call.rawCell(call.row, col), 18, call.row, col))
        call.text = call.cell(call.row, col);
}

// 112, columns 5, 9 and 13: no character for a port whose device takes
// none, and at most 16 bytes.
bool deviceCheck112(const sheet::EditContext &ctx, int row, int col, int &key, int L)
{
    if (!in(static_cast<int16_t>(col), {5, 9, 13}))
        return false;
    int device = -1;
    if (app::State &s = app::state(); s.ProgramDb) {
        auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE port_no = ?"),
                                             {edit::CellIntegerClamped(edit::Cell(ctx, row, 0), -32768, 32767)});
        if (!rs->eof() && !rs->value(1).isNull())
            device = rs->value(1).toInt();
    }
    if (L >= 17 || in(device, {5, 6, 19, 29, 45, 106, 111}))
        key = 0;
    return true;
}

void empty(RuleCall &call, int c) { call.setCell(call.row, c, QString()); }

bool filled(const sheet::EditContext &ctx, int row, int col) { return !edit::Cell(ctx, row, col).isEmpty(); }

// 102 and 1021: a cleared destination of the kind that needs both of
// columns 4 and 5 sets the kind back to the first; the kind keeps a value.
bool cleared102(RuleCall &call)
{
    const int r = call.row;
    const int c = call.col;
    if (call.itemId(call.cell(r, 2)) == 4 && (c == 4 || c == 5))
        call.setCell(r, 2, call.item(0));
    else if (c == 2)
        call.putBack();
    return true;
}

// Whether the save writes a record for the row of a port whose message
// number is blank: it does when the port has one already or when a value of
// the row is filled; it leaves a blank row of a port without one alone.
bool savesBlankNumber(const RuleCall &call)
{
    for (int c = 4; c < call.grid().cols(); ++c)
        if (!call.cell(call.row, c).isEmpty())
            return true;
    bool found = false;
    if (app::state().ProgramDb)
        kit::Try([&] {
            auto rs = app::state().ProgramDb->openRecordset(
                QStringLiteral("SELECT port_no FROM [%1] WHERE port_no = ?").arg(call.mmc),
                {edit::CellIntegerClamped(call.cell(call.row, 0), -32768, 32767)});
            found = !rs->eof();
        });
    return found;
}

// 115 and 1151: the message number empties its text, or, where the save
// stores the blank number as 0 (the message cancelled), shows that 0 and
// its text; a mark empties the time or date after it; every other column
// keeps its value.
bool cleared115(RuleCall &call)
{
    const int c = call.col;
    if (c == 2) {
        if (savesBlankNumber(call)) {
            call.setCell(call.row, 2, QStringLiteral("0"));
            call.setCell(call.row, 3, QStringLiteral("Cancel PGM MSG"));
        } else {
            empty(call, 3);
        }
    } else if (c % 3 == 1) {
        empty(call, c);
        empty(call, c + 1);
        empty(call, c + 2);
    } else {
        call.putBack();
    }
    return true;
}

// 115 and 1151: the hour and the minute of a time, the month and the day of
// a date are editable once the mark before them is set.
void editable115(const sheet::EditContext &ctx, int row, int col)
{
    if (col > 3 && (col % 3 == 0 || col % 3 == 2))
        sheet::SetEnteredCellEditable(ctx, filled(ctx, row, col - 1));
}

// 115 and 1151: after a date mark ("/") the month column offers the months;
// a time's hour column has no list.
void months115(const sheet::EditContext &ctx, int row, int col)
{
    if (col % 3 != 2 || col == 2)
        return;
    ctx.grid().setComboList(edit::Cell(ctx, row, col - 1) == QLatin1String("/")
                                ? QStringLiteral("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec")
                                : QString());
}

} // namespace

std::optional<std::pair<int, int>> OwnMessages1151(int16_t kind)
{
    if ((kind >= 30 && kind <= 33) || kind == 38)
        return std::make_pair(16, 8);
    if (kind >= 34 && kind <= 37)
        return std::make_pair(26, 18);
    return std::nullopt;
}

namespace {

void AfterEditRule101(RuleCall &call)
{
    if (call.text.size() < 4)
        call.setCell(call.row, call.col, QString());
}

void SecondStage112(RuleCall &call)
{
    if (call.col != 4 && call.col != 8 && call.col != 12)
        return;
    if (!call.cell(call.row, call.col - 1).isEmpty())
        return;
    dialogs::MsgBox(app::GetLangText(kFillPreviousFirst), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                    app::GetLangText(kTitle), {}, call.ctx.window);
    call.refuse();
}

void SecondStage115(RuleCall &call)
{
    const int c = call.col;
    if (c == 2) {
        if (app::state().EditAccepted)
            messageNumberChanged(call);
        return;
    }
    if (c % 3 == 1) {
        call.setCell(call.row, c + 1, QString());
        call.setCell(call.row, c + 2, QString());
    } else if (c % 3 == 2) {
        if (call.cell(call.row, c - 1) == QLatin1String("/"))
            return;
        sheet::CheckRangeOfText(call.ctx, 1, 12, call.cell(call.row, c), call.row, c);
        // An hour without its minute is a time on the hour: the value is
        // stored only whole.
        if (app::state().EditAccepted && call.cell(call.row, c + 1).isEmpty())
            call.setCell(call.row, c + 1, QStringLiteral("00"));
    } else if (c != 3) {
        if (call.cell(call.row, c - 2) == QLatin1String("/"))
            sheet::CheckRangeOfText(call.ctx, 1, 31, call.cell(call.row, c), call.row, c);
    }
}

} // namespace

ProgramRules Rules101() { return {.valueRule = AfterEditRule101}; }

namespace {

// 102 and 1021: a destination is never the row's own station (column 1),
// so the lists of the destination cells `cols` do not offer it.
std::function<bool(const sheet::EditContext &, int, int, const QString &)> notOwnStation(std::initializer_list<int16_t> cols)
{
    return [cols = std::vector<int16_t>(cols)](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
        return std::find(cols.begin(), cols.end(), col) != cols.end() && entry == edit::Cell(ctx, row, 1);
    };
}

} // namespace

ProgramRules Rules102()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (in(static_cast<int16_t>(col), {9, 11, 13, 15}) && !filled(ctx, row, col - 1)) sheet::SetEnteredCellEditable(ctx, false);
            },
            .cleared = cleared102,
            .refusesEntry = notOwnStation({3, 4, 5, 6, 7}),
            .portCheck = check102,
            .selectionEntries = [](const sheet::EditContext &, QStringList &entries, int16_t tenant, const QString &typed,
                                   int, int col) -> std::optional<bool> {
                if (col <= 7)
                    return std::nullopt;
                return sheet::FixedPortSelection(entries, tenant, typed);
            }};
}

ProgramRules Rules1021()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (in(static_cast<int16_t>(col), {4, 6, 8, 10}) && !filled(ctx, row, col - 1)) sheet::SetEnteredCellEditable(ctx, false);
            },
            .cleared = cleared102,
            .refusesEntry = notOwnStation({3, 5, 7, 9}),
            .portCheck = [](RuleCall &call, const QString &, int16_t) {
                check1021(call);
                return true;
            },
            .selectionEntries = [](const sheet::EditContext &, QStringList &entries, int16_t tenant, const QString &typed,
                                   int, int) -> std::optional<bool> {
                return sheet::FixedPortSelection(entries, tenant, typed);
            }};
}

ProgramRules Rules105()
{
    return {.facts = {.ownKeys = "#*PFCpfc[]"},
            .selectionEntries = [](const sheet::EditContext &, QStringList &entries, int16_t tenant, const QString &typed,
                                   int, int col) -> std::optional<bool> {
                if (col != 2)
                    return std::nullopt;
                return sheet::FixedPortSelection(entries, tenant, typed);
            }};
}

ProgramRules Rules108()
{
    // Shown only: no cell is edited on the sheet.
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) { sheet::SetEnteredCellEditable(ctx, false); }};
}

ProgramRules Rules1081()
{
    ProgramRules rules = Rules108();
    // The group selector picks the sub-sheet: the stations, or from database
    // version 300 also the station groups (1082).
    rules.selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
        env.cboGroup.addItem(QStringLiteral("Station"));
        if (app::state().DbVersion >= 300)
            env.cboGroup.addItem(QStringLiteral("STN Group"));
        return true;
    };
    return rules;
}

ProgramRules Rules112() { return {.editorKey = deviceCheck112, .secondStage = SecondStage112}; }

ProgramRules Rules115()
{
    return {.refineEditable = editable115,
            .cleared = cleared115,
            .refinePickList = months115,
            .secondStage = SecondStage115};
}

ProgramRules Rules1151()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                // The text of one of the port's own messages is the port's
                // own, and the save keeps it; any other message's text is
                // not saved, so it is read only.
                if (col == 3) {
                    const auto own = OwnMessages1151(app::state().SystemKind);
                    const double n = edit::CellNumber(edit::Cell(ctx, row, 2));
                    sheet::SetEnteredCellEditable(ctx, own && n >= own->first && n <= own->first + 4);
                } else {
                    editable115(ctx, row, col);
                }
            },
            .cleared = cleared115,
            .refinePickList = months115,
            .secondStage = SecondStage115};
}

ProgramRules KeepsColumn(int col)
{
    return {.cleared = [col](RuleCall &call) {
        if (call.col == col)
            call.putBack();
        return true;
    }};
}

} // namespace dravin::programs::rules100
