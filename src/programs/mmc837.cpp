#include "programs/mmc837.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc835_settings.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"

#include "sheet/layout.h"

#include "core/language.h"
#include "platform/codepage/codepage.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace dravin::programs {

using namespace sheet::kit;
using namespace settings835;

namespace {

// --- 837: the sets 0, 2, 5 and 6 of table 837 (one record each, by `item`)
// on one sheet, one value a row.  Each row shows and stores its own fields;
// row 33 is field 52 of set 2 both ways.  Sets 5 and 6 and rows 34, 35, 43
// and 44 belong to later versions.  Every set's record is edited in place
// (field 1 and the fields no row shows stay) or added with its `item`.

bool from305(const RangeContext &ctx) { return ctx.state.DbVersion >= 305; }
bool from307(const RangeContext &ctx) { return ctx.state.DbVersion >= 307; }

// An item code of 837: unset shows the row's default text; blank stores
// `blank` (the codes 0 and 1 of the two-state rows are items too).
Setting item837(int row, int pos, int offset, int blank, int max = 9)
{
    return {.row = row, .pos = pos, .kind = Kind::Item, .offset = offset, .max = max, .unsetWord = false,
            .unsetArg = row, .blankFrom = From::Value, .blankArg = blank};
}

// A number with a default: unset and blank take the row's default text.
Setting number837(int row, int pos)
{
    return {.row = row, .pos = pos, .max = 254, .unsetWord = false, .unsetArg = row, .blankArg = row};
}

struct Set837 {
    int item;
    SiteTest onlyWhere;
    std::vector<Setting> settings;
    std::vector<RecordCell> runs;
};

const std::vector<Set837> &sets837()
{
    static const RunCodecRef text14 = CharacterRun(14);
    static const RunCodecRef text16 = CharacterRun(16);
    static const RunCodecRef packed18 = std::make_shared<SpacesDropped>(CharacterRun(18));
    static const RunCodecRef packed32 = std::make_shared<SpacesDropped>(CharacterRun(32));
    static const RunCodecRef word = UnsignedBytes(2, 255);
    static const RunCodecRef number32 = UnsignedBytes(4, 0);
    static const RunCodecRef address = DottedAddress(QVariant());
    static const std::vector<Set837> sets = {
        {0, nullptr,
         {item837(2, 16, 0, 0), item837(3, 17, 10, 0), item837(4, 18, 20, 0, 1), item837(5, 19, 25, 0),
          number837(9, 42), number837(10, 43), number837(11, 52), number837(16, 53),
          {.row = 19, .pos = 58, .max = 254, .unsetWord = false, .unsetFrom = From::Text, .blankFrom = From::Value,
           .blankArg = 255, .shift = 1},
          item837(20, 59, 30, 1), item837(28, 64, 55, 1), item837(32, 65, 35, 1)},
         {{.row = 1, .col = 1, .pos = 2, .run = text14},
          {.row = 6, .col = 1, .pos = 20, .run = packed18},
          {.row = 7, .col = 1, .pos = 38, .run = word},
          {.row = 8, .col = 1, .pos = 40, .run = word},
          {.row = 12, .col = 1, .pos = 44, .run = word},
          {.row = 13, .col = 1, .pos = 46, .run = word},
          {.row = 14, .col = 1, .pos = 48, .run = word},
          {.row = 15, .col = 1, .pos = 50, .run = word},
          {.row = 17, .col = 1, .pos = 54, .run = word},
          {.row = 18, .col = 1, .pos = 56, .run = word},
          {.row = 29, .col = 1, .pos = 60, .run = word},
          {.row = 30, .col = 1, .pos = 62, .run = word}}},
        {2, nullptr,
         {item837(21, 2, 35, 0, 1), item837(22, 3, 40, 0, 1), item837(25, 12, 45, 0), item837(26, 13, 50, 0),
          item837(33, 52, 55, 1)},
         {{.row = 23, .col = 1, .pos = 4, .run = address},
          {.row = 24, .col = 1, .pos = 8, .run = address},
          {.row = 27, .col = 1, .pos = 14, .run = address},
          {.row = 31, .col = 1, .pos = 18, .run = word},
          {.row = 34, .col = 1, .pos = 20, .run = text16, .onlyWhere = from305},
          {.row = 43, .col = 1, .pos = 53, .run = number32, .onlyWhere = from307}}},
        // The rows of set 2 from version 305 and 307 on.
        {2, from305, {item837(35, 14, 35, 0)}, {}},
        {2, from307, {item837(44, 15, 35, 0)}, {}},
        {5, from305, {},
         {{.row = 36, .col = 1, .pos = 2, .run = packed32}, {.row = 37, .col = 1, .pos = 34, .run = packed32}}},
        {6, from305, {item837(40, 38, 60, 0), item837(41, 39, 70, 0), item837(42, 40, 80, 0, 1)},
         {{.row = 38, .col = 1, .pos = 2, .run = packed32}, {.row = 39, .col = 1, .pos = 34, .run = number32}}},
    };
    return sets;
}

// The cells of one set that the sheet has.
OneRecordSheet sheetOf837(RangeContext &ctx, const Set837 &set)
{
    static std::map<const Set837 *, SettingSheet> codecs;
    auto it = codecs.find(&set);
    if (it == codecs.end())
        it = codecs.emplace(&set, makeSheet(set.settings)).first;
    OneRecordSheet s{.table = QStringLiteral("837"), .by = RecordBy::FixedKey, .keyField = QStringLiteral("item"),
                     .fixedKey = set.item};
    addSettingCells(s, it->second, set.onlyWhere);
    for (RecordCell c : set.runs) {
        if (!c.onlyWhere)
            c.onlyWhere = set.onlyWhere;
        s.cells.push_back(c);
    }
    return onTheGrid(std::move(s), ctx);
}

void load837(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    alignLabels(ctx);
    // Every row first shows its default text; the sets then fill their rows.
    showDefaultTexts(ctx);
    for (const Set837 &set : sets837()) {
        if (set.onlyWhere && !set.onlyWhere(ctx))
            continue;
        bool stored = false;
        Try([&] {
            stored = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"837\" WHERE item = ?"), {set.item})
                         ->recordCount() > 0;
        });
        if (stored)
            LoadOneRecord(ctx, sheetOf837(ctx, set));
    }
    Try([&] { g.setRowHeightMin(0); });
    std::vector<int> hidden{3, 4, 5, 16, 18, 22, 24, 25, 26, 27};
    if (ctx.state.DbVersion < 305)
        for (int r = 34; r <= 43; ++r)
            hidden.push_back(r);
    for (int r : hidden)
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
}

