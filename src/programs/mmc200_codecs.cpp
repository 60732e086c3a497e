#include "programs/mmc200_codecs.h"

#include "sheet/kit/codecs.h"
#include "sheet/kit/passcode.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/portmap_lookup.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

bool isWhole(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

bool noPort(const QVariant &v) { return v.isNull() || v.toInt() == app::NoPort; }

class AnyTenantStationCodec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (noPort(stored))
            return {};
        const auto p = static_cast<int16_t>(stored.toInt());
        const QString first = cell.ctx.stations().stationOf(p, 0);
        return first.isEmpty() ? cell.ctx.stations().stationOf(p, 1) : first;
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(static_cast<int>(app::NoPort));
        const auto port = portOf(cell, text);
        // A port that shows as a number naming another port (its tenant-1
        // number shared with an earlier port) could not be told from that
        // port on the sheet: the number does not store it.
        if (!port || portOf(cell, show(cell, QVariant(static_cast<int>(*port)))) != port)
            return std::nullopt;
        return QVariant(static_cast<int>(*port));
    }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer || type == db::FieldType::Long; }

private:
    // The first port with the number in tenant 1, else in tenant 2.
    static std::optional<int16_t> portOf(const CellRef &cell, const QString &text)
    {
        for (int16_t tenant : {0, 1})
            if (const auto p = cell.ctx.stations().portOf(text, tenant))
                return p;
        return std::nullopt;
    }
};

class ItemCodeUnsetTextCodec final : public FieldCodec {
public:
    explicit ItemCodeUnsetTextCodec(int16_t langId)
        : langId_(langId), inner_(ItemCode({.unsetShows = 0, .blank = 0}))
    {
    }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 255)
            return app::GetLangText(langId_);
        return inner_->show(cell, stored);
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }

    bool fits(db::FieldType type) const override { return isWhole(type); }
    StoreRefusal refusal(const CellRef &cell, const QString &text) const override { return inner_->refusal(cell, text); }

private:
    int16_t langId_;
    CodecRef inner_;
};

class TextOrNullCodec final : public FieldCodec {
public:
    explicit TextOrNullCodec(int maxBytes) : maxBytes_(maxBytes) {}

    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toString().trimmed().isEmpty())
            return {};
        return stored.toString();
    }

    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant();
        return QVariant(CutText(text, maxBytes_));
    }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int maxBytes_;
};

class ShownTrimmedCodec final : public FieldCodec {
public:
    explicit ShownTrimmedCodec(CodecRef inner) : inner_(std::move(inner)) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        return inner_->show(cell, stored).trimmed();
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return inner_->fits(type); }
    StoreRefusal refusal(const CellRef &cell, const QString &text) const override { return inner_->refusal(cell, text); }

private:
    CodecRef inner_;
};

const QString kHidden = QStringLiteral("****");

class PassCodeCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &) const override { return kHidden; }
    QString fallback(const CellRef &) const override { return kHidden; }

    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(DefaultPassCode(QStringLiteral("TENANT_PASS_CODE_DEFAULT"), QStringLiteral("6817"),
                                            PassCodeKeys::Digits));
        if (text == kHidden)
            return std::nullopt;
        if (text.size() > 4)
            throw db::DbError(3163, QStringLiteral("A pass code has at most four characters."));
        return QVariant(text);
    }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }
    bool keeps(const CellRef &, const QString &text) const override { return text == QLatin1String("****"); }
    bool blankResets(const CellRef &) const override { return true; }
};

class NamedDestinationCodec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == app::DestinationNone)
            return app::GetLangText(10000);
        if (stored.toInt() == app::DestinationSpecial)
            return app::GetLangText(10001);
        return PortStationText(cell.ctx, stored);
    }

    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString none = app::GetLangText(10000);
        const QString special = app::GetLangText(10001);
        if (text.isEmpty() || (!none.isEmpty() && text == none))
            return QVariant(static_cast<int>(app::DestinationNone));
        if (!special.isEmpty() && text == special)
            return QVariant(static_cast<int>(app::DestinationSpecial));
        if (const auto p = cell.ctx.stations().portOf(text, cell.ctx.tenant()))
            return QVariant(static_cast<int>(*p));
        return std::nullopt;
    }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer; }
};

} // namespace

CodecRef AnyTenantStation() { return std::make_shared<AnyTenantStationCodec>(); }
CodecRef ItemCodeUnsetText(int16_t langId) { return std::make_shared<ItemCodeUnsetTextCodec>(langId); }
CodecRef TextOrNull(int maxBytes) { return std::make_shared<TextOrNullCodec>(maxBytes); }
CodecRef ShownTrimmed(const CodecRef &inner) { return std::make_shared<ShownTrimmedCodec>(inner); }
CodecRef PassCode() { return std::make_shared<PassCodeCodec>(); }
CodecRef NamedDestination() { return std::make_shared<NamedDestinationCodec>(); }

void SmallSystemHeaders(RangeContext &ctx, int firstCol)
{
    const int16_t kind = ctx.state.SystemKind;
    if (kind < 17 || kind > 29)
        return;
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setRowHeightMin(0); });
    Try([&] { g.setRowHeight(0, 0); });
    Try([&] { g.setTextMatrix(1, firstCol, app::GetLangText(9222)); });
    Try([&] { g.setTextMatrix(1, firstCol + 1, app::GetLangText(8342)); });
}

} // namespace dravin::programs
