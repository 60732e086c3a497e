// Which keys the cell editor takes: the rules of single programs' cells,
// then the key class and byte limit the layout table KeyPressEdit gives the
// cell.  Every limit compares the byte length of the editor's text before the
// key, in the language's code page, so a limit of n lets the n-th byte in.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"
#include "sheet/edit/keyfilter_p.h"

#include "sheet/edit/layoutrules.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/program.h"

#include "core/state.h"
#include "platform/grid/sheetgrid.h"
#include "platform/codepage/codepage.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace dravin::sheet {

namespace {

bool isDigit(int k) { return k >= '0' && k <= '9'; }

// The rule forms of the per-program tables.

// Extra characters class 4 lets through besides the digits; nullptr: a
// program without a list lets every key through.
const char *classFourExtras(int16_t p)
{
    if (const kit::EditFacts *facts = kit::EditFactsOf(p); facts && facts->ownKeys)
        return facts->ownKeys;
    return nullptr;
}

} // namespace

namespace edit {

int EditorByteLength(const QString &editorText)
{
    return std::min(codepage::ByteLength(editorText), 255);
}

void FilterKey(const EditContext &ctx, int16_t program, int row, int col, int &key, const QString &editorText)
{
    const LayoutRule rule = FindLayoutRule(QStringLiteral("KeyPressEdit"), program, row, col, RuleSearch::FirstWithDigit);
    if (!rule.found) {
        key = 0;
        return;
    }
    const int L = EditorByteLength(editorText);
    const QString limit = rule.parameterText().trimmed();
    if (!limit.isEmpty()) {
        // The limit is in bytes of the language's code page: a key is taken
        // only when the text with it still fits, so a double-byte character
        // never runs one byte past the column.
        const int max = CellIntegerClamped(limit, 0, 32767);
        const bool character = key > 31 && key != 127 && key <= 0xFFFF;
        if (L >= max || (character && EditorByteLength(editorText + QChar(char16_t(key))) > max)) {
            key = 0;
            return;
        }
    }
    switch (rule.digit) {
    case 2:
        if (isDigit(key))
            return;
        if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->digitClassTakes) {
            if (!own->digitClassTakes(ctx, row, col, key, L))
                key = 0;
            return;
        }
        key = 0;
        return;
    case 3:
        if (!(isDigit(key) || key == '*' || key == '#'))
            key = 0;
        return;
    case 4: {
        if (isDigit(key)) {
            if (const kit::ProgramRules *own = kit::ProgramRulesOf(program);
                own && own->classFourDigits && !std::strchr(own->classFourDigits, key))
                key = 0;
            return;
        }
        const char *extras = classFourExtras(program);
        if (extras && (key <= 0 || key > 127 || !std::strchr(extras, key)))
            key = 0;
        return;
    }
    default:
        return;   // classes 1 and 5-9: any key within the limit
    }
}

