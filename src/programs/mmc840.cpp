#include "programs/mmc840.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc846.h"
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
#include "sheet/portrows.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "platform/settings/numeric.h"
#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

#include <algorithm>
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
    sheet::kit::StoreRefusal refusal(const CellRef &, const QString &) const override
    {
        return {sheet::kit::StoreFault::NotInList};
    }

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
    sheet::kit::StoreRefusal refusal(const CellRef &cell, const QString &text) const override
    {
        return inner_->refusal(cell, text);
    }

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
    sheet::kit::StoreRefusal refusal(const CellRef &cell, const QString &text) const override
    {
        return inner_->refusal(cell, text);
    }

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
    // With `nullIsEmpty`, a Null byte shows an empty cell.
    explicit FlagByte(bool nullIsEmpty = false) : nullIsEmpty_(nullIsEmpty) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (nullIsEmpty_ && stored.isNull())
            return {};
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

private:
    bool nullIsEmpty_;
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
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override { return parse(text); }
    // "V1.05" as its major and minor numbers; blank or "Disconnect" as 255
    // in both; nullopt for any other text.
    static std::optional<QVariantList> parse(const QString &text)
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
    // A one-shot command: the cell always shows "none", and each save writes
    // what it shows (the command chosen, or none), so a command goes to the
    // exchange with the save that chose it and the next save clears it.
    bool oneShot = false;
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

// Whether writing a one-shot value changes the stored command: none over
// none, and none over a field that never held one (Null), change nothing.
bool changesCommand(const QVariant &stored, const QVariant &next)
{
    if (stored.isNull())
        return next.toInt() != 0;
    return stored != next;
}

// The value a one-shot command cell writes: the command it shows; a blank
// cell or an unreadable text none (0).  Once the save is stored the cell
// shows none again, as the sheet does when it is opened.
std::optional<QVariant> oneShotValue(RangeContext &ctx, int row, int col, const FieldCodec &codec)
{
    const CellRef cell{ctx, col};
    const QString text = ctx.grid.textMatrix(row, col).trimmed();
    auto v = text.isEmpty() ? std::nullopt : codec.store(cell, text);
    if (!v)
        v = QVariant(0);
    const QString none = codec.show(cell, QVariant());
    ctx.onCommitted([&g = ctx.grid, row, col, none] { g.setTextMatrix(row, col, none); });
    return v;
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
            if (c.oneShot) {
                const auto v = oneShotValue(ctx, r, c.col, *c.codec);
                if (v && (!existed || changesCommand(loaded.first(), *v)))
                    writes.emplace_back(c.pos, QVariantList{*v});
                continue;
            }
            if (c.run) {
                auto v = sheet::kit::RunValues(ctx, r, c.col, *c.run, existed ? &loaded : nullptr);
                // A record the save adds takes the blank value of a cell
                // its codec cannot read, never Null.
                if (!v && !existed)
                    v = c.run->store(CellRef{ctx, c.col}, QString());
                if (v)
                    writes.emplace_back(c.pos, *v);
            } else {
                const QVariant one = existed ? loaded.first() : QVariant();
                auto v = sheet::kit::CellValue(ctx, r, c.col, *c.codec, existed ? &one : nullptr, &memo);
                if (!v && !existed)
                    v = c.codec->store(CellRef{ctx, c.col}, QString());
                if (v)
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
        c.push_back({.col = 21, .pos = 34, .codec = std::make_shared<CommandItem>(80, 0), .aboveVersion = 300,
                     .oneShot = true});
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

// The command row writes what it shows whenever the record is saved: the
// command chosen goes with this save, and a row showing none clears a
// command a former save left.
void saveCommand8452(RangeContext &ctx)
{
    if (!from300(ctx) || kCommandRow8452 >= ctx.grid.rows())
        return;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"845\" WHERE yoz_no = 0"));
    if (rs->recordCount() == 0 || rs->fieldCount() <= kCommandPos8452)
        return;
    const auto v = oneShotValue(ctx, kCommandRow8452, 1, *command8452());
    if (!v || !changesCommand(rs->value(kCommandPos8452), *v))
        return;
    rs->moveFirst();
    rs->edit();
    rs->setValue(kCommandPos8452, *v);
    rs->update();
}

