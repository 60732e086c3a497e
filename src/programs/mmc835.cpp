#include "programs/mmc835.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"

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

namespace {

// --- One record of settings shown one per row, the value in column 1: the
// sheets of 835 and 8351.  Each row shows its own field and stores into it
// only.  A row is an item code (the item text of code + offset), a number or
// eight option flags (bit 7 first), or a fixed item text that is shown and
// never stored.

enum class Kind { Item, Number, Flags, Fixed };

// What an unset field shows, and what an emptied cell stores.
enum class From { Default, Item, Text, Value };

struct Setting {
    int row = 0;
    int pos = 0;                  // the field
    Kind kind = Kind::Number;
    int offset = 0;               // items: the id of code 0 ...
    int laterOffset = -1;         // ... and from version `laterFrom` on this one (-1: none)
    int laterFrom = 0;
    int max = 9;                  // items: the highest code; numbers: the highest value
    bool unsetByte = true;        // 255 is unset (Null always is)
    bool unsetWord = true;        // -32768 is unset
    From unsetFrom = From::Default;
    int unsetArg = 0;             // the default text's index, or the item id shown
    From blankFrom = From::Default;
    int blankArg = 0;             // the default text's index, or the value stored
    int shift = 0;                // numbers: shown this much higher than stored
};

bool isUnset(const Setting &s, const QVariant &v)
{
    return v.isNull() || (s.unsetByte && v.toInt() == 255) || (s.unsetWord && v.toInt() == -32768);
}

// A whole number 0 to `max` typed as digits only; nullopt otherwise.
std::optional<int> digitsValue(const QString &text, int max)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int v = text.toInt();
    return v <= max ? std::optional<int>(v) : std::nullopt;
}

// Exactly eight "0"/"1" characters, bit 7 first; nullopt for anything else.
std::optional<int> flagsValue(const QString &text)
{
    if (text.size() != 8)
        return std::nullopt;
    int v = 0;
    for (QChar c : text) {
        if (c != u'0' && c != u'1')
            return std::nullopt;
        v = 2 * v + (c == u'1' ? 1 : 0);
    }
    return v;
}

QString flagsText(int v)
{
    QString out;
    for (int k = 7; k >= 0; --k)
        out += (v >> k) & 1 ? u'1' : u'0';
    return out;
}

class SettingCodec final : public FieldCodec {
public:
    explicit SettingCodec(const Setting &s) : s_(s) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (s_.kind == Kind::Fixed)
            return ItemCodeText(cell.ctx.items, s_.unsetArg);
        if (isUnset(s_, stored)) {
            switch (s_.unsetFrom) {
            case From::Default: return defaultText(cell, s_.unsetArg);
            case From::Item: return ItemCodeText(cell.ctx.items, s_.unsetArg);
            case From::Value: return QString::number(s_.unsetArg);
            case From::Text: return {};
            }
        }
        switch (s_.kind) {
        case Kind::Item: return ItemCodeText(cell.ctx.items, stored, offset(cell));
        case Kind::Flags: return flagsText(stored.toInt() & 0xff);
        default: return QString::number(stored.toInt() + s_.shift);
        }
    }

    // A blank cell stores the row's blank value: a constant, or its default
    // text read as the row reads a typed text (nothing when there is none or
    // it cannot be read: the field stays).  A typed text that is no item of
    // the row, no number in the field's range or no eight flags keeps the
    // stored value.
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (s_.kind == Kind::Fixed)
            return std::nullopt;
        if (text.isEmpty()) {
            if (s_.blankFrom == From::Value)
                return QVariant(s_.blankArg);
            const QString d = defaultText(cell, s_.blankArg);
            return d.isEmpty() ? std::nullopt : read(cell, d);
        }
        return read(cell, text);
    }

    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        switch (s_.kind) {
        case Kind::Item: return {StoreFault::NotInList};
        case Kind::Number:
            if (digitsValue(text, INT32_MAX / 2) || (text.size() > 5 && digitsValue(text.left(5), 99999)))
                return {StoreFault::Range, s_.shift, s_.max + s_.shift};
            return {};
        default: return {};
        }
    }

