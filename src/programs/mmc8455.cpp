#include "programs/mmc840.h"

#include "programs/fieldcells.h"
#include "programs/mmc840_codecs.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "programs/mmc800_rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "platform/dialogs/dialogs.h"
#include "core/storednumber.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace dravin::programs {

using namespace range840;
using sheet::kit::KeyedTable;
using sheet::kit::Try;

namespace {

// --- 8455: the wireless LAN, SIP and YOZ station settings, one per row in
// column 2; the group selector chooses the page: 0 WLAN (records (0, 0) and
// (0, 1)), 1 SIP (record (0, 2)), 2 and up the station group - 2 of the
// current station set (item_no 1 for YOZ type 1, else 2).

constexpr int kCol8455 = 2;

// The station-wide code the WLAN page showed when it was last filled; a save
// copies a changed code into every station record.
uint8_t LoadedStationCode = 0;

// A 16-bit value over two byte fields, high byte first, Null as 0; a blank
// cell stores the number of its row's default text.
class DefaultPair final : public RunCodec {
public:
    explicit DefaultPair(int row) : row_(row) {}
    int width() const override { return 2; }
    QString show(const CellRef &cell, const QVariantList &v) const override { return pair_.show(cell, v); }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.isEmpty() ? defaultText(cell.ctx, row_).trimmed() : text;
        if (t.isEmpty())
            return std::nullopt;
        return pair_.store(cell, t);
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }

private:
    int row_;
    BytePair pair_{255, false};
};

// Rows 24-27: from version 301 any code shows item 38 (none: item 40); below,
// a Null shows the row's default text, 255 item 40, a code item code + 20.
// Blank or the text of item 40 stores 255.
class Rate8455 final : public FieldCodec {
public:
    explicit Rate8455(int row) : row_(row), item_(std::make_shared<BlockItem>(20, 19, 20, 255)) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (cell.ctx.state.DbVersion >= 301)
            return sheet::kit::ItemCodeText(cell.ctx.items, unsetByte(stored) ? 40 : 38);
        if (stored.isNull())
            return defaultText(cell.ctx, row_);
        return StoredNumber(stored) == 255 ? sheet::kit::ItemCodeText(cell.ctx.items, 40)
                                           : sheet::kit::ItemCodeText(cell.ctx.items, stored, 20);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty() || text == sheet::kit::ItemCodeText(cell.ctx.items, 40))
            return QVariant(255);
        return item_->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    int row_;
    CodecRef item_;
};

// Row 33: a number 0-99; Null or 100 and more show 0; blank, and a number of
// 100 or more, store 0.
class Number8455 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return stored.isNull() || stored.toInt() >= 100 ? QStringLiteral("0") : QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto n = typedWhole(text, 255);
        if (!n)
            return std::nullopt;
        return QVariant(*n >= 100 ? 0 : int(*n));
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
};

// Row 126: a number 1-15; Null, 0 and above 15 show language text 10000
// (none).  Blank or that text store 0.
class Count8455 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 0 || stored.toInt() > 15)
            return app::GetLangText(10000);
        return QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty() || text == app::GetLangText(10000))
            return QVariant(0);
        const auto n = typedWhole(text, 255);
        return n ? std::optional<QVariant>(int(*n)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
};

using Cells8455 = std::vector<sheet::kit::RecordCell>;

const Cells8455 &wlan0Cells()
{
    static const Cells8455 c = [] {
        const RunCodecRef address = sheet::kit::DottedAddress(QVariant());
        const CodecRef onOff = std::make_shared<BlockItem>(0, 1, 0, 0);
        Cells8455 v{{.row = 1, .col = kCol8455, .pos = 2, .run = charText(6)},
                    {.row = 2, .col = kCol8455, .pos = 8, .run = charText(5)},
                    {.row = 3, .col = kCol8455, .pos = 13, .codec = onOff},
                    {.row = 4, .col = kCol8455, .pos = 14, .run = charText(16)},
                    {.row = 5, .col = kCol8455, .pos = 30, .run = address},
                    {.row = 6, .col = kCol8455, .pos = 34, .run = address},
                    {.row = 7, .col = kCol8455, .pos = 38, .run = std::make_shared<ShownOnlyRun>(charText(8))},
                    {.row = 28, .col = kCol8455, .pos = 52, .run = address},
                    {.row = 30, .col = kCol8455, .pos = 57, .codec = std::make_shared<BlockItem>(60, 4, 0, 0)},
                    {.row = 32, .col = kCol8455, .pos = 58, .codec = onOff},
                    {.row = 33, .col = kCol8455, .pos = 59, .codec = std::make_shared<Number8455>()}};
        for (int r = 24; r <= 27; ++r)
            v.push_back({.row = r, .col = kCol8455, .pos = r + 24, .codec = std::make_shared<Rate8455>(r)});
        return v;
    }();
    return c;
}

