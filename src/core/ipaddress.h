// An IPv4 address as the user types it into a sheet or the link settings:
// dotted ("10.0.0.5") or as twelve digits, three per value ("010000000005").
#pragma once

#include <QString>

namespace dravin::app {

// The four values of an address text, or why it is refused.  Dotted: the
// piece after the third point is the last value; an empty piece counts 0.
// Undotted: characters after the twelfth are ignored.
struct AddressParse {
    // TooShort: no point and fewer than 10 characters.  OutOfRange: a value
    // above 255 or below 0, a piece that is no number, or fewer than four
    // dotted pieces.
    enum Outcome { Empty, Ok, TooShort, OutOfRange } outcome = Empty;
    int values[4] = {0, 0, 0, 0};
    QString text() const;   // "a.b.c.d"
};
AddressParse ParseAddress(const QString &text);

// Whether an address part can be read as a number: an empty part counts as
// 0, but a part that starts with no number (letters alone) is no value.
bool ReadableAddressPart(const QString &part);

} // namespace dravin::app
