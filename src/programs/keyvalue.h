// The value of a programmable key as the key sheets show it, and back.  A key
// is a feature code (a byte; 255 none) and a stored value (a signed 16-bit
// number; -32768 none) whose meaning depends on the feature and the system
// kind: a sub-feature, a port shown as its station number, a station group,
// a packed dial code, a digit or "*", or a plain number.  Every call reads
// the layout database and table 724 afresh.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>

namespace dravin::programs {

enum class KeyValueClass {
    Plain,       // the decimal number
    SubFeature,  // a name of pseudo-program 7223 at the code's base id
    Port,        // the tenant-1 station number of the port
    Group,       // the station number of port value + group base
    SecondBase,  // the station number of port value + second base
    DialCode,    // packed dial digits
    StarDigit,   // "*" for 10, else the number
};

KeyValueClass KeyValueClassOf(uint8_t code, int16_t systemKind);

// The first pseudo-port of the station groups and of the second range, by
// system kind; -1 on a system kind without them.
int KeyGroupBase(int16_t systemKind);
int KeySecondBase(int16_t systemKind);

// The databases and the system kind a conversion reads.
struct KeyValueSources {
    db::Database &layout;
    db::Database &program;
    int16_t systemKind;
};
// The layout database, the current program database and the site's kind.
KeyValueSources CurrentKeyValueSources();

// The text of a stored value.  Throws when the value cannot be shown (a port
// without tenant-1 number, a base sum outside 16 bits); a port that table
// 724 does not hold, a sub-feature name that applies nowhere, and -32768 (no
// port) in the port classes give "".
QString KeyValueToText(const KeyValueSources &src, uint8_t code, int16_t value);
// The stored value of a (trimmed) text; -32768 when the text names nothing
// that exists, or a port whose value under its base would leave 16 bits.
// Throws only for a plain number outside 16 bits.  The texts are
// looked up as bound values, so any character may stand in them.
int16_t TextToKeyValue(const KeyValueSources &src, uint8_t code, const QString &text);

} // namespace dravin::programs
