#include "programs/mmc835.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc835_settings.h"
#include "programs/mmc836.h"
#include "programs/mmc837.h"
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
#include "platform/settings/numeric.h"

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace dravin::programs {

using namespace sheet::kit;
using namespace settings835;

namespace {

// --- 835: sheet row r shows field r - 1.  Rows 1-5, 10, 17 and 18 are item
// codes (row 1 with offset 0, the others with offset 10, 4 below version
// 108), rows 6-9 and 11-16 16-bit numbers, row 19 the eight option flags of
// field 18, every further row a small number.  A field that is Null, 255 or
// -32768 is unset and shows the row's default text; an emptied cell stores
// the default text (row 1: code 2).

Setting setting835(int r)
{
    Setting s{.row = r, .pos = r - 1, .unsetArg = r, .blankArg = r};
    switch (r) {
    case 1: s.kind = Kind::Item; s.offset = 0; s.blankFrom = From::Value; s.blankArg = 2; break;
    case 2: case 3: case 4: case 5: case 10: case 17: case 18:
        s.kind = Kind::Item;
        s.offset = 4;
        s.laterOffset = 10;
        s.laterFrom = 108;
        break;
    case 19: s.kind = Kind::Flags; break;
    default: s.max = r <= 16 ? 32767 : 254; break;
    }
    return s;
}

const SettingSheet &sheet835(int rows)
{
    static std::vector<std::unique_ptr<SettingSheet>> bySize;   // the layout gives the row count
    for (const auto &s : bySize)
        if (static_cast<int>(s->settings.size()) == rows - 1)
            return *s;
    std::vector<Setting> settings;
    for (int r = 1; r < rows; ++r)
        settings.push_back(setting835(r));
    bySize.push_back(std::make_unique<SettingSheet>(makeSheet(std::move(settings))));
    return *bySize.back();
}

void load835(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    alignLabels(ctx);
    LoadOneRecord(ctx, recordSheet(ctx, QStringLiteral("835"), sheet835(g.rows())));
    // Row 10 is not used from version 121 on (it is filled and saved all the same).
    if (ctx.state.DbVersion > 120 && g.rows() > 10) {
        Try([&] { g.setRowHeightMin(0); });
        Try([&] { g.setRowHeight(10, 0); });
    }
}

void save835(RangeContext &ctx)
{
    SaveOneRecord(ctx, recordSheet(ctx, QStringLiteral("835"), sheet835(ctx.grid.rows())));
}

const bool stores835 = RegisterOneRecordStore(
    835, [](RangeContext &ctx) { return recordSheet(ctx, QStringLiteral("835"), sheet835(ctx.grid.rows())); });

// --- 8351: one record shown in three parts, chosen by the group index: 0
// the main sheet, 1 and 2 the sub-sheets of the second and third card (not
// offered on system kind 38).  Each row shows and stores its own field; a
// sub-sheet's save leaves the fields of the other parts as they are.  The
// loader writes nothing: a missing record is added by the save.

std::vector<Setting> main8351()
{
    std::vector<Setting> v;
    // Row 1 is field 7: the item text of code + 100, item 150 when unset; an
    // emptied cell stores 50.
    v.push_back({.row = 1, .pos = 7, .kind = Kind::Item, .offset = 100, .max = 99, .unsetWord = false,
                 .unsetFrom = From::Item, .unsetArg = 150, .blankFrom = From::Value, .blankArg = 50});
    for (int r : {2, 3, 4, 5, 9, 16, 17})
        v.push_back({.row = r, .pos = r - 1, .kind = Kind::Item, .offset = 10, .unsetArg = r, .blankArg = r});
    for (int r : {6, 7, 10, 11, 12, 13, 14, 15, 18})
        v.push_back({.row = r, .pos = r - 1, .max = r >= 11 && r <= 13 ? 32767 : 254, .unsetArg = r, .blankArg = r});
    v.push_back({.row = 19, .pos = 19, .kind = Kind::Item, .offset = 30, .unsetArg = 19, .blankArg = 19});
    v.push_back({.row = 20, .pos = 24, .kind = Kind::Flags, .unsetWord = false, .unsetArg = 20, .blankArg = 20});
    v.push_back({.row = 21, .pos = 31, .max = 254, .unsetArg = 21, .blankArg = 21});
    v.push_back({.row = 22, .pos = 36, .kind = Kind::Item, .offset = 10, .unsetArg = 22, .blankArg = 22});
    return v;
}

// A number of the sub-sheets kept in a 16-bit field: unset and blank -32768.
Setting word8351(int row, int pos, int defaultIndex)
{
    return {.row = row, .pos = pos, .max = 32767, .unsetByte = false, .unsetArg = defaultIndex,
            .blankFrom = From::Value, .blankArg = -32768};
}

std::vector<Setting> second8351()
{
    return {
        {.row = 1, .pos = 18, .kind = Kind::Item, .unsetWord = false, .unsetArg = 41, .blankFrom = From::Value,
         .blankArg = 0},
        {.row = 2, .pos = 20, .max = 254, .unsetWord = false, .unsetFrom = From::Value, .unsetArg = 2,
         .blankFrom = From::Value, .blankArg = 2},
        {.row = 3, .pos = 22, .kind = Kind::Fixed, .unsetArg = 30},
        {.row = 4, .pos = 25, .kind = Kind::Flags, .unsetWord = false, .unsetFrom = From::Text,
         .blankFrom = From::Value, .blankArg = 0},
        word8351(5, 27, 45),
        word8351(6, 28, 46),
        {.row = 7, .pos = 32, .kind = Kind::Item, .offset = 10, .unsetWord = false, .unsetArg = 47,
         .blankFrom = From::Value, .blankArg = 1},
        {.row = 8, .pos = 34, .kind = Kind::Fixed, .unsetArg = 11},
    };
}

std::vector<Setting> third8351()
{
    return {
        {.row = 1, .pos = 21, .max = 254, .unsetWord = false, .unsetFrom = From::Value, .unsetArg = 2,
         .blankFrom = From::Value, .blankArg = 2},
        {.row = 2, .pos = 23, .kind = Kind::Fixed, .unsetArg = 30},
        {.row = 3, .pos = 26, .kind = Kind::Flags, .unsetWord = false, .unsetFrom = From::Text,
         .blankFrom = From::Value, .blankArg = 0},
        word8351(4, 29, 64),
        word8351(5, 30, 65),
        {.row = 6, .pos = 33, .kind = Kind::Item, .offset = 10, .unsetWord = false, .unsetArg = 66,
         .blankFrom = From::Value, .blankArg = 1},
        {.row = 7, .pos = 35, .kind = Kind::Fixed, .unsetArg = 11},
    };
}

// The part of the group index; null for any other index.
const SettingSheet *part8351(int16_t group)
{
    static const SettingSheet parts[] = {makeSheet(main8351()), makeSheet(second8351()), makeSheet(third8351())};
    return group >= 0 && group <= 2 ? &parts[group] : nullptr;
}

// Data rows of each part by version, and the first text id of its labels.
int rows8351(int16_t group, int16_t version)
{
    switch (group) {
    case 0: return version < 206 ? 21 : version < 302 ? 22 : 23;
    case 1: return version < 206 ? 7 : 9;
    default: return version < 206 ? 6 : 8;
    }
}

void load8351(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t group = ctx.group();
    if (const SettingSheet *part = part8351(group)) {
        Try([&] { g.setRows(rows8351(group, ctx.state.DbVersion)); });
        Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
        const int labelBase = group == 0 ? 1 : group == 1 ? 40 : 60;
        showLabels(ctx, 8351, [labelBase](int row) { return row + labelBase; });
        LoadOneRecord(ctx, recordSheet(ctx, QStringLiteral("8351"), *part));
        showFixed(ctx, *part);
        if (group == 0) {
            Try([&] { g.setRowHeightMin(0); });
            for (int r : {8, 9, 13, 14, 16, 17, 18, 21})
                if (r < g.rows())
                    Try([&] { g.setRowHeight(r, 0); });
            if (ctx.state.DbVersion >= 302)
                for (int r : {17, 18, 21})
                    if (r < g.rows())
                        Try([&] { g.setRowHeight(r, 350); });
        }
    }
    alignLabels(ctx);
}

// The part on screen edits the one record in place.  A missing record is
// added, with the constants the sub-sheets show in their fixed rows.
void save8351(RangeContext &ctx)
{
    const SettingSheet *part = part8351(ctx.group());
    if (!part)
        return;
    bool missing = false;
    {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8351\""));
        missing = rs->recordCount() == 0;
    }
    SaveOneRecord(ctx, recordSheet(ctx, QStringLiteral("8351"), *part));
    if (missing)
        ctx.program.execute(QStringLiteral("UPDATE \"8351\" SET f22 = ?, f23 = ?, f34 = ?, f35 = ?"), {0, 0, 1, 1});
}

