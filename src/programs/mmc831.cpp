#include "programs/mmc831.h"
#include "programs/mmc800_rules.h"

#include "programs/fieldcells.h"
#include "programs/mmc200_codecs.h"
#include "programs/mmc400_frame.h"
#include "programs/mmc420_frame.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

#include <functional>
#include <vector>

namespace dravin::programs {

using sheet::kit::CellRef;
using sheet::kit::CodecRef;
using sheet::kit::FieldCodec;
using sheet::kit::KeyedTable;
using sheet::kit::OneRecordSheet;
using sheet::kit::RangeContext;
using sheet::kit::RecordCell;
using sheet::kit::Try;

namespace {

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

QString quoted(const QString &table) { return db::Database::quoteName(table); }

// The default text of a sheet row (the default row of that field index and
// other index 1); empty when the program has none.
QString rowDefault(RangeContext &ctx, int row)
{
    if (!ctx.defaults)
        return {};
    QString t;
    Try([&] { t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), 1, 0, false); });
    return t;
}

// A value of a one-column settings page whose unset value shows the row's
// default text: the inner codec shows and reads set values; a blank cell
// stores what the row's default text stands for (the unset value when the
// inner codec cannot read it), so that it shows the default again.
class RowDefaultCodec final : public FieldCodec {
public:
    RowDefaultCodec(int row, CodecRef inner, QVariantList unset, QVariant unsetValue)
        : row_(row), inner_(std::move(inner)), unset_(std::move(unset)), unsetValue_(std::move(unsetValue))
    {
    }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (r420::IsUnset(stored, unset_))
            return rowDefault(cell.ctx, row_);
        return inner_->show(cell, stored);
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (!text.isEmpty())
            return inner_->store(cell, text);
        const QString def = rowDefault(cell.ctx, row_).trimmed();
        if (!def.isEmpty())
            if (auto v = inner_->store(cell, def))
                return v;
        return unsetValue_;
    }

    bool fits(db::FieldType type) const override { return inner_->fits(type); }

private:
    int row_;
    CodecRef inner_;
    QVariantList unset_;
    QVariant unsetValue_;
};

CodecRef RowDefault(int row, CodecRef inner, QVariantList unset = {255}, QVariant unsetValue = 255)
{
    return std::make_shared<RowDefaultCodec>(row, std::move(inner), std::move(unset), std::move(unsetValue));
}

// An item code shown as the item text of code + offset.  A text no item of
// the program carries, or one that would give a negative code, keeps the
// stored value; a blank cell stores `blank`.
CodecRef Item(int offset, std::optional<int> unsetShows, QVariant blank)
{
    return sheet::kit::ItemCode({.offset = offset, .unsetShows = unsetShows, .blank = std::move(blank)});
}

// A version byte: the high four bits the major, the low four the minor
// number, shown "V1.2".  Null or 255 shows nothing; a blank cell stores no
// value.  Only "V", a major of 0-15, "." and one minor digit are read; any
// other text keeps the stored byte.
class VersionByteCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (r420::IsUnset(stored, {255}))
            return {};
        const int v = stored.toInt();
        return QStringLiteral("V%1.%2").arg((v & 240) / 16).arg(v & 15);
    }

    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant();
        static const QRegularExpression re(QStringLiteral("^[Vv](\\d{1,2})\\.(\\d)$"));
        const auto m = re.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const int major = m.captured(1).toInt();
        if (major > 15)
            return std::nullopt;
        return QVariant(major * 16 + m.captured(2).toInt());
    }

    bool fits(db::FieldType type) const override
    {
        return type == db::FieldType::Byte || type == db::FieldType::Integer || type == db::FieldType::Long;
    }
};

const CodecRef &versionByte()
{
    static const CodecRef codec = std::make_shared<VersionByteCodec>();
    return codec;
}

// A dotted address that stays without value when its cell is emptied.
const sheet::kit::RunCodecRef &address()
{
    static const sheet::kit::RunCodecRef codec = sheet::kit::DottedAddress(QVariant());
    return codec;
}

// Whether a one-record table has no record while column 1 of every data row
// still shows what the sheet of an empty table shows: saving such a sheet
// adds no record made of shown defaults.
bool unchangedEmpty(RangeContext &ctx, const QString &table, const std::function<QString(int row)> &emptyText)
{
    QVariant n;
    Try([&] { n = ctx.program.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table))); });
    if (n.toInt() != 0)
        return false;
    const grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.textMatrix(r, 1).trimmed() != emptyText(r).trimmed())
            return false;
    return true;
}