void save837(RangeContext &ctx)
{
    for (const Set837 &set : sets837())
        if (!set.onlyWhere || set.onlyWhere(ctx))
            SaveOneRecord(ctx, sheetOf837(ctx, set));
}

// A cell of 837 through the codec of the set that stores its row.
std::optional<StoreVerdict> store837(RangeContext &ctx, int row, int col, const QString &text)
{
    for (const Set837 &set : sets837()) {
        if (set.onlyWhere && !set.onlyWhere(ctx))
            continue;
        if (auto verdict = checkPackedCell(ctx, sheetOf837(ctx, set), row, col, text))
            return verdict;
    }
    return std::nullopt;
}

const bool stores837 = RegisterCellStore(837, store837);

// Rows 1, 6, 34 and 36-38 are runs of one byte per character: a character
// that is not one byte in the code page is refused.  Rows 31, 34, 36-39 and
// 43 offer to cut a text longer than the row takes; rows 31, 39 and 43 then
// check their range on what the cell holds.  Rows 7, 8, 17 and 18 are ports
// (1024-65535), rows 23 and 24 addresses typed as twelve digits.
bool afterEdit837(sheet::EditContext &ctx, int row, int col)
{
    const QString raw = sheet::edit::RawCell(ctx, row, col);
    if (raw.trimmed().isEmpty())
        return false;   // the cleared-cell rules
    if (row == 1 || row == 6 || row == 34 || (row >= 36 && row <= 38)) {
        bool single = true;
        for (QChar c : raw)
            single = single && codepage::ByteLength(QString(c)) == 1 && codepage::Decode(codepage::Encode(QString(c))) == c;
        if (!single) {
            // Said and refused: the old text stays.
            dialogs::MsgBox(app::GetLangText(31950), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024), {},
                            ctx.window);
            sheet::edit::Refuse(ctx, row, col);
            return true;
        }
    }
    struct Limit {
        int row;
        int length;
        int32_t lo;
        int32_t hi;   // 0: no range
    };
    static const Limit limits[] = {{31, 5, 1024, 65535}, {34, 16, 0, 0}, {36, 32, 0, 0}, {37, 32, 0, 0},
                                   {38, 32, 0, 0},       {39, 6, 0, 999999}, {43, 6, 30, 999999}};
    for (const Limit &l : limits) {
        if (l.row != row)
            continue;
        sheet::AskCutToMaxLen(ctx, raw, l.length, row, col);
        if (l.hi)
            sheet::CheckRangeOfText(ctx, static_cast<int16_t>(l.lo), l.hi, sheet::edit::RawCell(ctx, row, col), row, col);
        return true;
    }
    // The ports of rows 7, 8, 17 and 18; the addresses of rows 23 and 24.
    if (row == 7 || row == 8 || row == 17 || row == 18) {
        sheet::CheckRangeOfText(ctx, 1024, 65535, raw, row, col);
        return true;
    }
    if (row == 23 || row == 24) {
        sheet::CheckTwelveDigitAddress(ctx, row, col);
        return true;
    }
    return false;   // the layout's rules
}

