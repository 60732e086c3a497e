#include "dump/dumptext.h"

namespace dravin::dump {

QString Blanks(int count)
{
    return count > 0 ? QString(count, u' ') : QString();
}

QString TwoDigits(StoredNumber value)
{
    if (value >= 0 && value < 10)
        return QStringLiteral("0") + value.text();
    return value.text();
}

QString NumberPlusOne(const QVariant &value, bool twoDigits)
{
    const StoredNumber plusOne = StoredNumber(value) + 1;
    return twoDigits && plusOne > 0 ? TwoDigits(plusOne) : plusOne.text();
}

bool IsUnset(const QVariant &value)
{
    return value.isNull() || StoredNumber(value) == 255;
}

bool IsNoPort(const QVariant &value)
{
    return value.isNull() || StoredNumber(value) == -32768;
}

std::optional<int16_t> PortOf(const QVariant &value)
{
    return IsNoPort(value) ? std::nullopt : PortOf(StoredNumber(value));
}

std::optional<int16_t> PortOf(StoredNumber number)
{
    return number == -32768 ? std::nullopt : number.to<int16_t>();
}

QString TextById(const QHash<int, QString> &texts, const QVariant &id)
{
    const std::optional<int> n = StoredNumber(id).to<int>();
    return n ? texts.value(*n) : QString();
}

QString Trimmed(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace dravin::dump
