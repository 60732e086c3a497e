#include "sheet/kit/codecs.h"
#include "sheet/kit/passcode.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/portmap_lookup.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"
#include "platform/settings/settings.h"

#include <optional>

namespace dravin::sheet::kit {

namespace {

// The item id of a code with its offset; nullopt for Null or an id no text
// can carry.
std::optional<int16_t> itemIdOf(const QVariant &code, int offset)
{
    if (code.isNull())
        return std::nullopt;
    return (StoredNumber(code) + offset).to<int16_t>();
}

} // namespace

QString ItemCodeText(db::Recordset *items, const QVariant &code, int offset)
{
    const auto id = items ? itemIdOf(code, offset) : std::nullopt;
    return id ? app::GetItemText(*items, *id) : QString();
}

QString ItemCodeText(RangeContext &ctx, const QVariant &code, int offset)
{
    const auto id = ctx.items ? itemIdOf(code, offset) : std::nullopt;
    return id ? ctx.itemText(*id) : QString();
}

int ItemTextCode(db::Recordset *items, const QString &text, int offset)
{
    const int id = items ? app::GetItemId(*items, text.trimmed()) : 0;
    return id - offset;
}

QString NumberText(const QVariant &value)
{
    if (value.isNull())
        return {};
    bool whole = false;
    const qlonglong n = value.toLongLong(&whole);
    if (whole && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return QString::number(n);
    return QString::number(value.toDouble(), 'g', 15);
}

QVariant TextNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return QVariant(static_cast<qlonglong>(NumericValueRounded(t, INT32_MIN, INT32_MAX)));
}

namespace {

// The cell's whole number less one; nullopt for a text that is no whole
// number or whose number less one is past 32 bits.
std::optional<int> countedFromOne(const QString &text)
{
    bool whole = false;
    const qlonglong n = text.trimmed().toLongLong(&whole);
    if (!whole)
        return std::nullopt;
    return (StoredNumber(n) - 1).to<int>();
}

} // namespace

std::optional<std::pair<int, int>> PlaceCountedFromOne(const QString &cabinet, const QString &slot, int highest)
{
    const std::optional<int> c = countedFromOne(cabinet);
    const std::optional<int> s = countedFromOne(slot);
    if (!c || !s || *c < 0 || *s < 0 || *c > highest || *s > highest)
        return std::nullopt;
    return std::pair<int, int>{*c, *s};
}

std::optional<std::pair<int, int>> CardPlace(const QVariant &cabinet, const QVariant &slot)
{
    const auto c = StoredNumber(cabinet).to<int16_t>();
    const auto s = StoredNumber(slot).to<int16_t>();
    if (!c || !s)
        return std::nullopt;
    return std::pair<int, int>{*c, *s};
}

QString WordText(const QVariant &held)
{
    if (held.isNull())
        return {};
    const auto v = StoredNumber(held).to<int16_t>();
    if (!v)
        return dravin::NumberText(held);
    return QString::number(app::WordToLong(*v));
}

QVariant TextWord(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return QVariant(static_cast<int>(app::LongToWord(static_cast<int32_t>(NumericValueRounded(t, INT32_MIN, INT32_MAX)))));
}

namespace {

// A pass code the sheets store: four characters a user could type into the
// cell (digits only where its key filter lets only digits through; never a
// blank, which the masked cell would hide), and not the mask "****" a sheet
// shows for a stored code.  Anything else would be no code the sheet's own
// rules take from the user, and the mask could not be told from an
// unchanged cell.
bool IsPassCode(const QString &code, PassCodeKeys keys)
{
    if (code.size() != 4 || code == QLatin1String("****"))
        return false;
    for (const QChar c : code) {
        if (keys == PassCodeKeys::Digits ? !(c >= u'0' && c <= u'9') : (c.isSpace() || !c.isPrint()))
            return false;
    }
    return true;
}

} // namespace

QString DefaultPassCode(const QString &valueName, const QString &builtIn, PassCodeKeys keys)
{
    const QString set = settings::get(QStringLiteral("OPTION"), valueName).value_or(QString()).trimmed();
    return IsPassCode(set, keys) ? set : builtIn;
}

QString CutText(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return text;
    return app::CutByByteLength(text, static_cast<uint8_t>(qMin(maxBytes, 255)));
}

QString DialCodeText(const QVariant &held)
{
    if (held.isNull())
        return {};
    return app::DialCodeToText(static_cast<int16_t>(held.toInt()));
}

QVariant TextDialCode(const QString &text)
{
    const auto code = app::TextToDialCode(text.trimmed());
    if (!code)
        throw db::DbError(3421, QStringLiteral("\"%1\" is not a dial code of up to four places.").arg(text));
    return QVariant(static_cast<int>(*code));
}

QString PortStationText(RangeContext &ctx, const QVariant &port, bool requireDevice)
{
    if (port.isNull())
        return {};
    const auto p = StoredNumber(port).to<int16_t>();
    if (!p || *p == app::NoPort)
        return {};
    return ctx.stations().stationOf(*p, ctx.tenant(), requireDevice);
}

int16_t StationPort(RangeContext &ctx, const QString &station)
{
    return ctx.stations().portOf(station, ctx.tenant()).value_or(app::NoPort);
}

QString DestinationText(RangeContext &ctx, const QVariant &held, const DestinationTexts &texts)
{
    if (held.isNull())
        return texts.none;
    const auto v = static_cast<int16_t>(held.toInt());
    switch (app::DestinationKindOf(v, texts.withDialCodes)) {
    case app::DestinationKind::None: return texts.none;
    case app::DestinationKind::Special: return texts.special;
    case app::DestinationKind::Port: return PortStationText(ctx, held);
    case app::DestinationKind::DialCode: return app::DialCodeToText(v);
    }
    return {};
}

int16_t TextDestination(RangeContext &ctx, const QString &text, const DestinationTexts &texts)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || (!texts.none.isEmpty() && t.compare(texts.none, Qt::CaseInsensitive) == 0))
        return app::DestinationNone;
    if (!texts.special.isEmpty() && t.compare(texts.special, Qt::CaseInsensitive) == 0)
        return app::DestinationSpecial;
    if (const auto port = ctx.stations().portOf(t, ctx.tenant()))
        return *port;
    if (!texts.withDialCodes)
        return app::DestinationNone;
    const auto code = app::TextToDialCode(t);
    if (!code)
        throw db::DbError(3421, QStringLiteral("\"%1\" is neither a station number nor a dial code.").arg(t));
    return *code;
}

} // namespace dravin::sheet::kit
