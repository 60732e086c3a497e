// What happens when an edit of a grdForm cell is committed: the sheets whose
// cells the window checks row by row itself (8351, 8362, 841, 8411 and the
// sub-sheet 8452), the row-wise sheet 8455, and every other program through
// the after-edit rules.  An edit that still stands marks the sheet modified.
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

// Programs whose station-list cells store a port and nothing else (those
// whose cell rules say so, and the listed ones): a number no port has cannot
// be stored there.  (Other lists also take dial codes or texts of their own.)
bool storesPortsOnly(int16_t mmc)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(mmc); own && own->stationsArePorts)
        return true;
    return in(mmc, {102, 1021, 203, 205, 209, 214, 217});
}

// The checks of the sheets the window checks itself, on one edited cell.
struct Check {
    const EditContext &ctx;
    int row;
    int col;

    QString raw() const { return edit::RawCell(ctx, row, col); }
    QString trimmed() const { return edit::Cell(ctx, row, col); }
    bool accepted() const { return app::state().EditAccepted; }
    void reject() const { edit::Refuse(ctx, row, col); }
    void restoreQuietly() const { edit::PutBack(ctx, row, col); }
    void set(const QString &t) const { edit::SetCell(ctx, row, col, t); }
    void error(const QString &text, int16_t titleId = 0) const
    {
        dialogs::MsgBox(text, Icon::Critical, Buttons::Ok, titleId ? GetLangText(titleId) : QString(), {}, ctx.window);
    }

    void range(int16_t a, int32_t b) const { CheckRangeOfText(ctx, a, b, raw(), row, col); }
    void zeroOrRange(int16_t a, int32_t b) const
    {
        if (edit::CellNumber(raw()) != 0)
            range(a, b);
    }
    void emptyOrRange(int16_t a, int32_t b) const
    {
        if (!trimmed().isEmpty())
            range(a, b);
    }
    void notEmpty() const
    {
        if (trimmed().isEmpty())
            restoreQuietly();
    }
    void cut(int n) const { AskCutToMaxLen(ctx, raw(), n, row, col, BracketedLimit(n)); }
    void exactly8() const
    {
        const int length = static_cast<int>(raw().size());
        if (length > 8) {
            cut(8);
        } else if (length < 8) {
            error(GetLangText(2033) + QStringLiteral(" (8) ") + GetLangText(2034), 2024);
            reject();
        }
    }

    // "V" and the digits of a version typed as digits: 305 is V3.05, 2107 is
    // V21.07; characters after the fourth are dropped.
    static QString versionText(const QString &s)
    {
        if (s.size() == 3)
            return u'V' + s.left(1) + u'.' + s.mid(1, 2);
        return u'V' + s.left(2) + u'.' + s.mid(2, 2);
    }
    void versionFirstForm() const
    {
        const QString t = trimmed();
        if (t.contains(u'.') || t.contains(u'V', Qt::CaseInsensitive)) {
            error(GetLangText(2398) + QStringLiteral("\r\n") + GetLangText(2391), 2024);
            reject();
            return;
        }
        range(0, 9999);
        if (!accepted())
            return;
        if (t.isEmpty())
            return;
        if (t.size() <= 2)
            restoreQuietly();
        else
            set(versionText(t));
    }
    void versionSecondForm() const
    {
        QString s = trimmed();
        s.remove(u'V');
        s.remove(u'.');
        CheckRangeOfText(ctx, 0, 9999, s, row, col);
        if (!accepted())
            return;
        if (s.size() < 3)
            restoreQuietly();
        else
            set(versionText(s));
    }
    void address12() const { CheckTwelveDigitAddress(ctx, trimmed(), row, col); }
    void multipleOfTen() const
    {
        if (edit::CellNumber(raw()) == 0)
            return;
        range(30, 1800);
        if (!accepted())
            return;
        if (edit::CellInteger(raw()).value_or(0) % 10 != 0) {
            error(GetLangText(2039), 2024);
            restoreQuietly();
        }
    }
    // Program 841: the entries of rows 119-125 (column 2) fill the rows from
    // 119 down without gaps.
    void packedList() const
    {
        if (!trimmed().isEmpty()) {
            cut(8);
            if (!accepted())
                return;
            for (int r = 119; r < row; ++r) {
                if (edit::Cell(ctx, r, 2).isEmpty()) {
                    edit::SetCell(ctx, r, 2, edit::Cell(ctx, row, 2).toUpper());
                    edit::SetCell(ctx, row, 2, QString());
                }
            }
            return;
        }
        for (int r = row + 1; r <= 125; ++r) {
            edit::SetCell(ctx, r - 1, 2, edit::Cell(ctx, r, 2));
            edit::SetCell(ctx, r, 2, QString());
        }
    }
    // Sub-sheet 8452, rows 20-25: no two rows hold the same number (0 and
    // empty excepted).
    void uniqueNumber() const
    {
        range(0, 13);
        const QString text = raw();
        if (text.isEmpty() || edit::CellNumber(text) == 0)
            return;
        for (int r = 20; r <= 25; ++r) {
            if (r != row && edit::RawCell(ctx, r, col) == text) {
                error(GetLangText(2042) + u' ' + QString::number(r - 19));
                reject();
                return;
            }
        }
    }
};

