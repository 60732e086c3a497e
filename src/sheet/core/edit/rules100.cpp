// After-edit rules of the sheets of programs 100-199: the pass code of 101,
// the alarm minutes of 112 and the pre-set messages of 115 and 1151.
#include "sheet/core/edit/rules100.h"

#include "sheet/core/edit/checks.h"
#include "sheet/core/kit/context.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::sheet {

namespace {

constexpr int16_t kFillPreviousFirst = 2037;
constexpr int16_t kErrorTitle = 2024;

// The text of message n: the first row of table 715 with that number (any
// tenant), else the applicable default text of program 715 for n.
QString messageText(int n)
{
    app::State &s = app::state();
    QString text;
    bool found = false;
    if (s.ProgramDb)
        kit::Try([&] {
            auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [715] WHERE msg_no = ?"), {n - 1});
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
    call.setCell(call.row, 3, messageText(n));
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

} // namespace

std::optional<std::pair<int, int>> OwnMessages1151(int16_t kind)
{
    if ((kind >= 30 && kind <= 33) || kind == 38)
        return std::make_pair(16, 8);
    if (kind >= 34 && kind <= 37)
        return std::make_pair(26, 18);
    return std::nullopt;
}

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
                    app::GetLangText(kErrorTitle), {}, call.ctx.window);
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
        if (call.cell(call.row, c - 1) != QLatin1String("/"))
            CheckRangeOfText(call.ctx, 1, 12, call.cell(call.row, c), call.row, c);
    } else if (c != 3) {
        if (call.cell(call.row, c - 2) == QLatin1String("/"))
            CheckRangeOfText(call.ctx, 1, 31, call.cell(call.row, c), call.row, c);
    }
}

} // namespace dravin::sheet
