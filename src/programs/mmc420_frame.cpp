#include "programs/mmc420_frame.h"

#include "programs/mmc400_frame.h"

#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"

#include <algorithm>

namespace dravin::programs::r420 {

using namespace sheet::kit;
using frame400::Card;
using frame400::CardName;
using frame400::ShowCell;
using frame400::StoreCell;

QString CellText(const grid::SheetGrid &g, int row, int col) { return g.textMatrix(row, col).trimmed(); }

bool IsUnset(const QVariant &v, const QVariantList &unset)
{
    if (v.isNull())
        return true;
    for (const QVariant &u : unset)
        if (!u.isNull() && v.toLongLong() == u.toLongLong())
            return true;
    return false;
}

std::optional<int> ReadNumber(const QString &text, int lo, int hi)
{
    const QString t = text.trimmed();
    const int i = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (i >= t.size() || !t[i].isDigit())
        return std::nullopt;
    const double v = NumericValue(t);
    if (v < lo || v > hi)
        return std::nullopt;
    return static_cast<int>(v);
}

QString ItemText(RangeContext &ctx, int code)
{
    return ctx.items ? app::GetItemText(*ctx.items, static_cast<int16_t>(code)) : QString();
}

std::optional<int> ItemId(RangeContext &ctx, const QString &text)
{
    if (!ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text.trimmed()}))
        return std::nullopt;
    return ctx.items->value(1).toInt();
}

namespace {

class NumberCodec final : public FieldCodec {
public:
    explicit NumberCodec(NumberRules r) : r_(std::move(r)) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (IsUnset(stored, r_.unset)) {
            if (r_.unsetShowsDefault)
                return cell.ctx.defaults
                           ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(cell.col), 1, 0, false)
                           : QString();
            return r_.unsetText;
        }
        return dravin::NumberText(stored, r_.shift);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.trimmed().isEmpty()) {
            if (r_.blankStoresDefault && cell.ctx.defaults)
                if (const auto v = ReadNumber(app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(cell.col), 1, 0, false),
                                              r_.lo + r_.shift, r_.hi + r_.shift))
                    return QVariant(*v - r_.shift);
            return r_.blank;
        }
        const auto v = ReadNumber(text, r_.lo + r_.shift, r_.hi + r_.shift);
        if (!v)
            return std::nullopt;
        return QVariant(*v - r_.shift);
    }
    bool fits(db::FieldType t) const override
    {
        return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
    }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (!ReadNumber(text, INT32_MIN, INT32_MAX))
            return {};
        return {StoreFault::Range, r_.lo + r_.shift, r_.hi + r_.shift};
    }

private:
    NumberRules r_;
};

class PlainTextCodec final : public FieldCodec {
public:
    PlainTextCodec(int maxBytes, bool text255IsUnset) : max_(maxBytes), unset255_(text255IsUnset) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull())
            return {};
        const QString t = stored.toString().trimmed();
        if (unset255_ && ReadNumber(t, 255, 255))
            return {};
        return t;
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        return QVariant(max_ < 0 ? text.trimmed() : CutText(text.trimmed(), max_));
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Text; }

private:
    int max_;
    bool unset255_;
};

class ChoiceUnsetAsCodec final : public FieldCodec {
public:
    explicit ChoiceUnsetAsCodec(int unsetCode) : unset_(unsetCode) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return ItemText(cell.ctx, IsUnset(stored, {255}) ? unset_ : stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.trimmed().isEmpty() || text.trimmed() == ItemText(cell.ctx, unset_).trimmed())
            return QVariant(255);
        const auto id = ItemId(cell.ctx, text);
        if (!id || *id < 0 || *id > 254)
            return std::nullopt;
        return QVariant(*id);
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte || t == db::FieldType::Integer; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }

private:
    int unset_;
};

} // namespace

CodecRef ChoiceUnsetAs(int unsetCode) { return std::make_shared<ChoiceUnsetAsCodec>(unsetCode); }