namespace {

// Whether an entry of the cell's drop-down list begins with `typed`: such a
// key goes on to a text the list offers.
bool listEntryBegins(EditContext &ctx, const QString &typed)
{
    const auto list = grid::SheetGrid::parseComboList(ctx.grid().comboList());
    return std::any_of(list.entries.begin(), list.entries.end(),
                       [&](const QString &entry) { return entry.startsWith(typed, Qt::CaseInsensitive); });
}

// Whether the field keeps nothing of `ch` typed after `before`, given the
// verdict on the two together: the text with the character stores what the
// text without it stores, and so does the text with one more character, so
// the field is full and the character would be cut away.  (A leading zero
// stores what the text without it stores too, but a digit after it counts.
// A blank is not kept at the end of a text, but the next character may need
// it; blanks at the end of `before` show nothing, whatever the field keeps
// of them.)
bool fullBefore(const EditContext &ctx, int row, int col, const QString &before, QChar ch, const kit::StoreVerdict &typed)
{
    if (typed.refused || ch.isSpace() || before.trimmed().isEmpty())
        return false;
    const QString kept = kit::WithoutTrailingBlanks(before);
    if (kit::WithoutTrailingBlanks(typed.shown) != kept)
        return false;
    const auto further = StoreVerdictOfCell(ctx, row, col, before + ch + QLatin1Char('1'));
    return further && !further->refused && kit::WithoutTrailingBlanks(further->shown) == kept;
}

// The field's own limits on a typed character, asked of the store side of the
// codec that saves the cell: a character the field has no room for, a letter
// where the field keeps a number.  A cell no codec covers is left to the
// layout's key classes alone.  (A character of two bytes where the field
// keeps one byte a character is let through and refused with its reason
// when the edit ends.)  Control keys steer the editor and pass; a control
// character of a text written whole is measured when the edit ends.
void filterByField(EditContext &ctx, int row, int col, int &key, const QString &before)
{
    if (key <= 31 || key == 127 || key > 0xFFFF)
        return;
    const QChar ch(static_cast<char16_t>(key));
    const QString typed = before + ch;
    const auto verdictOf = [&](const QString &text) { return StoreVerdictOfCell(ctx, row, col, text); };
    const auto verdict = verdictOf(typed);
    if (!verdict)
        return;
    if (!verdict->refused) {
        if (fullBefore(ctx, row, col, before, ch, *verdict))
            key = 0;
        return;
    }
    // Numbers out of range, or kept for another meaning, are refused when
    // the edit ends, with their reason.
    const auto atEnd = [](kit::StoreFault f) { return f == kit::StoreFault::Range || f == kit::StoreFault::Reserved; };
    if (atEnd(verdict->refused->fault))
        return;
    const auto kept = [&](const QString &text) {
        const auto v = verdictOf(text);
        return v && (!v->refused || atEnd(v->refused->fault));
    };
    // A letter where a digit would be stored and a letter would not: the
    // field keeps a number, and no text of the cell's list, nor a number
    // written with letters (hex digits, a unit after the number), begins
    // with what is typed.
    if (ch.isLetter() && kept(before + QLatin1Char('1')) && !kept(before + QLatin1Char('A')) &&
        !kept(before + QLatin1Char('a')) && !listEntryBegins(ctx, typed) && !kept(typed + QLatin1Char('0')) &&
        !kept(typed + QLatin1Char('1')))
        key = 0;
}

// Whether `typed` begins a text the cell shows or offers: its own text (the
// text it held when it was entered), an entry of its list, or the text its
// blank stores and shows (its none text, its default).  Whatever a cell
// shows, and every entry of its list, can be typed into it.
bool beginsShownText(EditContext &ctx, int row, int col, const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return false;
    if (app::state().CellOldValue.trimmed().startsWith(t, Qt::CaseInsensitive) || listEntryBegins(ctx, t))
        return true;
    const auto blank = StoreVerdictOfCell(ctx, row, col, QString());
    return blank && !blank->refused && blank->shown.trimmed().startsWith(t, Qt::CaseInsensitive);
}

} // namespace

bool FieldFullBefore(const EditContext &ctx, int row, int col, const QString &before, QChar ch)
{
    if (ch.isSpace() || before.trimmed().isEmpty())
        return false;
    const auto verdict = StoreVerdictOfCell(ctx, row, col, before + ch);
    return verdict && fullBefore(ctx, row, col, before, ch, *verdict);
}

QString FullBeginning(const EditContext &ctx, int row, int col, const QString &before, QChar ch)
{
    for (qsizetype n = kit::WithoutTrailingBlanks(before).size(); n < before.size(); ++n)
        if (FieldFullBefore(ctx, row, col, before.left(n), ch))
            return before.left(n);
    return before;
}

void FilterEditorKey(EditContext &ctx, int row, int col, int &key, const QString &editorText)
{
    if (key > 31 && key != 127 && key <= 0xFFFF &&
        beginsShownText(ctx, row, col, editorText + QChar(static_cast<char16_t>(key))))
        return;
    FilterEditorKeyByRules(ctx, row, col, key, editorText);
    if (key != 0 && key != 13 && key != 8)
        filterByField(ctx, row, col, key, editorText);
}

void FilterEditorKeyByRules(EditContext &ctx, int row, int col, int &key, const QString &editorText)
{
    if (key == 13 || key == 8)
        return;
    const int L = EditorByteLength(editorText);
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(ctx.mmc);
        own && own->editorKey && own->editorKey(ctx, row, col, key, L))
        return;
    FilterKey(ctx, RulesProgram(ctx), row, col, key, editorText);
}

} // namespace edit

void FilterKeyPressEdit(const EditContext &ctx, int16_t program, int row, int col, int &keyAscii)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(program); own && own->keyFilter
        && own->keyFilter(ctx, row, col, keyAscii))
        return;
    edit::FilterKey(ctx, program, row, col, keyAscii, ctx.grid().editText());
}

void CellEditKeyPress(EditContext &ctx, int row, int col, int &keyAscii)
{
    grid::SheetGrid &g = ctx.grid();
    if (keyAscii == 13) {
        if (g.row() < g.rows() - 1)
            g.setRow(g.row() + 1);
        return;
    }
    try {
        edit::FilterEditorKey(ctx, row, col, keyAscii, g.editText());
    } catch (const std::exception &) {
        // A rule that cannot read what it needs takes no key.
        keyAscii = 0;
    }
}

} // namespace dravin::sheet