void table8351(const Check &c, int listIndex)
{
    const int r = c.row;
    if (listIndex == 1) {
        if (in(r, {1, 7})) c.notEmpty();
        else if (r == 2) c.range(2, 9);
        else if (r == 4) c.exactly8();
        else if (in(r, {5, 6})) c.range(0, 300);
        return;
    }
    if (listIndex == 2) {
        if (r == 1) c.range(2, 9);
        else if (r == 3) c.exactly8();
        else if (in(r, {4, 5})) c.range(0, 300);
        else if (r == 6) c.notEmpty();
        return;
    }
    if (between(r, 1, 5) || in(r, {9, 16, 17, 19})) c.notEmpty();
    else if (in(r, {6, 7})) c.range(0, 63);
    else if (r == 8) c.range(1, 9);
    else if (r == 10) c.range(0, 12);
    else if (in(r, {11, 12})) c.range(0, 300);
    else if (r == 13) c.range(500, 700);
    else if (in(r, {14, 15})) c.range(0, 25);
    else if (r == 18) c.range(0, 16);
    else if (r == 20) c.exactly8();
    else if (r == 21) c.range(0, 4);
}

void table841(const Check &c)
{
    const int r = c.row;
    if (between(r, 1, 10)) c.versionFirstForm();
    else if (r == 11) c.range(0, 255);
    else if (r == 21) c.address12();
    else if (in(r, {27, 41, 42, 49, 50, 52, 84})) c.notEmpty();
    else if (in(r, {28, 34})) c.cut(8);
    else if (r == 35) c.range(0, 250);
    else if (r == 43) c.multipleOfTen();
    else if (r == 51) c.exactly8();
    else if (between(r, 58, 78)) c.range(0, 63);
    else if (r == 85) c.range(0, 23);
    else if (r == 86) c.range(0, 59);
    else if (r == 87) c.zeroOrRange(5, 99);
    else if (r == 88) c.zeroOrRange(0, 99);
    else if (between(r, 89, 112)) c.range(0, 63);
    else if (between(r, 119, 125)) c.packedList();
}

void table8411(const Check &c)
{
    const int r = c.row;
    const QString t = c.trimmed();
    if (between(r, 1, 29)) {
        c.versionSecondForm();
    } else if (r == 30) {
        c.range(0, 255);
        if (c.accepted())
            c.set(QString::number(edit::CellNumber(c.raw())));
    } else if (r == 31) {
        CheckCellAfterEdit_Address(c.ctx, t, 31, c.col);
    } else if (in(r, {32, 36, 37, 38, 56, 57, 59, 60, 97})) {
        c.notEmpty();
    } else if (in(r, {33, 35, 58})) {
        CheckMaxLenAfterEdit(c.ctx, r, c.col, 8, static_cast<int>(t.size()));
    } else if (r == 34) {
        c.range(0, 250);
    } else if (r == 39) {
        c.emptyOrRange(0, 180);
    } else if (between(r, 40, 55) || between(r, 65, 88)) {
        c.range(0, 63);
    } else if (r == 61) {
        c.zeroOrRange(5, 99);
    } else if (r == 62) {
        c.range(0, 23);
    } else if (r == 63) {
        c.range(0, 59);
    } else if (r == 64) {
        c.zeroOrRange(0, 99);
    } else if (r == 89) {
        CheckMaxLenAfterEdit(c.ctx, r, c.col, 64, static_cast<int>(t.size()));
    } else if (r == 96) {
        CheckBlankAfterEdit(c.ctx, 96, c.col, t);
    } else if (between(r, 101, 108)) {
        // Fields 88-95 travel as bytes on the link: a larger value could not
        // reach the exchange.
        c.range(0, 255);
    }
}