const bool rules837 = RegisterProgramRules(837, sheet::kit::FillGaps({.afterEdit = afterEdit837}, rules800::Rules837()));

// --- 8370-8375: one set of table 837 at a time, the group index being its
// `item`: 0 the SIP options, 2 the server options, 1, 3 and 4 one text of 64
// characters.  The labels follow the set (text ids r + 1, 41 and r + 50).
// The set's record is edited in place (field 1 and the fields its layout
// does not show stay) or added with its `item`.

std::optional<Set837> setOf8370(int16_t group)
{
    static const RunCodecRef text14 = CharacterRun(14);
    static const RunCodecRef text18 = CharacterRun(18);
    static const RunCodecRef text64 = CharacterRun(64);
    static const RunCodecRef word = UnsignedBytes(2, 255);
    static const RunCodecRef address = DottedAddress(QVariant());
    switch (group) {
    case 0:
        return Set837{0, nullptr,
                      {item837(2, 16, 0, 0), item837(3, 17, 10, 0), item837(4, 18, 20, 0), item837(5, 19, 25, 0),
                       number837(9, 42), number837(10, 43), number837(11, 44), number837(12, 45),
                       number837(15, 50), number837(16, 51),
                       {.row = 19, .pos = 56, .max = 254, .unsetWord = false, .unsetFrom = From::Text,
                        .blankFrom = From::Value, .blankArg = 255},
                       item837(20, 57, 30, 1)},
                      {{.row = 1, .col = 1, .pos = 2, .run = text14},
                       {.row = 6, .col = 1, .pos = 20, .run = text18},
                       {.row = 7, .col = 1, .pos = 38, .run = word},
                       {.row = 8, .col = 1, .pos = 40, .run = word},
                       {.row = 13, .col = 1, .pos = 46, .run = word},
                       {.row = 14, .col = 1, .pos = 48, .run = word},
                       {.row = 17, .col = 1, .pos = 52, .run = word},
                       {.row = 18, .col = 1, .pos = 54, .run = word}}};
    case 2: {
        // The item rows of this set take their unset texts from the default
        // rows r + 50, apart from those of set 0.
        auto item = [](int row, int pos, int offset) {
            Setting s = item837(row, pos, offset, 0);
            s.unsetArg = row + 50;
            return s;
        };
        return Set837{2, nullptr,
                      {item(1, 2, 0), item(2, 3, 5), item(5, 12, 10), item(6, 13, 15)},
                      {{.row = 3, .col = 1, .pos = 4, .run = address},
                       {.row = 4, .col = 1, .pos = 8, .run = address},
                       {.row = 7, .col = 1, .pos = 14, .run = address}}};
    }
    case 1: case 3: case 4:
        return Set837{group, nullptr, {}, {{.row = 1, .col = 1, .pos = 2, .run = text64}}};
    default:
        return std::nullopt;
    }
}