CodecRef Number(NumberRules rules) { return std::make_shared<NumberCodec>(std::move(rules)); }
CodecRef PlainText(int maxBytes, bool text255IsUnset)
{
    return std::make_shared<PlainTextCodec>(maxBytes, text255IsUnset);
}

const CodecRef &ItemChoice()
{
    static const CodecRef c = ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 255});
    return c;
}

std::vector<PortPair> PortPairs(RangeContext &ctx, const std::vector<int> &devices)
{
    QStringList marks;
    QVariantList params;
    for (int d : devices) {
        marks << QStringLiteral("device = ?");
        params << d;
    }
    auto rs = ctx.program.openRecordset(
        QStringLiteral("SELECT * FROM [724] WHERE %1 ORDER BY port_no").arg(marks.join(QStringLiteral(" OR "))), params);
    std::vector<PortPair> out;
    for (; !rs->eof(); rs->moveNext()) {
        const auto port = static_cast<int16_t>(rs->value(0).toInt());
        const auto device = static_cast<uint8_t>(rs->value(1).toInt());
        if (out.empty() || out.back().second >= 0) {
            out.push_back({port, -1, device});
        } else {
            out.back().second = port;
            out.back().secondDevice = device;
        }
    }
    return out;
}

QString StationOf(RangeContext &ctx, int port)
{
    if (port < -32768 || port > 32767)
        return {};
    return ctx.stations().stationOf(static_cast<int16_t>(port), ctx.tenant());
}

QString ColumnDefault(RangeContext &ctx, int col)
{
    return ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(col), 1, 0, false) : QString();
}

QString ShownDefault(RangeContext &ctx, int col)
{
    const QString d = ColumnDefault(ctx, col);
    return d.trimmed() == u"255" ? QString() : d;
}

void ShowDefaults(RangeContext &ctx, int row)
{
    grid::SheetGrid &g = ctx.grid;
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        const QString d = ShownDefault(ctx, c);
        Try([&] { g.setTextMatrix(row, c, d); });
    }
}

void HideColumn(grid::SheetGrid &g, int col)
{
    Try([&] {
        if (col >= 0 && col < g.cols())
            g.setColWidth(col, 0);
    });
}

namespace {
// One half from its cell: nullopt for a text no item of the half carries.
std::optional<int> halfCode(RangeContext &ctx, const QString &t, int offset, bool named)
{
    if (t.isEmpty())
        return 0;
    if (named && t == u"UNKNOWN")
        return 0;
    if (named && t == u"EXTEN")
        return 6;
    const auto id = ItemId(ctx, t);
    if (!id || *id - offset < 0 || *id - offset > 15)
        return std::nullopt;
    return *id - offset;
}

} // namespace

namespace {
// The texts of the two halves of `v`, as the cells show them.
void shownNibbles(RangeContext &ctx, const Nibbles &n, const QVariant &v, QString &low, QString &high)
{
    if (IsUnset(v, {255})) {
        low = ShownDefault(ctx, n.lowCol);
        high = ShownDefault(ctx, n.highCol);
    } else {
        low = ItemText(ctx, (v.toInt() & 15) + n.lowOffset);
        high = ItemText(ctx, ((v.toInt() & 240) / 16) + n.highOffset);
    }
}

void nibbleTexts(RangeContext &ctx, const Nibbles &n, const QVariant &v, QString &low, QString &high)
{
    shownNibbles(ctx, n, v, low, high);
    low = low.trimmed();
    high = high.trimmed();
}
} // namespace

void ShowNibbles(RangeContext &ctx, int row, const Nibbles &n, const QVariant &v)
{
    QString low, high;
    shownNibbles(ctx, n, v, low, high);
    Try([&] { ctx.grid.setTextMatrix(row, n.lowCol, low); });
    Try([&] { ctx.grid.setTextMatrix(row, n.highCol, high); });
}