void save8452(RangeContext &ctx)
{
    saveSubSheet(ctx, sheet8452());
    saveList8452(ctx);
    saveCommand8452(ctx);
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

// The JUQ record edited in place; added (with 0 in the flag fields 46 and
// 47) only when a row no longer shows what a missing record shows.  Row 13
// is never written.
void save8450(RangeContext &ctx)
{
    const auto &s = sheet8450();
    if (!recordExists(ctx, s)) {
        bool changed = false;
        for (int r = 1; r <= 12 && r < ctx.grid.rows(); ++r)
            changed = changed || ctx.grid.textMatrix(r, 1).trimmed() != missing8450(ctx, r);
        if (!changed)
            return;
        ctx.program.execute(QStringLiteral("INSERT INTO \"845\" (yoz_no, f46, f47) VALUES (0, 0, 0)"));
    }
    sheet::kit::SaveOneRecord(ctx, s);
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

// --- 8455: the wireless LAN, SIP and YOZ station settings, one per row in
// column 2; the group selector chooses the page: 0 WLAN (records (0, 0) and
// (0, 1)), 1 SIP (record (0, 2)), 2 and up the station group - 2 of the
// current station set (item_no 1 for YOZ type 1, else 2).

constexpr int kCol8455 = 2;

// The station-wide code the WLAN page showed when it was last filled; a save
// copies a changed code into every station record.
uint8_t LoadedStationCode = 0;

QString defaultText8455(RangeContext &ctx, int row)
{
    QString text;
    if (ctx.defaults)
        Try([&] { text = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), 1, 1, false); });
    return text;
}

