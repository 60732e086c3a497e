#include "programs/mmc841.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc840_codecs.h"
#include "programs/mmc840_rules.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/grid/sheetgrid.h"
#include "platform/settings/numeric.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace dravin::programs {

using namespace range840;
using sheet::kit::Try;

namespace {

// 8411: what the limit in row 121 leaves free of the counts of rows 111 to
// 118 (row 110); nullopt when they exceed it (the limit is then given as
// `limit`).  Each addition is rounded to a whole number, halves to the even
// one.
std::optional<int64_t> freeChannels8411(const grid::SheetGrid &grid, int64_t *limit = nullptr)
{
    constexpr int kCol = 2;
    double sum = 0;
    for (int r = 111; r <= 118; ++r)
        sum = std::nearbyint(sum + NumericValue(grid.textMatrix(r, kCol)));
    const double most = std::nearbyint(NumericValue(grid.textMatrix(121, kCol)));
    if (limit)
        *limit = static_cast<int64_t>(most);
    if (most < sum)
        return std::nullopt;
    return static_cast<int64_t>(most - sum);
}

} // namespace

// Program 8411: rows 111 to 118 of column 2 must not add up to more than
// the limit in row 121; row 110 shows what they leave free.
std::optional<int64_t> Check8411Limit(grid::SheetGrid &grid)
{
    constexpr int kCol = 2;
    if (grid.rows() <= 121 || grid.cols() <= kCol)
        return std::nullopt;
    int64_t limit = 0;
    const auto free = freeChannels8411(grid, &limit);
    if (!free)
        return limit;
    grid.setTextMatrix(110, kCol, QString::number(*free));
    return std::nullopt;
}

namespace {

// --- 8411: one record of settings, one per row in column 2.  An unset value
// (Null, 255 for bytes, -32768 for words) shows the row's default text.

constexpr int kCol8411 = 2;

// A byte number; unset (Null, 255) shows the row's default text.  Blank
// stores `blank`; a number 0-`max` stores.
class Number8411 final : public FieldCodec {
public:
    Number8411(int row, QVariant blank, int max = 255) : row_(row), blank_(std::move(blank)), max_(max) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return unsetByte(stored) ? defaultText(cell.ctx, row_) : QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return blank_;
        const auto n = typedWhole(text, max_);
        return n ? std::optional<QVariant>(int(*n)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    int row_;
    QVariant blank_;
    int max_;
};

// A 16-bit number 0-65535 by the exchange's sign rule (32768-65535 stored as
// 32767 minus the value); -32768 or Null shows the default text of
// `defaultRow`, or 0 without one.  Blank stores 0.  With `byteOnly` the
// field holds 0-255 only (the exchange's record carries a byte).
class SignedWord final : public FieldCodec {
public:
    explicit SignedWord(std::optional<int> defaultRow, bool byteOnly = false) : row_(defaultRow), byteOnly_(byteOnly) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || StoredNumber(stored) == -32768)
            return row_ ? defaultText(cell.ctx, *row_) : QStringLiteral("0");
        // The sign rule reads a 16-bit word; a number past one shows as stored.
        const auto v = StoredNumber(stored).to<int16_t>();
        if (!v)
            return dravin::NumberText(stored);
        return QString::number(*v < 0 ? 32767 - *v : *v);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto n = typedWhole(text, byteOnly_ ? 255 : 65535);
        if (!n)
            return std::nullopt;
        return QVariant(int(*n > 32767 ? 32767 - *n : *n));
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    std::optional<int> row_;
    bool byteOnly_;
};

// A version word: hexadecimal digits shown "V" h "." ll (V0.05 is 5, V1.23 is
// 0x0123); unset shows the row's default text; blank stores -32768.
class Version8411 final : public FieldCodec {
public:
    explicit Version8411(int row) : row_(row) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || StoredNumber(stored) == -32768)
            return defaultText(cell.ctx, row_);
        const auto word = StoredNumber(stored).to<int16_t>();
        if (!word)
            return dravin::NumberText(stored);
        const int v = *word < 0 ? 32767 - *word : *word;
        const QString h = QString::number(v, 16).toUpper();
        const QString padded = h.size() < 3 ? QString(3 - h.size(), u'0') + h : h;
        return QStringLiteral("V") + padded.left(padded.size() - 2) + u'.' + padded.right(2);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(-32768);
        static const QRegularExpression version(QStringLiteral("^[Vv]([0-9A-Fa-f]{1,2})\\.([0-9A-Fa-f]{2})$"));
        const auto m = version.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const int v = (m.captured(1) + m.captured(2)).toInt(nullptr, 16);
        return QVariant(v > 32767 ? 32767 - v : v);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    int row_;
};