// The reserved name of row 31, shown only: the filler 255 that a new record
// holds there (the save writes nothing else into it) is no character, as
// 255 is no value anywhere in the table.
class FillerSkipped final : public sheet::kit::RunCodec {
public:
    explicit FillerSkipped(sheet::kit::RunCodecRef inner) : inner_(std::move(inner)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &stored) const override
    {
        QVariantList kept;
        for (const QVariant &v : stored)
            if (v.isNull() || v.toInt() != 255)
                kept << v;
        return inner_->show(cell, kept);
    }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType t) const override { return inner_->fits(t); }

private:
    sheet::kit::RunCodecRef inner_;
};

const Cells8455 &wlan1Cells()
{
    static const Cells8455 c = [] {
        const CodecRef onOff = std::make_shared<BlockItem>(0, 1, 0, 0);
        Cells8455 v{{.row = 41, .col = kCol8455, .pos = 2, .run = sheet::kit::DottedAddress(QVariant())},
                    {.row = 42, .col = kCol8455, .pos = 6, .run = charText(12)},
                    {.row = 51, .col = kCol8455, .pos = 34, .codec = onOff},
                    {.row = 52, .col = kCol8455, .pos = 35, .codec = onOff},
                    {.row = 31, .col = kCol8455, .pos = 42,
                     .run = std::make_shared<ShownOnlyRun>(std::make_shared<FillerSkipped>(charText(16)))}};
        for (int r = 43; r <= 50; ++r)
            v.push_back({.row = r, .col = kCol8455, .pos = 18 + 2 * (r - 43), .run = std::make_shared<DefaultPair>(r)});
        return v;
    }();
    return c;
}

const Cells8455 &sipCells()
{
    static const Cells8455 c = [] {
        Cells8455 v;
        for (int r = 81; r <= 89; ++r)
            v.push_back({.row = r, .col = kCol8455, .pos = 2 + 2 * (r - 81), .run = std::make_shared<DefaultPair>(r)});
        return v;
    }();
    return c;
}

const Cells8455 &stationCells()
{
    static const Cells8455 c = [] {
        const RunCodecRef address = sheet::kit::DottedAddress(0);
        return Cells8455{{.row = 121, .col = kCol8455, .pos = 2, .run = address},
                         {.row = 122, .col = kCol8455, .pos = 6, .run = address},
                         {.row = 123, .col = kCol8455, .pos = 10, .run = address},
                         {.row = 124, .col = kCol8455, .pos = 14, .run = sheet::kit::HardwareAddress(255)},
                         {.row = 125, .col = kCol8455, .pos = 20, .run = charText(20)},
                         {.row = 126, .col = kCol8455, .pos = 40, .codec = std::make_shared<Count8455>()},
                         {.row = 127, .col = kCol8455, .pos = 41, .codec = std::make_shared<BlockItem>(60, 4, 0, 0)},
                         {.row = 128, .col = kCol8455, .pos = 42, .codec = std::make_shared<RangedItem>(71, 0, 10, 0, 0)},
                         {.row = 129, .col = kCol8455, .pos = 43, .codec = std::make_shared<RangedItem>(100, 1, 95, 48, 48)},
                         {.row = 131, .col = kCol8455, .pos = 44, .run = charText(11), .onlyWhere = from306}};
    }();
    return c;
}

bool cellApplies8455(const RangeContext &ctx, const sheet::kit::RecordCell &c)
{
    return (!c.onlyWhere || c.onlyWhere(ctx)) && c.row < ctx.grid.rows();
}

// What a cell shows: from the record, or the row's default text when the
// record is missing.
QString shown8455(RangeContext &ctx, const sheet::kit::RecordCell &c, const QVariantList *record,
                  sheet::kit::CodecMemo &memo)
{
    if (!record)
        return defaultText(ctx, c.row);
    const QString text = shownAt(ctx, c.col, c.pos, c.codec.get(), c.run.get(), record, memo);
    return c.run ? text.trimmed() : text;
}

void show8455(RangeContext &ctx, const Cells8455 &cells, const QVariantList *record)
{
    sheet::kit::CodecMemo memo;
    for (const auto &c : cells)
        if (cellApplies8455(ctx, c)) {
            const QString text = shown8455(ctx, c, record, memo);
            Try([&] { ctx.grid.setTextMatrix(c.row, c.col, text); });
        }
}

