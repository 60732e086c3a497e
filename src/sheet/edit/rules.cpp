#include "sheet/edit/rules.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/layoutrules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace dravin::sheet {

using app::GetLangText;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

bool AskOverLength(RuleCall &call, int maxLen)
{
    const QString raw = call.rawCell(call.row, call.col);
    if (raw.size() <= maxLen)
        return true;
    const Answer a = dialogs::MsgBox(OverLengthQuestion(BracketedLimit(maxLen)), Icon::Question, Buttons::YesNo, {},
                                     Answer::Yes, call.ctx.window);
    if (a != Answer::Yes) {
        call.refuse();
        return false;
    }
    call.setCell(call.row, call.col, raw.left(maxLen));
    call.text = call.cell(call.row, call.col);
    return true;
}

bool EditStands(const RuleCall &call)
{
    if (!app::state().EditAccepted)
        return false;
    const auto verdict = StoreVerdictOfCell(call.ctx, call.row, call.col, call.rawCell(call.row, call.col));
    return !verdict || !verdict->refused;
}

void ApplyAfterEditRules(const EditContext &ctx, int16_t mmc, int row, int col)
{
    RuleCall call{ctx};
    call.mmc = mmc;
    call.row = row;
    call.col = col;
    call.tenant = edit::TenantIndex(ctx);
    call.group = edit::GroupIndex(ctx);

    // The program's item texts, open for the whole call.
    std::unique_ptr<db::Recordset> items = edit::OpenItemRows(mmc);
    call.items = items.get();

    const QString text = edit::Cell(ctx, row, col);
    if (text.isEmpty() || text == edit::NoneText()) {
        ApplyClearedCellRule(call);
        return;
    }
    call.text = text;
    if (RuleFn own = RegisteredValueRule(mmc)) {
        own(call);
        return;
    }
    ApplyAfterEditTable(call);
}

void ApplyAfterEditTable(RuleCall &call)
{
    const edit::LayoutRule rule =
        edit::FindLayoutRule(QStringLiteral("AfterEdit"), call.mmc, call.row, call.col, edit::RuleSearch::FirstWithDigit);
    if (!rule.found)
        return;
    DispatchAfterEditCode(call, rule.digit, rule.parameterText());
}

void DispatchAfterEditCode(RuleCall &call, int code, const QString &parameter)
{
    const EditContext &ctx = call.ctx;
    call.ruleCode = code;
    call.ruleParameter = parameter;
    const QString raw = call.rawCell(call.row, call.col);
    const int n = edit::CellIntegerClamped(parameter, 0, 32767);
    auto tooShort = [&]() {
        if (raw.size() >= n)
            return false;
        dialogs::MsgBox(GetLangText(2033) + u' ' + parameter + u' ' + GetLangText(2034), Icon::Critical, Buttons::Ok,
                        GetLangText(2024), {}, ctx.window);
        call.refuse();
        return true;
    };
    switch (code) {
    case 1:
        ShowCellSelection(ctx, static_cast<int16_t>(edit::CellIntegerClamped(parameter, -32768, 32767)), call.text,
                          call.row, call.col);
        break;
    case 2: {
        const auto minimum = static_cast<int16_t>(edit::CellIntegerClamped(parameter.left(4), -32768, 32767));
        const int32_t maximum = edit::CellIntegerClamped(parameter.mid(4, 4), INT32_MIN, INT32_MAX);
        CheckRangeOfText(ctx, minimum, maximum, call.text, call.row, call.col);
        break;
    }
    case 3:
        tooShort();
        break;
    case 5:
        if (raw.size() > n) {
            const Answer a = dialogs::MsgBox(OverLengthQuestion(u' ' + parameter + u' '), Icon::Question,
                                             Buttons::YesNo, {}, Answer::Yes, ctx.window);
            if (a == Answer::Yes) {
                call.setCell(call.row, call.col, raw.left(n));
                call.text = call.cell(call.row, call.col);
            } else {
                call.refuse();
            }
        }
        break;
    case 6:
        if (tooShort())
            break;
        if (raw.size() > n) {
            const Answer a = dialogs::MsgBox(OverLengthQuestion(parameter), Icon::Question, Buttons::YesNo, {},
                                             Answer::Yes, ctx.window);
            if (a == Answer::Yes)
                call.setCell(call.row, call.col, raw.left(n));
            else
                call.refuse();
        }
        break;
    case 7:
        if (PortNoCheckFn check = PortNumberCheck())
            check(call, parameter, call.itemId(call.text));
        break;
    default:
        break;   // 4, 8, 9: no check of their own
    }
    if (RuleFn second = SecondStageRule(call.mmc))
        second(call);
}

void ApplyAfterEditRulesEx(const EditContext &ctx, int16_t mmc, int row, int col, QString &text)
{
    RuleCall call{ctx};
    call.mmc = mmc;
    call.row = row;
    call.col = col;
    call.text = text;
    call.tenant = edit::TenantIndex(ctx);
    call.group = edit::GroupIndex(ctx);
    std::unique_ptr<db::Recordset> items = edit::OpenItemRows(mmc);
    call.items = items.get();
    if (RuleFn rule = ExtendedRule(mmc))
        rule(call);
    text = call.text;
}

namespace {

// Whether a cell holds a value its save stores: not blank, and not a text
// its field refuses (a value out of range that a site file held).
bool holdsStoredValue(const EditContext &ctx, int row, int col)
{
    if (edit::Cell(ctx, row, col).isEmpty())
        return false;
    const auto verdict = StoreVerdictOfCell(ctx, row, col, edit::RawCell(ctx, row, col));
    return !verdict || !verdict->refused;
}

} // namespace

void SecondNeedsFirst(const EditContext &ctx, int row, int col)
{
    if (col == 2)
        SetEnteredCellEditable(ctx, holdsStoredValue(ctx, row, 1));
}

bool FirstSetsSecond(EditContext &ctx, int row, int col)
{
    ApplyAfterEditRules(ctx, edit::RulesProgram(ctx), row, col);
    if (col == 1 && app::state().EditAccepted && !edit::Cell(ctx, row, col).isEmpty() &&
        col + 1 < ctx.grid().cols() && !holdsStoredValue(ctx, row, col + 1))
        edit::SetCell(ctx, row, col + 1, QStringLiteral("0"));
    return true;
}

bool ClearedPairOfFirstAndSecond(RuleCall &call)
{
    if (call.col == 1) {
        call.setCell(call.row, 2, QString());
        return true;
    }
    if (call.col != 2)
        return false;
    if (!call.cell(call.row, 1).isEmpty())
        call.putBack();
    return true;
}

} // namespace dravin::sheet