// An item code of the row's block (ids offset .. offset + 19); unset shows the
// row's default text; blank stores 0; a text the block does not hold keeps
// the code.
class Item8411 final : public FieldCodec {
public:
    Item8411(int row, int offset) : row_(row), block_(std::make_shared<BlockItem>(offset, 19, 0, 0)) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return unsetByte(stored) ? defaultText(cell.ctx, row_) : block_->show(cell, stored);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return block_->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    int row_;
    CodecRef block_;
};

// Row 90: a number 0-9999 or a special value named by an item text (ids
// 10000-10004; 10002 also for any value of 10005 and more).  Blank stores 0.
class Special8411 final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768)
            return defaultText(cell.ctx, 90);
        const int v = stored.toInt();
        if (v >= 0 && v <= 9999)
            return QString::number(v);
        return sheet::kit::ItemCodeText(cell.ctx.items, v == 10002 || v >= 10005 ? 10002 : v);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        if (cell.ctx.items && sheet::kit::FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {text})) {
            const int id = cell.ctx.items->value(1).toInt();
            if (id >= 10000 && id <= 10004)
                return QVariant(id);
        }
        const auto n = typedWhole(text, 9999);
        return n ? std::optional<QVariant>(int(*n)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
};

// A text that shows the row's default text when Null; blank stores "".
class Text8411 final : public FieldCodec {
public:
    Text8411(int row, int bytes, bool blankIsDefault) : row_(row), text_(sheet::kit::FreeText(bytes)), blankIsDefault_(blankIsDefault) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || (blankIsDefault_ && stored.toString().trimmed().isEmpty()))
            return defaultText(cell.ctx, row_);
        return stored.toString().trimmed();
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override { return text_->store(cell, text); }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int row_;
    CodecRef text_;
    bool blankIsDefault_;
};

const sheet::kit::OneRecordSheet &sheet8411()
{
    static const sheet::kit::OneRecordSheet s = [] {
        std::vector<sheet::kit::RecordCell> c;
        auto cell = [&c](int row, int pos, CodecRef codec) { c.push_back({.row = row, .col = kCol8411, .pos = pos, .codec = std::move(codec)}); };
        for (int r = 1; r <= 10; ++r)
            cell(r, r - 1, std::make_shared<Version8411>(r));
        for (int r = 11; r <= 16; ++r)
            cell(r, r + 67, std::make_shared<Version8411>(r));
        cell(30, 47, std::make_shared<Number8411>(30, 255));
        c.push_back({.row = 31, .col = kCol8411, .pos = 10, .run = sheet::kit::DottedAddress(0)});
        cell(32, 14, std::make_shared<Item8411>(32, 20));
        cell(33, 16, std::make_shared<Text8411>(33, 8, false));
        cell(34, 15, std::make_shared<Number8411>(34, 0));
        cell(35, 17, std::make_shared<Text8411>(35, 8, false));
        for (int r = 36; r <= 38; ++r)
            cell(r, r - 18, std::make_shared<Item8411>(r, 80));
        for (int r = 39; r <= 55; ++r)
            cell(r, r - 18, std::make_shared<Number8411>(r, 0));
        cell(56, 38, std::make_shared<Item8411>(56, 40));
        cell(57, 39, std::make_shared<Item8411>(57, 40));
        cell(58, 40, std::make_shared<FlagByte>(true));
        cell(59, 41, std::make_shared<Item8411>(59, 60));
        cell(60, 42, std::make_shared<Item8411>(60, 100));
        cell(61, 43, std::make_shared<Number8411>(61, 0));
        cell(64, 46, std::make_shared<Number8411>(64, 0));
        for (int r = 65; r <= 88; ++r)
            cell(r, r - 17, std::make_shared<Number8411>(r, 0));
        cell(89, 72, std::make_shared<Text8411>(89, 64, true));
        cell(90, 73, std::make_shared<Special8411>());
        cell(91, 74, std::make_shared<SignedWord>(91));
        cell(92, 75, std::make_shared<SignedWord>(92));
        cell(93, 76, std::make_shared<Item8411>(93, 80));
        cell(94, 97, std::make_shared<SignedWord>(94));
        cell(95, 96, std::make_shared<SignedWord>(95));
        cell(96, 77, std::make_shared<Item8411>(96, 80));
        cell(97, 84, std::make_shared<Item8411>(97, 120));
        for (int r = 98; r <= 100; ++r)
            cell(r, r - 13, std::make_shared<Number8411>(r, 0));
        for (int r = 101; r <= 108; ++r)
            cell(r, r - 13, std::make_shared<SignedWord>(r, true));
        cell(109, 97, std::make_shared<ShownOnly>(std::make_shared<SignedWord>(109)));
        cell(110, 98, std::make_shared<SignedWord>(110));
        for (int r = 111; r <= 118; ++r)
            cell(r, r - 12, std::make_shared<SignedWord>(r));
        cell(120, 108, std::make_shared<Item8411>(120, 80));
        return sheet::kit::OneRecordSheet{.table = QStringLiteral("8411"), .cells = std::move(c)};
    }();
    return s;
}