// The writes of a record's cells: (position, values); a cell still showing
// what was loaded writes nothing, a text its codec cannot read keeps the
// fields.
std::vector<std::pair<int, QVariantList>> writes8455(RangeContext &ctx, const Cells8455 &cells, KeyedTable &t,
                                                     bool existed)
{
    std::vector<std::pair<int, QVariantList>> out;
    sheet::kit::CodecMemo memo;
    for (const auto &c : cells) {
        if (!cellApplies8455(ctx, c))
            continue;
        const int width = c.run ? c.run->width() : 1;
        if (c.pos + width > t.rs().fieldCount())
            continue;
        if (const auto v = cellWrite(ctx, t.rs(), existed, c.row, c.col, c.pos, c.codec.get(), c.run.get(), memo))
            out.emplace_back(c.pos, *v);
    }
    return out;
}

// Rows 9-14 of the WLAN page (below): the number set.
constexpr int kFirstSetRow8455 = 9;
constexpr int kSetRows8455 = 6;

// What a row of the number set shows for a missing record: its default
// text, or 0 (the number of a row left over) when it has none, which is
// what the record the save adds holds.
QString missingSetText8455(RangeContext &ctx, int row)
{
    const QString d = defaultText(ctx, row).trimmed();
    return d.isEmpty() ? QStringLiteral("0") : d;
}

bool setRow8455(int row) { return row >= kFirstSetRow8455 && row < kFirstSetRow8455 + kSetRows8455; }

// Whether every cell of a missing record's rows still shows the default.
bool untouched8455(RangeContext &ctx, const Cells8455 &cells, const std::vector<int> &moreRows = {})
{
    sheet::kit::CodecMemo memo;
    for (const auto &c : cells)
        if (cellApplies8455(ctx, c) && ctx.grid.textMatrix(c.row, c.col).trimmed() != shown8455(ctx, c, nullptr, memo).trimmed())
            return false;
    for (int r : moreRows)
        if (r < ctx.grid.rows() &&
            ctx.grid.textMatrix(r, kCol8455).trimmed() != (setRow8455(r) ? missingSetText8455(ctx, r) : defaultText(ctx, r).trimmed()))
            return false;
    return true;
}

// Rows 9-14 of the WLAN page: the numbers 1-15 of the flag word of fields
// 46 (numbers 0-7, number n bit 7 - n) and 47 (8-15, bit 15 - n), in
// ascending order, the rows left over showing 0.

int setWord8455(const QVariant &high, const QVariant &low)
{
    return (high.isNull() ? 0 : high.toInt() & 0xFF) * 256 + (low.isNull() ? 0 : low.toInt() & 0xFF);
}

std::vector<int> listed8455(int word) { return listedNumbers(word, 15, kSetRows8455); }

void showSet8455(RangeContext &ctx, const QVariantList *record)
{
    if (!record) {
        for (int i = 0; i < kSetRows8455; ++i)
            Try([&] { ctx.grid.setTextMatrix(kFirstSetRow8455 + i, kCol8455, missingSetText8455(ctx, kFirstSetRow8455 + i)); });
        return;
    }
    const auto numbers = listed8455(setWord8455(record->value(46), record->value(47)));
    for (int i = 0; i < kSetRows8455; ++i)
        Try([&] {
            ctx.grid.setTextMatrix(kFirstSetRow8455 + i, kCol8455,
                                   i < static_cast<int>(numbers.size()) ? QString::number(numbers[size_t(i)])
                                                                        : QStringLiteral("0"));
        });
}

// The new word of the rows, or nullopt to keep the fields (rows as loaded, or
// a row that holds no number 0-15).  Rows the user changed store the set
// they show: numbers after the sixth, which no row shows, would otherwise
// move up into the rows on reopen.  Number 0, never listed, stays.
std::optional<int> setWordOfRows8455(RangeContext &ctx, int word)
{
    const auto shown = listed8455(word);
    bool changed = false;
    int bits = 0;
    for (int i = 0; i < kSetRows8455; ++i) {
        const QString text = ctx.grid.textMatrix(kFirstSetRow8455 + i, kCol8455).trimmed();
        const QString was = i < static_cast<int>(shown.size()) ? QString::number(shown[size_t(i)]) : QStringLiteral("0");
        changed = changed || text != was;
        if (text.isEmpty())
            continue;
        const auto n = typedWhole(text, 15);
        if (!n)
            return std::nullopt;
        if (*n > 0)
            bits |= 1 << (15 - int(*n));
    }
    if (!changed)
        return std::nullopt;
    return (word & ~bitsOfNumbers(listedNumbers(word, 15, 15))) | bits;
}

