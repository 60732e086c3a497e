// The cell rules of programs 800-999 (with 8051, 8071, 8202, 8301, 8311,
// 8341, 8351, 8361, 8362, 8411, 8452, 8480 and 8511): what a cleared cell
// does, which cells are editable, the fixed pick lists and the keys of key
// class 4.  The range files register them with their programs.
#include "programs/mmc800_rules.h"
#include "programs/mmc700_rules.h"
#include "programs/mmc840_rules.h"
#include "programs/mmc999_rules.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/kit/context.h"
#include "sheet/layout.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"

#include <functional>
#include <memory>

namespace dravin::programs::rules800 {

using sheet::between;
using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
using rules700::AddEntries;
using rules700::ItemList;
using rules700::ItemRange;
using sheet::SheetEnv;
using sheet::SheetSelection;
using sheet::HeaderScheme;
namespace edit = sheet::edit;
using grid::Editable;

namespace {

using KeepsFn = bool (*)(int row, int col);

// The cells that may not be cleared, by row and column (keepsValue): a
// cleared cell the predicate names gets its old text back; the others are
// left to the common rules.
std::function<bool(const sheet::EditContext &, int, int)> keeps(KeepsFn kept)
{
    return [kept](const sheet::EditContext &, int row, int col) { return kept(row, col); };
}

QString cell(const sheet::EditContext &ctx, int row, int col) { return edit::Cell(ctx, row, col); }
double number(const sheet::EditContext &ctx, int row, int col) { return edit::CellNumber(edit::Cell(ctx, row, col)); }

// Refines the layout's editable setting of a sheet whose cells are all
// read-only.
void readOnly(const sheet::EditContext &ctx, int, int) { sheet::SetEnteredCellEditable(ctx, false); }

QString itemText(int16_t mmc, int16_t id)
{
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(mmc);
    return edit::ItemText(items.get(), id);
}

// 853: the first row of each block of 4 or 8 rows is editable, by the group.
void groupBlocks853(const sheet::EditContext &ctx, int row, int)
{
    const QString g = ctx.env->cboGroup.text().trimmed();
    const int16_t kind = app::state().SystemKind;
    int block = 0;
    if (kind == 38) {
        if (g == itemText(853, 3))
            block = 4;
        else if (g == itemText(853, 4))
            block = 8;
    } else {
        if (g == itemText(853, 6) || g == itemText(853, 4))
            block = 4;
        else if (g == itemText(853, 5))
            block = 8;
    }
    if (block)
        sheet::SetEnteredCellEditable(ctx, row % block == 1);
}

// 805, 8051: the item texts 0-7 that the database has, one a line.
std::optional<QString> pickList805(sheet::EditContext &ctx, int row, int)
{
    const int16_t mmc = ctx.mmc;
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(mmc);
    const auto t = [&items](int16_t id) { return edit::ItemText(items.get(), id); };
    if (row < 65 || row == 74 || row == 75) {
        QString l = t(0);
        for (int16_t i = 1; i <= 7; ++i)
            if (!t(i).isEmpty())
                l += u'|' + t(i);
        return l;
    }
    if (row == 77) return ItemList(mmc, {10, 11});
    if (row == 78) return ItemRange(mmc, 20, 26);
    return QString();
}

std::optional<QString> pickList823(sheet::EditContext &ctx, int row, int col)
{
    if (col != 2)
        return std::nullopt;
    const double v = number(ctx, row, 0);
    if (v < 48) return ItemList(823, {10, 11});
    if (v == 50) return ItemRange(823, 0, 3);
    return QStringLiteral("0|1|2|3");
}

// 837: the rows of item codes.  An item the site has no text for is left
// out: a blank stores the row's first code, which the list offers already.
std::optional<QString> pickList837(sheet::EditContext &, int row, int)
{
    const auto shown = [](const QString &list) { return list.split(u'|', Qt::SkipEmptyParts).join(u'|'); };
    if (row < 25) return std::nullopt;
    if (row == 25) return shown(ItemList(837, {45, 46}));
    if (row == 26) return shown(ItemList(837, {50, 51}));
    if (row == 28) return shown(ItemList(837, {55, 56}));
    if (in(row, {32, 35, 44})) return shown(ItemList(837, {35, 36}));
    if (row == 40) return shown(ItemList(837, {60, 61, 62}));
    if (row == 41) return shown(ItemRange(837, 70, 75));
    if (row == 42) return shown(ItemList(837, {80, 81}));
    return QString();
}

std::optional<QString> pickList8411(sheet::EditContext &, int row, int)
{
    if (row == 32) return ItemList(8411, {20, 21, 22});
    if (in(row, {36, 37, 38, 96, 120})) return ItemList(8411, {80, 81});
    if (row == 56) return ItemList(8411, {42, 43, 44});
    if (row == 57) return ItemRange(8411, 41, 49);
    if (row == 59) return ItemList(8411, {60, 61});
    if (row == 60) return ItemList(8411, {100, 101, 102});
    if (row == 97) return ItemList(8411, {120, 121});
    return QString();
}

// 8351 from database version 203: the lists by the group selector's position.
std::optional<QString> pickList8351(sheet::EditContext &ctx, int row, int)
{
    const app::State &s = app::state();
    if (ctx.mmc != 8351 || s.DbVersion < 203)
        return std::nullopt;
    const int listIndex = ctx.env->cboGroup.listIndex();
    if (listIndex == 1) {
        if (row == 1) return ItemList(8351, {1, 3});
        if (row == 7) return ItemList(8351, {10, 11});
        return QString();
    }
    if (listIndex == 2) {
        if (row == 6) return ItemList(8351, {10, 11});
        return QString();
    }
    if (row == 1) {
        const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(8351);
        QString l;
        for (int16_t i = 132; i <= 172; ++i)
            if (const QString t = edit::ItemText(items.get(), i); !t.isEmpty())
                l += u'|' + t;
        return l;
    }
    if (between(row, 2, 5) || in(row, {9, 16, 17, 22})) return ItemList(8351, {10, 11});
    if (row == 19) return s.DbVersion >= 306 ? ItemRange(8351, 30, 34) : ItemList(8351, {30, 31});
    return QString();
}

// 841 from database version 206: the lists by row.
std::optional<QString> pickList841(sheet::EditContext &ctx, int row, int)
{
    if (ctx.mmc != 841 || app::state().DbVersion < 206)
        return std::nullopt;
    // The rows that may not be left blank: an item the site has no text for
    // is left out of their lists.
    const auto filled = [](const QString &list) { return list.split(u'|', Qt::SkipEmptyParts).join(u'|'); };
    if (row == 27) return filled(ItemList(841, {10, 11, 12}));
    if (in(row, {41, 42})) return filled(ItemList(841, {50, 51}));
    if (row == 49) return filled(ItemRange(841, 21, 24));
    if (row == 50) return filled(ItemRange(841, 21, 29));
    if (row == 52) return filled(ItemList(841, {40, 41}));
    if (row == 53) return ItemList(841, {70, 71});
    if (row == 84) return filled(ItemList(841, {60, 61, 62}));
    if (row == 116) return ItemList(841, {0, 1});
    return QString();
}

// --- Keys typed into a cell's editor; `L` is the byte length of the text
// before the key.  Each function returns false for a cell it leaves to the
// layout's key classes.

bool isDigit(int k) { return k >= '0' && k <= '9'; }
bool isBit(int k) { return k == '0' || k == '1'; }

// The forms of the per-row key tables; each decides the key.
bool digitsBelow(int &key, int L, int n)
{
    if (!(isDigit(key) && L < n))
        key = 0;
    return true;
}
bool bitsBelow(int &key, int L, int n)
{
    if (!(isBit(key) && L < n))
        key = 0;
    return true;
}
bool anyBelow(int &key, int L, int n)
{
    if (L >= n)
        key = 0;
    return true;
}
bool refused(int &key)
{
    key = 0;
    return true;
}
bool taken() { return true; }
// Digits and '*' within the limit.
bool starOrDigitsBelow(int &key, int L, int n)
{
    if (!(key == '*' || (isDigit(key) && L < n)))
        key = 0;
    return true;
}

// 805, 8051: the two- and three-digit rows.
bool editorKey805(const sheet::EditContext &, int row, int, int &key, int L)
{
    if (between(row, 64, 73) || row == 76)
        return digitsBelow(key, L, 2);
    if (row == 79)
        return digitsBelow(key, L, 3);
    return false;
}

bool editorKey837(const sheet::EditContext &, int row, int, int &key, int L)
{
    if (in(row, {26, 27})) return digitsBelow(key, L, 12);
    if (in(row, {29, 30})) return digitsBelow(key, L, 3);
    if (row == 31) return digitsBelow(key, L, 6);
    if (row == 34) return digitsBelow(key, L, 17);
    if (between(row, 36, 38)) return anyBelow(key, L, 33);
    if (in(row, {39, 43})) return digitsBelow(key, L, 7);
    return false;
}

// 8351 from database version 203, by the group selector's position.
bool editorKey8351(const sheet::EditContext &ctx, int row, int, int &key, int L)
{
    if (app::state().DbVersion < 203)
        return false;
    const int listIndex = ctx.env->cboGroup.listIndex();
    if (listIndex == 1) {
        if (in(row, {1, 7})) return taken();
        if (row == 2) return digitsBelow(key, L, 2);
        if (row == 4) return bitsBelow(key, L, 9);
        if (in(row, {5, 6})) return digitsBelow(key, L, 4);
        return refused(key);
    }
    if (listIndex == 2) {
        if (row == 1) return digitsBelow(key, L, 2);
        if (row == 3) return bitsBelow(key, L, 9);
        if (in(row, {4, 5})) return digitsBelow(key, L, 4);
        if (row == 6) return taken();
        return refused(key);
    }
    if (between(row, 1, 5) || in(row, {9, 16, 17, 19})) return taken();
    if (in(row, {6, 7, 10, 14, 15, 18})) return digitsBelow(key, L, 3);
    if (in(row, {8, 21})) return digitsBelow(key, L, 2);
    if (between(row, 11, 13)) return digitsBelow(key, L, 4);
    if (row == 20) return bitsBelow(key, L, 9);
    return refused(key);
}

// 841 from database version 206, by row.
bool editorKey841(const sheet::EditContext &, int row, int, int &key, int L)
{
    if (app::state().DbVersion < 206)
        return false;
    if (between(row, 1, 10)) return digitsBelow(key, L, 8);
    if (row == 21) return digitsBelow(key, L, 13);
    if (in(row, {27, 41, 42, 49, 50, 52, 84})) return taken();
    if (in(row, {28, 34})) return anyBelow(key, L, 9);
    if (row == 35) return digitsBelow(key, L, 4);
    if (row == 43) return digitsBelow(key, L, 5);
    if (row == 51) return bitsBelow(key, L, 9);
    if (between(row, 58, 78) || between(row, 85, 112)) return digitsBelow(key, L, 3);
    if (between(row, 119, 125)) {
        const bool letterOrDigit = isDigit(key) || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
        if (!(L < 9 && letterOrDigit))
            key = 0;
        return true;
    }
    return refused(key);
}

// 8411, by row.
bool editorKey8411(const sheet::EditContext &, int row, int, int &key, int L)
{
    if (between(row, 1, 29)) return digitsBelow(key, L, 8);
    if (in(row, {30, 34, 39})) return digitsBelow(key, L, 4);
    if (row == 31) {
        if (key == '.' || (isDigit(key) && L < 16)) return taken();
        return refused(key);
    }
    if (in(row, {32, 36, 37, 38, 56, 57, 59, 60, 97})) return taken();
    if (in(row, {33, 35})) return anyBelow(key, L, 9);
    if (between(row, 40, 55) || between(row, 61, 88)) return digitsBelow(key, L, 3);
    if (row == 58) return bitsBelow(key, L, 9);
    if (row == 89) {
        if (key == '-' || (L < 65 && (isDigit(key) || (key >= 'A' && key <= 'Z') || key == 'm'))) return taken();
        return refused(key);
    }
    if (between(row, 111, 118)) return digitsBelow(key, L, 3);
    return refused(key);
}


// --- The group selectors.

bool familyFive(int16_t k) { return between(k, 5, 8) || between(k, 34, 37); }

db::Database &programDb()
{
    const app::State &s = app::state();
    if (!s.ProgramDb)
        throw db::DbError(3024, QStringLiteral("No program database is open."));
    return *s.ProgramDb;
}

db::Database &layoutDb()
{
    const app::State &s = app::state();
    if (!s.SheetInfoDb)
        throw db::DbError(3024, QStringLiteral("The layout database is not open."));
    return *s.SheetInfoDb;
}

// 802: the layout's range counts the hundreds of the numbers listed.
bool selectors802(SheetEnv &env, const SheetSelection &)
{
    QStringList hundreds;
    for (int i = 0; i < env.cboGroup.listCount(); ++i)
        hundreds << QString::number(env.cboGroup.list(i).toInt() * 100);
    if (hundreds.isEmpty())
        return true;
    env.cboGroup.clear();
    for (const QString &n : hundreds)
        env.cboGroup.addItem(n);
    return true;
}

// 803: the occupied slots of cabinet 0, numbered from 1; a cabinet without
// one offers "1" and both selectors are disabled.
bool selectors803(SheetEnv &env, const SheetSelection &sel)
{
    const int16_t k = app::state().SystemKind;
    auto cards = programDb().openRecordset(QStringLiteral("SELECT * FROM [999]"));
    bool added = false;
    if (cards->recordCount() > 0) {
        env.cboGroup.clear();
        const int lastSlot = familyFive(k) && sel.tenant == 0 ? 7 : 8;
        for (int slot = 0; slot <= lastSlot; ++slot) {
            if (!cards->findFirst(QStringLiteral("cabinet_no = 0 AND slot_no = ?"), {slot}))
                continue;
            const QVariant id = cards->value(QStringLiteral("card_id"));
            if (!id.isNull() && id.toInt() != 255) {
                env.cboGroup.addItem(QString::number(slot + 1));
                added = true;
            }
        }
    }
    if (!added) {
        env.cboTenant.setEnabled(false);
        env.cboGroup.addItem(QStringLiteral("1"));
        env.cboGroup.setEnabled(false);
    }
    return true;
}

// 807, 8071: "ALL" and "FX", and the second grid of the eight numbers.
bool selectors807(SheetEnv &env, const SheetSelection &sel)
{
    AddEntries(env, {"ALL", "FX"});
    if (!env.grdToll)
        return true;
    auto texts = layoutDb().openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {sel.mmc_no});
    grid::SheetGrid &toll = *env.grdToll;
    rules999::LayOutSecondGrid(toll, 9, 2, 1, {1800, 1500});
    toll.setTextMatrix(0, 0, app::GetLangText(8289));
    toll.setTextMatrix(0, 1, app::GetLangText(8546));
    toll.setColAlignment(0, grid::Align::CenterCenter);
    toll.setColAlignment(1, grid::Align::CenterCenter);
    for (int16_t id = 40; id <= 47; ++id)
        toll.setTextMatrix(id - 39, 0, app::GetHeaderLabel(*texts, id));
    return true;
}

bool selectors810(SheetEnv &env, const SheetSelection &)
{
    if (familyFive(app::state().SystemKind))
        AddEntries(env, {"System Halt", "Rack Halt", "Card Halt"});
    else
        AddEntries(env, {"System Halt", "Card Halt"});
    return true;
}

bool selectors816(SheetEnv &env, const SheetSelection &)
{
    env.cboGroup.addItem(app::GetLangText(295));
    env.cboGroup.addItem(app::GetLangText(294));
    return true;
}

bool selectors823(SheetEnv &env, const SheetSelection &)
{
    for (int n = 1; n <= 30; ++n)
        env.cboGroup.addItem(QString::number(n));
    env.cboGroup.addItem(app::GetLangText(8612));
    return true;
}

// 8351 from database version 203: the three frames (one on system kind 38).
bool selectors8351(SheetEnv &env, const SheetSelection &)
{
    const app::State &s = app::state();
    if (s.DbVersion < 203)
        return true;
    if (s.SystemKind == 38)
        AddEntries(env, {"ZEQ"});
    else
        AddEntries(env, {"ZEQ 3", "ZEQ 2", "ZEQ 1"});
    return true;
}

// 8370-8375: the SIP settings' pages.
bool selectors837x(SheetEnv &env, const SheetSelection &)
{
    AddEntries(env, {"SIP Option", "SIP URI", "SVR Option", "SVR URI 1", "SVR URI 2"});
    return true;
}

bool selectors8450(SheetEnv &env, const SheetSelection &)
{
    AddEntries(env, {"JUQ"});
    for (int n = 1; n <= 8; ++n)
        env.cboGroup.addItem(QStringLiteral("YOZ %1").arg(n));
    return true;
}

// 8452-8454: the sub-sheets on system kind 38.
bool selectors8452(SheetEnv &env, const SheetSelection &)
{
    const app::State &s = app::state();
    if (s.SystemKind != 38)
        return true;
    AddEntries(env, {"WLAN", "YOZ 1"});
    if (s.DbVersion >= 300)
        AddEntries(env, {"YOZ 2", "YOZ 3"});
    AddEntries(env, {"SIP"});
    return true;
}

bool selectors8455(SheetEnv &env, const SheetSelection &)
{
    const app::State &s = app::state();
    AddEntries(env, {"WLAN", "SIP"});
    if (!(s.DbVersion >= 304 && s.YozType != 0))
        AddEntries(env, {"YOZ 1", "YOZ 2", "YOZ 3"});
    return true;
}

// 847: its item texts 0 and 1 that the language has.
bool selectors847(SheetEnv &env, const SheetSelection &)
{
    auto itemTexts = layoutDb().openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(app::state().ItemTable)), {847});
    for (int16_t id : {0, 1}) {
        const QString text = app::GetItemText(*itemTexts, id);
        if (!text.isEmpty())
            env.cboGroup.addItem(text);
    }
    return true;
}