// A typed setting of 8411 through the codec of its row.  The counts of rows
// 111-118 together stay within the limit row 121 shows (the Save refuses a
// sheet whose counts exceed it): a count beyond what the limit leaves is
// refused with the range it may take.
std::optional<sheet::kit::StoreVerdict> store8411(RangeContext &ctx, int row, int col, const QString &text)
{
    // Rows 62 and 63, the pair the save stores whole: a number of a byte,
    // shown as stored ("007" is 7).  A blank is left to the pair's rules.
    if (col == kCol8411 && (row == 62 || row == 63)) {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        const auto n = typedWhole(text.trimmed(), 254);
        if (!n)
            return sheet::kit::StoreVerdict::refuse({sheet::kit::StoreFault::Range, 0, 254});
        return sheet::kit::StoreVerdict::kept(QString::number(*n));
    }
    auto verdict = sheet::kit::CheckOneRecordCell(ctx, sheet8411(), row, col, text);
    const grid::SheetGrid &g = ctx.grid;
    if (!verdict || verdict->refused || col != kCol8411 || row < 111 || row > 118 || g.rows() <= 121)
        return verdict;
    double others = 0;
    for (int r = 111; r <= 118; ++r)
        if (r != row)
            others = std::nearbyint(others + NumericValue(g.textMatrix(r, kCol8411)));
    const double limit = std::nearbyint(NumericValue(g.textMatrix(121, kCol8411)));
    if (std::nearbyint(others + NumericValue(text)) > limit)
        return sheet::kit::StoreVerdict::refuse(
            {sheet::kit::StoreFault::Range, 0, static_cast<int32_t>(std::max(0.0, limit - others))});
    return verdict;
}

const bool stores8411 = sheet::kit::RegisterCellStore(8411, store8411);

// Rows 62 and 63: the pair of fields 44 and 45, shown only when both are set.
void loadPair8411(RangeContext &ctx, const QVariantList &record)
{
    const QVariant a = record.value(44), b = record.value(45);
    const bool set = !unsetByte(a) && !unsetByte(b);
    Try([&] { ctx.grid.setTextMatrix(62, kCol8411, set ? QString::number(a.toInt()) : QString()); });
    Try([&] { ctx.grid.setTextMatrix(63, kCol8411, set ? QString::number(b.toInt()) : QString()); });
}

