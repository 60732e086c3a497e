// What happens when an edit of a grdForm cell is committed: the checks a
// program registers for its cells, then the after-edit rules of the program
// whose rules the cells follow.  An edit that still stands marks the sheet
// modified.
//
// ApplyCellText writes a text into a cell the way typing does, for Paste and
// Repeat.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/edit/layoutrules.h"
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "platform/dialogs/dialogs.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <initializer_list>

namespace dravin::sheet {

using app::GetLangText;
using dialogs::Buttons;
using dialogs::Icon;

namespace {

// The refusal of a text that is none of the entries of the cell's list.
constexpr int16_t kNotAnEntry = 32001;
// A station number no port has; a text of the wrong form.
constexpr int16_t kNoPortHasStation = 32002;
constexpr int16_t kInvalidInput = 32000;
// "This item takes characters of one byte only."
constexpr int16_t kOneByteCharacters = 31950;
// "The number %1 cannot be stored in this cell."
constexpr int16_t kReservedNumber = 32026;

// Programs whose station-list cells store a port and nothing else (their
// cell rules say so): a number no port has cannot be stored there.  (Other
// lists also take dial codes or texts of their own.)
bool storesPortsOnly(int16_t mmc)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    return own && own->stationsArePorts;
}

void runChecks(EditContext &ctx, int row, int col)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(ctx.mmc); own && own->afterEdit && own->afterEdit(ctx, row, col))
        return;
    ApplyAfterEditRules(ctx, edit::RulesProgram(ctx), row, col);
}

// Whether `text` is refused for its characters that are not one byte of the
// language's code page (two bytes, or none at all): the field keeps one byte
// a character, and the text with one-byte letters in their places would be
// stored.
bool refusedForWideCharacters(const EditContext &ctx, int row, int col, const QString &text)
{
    QString narrow = text;
    bool wide = false;
    for (QChar &c : narrow) {
        const QString one(c);
        if (c.unicode() > 127 && (codepage::ByteLength(one) != 1 || codepage::Decode(codepage::Encode(one)) != one)) {
            c = u'A';
            wide = true;
        }
    }
    if (!wide)
        return false;
    const auto verdict = StoreVerdictOfCell(ctx, row, col, narrow);
    return verdict && !verdict->refused;
}

// The refusal of a text the cell's codec cannot store, with the message of
// its kind.
void refuseUnstorable(const EditContext &ctx, int row, int col, const kit::StoreRefusal &why)
{
    if (why.fault == kit::StoreFault::WrongForm && refusedForWideCharacters(ctx, row, col, edit::RawCell(ctx, row, col))) {
        dialogs::MsgBox(GetLangText(kOneByteCharacters), Icon::Critical, Buttons::Ok, GetLangText(2024), {}, ctx.window);
        edit::Refuse(ctx, row, col);
        return;
    }
    switch (why.fault) {
    case kit::StoreFault::Range:
        dialogs::MsgBox(RangeMessage(why.minimum, why.maximum), Icon::Critical, Buttons::Ok, GetLangText(2028), {},
                        ctx.window);
        break;
    case kit::StoreFault::UnknownStation:
        dialogs::MsgBox(GetLangText(kNoPortHasStation), Icon::Critical, Buttons::Ok, GetLangText(2024), {},
                        ctx.window);
        break;
    case kit::StoreFault::NotInList:
        dialogs::MsgBox(GetLangText(kNotAnEntry), Icon::Critical, Buttons::Ok, GetLangText(2024), {}, ctx.window);
        break;
    case kit::StoreFault::Reserved:
        dialogs::MsgBox(GetLangText(kReservedNumber).arg(why.minimum), Icon::Critical, Buttons::Ok, GetLangText(2024),
                        {}, ctx.window);
        break;
    case kit::StoreFault::None:
    case kit::StoreFault::WrongForm:
        dialogs::MsgBox(GetLangText(kInvalidInput), Icon::Critical, Buttons::Ok, GetLangText(2024), {}, ctx.window);
        break;
    }
    edit::Refuse(ctx, row, col);
}

// The texts of the row and the column of an edited cell, the cells its
// rules write into (a kind set from a station, options cleared, a member
// moved up), taken before the rules run.
struct CrossTexts {
    int row = 0;
    int col = 0;
    QStringList inRow;
    QStringList inCol;
};

CrossTexts crossOf(const EditContext &ctx, int row, int col)
{
    const grid::SheetGrid &g = ctx.grid();
    CrossTexts t{row, col, {}, {}};
    for (int c = 0; c < g.cols(); ++c)
        t.inRow << edit::RawCell(ctx, row, c);
    for (int r = 0; r < g.rows(); ++r)
        t.inCol << edit::RawCell(ctx, r, col);
    return t;
}