// --- The on-line question of 830 and 8301.

// Asked once the record is written: on line, whether the exchange may
// restart with the new settings.  Yes stores 1 in field 16 and raises the
// restart flag (the Save function then drops the link after the upload);
// No, and every save off line, store 0.  The flag rises only once the save
// has committed; a save that fails asks nothing and raises nothing.
void askRestart(RangeContext &ctx, const QString &table, int16_t text, int16_t title)
{
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(quoted(table)));
    if (rs->eof() || rs->fieldCount() <= 16)
        return;
    bool yes = false;
    if (ctx.state.OnLine)
        yes = dialogs::MsgBox(app::GetLangText(text), dialogs::Icon::Question, dialogs::Buttons::YesNo,
                              app::GetLangText(title)) == dialogs::Answer::Yes;
    rs->moveFirst();
    rs->edit();
    rs->setValue(16, yes ? 1 : 0);
    rs->update();
    ctx.onCommitted([yes] { app::state().SystemResetPending = yes; });
}

// --- 830: four addresses, one part a cell; cell (r, c) is field 4r + c - 5.

bool notOn830(int16_t kind) { return between(kind, 9, 12); }

int field830(int row, int col) { return 4 * row + col - 5; }

const CodecRef &part830()
{
    // A Null part shows 0, as the exchange reads it.
    static const CodecRef codec = r420::Number({.unset = {}, .unsetText = QStringLiteral("0"), .blank = QVariant(), .lo = 0, .hi = 255});
    return codec;
}

// Whether the site has what the settings are for: on kinds 1-8 a card of
// type 41, on kinds 13-16 and 30-37 any card; elsewhere a stored record.
bool cardTest830(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    QVariant n;
    Try([&] {
        if (between(kind, 13, 16) || between(kind, 30, 37))
            n = ctx.program.scalar(QStringLiteral("SELECT COUNT(*) FROM [999]"));
        else if (between(kind, 1, 8))
            n = ctx.program.scalar(QStringLiteral("SELECT COUNT(*) FROM [999] WHERE card_id = ?"), {41});
        else
            n = ctx.program.scalar(QStringLiteral("SELECT COUNT(*) FROM [830]"));
    });
    return n.toInt() > 0;
}

} // namespace

void Load830(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    // Where the program does not apply the sheet has no data row: the fill
    // dispatcher says so once and offers no Save.
    if (notOn830(ctx.state.SystemKind)) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    std::optional<QVariantList> record;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [830]"));
        if (!rs->eof())
            record = RecordOf(*rs);
    });
    if (!record && !cardTest830(ctx)) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            const int pos = field830(r, c);
            const QVariant v = record && pos >= 0 && pos < record->size() ? record->at(pos) : QVariant();
            sheet::kit::ShowCell(ctx, r, c, *part830(), v);
        }
}

// The record is edited in place: an address row with an empty part keeps
// the four stored parts (a part on its own is no address), a part that is
// no number 0-255 keeps its value, fields the sheet does not show stay.
void Save830(RangeContext &ctx)
{
    if (notOn830(ctx.state.SystemKind))
        return;
    ctx.state.SystemResetPending = false;
    const grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [830]"));
    const bool existing = !rs->eof();
    if (!existing && g.rows() <= g.fixedRows())
        return;   // nothing shown, nothing to store
    if (existing) {
        rs->moveFirst();
        rs->edit();
    } else {
        rs->addNew();
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool whole = true;
        for (int c = 1; c <= 4 && c < g.cols(); ++c)
            whole = whole && !g.textMatrix(r, c).trimmed().isEmpty();
        if (!whole)
            continue;
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            const int pos = field830(r, c);
            if (pos >= 0 && pos < rs->fieldCount() && pos != 16)
                sheet::kit::StoreCell(ctx, *rs, existing, pos, r, c, *part830());
        }
    }
    rs->update();
    const bool kind38 = ctx.state.SystemKind == 38;
    askRestart(ctx, QStringLiteral("830"), kind38 ? 2396 : 2330, kind38 ? 2397 : 2331);
}

