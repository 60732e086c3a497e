// The legacy code page of the language in use, through iconv: byte lengths of
// cell texts and the texts exchanged with the exchange.  Korean uses cp949,
// Russian cp1251, every other language cp1252.  A double-byte character is
// never split.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace dravin::codepage {

// The code page name for a language index (0 English ... 10 Russian).
const char *CodePageForLanguage(int langIndex);

// Sets the code page in force (from the language index at start-up).
void SetLanguage(int langIndex);
const char *Current();

// Text to bytes in the code page in force; a character the code page cannot
// hold becomes '?'.  A byte the code page leaves unassigned (cp1252's 0x81,
// 0x8D, 0x8F, 0x90, 0x9D; cp1251's 0x98) decodes to the C1 control character
// of its value and encodes back to the same byte, so exchange texts survive a
// round trip whatever bytes they hold.
QByteArray Encode(const QString &text);
// The same bytes, or std::nullopt when the code page cannot hold a character
// of `text`: what goes to the exchange must never carry a '?' in a
// character's place.
std::optional<QByteArray> EncodeExactly(const QString &text);
QString Decode(const QByteArray &bytes);
// Length in bytes in the code page in force.
int ByteLength(const QString &text);
// The longest beginning of `text` of at most `maxBytes` bytes, never cutting
// a double-byte character in two.
QString CutToBytes(const QString &text, int maxBytes);

} // namespace dravin::codepage