// A setting by the codec of its row.  A display row shows a fixed item text
// and its field takes a constant: emptied, it shows that text again, and no
// other text is kept.
const bool stores8351 = RegisterCellStore(8351, [](RangeContext &ctx, int row, int col,
                                                   const QString &text) -> std::optional<StoreVerdict> {
    const SettingSheet *part = part8351(ctx.group());
    if (!part)
        return std::nullopt;
    for (size_t i = 0; i < part->settings.size(); ++i) {
        if (part->settings[i].kind != Kind::Fixed || part->settings[i].row != row || col != 1)
            continue;
        const QString fixed = ShownText(CellRef{ctx, col}, *part->codecs[i], QVariant());
        if (text.trimmed().isEmpty() || text.trimmed() == fixed.trimmed())
            return StoreVerdict::kept(fixed);
        return StoreVerdict::refuse({StoreFault::NotInList});
    }
    return CheckOneRecordCell(ctx, recordSheet(ctx, QStringLiteral("8351"), *part), row, col, text);
});

const bool rules835 = RegisterProgramRules(835, rules800::Rules835());
// A table without its record gets it at the save: once edited, the rows of
// the part on screen show what they store (the flags 00000000).
const bool rules8351 = RegisterProgramRules(
    8351, sheet::kit::FillGaps({.addedRecordRows = rules800::AddedOneRecord(QStringLiteral("8351"))}, rules800::Rules8351()));