namespace {

// A typed part of 830: a number 0-255 through the codec of its field; the
// restart flag's field is the save's own, no cell's.
std::optional<sheet::kit::StoreVerdict> store830(RangeContext &ctx, int row, int col, const QString &text)
{
    const int pos = field830(row, col);
    if (row < ctx.grid.fixedRows() || col < ctx.grid.fixedCols() || pos < 0 || pos == 16)
        return std::nullopt;
    return sheet::kit::CheckTextAt(ctx, col, QStringLiteral("830"), pos, part830().get(), nullptr, text);
}

const bool stores830 = sheet::kit::RegisterCellStore(830, store830);

} // namespace

// --- 8301: network addresses in one value column.

namespace {

bool from300(const RangeContext &ctx) { return ctx.state.DbVersion >= 300; }

const OneRecordSheet &sheet8301()
{
    static const OneRecordSheet s{
        .table = QStringLiteral("8301"),
        .cells = {{.row = 1, .col = 1, .pos = 0, .run = address()},
                  {.row = 2, .col = 1, .pos = 4, .run = address()},
                  {.row = 3, .col = 1, .pos = 8, .run = address()},
                  {.row = 4, .col = 1, .pos = 17, .codec = Item(0, 0, 0)},
                  {.row = 5, .col = 1, .pos = 18, .run = address()},
                  {.row = 6, .col = 1, .pos = 31, .run = address(), .onlyWhere = from300},
                  {.row = 7, .col = 1, .pos = 35, .run = address(), .onlyWhere = from300},
                  {.row = 8, .col = 1, .pos = 41, .run = address(), .onlyWhere = from300},
                  {.row = 9, .col = 1, .pos = 45, .run = address(), .onlyWhere = from300}}};
    return s;
}

// Row 10 shows the hardware address of fields 49-54 from version 302, two
// hexadecimal digits a byte (a Null byte adds nothing).  It is read-only and
// never written: the address belongs to the exchange.
constexpr int kHardwareRow = 10;
constexpr int kHardwareField = 49;

QString hardwareText(const QVariantList &bytes)
{
    QString t;
    for (const QVariant &v : bytes)
        if (!v.isNull())
            t += QStringLiteral("%1").arg(v.toInt() & 255, 2, 16, QLatin1Char('0')).toUpper();
    return t;
}

} // namespace

void Load8301(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    sheet::kit::LoadOneRecord(ctx, sheet8301());
    if (ctx.state.DbVersion >= 302 && kHardwareRow < g.rows()) {
        QVariantList bytes;
        Try([&] {
            auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [8301]"));
            if (!rs->eof())
                bytes = FieldsOf(RecordOf(*rs), kHardwareField, 6);
        });
        Try([&] { g.setTextMatrix(kHardwareRow, 1, hardwareText(bytes)); });
    }
    if (ctx.state.SystemKind == 38) {
        Try([&] { g.setRowHeightMin(0); });
        Try([&] { g.setRowHeight(7, 0); });
    }
}

// The record is edited in place, so the hardware address and every field
// the sheet does not show survive.
void Save8301(RangeContext &ctx)
{
    ctx.state.SystemResetPending = false;
    const auto emptyText = [&ctx](int row) { return row == 4 ? sheet::kit::ItemCodeText(ctx.items, 0, 0) : QString(); };
    if (unchangedEmpty(ctx, QStringLiteral("8301"), emptyText))
        return;
    sheet::kit::SaveOneRecord(ctx, sheet8301());
    askRestart(ctx, QStringLiteral("8301"), 2330, 2331);
}

// --- 831 and 8311: one row per network card, keyed by cabinet and slot.

namespace {

struct Card {
    int cabinet;
    int slot;
    int type;   // the card type; for a stored record, its field 2
};

// The cards whose settings the sheet shows: those of the card map with one
// of `types` on the kinds that have such cards, in the map's order, else the
// program's stored records (their field 2 standing for the card type).
std::vector<Card> cardsOf(RangeContext &ctx, const QString &table, const QVariantList &types)
{
    std::vector<Card> cards;
    if (!types.isEmpty()) {
        QStringList terms;
        for (const QVariant &t : types)
            terms << QStringLiteral("card_id = %1").arg(t.toInt());
        Try([&] {
            for (const frame400::Card &c : frame400::CardsOf(ctx, QStringLiteral("WHERE ") + terms.join(QStringLiteral(" OR ")), false))
                cards.push_back({c.cabinet, c.slot, c.cardId});
        });
        return cards;
    }
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(quoted(table)));
        for (; !rs->eof(); rs->moveNext())
            if (const auto place = sheet::kit::CardPlace(rs->value(0), rs->value(1)))
                cards.push_back({place->first, place->second, rs->fieldCount() > 2 ? rs->value(2).toInt() : -1});
    });
    return cards;
}