private:
    int offset(const CellRef &cell) const
    {
        return s_.laterOffset >= 0 && cell.ctx.state.DbVersion >= s_.laterFrom ? s_.laterOffset : s_.offset;
    }

    static QString defaultText(const CellRef &cell, int index)
    {
        return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(index), 1, 1, false)
                                 : QString();
    }

    std::optional<QVariant> read(const CellRef &cell, const QString &text) const
    {
        switch (s_.kind) {
        case Kind::Item: {
            // The row's items are the ids from its offset up to its highest code.
            const int off = offset(cell);
            if (!cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {text}))
                return std::nullopt;
            const int code = cell.ctx.items->value(1).toInt() - off;
            return code >= 0 && code <= s_.max ? std::optional<QVariant>(code) : std::nullopt;
        }
        case Kind::Flags: {
            const auto v = flagsValue(text);
            return v ? std::optional<QVariant>(*v) : std::nullopt;
        }
        case Kind::Number: {
            const auto v = digitsValue(text, s_.max + s_.shift);
            return v && *v >= s_.shift ? std::optional<QVariant>(*v - s_.shift) : std::nullopt;
        }
        case Kind::Fixed: break;
        }
        return std::nullopt;
    }

    Setting s_;
};

// One codec per setting, made once (the memo of a fill or save tells codecs
// apart by their address).
struct SettingSheet {
    std::vector<Setting> settings;
    std::vector<CodecRef> codecs;
};

SettingSheet makeSheet(std::vector<Setting> settings)
{
    SettingSheet out{std::move(settings), {}};
    for (const Setting &s : out.settings)
        out.codecs.push_back(std::make_shared<SettingCodec>(s));
    return out;
}

// One cell in column 1 for each setting of `sheet`.
void addSettingCells(OneRecordSheet &s, const SettingSheet &sheet, SiteTest onlyWhere = nullptr)
{
    for (size_t i = 0; i < sheet.settings.size(); ++i)
        s.cells.push_back({.row = sheet.settings[i].row, .col = 1, .pos = sheet.settings[i].pos, .codec = sheet.codecs[i],
                           .onlyWhere = onlyWhere});
}

// Only the cells whose rows are data rows of the sheet.
OneRecordSheet onTheGrid(OneRecordSheet s, const RangeContext &ctx)
{
    std::erase_if(s.cells, [&](const RecordCell &c) { return c.row < ctx.grid.fixedRows() || c.row >= ctx.grid.rows(); });
    return s;
}

// The cells of the settings whose rows the sheet has.
OneRecordSheet recordSheet(RangeContext &ctx, const QString &table, const SettingSheet &sheet)
{
    OneRecordSheet s{.table = table};
    for (size_t i = 0; i < sheet.settings.size(); ++i) {
        const Setting &set = sheet.settings[i];
        if (set.row < ctx.grid.rows() && set.kind != Kind::Fixed)
            s.cells.push_back({.row = set.row, .col = 1, .pos = set.pos, .codec = sheet.codecs[i]});
    }
    return s;
}

// The fixed rows show their item text whatever the record holds.
void showFixed(RangeContext &ctx, const SettingSheet &sheet)
{
    for (size_t i = 0; i < sheet.settings.size(); ++i) {
        const Setting &set = sheet.settings[i];
        if (set.kind == Kind::Fixed && set.row < ctx.grid.rows())
            ShowCell(ctx, set.row, 1, *sheet.codecs[i], QVariant());
    }
}

void alignLabels(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] {
        g.select(1, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
}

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
        std::unique_ptr<db::Recordset> texts;
        Try([&] {
            texts = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {8351});
        });
        const int labelBase = group == 0 ? 1 : group == 1 ? 40 : 60;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            Try([&] {
                g.setTextMatrix(r, 0, texts ? sheet::GetHeaderText(*texts, static_cast<int16_t>(r + labelBase)) : QString());
            });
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

const bool stores8351 = RegisterOneRecordStore(8351, [](RangeContext &ctx) {
    const SettingSheet *part = part8351(ctx.group());
    return part ? recordSheet(ctx, QStringLiteral("8351"), *part) : OneRecordSheet{};
});

// --- 836: one column per card, one row per setting; rows 0 and 1 show the
// card's cabinet and slot (from 1).  The cards are those of the card map's
// kinds for the system kind, or on other kinds the records of the table.
// Each column edits its card's record in place: fields 18 and 19, and the
// records of cards the sheet does not show, stay.

struct Cell836 {
    int row;
    int pos;
    CodecRef codec;                  // a field, or
    RunCodecRef run;                 // a run of fields (an address)
    QString notStored;               // what a card without a record shows: an item id, or empty
    bool fromVersion108 = false;     // filled from a record from version 108 on
};