int stationSet8455(uint8_t yozType) { return yozType == 1 ? 1 : 2; }

void hideRows(grid::SheetGrid &g, std::initializer_list<std::pair<int, int>> spans, int twips)
{
    for (const auto &[first, last] : spans)
        for (int r = first; r <= last && r < g.rows(); ++r)
            Try([&] { g.setRowHeight(r, twips); });
}

constexpr int kShown8455 = 350;

void loadWlan8455(RangeContext &ctx, KeyedTable &t)
{
    grid::SheetGrid &g = ctx.grid;
    const int v = ctx.state.DbVersion;
    std::optional<QVariantList> rec0;
    if (t.seek({0, 0}))
        rec0 = RecordOf(t.rs());
    if (!rec0)
        for (int r = 1; r <= 40 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText(ctx, r)); });
    show8455(ctx, wlan0Cells(), rec0 ? &*rec0 : nullptr);
    showSet8455(ctx, rec0 ? &*rec0 : nullptr);
    // Row 29, the YOZ type.
    const CodecRef type = std::make_shared<BlockItem>(50, 2, 0, 0);
    if (rec0) {
        sheet::kit::ShowCell(ctx, 29, kCol8455, *type, rec0->value(56));
        const QVariant code = rec0->value(57);
        LoadedStationCode = unsetByte(code) ? 0 : static_cast<uint8_t>(code.toInt());
    }
    hideRows(g, {{1, 6}, {9, 14}, {24, 24}, {28, 28}, {30, 30}}, kShown8455);
    if (v < 301)
        hideRows(g, {{25, 27}}, kShown8455);

    std::optional<QVariantList> rec1;
    if (t.seek({0, 1}))
        rec1 = RecordOf(t.rs());
    if (!rec1)
        for (int r = 41; r <= 80 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText(ctx, r)); });
    show8455(ctx, wlan1Cells(), rec1 ? &*rec1 : nullptr);
    hideRows(g, {{41, 42}, {51, 52}, {31, 31}}, kShown8455);

    if (v >= 304) {
        hideRows(g, {{29, 29}, {32, 32}}, kShown8455);
        if (ctx.state.YozType != 0) {
            hideRows(g, {{33, 33}}, kShown8455);
            hideRows(g, {{41, 42}, {51, 52}, {1, 6}, {9, 14}, {28, 28}, {30, 30}}, 0);
        }
    }
}

void loadSip8455(RangeContext &ctx, KeyedTable &t)
{
    std::optional<QVariantList> rec;
    if (t.seek({0, 2}))
        rec = RecordOf(t.rs());
    if (!rec)
        for (int r = 81; r <= 120 && r < ctx.grid.rows(); ++r)
            Try([&] { ctx.grid.setTextMatrix(r, kCol8455, defaultText(ctx, r)); });
    show8455(ctx, sipCells(), rec ? &*rec : nullptr);
    hideRows(ctx.grid, {{81, 89}}, kShown8455);
}

// Row 130: item text 200, or 200 + the station's flag of table 8471 (its
// field group index + 32) when that is 0 or 1.
QString flag8471Text(RangeContext &ctx)
{
    int id = 200;
    Try([&] {
        if (!ctx.program.tableExists(QStringLiteral("8471")))
            return;
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8471\""));
        const int pos = ctx.group() + 32;
        if (rs->recordCount() > 0 && pos < rs->fieldCount()) {
            const QVariant v = rs->value(pos);
            if (!v.isNull() && v.toInt() >= 0 && v.toInt() <= 1)
                id = 200 + v.toInt();
        }
    });
    return sheet::kit::ItemCodeText(ctx.items, id);
}

void loadStation8455(RangeContext &ctx, KeyedTable &t)
{
    grid::SheetGrid &g = ctx.grid;
    const int v = ctx.state.DbVersion;
    std::optional<QVariantList> rec;
    if (t.seek({stationSet8455(ctx.state.YozType), ctx.group() - 2}))
        rec = RecordOf(t.rs());
    if (!rec)
        for (int r = 121; r <= 160 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText(ctx, r)); });
    show8455(ctx, stationCells(), rec ? &*rec : nullptr);
    if (rec)
        Try([&] { g.setTextMatrix(130, kCol8455, flag8471Text(ctx)); });
    if (v < 302)
        hideRows(g, {{121, 129}}, kShown8455);
    else
        hideRows(g, {{121, 127}, {129, 129}}, kShown8455);
    hideRows(g, {{130, 130}}, kShown8455);
    if (v >= 306)
        hideRows(g, {{131, 131}}, kShown8455);
}