QVariantList cardTypes831(int16_t kind)
{
    if (between(kind, 9, 16))
        return {31, 32};
    if (between(kind, 1, 8) || between(kind, 30, 37))
        return {31, 46};
    return {};
}

QVariantList cardTypes8311(int16_t kind)
{
    if (between(kind, 9, 16))
        return {31, 32};
    if (between(kind, 1, 8) || between(kind, 30, 37))
        return {53, 54, 56, 57};
    return {};
}

// One value column of a card sheet: a field with a codec, or an address.
using CardColumn = FieldCell;

const std::vector<CardColumn> &columns831()
{
    static const std::vector<CardColumn> cols = [] {
        std::vector<CardColumn> v;
        // Columns 2-13: a Null number shows nothing; a blank cell stores 0.
        const CodecRef plain = r420::Number({.unset = {}, .blank = 0, .lo = 0, .hi = 255});
        for (int c = 2; c <= 13; ++c)
            v.push_back({c, c, plain, nullptr});
        const CodecRef zeroUnset = r420::Number({.unset = {255}, .unsetText = QStringLiteral("0"), .blank = 0, .lo = 0, .hi = 254});
        v.push_back({14, 14, zeroUnset, nullptr});
        v.push_back({15, 15, zeroUnset, nullptr});
        v.push_back({16, 31, r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254}), nullptr});
        v.push_back({17, 32, Item(0, 0, 0), nullptr});
        // The version column reads and writes the one version byte.
        v.push_back({18, 17, versionByte(), nullptr});
        return v;
    }();
    return cols;
}

const std::vector<CardColumn> &columns8311()
{
    static const std::vector<CardColumn> cols = {
        {2, 2, nullptr, address()},
        {3, 6, nullptr, address()},
        {4, 10, nullptr, address()},
        {5, 14, r420::Number({.unset = {255}, .blank = QVariant(), .lo = 0, .hi = 60}), nullptr},
        {6, 15, versionByte(), nullptr},
        {7, 16, Item(0, 0, 0), nullptr},
        {8, 17, Item(10, 0, 0), nullptr},
        {9, 18, nullptr, address()},
    };
    return cols;
}

// Column 6 of 8311 shows a version only for card types 56 and 57; on the
// kinds without a card map every stored record shows its version.
bool showsVersion8311(RangeContext &ctx, const Card &card)
{
    if (cardTypes8311(ctx.state.SystemKind).isEmpty())
        return true;
    return card.type == 56 || card.type == 57;
}

bool columnShown(RangeContext &ctx, int16_t mmc, const CardColumn &c, const Card &card)
{
    return !(mmc == 8311 && c.col == 6 && !showsVersion8311(ctx, card));
}

// What a column shows for a card without a record.
QString noRecordText(RangeContext &ctx, const CardColumn &c, const Card &)
{
    if (c.run)
        return {};
    return sheet::kit::ShownText({ctx, c.col}, *c.codec, QVariant());
}

void loadCards(RangeContext &ctx, const QString &table, const QVariantList &types,
               const std::vector<CardColumn> &columns)
{
    grid::SheetGrid &g = ctx.grid;
    const auto cards = cardsOf(ctx, table, types);
    if (cards.empty())
        return;   // the layout's rows stay as laid out
    QHash<QString, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(quoted(table)));
        for (; !rs->eof(); rs->moveNext()) {
            const QString key = rs->value(0).toString() + u'|' + rs->value(1).toString();
            if (!records.contains(key))
                records.insert(key, RecordOf(*rs));
        }
    });
    Try([&] { g.setRows(static_cast<int>(cards.size()) + g.fixedRows()); });
    for (size_t i = 0; i < cards.size(); ++i) {
        const Card &card = cards[i];
        const int r = g.fixedRows() + static_cast<int>(i);
        Try([&] { g.setTextMatrix(r, 0, QString::number(card.cabinet + 1)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(card.slot + 1)); });
        const auto it = records.constFind(QString::number(card.cabinet) + u'|' + QString::number(card.slot));
        for (const CardColumn &c : columns) {
            if (c.col >= g.cols())
                continue;
            if (!columnShown(ctx, ctx.mmc(), c, card)) {
                Try([&] { g.setTextMatrix(r, c.col, QString()); });
                continue;
            }
            const QString t = it == records.constEnd() ? noRecordText(ctx, c, card) : ShownFieldCell(ctx, c, *it);
            Try([&] { g.setTextMatrix(r, c.col, t); });
        }
    }
}