// A code shown as the item text of code + offset, an unset code as that of
// code 0.  An emptied cell stores `blank` (code 0 where that is no negative
// code, else the unset value).
CodecRef code836(int offset, const QVariant &blank)
{
    return ItemCode({.offset = offset, .unsetShows = 0, .blank = blank});
}

const std::vector<Cell836> &cells836()
{
    static const RunCodecRef address = DottedAddress(QVariant());
    static const std::vector<Cell836> cells = {
        {2, 2, code836(0, 0), nullptr, QStringLiteral("0")},
        {3, 3, code836(2, 255), nullptr, QStringLiteral("2")},
        {4, 4, nullptr, address, {}},
        {5, 8, ShownTrimmed(FreeText(16)), nullptr, {}},
        {6, 9, ShownTrimmed(FreeText(16)), nullptr, {}},
        {7, 10, ShownTrimmed(FreeText(16)), nullptr, {}},
        {8, 11, r420::Number({.unset = {-32768}, .blank = -32768, .lo = 0, .hi = 32767}), nullptr, {}},
        {9, 12, nullptr, address, {}},
        {10, 16, code836(4, 255), nullptr, QStringLiteral("4")},
        {11, 17, code836(6, 255), nullptr, QStringLiteral("6")},
        {12, 20, code836(0, 0), nullptr, QStringLiteral("0"), true},
        {13, 21, code836(0, 0), nullptr, QStringLiteral("0"), true},
    };
    return cells;
}

QString notStored836(RangeContext &ctx, const Cell836 &c)
{
    return c.notStored.isEmpty() ? QString() : ItemCodeText(ctx.items, c.notStored.toInt());
}

// The cabinet and slot of each card, in the order the query gives them.
std::vector<std::pair<int, int>> cards836(RangeContext &ctx)
{
    std::vector<std::pair<int, int>> out;
    Try([&] {
        const int k = ctx.state.SystemKind;
        std::unique_ptr<db::Recordset> rs;
        if (k >= 9 && k <= 16)
            rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"999\" WHERE card_id = ? OR card_id = ?"),
                                           {31, 32});
        else if ((k >= 1 && k <= 8) || (k >= 30 && k <= 37))
            rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"999\" WHERE card_id = ? OR card_id = ?"),
                                           {31, 46});
        else
            rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"836\""));
        for (; !rs->eof(); rs->moveNext())
            out.push_back({rs->value(0).toInt(), rs->value(1).toInt()});
    });
    return out;
}

QVariantList fieldRun(const QVariantList &record, int pos, int width)
{
    QVariantList v;
    for (int i = pos; i < pos + width; ++i)
        v << (i < record.size() ? record[i] : QVariant());
    return v;
}