void load8455(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setRowHeightMin(0); });
    hideRows(g, {{g.fixedRows(), g.rows() - 1}}, 0);
    const int group = ctx.group();
    const auto [first, last] = group == 0 ? std::pair{1, 80} : group == 1 ? std::pair{81, 120} : std::pair{121, g.rows() - 1};
    for (int r = first; r <= last && r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, kCol8455, QString()); });
    std::unique_ptr<KeyedTable> t;
    Try([&] { t = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("8455"),
                                               QStringList{QStringLiteral("item_no"), QStringLiteral("yoz_no")}); });
    if (!t) {
        // No table: every row of the page shows its default text.
        for (int r = first; r <= last && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText(ctx, r)); });
        return;
    }
    if (group == 0)
        loadWlan8455(ctx, *t);
    else if (group == 1)
        loadSip8455(ctx, *t);
    else
        loadStation8455(ctx, *t);
}

// Writes the cells of one record: edited in place, or added with its key,
// what a new record of its kind gets (`fresh`), and 255 in every field no
// cell writes.  A record that is missing and whose rows still show their
// defaults is not added.
bool saveRecord8455(RangeContext &ctx, KeyedTable &t, int item, int yoz, const Cells8455 &cells,
                    const std::vector<std::pair<int, QVariant>> &fresh, const std::vector<std::pair<int, QVariant>> &extra,
                    const std::vector<int> &moreRows = {})
{
    const bool existed = t.seek({item, yoz});
    if (!existed && extra.empty() && untouched8455(ctx, cells, moreRows))
        return false;
    auto writes = writes8455(ctx, cells, t, existed);
    if (existed && writes.empty() && extra.empty())
        return true;
    t.editOrAdd({item, yoz});
    if (!existed) {
        for (int i = 2; i < t.rs().fieldCount(); ++i)
            t.rs().setValue(i, 255);
        for (const auto &[pos, value] : fresh)
            if (pos < t.rs().fieldCount())
                t.rs().setValue(pos, value);
    }
    for (const auto &[pos, values] : writes)
        for (int i = 0; i < values.size(); ++i)
            t.rs().setValue(pos + i, values[i]);
    for (const auto &[pos, value] : extra)
        if (pos < t.rs().fieldCount())
            t.rs().setValue(pos, value);
    t.update();
    return true;
}

// The question before a YOZ type change on line, which needs a system reset
// (the exchange's fixed wording).
const QString &yozTypeResetQuestion()
{
    static const QString text = QStringLiteral(
        "If you want to change the YOZ type, You must system reset. Do you wish to continue?");
    return text;
}