// Puts back what the rules of a refused edit wrote into its row and column.
void putBackCross(const EditContext &ctx, const CrossTexts &t)
{
    const grid::SheetGrid &g = ctx.grid();
    for (int c = 0; c < g.cols() && c < t.inRow.size(); ++c)
        if (c != t.col && edit::RawCell(ctx, t.row, c) != t.inRow[c])
            edit::SetCell(ctx, t.row, c, t.inRow[c]);
    for (int r = 0; r < g.rows() && r < t.inCol.size(); ++r)
        if (r != t.row && edit::RawCell(ctx, r, t.col) != t.inCol[r])
            edit::SetCell(ctx, r, t.col, t.inCol[r]);
}

// The last check of an edit the cell's rules let stand: the store side of
// the codec that saves the cell.  A text it cannot store is refused, and
// what the rules wrote for it into its row and column is put back; so is a
// text longer than the field whose cut the user declines; a text it stores
// as another text (cut to fit, a number's leading zeros) shows that text at
// once, and so does a blank whose value shows as a text (the field's
// default, its none text).
void checkStorable(EditContext &ctx, int row, int col, const CrossTexts &before)
{
    // The text before the edit (a rule put it back) is what the cell held.
    const QString text = edit::RawCell(ctx, row, col);
    if (text == app::state().CellOldValue)
        return;
    const std::optional<kit::StoreVerdict> verdict = StoreVerdictOfCell(ctx, row, col, text);
    if (!verdict)
        return;
    if (text.trimmed().isEmpty()) {
        if (!verdict->shown.trimmed().isEmpty())
            edit::SetCell(ctx, row, col, verdict->shown);
        return;
    }
    if (verdict->refused) {
        refuseUnstorable(ctx, row, col, *verdict->refused);
        putBackCross(ctx, before);
    } else if (verdict->shown != text) {
        if (!AskCutToField(ctx, row, col)) {
            putBackCross(ctx, before);
            return;
        }
        edit::SetCell(ctx, row, col, verdict->shown);
    }
}

// The rules that give `hook`: those of the sheet on screen (a sub-sheet's
// own), else the program's; null when neither does.
template <typename Hook>
const kit::ProgramRules *rulesGiving(const EditContext &ctx, Hook kit::ProgramRules::*hook)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(edit::RulesProgram(ctx));
    if (!own || !(own->*hook))
        own = kit::ProgramRulesOf(ctx.mmc);
    return own && own->*hook ? own : nullptr;
}

// The cells of a record the save will add for the edit of `row` show what
// the save stores for them.
void showAddedRecord(const EditContext &ctx, int row)
{
    const kit::ProgramRules *own = rulesGiving(ctx, &kit::ProgramRules::addedRecordRows);
    if (!own)
        return;
    if (const auto rows = own->addedRecordRows(ctx, row))
        ShowCellsAsStored(ctx, rows->first, rows->second);
}

// The other rows of the record of `row` show the row's data cells.
void showOnSameRecordRows(const EditContext &ctx, int row)
{
    const kit::ProgramRules *own = rulesGiving(ctx, &kit::ProgramRules::sameRecordRows);
    if (!own)
        return;
    const grid::SheetGrid &g = ctx.grid();
    for (const int r : own->sameRecordRows(ctx, row)) {
        if (r == row || r < g.fixedRows() || r >= g.rows())
            continue;
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            if (const QString text = edit::RawCell(ctx, row, c); edit::RawCell(ctx, r, c) != text)
                edit::SetCell(ctx, r, c, text);
    }
}

// The number a text of digits written with leading zeros stands for ("014"
// gives "14", "000" gives "0"); empty for any other text.
QString withoutLeadingZeros(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.size() < 2 || !t.startsWith(u'0') || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    QString plain = t;
    while (plain.size() > 1 && plain.startsWith(u'0'))
        plain.remove(0, 1);
    return plain;
}

// Whether the cell's field takes both texts and stores them alike.
bool storedAlike(const EditContext &ctx, int row, int col, const QString &a, const QString &b)
{
    const auto first = StoreVerdictOfCell(ctx, row, col, a);
    const auto second = StoreVerdictOfCell(ctx, row, col, b);
    return first && second && !first->refused && !second->refused && first->shown == second->shown;
}