// Each card row edits its record in place; the records of cards the sheet
// does not show, and fields it does not show, stay.  A card without a
// record gets one only when a cell no longer shows what such a card shows.
void saveCards(RangeContext &ctx, const QString &table, const QVariantList &types,
               const std::vector<CardColumn> &columns)
{
    const grid::SheetGrid &g = ctx.grid;
    std::vector<Card> cards = cardsOf(ctx, table, types);
    KeyedTable t(ctx.program, table, {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto cab = r420::ReadNumber(g.textMatrix(r, 0), 1, 256);
        const auto slot = r420::ReadNumber(g.textMatrix(r, 1), 1, 256);
        if (!cab || !slot)
            continue;   // a row the loader did not fill
        Card card{*cab - 1, *slot - 1, -1};
        for (const Card &c : cards)
            if (c.cabinet == card.cabinet && c.slot == card.slot)
                card.type = c.type;
        const QVariantList key{card.cabinet, card.slot};
        const bool existed = t.seek(key);
        if (!existed) {
            bool changed = false;
            for (const CardColumn &c : columns)
                if (c.col < g.cols() && columnShown(ctx, ctx.mmc(), c, card))
                    changed = changed || g.textMatrix(r, c.col).trimmed() != noRecordText(ctx, c, card).trimmed();
            if (!changed)
                continue;
        }
        QVariantList loaded;
        if (existed)
            loaded = RecordOf(t.rs());
        t.editOrAdd(key);
        for (const CardColumn &c : columns) {
            if (c.col >= g.cols() || !columnShown(ctx, ctx.mmc(), c, card))
                continue;
            if (c.run && c.pos + c.run->width() > t.rs().fieldCount())
                continue;   // a run past the table's last field is not written
            StoreFieldCell(ctx, t.rs(), existed, loaded, r, c);
        }
        t.update();
    }
}

} // namespace

void Load831(RangeContext &ctx)
{
    loadCards(ctx, QStringLiteral("831"), cardTypes831(ctx.state.SystemKind), columns831());
}

void Save831(RangeContext &ctx)
{
    saveCards(ctx, QStringLiteral("831"), cardTypes831(ctx.state.SystemKind), columns831());
}

void Load8311(RangeContext &ctx)
{
    loadCards(ctx, QStringLiteral("8311"), cardTypes8311(ctx.state.SystemKind), columns8311());
    if (ctx.state.DbVersion >= 200)
        Try([&] { ctx.grid.setColWidth(7, 0); });
}

void Save8311(RangeContext &ctx)
{
    saveCards(ctx, QStringLiteral("8311"), cardTypes8311(ctx.state.SystemKind), columns8311());
}

namespace {

// What a typed card setting can store: the codec of its column.
std::optional<sheet::kit::StoreVerdict> storeCard(RangeContext &ctx, const QString &table,
                                                  const std::vector<CardColumn> &columns, int row, int col,
                                                  const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const CardColumn &c : columns)
        if (c.col == col)
            return sheet::kit::CheckTextAt(ctx, col, table, c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
}

const bool stores831 = sheet::kit::RegisterCellStore(831, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeCard(ctx, QStringLiteral("831"), columns831(), row, col, text);
});
const bool stores8311 = sheet::kit::RegisterCellStore(8311, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeCard(ctx, QStringLiteral("8311"), columns8311(), row, col, text);
});
const bool stores8301 = sheet::kit::RegisterOneRecordStore(8301, [](RangeContext &) { return sheet8301(); });

} // namespace

// --- 834 and 8341: one record, one setting a row in column 1.

