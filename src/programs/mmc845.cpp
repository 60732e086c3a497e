#include "programs/mmc845.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc840_codecs.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/portrows.h"
#include "sheet/sheetenv.h"

#include "core/state.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace dravin::programs {

using namespace range840;
using sheet::kit::Try;

namespace {

// --- 845 on system kind 38: sub-sheets 8452 (WLAN, record 0), 8453 (base
// stations, records 2-4) and 8454 (SIP, record 1), one setting per row in
// column 1.

// A byte number: Null shows `nullShows`; blank stores `blank`; 0-255 stores.
class ByteNumber final : public FieldCodec {
public:
    ByteNumber(QString nullShows, QVariant blank) : nullShows_(std::move(nullShows)), blank_(std::move(blank)) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return stored.isNull() ? nullShows_ : QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return blank_;
        const auto n = typedWhole(text, 255);
        return n ? std::optional<QVariant>(int(*n)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    QString nullShows_;
    QVariant blank_;
};

// An unsigned 32-bit number over four byte fields, most significant first; a
// Null field counts as 0.  Stores 0 to 4294967295; blank stores 0s.
class FourBytes final : public RunCodec {
public:
    int width() const override { return 4; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        quint64 value = 0;
        for (int i = 0; i < 4; ++i)
            value = value * 256 + (v.value(i).isNull() ? 0 : quint64(v.value(i).toInt() & 0xFF));
        return QString::number(value);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(0, 4);
        const auto n = typedWhole(text, 4294967295LL);
        if (!n)
            return std::nullopt;
        QVariantList out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out << int((*n >> shift) & 0xFF);
        return out;
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }
};

// The record of a sub-sheet: shown when it exists (every value cell stays
// empty when it does not); a save adds it only when a cell holds text.
bool recordExists(RangeContext &ctx, const sheet::kit::OneRecordSheet &s)
{
    bool found = false;
    Try([&] {
        found = ctx.program
                    .openRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                       .arg(db::Database::quoteName(s.table), db::Database::quoteName(s.keyField)),
                                   {s.fixedKey})
                    ->recordCount() > 0;
    });
    return found;
}

// A cell the sheet shows but never writes (the exchange's values).
bool shownOnly(const sheet::kit::RecordCell &c)
{
    return dynamic_cast<const ShownOnly *>(c.codec.get()) || dynamic_cast<const ShownOnlyRun *>(c.run.get());
}

// A missing record shows empty cells, but for the values the sheet never
// writes, which show what a record the save adds holds there (no value).
void loadSubSheet(RangeContext &ctx, const sheet::kit::OneRecordSheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (recordExists(ctx, s)) {
        sheet::kit::LoadOneRecord(ctx, s);
        return;
    }
    for (const auto &c : s.cells) {
        if (!shownOnly(c) || (c.onlyWhere && !c.onlyWhere(ctx)) || c.row >= g.rows())
            continue;
        const sheet::kit::CellRef cell{ctx, c.col};
        Try([&] {
            g.setTextMatrix(c.row, c.col, c.codec ? c.codec->show(cell, QVariant())
                                                  : sheet::kit::ShownRun(cell, *c.run, repeated(QVariant(), c.run->width())));
        });
    }
}

bool anyText(RangeContext &ctx, const sheet::kit::OneRecordSheet &s)
{
    for (const auto &c : s.cells)
        if ((!c.onlyWhere || c.onlyWhere(ctx)) && !shownOnly(c) && c.row < ctx.grid.rows() &&
            !ctx.grid.textMatrix(c.row, c.col).trimmed().isEmpty())
            return true;
    return false;
}

void saveSubSheet(RangeContext &ctx, const sheet::kit::OneRecordSheet &s)
{
    if (!recordExists(ctx, s) && !anyText(ctx, s))
        return;
    sheet::kit::SaveOneRecord(ctx, s);
}

sheet::kit::OneRecordSheet record845(int yoz, std::vector<sheet::kit::RecordCell> cells)
{
    return {.table = QStringLiteral("845"),
            .by = sheet::kit::RecordBy::FixedKey,
            .keyField = QStringLiteral("yoz_no"),
            .fixedKey = yoz,
            .cells = std::move(cells)};
}

// Row 27 of 8452 from version 300: the one-shot command of field 85.
constexpr int kCommandRow8452 = 27;
constexpr int kCommandPos8452 = 85;

const CodecRef &command8452()
{
    static const CodecRef c = std::make_shared<CommandItem>(50, 0);
    return c;
}

const sheet::kit::OneRecordSheet &sheet8452()
{
    static const sheet::kit::OneRecordSheet s = [] {
        const RunCodecRef address = sheet::kit::DottedAddress(QVariant());
        const RunCodecRef pair = std::make_shared<BytePair>(255, true);
        const CodecRef item = std::make_shared<BlockItem>(20, 19, 20, 255);
        std::vector<sheet::kit::RecordCell> c{
            {.row = 1, .col = 1, .pos = 18, .run = charText(6)},
            {.row = 2, .col = 1, .pos = 24, .run = charText(5)},
            {.row = 3, .col = 1, .pos = 29, .run = address},
            {.row = 4, .col = 1, .pos = 33, .run = address},
            {.row = 5, .col = 1, .pos = 37, .codec = item},
            {.row = 6, .col = 1, .pos = 38, .codec = item},
            {.row = 7, .col = 1, .pos = 39, .codec = item},
            {.row = 8, .col = 1, .pos = 40, .codec = item},
            {.row = 9, .col = 1, .pos = 61, .run = std::make_shared<ShownOnlyRun>(charText(20))},
            {.row = 10, .col = 1, .pos = 45, .run = address},
            {.row = 11, .col = 1, .pos = 49, .run = charText(12)},
            {.row = 26, .col = 1, .pos = 84,
             .codec = std::make_shared<BlockItem>(41, 9, 0, 255),
             .onlyWhere = from300},
            {.row = 27, .col = 1, .pos = 85, .codec = command8452(), .onlyWhere = from300}};
        for (int r = 12; r <= 19; ++r)
            c.push_back({.row = r, .col = 1, .pos = 2 * (r - 11), .run = pair});
        return record845(0, std::move(c));
    }();
    return s;
}

// Rows 20-25 of 8452: the numbers 1-13 whose bits are set in the word of
// fields 82 (high) and 83 (low), number n being bit 15 - n, at most six.
constexpr int kFirstListRow8452 = 20;
constexpr int kListRows8452 = 6;

std::vector<int> listed8452(int word) { return listedNumbers(word, 13, kListRows8452); }

int word8452(const QVariant &high, const QVariant &low)
{
    if (high.isNull() || low.isNull())
        return 0;
    return (high.toInt() & 0xFF) * 256 + (low.toInt() & 0xFF);
}

void loadList8452(RangeContext &ctx)
{
    if (!from300(ctx))
        return;
    QVariant high, low;
    bool found = false;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"845\" WHERE yoz_no = 0"));
        if (rs->recordCount() > 0 && rs->fieldCount() > 83) {
            found = true;
            high = rs->value(82);
            low = rs->value(83);
        }
    });
    if (!found)
        return;
    const auto numbers = listed8452(word8452(high, low));
    for (size_t i = 0; i < numbers.size(); ++i)
        Try([&] { ctx.grid.setTextMatrix(kFirstListRow8452 + int(i), 1, QString::number(numbers[i])); });
}