// A 16-bit value over two byte fields, high byte first, Null as 0; a blank
// cell stores the number of its row's default text.
class DefaultPair final : public RunCodec {
public:
    explicit DefaultPair(int row) : row_(row) {}
    int width() const override { return 2; }
    QString show(const CellRef &cell, const QVariantList &v) const override { return pair_.show(cell, v); }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.isEmpty() ? defaultText8455(cell.ctx, row_).trimmed() : text;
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
            return defaultText8455(cell.ctx, row_);
        return sheet::kit::ItemCodeText(cell.ctx.items, stored.toInt() == 255 ? 40 : stored.toInt() + 20);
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

bool from306(const RangeContext &ctx) { return ctx.state.DbVersion >= 306; }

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

const Cells8455 &wlan1Cells()
{
    static const Cells8455 c = [] {
        const CodecRef onOff = std::make_shared<BlockItem>(0, 1, 0, 0);
        Cells8455 v{{.row = 41, .col = kCol8455, .pos = 2, .run = sheet::kit::DottedAddress(QVariant())},
                    {.row = 42, .col = kCol8455, .pos = 6, .run = charText(12)},
                    {.row = 51, .col = kCol8455, .pos = 34, .codec = onOff},
                    {.row = 52, .col = kCol8455, .pos = 35, .codec = onOff},
                    {.row = 31, .col = kCol8455, .pos = 42, .run = std::make_shared<ShownOnlyRun>(charText(16))}};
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

QVariantList recordOf(KeyedTable &t)
{
    QVariantList v;
    for (int i = 0; i < t.rs().fieldCount(); ++i)
        v << t.rs().value(i);
    return v;
}

// What a cell shows: from the record, or the row's default text when the
// record is missing.
QString shown8455(RangeContext &ctx, const sheet::kit::RecordCell &c, const QVariantList *record,
                  sheet::kit::CodecMemo &memo)
{
    if (!record)
        return defaultText8455(ctx, c.row);
    const CellRef cell{ctx, c.col};
    if (c.run)
        return sheet::kit::ShownRun(cell, *c.run, fieldsOf(record, c.pos, c.run->width())).trimmed();
    return sheet::kit::ShownText(cell, *c.codec, fieldsOf(record, c.pos, 1).first(), &memo);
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
        const QVariantList loaded = existed ? currentFields(t.rs(), c.pos, width) : QVariantList();
        if (c.run) {
            if (const auto v = sheet::kit::RunValues(ctx, c.row, c.col, *c.run, existed ? &loaded : nullptr))
                out.emplace_back(c.pos, *v);
        } else {
            const QVariant one = existed ? loaded.first() : QVariant();
            if (const auto v = sheet::kit::CellValue(ctx, c.row, c.col, *c.codec, existed ? &one : nullptr, &memo))
                out.emplace_back(c.pos, QVariantList{*v});
        }
    }
    return out;
}

// Whether every cell of a missing record's rows still shows the default.
bool untouched8455(RangeContext &ctx, const Cells8455 &cells, const std::vector<int> &moreRows = {})
{
    sheet::kit::CodecMemo memo;
    for (const auto &c : cells)
        if (cellApplies8455(ctx, c) && ctx.grid.textMatrix(c.row, c.col).trimmed() != shown8455(ctx, c, nullptr, memo).trimmed())
            return false;
    for (int r : moreRows)
        if (r < ctx.grid.rows() && ctx.grid.textMatrix(r, kCol8455).trimmed() != defaultText8455(ctx, r).trimmed())
            return false;
    return true;
}

// Rows 9-14 of the WLAN page: the numbers 1-15 of the flag word of fields
// 46 (numbers 0-7, number n bit 7 - n) and 47 (8-15, bit 15 - n), in
// ascending order, the rows left over showing 0.
constexpr int kFirstSetRow8455 = 9;
constexpr int kSetRows8455 = 6;

int setWord8455(const QVariant &high, const QVariant &low)
{
    return (high.isNull() ? 0 : high.toInt() & 0xFF) * 256 + (low.isNull() ? 0 : low.toInt() & 0xFF);
}

std::vector<int> listed8455(int word)
{
    std::vector<int> out;
    for (int n = 1; n <= 15 && static_cast<int>(out.size()) < kSetRows8455; ++n)
        if (word & (1 << (15 - n)))
            out.push_back(n);
    return out;
}

void showSet8455(RangeContext &ctx, const QVariantList *record)
{
    if (!record) {
        for (int i = 0; i < kSetRows8455; ++i)
            Try([&] { ctx.grid.setTextMatrix(kFirstSetRow8455 + i, kCol8455, defaultText8455(ctx, kFirstSetRow8455 + i)); });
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
// a row that holds no number 0-15).  Bits the rows cannot show (number 0,
// numbers after the sixth) stay.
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
    int shownBits = 0;
    for (int n : shown)
        shownBits |= 1 << (15 - n);
    return (word & ~shownBits) | bits;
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
        rec0 = recordOf(t);
    if (!rec0)
        for (int r = 1; r <= 40 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText8455(ctx, r)); });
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
        rec1 = recordOf(t);
    if (!rec1)
        for (int r = 41; r <= 80 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText8455(ctx, r)); });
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
        rec = recordOf(t);
    if (!rec)
        for (int r = 81; r <= 120 && r < ctx.grid.rows(); ++r)
            Try([&] { ctx.grid.setTextMatrix(r, kCol8455, defaultText8455(ctx, r)); });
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
        rec = recordOf(t);
    if (!rec)
        for (int r = 121; r <= 160 && r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText8455(ctx, r)); });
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
            Try([&] { g.setTextMatrix(r, kCol8455, defaultText8455(ctx, r)); });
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
    const bool saved0 = saveRecord8455(ctx, t, 0, 0, wlan0Cells(),
                                       {{0, 0}, {1, 0}, {13, 0}, {14, 32}, {15, 32}, {16, 32}, {17, 32}, {18, 32},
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

// --- 8411: one record of settings, one per row in column 2.  An unset value
// (Null, 255 for bytes, -32768 for words) shows the row's default text.

constexpr int kCol8411 = 2;

QString defaultText8411(const CellRef &cell, int row)
{
    QString text;
    if (cell.ctx.defaults)
        Try([&] { text = app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(row), 1, 1, false); });
    return text;
}

// A byte number; unset (Null, 255) shows the row's default text.  Blank
// stores `blank`; a number 0-`max` stores.
class Number8411 final : public FieldCodec {
public:
    Number8411(int row, QVariant blank, int max = 255) : row_(row), blank_(std::move(blank)), max_(max) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return unsetByte(stored) ? defaultText8411(cell, row_) : QString::number(stored.toInt());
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
// 32767 minus the value); -32768 or Null shows the row's default text.  Blank
// stores 0.  With `byteOnly` the field holds 0-255 only (the exchange's
// record carries a byte).
class Word8411 final : public FieldCodec {
public:
    Word8411(int row, bool byteOnly = false) : row_(row), byteOnly_(byteOnly) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768)
            return defaultText8411(cell, row_);
        const int v = stored.toInt();
        return QString::number(v < 0 ? 32767 - v : v);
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
    int row_;
    bool byteOnly_;
};

// A version word: hexadecimal digits shown "V" h "." ll (V0.05 is 5, V1.23 is
// 0x0123); unset shows the row's default text; blank stores -32768.
class Version8411 final : public FieldCodec {
public:
    explicit Version8411(int row) : row_(row) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768)
            return defaultText8411(cell, row_);
        const int v = stored.toInt() < 0 ? 32767 - stored.toInt() : stored.toInt();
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
        return unsetByte(stored) ? defaultText8411(cell, row_) : block_->show(cell, stored);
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
            return defaultText8411(cell, 90);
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
            return defaultText8411(cell, row_);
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
        cell(91, 74, std::make_shared<Word8411>(91));
        cell(92, 75, std::make_shared<Word8411>(92));
        cell(93, 76, std::make_shared<Item8411>(93, 80));
        cell(94, 97, std::make_shared<Word8411>(94));
        cell(95, 96, std::make_shared<Word8411>(95));
        cell(96, 77, std::make_shared<Item8411>(96, 80));
        cell(97, 84, std::make_shared<Item8411>(97, 120));
        for (int r = 98; r <= 100; ++r)
            cell(r, r - 13, std::make_shared<Number8411>(r, 0));
        for (int r = 101; r <= 108; ++r)
            cell(r, r - 13, std::make_shared<Word8411>(r, true));
        cell(109, 97, std::make_shared<ShownOnly>(std::make_shared<Word8411>(109)));
        cell(110, 98, std::make_shared<Word8411>(110));
        for (int r = 111; r <= 118; ++r)
            cell(r, r - 12, std::make_shared<Word8411>(r));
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
    double total = NumericValue(defaultText8411({ctx, kCol8411}, 121));
    for (int r = 110; r <= 118; ++r)
        total += NumericValue(g.textMatrix(r, kCol8411));
    Try([&] { g.setTextMatrix(121, kCol8411, QString::number(static_cast<qint64>(total))); });
}

