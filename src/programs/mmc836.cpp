#include "programs/mmc836.h"
#include "programs/mmc835.h"
#include "programs/mmc800_rules.h"

#include "programs/fieldcells.h"
#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"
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
            if (const auto place = sheet::kit::CardPlace(rs->value(0), rs->value(1)))
                out.push_back(*place);
    });
    return out;
}

// The cell of a setting in the column of a card.
FieldCell fieldOf(const Cell836 &cell, int col) { return {col, cell.pos, cell.codec, cell.run}; }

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
            records.insert(key, RecordOf(*rs));
        }
    });
    const auto cards = cards836(ctx);
    alignLabels(ctx, g.fixedRows());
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
            const QString text = ShownFieldCell(ctx, fieldOf(cell, c), *it);
            Try([&] { g.setTextMatrix(cell.row, c, text); });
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
        const QVariantList loaded = existed ? RecordOf(table.rs()) : QVariantList();
        table.editOrAdd(key);
        for (const Cell836 &cell : cells836())
            if (shown(cell))
                StoreFieldCell(ctx, table.rs(), existed, loaded, cell.row, fieldOf(cell, c));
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

const bool rules836 = RegisterProgramRules(836, sheet::kit::FillGaps({.afterEdit = afterEdit836}, rules800::Rules836()));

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

// An item row of the SIP settings of 8361 and 8362: an unset code (Null,
// 255) shows the row's default text, and an emptied cell stores the code of
// that text.
Setting sipItem(int row, int pos, int offset)
{
    return {.row = row, .pos = pos, .kind = Kind::Item, .offset = offset, .unsetWord = false, .unsetArg = row,
            .blankArg = row};
}

OneRecordSheet sheet8361()
{
    static const std::vector<Setting> settings = {
        sipItem(1, 0, 0),  sipItem(2, 1, 5),   sipItem(3, 2, 10),  sipItem(4, 3, 0),
        {.row = 10, .pos = 15, .max = 32767, .unsetByte = false, .unsetFrom = From::Value, .unsetArg = 999,
         .blankFrom = From::Value, .blankArg = -32768},
        sipItem(11, 16, 15), sipItem(12, 17, 20), sipItem(13, 18, 25), sipItem(14, 19, 30),
        {.row = 15, .pos = 20, .max = 254, .unsetWord = false, .unsetFrom = From::Value, .unsetArg = 30,
         .blankFrom = From::Value, .blankArg = 255},
        sipItem(16, 21, 30), sipItem(17, 22, 0),  sipItem(18, 23, 30),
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
    alignLabels(ctx, g.fixedRows());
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

const bool rules8361 = RegisterProgramRules(8361, sheet::kit::FillGaps({.afterEdit = afterEdit8361}, rules800::Rules8361()));
const bool stores8361 = RegisterOneRecordStore(8361, rowsOf8361);

// --- 8362: the settings record (`item` 0) in rows 1 to 18, laid out as the
// exchange's record, one byte per field: item codes, two addresses (fields
// 6-9 and 44-47), texts as runs of character codes (10-43, 48-81, 82-99), a
// 16-bit number over fields 100 and 101 and a number (106).  Rows 19 to 50
// are the four number lists (`item` 1 to 4), eight numbers of 16 characters
// each.  Every record is edited in place: field 1, fields 110 to 129 and the
// list records the sheet does not change stay; a list record is added only
// when one of its rows holds a number.

OneRecordSheet settings8362()
{
    static const std::vector<Setting> settings = {
        sipItem(1, 2, 0),    sipItem(2, 3, 5),    sipItem(3, 4, 10),   sipItem(4, 5, 0),
        sipItem(11, 102, 15), sipItem(12, 103, 20), sipItem(13, 104, 25), sipItem(14, 105, 30),
        {.row = 15, .pos = 106, .max = 254, .unsetWord = false, .unsetArg = 15, .blankFrom = From::Value,
         .blankArg = 255},
        sipItem(16, 107, 30),
        {.row = 17, .pos = 108, .kind = Kind::Item, .offset = 0, .laterOffset = 40, .laterFrom = 305,
         .unsetWord = false, .unsetArg = 17, .blankArg = 17},
        sipItem(18, 109, 30),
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
    showDefaultTexts(ctx);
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
            Try([&] { g.setTextMatrix(r, 1, ShownRun({ctx, 1}, *number8362(), FieldsOf(*it, 2 + 16 * j, 16)).trimmed()); });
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
        const QVariantList loaded = existed ? RecordOf(table.rs()) : QVariantList();
        std::vector<std::pair<int, QVariantList>> values;
        for (const auto &[r, j] : rows) {
            const QVariantList was = FieldsOf(loaded, 2 + 16 * j, 16);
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

const bool rules8362 = RegisterProgramRules(8362, sheet::kit::FillGaps({.afterEdit = afterEdit8361}, rules800::Rules8362()));
const bool stores8362 = RegisterCellStore(8362, store8362);


const bool window836 = sheet::kit::RegisterWindowFacts(836, {.hintLine = rules800::AddressHintLine()});
const bool window8361 = sheet::kit::RegisterWindowFacts(8361, {.hintLine = rules800::AddressHintLine()});
// Their data stand in columns: the sheet is empty without data columns.
const bool fill836 = sheet::kit::RegisterFillFacts(836, {.empty = sheet::kit::FillFacts::Empty::NoDataColumns});
const bool fill8361 = sheet::kit::RegisterFillFacts(8361, {.empty = sheet::kit::FillFacts::Empty::NoDataColumns});
} // namespace

void LoadMmc836(RangeContext &ctx) { load836(ctx); }
void SaveMmc836(RangeContext &ctx) { save836(ctx); }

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