void load836(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<QString, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"836\""));
        for (; !rs->eof(); rs->moveNext()) {
            const QString key = rs->value(0).toString() + u'/' + rs->value(1).toString();
            if (records.contains(key))
                continue;   // the first record of a card is its record
            QVariantList f;
            for (int i = 0; i < rs->fieldCount(); ++i)
                f << rs->value(i);
            records.insert(key, f);
        }
    });
    const auto cards = cards836(ctx);
    Try([&] {
        g.select(g.fixedRows(), 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    if (!cards.empty())
        Try([&] { g.setCols(static_cast<int>(cards.size()) + 1); });
    for (int c = g.fixedCols(); c < g.cols() && c - g.fixedCols() < static_cast<int>(cards.size()); ++c) {
        const int cabinet = cards[c - g.fixedCols()].first;
        const int slot = cards[c - g.fixedCols()].second;
        Try([&] { g.setColWidth(c, 2000); });
        Try([&] { g.setColAlignment(c, grid::Align::CenterCenter); });
        Try([&] { g.setTextMatrix(0, c, QString::number(cabinet + 1)); });
        Try([&] { g.setTextMatrix(1, c, QString::number(slot + 1)); });
        const auto it = records.constFind(QString::number(cabinet) + u'/' + QString::number(slot));
        for (const Cell836 &cell : cells836()) {
            if (cell.row >= g.rows())
                continue;
            if (it == records.constEnd()) {
                Try([&] { g.setTextMatrix(cell.row, c, notStored836(ctx, cell)); });
                continue;
            }
            if (cell.fromVersion108 && ctx.state.DbVersion <= 107)
                continue;
            if (cell.run)
                Try([&] {
                    g.setTextMatrix(cell.row, c, ShownRun({ctx, c}, *cell.run, fieldRun(*it, cell.pos, cell.run->width())));
                });
            else
                ShowCell(ctx, cell.row, c, *cell.codec, cell.pos < it->size() ? it->at(cell.pos) : QVariant());
        }
    }
    Try([&] { g.setRowHeightMin(0); });
    if (ctx.state.DbVersion > 120 && g.rows() > 8)
        Try([&] { g.setRowHeight(8, 0); });
    for (int r : {9, 10, 11})
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
    Try([&] { g.setMergeRow(0, true); });
}

// A number of rows 0 and 1 (from 1) as the stored number (from 0); nullopt
// for a cell that holds none.
std::optional<int> placeOf(const grid::SheetGrid &g, int row, int col)
{
    const auto v = digitsValue(g.textMatrix(row, col).trimmed(), 256);
    return v && *v >= 1 ? std::optional<int>(*v - 1) : std::nullopt;
}

void save836(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("836"), {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        const auto cabinet = placeOf(g, 0, c), slot = placeOf(g, 1, c);
        if (!cabinet || !slot)
            continue;
        const QVariantList key{*cabinet, *slot};
        const bool existed = table.seek(key);
        const auto shown = [&](const Cell836 &cell) { return cell.row < g.rows(); };
        if (!existed) {
            // A card without a record gains one only when a cell no longer
            // shows what such a card shows.
            bool changed = false;
            for (const Cell836 &cell : cells836())
                changed = changed || (shown(cell) && g.textMatrix(cell.row, c).trimmed() != notStored836(ctx, cell).trimmed());
            if (!changed)
                continue;
        }
        QVariantList loaded;
        if (existed)
            for (int i = 0; i < table.rs().fieldCount(); ++i)
                loaded << table.rs().value(i);
        table.editOrAdd(key);
        for (const Cell836 &cell : cells836()) {
            if (!shown(cell))
                continue;
            if (cell.run) {
                const QVariantList was = fieldRun(loaded, cell.pos, cell.run->width());
                if (const auto v = RunValues(ctx, cell.row, c, *cell.run, existed ? &was : nullptr))
                    for (int i = 0; i < cell.run->width(); ++i)
                        table.rs().setValue(cell.pos + i, v->value(i));
            } else {
                StoreCell(ctx, table.rs(), existed, cell.pos, cell.row, c, *cell.codec);
            }
        }
        table.update();
    }
}

// Rows 4 and 9 take an address as twelve digits, rows 5 to 7 at most 16
// characters and row 8 at most 3 (longer texts are offered to be cut).
bool afterEdit836(sheet::EditContext &ctx, int row, int col)
{
    const QString raw = sheet::edit::RawCell(ctx, row, col);
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;   // the cleared-cell rules
    if (row == 4 || row == 9)
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    else if (row >= 5 && row <= 7)
        sheet::AskCutToMaxLen(ctx, raw, 16, row, col, sheet::BracketedLimit(16));
    else if (row == 8)
        sheet::AskCutToMaxLen(ctx, raw, 3, row, col, sheet::BracketedLimit(3));
    return true;
}

const bool rules836 = RegisterProgramRules(836, rules800::Rules(836, {.afterEdit = afterEdit836}));
const bool rules835 = RegisterProgramRules(835, rules800::Rules(835));
const bool rules8351 = RegisterProgramRules(8351, rules800::Rules(8351));

// A card's setting through the codec of its row.
std::optional<StoreVerdict> store836(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col < ctx.grid.fixedCols())
        return std::nullopt;
    for (const Cell836 &cell : cells836())
        if (cell.row == row)
            return CheckTextAt(ctx, col, QStringLiteral("836"), cell.pos, cell.codec.get(), cell.run.get(), text);
    return std::nullopt;
}

const bool stores836 = RegisterCellStore(836, store836);

// --- 8361: one record of SIP settings, sheet row r showing its item in
// column 1 (rows 2, 3 and 13 hidden).  Item rows show the item text of code
// + offset, an unset code (Null, 255) the row's default text; rows 5 and 7
// are addresses, 6, 8 and 9 texts, 10 a 16-bit number (unset shows "999")
// and 15 a number (unset shows "30").  The record is edited in place: fields
// 24 to 43, which the sheet does not show, stay.

Setting item8361(int row, int pos, int offset)
{
    return {.row = row, .pos = pos, .kind = Kind::Item, .offset = offset, .unsetWord = false, .unsetArg = row,
            .blankArg = row};
}

OneRecordSheet sheet8361()
{
    static const std::vector<Setting> settings = {
        item8361(1, 0, 0),  item8361(2, 1, 5),   item8361(3, 2, 10),  item8361(4, 3, 0),
        {.row = 10, .pos = 15, .max = 32767, .unsetByte = false, .unsetFrom = From::Value, .unsetArg = 999,
         .blankFrom = From::Value, .blankArg = -32768},
        item8361(11, 16, 15), item8361(12, 17, 20), item8361(13, 18, 25), item8361(14, 19, 30),
        {.row = 15, .pos = 20, .max = 254, .unsetWord = false, .unsetFrom = From::Value, .unsetArg = 30,
         .blankFrom = From::Value, .blankArg = 255},
        item8361(16, 21, 30), item8361(17, 22, 0),  item8361(18, 23, 30),
    };
    static const SettingSheet sheet = makeSheet(settings);
    static const RunCodecRef address = DottedAddress(QVariant());
    static const CodecRef text34 = ShownTrimmed(TextOrNull(34));
    static const CodecRef text18 = ShownTrimmed(TextOrNull(18));
    OneRecordSheet s{.table = QStringLiteral("8361")};
    addSettingCells(s, sheet);
    s.cells.push_back({.row = 5, .col = 1, .pos = 4, .run = address});
    s.cells.push_back({.row = 6, .col = 1, .pos = 8, .codec = text34});
    s.cells.push_back({.row = 7, .col = 1, .pos = 9, .run = address});
    s.cells.push_back({.row = 8, .col = 1, .pos = 13, .codec = text34});
    s.cells.push_back({.row = 9, .col = 1, .pos = 14, .codec = text18});
    return s;
}

// The rows of the sheet that stand for an item (1 to 18).
OneRecordSheet rowsOf8361(RangeContext &ctx)
{
    return onTheGrid(sheet8361(), ctx);
}

void load8361(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] {
        g.select(g.fixedRows(), 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    LoadOneRecord(ctx, rowsOf8361(ctx));
    Try([&] { g.setRowHeightMin(0); });
    for (int r : {2, 3, 13})
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
}

// Rows 5 and 7 take an address: a text of twelve characters or more must be
// twelve digits (shown dotted); a shorter one (a dotted address) stands as
// typed, and the save stores it when it is a whole address.
bool afterEdit8361(sheet::EditContext &ctx, int row, int col)
{
    if (row != 5 && row != 7)
        return false;   // the layout's rules
    if (sheet::edit::Cell(ctx, row, col).isEmpty())
        return false;   // the cleared-cell rules
    if (sheet::edit::RawCell(ctx, row, col).size() >= 12)
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    return true;
}

const bool rules8361 = RegisterProgramRules(8361, rules800::Rules(8361, {.afterEdit = afterEdit8361}));
const bool stores8361 = RegisterOneRecordStore(8361, rowsOf8361);

// --- 8362: the settings record (`item` 0) in rows 1 to 18, laid out as the
// exchange's record, one byte per field: item codes, two addresses (fields
// 6-9 and 44-47), texts as runs of character codes (10-43, 48-81, 82-99), a
// 16-bit number over fields 100 and 101 and a number (106).  Rows 19 to 50
// are the four number lists (`item` 1 to 4), eight numbers of 16 characters
// each.  Every record is edited in place: field 1, fields 110 to 129 and the
// list records the sheet does not change stay; a list record is added only
// when one of its rows holds a number.

// The text of a run without its spaces (and code 255), as row 9 shows it;
// stored as typed.
class SpacesDropped final : public RunCodec {
public:
    explicit SpacesDropped(RunCodecRef inner) : inner_(std::move(inner)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &stored) const override
    {
        QVariantList kept;
        for (const QVariant &v : stored) {
            if (v.isNull() || v.toInt() == 0)
                break;
            if (v.toInt() != 32 && v.toInt() != 255)
                kept << v;
        }
        return inner_->show(cell, kept);
    }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    // Whether show() gives back what the text stores: a blank (or code 255)
    // inside it is stored as typed but dropped when the field is shown.
    static bool showsAsTyped(const QString &text)
    {
        return !text.trimmed().contains(u' ') && !text.contains(QChar(0xFF));
    }
    bool fits(db::FieldType type) const override { return inner_->fits(type); }

private:
    RunCodecRef inner_;
};

// The verdict on a typed text in a cell of `sheet`: a text a packed run
// would show otherwise once saved (a blank inside it) is refused when it is
// typed; the saver still stores whatever text the sheet holds.
std::optional<StoreVerdict> checkPackedCell(RangeContext &ctx, const OneRecordSheet &sheet, int row, int col,
                                            const QString &text)
{
    for (const RecordCell &c : sheet.cells)
        if (c.row == row && c.col == col && dynamic_cast<const SpacesDropped *>(c.run.get())
            && (!c.onlyWhere || c.onlyWhere(ctx)) && !SpacesDropped::showsAsTyped(text))
            return StoreVerdict::refuse({});
    return CheckOneRecordCell(ctx, sheet, row, col, text);
}

Setting item8362(int row, int pos, int offset)
{
    return {.row = row, .pos = pos, .kind = Kind::Item, .offset = offset, .unsetWord = false, .unsetArg = row,
            .blankArg = row};
}

OneRecordSheet settings8362()
{
    static const std::vector<Setting> settings = {
        item8362(1, 2, 0),    item8362(2, 3, 5),    item8362(3, 4, 10),   item8362(4, 5, 0),
        item8362(11, 102, 15), item8362(12, 103, 20), item8362(13, 104, 25), item8362(14, 105, 30),
        {.row = 15, .pos = 106, .max = 254, .unsetWord = false, .unsetArg = 15, .blankFrom = From::Value,
         .blankArg = 255},
        item8362(16, 107, 30),
        {.row = 17, .pos = 108, .kind = Kind::Item, .offset = 0, .laterOffset = 40, .laterFrom = 305,
         .unsetWord = false, .unsetArg = 17, .blankArg = 17},
        item8362(18, 109, 30),
    };
    static const SettingSheet sheet = makeSheet(settings);
    static const RunCodecRef address = DottedAddress(QVariant());
    static const RunCodecRef text34 = CharacterRun(34);
    static const RunCodecRef text18 = std::make_shared<SpacesDropped>(CharacterRun(18));
    static const RunCodecRef number = UnsignedBytes(2, 255);
    OneRecordSheet s{.table = QStringLiteral("8362"), .by = RecordBy::FixedKey, .keyField = QStringLiteral("item"),
                     .fixedKey = 0};
    addSettingCells(s, sheet);
    s.cells.push_back({.row = 5, .col = 1, .pos = 6, .run = address});
    s.cells.push_back({.row = 6, .col = 1, .pos = 10, .run = text34});
    s.cells.push_back({.row = 7, .col = 1, .pos = 44, .run = address});
    s.cells.push_back({.row = 8, .col = 1, .pos = 48, .run = text34});
    s.cells.push_back({.row = 9, .col = 1, .pos = 82, .run = text18});
    s.cells.push_back({.row = 10, .col = 1, .pos = 100, .run = number});
    return s;
}

OneRecordSheet rowsOf8362(RangeContext &ctx)
{
    return onTheGrid(settings8362(), ctx);
}

constexpr int kFirstListRow8362 = 19;

const RunCodecRef &number8362()
{
    static const RunCodecRef codec = CharacterRun(16);
    return codec;
}

// The rows of list n (1-4) that the sheet has, with their numbers j (0-7).
std::vector<std::pair<int, int>> listRows8362(const grid::SheetGrid &g, int n)
{
    std::vector<std::pair<int, int>> out;
    for (int j = 0; j < 8; ++j) {
        const int r = kFirstListRow8362 + 8 * (n - 1) + j;
        if (r >= g.fixedRows() && r < g.rows())
            out.push_back({r, j});
    }
    return out;
}

void load8362(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    alignLabels(ctx);
    // Every row first shows its default text; the records then fill theirs.
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] {
            g.setTextMatrix(r, 1, ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(r), 1, 1, false)
                                               : QString());
        });
    bool settings = false;
    Try([&] {
        settings = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8362\" WHERE item = ?"), {0})->recordCount() > 0;
    });
    if (settings)
        LoadOneRecord(ctx, rowsOf8362(ctx));
    Try([&] { g.setRowHeightMin(0); });
    for (int r : {2, 3, 13})
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
    QHash<int, QVariantList> lists;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8362\""));
        lists = RowsByKey(*rs);
    });
    for (int n = 1; n <= 4; ++n) {
        const auto it = lists.constFind(n);
        if (it == lists.constEnd())
            continue;   // the list's rows keep their default texts
        for (const auto &row : listRows8362(g, n)) {
            const int r = row.first;
            const int j = row.second;
            Try([&] { g.setTextMatrix(r, 1, ShownRun({ctx, 1}, *number8362(), fieldRun(*it, 2 + 16 * j, 16)).trimmed()); });
        }
    }
}

