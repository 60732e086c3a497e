// The cell rules of programs 500-599: the timers of 501 by their number, the
// cells that keep their value when cleared, which cells are editable, and a
// holiday of 512 standing once on its sheet.  The range file registers them
// with its programs.
#include "programs/mmc500_rules.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/layout.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"

#include <cmath>
#include <initializer_list>
#include <memory>

namespace dravin::programs::rules500 {

using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;
using grid::Editable;

namespace {

// True when the cell of `row` in column `col` holds the program's item text `id`.
bool holdsItem(const sheet::EditContext &ctx, int row, int col, int16_t id)
{
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(ctx.mmc);
    return edit::Cell(ctx, row, col) == edit::ItemText(items.get(), id);
}

struct Bounds {
    int16_t lo;
    int32_t hi;
};

// The range of a timer of 501 by its number and the system kind.
Bounds timerRange(int timer, int16_t kind)
{
    if (kind == 17 || kind == 18) {
        if (in(timer, {0, 2, 9, 10, 15, 18, 25, 26, 33, 46})) return {1, 25};
        if (in(timer, {1, 3, 4, 5, 7, 8, 13, 19, 21, 22, 23, 24, 27, 30, 34, 35, 36, 38, 39, 41, 43, 45, 50, 52, 53,
                       57}))
            return {1, 250};
        if (in(timer, {6, 49})) return {1, 99};
        if (timer == 29) return {1, 255};
        if (in(timer, {31, 32})) return {2, 250};
        if (timer == 37) return {10, 250};
        if (timer == 40) return {1, 8};
        if (timer == 42) return {0, 255};
        if (timer == 44) return {1, 15};
        if (timer == 48) return {1, 60};
        return {0, 250};
    }
    if (in(timer, {0, 1, 4, 6, 14, 15, 20, 22, 29, 30, 36, 49, 71})) return {1, 25};
    if (timer == 2) return {0, 25};
    if (in(timer, {5, 7, 8, 9, 11, 12, 13, 18, 23, 25, 26, 27, 28, 31, 33, 37, 38, 39, 42, 43, 46, 47, 48, 59, 61, 62,
                   76, 78}))
        return {1, 250};
    if (timer == 10) return kind == 38 ? Bounds{1, 99} : Bounds{0, 250};
    if (in(timer, {34, 35})) return {2, 250};
    if (timer == 40) return {1, 15};
    if (timer == 41) return {10, 250};
    if (timer == 44) return {1, 8};
    if (timer == 45) return {1, 10};
    if (timer == 51) return {1, 60};
    if (timer == 52) return {3, 99};
    if (in(timer, {53, 72})) return {1, 99};
    if (in(timer, {65, 66})) return {0, 99};
    if (timer == 67) return {5, 15};
    if (timer == 69) return {1, 255};
    if (timer == 70) return {2, 255};
    if (timer == 73) return kind > 16 ? Bounds{1, 255} : Bounds{0, 10};
    if (timer == 74) return kind > 16 ? Bounds{0, 255} : Bounds{1, 255};
    if (timer == 75) return {0, 10};
    return {0, 250};
}

// 501: a timer's value within the range of its number.
void ExtendedRule501(RuleCall &call)
{
    const double timer = edit::CellNumber(call.cell(call.row, 0));
    // A timer number that is not whole takes the general range.
    const Bounds b = timer == std::floor(timer) && std::fabs(timer) < 1e9
                         ? timerRange(static_cast<int>(timer), app::state().SystemKind)
                         : Bounds{0, 250};
    ex::Range(call, b.lo, b.hi);
}

// 512: an accepted edit that makes its row's date equal to the date of
// another complete row is refused, naming that row's number.
void SecondStage512(RuleCall &call)
{
    if (!app::state().EditAccepted)
        return;
    const grid::SheetGrid &g = call.grid();
    const QString first = call.cell(call.row, 1);
    const QString second = call.cell(call.row, 2);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row)
            continue;
        const QString a = call.cell(r, 1);
        const QString b = call.cell(r, 2);
        if (a.isEmpty() || b.isEmpty() || a != first || b != second)
            continue;
        const QString number = QString::number(edit::CellIntegerClamped(call.cell(r, 0), -2147483647, 2147483647));
        dialogs::MsgBox(app::GetLangText(2038) + app::GetLangText(2395) + number, dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, app::GetLangText(2024), {}, call.ctx.window);
        call.refuse();
        return;
    }
}

// 512, 513: the second column is editable once the first holds a value.
} // namespace

void ToExtendedRule(RuleCall &call)
{
    sheet::ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

ProgramRules Rules501()
{
    return {.groupSelector = true, .valueRule = ToExtendedRule, .extendedRule = ExtendedRule501};
}

ProgramRules Rules502()
{
    return {.headerScheme = [](int16_t) { return sheet::HeaderScheme::TwoLinesFromCol1; }};
}

ProgramRules Rules503()
{
    return {.headerScheme = [](int16_t) { return sheet::HeaderScheme::TwoTextsPerCol; }};
}

ProgramRules Rules504()
{
    // The first column always keeps its value.
    return {.cleared = [](RuleCall &call) { return call.col == 1 && sheet::PutBackCleared(call); }};
}

ProgramRules Rules505()
{
    // The year list of the first column counts from 2000.
    return {.cleared = sheet::PutBackCleared,
            .tableList = [](const sheet::EditContext &, int digit, const QString &parameter, int,
                            int col) -> std::optional<QString> {
                if (digit != 3 || col != 0)
                    return std::nullopt;
                const QString param = parameter.trimmed();
                const int first = edit::CellIntegerClamped(param.left(3), 0, 255);
                const int last = edit::CellIntegerClamped(param.mid(3, 3), 0, 255);
                QString list;
                for (int n = first; n <= last; ++n)
                    list += u'|' + QString::number(n + 2000);
                return list;
            }};
}

ProgramRules Rules506()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 3 && holdsItem(ctx, row, 2, 1))
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .cleared = [](RuleCall &call) { return call.col == 2 && sheet::PutBackCleared(call); },
            .groupSelector = true};
}

ProgramRules Rules510() { return {.groupSelector = true}; }

ProgramRules Rules511()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 1 && holdsItem(ctx, row, 0, 1))
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .cleared = [](RuleCall &call) { return call.col == 0 && sheet::PutBackCleared(call); }};
}

ProgramRules Rules512()
{
    return {.refineEditable = sheet::SecondNeedsFirst, .groupSelector = true, .secondStage = SecondStage512};
}

ProgramRules Rules513()
{
    // Clearing the hour empties its minute; the minute keeps its value while
    // the hour has one; an hour typed without its minute sets the minute to
    // 0, as the save stores a time only whole.
    return {.refineEditable = sheet::SecondNeedsFirst,
            .cleared = sheet::ClearedPairOfFirstAndSecond,
            .afterEdit = sheet::FirstSetsSecond};
}

ProgramRules Rules514()
{
    ProgramRules r;
    r.facts.stationLead = {10001};
    return r;
}

} // namespace dravin::programs::rules500