void load8411(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, kCol8411, defaultText8411({ctx, kCol8411}, r)); });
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
            changed = changed || ctx.grid.textMatrix(r, kCol8411).trimmed() != defaultText8411({ctx, kCol8411}, r).trimmed();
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
        return unsetByte(stored) ? none_ : QString::number(stored.toInt() * scale_);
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

// A 16-bit number by the exchange's sign rule; Null or -32768 shows 0.
class Word841 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768)
            return QStringLiteral("0");
        const int v = stored.toInt();
        return QString::number(v < 0 ? 32767 - v : v);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto n = typedWhole(text, 65535);
        return n ? std::optional<QVariant>(int(*n > 32767 ? 32767 - *n : *n)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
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
            cell(r, r - 56, std::make_shared<Word841>(), from300);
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
        const QString other = sheet::edit::Cell(ctx, k, col);
        if (!other.isEmpty() && other == text) {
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

// 840, column 14: the version as "V1.05", or "Disconnect"; any other text
// is refused, since the save could not store it.
bool afterEdit840(sheet::EditContext &ctx, int row, int col)
{
    if (col != 14)
        return false;
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (StationVersion::parse(text))
        return false;
    dialogs::MsgBox(app::GetLangText(30000), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024));
    sheet::edit::Refuse(ctx, row, col);
    return true;
}

// A row of 8455 without a list of its own gets the plain editor: the sheet has no table lists.
const bool rules8455 = sheet::kit::RegisterProgramRules(
    8455, rules800::Rules(8455, {.editable = editable8455, .keyFilter = keyFilter8455,
                                 .pickList = [](sheet::EditContext &c, int r, int col) { return std::optional(pickList8455(c, r, col).value_or(QString())); },
                                 .afterEdit = afterEdit8455}));
const bool rules845 = sheet::kit::RegisterProgramRules(845, rules800::Rules(845, {.afterEdit = afterEdit845}));
const bool rules840 = sheet::kit::RegisterProgramRules(
    840, rules800::Rules(840, {.editable = [](const sheet::EditContext &ctx, int, int col) { return readOnly(ctx, col == 16); },
                               .afterEdit = afterEdit840}));
const bool rules841 = sheet::kit::RegisterProgramRules(841, rules800::Rules(841));
const bool rules8411 = sheet::kit::RegisterProgramRules(8411, rules800::Rules(8411));
const bool rules8452 = sheet::kit::RegisterProgramRules(
    8452, rules800::Rules(8452, {.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row == 9); }}));