// The rows show the first six numbers of the word: a save that changes them
// stores the set they show (1-13; 0 and blank add none): numbers after the
// sixth, which no row shows, would otherwise move up into the rows on
// reopen.  The bits no row can list (numbers 0, 14 and 15) stay.
// Rows left as loaded, or a row that holds no number 0-13, keep the word.
// A record the rows' save has just added (`added`) takes the word of its
// rows, 0 when they are blank.
void saveList8452(RangeContext &ctx, bool added)
{
    if (!from300(ctx))
        return;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"845\" WHERE yoz_no = 0"));
    if (rs->recordCount() == 0 || rs->fieldCount() <= 83)
        return;   // the record is added by the rows' save when the sheet holds text
    const int word = word8452(rs->value(82), rs->value(83));
    const auto shown = listed8452(word);
    bool changed = added;
    int listedBits = 0;
    for (int i = 0; i < kListRows8452; ++i) {
        const QString text = ctx.grid.textMatrix(kFirstListRow8452 + i, 1).trimmed();
        const QString was = i < static_cast<int>(shown.size()) ? QString::number(shown[size_t(i)]) : QString();
        changed = changed || text != was;
        if (text.isEmpty())
            continue;
        const auto n = typedWhole(text, 13);
        if (!n || text.contains(u'.'))
            return;
        if (*n > 0)
            listedBits |= 1 << (15 - int(*n));
    }
    if (!changed)
        return;
    const int next = (word & ~bitsOfNumbers(listedNumbers(word, 13, 13))) | listedBits;
    rs->moveFirst();
    rs->edit();
    rs->setValue(82, next / 256);
    rs->setValue(83, next % 256);
    rs->update();
}