// The WLAN page.  The YOZ type (row 29) changes only when the cell was
// changed, and on line only when the user agrees to the system reset; the
// type and the reset mark reach the shared state after the commit.  A
// changed station-wide code (row 30) is copied into every station record of
// the current set.
void saveWlan8455(RangeContext &ctx, KeyedTable &t)
{
    app::State &s = ctx.state;
    const bool existed0 = t.seek({0, 0});
    const QVariant storedType = existed0 ? t.rs().value(56) : QVariant();
    const QVariant loadedWord = existed0 ? QVariant(setWord8455(t.rs().value(46), t.rs().value(47))) : QVariant(0);
    const QVariant storedCode = existed0 ? t.rs().value(57) : QVariant();

    std::vector<std::pair<int, QVariant>> extra;
    // The number set.
    if (const auto word = setWordOfRows8455(ctx, loadedWord.toInt()); word && (existed0 || *word != 0)) {
        extra.emplace_back(46, *word / 256);
        extra.emplace_back(47, *word % 256);
    }
    // The YOZ type step.
    uint8_t newType = s.YozType;
    bool reset = false;
    const CodecRef type = std::make_shared<BlockItem>(50, 2, 0, 0);
    const QVariant loadedType = existed0 ? storedType : QVariant();
    if (const auto t29 = sheet::kit::CellValue(ctx, 29, kCol8455, *type, existed0 ? &loadedType : nullptr);
        t29 && !ctx.grid.textMatrix(29, kCol8455).trimmed().isEmpty()) {
        const auto code = static_cast<uint8_t>(t29->toInt());
        bool take = true;
        if (code != s.YozType && s.OnLine)
            take = dialogs::MsgBox(yozTypeResetQuestion(), dialogs::Icon::Question, dialogs::Buttons::YesNo)
                   == dialogs::Answer::Yes;
        if (take) {
            extra.emplace_back(56, code);
            if (code != s.YozType) {
                newType = code;
                reset = true;
            }
        }
    }
    // A record added with its number set as loaded holds the set of the
    // rows (none: 0).
    const bool saved0 = saveRecord8455(ctx, t, 0, 0, wlan0Cells(),
                                       {{0, 0}, {1, 0}, {13, 0}, {46, 0}, {47, 0}, {14, 32}, {15, 32}, {16, 32}, {17, 32}, {18, 32},
                                        {19, 32}, {20, 32}, {21, 32}, {22, 32}, {23, 32}, {24, 32}, {25, 32}, {26, 32},
                                        {27, 32}, {28, 32}, {29, 32}, {38, 32}, {39, 32}, {40, 32}, {41, 32}, {42, 32},
                                        {43, 32}, {44, 32}, {45, 32}, {56, s.YozType}},
                                       extra, {9, 10, 11, 12, 13, 14, 29});
    saveRecord8455(ctx, t, 0, 1, wlan1Cells(), {{0, 0}, {1, 1}}, {});

    // The station-wide code copy.
    if (saved0 && t.seek({0, 0})) {
        const QVariant now = t.rs().value(57);
        const int code = unsetByte(now) ? 0 : now.toInt();
        const bool changed = !(now == storedCode && existed0);
        if (changed && LoadedStationCode < 5 && code != LoadedStationCode) {
            const int set = stationSet8455(newType);
            const int last = set == 1 ? (s.SystemKind >= 30 && s.SystemKind <= 33 ? 7 : 23) : 79;
            for (int k = 0; k <= last; ++k) {
                const bool had = t.seek({set, k});
                t.editOrAdd({set, k});
                if (!had) {
                    for (int i = 2; i <= 9; ++i)
                        t.rs().setValue(i, 0);
                    for (int i = 10; i <= 12; ++i)
                        t.rs().setValue(i, 255);
                    t.rs().setValue(13, 0);
                }
                t.rs().setValue(41, code);
                t.update();
            }
        }
    }
    ctx.onCommitted([newType, reset] {
        app::State &st = app::state();
        st.YozType = newType;
        st.SystemResetPending = reset;
    });
}

void save8455(RangeContext &ctx)
{
    KeyedTable t(ctx.program, QStringLiteral("8455"), {QStringLiteral("item_no"), QStringLiteral("yoz_no")});
    const int group = ctx.group();
    if (group == 0) {
        saveWlan8455(ctx, t);
        return;
    }
    if (group == 1) {
        saveRecord8455(ctx, t, 0, 2, sipCells(), {{0, 0}, {1, 2}}, {});
    } else {
        const int set = stationSet8455(ctx.state.YozType);
        saveRecord8455(ctx, t, set, group - 2, stationCells(), {{0, set}, {1, group - 2}}, {});
    }
    // A save that needs no restart clears the mark, so that no later save
    // drops the link for it.
    ctx.onCommitted([] { app::state().SystemResetPending = false; });
}

// 8455: the item rows offer their row's item texts.
std::optional<QString> pickList8455(sheet::EditContext &, int row, int col)
{
    if (col != kCol8455)
        return std::nullopt;
    std::vector<int> ids;
    auto span = [&ids](int a, int b) {
        for (int i = a; i <= b; ++i)
            ids.push_back(i);
    };
    if (row == 3 || row == 32 || row == 51 || row == 52)
        span(0, 1);
    else if (row >= 24 && row <= 27 && app::state().DbVersion >= 301)
        ids = {38, 40};
    else if (row >= 24 && row <= 27) {
        span(20, 31);
        ids.push_back(40);
    }
    else if (row == 29)
        span(50, 52);
    else if (row == 30 || row == 127)
        span(60, 64);
    else if (row == 128)
        span(71, 81);
    else if (row == 129)
        span(101, 195);
    else
        return std::nullopt;
    const auto items = sheet::edit::OpenItemRows(8455);
    QStringList texts;
    for (int id : ids) {
        const QString t = sheet::edit::ItemText(items.get(), static_cast<int16_t>(id));
        if (!t.isEmpty())
            texts << t;
    }
    return texts.join(u'|');
}

// 8455's cells by row: the rows the exchange fills are not edited, each
// row takes its keys, and an edit is checked by its row.

bool editable8455(const sheet::EditContext &ctx, int row, int)
{
    const bool shownOnly = row == 31 || row == 124 || row == 125 || row == 130;
    ctx.grid().setEditable(shownOnly ? grid::Editable::None : grid::Editable::KeyboardMouse);
    return true;
}

