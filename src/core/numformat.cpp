#include "core/numformat.h"

#include "platform/codepage/codepage.h"
#include "platform/settings/numeric.h"

#include <array>
#include <string>
#include <cmath>

namespace dravin::app {

namespace {

constexpr int kPlaces = 4;
constexpr int kStar = 10;
constexpr int kHash = 11;
constexpr int kEmptyPlace = 15;

} // namespace

int32_t WordToLong(int16_t held)
{
    return held < 0 ? 32767 - int32_t{held} : int32_t{held};
}

int16_t LongToWord(int32_t value)
{
    if (value < -32768 || value > 65535)
        throw NumberOverflow("value outside -32768 to 65535: " + std::to_string(value));
    return static_cast<int16_t>(value <= 32767 ? value : 32767 - value);
}

int32_t DoubleToLong(double value)
{
    double v = value > 2147483647.0 ? value - 4294967296.0 : value;
    v = std::round(v);
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        throw NumberOverflow("value does not fit 32 bits");
    return static_cast<int32_t>(v);
}

uint8_t IntToByte(int16_t value)
{
    const int v = value < 0 ? value + 256 : value;
    if (v < 0 || v > 255)
        throw NumberOverflow("value outside -256 to 255: " + std::to_string(value));
    return static_cast<uint8_t>(v);
}

QString DialCodeToText(int16_t held)
{
    const int32_t u = WordToLong(held);
    QString text;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int place = (u >> shift) & 0xF;
        if (place <= 9)
            text += QChar(u'0' + place);
        else if (place == kStar)
            text += u'*';
        else if (place == kHash)
            text += u'#';
    }
    return text;
}

std::optional<int16_t> TextToDialCode(const QString &text)
{
    if (text.size() > kPlaces)
        return std::nullopt;
    std::array<int, kPlaces> places;
    places.fill(kEmptyPlace);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'*')
            places[i] = kStar;
        else if (c == u'#')
            places[i] = kHash;
        else
            places[i] = static_cast<int>(NumericValueRounded(QString(c), 0, 9));
    }
    const int32_t u = (places[0] * 16 + places[1]) * 256 + places[2] * 16 + places[3];
    return LongToWord(u);
}

DestinationKind DestinationKindOf(int16_t held, bool withDialCodes)
{
    if (held == DestinationNone)
        return DestinationKind::None;
    if (held == DestinationSpecial)
        return DestinationKind::Special;
    if (!withDialCodes || (held >= 0 && held <= DestinationPortLast))
        return DestinationKind::Port;
    return DestinationKind::DialCode;
}

QString CutByByteLength(const QString &text, uint8_t maxBytes)
{
    return codepage::CutToBytes(text, maxBytes);
}

} // namespace dravin::app