void save8362(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    SaveOneRecord(ctx, rowsOf8362(ctx));
    KeyedTable table(ctx.program, QStringLiteral("8362"), {QStringLiteral("item")});
    for (int n = 1; n <= 4; ++n) {
        const auto rows = listRows8362(g, n);
        const bool existed = table.seek({n});
        if (!existed && std::all_of(rows.begin(), rows.end(), [&](const auto &rj) {
                return g.textMatrix(rj.first, 1).trimmed().isEmpty();
            }))
            continue;
        QVariantList loaded;
        if (existed)
            for (int i = 0; i < table.rs().fieldCount(); ++i)
                loaded << table.rs().value(i);
        std::vector<std::pair<int, QVariantList>> values;
        for (const auto &[r, j] : rows) {
            const QVariantList was = fieldRun(loaded, 2 + 16 * j, 16);
            if (auto v = RunValues(ctx, r, 1, *number8362(), existed ? &was : nullptr))
                values.push_back({2 + 16 * j, *v});
        }
        if (existed && values.empty())
            continue;
        table.editOrAdd({n});
        for (const auto &[pos, v] : values)
            for (int i = 0; i < 16; ++i)
                table.rs().setValue(pos + i, v.value(i));
        table.update();
    }
}

// Rows 5 and 7 take an address as twelve digits.
// The settings rows through their codecs; the list rows as runs of one byte
// per character.
std::optional<StoreVerdict> store8362(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col == 1 && row >= kFirstListRow8362 && row < kFirstListRow8362 + 32)
        return CheckTextAt(ctx, col, QStringLiteral("8362"), 2 + 16 * ((row - kFirstListRow8362) % 8), nullptr,
                           number8362().get(), text);
    return checkPackedCell(ctx, rowsOf8362(ctx), row, col, text);
}

