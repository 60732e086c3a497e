#include "platform/settings/numeric.h"

#include <cmath>

namespace dravin {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

void AppendDecimal(QString &out, qint64 n)
{
    char16_t digits[20];
    int i = 20;
    quint64 u = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        digits[--i] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        out += u'-';
    out.append(QStringView(digits + i, 20 - i));
}

double NumericValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    bool anyDigit = i > digitsStart;
    // A whole number of plain digits, the common case, is read directly.
    if (anyDigit && i - digitsStart <= 15 && !(i < n && (text[i] == u'.' || text[i] == u'e' || text[i] == u'E'))) {
        qint64 whole = 0;
        for (qsizetype k = digitsStart; k < i; ++k)
            whole = whole * 10 + (text[k].unicode() - u'0');
        return text[start] == u'-' ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    if (i < n && text[i] == u'.') {
        const qsizetype fractionStart = i + 1;
        qsizetype j = fractionStart;
        while (j < n && isDigit(text[j]))
            ++j;
        if (anyDigit || j > fractionStart) {
            anyDigit = true;
            i = j;
        }
    }
    if (!anyDigit)
        return 0.0;
    // An exponent counts only when digits follow it ("1e3" is 1000, "1e" 1).
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && isDigit(text[j]))
            ++j;
        if (j > expStart)
            i = j;
    }
    // The matched part is plain ASCII: sign, digits, at most one point and an
    // exponent, which QString::toDouble reads the same in every locale.  A number too
    // long for a double comes back as infinity, which callers clamp.
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    if (!ok && !std::isinf(value))
        return 0.0;
    return value;
}

int64_t NumericValueRounded(const QString &text, int64_t minValue, int64_t maxValue)
{
    if (minValue > maxValue)
        return minValue;
    // Halves round away from zero.
    const double rounded = std::round(NumericValue(text));
    // Compared as doubles before converting, so a value outside the range
    // never reaches a conversion that would overflow.
    if (rounded <= static_cast<double>(minValue))
        return minValue;
    if (rounded >= static_cast<double>(maxValue))
        return maxValue;
    return static_cast<int64_t>(rounded);
}

bool BooleanValue(const QString &text)
{
    const QString word = text.trimmed();
    if (word.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    return NumericValue(text) != 0.0;
}

} // namespace dravin