// One made set per group index (the codecs of a set are made once).
const Set837 *set8370(int16_t group)
{
    static std::map<int16_t, Set837> sets;
    if (const auto it = sets.find(group); it != sets.end())
        return &it->second;
    const auto set = setOf8370(group);
    return set ? &sets.emplace(group, *set).first->second : nullptr;
}

int labelOf8370(int16_t group, int row)
{
    switch (group) {
    case 0: return row <= 20 ? row + 1 : -1;
    case 2: return row <= 7 ? row + 50 : -1;
    case 1: case 3: case 4: return row == 1 ? 41 : -1;
    default: return -1;
    }
}

void load8370(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t group = ctx.group();
    alignLabels(ctx);
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    showLabels(ctx, ctx.mmc(), [group](int row) { return labelOf8370(group, row); });
    if (const Set837 *set = set8370(group))
        LoadOneRecord(ctx, sheetOf837(ctx, *set));
}

void save8370(RangeContext &ctx)
{
    if (const Set837 *set = set8370(ctx.group()))
        SaveOneRecord(ctx, sheetOf837(ctx, *set));
}

// 8370: the ports of the SIP options (rows 7, 8, 17 and 18) take 1024-65535.
bool afterEdit8370(sheet::EditContext &ctx, int row, int col)
{
    if (row != 7 && row != 8 && row != 17 && row != 18)
        return false;   // the layout's rules
    const QString raw = sheet::edit::RawCell(ctx, row, col);
    if (raw.trimmed().isEmpty())
        return false;   // the cleared-cell rules
    sheet::CheckRangeOfText(ctx, 1024, 65535, raw, row, col);
    return true;
}

// 8372: the addresses of the server options (rows 3, 4 and 7) as twelve
// digits; the same rows of the other sets are no addresses.
bool afterEdit8372(sheet::EditContext &ctx, int row, int col)
{
    if ((row != 3 && row != 4 && row != 7) || ctx.env->cboGroup.listIndex() != 2)
        return false;   // the layout's rules
    if (sheet::edit::Cell(ctx, row, col).isEmpty())
        return false;   // the cleared-cell rules
    sheet::CheckTwelveDigitAddress(ctx, row, col);
    return true;
}

const bool rules8370 = RegisterProgramRules(8370, sheet::kit::FillGaps({.afterEdit = afterEdit8370}, rules800::Rules8370()));
const bool rules8372 = RegisterProgramRules(8372, sheet::kit::FillGaps({.afterEdit = afterEdit8372}, rules800::Rules8370()));


const bool window837 = sheet::kit::RegisterWindowFacts(837, {.hintLine = rules800::AddressHintLine()});
} // namespace

void LoadMmc837(RangeContext &ctx) { load837(ctx); }
void SaveMmc837(RangeContext &ctx) { save837(ctx); }
void LoadMmc8370(RangeContext &ctx) { load8370(ctx); }
void SaveMmc8370(RangeContext &ctx) { save8370(ctx); }

} // namespace dravin::programs