namespace {

// An address whose Null parts show 0 (the exchange reads them so); stored
// as a dotted address, a blank cell leaving the four parts without value.
class ZeroPartsAddress final : public sheet::kit::RunCodec {
public:
    int width() const override { return 4; }
    QString show(const CellRef &, const QVariantList &stored) const override
    {
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << (i < stored.size() && !stored[i].isNull() ? QString::number(stored[i].toInt()) : QStringLiteral("0"));
        return parts.join(u'.');
    }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return address()->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return address()->fits(type); }
};

// A 16-bit number over two byte fields (high first) that has no unset value:
// 255, 255 is 65535, which an emptied cell stores too.
class PlainWord final : public sheet::kit::RunCodec {
public:
    int width() const override { return 2; }
    QString show(const CellRef &cell, const QVariantList &stored) const override
    {
        const auto is255 = [](const QVariant &v) { return !v.isNull() && v.toInt() == 255; };
        if (stored.size() == 2 && is255(stored[0]) && is255(stored[1]))
            return QStringLiteral("65535");
        return inner()->show(cell, stored);
    }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return inner()->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return inner()->fits(type); }

private:
    static const sheet::kit::RunCodecRef &inner()
    {
        static const sheet::kit::RunCodecRef codec = sheet::kit::UnsignedBytes(2, 255);
        return codec;
    }
};

// Where an empty table shows every row's default text.
void showRowDefaults(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString t = rowDefault(ctx, r);
        Try([&] { g.setTextMatrix(r, 1, t); });
    }
}

bool tableEmpty(RangeContext &ctx, const QString &table)
{
    bool empty = true;
    Try([&] { empty = ctx.program.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table))).toInt() == 0; });
    return empty;
}

void hideRows(RangeContext &ctx, const std::vector<int> &rows)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setRowHeightMin(0); });
    for (int r : rows)
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
}

const OneRecordSheet &sheet834()
{
    static const OneRecordSheet s = [] {
        OneRecordSheet o{.table = QStringLiteral("834")};
        auto item = [&o](int row, int pos, int offset, QVariant blank) {
            o.cells.push_back({.row = row, .col = 1, .pos = pos, .codec = RowDefault(row, Item(offset, 0, blank))});
        };
        item(1, 0, 0, 0);
        item(2, 1, 2, 255);
        o.cells.push_back({.row = 3, .col = 1, .pos = 2, .codec = ShownTrimmed(sheet::kit::FreeText(4))});
        item(4, 3, 4, 255);
        item(5, 4, 6, 255);
        item(6, 5, 9, 255);
        item(7, 6, 11, 255);
        item(8, 7, 15, 255);
        item(9, 8, 2, 255);
        o.cells.push_back({.row = 10, .col = 1, .pos = 9, .codec = ShownTrimmed(sheet::kit::FreeText(16))});
        o.cells.push_back({.row = 11, .col = 1, .pos = 10, .run = std::make_shared<ZeroPartsAddress>()});
        const CodecRef number = r420::Number({.unset = {-32768}, .blank = -32768, .lo = 0, .hi = 32766});
        for (int r = 12; r <= 15; ++r)
            o.cells.push_back({.row = r, .col = 1, .pos = r + 2, .codec = number});
        o.cells.push_back({.row = 16, .col = 1, .pos = 18, .codec = Item(20, 1, 1)});
        o.cells.push_back({.row = 17, .col = 1, .pos = 19, .codec = Item(25, 0, 0)});
        o.cells.push_back({.row = 18, .col = 1, .pos = 20,
                           .codec = r420::Number({.unset = {255}, .unsetText = QStringLiteral("90"), .blank = 90, .lo = 1, .hi = 250})});
        o.cells.push_back({.row = 19, .col = 1, .pos = 21, .codec = Item(30, 0, 0)});
        o.cells.push_back({.row = 20, .col = 1, .pos = 22, .codec = Item(35, 0, 0)});
        o.cells.push_back({.row = 21, .col = 1, .pos = 23, .codec = Item(20, 0, 0)});
        // The station of the selected tenant whose port field 24 holds; a
        // number no port of the tenant has stores none.
        o.cells.push_back({.row = 22, .col = 1, .pos = 24, .codec = sheet::kit::Station(true)});
        o.cells.push_back({.row = 23, .col = 1, .pos = 25, .codec = Item(2, 0, 0)});
        return o;
    }();
    return s;
}

