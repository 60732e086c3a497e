// The field codec of table messages: how one field of a program-table row
// becomes message bytes and back.  Three field kinds travel:
//   byte  one byte; Null is sent as 255, and 255 comes back as 255;
//   word  two bytes, high byte first, by the exchange's sign rule (a value
//         of 32768 to 65535 is kept in the table as 32767 - v; Null and
//         -32768 are sent as FF FF, which comes back as -32768);
//   text  a fixed number of bytes in the language's code page, padded with
//         spaces; on receipt 255 reads as a space and spaces are trimmed.
// Fields are addressed by their position in the table's column order.
//
// Every operation stops at the first field that fails (a position outside
// the buffer, a field the table lacks, a value that does not fit) and
// returns how many fields it wrote; the table coders ignore the count and
// go on with their next run, so the rest of a failed run keeps what it held.
#pragma once

#include "platform/db/database.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace dravin::transfer {

// Packing: fields first..first+count-1 of the recordset's current row into
// `tx` from `position`.  `tx` is sized by the caller; nothing is written
// outside it.
int PackByteFields(const db::Recordset &record, QByteArray &tx, int first, int count, int32_t position);
int PackWordFields(const db::Recordset &record, QByteArray &tx, int first, int count, int32_t position);
// Exactly `width` bytes: the text, padded with spaces, in the code page in
// force.  A text whose trimmed length exceeds the width, or that holds a
// character the code page cannot, writes nothing and returns false.  A text that fits only without some of its blanks loses
// those (trailing ones first), never a character of its own; a double-byte
// text longer than the width is cut at a whole character.
bool PackTextField(const QString &text, QByteArray &tx, int16_t width, int32_t position);

// Unpacking: bytes of `rx` from `position` into fields first.. of the row
// being added (or edited) in `record`.
int UnpackByteFields(db::Recordset &record, const QByteArray &rx, int first, int count, int32_t position);
int UnpackWordFields(db::Recordset &record, const QByteArray &rx, int first, int count, int32_t position);
// The text of `count` bytes of `rx` from `position`: 255 reads as a space,
// the code page in force is decoded, and leading and trailing spaces (only
// spaces) are removed.  A range outside `rx` gives std::nullopt.
std::optional<QString> UnpackTextField(const QByteArray &rx, int count, int32_t position);
// The text without its leading and trailing spaces; tabs and other blanks
// are characters of the text and stay.
QString TrimSpaces(const QString &s);

// The sign rule on one value, as the codec applies it.
// The two bytes of a word; std::nullopt for a value outside -32768..65535.
std::optional<uint16_t> WordOnWire(int32_t value);
// The value a table keeps for two received bytes.
int16_t WordFromWire(uint8_t high, uint8_t low);

} // namespace dravin::transfer