const bool rules8362 = RegisterProgramRules(8362, rules800::Rules(8362, {.afterEdit = afterEdit8361}));
const bool stores8362 = RegisterCellStore(8362, store8362);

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
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] {
            g.setTextMatrix(r, 1, ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(r), 1, 1, false)
                                               : QString());
        });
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

const bool rules837 = RegisterProgramRules(837, rules800::Rules(837, {.afterEdit = afterEdit837}));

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
    std::unique_ptr<db::Recordset> texts;
    Try([&] {
        texts = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {ctx.mmc()});
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int id = labelOf8370(group, r);
        Try([&] {
            g.setTextMatrix(r, 0, id >= 0 && texts ? sheet::GetHeaderText(*texts, static_cast<int16_t>(id)) : QString());
        });
    }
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

const bool rules8370 = RegisterProgramRules(8370, rules800::Rules(8370, {.afterEdit = afterEdit8370}));
const bool rules8372 = RegisterProgramRules(8372, rules800::Rules(8372, {.afterEdit = afterEdit8372}));

} // namespace

void LoadMmc835(RangeContext &ctx)
{
    if (ctx.mmc() >= 8370 && ctx.mmc() <= 8375) {
        load8370(ctx);
        return;
    }
    switch (ctx.mmc()) {
    case 835: load835(ctx); break;
    case 8351: load8351(ctx); break;
    case 836: load836(ctx); break;
    case 837: load837(ctx); break;
    default: break;
    }
}

void SaveMmc835(RangeContext &ctx)
{
    if (ctx.mmc() >= 8370 && ctx.mmc() <= 8375) {
        save8370(ctx);
        return;
    }
    switch (ctx.mmc()) {
    case 835: save835(ctx); break;
    case 8351: save8351(ctx); break;
    case 836: save836(ctx); break;
    case 837: save837(ctx); break;
    default: break;
    }
}

void SetDataOfMmc_8361(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 8361: load8361(ctx); break;
    case 8362: load8362(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_8361(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 8361: SaveOneRecord(ctx, rowsOf8361(ctx)); break;
    case 8362: save8362(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