void load8452(RangeContext &ctx)
{
    loadSubSheet(ctx, sheet8452());
    loadList8452(ctx);
}

// The command row writes what it shows whenever the record is saved: the
// command chosen goes with this save, and a row showing none clears a
// command a former save left.  A record just added (`added`) takes the
// command, or none (0).
void saveCommand8452(RangeContext &ctx, bool added)
{
    if (!from300(ctx) || kCommandRow8452 >= ctx.grid.rows())
        return;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"845\" WHERE yoz_no = 0"));
    if (rs->recordCount() == 0 || rs->fieldCount() <= kCommandPos8452)
        return;
    const auto v = oneShotValue(ctx, kCommandRow8452, 1, *command8452());
    if (!v || (!added && !changesCommand(rs->value(kCommandPos8452), *v)))
        return;
    rs->moveFirst();
    rs->edit();
    rs->setValue(kCommandPos8452, *v);
    rs->update();
}

void save8452(RangeContext &ctx)
{
    const bool added = !recordExists(ctx, sheet8452());
    saveSubSheet(ctx, sheet8452());
    saveList8452(ctx, added);
    saveCommand8452(ctx, added);
}

// The record of 8453: group index 1-3 is yoz_no 2-4 (below version 300 the
// one base station, yoz_no 2); any other index has none.
std::optional<int> yoz8453(const RangeContext &ctx)
{
    if (ctx.state.DbVersion < 300)
        return 2;
    if (ctx.group() >= 1 && ctx.group() <= 3)
        return ctx.group() + 1;
    return std::nullopt;
}

sheet::kit::OneRecordSheet sheet8453(int yoz)
{
    const RunCodecRef address = sheet::kit::DottedAddress(QVariant());
    static const CodecRef kind = std::make_shared<ShownOnly>(
        sheet::kit::ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 255}));
    static const CodecRef number = std::make_shared<ByteNumber>(QStringLiteral("1"), 255);
    static const CodecRef mode = std::make_shared<BlockItem>(10, 1, 0, 0);
    static const CodecRef option = std::make_shared<BlockItem>(11, 9, 0, 0);
    return record845(yoz, {{.row = 1, .col = 1, .pos = 2, .run = address},
                           {.row = 2, .col = 1, .pos = 6, .run = address},
                           {.row = 3, .col = 1, .pos = 10, .run = address},
                           {.row = 4, .col = 1, .pos = 14,
                            .run = std::make_shared<ShownOnlyRun>(sheet::kit::HardwareAddress(255))},
                           {.row = 5, .col = 1, .pos = 20,
                            .run = std::make_shared<ShownOnlyRun>(charText(20))},
                           {.row = 6, .col = 1, .pos = 41, .codec = kind},
                           {.row = 7, .col = 1, .pos = 40, .codec = number},
                           {.row = 8, .col = 1, .pos = 42, .codec = mode},
                           {.row = 9, .col = 1, .pos = 43, .codec = option, .onlyWhere = from300}});
}

void load8453(RangeContext &ctx)
{
    if (const auto yoz = yoz8453(ctx))
        loadSubSheet(ctx, sheet8453(*yoz));
    else
        Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
}

void save8453(RangeContext &ctx)
{
    if (const auto yoz = yoz8453(ctx))
        saveSubSheet(ctx, sheet8453(*yoz));
}

const sheet::kit::OneRecordSheet &sheet8454()
{
    static const sheet::kit::OneRecordSheet s = [] {
        const RunCodecRef number = std::make_shared<FourBytes>();
        std::vector<sheet::kit::RecordCell> c;
        for (int r = 1; r <= 9; ++r)
            c.push_back({.row = r, .col = 1, .pos = 4 * r - 2, .run = number});
        return record845(1, std::move(c));
    }();
    return s;
}

