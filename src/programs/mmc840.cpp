#include "programs/mmc840.h"

#include "sheet/core/edit/editcontext.h"
#include "sheet/core/kit/cellrules.h"
#include "sheet/core/kit/cells.h"
#include "sheet/core/kit/codecs.h"
#include "sheet/core/kit/fieldcodecs.h"
#include "sheet/core/kit/keyed.h"
#include "sheet/core/kit/onerecord.h"
#include "sheet/core/kit/runcodecs.h"
#include "sheet/core/portrows.h"

#include "core/state.h"

#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace dravin::programs {

using sheet::kit::CellRef;
using sheet::kit::CodecRef;
using sheet::kit::FieldCodec;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::RunCodec;
using sheet::kit::RunCodecRef;
using sheet::kit::Try;

namespace {

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

bool wholeType(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

// A number typed as decimal digits with an optional fraction, rounded to the
// nearest whole number (a half to the even one); nullopt for any other text
// or a number above `max`.
std::optional<qint64> typedWhole(const QString &text, qint64 max)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,12}(\\.[0-9]*)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double v = std::nearbyint(text.toDouble());
    if (v < 0 || v > double(max))
        return std::nullopt;
    return static_cast<qint64>(v);
}

QVariantList repeated(const QVariant &v, int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << v;
    return out;
}

QVariantList fieldsOf(const QVariantList *record, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i)
        out << (record && i < record->size() ? record->at(i) : QVariant());
    return out;
}

QVariantList currentFields(db::Recordset &rs, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i) {
        QVariant v;
        if (i < rs.fieldCount())
            Try([&] { v = rs.value(i); });
        out << v;
    }
    return out;
}

// --- Codecs of this range.

// A text field; a blank cell stores no value, a longer text is cut to the
// field's bytes.
class NullableText final : public FieldCodec {
public:
    explicit NullableText(int maxBytes) : maxBytes_(maxBytes) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return stored.isNull() ? QString() : stored.toString().trimmed();
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant();
        return QVariant(sheet::kit::CutText(text, maxBytes_));
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int maxBytes_;
};

// An item code whose items are the ids offset + 0 .. offset + lastCode: a
// text is looked up only among them, so that columns whose item texts read
// alike ("Off", "On") each store their own code.  Unset (Null, 255) shows
// the text of `noneCode`; blank stores `blank`; an unknown text keeps the
// stored value.
class BlockItem final : public FieldCodec {
public:
    BlockItem(int offset, int lastCode, int noneCode, QVariant blank)
        : inner_(sheet::kit::ItemCode({.offset = offset, .unset = {255}, .unsetShows = noneCode, .blank = blank})),
          offset_(offset), last_(lastCode), blank_(std::move(blank))
    {
    }
    QString show(const CellRef &cell, const QVariant &stored) const override { return inner_->show(cell, stored); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return blank_;
        db::Recordset *items = cell.ctx.items;
        if (!items || items->recordCount() == 0)
            return std::nullopt;
        const QString criteria = QStringLiteral("text = ?");
        for (bool found = items->findFirst(criteria, {text}); found; found = items->findNext(criteria, {text})) {
            const int code = items->value(1).toInt() - offset_;
            if (code >= 0 && code <= last_ && sheet::kit::RowApplies(*items))
                return QVariant(code);
        }
        return std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    CodecRef inner_;
    int offset_;
    int last_;
    QVariant blank_;
};

// An item code whose shown codes are limited to a range; any code outside it
// (and Null) shows the text of `noneCode`.
class RangedItem final : public FieldCodec {
public:
    RangedItem(int offset, int first, int last, int noneCode, QVariant blank)
        : inner_(std::make_shared<BlockItem>(offset, last, noneCode, std::move(blank))),
          first_(first), last_(last)
    {
    }
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() < first_ || stored.toInt() > last_)
            return inner_->show(cell, QVariant());
        return inner_->show(cell, stored);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    CodecRef inner_;
    int first_;
    int last_;
};