// 8351's hint line stays as its fill set it.
const bool window8351 = sheet::kit::RegisterWindowFacts(8351, {.hintFromFill = true});
// Its fill names the unit of the multiframe counter on the hint line; the
// sheet is never empty.
const bool fill8351 = sheet::kit::RegisterFillFacts(
    8351, {.empty = sheet::kit::FillFacts::Empty::NotChecked, .finished = [](sheet::SheetEnv &env, bool) {
               env.lblInfoText = NumericValue(env.lblIndex2) != 0
                                     ? QStringLiteral(" in [Multiframe Counter] field, X 10ms  ")
                                     : QStringLiteral(" in [Multiframe Counter] field, G723.1: X 30ms, others: X 20ms  ");
               env.lblInfoVisible = true;
           }});

} // namespace

void LoadMmc835(RangeContext &ctx)
{
    if (ctx.mmc() >= 8370 && ctx.mmc() <= 8375) {
        LoadMmc8370(ctx);
        return;
    }
    switch (ctx.mmc()) {
    case 835: load835(ctx); break;
    case 8351: load8351(ctx); break;
    case 836: LoadMmc836(ctx); break;
    case 837: LoadMmc837(ctx); break;
    default: break;
    }
}

void SaveMmc835(RangeContext &ctx)
{
    if (ctx.mmc() >= 8370 && ctx.mmc() <= 8375) {
        SaveMmc8370(ctx);
        return;
    }
    switch (ctx.mmc()) {
    case 835: save835(ctx); break;
    case 8351: save8351(ctx); break;
    case 836: SaveMmc836(ctx); break;
    case 837: SaveMmc837(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