// Row 121: its default number plus rows 110-118 (the limit the Save check
// reads).
void total8411(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    if (g.rows() <= 121)
        return;
    double total = NumericValue(defaultText(ctx, 121));
    for (int r = 110; r <= 118; ++r)
        total += NumericValue(g.textMatrix(r, kCol8411));
    Try([&] { g.setTextMatrix(121, kCol8411, QString::number(static_cast<qint64>(total))); });
}

// What a row shows while the table has no record: its default text, or,
// where that is blank, what the blank stores in the record a save adds (an
// address 0.0.0.0, the item of code 0, a count 0).
QString missingText8411(RangeContext &ctx, int row)
{
    const QString d = defaultText(ctx, row);
    if (!d.trimmed().isEmpty())
        return d;
    const CellRef ref{ctx, kCol8411};
    for (const auto &c : sheet8411().cells) {
        if (c.row != row)
            continue;
        if (c.run) {
            if (const auto v = c.run->store(ref, QString()))
                return c.run->show(ref, *v);
        } else if (c.codec) {
            if (const auto v = c.codec->store(ref, QString()))
                return c.codec->show(ref, *v);
        }
    }
    return d;
}

void load8411(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, kCol8411, missingText8411(ctx, r)); });
    std::optional<QVariantList> record;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8411\""));
        if (rs->recordCount() > 0)
            record = currentFields(*rs, 0, rs->fieldCount());
    });
    if (record) {
        sheet::kit::LoadOneRecord(ctx, sheet8411());
        loadPair8411(ctx, *record);
        total8411(ctx);
    }
    Try([&] { g.setRowHeightMin(0); });
    for (int r : {10, 38, 96, 98, 99, 100, 112, 113, 114, 115, 116, 117, 118, 119, 121})
        if (r < g.rows())
            Try([&] { g.setRowHidden(r, true); });
    for (int r = 14; r <= 29 && r < g.rows(); ++r)
        Try([&] { g.setRowHidden(r, true); });
}

// The one record edited in place (fields no row feeds, 107 and 109-111
// among them, and settings a cell cannot read keep their values), or added
// when the table has none and the sheet holds more than its defaults.
void save8411(RangeContext &ctx)
{
    const auto &s = sheet8411();
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8411\""));
    const bool existed = rs->recordCount() > 0;
    if (!existed) {
        bool changed = false;
        for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows() && r < 121; ++r)
            changed = changed || ctx.grid.textMatrix(r, kCol8411).trimmed() != missingText8411(ctx, r).trimmed();
        if (!changed)
            return;
    }
    sheet::kit::SaveOneRecord(ctx, s);
    // The pair: both rows filled store their numbers, else both 255.
    const QString a = ctx.grid.textMatrix(62, kCol8411).trimmed(), b = ctx.grid.textMatrix(63, kCol8411).trimmed();
    rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8411\""));
    const QVariant wasA = rs->value(44), wasB = rs->value(45);
    const bool wasSet = existed && !unsetByte(wasA) && !unsetByte(wasB);
    if (existed && a == (wasSet ? QString::number(wasA.toInt()) : QString())
        && b == (wasSet ? QString::number(wasB.toInt()) : QString()))
        return;   // as loaded
    QVariant newA = 255, newB = 255;
    if (!a.isEmpty() && !b.isEmpty()) {
        const auto na = typedWhole(a, 254), nb = typedWhole(b, 254);
        if (!na || !nb)
            return;   // not numbers of a byte: the pair stays
        newA = int(*na);
        newB = int(*nb);
    }
    rs->moveFirst();
    rs->edit();
    rs->setValue(44, newA);
    rs->setValue(45, newB);
    rs->update();
}

// --- 841: one record of settings (the form of databases up to version
// 306), one per row in column 2.

constexpr int kCol841 = 2;

// A byte number shown `scale` times its value; unset (Null, 255) shows
// `noneText`.  Blank stores `blank`; a typed number that is a multiple of
// `scale` and fits a byte stores.
class Num841 final : public FieldCodec {
public:
    Num841(QString noneText, QVariant blank, int scale = 1)
        : none_(std::move(noneText)), blank_(std::move(blank)), scale_(scale) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return unsetByte(stored) ? none_ : (StoredNumber(stored) * scale_).text();
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return blank_;
        const auto n = typedWhole(text, 255 * scale_);
        if (!n || *n % scale_ != 0)
            return std::nullopt;
        return QVariant(int(*n / scale_));
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    QString none_;
    QVariant blank_;
    int scale_;
};