// A command cell: it always shows the text of `shownCode` whatever is
// stored; an item text chosen in it stores its code, a blank or unknown text
// keeps the stored value.
class CommandItem final : public FieldCodec {
public:
    CommandItem(int offset, int shownCode) : inner_(std::make_shared<BlockItem>(offset, 9, shownCode, QVariant()))
    {
    }
    QString show(const CellRef &cell, const QVariant &) const override { return inner_->show(cell, QVariant()); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return std::nullopt;
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    CodecRef inner_;
};

// A field the sheet shows but never writes.
class ShownOnly final : public FieldCodec {
public:
    explicit ShownOnly(CodecRef inner) : inner_(std::move(inner)) {}
    QString show(const CellRef &cell, const QVariant &stored) const override { return inner_->show(cell, stored); }
    std::optional<QVariant> store(const CellRef &, const QString &) const override { return std::nullopt; }
    bool fits(db::FieldType type) const override { return inner_->fits(type); }

private:
    CodecRef inner_;
};

// A flag byte as eight "0"/"1" characters, bit 7 first; Null shows as eight
// zeros.  Blank stores 0; up to eight 0/1 characters store their bits from
// bit 7 down (missing ones are 0); any other text keeps the byte.
class FlagByte final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        const int v = stored.isNull() ? 0 : stored.toInt();
        QString out;
        for (int bit = 7; bit >= 0; --bit)
            out += (v >> bit) & 1 ? u'1' : u'0';
        return out;
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        static const QRegularExpression bits(QStringLiteral("^[01]{1,8}$"));
        if (!bits.match(text).hasMatch())
            return std::nullopt;
        int v = 0;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == u'1')
                v |= 1 << (7 - i);
        return QVariant(v);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
};

// A 16-bit number over two byte fields, high byte first; a Null field counts
// as 0 (with `nullIsZero`, a Null in either field shows 0).  Stores a whole
// number 0 to 65535; blank stores `blank` in both.
class BytePair final : public RunCodec {
public:
    BytePair(QVariant blank, bool nullIsZero) : blank_(std::move(blank)), nullIsZero_(nullIsZero) {}
    int width() const override { return 2; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (nullIsZero_ && (v.value(0).isNull() || v.value(1).isNull()))
            return QStringLiteral("0");
        const int high = v.value(0).isNull() ? 0 : v.value(0).toInt() & 0xFF;
        const int low = v.value(1).isNull() ? 0 : v.value(1).toInt() & 0xFF;
        return QString::number(high * 256 + low);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(blank_, 2);
        const auto n = typedWhole(text, 65535);
        if (!n)
            return std::nullopt;
        return QVariantList{int(*n / 256), int(*n % 256)};
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }

private:
    QVariant blank_;
    bool nullIsZero_;
};

// A character run shown without leading and trailing blanks.
class TrimmedRun final : public RunCodec {
public:
    explicit TrimmedRun(int n) : inner_(sheet::kit::CharacterRun(n)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &v) const override { return inner_->show(cell, v).trimmed(); }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType t) const override { return inner_->fits(t); }

private:
    RunCodecRef inner_;
};

RunCodecRef charText(int n) { return std::make_shared<TrimmedRun>(n); }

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

// The version of an IP station over two byte fields (major, minor):
// "Disconnect" when either is Null or 255; else "V", the major number, ".",
// and the minor number in two digits.  "Disconnect" and blank store 255s.
class StationVersion final : public RunCodec {
public:
    int width() const override { return 2; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (unsetByte(v.value(0)) || unsetByte(v.value(1)))
            return disconnect();
        return QStringLiteral("V%1.%2").arg(v[0].toInt()).arg(v[1].toInt(), 2, 10, QChar(u'0'));
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty() || text == disconnect())
            return repeated(255, 2);
        static const QRegularExpression version(QStringLiteral("^[Vv]([0-9]{1,3})\\.([0-9]{1,3})$"));
        const auto m = version.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const int major = m.captured(1).toInt();
        const int minor = m.captured(2).toInt();
        if (major > 254 || minor > 254)
            return std::nullopt;
        return QVariantList{major, minor};
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }
    static QString disconnect() { return QStringLiteral("Disconnect"); }
};

// --- Per-port sheets whose cells stand for fields or runs of fields of the
// port's record.

struct PortCell {
    int col = 0;
    int pos = 0;
    CodecRef codec;
    RunCodecRef run;
    int16_t aboveVersion = 0;                // shown and written only when DbVersion is above it
    std::optional<QString> noRecord;         // what a port without a record shows (else the unset value's text)
};

bool cellApplies(const RangeContext &ctx, const PortCell &c) { return ctx.state.DbVersion > c.aboveVersion; }