bool selectors8480(SheetEnv &env, const SheetSelection &)
{
    AddEntries(env, {"IP Address"});
    if (app::state().DbVersion < 302)
        AddEntries(env, {"Mac Address"});
    return true;
}

// --- The second grid of 807 and 8071: eight numbers, the second up to 16.

void click807(const sheet::EditContext &, grid::SheetGrid &toll)
{
    const bool data = toll.row() >= toll.fixedRows() && toll.row() <= toll.rows() - 1 && toll.col() == 1;
    toll.setEditable(data ? Editable::KeyboardMouse : Editable::None);
}

void key807(const sheet::EditContext &, grid::SheetGrid *toll, int row, int, int &key)
{
    if (key == 13 || key == 8)
        return;
    const int length = toll ? static_cast<int>(toll->editText().size()) : 0;
    if (key < '0' || key > '9' || length >= (row == 2 ? 3 : 2))
        key = 0;
}

void edited807(sheet::EditContext &ctx, grid::SheetGrid &toll, int row, int col, const QString &text)
{
    app::State &s = app::state();
    const int highest = row == 2 ? 16 : 8;
    if (text.isEmpty()) {
        toll.setTextMatrix(row, col, s.CellOldValue);
        return;
    }
    const std::optional<int32_t> v = edit::CellInteger(text);
    if (!v || *v < 1 || *v > highest) {
        dialogs::MsgBox(sheet::RangeMessage(1, highest), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                        app::GetLangText(2028), {}, ctx.window);
        toll.setTextMatrix(row, col, s.CellOldValue);
        s.EditAccepted = false;
    }
}