// The bytes the editor may already hold when a key comes, and whether only
// digits are taken; a row without an entry takes no key.
struct KeyRule8455 {
    int limit;
    bool digits;
};

std::optional<KeyRule8455> keyRule8455(int row)
{
    switch (row) {
    case 1: return KeyRule8455{6, false};
    case 2: return KeyRule8455{5, false};
    case 4: return KeyRule8455{13, false};
    case 42: return KeyRule8455{12, false};
    case 131: return KeyRule8455{11, false};
    case 5: case 6: case 28: case 41: case 121: case 122: case 123: return KeyRule8455{12, true};
    case 33: return KeyRule8455{2, true};
    default: break;
    }
    if ((row >= 43 && row <= 50) || (row >= 81 && row <= 89))
        return KeyRule8455{6, true};
    if (row >= 9 && row <= 14)
        return KeyRule8455{2, true};
    return std::nullopt;
}

bool keyFilter8455(const sheet::EditContext &ctx, int row, int, int &key)
{
    if (key == 8 || key == 13)
        return true;   // Backspace and Enter are the editor's own
    const auto rule = keyRule8455(row);
    const int held = codepage::ByteLength(ctx.grid().editText());
    if (!rule || held > rule->limit || (rule->digits && !(key >= '0' && key <= '9')))
        key = 0;
    return true;
}

bool addressRow8455(int row) { return row == 5 || row == 6 || row == 28 || row == 41 || (row >= 121 && row <= 123); }

// Rows 9-14 hold distinct numbers (0 may repeat); an accepted number is
// written plainly ("07" becomes "7").
void setRow8455(sheet::EditContext &ctx, const QString &text, int row, int col)
{
    const int32_t maximum = app::state().CountryCode == 1 ? 11 : 13;
    sheet::CheckRangeOfText(ctx, 0, maximum, text, row, col);
    if (!app::state().EditAccepted)
        return;
    const int32_t value = sheet::edit::CellInteger(text).value_or(0);
    for (int k = kFirstSetRow8455; k < kFirstSetRow8455 + kSetRows8455; ++k) {
        if (k == row || value <= 0)
            continue;
        if (sheet::edit::Cell(ctx, k, col) == QString::number(value)) {
            sheet::RefuseDuplicate(ctx, row, col);
            return;
        }
    }
    sheet::edit::SetCell(ctx, row, col, QString::number(value));
}

bool afterEdit8455(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    app::State &s = app::state();
    switch (row) {
    case 1: sheet::AskCutToMaxLen(ctx, text, 6, row, col); return true;
    case 2: sheet::AskCutToMaxLen(ctx, text, 5, row, col); return true;
    case 42: sheet::AskCutToMaxLen(ctx, text, 12, row, col); return true;
    case 131: sheet::AskCutToMaxLen(ctx, text, 11, row, col); return true;
    case 4:
        if (text.size() >= 13) {
            sheet::AskCutToMaxLen(ctx, text, 13, row, col);
        } else if (!text.isEmpty()) {
            dialogs::MsgBox(app::GetLangText(30001), dialogs::Icon::Information, dialogs::Buttons::Ok);
            sheet::edit::Refuse(ctx, row, col);
        }
        return true;
    case 33:
        sheet::CheckRangeOfText(ctx, 0, 99, text, row, col);
        if (s.EditAccepted)
            sheet::edit::SetCell(ctx, row, col, QString::number(sheet::edit::CellInteger(text).value_or(0)));
        return true;
    case 3: case 24: case 25: case 26: case 27: case 29: case 30: case 51: case 52: case 126: case 127:
        // A list row cannot be emptied: it gets its text back and the edit
        // still counts.
        if (text.isEmpty())
            sheet::edit::PutBack(ctx, row, col);
        return true;
    default: break;
    }
    if (addressRow8455(row))
        sheet::CheckTwelveDigitAddress(ctx, text, row, col);
    else if (row >= kFirstSetRow8455 && row < kFirstSetRow8455 + kSetRows8455)
        setRow8455(ctx, text, row, col);
    else if (row >= 43 && row <= 50)
        sheet::CheckRangeOfText(ctx, 1024, 65535, text, row, col);
    else if (row >= 81 && row <= 89)
        sheet::CheckRangeOfText(ctx, 0, 9999, text, row, col);
    return true;
}