QString shownText(RangeContext &ctx, const PortCell &c, const QVariantList *record, sheet::kit::CodecMemo &memo)
{
    const CellRef cell{ctx, c.col};
    if (!record && c.noRecord)
        return *c.noRecord;
    if (c.run)
        return sheet::kit::ShownRun(cell, *c.run, fieldsOf(record, c.pos, c.run->width()));
    return sheet::kit::ShownText(cell, *c.codec, fieldsOf(record, c.pos, 1).first(), &memo);
}

// The rows from the row builder; each row's record by port.
void loadPortCells(RangeContext &ctx, const QString &table, const std::vector<PortCell> &cells)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(table)));
        records = sheet::kit::RowsByKey(*rs);
    });
    Try([&] { sheet::MakePortRows(ctx.env, ctx.mmc(), ctx.tenant()); });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto it = records.constFind(sheet::kit::RowPort(g, r));
        const QVariantList *record = it == records.constEnd() ? nullptr : &*it;
        for (const PortCell &c : cells) {
            if (!cellApplies(ctx, c))
                continue;
            const QString text = shownText(ctx, c, record, memo);
            Try([&] { g.setTextMatrix(r, c.col, text); });
        }
    }
}

// Each row edits its port's record in place or adds it; fields no cell
// writes stay, records of ports the sheet does not list stay.  A row without
// a record that still shows what such a row shows adds none.
void savePortCells(RangeContext &ctx, const QString &table, const std::vector<PortCell> &cells)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable t(ctx.program, table, {QStringLiteral("port_no")});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = sheet::kit::RowPort(g, r);
        const bool existed = t.seek({port});
        if (!existed) {
            bool untouched = true;
            for (const PortCell &c : cells)
                if (cellApplies(ctx, c) && g.textMatrix(r, c.col).trimmed() != shownText(ctx, c, nullptr, memo).trimmed())
                    untouched = false;
            if (untouched)
                continue;
        }
        std::vector<std::pair<int, QVariantList>> writes;
        for (const PortCell &c : cells) {
            if (!cellApplies(ctx, c))
                continue;
            const int width = c.run ? c.run->width() : 1;
            if (c.pos + width > t.rs().fieldCount())
                continue;
            const QVariantList loaded = existed ? currentFields(t.rs(), c.pos, width) : QVariantList();
            if (c.run) {
                if (const auto v = sheet::kit::RunValues(ctx, r, c.col, *c.run, existed ? &loaded : nullptr))
                    writes.emplace_back(c.pos, *v);
            } else {
                const QVariant one = existed ? loaded.first() : QVariant();
                if (const auto v = sheet::kit::CellValue(ctx, r, c.col, *c.codec, existed ? &one : nullptr, &memo))
                    writes.emplace_back(c.pos, QVariantList{*v});
            }
        }
        if (existed && writes.empty())
            continue;
        t.editOrAdd({port});
        for (const auto &[pos, values] : writes)
            for (int i = 0; i < values.size(); ++i)
                t.rs().setValue(pos + i, values[i]);
        t.update();
    }
}

// --- 840: the IP stations, one row per port.

// Each item column's codes are 0-9 from its offset.
CodecRef item840(int offset, int noneCode, QVariant blank)
{
    return std::make_shared<BlockItem>(offset, 9, noneCode, std::move(blank));
}