constexpr sheet::kit::SecondGridRules kSecondGrid807 = {
    .click = click807, .keepsTextOnKeyDown = true, .keyPress = key807, .afterEdit = edited807};

// --- Header captions.

HeaderScheme twoTextsPerCol(int16_t) { return HeaderScheme::TwoTextsPerCol; }

// 997: the second header row names the value ranges of its sixteen columns
// from column 6 on.
void valueRanges997(grid::SheetGrid &grid, HeaderScheme scheme)
{
    if (scheme != HeaderScheme::TwoRows)
        return;
    const auto hex2 = [](int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    for (int i = 0; i < 16; ++i)
        sheet::kit::Try([&] { grid.setTextMatrix(1, 6 + i, hex2(16 * i) + QStringLiteral(" ~ ") + hex2(16 * i + 15)); });
}

// 849: the port rows follow a row of the wireless LAN (system kind 38) or
// of the JUQ.
void leadRow849(grid::SheetGrid &g, int &row)
{
    sheet::kit::Try([&] { g.setRows(row + 1); });
    sheet::kit::Try([&] { g.setTextMatrix(row, 0, QStringLiteral("0")); });
    sheet::kit::Try([&] {
        g.setTextMatrix(row, 1, app::state().SystemKind == 38 ? QStringLiteral("WLAN") : QStringLiteral("JUQ"));
    });
    ++row;
}

// --- The sheet of 845, which shows one of its sub-sheets.

int16_t subSheetOnScreen(const sheet::EditContext &ctx) { return edit::SubSheet(ctx); }

int16_t subSheetOf845(const SheetSelection &sel)
{
    const app::State &s = app::state();
    return sheet::SubSheetOf845(sel.group, s.SystemKind, s.DbVersion);
}

// Sub-sheet 8452 from database version 300: rows 19-25 take two digits.
bool editorKey845(const sheet::EditContext &ctx, int row, int, int &key, int L)
{
    if (edit::SubSheet(ctx) != 8452 || app::state().DbVersion < 300 || !between(row, 19, 25))
        return false;
    return digitsBelow(key, L, 2);
}

// 902: each setting is a 16-bit field; a five-digit number above what it
// holds is refused with the range message instead of failing the save.
void valueRule902(RuleCall &call)
{
    if (call.col == 1)
        sheet::CheckRangeOfText(call.ctx, 0, 32767, call.text, call.row, call.col);
}

} // namespace