// Whether `typed` is the cell's number `old` written with leading zeros
// ("014" for "14", "000" for "0") and the cell's field stores both alike:
// such a text changes nothing, whatever range the cell's rules give (a
// number loaded from the file may lie outside it).  A field that keeps the
// digits as typed (a dial code, a station number) stores another text.
bool sameNumberAsShown(const EditContext &ctx, int row, int col, const QString &typed, const QString &old)
{
    const QString plain = withoutLeadingZeros(typed);
    return !plain.isEmpty() && plain == old.trimmed() && storedAlike(ctx, row, col, typed.trimmed(), plain);
}

} // namespace

void ShowCellsAsStored(const EditContext &ctx, int firstRow, int lastRow)
{
    const grid::SheetGrid &g = ctx.grid();
    for (int r = std::max(firstRow, g.fixedRows()); r <= lastRow && r < g.rows(); ++r)
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            const QString text = edit::RawCell(ctx, r, c);
            const auto verdict = StoreVerdictOfCell(ctx, r, c, text);
            if (verdict && !verdict->refused && verdict->shown != text)
                edit::SetCell(ctx, r, c, verdict->shown);
        }
}

std::optional<kit::StoreVerdict> StoreVerdictOfCell(const EditContext &ctx, int row, int col, const QString &text)
{
    const app::State &s = app::state();
    if (!s.ProgramDb || !s.SheetInfoDb || !ctx.env)
        return std::nullopt;
    const int16_t mmc = edit::RulesProgram(ctx);
    SheetSelection sel{mmc, edit::TenantIndex(ctx), edit::GroupIndex(ctx)};
    kit::ProgramTexts texts = kit::OpenProgramTexts(*s.SheetInfoDb, mmc);
    kit::RangeContext range(*ctx.env, sel, *s.ProgramDb, *s.SheetInfoDb, texts.items.get(), texts.defaults.get());
    return kit::CheckCellText(range, row, col, text);
}

bool AfterEdit(EditContext &ctx, int row, int col)
{
    app::State &s = app::state();
    if (edit::Cell(ctx, row, col) == s.CellOldValue) {
        // The old text typed again with other blanks around it changes
        // nothing, but the cell shows what its field would store for it (a
        // field that keeps its text trimmed shows it without them).
        const QString raw = edit::RawCell(ctx, row, col);
        if (!s.CellOldValue.isEmpty() && raw != s.CellOldValue) {
            try {
                const auto verdict = StoreVerdictOfCell(ctx, row, col, raw);
                if (verdict && !verdict->refused && verdict->shown != raw)
                    edit::SetCell(ctx, row, col, verdict->shown);
            } catch (const std::exception &) {
                // Nothing readable to show instead: the cell keeps the text.
            }
        }
        return true;
    }
    // The number the cell shows, typed again with leading zeros: the cell
    // shows it as it was, as Save keeps it.
    if (sameNumberAsShown(ctx, row, col, edit::Cell(ctx, row, col), s.CellOldValue)) {
        edit::SetCell(ctx, row, col, s.CellOldValue);
        return true;
    }
    s.EditAccepted = true;
    try {
        // A cell whose list holds item texts stores one of them: any other
        // text would be saved as something the user did not type.
        if (const QString typed = edit::Cell(ctx, row, col); !typed.isEmpty() && typed != edit::NoneText()) {
            if (const auto items = edit::ItemEntriesOfCell(ctx, row, col); items && !items->contains(typed)) {
                dialogs::MsgBox(GetLangText(kNotAnEntry), Icon::Critical, Buttons::Ok, GetLangText(2024), {},
                                ctx.window);
                edit::Refuse(ctx, row, col);
                return false;
            }
            // A station cell: a number that no port has would be stored as
            // no station at all.
            if (storesPortsOnly(ctx.mmc)) {
                if (const auto stations = edit::StationEntriesOfCell(ctx, row, col);
                    stations && !stations->contains(typed) && RefuseStationNoPortHas(ctx, row, col, typed))
                    return false;
            }
        }
        const CrossTexts before = crossOf(ctx, row, col);
        runChecks(ctx, row, col);
        if (s.EditAccepted)
            checkStorable(ctx, row, col, before);
        if (s.EditAccepted)
            showAddedRecord(ctx, row);
        if (s.EditAccepted)
            showOnSameRecordRows(ctx, row);
    } catch (const std::exception &e) {
        // A check that cannot read what it needs does not let the edit stand.
        dialogs::MsgBox(QString::fromStdString(e.what()), Icon::Critical, Buttons::Ok, {}, {}, ctx.window);
        edit::Refuse(ctx, row, col);
    }
    if (s.EditAccepted)
        s.SheetDirty = true;
    return s.EditAccepted;
}