// The rows of the records the save adds for an edit of a row, when they
// are missing: the save adds them with what their rows store, which they
// then show (the hardware address its FFFFFFFFFFFF, an address 0.0.0.0).
// On the WLAN page the first record's rows show so after any edit of the
// page while it is missing (its rows touch the second's, and it keeps the
// YOZ type), the second's after an edit of its own rows.
std::optional<std::pair<int, int>> addedRecord8455(const sheet::EditContext &ctx, int row)
{
    const int group = sheet::edit::GroupIndex(ctx);
    const auto rowsOf = [](const Cells8455 &cells) {
        int first = INT_MAX, last = -1;
        for (const auto &c : cells) {
            first = std::min(first, c.row);
            last = std::max(last, c.row);
        }
        return std::pair{first, last};
    };
    const auto missing = [&ctx](int item, int yoz) {
        return rules800::WholeSheetWithoutRecord(
                   ctx, QStringLiteral("SELECT COUNT(*) FROM \"8455\" WHERE item_no = ? AND yoz_no = ?"), {item, yoz})
            .has_value();
    };
    const auto within = [row](const std::pair<int, int> &rows) { return row >= rows.first && row <= rows.second; };
    if (group == 0) {
        const auto wlan0 = rowsOf(wlan0Cells());
        const auto wlan1 = rowsOf(wlan1Cells());
        if (!within(wlan0) && !within(wlan1))
            return std::nullopt;
        const bool add0 = missing(0, 0);
        const bool add1 = !within(wlan0) && missing(0, 1);
        if (add0 && add1)
            return std::pair{std::min(wlan0.first, wlan1.first), std::max(wlan0.second, wlan1.second)};
        if (add0)
            return wlan0;
        return add1 ? std::optional(wlan1) : std::nullopt;
    }
    const auto rows = rowsOf(group == 1 ? sipCells() : stationCells());
    const bool add = group == 1 ? missing(0, 2) : missing(stationSet8455(app::state().YozType), group - 2);
    return within(rows) && add ? std::optional(rows) : std::nullopt;
}

// A row of 8455 without a list of its own gets the plain editor: the sheet has no table lists.
const bool rules8455 = sheet::kit::RegisterProgramRules(
    8455, sheet::kit::FillGaps({.editable = editable8455, .keyFilter = keyFilter8455,
                                 .pickList = [](sheet::EditContext &c, int r, int col) { return std::optional(pickList8455(c, r, col).value_or(QString())); },
                                 .afterEdit = afterEdit8455,
                                 .addedRecordRows = addedRecord8455}, rules800::Rules8455()));

using sheet::kit::StoreVerdict;

std::optional<StoreVerdict> storeRecordCell(RangeContext &ctx, const QString &table, const Cells8455 &cells, int row,
                                            int col, const QString &text)
{
    for (const auto &c : cells)
        if (c.row == row && c.col == col && cellApplies8455(ctx, c) && (c.codec || c.run))
            return sheet::kit::CheckTextAt(ctx, col, table, c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
}

// The pages of 8455 by the group index; the number set (rows 9-14) is left
// to its row rule.
std::optional<StoreVerdict> store8455(RangeContext &ctx, int row, int col, const QString &text)
{
    const QString table = QStringLiteral("8455");
    const int group = ctx.group();
    if (group == 0) {
        if (row == 29 && col == kCol8455)
            return sheet::kit::CheckTextAt(ctx, col, table, 56, std::make_shared<BlockItem>(50, 2, 0, 0).get(),
                                           nullptr, text);
        if (auto v = storeRecordCell(ctx, table, wlan0Cells(), row, col, text))
            return v;
        return storeRecordCell(ctx, table, wlan1Cells(), row, col, text);
    }
    // Row 130 of a station page is no field of the record: it shows the
    // station's flag of table 8471 once the record is there, which a record
    // the save adds shows at once.
    if (group >= 2 && row == 130 && col == kCol8455)
        return StoreVerdict::kept(flag8471Text(ctx));
    return storeRecordCell(ctx, table, group == 1 ? sipCells() : stationCells(), row, col, text);
}

const bool stores8455 = sheet::kit::RegisterCellStore(8455, store8455);


const bool window8455 = sheet::kit::RegisterWindowFacts(8455, {.hintLine = rules800::AddressHintLine(),
                                   .dropsLink = sheet::kit::WindowFacts::DropsLink::WhenResetPending});
} // namespace

void SetDataOfMmc_8455(RangeContext &ctx)
{
    Try([] { app::HideDispMsg(); });
    if (ctx.mmc() == 8455)
        load8455(ctx);
}

void SaveDataOfMmc_8455(RangeContext &ctx)
{
    if (ctx.mmc() == 8455)
        save8455(ctx);
}

} // namespace dravin::programs