const sheet::kit::OneRecordSheet &sheet841()
{
    static const sheet::kit::OneRecordSheet s = [] {
        std::vector<sheet::kit::RecordCell> c;
        auto cell = [&c](int row, int pos, CodecRef codec, sheet::kit::SiteTest only = nullptr) {
            c.push_back({.row = row, .col = kCol841, .pos = pos, .codec = std::move(codec), .onlyWhere = only});
        };
        const CodecRef zero = std::make_shared<Num841>(QStringLiteral("0"), 0);
        const CodecRef empty = std::make_shared<Num841>(QString(), 0);
        for (int r = 1; r <= 10; ++r)
            cell(r, r - 1, std::make_shared<Version8411>(0));
        cell(11, 47, std::make_shared<Num841>(QString(), 14));
        c.push_back({.row = 21, .col = kCol841, .pos = 10, .run = sheet::kit::DottedAddress(QVariant())});
        cell(27, 14, std::make_shared<BlockItem>(10, 9, 1, 1));
        cell(28, 16, std::make_shared<NullableText>(8));
        cell(34, 17, std::make_shared<NullableText>(8));
        cell(35, 15, zero);
        cell(41, 18, std::make_shared<BlockItem>(50, 9, 1, 0));
        cell(42, 19, std::make_shared<BlockItem>(50, 9, 0, 0));
        cell(43, 21, std::make_shared<Num841>(QStringLiteral("0"), 0, 10));
        cell(49, 38, std::make_shared<BlockItem>(20, 9, 1, 1));
        cell(50, 39, std::make_shared<BlockItem>(20, 9, 2, 1));
        cell(51, 40, std::make_shared<FlagByte>());
        cell(52, 41, std::make_shared<BlockItem>(40, 9, 0, 0));
        cell(53, 84, std::make_shared<BlockItem>(70, 9, 0, 0), [](const RangeContext &ctx) { return ctx.state.DbVersion >= 305; });
        for (int r = 58; r <= 65; ++r)
            cell(r, r - 36, zero);
        for (int r = 71; r <= 78; ++r)
            cell(r, r - 41, zero);
        cell(84, 42, std::make_shared<BlockItem>(60, 9, 1, 0));
        cell(87, 43, empty);
        cell(88, 46, empty, from300);
        for (int r = 89; r <= 112; ++r)
            cell(r, r - 41, zero, from300);
        for (int r = 129; r <= 131; ++r)
            cell(r, r - 56, std::make_shared<SignedWord>(std::nullopt), from300);
        cell(132, 76, std::make_shared<RangedItem>(50, 0, 1, 0, 0), from300);
        cell(116, 77, std::make_shared<RangedItem>(0, 0, 1, 0, 0), from300);
        for (int r = 133; r <= 135; ++r)
            cell(r, r - 48, zero, from306);
        return sheet::kit::OneRecordSheet{.table = QStringLiteral("841"), .cells = std::move(c)};
    }();
    return s;
}

// What the sheet shows without a record (the exchange's starting values).
std::optional<QString> missing841(RangeContext &ctx, int row)
{
    const int v = ctx.state.DbVersion;
    auto item = [&ctx](int id) { return sheet::kit::ItemCodeText(ctx.items, id); };
    if (row >= 1 && row <= 21)
        return QString();
    switch (row) {
    case 27: return item(11);
    case 28: case 34: return QStringLiteral("6817");
    case 35: return QStringLiteral("0");
    case 41: return item(51);
    case 42: return item(50);
    case 43: return QStringLiteral("300");
    case 49: return item(21);
    case 50: return item(22);
    case 51: return QStringLiteral("00000000");
    case 52: return item(40);
    case 84: return item(61);
    case 85: return QStringLiteral("0000");
    case 86: return QStringLiteral("99");
    default: break;
    }
    if (row >= 58 && row <= 65)
        return QString::number(row <= 59 ? 27 + 4 * (row - 58) : 35 + 2 * (row - 60));
    if (row >= 71 && row <= 78)
        return QString::number(27 + 2 * (row - 71));
    if (v < 300)
        return std::nullopt;
    if (row == 88 || (row >= 129 && row <= 131) || (row >= 133 && row <= 135))
        return QStringLiteral("0");
    if (row >= 89 && row <= 96)
        return QString::number(29 + (row - 89));
    if (row >= 97 && row <= 112)
        return QString::number(16 + 2 * (row - 97));
    if (row == 132)
        return item(50);
    if (row == 116)
        return item(0);
    return std::nullopt;
}