namespace {

// Whether `text` is a whole number outside the range the cell's AfterEdit
// rule gives it; the range message is shown when it is.
bool outsideCellRange(const EditContext &ctx, int row, int col, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin() + (t.startsWith(u'-') ? 1 : 0), t.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const edit::LayoutRule rule =
        edit::FindLayoutRule(QStringLiteral("AfterEdit"), ctx.mmc, row, col, edit::RuleSearch::FirstWithDigit);
    if (!rule.found || rule.digit != 2)
        return false;
    const QString parameter = rule.parameterText();
    const auto minimum = static_cast<int16_t>(edit::CellIntegerClamped(parameter.left(4), -32768, 32767));
    const int32_t maximum = edit::CellIntegerClamped(parameter.mid(4, 4), INT32_MIN, INT32_MAX);
    const std::optional<int32_t> value = edit::CellInteger(t);
    if (value && minimum <= *value && *value <= maximum)
        return false;
    dialogs::MsgBox(RangeMessage(minimum, maximum), Icon::Critical, Buttons::Ok, GetLangText(2028), {}, ctx.window);
    return true;
}

// The entry of a fixed list that `typed` is when it is that entry's number
// written with leading zeros and the cell's field stores both alike; empty
// otherwise.
QString entryWrittenWithZeros(const EditContext &ctx, int row, int col, const QString &typed, const QStringList &entries)
{
    const QString plain = withoutLeadingZeros(typed);
    if (plain.isEmpty() || !entries.contains(plain) || !storedAlike(ctx, row, col, typed.trimmed(), plain))
        return {};
    return plain;
}

} // namespace

CellTextResult ApplyCellText(EditContext &ctx, int row, int col, const QString &text)
{
    grid::SheetGrid &g = ctx.grid();
    if (row < g.fixedRows() || col < g.fixedCols() || row >= g.rows() || col >= g.cols())
        return CellTextResult::Skipped;
    g.select(row, col);
    CellEnterEntry(ctx);
    if (g.editable() == grid::Editable::None)
        return CellTextResult::Skipped;

    // The editor the cell would open: a fixed list takes its entries only
    // (and the text the cell shows, which changes nothing), a text box (or
    // an editable list) the keys its filter lets through.
    BeforeCellEdit(ctx, row, col);
    const grid::SheetGrid::PickList list = grid::SheetGrid::parseComboList(g.comboList());
    QString value = text;
    if (!list.entries.isEmpty() && !list.editable) {
        if (!list.entries.contains(text) && text != g.textMatrix(row, col)) {
            // An entry that is a number, written with leading zeros ("01"
            // for "1") where its field stores both alike, is that entry.
            const QString entry = entryWrittenWithZeros(ctx, row, col, text, list.entries);
            if (entry.isEmpty())
                return CellTextResult::Refused;
            value = entry;
        }
    } else if (sameNumberAsShown(ctx, row, col, text, g.textMatrix(row, col))) {
        // The number the cell shows, written with leading zeros, changes
        // nothing, whatever the editor's length or keys.
        return CellTextResult::Accepted;
    } else {
        // A key the editor drops on its own is refused; a key it drops only
        // because the text already fills the cell (it would pass into an
        // empty editor) means the text is too long, and the user is asked,
        // as after typing, whether to keep its first part.
        const auto passes = [&](int key, const QString &before) {
            try {
                edit::FilterEditorKey(ctx, row, col, key, before);
            } catch (const std::exception &) {
                key = 0;
            }
            return key != 0;
        };
        QString typed;
        for (int i = 0; i < text.size(); ++i) {
            const int key = text.at(i).unicode();
            if (passes(key, typed)) {
                typed.append(text.at(i));
                continue;
            }
            if (typed.isEmpty() || !passes(key, QString()))
                return CellTextResult::Refused;
            for (int j = i + 1; j < text.size(); ++j)
                if (!passes(text.at(j).unicode(), QString()))
                    return CellTextResult::Refused;
            // A number the cell's range refuses is refused as it is: cut to
            // the cell's length it would be another number.
            if (outsideCellRange(ctx, row, col, text))
                return CellTextResult::Refused;
            const QString room = edit::FullBeginning(ctx, row, col, typed, text.at(i));
            const dialogs::Answer a =
                dialogs::MsgBox(OverLengthQuestion(BracketedLimit(edit::EditorByteLength(room))), Icon::Question,
                                Buttons::YesNo, {}, dialogs::Answer::Yes, ctx.window);
            if (a != dialogs::Answer::Yes)
                return CellTextResult::Refused;
            break;
        }
        value = typed;
    }

    g.setTextMatrix(row, col, value);
    return AfterEdit(ctx, row, col) ? CellTextResult::Accepted : CellTextResult::Refused;
}

} // namespace dravin::sheet
