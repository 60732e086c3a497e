#include "dump/dumptext.h"

namespace dravin::dump {

QString Blanks(int count)
{
    return count > 0 ? QString(count, u' ') : QString();
}

QString TwoDigits(int value)
{
    return value >= 0 && value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

QString NumberPlusOne(const QVariant &value, bool twoDigits)
{
    const qlonglong n = value.toLongLong();
    if (n < 0)
        return QString::number(n + 1);
    const qulonglong plusOne = static_cast<qulonglong>(n) + 1;
    return twoDigits && plusOne < 10 ? QStringLiteral("0%1").arg(plusOne) : QString::number(plusOne);
}

bool IsUnset(const QVariant &value)
{
    return value.isNull() || value.toInt() == 255;
}

bool IsNoPort(const QVariant &value)
{
    return value.isNull() || value.toInt() == -32768;
}

QString Trimmed(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace dravin::dump