constexpr int kFirstListRow841 = 119;
constexpr int kListRows841 = 7;

// Rows 119-125: the pieces of field 72 between its "-".
QStringList pieces841(const QVariant &list)
{
    const QString t = list.isNull() ? QString() : list.toString().trimmed();
    return t.isEmpty() ? QStringList() : t.split(u'-');
}

void loadList841(RangeContext &ctx, const QVariant &list)
{
    const QStringList p = pieces841(list);
    for (int i = 0; i < kListRows841; ++i)
        Try([&] { ctx.grid.setTextMatrix(kFirstListRow841 + i, kCol841, p.value(i)); });
}

void loadPair841(RangeContext &ctx, const QVariantList &record)
{
    for (int i = 0; i < 2; ++i) {
        const QVariant v = record.value(44 + i);
        Try([&] { ctx.grid.setTextMatrix(85 + i, kCol841, unsetByte(v) ? QString() : QString::number(v.toInt())); });
    }
}

void hide841(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int v = ctx.state.DbVersion;
    const bool k38 = ctx.state.SystemKind == 38;
    Try([&] { g.setRowHeightMin(0); });
    auto hide = [&g](int first, int last) {
        for (int r = first; r <= last && r < g.rows(); ++r)
            Try([&] { g.setRowHeight(r, 0); });
    };
    for (const auto &[a, b] : {std::pair{12, 20}, {22, 26}, {29, 33}, {36, 40}, {44, 48}, {54, 57}, {66, 70}, {79, 83}})
        hide(a, b);
    if (v < 305)
        hide(53, 53);
    if (k38) {
        hide(113, 115);
        hide(117, 118);
        if (v >= 300)
            hide(10, 10);
        if (v < 300)
            for (int r = g.fixedRows(); r < g.rows(); ++r)
                if (r != 34 && r != 35 && r != 41 && r != 43)
                    hide(r, r);
        hide(126, 128);
        hide(133, 139);
        if (v == 303)
            hide(7, 8);
    }
}

void load841(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::optional<QVariantList> record;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"841\""));
        if (rs->recordCount() > 0)
            record = currentFields(*rs, 0, rs->fieldCount());
    });
    if (!record) {
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (const auto t = missing841(ctx, r))
                Try([&] { g.setTextMatrix(r, kCol841, *t); });
    } else {
        sheet::kit::LoadOneRecord(ctx, sheet841());
        loadPair841(ctx, *record);
        if (from300(ctx))
            loadList841(ctx, record->value(72));
    }
    hide841(ctx);
}