bool NibblesShowAs(RangeContext &ctx, int row, const Nibbles &n, const QVariant &shown)
{
    QString low, high;
    nibbleTexts(ctx, n, shown, low, high);
    return low == CellText(ctx.grid, row, n.lowCol) && high == CellText(ctx.grid, row, n.highCol);
}

namespace {
// The byte the two half texts store over `stored`.  A half whose cell
// still shows what the half of `stored` shows keeps it: a half no item
// names shows blank, and a blank cell would read as 0.
QVariant nibbleByte(RangeContext &ctx, const Nibbles &n, const QString &lowText, const QString &highText,
                    const QVariant &stored)
{
    const bool set = !IsUnset(stored, {255});
    QString lowShown, highShown;
    if (set)
        nibbleTexts(ctx, n, stored, lowShown, highShown);
    const bool lowKept = set && lowText.trimmed() == lowShown;
    const bool highKept = set && highText.trimmed() == highShown;
    if (n.blankLowIsUnset && lowText.isEmpty() && !lowKept)
        return 255;
    const int before = set ? stored.toInt() : 0;
    const auto low = lowKept ? std::optional<int>() : halfCode(ctx, lowText, n.lowOffset, n.named);
    const auto high = highKept ? std::optional<int>() : halfCode(ctx, highText, n.highOffset, n.named);
    const int l = low ? *low : (before & 15);
    const int h = high ? *high : ((before & 240) / 16);
    return h * 16 + l;
}
} // namespace

QVariant AddedNibbles(RangeContext &ctx, const Nibbles &n)
{
    return nibbleByte(ctx, n, ShownDefault(ctx, n.lowCol).trimmed(), ShownDefault(ctx, n.highCol).trimmed(), QVariant());
}

void ShowDefaultsOfAdded(RangeContext &ctx, int row, const Nibbles &n)
{
    ShowDefaults(ctx, row);
    if (n.lowCol < ctx.grid.cols() && n.highCol < ctx.grid.cols())
        ShowNibbles(ctx, row, n, AddedNibbles(ctx, n));
}

QVariant NibblesOfRow(RangeContext &ctx, int row, const Nibbles &n, const QVariant &shown)
{
    return nibbleByte(ctx, n, CellText(ctx.grid, row, n.lowCol), CellText(ctx.grid, row, n.highCol), shown);
}

void StoreNibbles(RangeContext &ctx, db::Recordset &rs, int row, const Nibbles &n, const std::optional<QVariant> &shown)
{
    const QVariant next = NibblesOfRow(ctx, row, n, shown ? *shown : rs.value(n.field));
    rs.setValue(n.field, next);
    // Once stored, the two cells show what the byte holds (a name such as
    // "UNKNOWN" reads as code 0, which shows its item text), as the sheet
    // reopened shows them.
    QString low, high;
    shownNibbles(ctx, n, next, low, high);
    ctx.onCommitted([&g = ctx.grid, row, n, low, high] {
        if (row >= g.rows())
            return;
        if (n.lowCol < g.cols() && g.textMatrix(row, n.lowCol).trimmed() != low.trimmed())
            g.setTextMatrix(row, n.lowCol, low);
        if (n.highCol < g.cols() && g.textMatrix(row, n.highCol).trimmed() != high.trimmed())
            g.setTextMatrix(row, n.highCol, high);
    });
}

std::optional<StoreVerdict> CheckNibbleText(RangeContext &ctx, const Nibbles &n, int col, const QString &text)
{
    if (col != n.lowCol && col != n.highCol)
        return std::nullopt;
    const int offset = col == n.lowCol ? n.lowOffset : n.highOffset;
    const QString t = text.trimmed();
    const auto code = halfCode(ctx, t, offset, n.named);
    const QString shown = code ? ItemText(ctx, *code + offset) : QString();
    if (!code || (shown.trimmed().isEmpty() && !(n.named && (t == u"UNKNOWN" || t == u"EXTEN"))))
        return StoreVerdict::refuse({StoreFault::NotInList});
    // "UNKNOWN" and "EXTEN" read by name; the reopened sheet shows the text
    // of the half's item.
    return StoreVerdict::kept(shown.trimmed().isEmpty() || shown.trimmed() == t ? text : shown);
}