// --- 845 on the other system kinds: sub-sheets 8450 (the JUQ card, record
// 0) and 8451 (YOZ 1-8, records 1-8), one setting per row in column 1.

// Row 13 of 8450: the flags of field 47 (bits 0-7) then of field 46 (bits
// 0-6) as "1"/"0", a Null field as zeros; shown only.
class Flags8450 final : public RunCodec {
public:
    int width() const override { return 2; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        QString out;
        auto bits = [&out](const QVariant &x, int n) {
            const int b = x.isNull() ? 0 : x.toInt();
            for (int i = 0; i < n; ++i)
                out += (b >> i) & 1 ? u'1' : u'0';
        };
        bits(v.value(1), 8);
        bits(v.value(0), 7);
        return out;
    }
    std::optional<QVariantList> store(const CellRef &, const QString &) const override { return std::nullopt; }
    bool fits(db::FieldType t) const override { return wholeType(t); }
};

// Row 6 of 8451: a number 0-14; Null and 15 or more show empty (none); blank
// stores 15.
class Limited8451 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return stored.isNull() || stored.toInt() >= 15 ? QString() : QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(15);
        const auto n = typedWhole(text, 255);
        return n ? std::optional<QVariant>(int(*n)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
};

const sheet::kit::OneRecordSheet &sheet8450()
{
    static const sheet::kit::OneRecordSheet s = [] {
        const RunCodecRef address = sheet::kit::DottedAddress(QVariant());
        const CodecRef item = std::make_shared<BlockItem>(20, 19, 20, 255);
        return record845(0, {{.row = 1, .col = 1, .pos = 2, .run = charText(6)},
                             {.row = 2, .col = 1, .pos = 8, .run = charText(5)},
                             {.row = 3, .col = 1, .pos = 13, .codec = std::make_shared<BlockItem>(0, 19, 1, 1)},
                             {.row = 4, .col = 1, .pos = 14, .run = charText(16)},
                             {.row = 5, .col = 1, .pos = 30, .run = address},
                             {.row = 6, .col = 1, .pos = 34, .run = address},
                             {.row = 7, .col = 1, .pos = 52, .run = address},
                             {.row = 8, .col = 1, .pos = 38, .run = charText(8)},
                             {.row = 9, .col = 1, .pos = 48, .codec = item},
                             {.row = 10, .col = 1, .pos = 49, .codec = item},
                             {.row = 11, .col = 1, .pos = 50, .codec = item},
                             {.row = 12, .col = 1, .pos = 51, .codec = item},
                             {.row = 13, .col = 1, .pos = 46, .run = std::make_shared<Flags8450>()}});
    }();
    return s;
}

sheet::kit::OneRecordSheet sheet8451(int yoz)
{
    const RunCodecRef address = sheet::kit::DottedAddress(0);
    return record845(yoz, {{.row = 1, .col = 1, .pos = 2, .run = address},
                           {.row = 2, .col = 1, .pos = 6, .run = address},
                           {.row = 3, .col = 1, .pos = 10, .run = address},
                           {.row = 4, .col = 1, .pos = 14, .run = sheet::kit::HardwareAddress(255)},
                           {.row = 5, .col = 1, .pos = 20, .run = charText(20)},
                           {.row = 6, .col = 1, .pos = 40, .codec = std::make_shared<Limited8451>()}});
}

// What the JUQ sheet shows without a record: item 1 in row 3, item 40 in
// rows 9-12, fifteen zeros in row 13, the other rows empty.
QString missing8450(RangeContext &ctx, int row)
{
    if (row == 3)
        return sheet::kit::ItemCodeText(ctx.items, 1);
    if (row >= 9 && row <= 12)
        return sheet::kit::ItemCodeText(ctx.items, 40);
    if (row == 13)
        return QString(15, u'0');
    return {};
}

void load8450(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto &s = sheet8450();
    loadSubSheet(ctx, s);
    if (!recordExists(ctx, s))
        for (int r = 1; r <= 13 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, 1, missing8450(ctx, r)); });
    Try([&] { g.setRowHeightMin(0); });
    for (int r : {3, 4, 8, 13})
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
    if (ctx.state.SystemKind == 38 && g.rows() > 7)
        Try([&] { g.setRowHeight(7, 0); });
}