const std::vector<PortCell> &cells840()
{
    static const std::vector<PortCell> cells = [] {
        const RunCodecRef address = sheet::kit::DottedAddress(QVariant());
        const RunCodecRef pair = std::make_shared<BytePair>(0, false);
        std::vector<PortCell> c;
        c.push_back({.col = 2, .pos = 1, .run = address, .noRecord = QString()});
        c.push_back({.col = 3, .pos = 5, .run = sheet::kit::HardwareAddress(255), .noRecord = QString()});
        c.push_back({.col = 4, .pos = 11, .codec = std::make_shared<NullableText>(16)});
        c.push_back({.col = 5, .pos = 12, .codec = std::make_shared<NullableText>(8)});
        c.push_back({.col = 6, .pos = 13, .codec = item840(0, 0, 0)});
        c.push_back({.col = 7, .pos = 14, .codec = item840(10, 0, 0)});
        c.push_back({.col = 8, .pos = 15, .codec = item840(20, 1, 1)});
        c.push_back({.col = 9, .pos = 16, .codec = item840(30, 1, 1), .aboveVersion = 205});
        c.push_back({.col = 10, .pos = 17, .codec = item840(30, 2, 1), .aboveVersion = 205});
        c.push_back({.col = 11, .pos = 18, .codec = std::make_shared<FlagByte>(), .aboveVersion = 205});
        c.push_back({.col = 12, .pos = 19, .run = pair, .aboveVersion = 205, .noRecord = QStringLiteral("6000")});
        c.push_back({.col = 13, .pos = 21, .run = pair, .aboveVersion = 205, .noRecord = QStringLiteral("9000")});
        c.push_back({.col = 14, .pos = 23, .run = std::make_shared<StationVersion>(), .aboveVersion = 205,
                     .noRecord = QString()});
        c.push_back({.col = 15, .pos = 25, .codec = std::make_shared<RangedItem>(100, 1, 95, 48, 48), .aboveVersion = 205});
        c.push_back({.col = 16, .pos = 26, .codec = std::make_shared<ShownOnly>(item840(40, 0, QVariant())),
                     .aboveVersion = 205});
        c.push_back({.col = 17, .pos = 27, .codec = item840(50, 0, 0), .aboveVersion = 205});
        c.push_back({.col = 18, .pos = 28, .codec = item840(60, 0, 0), .aboveVersion = 205});
        c.push_back({.col = 19, .pos = 29, .codec = item840(70, 0, 0), .aboveVersion = 205});
        c.push_back({.col = 20, .pos = 30, .run = address, .aboveVersion = 300, .noRecord = QString()});
        c.push_back({.col = 21, .pos = 34, .codec = std::make_shared<CommandItem>(80, 0), .aboveVersion = 300});
        return c;
    }();
    return cells;
}

void load840(RangeContext &ctx)
{
    loadPortCells(ctx, QStringLiteral("840"), cells840());
    if (ctx.state.DbVersion > 300)
        Try([&] { ctx.grid.setColWidth(21, 3000); });
}

void save840(RangeContext &ctx) { savePortCells(ctx, QStringLiteral("840"), cells840()); }

// --- 844: the station type of each port of the IP block; row r is port
// r + 95, column 2 its station number in tenant 1.

constexpr int kFirstPort844 = 95;

// The type a port without a record shows: a voice mail port (device 69) is
// type 1, any other port (or one the map does not hold) type 0.
int defaultType844(RangeContext &ctx, int port)
{
    const auto *p = ctx.stations().find(static_cast<int16_t>(port));
    return p && p->device == 69 ? 1 : 0;
}

const CodecRef &type844()
{
    static const CodecRef codec = sheet::kit::ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 0});
    return codec;
}

void load844(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"844\""));
        records = sheet::kit::RowsByKey(*rs);
    });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = r + kFirstPort844;
        Try([&] { g.setTextMatrix(r, 0, QString::number(port)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(r)); });
        Try([&] { g.setTextMatrix(r, 2, ctx.stations().stationOf(static_cast<int16_t>(port), 0)); });
        const auto it = records.constFind(port);
        const QVariant code = it == records.constEnd() ? QVariant(defaultType844(ctx, port)) : it->value(1);
        sheet::kit::ShowCell(ctx, r, 3, *type844(), code, &memo);
    }
}

// Each row edits its port's record in place or adds it (records of other
// ports stay).  Off line the port's device in the port map follows the type
// written, in the same transaction: 65 for type 0, 69 for 1, 92 for others.
// A row left as loaded writes nothing, a text that is no type keeps the
// stored one (a row without a record then adds none).
void save844(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable t(ctx.program, QStringLiteral("844"), {QStringLiteral("port_no")});
    sheet::kit::CodecMemo memo;
    for (int r = 1; r < g.rows(); ++r) {
        const QVariant number = sheet::kit::TextNumber(g.textMatrix(r, 0));
        const int port = number.isNull() ? 0 : number.toInt();
        const bool existed = t.seek({port});
        const QVariant loaded = existed ? t.rs().value(1) : QVariant(defaultType844(ctx, port));
        const auto code = sheet::kit::CellValue(ctx, r, 3, *type844(), &loaded, &memo);
        if (!code)
            continue;
        t.editOrAdd({port});
        t.rs().setValue(1, *code);
        t.update();
        if (!ctx.state.OnLine) {
            const int device = code->toInt() == 0 ? 65 : code->toInt() == 1 ? 69 : 92;
            ctx.program.execute(QStringLiteral("UPDATE \"724\" SET device = ? WHERE port_no = ?"), {device, port});
        }
    }
}

