#include "core/ipaddress.h"

#include "platform/settings/numeric.h"

#include <cmath>

namespace dravin::app {

QString AddressParse::text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]);
}

bool ReadableAddressPart(const QString &part)
{
    const QString t = part.trimmed();
    return t.isEmpty() || t.front().isDigit() || t.front() == u'+' || t.front() == u'-' || t.front() == u'.';
}

namespace {

// A part's value: the number it starts with (an empty part is 0), rounded
// halves to even; false outside 0 to 255.
bool partValue(const QString &part, int &out)
{
    if (!ReadableAddressPart(part))
        return false;
    const double v = std::nearbyint(NumericValue(part));
    if (!(v >= 0 && v <= 255))
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

AddressParse ParseAddress(const QString &text)
{
    AddressParse p;
    if (text.isEmpty())
        return p;
    if (text.contains(u'.')) {
        QString rest = text;
        for (int i = 0; i < 3; ++i) {
            const qsizetype dot = rest.indexOf(u'.');
            if (dot < 0 || !partValue(rest.left(dot), p.values[i])) {
                p.outcome = AddressParse::OutOfRange;
                return p;
            }
            rest = rest.mid(dot + 1);
        }
        p.outcome = partValue(rest, p.values[3]) ? AddressParse::Ok : AddressParse::OutOfRange;
        return p;
    }
    if (text.size() < 10) {
        p.outcome = AddressParse::TooShort;
        return p;
    }
    for (int i = 0; i < 4; ++i) {
        if (!partValue(text.mid(3 * i, 3), p.values[i])) {
            p.outcome = AddressParse::OutOfRange;
            return p;
        }
    }
    p.outcome = AddressParse::Ok;
    return p;
}

} // namespace dravin::app