const bool rules8453 = sheet::kit::RegisterProgramRules(
    8453, rules800::Rules(8453, {.editable = [](const sheet::EditContext &ctx, int row, int) { return readOnly(ctx, row >= 4 && row <= 6); }}));

// What the cells of these sheets can store: the codec the saver writes each
// cell with.

using sheet::kit::StoreVerdict;

std::optional<StoreVerdict> storePortCell(RangeContext &ctx, const QString &table, const std::vector<PortCell> &cells,
                                          int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const PortCell &c : cells)
        if (c.col == col && cellApplies(ctx, c))
            return sheet::kit::CheckTextAt(ctx, col, table, c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
}

std::optional<StoreVerdict> storeRecordCell(RangeContext &ctx, const QString &table, const Cells8455 &cells, int row,
                                            int col, const QString &text)
{
    for (const auto &c : cells)
        if (c.row == row && c.col == col && cellApplies8455(ctx, c) && (c.codec || c.run))
            return sheet::kit::CheckTextAt(ctx, col, table, c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
}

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
    return storeRecordCell(ctx, table, group == 1 ? sipCells() : stationCells(), row, col, text);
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

const bool stores840 = sheet::kit::RegisterCellStore(840, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storePortCell(ctx, QStringLiteral("840"), cells840(), row, col, text);
});
const bool stores844 = sheet::kit::RegisterCellStore(844, [](RangeContext &ctx, int row, int col, const QString &text) {
    return col == 3 && row >= ctx.grid.fixedRows()
               ? std::optional(sheet::kit::CheckTextAt(ctx, col, QStringLiteral("844"), 1, type844().get(), nullptr, text))
               : std::nullopt;
});
// 845 shows the sub-sheet its group index chooses.
const bool stores845 = sheet::kit::RegisterCellStore(845, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeSubSheet845(ctx, sheet::SubSheetOf845(ctx.group(), ctx.state.SystemKind, ctx.state.DbVersion), row,
                            col, text);
});
const bool stores845x = [] {
    for (int16_t sub : {8450, 8451, 8452, 8453, 8454})
        sheet::kit::RegisterCellStore(sub, [sub](RangeContext &ctx, int row, int col, const QString &text) {
            return storeSubSheet845(ctx, sub, row, col, text);
        });
    return sheet::kit::RegisterCellStore(8455, store8455);
}();

} // namespace

void SetDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: LoadMmc846(ctx); break;
    case 847: LoadMmc847(ctx); break;
    case 8471: LoadMmc8471(ctx); break;
    case 848: LoadMmc848(ctx); break;
    case 8480: LoadMmc8480(ctx); break;
    case 849: LoadMmc849(ctx); break;
    case 840: load840(ctx); break;
    case 844: load844(ctx); break;
    case 841: load841(ctx); break;
    case 8411: load8411(ctx); break;
    case 8450: case 8451: load845x(ctx); break;
    case 8452: load8452(ctx); break;
    case 8453: load8453(ctx); break;
    case 8454: loadSubSheet(ctx, sheet8454()); break;
    default: break;
    }
}

void SaveDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: SaveMmc846(ctx); break;
    case 847: SaveMmc847(ctx); break;
    case 8471: SaveMmc8471(ctx); break;
    case 848: SaveMmc848(ctx); break;
    case 8480: SaveMmc8480(ctx); break;
    case 849: SaveMmc849(ctx); break;
    case 840: save840(ctx); break;
    case 844: save844(ctx); break;
    case 841: save841(ctx); break;
    case 8411: save8411(ctx); break;
    case 8450: case 8451: save845x(ctx); break;
    case 8452: save8452(ctx); break;
    case 8453: save8453(ctx); break;
    case 8454: saveSubSheet(ctx, sheet8454()); break;
    default: break;
    }
}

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