ProgramRules NeverCleared() { return sheet::kit::NeverCleared(); }

ProgramRules ReadOnlySheet() { return {.refineEditable = readOnly}; }

ProgramRules Rules802() { return {.cleared = sheet::PutBackCleared, .selectors = selectors802}; }

ProgramRules Rules803()
{
    // The selector lists the cabinet's occupied slots; three tenants on the
    // systems of three cabinets.
    return {.selectors = selectors803,
            .tenantCount = [](int16_t kind) { return familyFive(kind) ? 3 : 2; },
            .choosesFirstGroup = true};
}

ProgramRules Rules804()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                const app::State &s = app::state();
                if (cell(ctx, row, 1) == QLatin1String("Dravin") && s.OnLine && s.LinkKind != 2)
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .keepsValue = keeps([](int, int c) { return c != 6 && c != 8; }),
            .editorKey = [](const sheet::EditContext &ctx, int row, int col, int &key, int L) {
                // The number of column 8: four digits on this system's own row, else five.
                if (col != 8)
                    return false;
                return digitsBelow(key, L, cell(ctx, row, 1) == QLatin1String("Dravin") ? 4 : 5);
            },
            .refinePickList = [](const sheet::EditContext &ctx, int row, int col) {
                // The last row's column 1 offers the items of its kind.
                grid::SheetGrid &g = ctx.grid();
                if (row == g.rows() - 1 && col == 1)
                    g.setComboList(ItemList(804, {0, 1, 30}));
            },
            .headerScheme = [](int16_t) { return HeaderScheme::Scheme804; }};
}

