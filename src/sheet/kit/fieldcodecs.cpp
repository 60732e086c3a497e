#include "sheet/kit/fieldcodecs.h"

#include "sheet/kit/codecs.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/portmap_lookup.h"
#include "platform/settings/numeric.h"

namespace dravin::sheet::kit {

namespace {

bool isWhole(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

bool inList(const QVariantList &list, const QVariant &v)
{
    for (const QVariant &u : list)
        if (!u.isNull() && u.toLongLong() == v.toLongLong())
            return true;
    return false;
}

// The text starts with a number (leading blanks skipped), so that "abc" is
// not read as 0.
bool startsWithNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = t[0] == u'-' || t[0] == u'+' ? 1 : 0;
    return i < t.size() && t[i].isDigit();
}

class ItemCodeCodec final : public FieldCodec {
public:
    explicit ItemCodeCodec(ItemCodeRules r) : rules_(std::move(r)) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || inList(rules_.unset, stored)) {
            if (rules_.unsetShows)
                return ItemCodeText(cell.ctx, *rules_.unsetShows, rules_.offset);
            if (!cell.ctx.defaults)
                return {};
            return app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(cell.col), 1, 0, false);
        }
        return ItemCodeText(cell.ctx, stored, rules_.offset);
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return rules_.blank;
        // A program may repeat a text at several ids ("Off"/"On" at 0/1 and
        // again at 10/11): the column's own item is the one at or above its
        // offset.
        if (!cell.ctx.items
            || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ? AND text_id >= ?"), {text, rules_.offset}))
            return std::nullopt;
        const int code = cell.ctx.items->value(1).toInt() - rules_.offset;
        if (code < 0)
            return std::nullopt;
        return QVariant(code);
    }

    bool fits(db::FieldType type) const override { return isWhole(type); }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }

private:
    ItemCodeRules rules_;
};

class OneHigherCodec final : public FieldCodec {
public:
    explicit OneHigherCodec(OneHigherRules r) : rules_(std::move(r)) {}

    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || inList(rules_.unset, stored))
            return rules_.unsetText;
        const qlonglong v = stored.toLongLong();
        if (v < 0 || v > rules_.max)
            return rules_.unsetText;
        return QString::number(v + 1);
    }

    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return rules_.blank;
        if (!startsWithNumber(text))
            return std::nullopt;
        const qlonglong v = NumericValueRounded(text, INT32_MIN, INT32_MAX) - 1;
        if (v < 0 || v > rules_.max)
            return std::nullopt;
        return QVariant(v);
    }

    bool fits(db::FieldType type) const override { return isWhole(type); }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (!startsWithNumber(text))
            return {};
        return {StoreFault::Range, 1, rules_.max + 1};
    }

private:
    OneHigherRules rules_;
};

class StationCodec final : public FieldCodec {
public:
    explicit StationCodec(bool unknownIsNone) : unknownIsNone_(unknownIsNone) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return PortStationText(cell.ctx, stored);
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(static_cast<int>(app::NoPort));
        if (const auto port = cell.ctx.stations().portOf(text, cell.ctx.tenant()))
            return QVariant(static_cast<int>(*port));
        if (unknownIsNone_)
            return QVariant(static_cast<int>(app::NoPort));
        return std::nullopt;
    }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer || type == db::FieldType::Long; }

private:
    bool unknownIsNone_;
};

class PortDestinationCodec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return DestinationText(cell.ctx, stored, texts());
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString none = app::GetLangText(10000);
        if (!none.isEmpty() && text.compare(none, Qt::CaseInsensitive) == 0)
            return QVariant(static_cast<int>(app::DestinationNone));
        return QVariant(static_cast<int>(TextDestination(cell.ctx, text, texts())));
    }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer; }

private:
    // The special destination reads as language text 10001; a language
    // database without it still shows (and keeps) the special destination.
    static DestinationTexts texts()
    {
        QString special = app::GetLangText(10001);
        if (special.isEmpty())
            special = QStringLiteral("Special");
        return {QString(), special, false};
    }
};

class FreeTextCodec final : public FieldCodec {
public:
    explicit FreeTextCodec(int maxBytes) : maxBytes_(maxBytes) {}

    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toString().trimmed().isEmpty())
            return {};
        return stored.toString();
    }

    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        return QVariant(CutText(text, maxBytes_));
    }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int maxBytes_;
};

} // namespace

CodecRef ItemCode(const ItemCodeRules &rules) { return std::make_shared<ItemCodeCodec>(rules); }
CodecRef OneHigher(const OneHigherRules &rules) { return std::make_shared<OneHigherCodec>(rules); }
CodecRef Station(bool unknownIsNone) { return std::make_shared<StationCodec>(unknownIsNone); }
CodecRef PortDestination() { return std::make_shared<PortDestinationCodec>(); }
CodecRef FreeText(int maxBytes) { return std::make_shared<FreeTextCodec>(maxBytes); }

} // namespace dravin::sheet::kit
