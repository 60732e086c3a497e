// Checks an edited cell of grdForm passes after the grid took its new text:
// the numeric range with its message, the over-length question (cut or
// refuse), the blank check, the dotted address, and the duplicate refusal.
// A check refuses an edit by putting CellOldValue back into the cell and
// setting EditAccepted false; none of them ever sets EditAccepted true.
#pragma once

#include "core/ipaddress.h"
#include "sheet/edit/editcontext.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace dravin::sheet {

// The range message: text 2025, a blank, min, a blank, text 2026, a blank,
// max, text 2027 (no blank before it).
QString RangeMessage(int32_t minimum, int32_t maximum);
// The over-length question: text 2392, `limitText`, text 2393, CR LF, text 2394.
// The callers give the limit in their own form: " (8) ", " 8 " or "8".
QString OverLengthQuestion(const QString &limitText);
// The limit as the question of the cell rules shows it: " (n) ".
QString BracketedLimit(int maxLen);

// Is told the bounds of every range check as it runs, whatever the value
// checked (the help pages learn the ranges the cells take this way); an
// empty function tells nothing.  Returns the observer it replaces.
using RangeCheckObserver = std::function<void(int32_t minimum, int32_t maximum)>;
RangeCheckObserver SetRangeCheckObserver(RangeCheckObserver observer);

// A value from min to max passes.  Otherwise the range message (error icon,
// titled by text 2028), then the edit of (row, col) is refused.
void CheckRangeAfterEdit(const EditContext &ctx, int16_t minimum, int32_t maximum, int32_t value, int row,
                         int col);
// The same for the grid's current cell (the edited cell during an after-edit
// check; the selector's member count uses it as well).
void CheckRangeAfterEdit(const EditContext &ctx, int16_t minimum, int32_t maximum, int32_t value);
// A cell text as the value of a range check: its number rounded to a whole
// number; a number beyond 32 bits counts as out of every range (the message
// shows, the edit is refused).
void CheckRangeOfText(const EditContext &ctx, int16_t minimum, int32_t maximum, const QString &text, int row,
                      int col);

// Asks whether a text longer than maxLen characters may be cut (question
// icon, Yes and No, no title of its own): Yes leaves its first maxLen
// characters in (row, col), No refuses the edit.  A text of at most maxLen
// characters asks nothing.  Returns true when the edit stands.  `limitText` is
// the limit as the question shows it (empty: " n ").
bool AskCutToMaxLen(const EditContext &ctx, const QString &text, int maxLen, int row, int col,
                    const QString &limitText = {});
// The sheet window's form of the same question, by length.
void CheckMaxLenAfterEdit(const EditContext &ctx, int row, int col, int maxLen, int length);
// The same question for the field that saves (row, col), when the cell's
// text is longer than the field keeps (its bytes in the language's code
// page), whatever characters the text holds: control characters, tabs and
// line ends count like any other.  The question names the bytes kept; Yes
// leaves in the cell what the field keeps, No refuses the edit.  A text
// the field holds whole, or a cell no codec covers, asks nothing.  Returns
// true when the edit stands.
bool AskCutToField(const EditContext &ctx, int row, int col);
// An empty text is refused without a message.
void CheckBlankAfterEdit(const EditContext &ctx, int row, int col, const QString &text);
// An IPv4 address, dotted or as twelve digits (three per value); an empty
// text stands.  A good text is written back as four decimal values joined by
// "."; a wrong one gets its message and is refused.
void CheckCellAfterEdit_Address(const EditContext &ctx, const QString &text, int row, int col);
// An IPv4 address typed as twelve digits, three per value, shown dotted: a
// text of 11 characters or fewer, one with a dot, or a value above 255 gets
// its message and is refused; characters after the twelfth are ignored.
// `text` is the trimmed cell text.
void CheckTwelveDigitAddress(const EditContext &ctx, const QString &text, int row, int col);
// The same check of the cell's own text (its length with any spaces).
void CheckTwelveDigitAddress(const EditContext &ctx, int row, int col);

// The duplicate refusal: text 2038 (followed by `suffix`), titled by text
// 2024, error icon; then the edit is refused.
void RefuseDuplicate(const EditContext &ctx, int row, int col, const QString &suffix = {});

// A row whose name cell (`nameCol`) is empty is not kept, or shows nothing
// of its record, when the sheet is saved and reopened: a value typed into a
// cell after the name (rows from `firstRow` on) is refused with text
// `message` (30201 names the row's name; 30202 its station) rather than
// lost.  True when refused.
bool RefuseWithoutName(const EditContext &ctx, int row, int col, int nameCol, int firstRow, int16_t message = 30201);
// The other side of it: a cell after the name emptied in a row without a
// name while cells after the name still show values.  The save drops the
// row whatever it shows, so the user is told so with text `message` (the
// edit stands).  True when told.
bool TellClearedWithoutName(const EditContext &ctx, int row, int col, int nameCol, int firstRow,
                            int16_t message = 30201);

namespace edit {

using app::AddressParse;
using app::ParseAddress;

} // namespace edit
} // namespace dravin::sheet