ProgramRules Rules805() { return {.cleared = sheet::PutBackCleared, .editorKey = editorKey805, .pickList = pickList805}; }

ProgramRules Rules807()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (row == 11)
                    sheet::SetEnteredCellEditable(ctx, number(ctx, 0, col) == 10 || app::state().SystemKind == 21);
            },
            .cleared = sheet::PutBackCleared,
            .selectors = selectors807,
            .secondGrid = kSecondGrid807};
}

ProgramRules Rules8071()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (row == 11)
                    sheet::SetEnteredCellEditable(ctx, number(ctx, 0, col) >= 10 || app::state().SystemKind == 21);
            },
            .cleared = sheet::PutBackCleared,
            .selectors = selectors807,
            .secondGrid = kSecondGrid807};
}

ProgramRules Rules810() { return {.cleared = sheet::PutBackCleared, .selectors = selectors810}; }

ProgramRules Rules816()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) {
                sheet::SetEnteredCellEditable(ctx, edit::GroupIndex(ctx) != 1);
            },
            .cleared = sheet::PutBackCleared,
            .selectors = selectors816};
}

ProgramRules Rules823()
{
    // A cell cleared to blanks gets its old text back.
    return {.cleared = [](RuleCall &call) {
                if (call.cell(call.row, call.col).isEmpty())
                    call.putBack();
                return true;
            },
            .pickList = pickList823,
            .selectors = selectors823};
}