const OneRecordSheet &sheet8341()
{
    static const OneRecordSheet s = [] {
        OneRecordSheet o{.table = QStringLiteral("8341")};
        auto item = [&o](int row, int pos, int offset) {
            o.cells.push_back({.row = row, .col = 1, .pos = pos, .codec = RowDefault(row, Item(offset, 0, 255))});
        };
        // The two texts are cut to the 16 bytes of their fields.
        o.cells.push_back({.row = 1, .col = 1, .pos = 0, .codec = ShownTrimmed(TextOrNull(16))});
        item(2, 1, 0);
        item(3, 2, 5);
        item(4, 3, 10);
        item(5, 4, 20);
        item(6, 5, 25);
        item(7, 6, 0);
        o.cells.push_back({.row = 8, .col = 1, .pos = 7, .codec = ShownTrimmed(TextOrNull(16))});
        item(9, 8, 35);
        o.cells.push_back({.row = 10, .col = 1, .pos = 9,
                           .codec = RowDefault(10, r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254}))});
        item(11, 10, 40);
        item(12, 11, 30);
        item(13, 12, 30);
        item(14, 13, 30);
        o.cells.push_back({.row = 15, .col = 1, .pos = 14, .run = std::make_shared<PlainWord>()});
        o.cells.push_back({.row = 16, .col = 1, .pos = 16, .run = std::make_shared<PlainWord>()});
        o.cells.push_back({.row = 17, .col = 1, .pos = 18,
                           .codec = RowDefault(17, r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254}))});
        // Stored one lower than shown.
        o.cells.push_back({.row = 18, .col = 1, .pos = 19,
                           .codec = RowDefault(18, r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254, .shift = 1}))});
        item(19, 20, 45);
        item(20, 21, 30);
        item(21, 22, 0);
        item(22, 23, 0);
        return o;
    }();
    return s;
}

} // namespace

void Load834(RangeContext &ctx)
{
    sheet::kit::LoadOneRecord(ctx, sheet834());
    if (tableEmpty(ctx, QStringLiteral("834")))
        showRowDefaults(ctx);
    if (ctx.state.DbVersion > 120)
        hideRows(ctx, {1, 11});
}

void Save834(RangeContext &ctx)
{
    if (!unchangedEmpty(ctx, QStringLiteral("834"), [&ctx](int row) { return rowDefault(ctx, row); }))
        sheet::kit::SaveOneRecord(ctx, sheet834());
}

void Load8341(RangeContext &ctx)
{
    sheet::kit::LoadOneRecord(ctx, sheet8341());
    if (tableEmpty(ctx, QStringLiteral("8341")))
        showRowDefaults(ctx);
    std::vector<int> hidden{5, 6, 11, 13, 16, 17};
    if (ctx.state.DbVersion < 200)
        hidden.push_back(20);
    if (ctx.state.SystemKind == 38)
        hidden.insert(hidden.end(), {4, 9, 10, 14});
    hideRows(ctx, hidden);
}

void Save8341(RangeContext &ctx)
{
    if (!unchangedEmpty(ctx, QStringLiteral("8341"), [&ctx](int row) { return rowDefault(ctx, row); }))
        sheet::kit::SaveOneRecord(ctx, sheet8341());
}

namespace {
const bool stores834 = sheet::kit::RegisterOneRecordStore(834, [](RangeContext &) { return sheet834(); });
const bool stores8341 = sheet::kit::RegisterOneRecordStore(8341, [](RangeContext &) { return sheet8341(); });
} // namespace

// --- Cell rules.