std::optional<StoreVerdict> CheckCardValue(RangeContext &ctx, const QString &table, const FieldCodec &codec, int row,
                                           int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 3)
        return std::nullopt;
    return CheckTextAt(ctx, col, table, 2, &codec, nullptr, text);
}

bool ColumnUsed(RangeContext &ctx, const SettingColumn &c) { return ctx.state.DbVersion >= c.minVersion; }

void ShowSettings(RangeContext &ctx, int row, const std::vector<SettingColumn> &columns, const Nibbles &n,
                  db::Recordset &rs)
{
    for (const SettingColumn &c : columns)
        if (ColumnUsed(ctx, c) && c.field < rs.fieldCount())
            ShowCell(ctx, row, c.col, *c.codec, rs.value(c.field));
    ShowNibbles(ctx, row, n, rs.value(n.field));
}

std::optional<StoreVerdict> CheckSettingText(RangeContext &ctx, const QString &table,
                                             const std::vector<SettingColumn> &columns, const Nibbles &n, int row,
                                             int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const SettingColumn &c : columns)
        if (c.col == col && ColumnUsed(ctx, c))
            return CheckTextAt(ctx, col, table, c.field, c.codec.get(), nullptr, text);
    return CheckNibbleText(ctx, n, col, text);
}

bool ShowsAs(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant &stored)
{
    try {
        return codec.show({ctx, col}, stored).trimmed() == CellText(ctx.grid, row, col);
    } catch (...) {
        return false;
    }
}

void ListCards(RangeContext &ctx, const std::vector<Card> &cards, bool applicableNames)
{
    grid::SheetGrid &g = ctx.grid;
    const int family = app::CardFamily(ctx.state.SystemKind);
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(cards.size())); });
    int r = g.fixedRows();
    for (const Card &c : cards) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(c.cabinet + 1)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(c.slot + 1)); });
        Try([&] { g.setTextMatrix(r, 2, family ? CardName(ctx, family, c.cardId, applicableNames) : QString()); });
        ++r;
    }
}

namespace {

const QStringList &cardKey()
{
    static const QStringList key{QStringLiteral("cabinet_no"), QStringLiteral("slot_no")};
    return key;
}

} // namespace

void ShowCardValues(RangeContext &ctx, const std::vector<Card> &cards, const QString &table, const FieldCodec &codec)
{
    std::unique_ptr<KeyedTable> values;
    Try([&] { values = std::make_unique<KeyedTable>(ctx.program, table, cardKey()); });
    int r = ctx.grid.fixedRows();
    for (const Card &c : cards) {
        QVariant code;
        Try([&] {
            if (values && values->seek({c.cabinet, c.slot}))
                code = values->rs().value(2);
        });
        ShowCell(ctx, r, 3, codec, code);
        ++r;
    }
}

void LoadCardValues(RangeContext &ctx, const QString &filter, const QString &table, const FieldCodec &codec)
{
    std::vector<Card> cards;
    if (!filter.isEmpty())
        Try([&] { cards = frame400::CardsOf(ctx, filter); });
    ListCards(ctx, cards, false);
    ShowCardValues(ctx, cards, table, codec);
}

void SaveCardValues(RangeContext &ctx, const QString &table, const FieldCodec &codec, const QVariant &newValue)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable values(ctx.program, table, cardKey());
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto cabinet = ReadNumber(CellText(g, r, 0), 1, 256);
        const auto slot = ReadNumber(CellText(g, r, 1), 1, 256);
        if (!cabinet || !slot)
            continue;
        const bool existing = values.editOrAdd({*cabinet - 1, *slot - 1});
        if (!existing)
            values.rs().setValue(2, newValue);
        StoreCell(ctx, values.rs(), existing, 2, r, 3, codec);
        values.update();
    }
}

} // namespace dravin::programs::r420