// --- 845 on system kind 38: sub-sheets 8452 (WLAN, record 0), 8453 (base
// stations, records 2-4) and 8454 (SIP, record 1), one setting per row in
// column 1.

bool from300(const RangeContext &ctx) { return ctx.state.DbVersion >= 300; }

// A run the sheet shows but never writes.
class ShownOnlyRun final : public RunCodec {
public:
    explicit ShownOnlyRun(RunCodecRef inner) : inner_(std::move(inner)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &v) const override { return inner_->show(cell, v); }
    std::optional<QVariantList> store(const CellRef &, const QString &) const override { return std::nullopt; }
    bool fits(db::FieldType t) const override { return inner_->fits(t); }

private:
    RunCodecRef inner_;
};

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

void loadSubSheet(RangeContext &ctx, const sheet::kit::OneRecordSheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (recordExists(ctx, s))
        sheet::kit::LoadOneRecord(ctx, s);
}

bool anyText(RangeContext &ctx, const sheet::kit::OneRecordSheet &s)
{
    for (const auto &c : s.cells)
        if ((!c.onlyWhere || c.onlyWhere(ctx)) && c.row < ctx.grid.rows() && !ctx.grid.textMatrix(c.row, c.col).trimmed().isEmpty())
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
            {.row = 27, .col = 1, .pos = 85, .codec = std::make_shared<CommandItem>(50, 0), .onlyWhere = from300}};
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

std::vector<int> listed8452(int word)
{
    std::vector<int> out;
    for (int n = 1; n <= 13 && static_cast<int>(out.size()) < kListRows8452; ++n)
        if (word & (1 << (15 - n)))
            out.push_back(n);
    return out;
}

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
// clears those bits and sets the listed ones (1-13; 0 and blank add none);
// the bits the rows cannot show (15, 1, 0 and numbers after the sixth) stay.
// Rows left as loaded, or a row that holds no number 0-13, keep the word.
void saveList8452(RangeContext &ctx)
{
    if (!from300(ctx))
        return;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"845\" WHERE yoz_no = 0"));
    if (rs->recordCount() == 0 || rs->fieldCount() <= 83)
        return;   // the record is added by the rows' save when the sheet holds text
    const int word = word8452(rs->value(82), rs->value(83));
    const auto shown = listed8452(word);
    bool changed = false;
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
    int shownBits = 0;
    for (int n : shown)
        shownBits |= 1 << (15 - n);
    const int next = (word & ~shownBits) | listedBits;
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

void save8452(RangeContext &ctx)
{
    saveSubSheet(ctx, sheet8452());
    saveList8452(ctx);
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

// Cells the sheets show but never store are not offered for editing: 840
// column 16 (the registration state the exchange reports), 8452 row 9 and
// 8453 rows 4-6 (values the exchange fills).
bool readOnly(const sheet::EditContext &ctx, bool shownOnly)
{
    if (!shownOnly)
        return false;
    ctx.grid().setEditable(grid::Editable::None);
    return true;
}

const bool rules840 = sheet::kit::RegisterProgramRules(
    840, {.editable = [](const sheet::EditContext &ctx, int, int col) { return readOnly(ctx, col == 16); }});
const bool rules8452 = sheet::kit::RegisterProgramRules(
    8452, {.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row == 9); }});
const bool rules8453 = sheet::kit::RegisterProgramRules(
    8453, {.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row >= 4 && row <= 6); }});

} // namespace

void SetDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 840: load840(ctx); break;
    case 844: load844(ctx); break;
    case 8452: load8452(ctx); break;
    case 8453: load8453(ctx); break;
    case 8454: loadSubSheet(ctx, sheet8454()); break;
    default: break;
    }
}

void SaveDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 840: save840(ctx); break;
    case 844: save844(ctx); break;
    case 8452: save8452(ctx); break;
    case 8453: save8453(ctx); break;
    case 8454: saveSubSheet(ctx, sheet8454()); break;
    default: break;
    }
}

void SetDataOfMmc_8455(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: break;
    }
}

void SaveDataOfMmc_8455(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: break;
    }
}

} // namespace dravin::programs