namespace {

using sheet::EditContext;

bool addressRule(EditContext &ctx, int row, int col)
{
    sheet::CheckCellAfterEdit_Address(ctx, sheet::edit::Cell(ctx, row, col), row, col);
    return true;
}

bool rangeRule(EditContext &ctx, int row, int col, int16_t lo, int32_t hi)
{
    sheet::CheckRangeOfText(ctx, lo, hi, sheet::edit::RawCell(ctx, row, col), row, col);
    return true;
}

// 8301: every row but the item row holds an address.
bool afterEdit8301(EditContext &ctx, int row, int col)
{
    if (row == 4 || sheet::edit::Cell(ctx, row, col).isEmpty())
        return true;
    return addressRule(ctx, row, col);
}

// 8311: the address columns, and column 5 takes 0-60.
bool afterEdit8311(EditContext &ctx, int row, int col)
{
    if (sheet::edit::Cell(ctx, row, col).isEmpty())
        return true;
    if (col == 2 || col == 3 || col == 4 || col == 9)
        return addressRule(ctx, row, col);
    if (col == 5)
        return rangeRule(ctx, row, col, 0, 60);
    return true;
}

// 834: two texts cut on request, the address, the numbers' ranges.
bool afterEdit834(EditContext &ctx, int row, int col)
{
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty())
        return true;
    switch (row) {
    case 3: sheet::AskCutToMaxLen(ctx, sheet::edit::RawCell(ctx, row, col), 4, row, col, QStringLiteral(" (4) ")); return true;
    case 10: sheet::AskCutToMaxLen(ctx, sheet::edit::RawCell(ctx, row, col), 16, row, col, QStringLiteral(" (16) ")); return true;
    case 11: return addressRule(ctx, row, col);
    case 12: case 13: case 14: case 15: return rangeRule(ctx, row, col, 0, 32766);
    case 18: return rangeRule(ctx, row, col, 1, 250);
    default: return false;   // the layout's rules
    }
}

// 8341: the two 16-bit values take 1024-65535.
bool afterEdit8341(EditContext &ctx, int row, int col)
{
    if (row != 15 && row != 16)
        return false;
    if (sheet::edit::Cell(ctx, row, col).isEmpty())
        return true;
    return rangeRule(ctx, row, col, 1024, 65535);
}

[[maybe_unused]] const bool kRules8301 = sheet::kit::RegisterProgramRules(8301, sheet::kit::FillGaps({.afterEdit = afterEdit8301}, rules800::Rules8301()));
[[maybe_unused]] const bool kRules8311 = sheet::kit::RegisterProgramRules(8311, sheet::kit::FillGaps({.afterEdit = afterEdit8311}, rules800::Rules8311()));
// A table without its record gets it at the save: once edited, every row
// shows what it stores (an address 0.0.0.0, a word 65535).
[[maybe_unused]] const bool kRules834 = sheet::kit::RegisterProgramRules(
    834, sheet::kit::FillGaps({.afterEdit = afterEdit834, .addedRecordRows = rules800::AddedOneRecord(QStringLiteral("834"))},
                              rules800::Rules834()));
[[maybe_unused]] const bool kRules8341 = sheet::kit::RegisterProgramRules(
    8341, sheet::kit::FillGaps({.afterEdit = afterEdit8341, .addedRecordRows = rules800::AddedOneRecord(QStringLiteral("8341"))},
                               rules800::Rules8341()));
[[maybe_unused]] const bool kRules830 = sheet::kit::RegisterProgramRules(830, rules800::NeverCleared());
// 831: a card without a record gets one at the save, with what its cells
// store (a blank number 0): once a cell of its row is edited, the row shows
// that.
std::optional<std::pair<int, int>> addedCard831(const EditContext &ctx, int row)
{
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return std::nullopt;
    const auto cab = r420::ReadNumber(ctx.grid().textMatrix(row, 0), 1, 256);
    const auto slot = r420::ReadNumber(ctx.grid().textMatrix(row, 1), 1, 256);
    if (!cab || !slot)
        return std::nullopt;   // a row the loader did not fill: the save skips it
    try {
        if (s.ProgramDb->scalar(QStringLiteral("SELECT COUNT(*) FROM \"831\" WHERE cabinet_no = ? AND slot_no = ?"),
                                {*cab - 1, *slot - 1})
                .toInt() > 0)
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return std::make_pair(row, row);
}

[[maybe_unused]] const bool kRules831 =
    sheet::kit::RegisterProgramRules(831, sheet::kit::FillGaps({.addedRecordRows = addedCard831}, rules800::Rules831()));

const bool window8301 = sheet::kit::RegisterWindowFacts(8301, {.hintLine = rules800::AddressHintLine(),
                                    .dropsLink = sheet::kit::WindowFacts::DropsLink::WhenResetPending});
const bool window8311 = sheet::kit::RegisterWindowFacts(8311, {.hintLine = rules800::AddressHintLine()});

} // namespace

} // namespace dravin::programs
