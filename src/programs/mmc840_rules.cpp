// The sheets whose cells are checked row by row when an edit ends: 8351
// (from database version 203, by the group shown), the dial-code rows of
// 8362, 841 (from database version 206), 8411, and the station numbers of
// sub-sheet 8452 on the sheet of 845.  Each check keeps the cell's value,
// refuses it with its message or writes it in its shown form.
#include "programs/mmc840_rules.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/valuetests.h"
#include "sheet/kit/codecs.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::programs::rules840 {

using app::GetLangText;
using dialogs::Buttons;
using dialogs::Icon;
using sheet::between;
using sheet::in;
using sheet::EditContext;
namespace edit = sheet::edit;

namespace {

// The bytes of the text the entries of 841's rows 119-125 are stored in.
constexpr int kListBytes841 = 64;

// The checks of one edited cell of a sheet checked row by row.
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

    void range(int16_t a, int32_t b) const { sheet::CheckRangeOfText(ctx, a, b, raw(), row, col); }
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
    void cut(int n) const { sheet::AskCutToMaxLen(ctx, raw(), n, row, col, sheet::BracketedLimit(n)); }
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
        sheet::CheckRangeOfText(ctx, 0, 9999, s, row, col);
        if (!accepted())
            return;
        if (s.size() < 3)
            restoreQuietly();
        else
            set(versionText(s));
    }
    void address12() const { sheet::CheckTwelveDigitAddress(ctx, trimmed(), row, col); }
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
    // 119 down without gaps.  They are stored joined by "-" in one text of
    // 64 bytes: an entry that does not fit beside the others is cut to what
    // is left (the user is asked) or, with no room left, refused.
    void packedList() const
    {
        if (!trimmed().isEmpty()) {
            cut(8);
            if (!accepted())
                return;
            const QString piece = trimmed();
            QStringList others;
            for (int r = 119; r <= 125; ++r)
                if (r != row && !edit::Cell(ctx, r, 2).isEmpty())
                    others << edit::Cell(ctx, r, 2);
            const QString before = others.isEmpty() ? QString() : others.join(u'-') + u'-';
            const QString fits = sheet::kit::CutText(before + piece, kListBytes841);
            if (fits.size() < before.size() + piece.size()) {
                const int room = static_cast<int>(fits.size() - std::min(fits.size(), before.size()));
                if (room == 0) {
                    error(GetLangText(2392) + sheet::BracketedLimit(kListBytes841) + GetLangText(2393), 2024);
                    reject();
                    return;
                }
                if (!sheet::AskCutToMaxLen(ctx, piece, room, row, col, sheet::BracketedLimit(room)))
                    return;
            }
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
    // empty excepted).  An accepted number is written as the save stores it
    // and the loader shows it: plainly ("07" becomes "7"), and 0, which adds
    // no number to the set, as a blank row.
    void uniqueNumber() const
    {
        if (trimmed().isEmpty())
            return;
        range(0, 13);
        if (!accepted())
            return;
        const int32_t n = edit::CellInteger(raw()).value_or(0);
        const QString shown = n == 0 ? QString() : QString::number(n);
        for (int r = 20; !shown.isEmpty() && r <= 25; ++r) {
            if (r != row && edit::Cell(ctx, r, col) == shown) {
                error(GetLangText(2042) + u' ' + QString::number(r - 19));
                reject();
                return;
            }
        }
        set(shown);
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
        sheet::CheckCellAfterEdit_Address(c.ctx, t, 31, c.col);
    } else if (in(r, {32, 36, 37, 38, 56, 57, 59, 60, 97})) {
        c.notEmpty();
    } else if (in(r, {33, 35, 58})) {
        sheet::CheckMaxLenAfterEdit(c.ctx, r, c.col, 8, static_cast<int>(t.size()));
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
        sheet::CheckMaxLenAfterEdit(c.ctx, r, c.col, 64, static_cast<int>(t.size()));
    } else if (r == 96) {
        sheet::CheckBlankAfterEdit(c.ctx, 96, c.col, t);
    } else if (between(r, 101, 108)) {
        // Fields 88-95 travel as bytes on the link: a larger value could not
        // reach the exchange.
        c.range(0, 255);
    }
}

} // namespace

bool AfterEdit8351(EditContext &ctx, int row, int col)
{
    if (app::state().DbVersion < 203)
        return false;
    table8351(Check{ctx, row, col}, ctx.env->cboGroup.listIndex());
    return true;
}

bool AfterEdit8362(EditContext &ctx, int row, int col)
{
    if (row < 19)
        return false;
    Check{ctx, row, col}.cut(16);
    return true;
}

bool AfterEdit841(EditContext &ctx, int row, int col)
{
    if (app::state().DbVersion < 206)
        return false;
    table841(Check{ctx, row, col});
    return true;
}

bool AfterEdit8411(EditContext &ctx, int row, int col)
{
    table8411(Check{ctx, row, col});
    return true;
}

bool AfterEdit845(EditContext &ctx, int row, int col)
{
    if (edit::SubSheet(ctx) != 8452 || app::state().DbVersion < 300 || !between(row, 20, 25))
        return false;
    Check{ctx, row, col}.uniqueNumber();
    return true;
}

} // namespace dravin::programs::rules840
