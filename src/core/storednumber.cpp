#include "core/storednumber.h"

namespace dravin {

QString StoredNumber::text() const
{
    if (const auto n = to<qint64>())
        return QString::number(*n);
    if (const auto n = to<quint64>())
        return QString::number(*n);
    // Beyond 64 bits: digits from the last, each taken off a negative
    // remainder, which holds the smallest value too.
    const bool negative = value_ < 0;
    Wide rest = negative ? value_ : -value_;
    QString digits;
    while (rest != 0) {
        digits.prepend(QChar(u'0' + int(-(rest % 10))));
        rest /= 10;
    }
    return negative ? u'-' + digits : digits;
}

} // namespace dravin