void runChecks(EditContext &ctx, int row, int col)
{
    const app::State &s = app::state();
    const int16_t p = ctx.mmc;
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->afterEdit && own->afterEdit(ctx, row, col))
        return;
    const Check c{ctx, row, col};
    if (p == 845) {
        const int16_t sub = edit::SubSheet(ctx);
        if (sub == 8452 && s.DbVersion >= 300 && between(row, 20, 25))
            c.uniqueNumber();
        else
            ApplyAfterEditRules(ctx, sub, row, col);
    } else if (p == 8455) {
        if (RowSheetFn handler = RowSheetHandler()) {
            QString text = c.trimmed();
            int key = 0;
            handler(ctx, 3, text, row, col, key);
        }
    } else if (p == 8351 && s.DbVersion >= 203) {
        table8351(c, ctx.env->cboGroup.listIndex());
    } else if (p == 8362 && row >= 19) {
        c.cut(16);
    } else if (p == 841 && s.DbVersion >= 206) {
        table841(c);
    } else if (p == 8411) {
        table8411(c);
    } else {
        ApplyAfterEditRules(ctx, p, row, col);
    }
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
// what the rules wrote for it into its row and column is put back; a text
// it stores as another text (cut to fit, a number's leading zeros) shows
// that text at once.
void checkStorable(EditContext &ctx, int row, int col, const CrossTexts &before)
{
    // A blank stores the field's blank value; the text before the edit (a
    // rule put it back) is what the cell held.
    const QString text = edit::RawCell(ctx, row, col);
    if (text.trimmed().isEmpty() || text == app::state().CellOldValue)
        return;
    const std::optional<kit::StoreVerdict> verdict = StoreVerdictOfCell(ctx, row, col, text);
    if (!verdict)
        return;
    if (verdict->refused) {
        refuseUnstorable(ctx, row, col, *verdict->refused);
        putBackCross(ctx, before);
    } else if (verdict->shown != text)
        edit::SetCell(ctx, row, col, verdict->shown);
}

} // namespace

std::optional<kit::StoreVerdict> StoreVerdictOfCell(const EditContext &ctx, int row, int col, const QString &text)
{
    const app::State &s = app::state();
    if (!s.ProgramDb || !s.SheetInfoDb || !ctx.env)
        return std::nullopt;
    const int16_t mmc = ctx.mmc == 845 ? edit::SubSheet(ctx) : ctx.mmc;
    SheetSelection sel{mmc, edit::TenantIndex(ctx), edit::GroupIndex(ctx)};
    kit::ProgramTexts texts = kit::OpenProgramTexts(*s.SheetInfoDb, mmc);
    kit::RangeContext range(*ctx.env, sel, *s.ProgramDb, *s.SheetInfoDb, texts.items.get(), texts.defaults.get());
    return kit::CheckCellText(range, row, col, text);
}

bool AfterEdit(EditContext &ctx, int row, int col)
{
    app::State &s = app::state();
    if (edit::Cell(ctx, row, col) == s.CellOldValue)
        return true;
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

    // The editor the cell would open: a fixed list takes its entries only,
    // a text box (or an editable list) the keys its filter lets through.
    BeforeCellEdit(ctx, row, col);
    const grid::SheetGrid::PickList list = grid::SheetGrid::parseComboList(g.comboList());
    QString value = text;
    if (!list.entries.isEmpty() && !list.editable) {
        if (!list.entries.contains(text))
            return CellTextResult::Refused;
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
            const dialogs::Answer a =
                dialogs::MsgBox(OverLengthQuestion(BracketedLimit(edit::EditorByteLength(typed))), Icon::Question,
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