// The one record edited in place (fields 20 and 78-83, and settings a cell
// cannot read, keep their values), or added when the table has none and a
// row no longer shows its starting value.
void save841(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"841\""));
    const bool existed = rs->recordCount() > 0;
    if (!existed) {
        bool changed = false;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (const auto t = missing841(ctx, r))
                changed = changed || g.textMatrix(r, kCol841).trimmed() != t->trimmed();
        for (int i = 0; i < kListRows841 && from300(ctx); ++i)
            changed = changed || !g.textMatrix(kFirstListRow841 + i, kCol841).trimmed().isEmpty();
        if (!changed)
            return;
    }
    const QVariantList before = existed ? currentFields(*rs, 0, rs->fieldCount()) : QVariantList();
    rs.reset();
    sheet::kit::SaveOneRecord(ctx, sheet841());
    rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"841\""));
    rs->moveFirst();
    bool edited = false;
    auto set = [&](int pos, const QVariant &value) {
        if (pos >= rs->fieldCount())
            return;
        if (!edited) {
            rs->edit();
            edited = true;
        }
        rs->setValue(pos, value);
    };
    // Rows 85 and 86: both filled store their numbers, else 0 in both.
    {
        const QString a = g.textMatrix(85, kCol841).trimmed(), b = g.textMatrix(86, kCol841).trimmed();
        auto shown = [&before](int pos) {
            const QVariant v = before.value(pos);
            return before.isEmpty() || unsetByte(v) ? QString() : QString::number(v.toInt());
        };
        const bool unchanged = existed && a == shown(44) && b == shown(45);
        if (!unchanged) {
            if (a.isEmpty() || b.isEmpty()) {
                set(44, 0);
                set(45, 0);
            } else if (const auto na = typedWhole(a, 255), nb = typedWhole(b, 255); na && nb) {
                set(44, int(*na));
                set(45, int(*nb));
            }
        }
    }
    // Rows 119-125: the filled rows joined by "-"; rows as loaded keep the
    // field (pieces beyond the seventh included).
    if (from300(ctx)) {
        const QStringList was = existed ? pieces841(before.value(72)) : QStringList();
        QStringList rows;
        bool unchanged = existed;
        for (int i = 0; i < kListRows841; ++i) {
            const QString t = g.textMatrix(kFirstListRow841 + i, kCol841).trimmed();
            unchanged = unchanged && t == was.value(i).trimmed();
            rows << t;
        }
        if (!unchanged) {
            QString list;
            for (int i = 0; i < kListRows841; ++i)
                if (!rows[i].isEmpty())
                    list += (i == 0 ? QString() : QStringLiteral("-")) + rows[i];
            set(72, sheet::kit::CutText(list, 64));
        }
    }
    if (edited)
        rs->update();
}

// What a typed setting of 841 stores: the codec of its row, as the save
// stores it.  Rows 85 and 86 store their numbers (0 for a blank, which the
// save gives both of the pair); the list of rows 119-125 is checked by the
// rules alone.
std::optional<sheet::kit::StoreVerdict> store841(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col == kCol841 && (row == 85 || row == 86)) {
        static const Num841 pairValue(QString(), 0);
        return sheet::kit::CheckTextAt(ctx, col, QStringLiteral("841"), row - 41, &pairValue, nullptr, text);
    }
    return sheet::kit::CheckOneRecordCell(ctx, sheet841(), row, col, text);
}

const bool stores841 = sheet::kit::RegisterCellStore(841, store841);

// Rows 85 and 86 of 841 are a pair the save stores only whole (0 in both
// otherwise): once either is edited, a blank one of the two shows the 0 the
// save then stores for it (a number typed beside a blank, or both emptied).
bool afterEdit841(sheet::EditContext &ctx, int row, int col)
{
    if (!rules840::AfterEdit841(ctx, row, col))
        return false;   // the layout's rules (databases before version 206)
    if (!app::state().EditAccepted || col != kCol841 || (row != 85 && row != 86))
        return true;
    for (int r : {85, 86})
        if (sheet::edit::Cell(ctx, r, col).isEmpty())
            sheet::edit::SetCell(ctx, r, col, QStringLiteral("0"));
    return true;
}

// A table without its record gets it at the save: once edited, every row
// shows what it stores (the retry count its 14, for one).
const bool rules841 = sheet::kit::RegisterProgramRules(
    841, sheet::kit::FillGaps({.afterEdit = afterEdit841, .addedRecordRows = rules800::AddedOneRecord(QStringLiteral("841"))},
                              rules800::Rules841()));