// The JUQ record edited in place; added only when a row no longer shows what
// a missing record shows, with every row's value (a blank row its blank
// value) and 0 in the flag fields 46 and 47.  Row 13 is never written.
void save8450(RangeContext &ctx)
{
    const auto &s = sheet8450();
    const bool existed = recordExists(ctx, s);
    if (!existed) {
        bool changed = false;
        for (int r = 1; r <= 12 && r < ctx.grid.rows(); ++r)
            changed = changed || ctx.grid.textMatrix(r, 1).trimmed() != missing8450(ctx, r);
        if (!changed)
            return;
    }
    sheet::kit::SaveOneRecord(ctx, s);
    if (!existed)
        ctx.program.execute(QStringLiteral("UPDATE \"845\" SET f46 = 0, f47 = 0 WHERE yoz_no = 0"));
}

// The group index chooses the sheet: 0 the JUQ card, any other a YOZ.
void load845x(RangeContext &ctx)
{
    if (ctx.group() == 0)
        load8450(ctx);
    else
        loadSubSheet(ctx, sheet8451(ctx.group()));
}

void save845x(RangeContext &ctx)
{
    if (ctx.group() == 0)
        save8450(ctx);
    else
        saveSubSheet(ctx, sheet8451(ctx.group()));
}

// The address rows of the sub-sheets of 845 take twelve digits and show
// them dotted, like the address rows of 864.
bool afterEdit845(sheet::EditContext &ctx, int row, int col)
{
    static const std::vector<std::pair<int16_t, std::vector<int>>> rows = {
        {8450, {5, 6, 7}}, {8451, {1, 2, 3}}, {8452, {3, 4, 10}}, {8453, {1, 2, 3}}};
    const int16_t sub = sheet::edit::SubSheet(ctx);
    for (const auto &[program, addressRows] : rows) {
        if (program != sub || std::find(addressRows.begin(), addressRows.end(), row) == addressRows.end())
            continue;
        if (sheet::edit::Cell(ctx, row, col).isEmpty())
            return false;   // a cleared cell goes to the common rules
        sheet::CheckTwelveDigitAddress(ctx, row, col);
        return true;
    }
    return false;
}

// The record of the sub-sheet on screen, when it is missing: the save adds
// it with what every row stores, which the rows then show.
std::optional<std::pair<int, int>> addedSubSheet845(const sheet::EditContext &ctx, int)
{
    const int16_t group = sheet::edit::GroupIndex(ctx);
    const app::State &s = app::state();
    std::optional<int> yoz;
    switch (sheet::edit::SubSheet(ctx)) {
    case 8450: case 8452: yoz = 0; break;
    case 8451: yoz = group; break;
    case 8453:
        if (s.DbVersion < 300)
            yoz = 2;
        else if (group >= 1 && group <= 3)
            yoz = group + 1;
        break;
    case 8454: yoz = 1; break;
    default: break;
    }
    if (!yoz)
        return std::nullopt;
    return rules800::WholeSheetWithoutRecord(ctx, QStringLiteral("SELECT COUNT(*) FROM \"845\" WHERE yoz_no = ?"), {*yoz});
}

const bool rules845 = sheet::kit::RegisterProgramRules(
    845, sheet::kit::FillGaps({.afterEdit = afterEdit845, .addedRecordRows = addedSubSheet845}, rules800::Rules845()));
// Row 13 of 8450, the flags the exchange keeps, is shown only.
const bool rules8450 = sheet::kit::RegisterProgramRules(
    8450, sheet::kit::FillGaps({.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row == 13); },
                                 .addedRecordRows = addedSubSheet845}, rules800::Rules8450()));
const bool rules8452 = sheet::kit::RegisterProgramRules(
    8452, sheet::kit::FillGaps({.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row == 9); },
                                 .addedRecordRows = addedSubSheet845}, rules800::Rules8452()));
const bool rules8453 = sheet::kit::RegisterProgramRules(
    8453, sheet::kit::FillGaps({.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row >= 4 && row <= 6); },
                                 .addedRecordRows = addedSubSheet845}, rules800::Rules8453()));


using sheet::kit::StoreVerdict;

