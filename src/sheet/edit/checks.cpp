#include "sheet/edit/checks.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/keyfilter_p.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <utility>

namespace dravin::sheet {

using app::GetLangText;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

QString RangeMessage(int32_t minimum, int32_t maximum)
{
    return GetLangText(2025) + u' ' + QString::number(minimum) + u' ' + GetLangText(2026) + u' ' +
           QString::number(maximum) + GetLangText(2027);
}

QString OverLengthQuestion(const QString &limitText)
{
    return GetLangText(2392) + limitText + GetLangText(2393) + QStringLiteral("\r\n") + GetLangText(2394);
}

QString BracketedLimit(int maxLen) { return QStringLiteral(" (%1) ").arg(maxLen); }

namespace {
RangeCheckObserver &rangeObserver()
{
    static RangeCheckObserver observer;
    return observer;
}
} // namespace

RangeCheckObserver SetRangeCheckObserver(RangeCheckObserver observer)
{
    return std::exchange(rangeObserver(), std::move(observer));
}

void CheckRangeAfterEdit(const EditContext &ctx, int16_t minimum, int32_t maximum, int32_t value, int row,
                         int col)
{
    if (rangeObserver())
        rangeObserver()(minimum, maximum);
    if (minimum <= value && value <= maximum)
        return;
    dialogs::MsgBox(RangeMessage(minimum, maximum), Icon::Critical, Buttons::Ok, GetLangText(2028), {},
                    ctx.window);
    edit::Refuse(ctx, row, col);
}

void CheckRangeAfterEdit(const EditContext &ctx, int16_t minimum, int32_t maximum, int32_t value)
{
    CheckRangeAfterEdit(ctx, minimum, maximum, value, ctx.grid().row(), ctx.grid().col());
}

void CheckRangeOfText(const EditContext &ctx, int16_t minimum, int32_t maximum, const QString &text, int row,
                      int col)
{
    const std::optional<int32_t> value = edit::CellInteger(text);
    if (!value) {
        if (rangeObserver())
            rangeObserver()(minimum, maximum);
        // Beyond 32 bits: outside every range the cells have.
        dialogs::MsgBox(RangeMessage(minimum, maximum), Icon::Critical, Buttons::Ok, GetLangText(2028), {},
                        ctx.window);
        edit::Refuse(ctx, row, col);
        return;
    }
    CheckRangeAfterEdit(ctx, minimum, maximum, *value, row, col);
}

bool AskCutToMaxLen(const EditContext &ctx, const QString &text, int maxLen, int row, int col,
                    const QString &limitText)
{
    if (text.size() <= maxLen)
        return true;
    const QString shown = limitText.isEmpty() ? QStringLiteral(" %1 ").arg(maxLen) : limitText;
    const Answer a = dialogs::MsgBox(OverLengthQuestion(shown), Icon::Question, Buttons::YesNo, {}, Answer::Yes,
                                     ctx.window);
    if (a == Answer::Yes) {
        edit::SetCell(ctx, row, col, text.left(maxLen));
        return true;
    }
    edit::Refuse(ctx, row, col);
    return false;
}

void CheckMaxLenAfterEdit(const EditContext &ctx, int row, int col, int maxLen, int length)
{
    if (length <= maxLen)
        return;
    AskCutToMaxLen(ctx, edit::RawCell(ctx, row, col), maxLen, row, col);
}

bool AskCutToField(const EditContext &ctx, int row, int col)
{
    const QString text = edit::RawCell(ctx, row, col);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const std::optional<kit::StoreVerdict> verdict = StoreVerdictOfCell(ctx, row, col, text);
    if (!verdict || verdict->refused || verdict->shown == text)
        return true;
    // The field keeps a beginning of the text: the question comes where it
    // is full before the next character, as that character typed would
    // find it.  (A text shown otherwise, a number without its leading
    // zeros, is no beginning of the text typed.)
    const QString kept = kit::WithoutTrailingBlanks(verdict->shown);
    if (kept.isEmpty() || kept.size() >= t.size() || !t.startsWith(kept))
        return true;
    for (qsizetype i = kept.size(); i < t.size(); ++i) {
        if (!edit::FieldFullBefore(ctx, row, col, t.left(i), t.at(i)))
            continue;
        const QString room = edit::FullBeginning(ctx, row, col, t.left(i), t.at(i));
        if (dialogs::MsgBox(OverLengthQuestion(BracketedLimit(edit::EditorByteLength(room))), Icon::Question,
                            Buttons::YesNo, {}, Answer::Yes, ctx.window) != Answer::Yes) {
            edit::Refuse(ctx, row, col);
            return false;
        }
        edit::SetCell(ctx, row, col, verdict->shown);
        return true;
    }
    return true;
}

void CheckBlankAfterEdit(const EditContext &ctx, int row, int col, const QString &text)
{
    if (text.isEmpty())
        edit::Refuse(ctx, row, col);
}

void CheckCellAfterEdit_Address(const EditContext &ctx, const QString &text, int row, int col)
{
    const edit::AddressParse p = edit::ParseAddress(text);
    switch (p.outcome) {
    case edit::AddressParse::Empty:
        return;
    case edit::AddressParse::Ok:
        edit::SetCell(ctx, row, col, p.text());
        return;
    case edit::AddressParse::TooShort:
        dialogs::MsgBox(GetLangText(2033) + QStringLiteral(" (10) ") + GetLangText(2034), Icon::Critical,
                        Buttons::Ok, {}, {}, ctx.window);
        break;
    case edit::AddressParse::OutOfRange:
        dialogs::MsgBox(GetLangText(2025) + QStringLiteral(" 0 ") + GetLangText(2026) + QStringLiteral(" 255 ") +
                            GetLangText(2027),
                        Icon::Critical, Buttons::Ok, {}, {}, ctx.window);
        break;
    }
    edit::Refuse(ctx, row, col);
}

namespace {

// The address check once its length passed: a dotted text, or a value
// above 255, gets its message and is refused; else the cell shows the
// address dotted.
void checkAddressDigits(const EditContext &ctx, const QString &text, int row, int col)
{
    auto refuse = [&](const QString &message, int16_t title) {
        dialogs::MsgBox(message, Icon::Critical, Buttons::Ok, GetLangText(title), {}, ctx.window);
        edit::Refuse(ctx, row, col);
    };
    if (text.contains(u'.')) {
        refuse(GetLangText(2390) + QStringLiteral("\r\n") + GetLangText(2391), 2024);
        return;
    }
    QStringList values;
    for (int i = 0; i < 4; ++i) {
        const double v = edit::CellNumber(text.mid(3 * i, 3));
        if (!app::ReadableAddressPart(text.mid(3 * i, 3)) || !(v >= 0 && v <= 255)) {
            refuse(GetLangText(2025) + QStringLiteral(" 0 ") + GetLangText(2026) + QStringLiteral(" 255 ") +
                       GetLangText(2027),
                   2028);
            return;
        }
        values << QString::number(static_cast<int>(v));
    }
    edit::SetCell(ctx, row, col, values.join(u'.'));
}

void refuseShortAddress(const EditContext &ctx, int row, int col)
{
    dialogs::MsgBox(GetLangText(2033) + QStringLiteral(" (12) ") + GetLangText(2034), Icon::Critical, Buttons::Ok,
                    GetLangText(2024), {}, ctx.window);
    edit::Refuse(ctx, row, col);
}

} // namespace

void CheckTwelveDigitAddress(const EditContext &ctx, const QString &text, int row, int col)
{
    if (text.size() <= 11)
        refuseShortAddress(ctx, row, col);
    else
        checkAddressDigits(ctx, text, row, col);
}

void CheckTwelveDigitAddress(const EditContext &ctx, int row, int col)
{
    // The length counts the cell's own text, spaces too.
    const QString raw = edit::RawCell(ctx, row, col);
    if (raw.size() < 12)
        refuseShortAddress(ctx, row, col);
    else
        checkAddressDigits(ctx, raw.trimmed(), row, col);
}

bool RefuseWithoutName(const EditContext &ctx, int row, int col, int nameCol, int firstRow, int16_t message)
{
    if (col <= nameCol || row < firstRow || !edit::Cell(ctx, row, nameCol).isEmpty())
        return false;
    dialogs::MsgBox(app::GetLangText(message), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024), {},
                    ctx.window);
    edit::Refuse(ctx, row, col);
    return true;
}

bool TellClearedWithoutName(const EditContext &ctx, int row, int col, int nameCol, int firstRow, int16_t message)
{
    if (col <= nameCol || row < firstRow || !edit::Cell(ctx, row, col).isEmpty() ||
        !edit::Cell(ctx, row, nameCol).isEmpty())
        return false;
    const int cols = ctx.grid().cols();
    bool showsValues = false;
    for (int c = nameCol + 1; c < cols && !showsValues; ++c)
        showsValues = c != col && !edit::Cell(ctx, row, c).isEmpty();
    if (!showsValues)
        return false;
    dialogs::MsgBox(app::GetLangText(message), dialogs::Icon::Information, dialogs::Buttons::Ok,
                    app::GetLangText(2024), {}, ctx.window);
    return true;
}

void RefuseDuplicate(const EditContext &ctx, int row, int col, const QString &suffix)
{
    dialogs::MsgBox(GetLangText(2038) + suffix, Icon::Critical, Buttons::Ok, GetLangText(2024), {}, ctx.window);
    edit::Refuse(ctx, row, col);
}

} // namespace dravin::sheet