// Rows of 8411 the save derives from others show it at once: row 110, once
// a count is edited, what the limit of row 121 leaves free of the counts of
// rows 111-118 (the Save function's check writes it there and stores it);
// row 109, in a record the save adds, what row 94 stores in their field.
void showDerived8411(const sheet::EditContext &ctx, int row)
{
    grid::SheetGrid &g = ctx.grid();
    if (g.rows() <= 121 || g.cols() <= kCol8411)
        return;
    const bool added = rules800::WholeSheetWithoutRecord(ctx, QStringLiteral("SELECT COUNT(*) FROM \"8411\"")).has_value();
    if (added) {
        const QString text = sheet::edit::Cell(ctx, 94, kCol8411);
        const auto n = text.isEmpty() ? std::optional<qint64>(0) : typedWhole(text, 65535);
        if (n && sheet::edit::Cell(ctx, 109, kCol8411) != QString::number(*n))
            sheet::edit::SetCell(ctx, 109, kCol8411, QString::number(*n));
    }
    if ((row >= 111 && row <= 118) || row == 121) {
        const auto free = freeChannels8411(g);
        if (free && *free <= 65535 && sheet::edit::Cell(ctx, 110, kCol8411) != QString::number(*free))
            sheet::edit::SetCell(ctx, 110, kCol8411, QString::number(*free));
    }
}

// Rows 62 and 63 of 8411 are a pair (an hour and its minute) the save
// stores only whole, both unset otherwise: the minute takes an edit only
// while the hour holds one, an hour typed without its minute sets it to 0,
// clearing the hour clears the minute, and the minute is not cleared while
// the hour stands.
constexpr int kPairFirst8411 = 62;
constexpr int kPairSecond8411 = 63;

bool afterEdit8411(sheet::EditContext &ctx, int row, int col)
{
    rules840::AfterEdit8411(ctx, row, col);
    if (!app::state().EditAccepted || col != kCol8411)
        return true;
    const bool cleared = sheet::edit::Cell(ctx, row, col).isEmpty();
    if (row == kPairFirst8411) {
        if (cleared)
            sheet::edit::SetCell(ctx, kPairSecond8411, col, QString());
        else if (sheet::edit::Cell(ctx, kPairSecond8411, col).isEmpty())
            sheet::edit::SetCell(ctx, kPairSecond8411, col, QStringLiteral("0"));
    } else if (row == kPairSecond8411 && cleared && !sheet::edit::Cell(ctx, kPairFirst8411, col).isEmpty()) {
        sheet::edit::PutBack(ctx, row, col);
    }
    showDerived8411(ctx, row);
    return true;
}

const bool rules8411 = sheet::kit::RegisterProgramRules(
    8411, sheet::kit::FillGaps({.refineEditable =
                                    [](const sheet::EditContext &ctx, int row, int col) {
                                        static const auto base = rules800::Rules8411().refineEditable;
                                        if (base)
                                            base(ctx, row, col);
                                        if (row == kPairSecond8411 && col == kCol8411 &&
                                            sheet::edit::Cell(ctx, kPairFirst8411, col).isEmpty())
                                            sheet::SetEnteredCellEditable(ctx, false);
                                    },
                                .afterEdit = afterEdit8411,
                                .addedRecordRows = rules800::AddedOneRecord(QStringLiteral("8411"))},
                               rules800::Rules8411()));


// 8411: the counts of rows 111 to 118 must fit the limit in row 121; a sheet
// that does not fit is not stored and keeps its edits.
std::optional<QString> limitRefusal8411(grid::SheetGrid &grid)
{
    if (const std::optional<int64_t> limit = Check8411Limit(grid))
        return app::GetLangText(11727) + u' ' + QString::number(*limit);
    return std::nullopt;
}

const bool window841 = sheet::kit::RegisterWindowFacts(841, {.hintLine = rules800::AddressHintLine()});
// 8411's counts must fit its limit before a save.
const bool window8411 = sheet::kit::RegisterWindowFacts(8411, {.hintLine = rules800::AddressHintLine(), .saveRefusal = limitRefusal8411});
} // namespace

void LoadMmc841(RangeContext &ctx) { load841(ctx); }
void SaveMmc841(RangeContext &ctx) { save841(ctx); }
void LoadMmc8411(RangeContext &ctx) { load8411(ctx); }
void SaveMmc8411(RangeContext &ctx) { save8411(ctx); }

} // namespace dravin::programs