// A number 0 to `max` written plainly, as the saver of a list of numbers
// reads it.
StoreVerdict wholeNumberVerdict(const QString &text, qint64 max)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || (typedWhole(t, max) && !t.contains(u'.')))
        return StoreVerdict::kept(text);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(t).hasMatch())
        return StoreVerdict::refuse({sheet::kit::StoreFault::Range, 0, static_cast<int32_t>(max)});
    return StoreVerdict::refuse({});
}

std::optional<StoreVerdict> store8452(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col == 1 && row >= kFirstListRow8452 && row < kFirstListRow8452 + kListRows8452 && from300(ctx))
        return wholeNumberVerdict(text, 13);
    return sheet::kit::CheckOneRecordCell(ctx, sheet8452(), row, col, text);
}

std::optional<StoreVerdict> store8453(RangeContext &ctx, int row, int col, const QString &text)
{
    const auto yoz = yoz8453(ctx);
    return yoz ? sheet::kit::CheckOneRecordCell(ctx, sheet8453(*yoz), row, col, text) : std::nullopt;
}

std::optional<StoreVerdict> store845x(RangeContext &ctx, int row, int col, const QString &text)
{
    return sheet::kit::CheckOneRecordCell(ctx, ctx.group() == 0 ? sheet8450() : sheet8451(ctx.group()), row, col,
                                          text);
}

std::optional<StoreVerdict> storeSubSheet845(RangeContext &ctx, int16_t sub, int row, int col, const QString &text)
{
    switch (sub) {
    case 8450: case 8451: return store845x(ctx, row, col, text);
    case 8452: return store8452(ctx, row, col, text);
    case 8453: return store8453(ctx, row, col, text);
    case 8454: return sheet::kit::CheckOneRecordCell(ctx, sheet8454(), row, col, text);
    default: return std::nullopt;
    }
}

// 845 shows the sub-sheet its group index chooses.
const bool stores845 = sheet::kit::RegisterCellStore(845, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeSubSheet845(ctx, sheet::SubSheetOf845(ctx.group(), ctx.state.SystemKind, ctx.state.DbVersion), row,
                            col, text);
});
// Each sub-sheet opened as a program of its own.
sheet::kit::CellStoreCheck storeOfSubSheet(int16_t sub)
{
    return [sub](RangeContext &ctx, int row, int col, const QString &text) {
        return storeSubSheet845(ctx, sub, row, col, text);
    };
}
const bool stores8450 = sheet::kit::RegisterCellStore(8450, storeOfSubSheet(8450));
const bool stores8451 = sheet::kit::RegisterCellStore(8451, storeOfSubSheet(8451));
const bool stores8452 = sheet::kit::RegisterCellStore(8452, storeOfSubSheet(8452));
const bool stores8453 = sheet::kit::RegisterCellStore(8453, storeOfSubSheet(8453));
const bool stores8454 = sheet::kit::RegisterCellStore(8454, storeOfSubSheet(8454));


// 845 shows first the sub-sheet of its kind.
void firstSubSheet845(sheet::SheetEnv &env)
{
    env.cboGroup.setListIndex(0);
    env.txtTemp = app::state().SystemKind == 38 ? QStringLiteral("8452") : QStringLiteral("8450");
}

// 845 shows the sub-sheet of its kind first; its group selector builds the
// sheet of the sub-sheet chosen.
const bool window845 = sheet::kit::RegisterWindowFacts(845, {.hintLine = rules800::AddressHintLine(),
                                  .afterBuild = firstSubSheet845,
                                  .groupChange = sheet::kit::WindowFacts::GroupChange::Rebuild});
} // namespace

void LoadMmc845x(RangeContext &ctx) { load845x(ctx); }
void SaveMmc845x(RangeContext &ctx) { save845x(ctx); }
void LoadMmc8452(RangeContext &ctx) { load8452(ctx); }
void SaveMmc8452(RangeContext &ctx) { save8452(ctx); }
void LoadMmc8453(RangeContext &ctx) { load8453(ctx); }
void SaveMmc8453(RangeContext &ctx) { save8453(ctx); }
void LoadMmc8454(RangeContext &ctx) { loadSubSheet(ctx, sheet8454()); }
void SaveMmc8454(RangeContext &ctx) { saveSubSheet(ctx, sheet8454()); }

} // namespace dravin::programs