ProgramRules Rules824()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col >= 3)
                    sheet::SetEnteredCellEditable(ctx, !cell(ctx, row, 1).isEmpty());
            },
            .keepsValue = keeps([](int, int c) { return c == 3; })};
}

ProgramRules Rules826()
{
    return {.cleared = sheet::PutBackCleared, .pickList = [](sheet::EditContext &, int, int col) -> std::optional<QString> {
                if (col == 1) return QStringLiteral("1|2|3|SELF");
                if (col == 2) return QStringLiteral("1|2|3|4|5|6|7|8|9|SELF");
                return QString();
            }};
}

// The selector lists what the layout gives.
ProgramRules Rules829() { return {.groupSelector = true}; }

ProgramRules Rules831() { return {.keepsValue = keeps([](int, int c) { return c == 17; }), .headerScheme = twoTextsPerCol}; }

ProgramRules Rules8301() { return {.keepsValue = keeps([](int r, int) { return r == 4; })}; }

ProgramRules Rules8311()
{
    return {.facts = {.ownKeys = "ABCDEFabcdef"}, .keepsValue = keeps([](int, int c) { return c == 7 || c == 8; })};
}

ProgramRules Rules8321()
{
    return {.selectors = [](SheetEnv &env, const SheetSelection &) {
        AddEntries(env, {"Out", "In"});
        return true;
    }};
}

ProgramRules Rules834()
{
    return {.keepsValue = keeps([](int r, int) { return r == 1 || r == 2 || between(r, 4, 9) || between(r, 16, 20); })};
}

ProgramRules Rules8341()
{
    return {.keepsValue = keeps([](int r, int) { return between(r, 2, 7) || r == 9 || between(r, 11, 14); })};
}

ProgramRules Rules835()
{
    // Key class 4 takes bits.
    return {.keepsValue = keeps([](int r, int) { return between(r, 1, 5) || r == 10; }), .classFourDigits = "01"};
}

ProgramRules Rules8351()
{
    return {.keepsValue = keeps([](int r, int) { return between(r, 1, 5) || r == 9 || r == 16 || r == 17 || r == 19; }),
            .editorKey = editorKey8351,
            .enteredEditable = [](const sheet::EditContext &ctx, int row, int, bool clicked) {
                // From database version 203 a click opens the rows of the group shown.
                if (!clicked || app::state().DbVersion < 203)
                    return false;
                const int position = ctx.env->cboGroup.listIndex();
                bool editable = true;
                if (position == 1)
                    editable = in(row, {1, 2}) || between(row, 4, 7);
                else if (position == 2)
                    editable = row == 1 || between(row, 3, 6);
                sheet::SetEnteredCellEditable(ctx, editable);
                return true;
            },
            .pickList = pickList8351,
            .refinePickList = [](const sheet::EditContext &ctx, int row, int) {
                if (row == 6)
                    ctx.grid().setComboList(ItemList(8351, {1, 3}));
            },
            .afterEdit = rules840::AfterEdit8351,
            .selectors = selectors8351};
}

ProgramRules Rules836()
{
    return {.keepsValue = keeps([](int r, int) { return r == 2 || r == 3 || between(r, 10, 13); })};
}

