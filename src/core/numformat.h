// The number forms of the exchange's program tables and the texts the sheets
// show for them: unsigned 16-bit values held in signed fields, the 32-bit
// and 8-bit reinterpretations, packed four-digit dial codes, the destination
// convention of 16-bit destination fields, and cutting a text to a byte
// length in the language's code page.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace dravin::app {

// A value that does not fit the width it is converted to.  The range code
// treats it like any other failed statement: the target keeps its value.
class NumberOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// The exchange's sign rule: an unsigned value u of 32768 to 65535 is held in
// a signed 16-bit field as 32767 - u (32768 as -1, 65535 as -32768); 0 to
// 32767 are held as they are.  Not the two's complement.
//
// The unsigned value (0 to 65535) of a held value.
int32_t WordToLong(int16_t held);
// The held value of `value`: up to 32767 unchanged (negative values too),
// 32768 to 65535 by the sign rule.  Throws NumberOverflow outside -32768 to
// 65535.
int16_t LongToWord(int32_t value);
// A double holding an unsigned 32-bit value as the signed 32-bit value of the
// same bits (above 2147483647 it loses 4294967296), rounded to the nearest.
// Throws NumberOverflow when the result does not fit 32 bits.
int32_t DoubleToLong(double value);
// A signed value of -256 to 255 as a byte: negative values gain 256.  Throws
// NumberOverflow outside that range.
uint8_t IntToByte(int16_t value);

// Packed dial code: four places in the 16 bits of the unsigned value, one a
// nibble, the first place in the highest nibble; 0-9 a digit, 10 "*", 11 "#",
// 12-15 an empty place (15 is written for a free place).  The unsigned value
// is held by the sign rule, so the empty code is -32768.
//
// The text of a held dial code; empty places add nothing, wherever they are.
QString DialCodeToText(int16_t held);
// The held dial code of a text of up to four characters: "*" 10, "#" 11,
// any other character its numeric value (a digit itself, anything else 0);
// the places after the text stay 15.  A text of more than four characters
// has no place for the rest and gives no value (std::nullopt), so that it is
// never mistaken for the code "0000".
std::optional<int16_t> TextToDialCode(const QString &text);

// The convention of 16-bit destination fields (`DestinationValue`).
constexpr int16_t DestinationNone = -32768;
constexpr int16_t DestinationSpecial = 2000;
constexpr int16_t DestinationPortLast = 4096;

enum class DestinationKind { None, Special, Port, DialCode };

// What a held destination stands for: -32768 none, 2000 the special
// destination, 0 to 4096 a port (shown as its station number), anything else
// a packed dial code.  Sheets whose destinations take no dial codes
// (`withDialCodes` false) read every other value as a port.  The per-program
// rules (which kinds a sheet shows, the texts for none and special) stay with
// the range code.
DestinationKind DestinationKindOf(int16_t held, bool withDialCodes = true);

// The longest beginning of `text` whose length in bytes in the language's
// code page is at most `maxBytes`; a double-byte character is never split.
QString CutByByteLength(const QString &text, uint8_t maxBytes);

} // namespace dravin::app