ProgramRules Rules8361()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                if (row == 18)
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .keepsValue = keeps([](int r, int) { return between(r, 1, 4) || between(r, 11, 14) || r == 16; })};
}

ProgramRules Rules8362()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                if (row >= 19)
                    sheet::SetEnteredCellEditable(ctx, true);
            },
            .keepsValue = keeps([](int r, int) { return between(r, 1, 4) || between(r, 11, 14) || r == 16; }),
            .editorKey = [](const sheet::EditContext &, int row, int, int &key, int L) {
                return row >= 19 && starOrDigitsBelow(key, L, 17);
            },
            .enteredEditable = [](const sheet::EditContext &ctx, int row, int, bool clicked) {
                if (!clicked || row < 19)
                    return false;
                sheet::SetEnteredCellEditable(ctx, true);
                return true;
            },
            .pickList = [](sheet::EditContext &ctx, int, int) -> std::optional<QString> {
                // The rows of dial codes take any text.
                if (ctx.mmc == 8362 && ctx.grid().row() > 18)
                    return QString();
                return std::nullopt;
            },
            .afterEdit = rules840::AfterEdit8362};
}

namespace {

// 837: the rows of later database versions (34-42 from 305, 43 and 44 from
// 307) are neither read nor written on an older site, so they take no edit
// there.
bool writtenOnVersion837(int row)
{
    const int16_t v = app::state().DbVersion;
    if (between(row, 34, 42))
        return v >= 305;
    if (between(row, 43, 44))
        return v >= 307;
    return true;
}

} // namespace

ProgramRules Rules837()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                if (row >= 26)
                    sheet::SetEnteredCellEditable(ctx, row != 33 && writtenOnVersion837(row));
            },
            .editorKey = editorKey837,
            .pickList = pickList837};
}

ProgramRules Rules8370() { return {.selectors = selectors837x}; }

ProgramRules Rules839() { return {.keepsValue = keeps([](int, int c) { return c == 4 || c == 5; })}; }

ProgramRules Rules840()
{
    return {.facts = {.ownKeys = "ABCDEFabcdef"},
            .refineEditable = [](const sheet::EditContext &ctx, int, int col) {
                if (col == 12 || col == 13)
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .keepsValue = keeps([](int, int c) { return c == 6 || c == 7; }),
            .editorKey = [](const sheet::EditContext &, int, int col, int &key, int L) {
                return col == 11 && bitsBelow(key, L, 9);
            }};
}

ProgramRules Rules841()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                if (row >= 19)
                    sheet::SetEnteredCellEditable(ctx, true);
            },
            .keepsValue = keeps([](int r, int) { return in(r, {12, 18, 19, 20, 36, 37, 39}); }),
            .editorKey = editorKey841,
            .enteredEditable = [](const sheet::EditContext &ctx, int row, int, bool clicked) {
                // From database version 206 a click opens the rows of values.
                if (!clicked || app::state().DbVersion < 206)
                    return false;
                sheet::SetEnteredCellEditable(ctx, between(row, 1, 10) || in(row, {21, 27, 28, 34, 35, 116}) || between(row, 41, 43) ||
                                     between(row, 49, 53) || between(row, 58, 78) || between(row, 84, 112) ||
                                     between(row, 119, 125));
                return true;
            },
            .pickList = pickList841,
            .afterEdit = rules840::AfterEdit841};
}

ProgramRules Rules8411()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int) {
                sheet::SetEnteredCellEditable(ctx, !(between(row, 90, 96) || between(row, 98, 110) || row == 119));
            },
            .editorKey = editorKey8411,
            .pickList = pickList8411,
            .afterEdit = rules840::AfterEdit8411};
}

// The station numbers stand in column 2 of the port rows.
ProgramRules Rules844() { return {.portRowStationCol = 2}; }

ProgramRules Rules845()
{
    return {.editorKey = editorKey845,
            .afterEdit = rules840::AfterEdit845,
            .cellRulesOf = subSheetOnScreen,
            .shownSheet = subSheetOf845};
}

ProgramRules Rules8450() { return {.selectors = selectors8450}; }

ProgramRules Rules8452()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) { sheet::SetEnteredCellEditable(ctx, true); },
            .pickList = [](sheet::EditContext &, int row, int) -> std::optional<QString> {
                const app::State &s = app::state();
                if (s.DbVersion >= 300 && row == 26) return ItemRange(8452, 41, 45);
                if (s.DbVersion >= 300 && row == 27) return ItemList(8452, {50, 51});
                return std::nullopt;
            },
            .selectors = selectors8452};
}

ProgramRules Rules8453() { return {.selectors = selectors8452}; }

ProgramRules Rules8455() { return {.selectors = selectors8455}; }

ProgramRules Rules847() { return {.selectors = selectors847}; }

// A row showing the none text is read-only when clicked or entered.
ProgramRules Rules8471()
{
    return {.enteredEditable = [](const sheet::EditContext &ctx, int, int, bool) {
        sheet::SetEnteredCellEditable(ctx, app::state().CellOldValue != app::GetLangText(10000));
        return true;
    }};
}

ProgramRules Rules8480()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col == 2 && !cell(ctx, row, 1).isEmpty())
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .digitClassTakes = [](const sheet::EditContext &, int, int col, int key, int) {
                // Column 3 of system kind 38 takes hex digits; the other
                // cells of the digit class take any key.
                if (app::state().SystemKind == 38 && col == 3)
                    return (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
                return true;
            },
            .selectors = selectors8480};
}

ProgramRules Rules849()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (app::state().SystemKind == 38)
                    return;
                if (col == 2) sheet::SetEnteredCellEditable(ctx, number(ctx, row, 0) == 0);
                if (col == 3) sheet::SetEnteredCellEditable(ctx, number(ctx, row, 0) != 0);
            },
            .selectors = [](SheetEnv &env, const SheetSelection &) {
                AddEntries(env, {"Features", "QAV Regist Clear"});
                return true;
            },
            .headerScheme = twoTextsPerCol,
            .leadPortRows = leadRow849};
}

ProgramRules Rules853()
{
    return {.refineEditable = groupBlocks853, .cleared = sheet::PutBackCleared, .groupSelector = true};
}

// The hour empties its minute; the minute keeps a value while the hour
// stands.
ProgramRules Rules854() { return {.refineEditable = sheet::SecondNeedsFirst, .cleared = sheet::ClearedPairOfFirstAndSecond}; }

ProgramRules Rules863()
{
    return {.editorKey = [](const sheet::EditContext &, int, int col, int &key, int L) {
        return col == 1 && starOrDigitsBelow(key, L, 9);
    }};
}

ProgramRules Rules864() { return {.keepsValue = keeps([](int r, int) { return r == 6; })}; }

ProgramRules Rules8202()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (row == 1 && col == 4)
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .keepsValue = keeps([](int, int c) { return c == 3; }),
            .editorKey = [](const sheet::EditContext &, int row, int col, int &key, int) {
                return row == 1 && col == 4 && refused(key);
            }};
}

ProgramRules Rules902() { return {.valueRule = valueRule902}; }

ProgramRules Rules997()
{
    return {.keepsValue = keeps([](int, int c) { return c == 1; }),
            .selectors = [](SheetEnv &env, const SheetSelection &) {
                AddEntries(env, {"Restart", "S/W Exception"});
                return true;
            },
            .headerScheme = [](int16_t) { return HeaderScheme::TwoRows; },
            .headerTexts = valueRanges997};
}

QString AddressHintLine()
{
    return QStringLiteral(" in [IP Address] field, Avariable input value is only numeric data.")
        + QStringLiteral("    (ex, 111.11.1.111 -> 111011001111)");
}

namespace {

// The programs of the range whose sheets have no range file registering
// their rules.
const bool rules803 = sheet::kit::RegisterProgramRules(803, Rules803());
const bool rules8321 = sheet::kit::RegisterProgramRules(8321, Rules8321());
const bool rules8371 = sheet::kit::RegisterProgramRules(8371, Rules8370());
const bool rules8373 = sheet::kit::RegisterProgramRules(8373, Rules8370());
const bool rules8374 = sheet::kit::RegisterProgramRules(8374, Rules8370());
const bool rules8375 = sheet::kit::RegisterProgramRules(8375, Rules8370());
const bool rules844 = sheet::kit::RegisterProgramRules(844, Rules844());
const bool rules8451 = sheet::kit::RegisterProgramRules(8451, Rules8450());
const bool rules8454 = sheet::kit::RegisterProgramRules(8454, Rules8453());
const bool rules902 = sheet::kit::RegisterProgramRules(902, Rules902());
const bool rules999 = sheet::kit::RegisterProgramRules(999, rules999::Rules());

} // namespace

std::optional<std::pair<int, int>> WholeSheetWithoutRecord(const sheet::EditContext &ctx, const QString &countSql,
                                                           const QVariantList &params)
{
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return std::nullopt;
    try {
        if (s.ProgramDb->scalar(countSql, params).toInt() > 0)
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return std::make_pair(ctx.grid().fixedRows(), ctx.grid().rows() - 1);
}

std::function<std::optional<std::pair<int, int>>(const sheet::EditContext &, int)> AddedOneRecord(const QString &table)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::Database::quoteName(table));
    return [sql](const sheet::EditContext &ctx, int) { return WholeSheetWithoutRecord(ctx, sql); };
}

} // namespace dravin::programs::rules800
