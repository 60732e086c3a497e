// Conversions between stored field values and the texts the sheets show,
// shared by the range code.  Loaders call the "...Text" side (never throws
// for a value it cannot show: it gives the empty text); savers call the
// value side on the trimmed cell text.
#pragma once

#include "sheet/kit/context.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <utility>

namespace dravin::sheet::kit {

// Item code with a column offset: the item text whose id is code + offset;
// empty for Null or a code without an applicable text.
QString ItemCodeText(db::Recordset *items, const QVariant &code, int offset = 0);
// The same with the call's `items`, each text looked up once per call.
QString ItemCodeText(RangeContext &ctx, const QVariant &code, int offset = 0);
// The id of the first applicable item row carrying the trimmed text, minus
// the offset (the item lookup gives id 0 for a text no row carries).
int ItemTextCode(db::Recordset *items, const QString &text, int offset = 0);

// A number as decimal text; empty for Null.
QString NumberText(const QVariant &value);
// The leading number of the text, rounded; Null for a blank text.
QVariant TextNumber(const QString &text);
// The stored cabinet and slot that a row's cells, counted from 1, stand
// for: each cell's whole number less one; nullopt when either is no whole
// number or its number less one lies outside 0 to `highest`.
std::optional<std::pair<int, int>> PlaceCountedFromOne(const QString &cabinet, const QString &slot, int highest);
// The cabinet and slot of a card's row (Null read as 0); nullopt when
// either is past 16 bits, which no card's place is.
std::optional<std::pair<int, int>> CardPlace(const QVariant &cabinet, const QVariant &slot);

// A 16-bit field holding an unsigned value by the exchange's sign rule.
QString WordText(const QVariant &held);
// Throws app::NumberOverflow outside 0 to 65535 (negative values pass as they are).
QVariant TextWord(const QString &text);

// Text cut to the field's byte length in the language's code page.
QString CutText(const QString &text, int maxBytes);

// Packed four-place dial code.
QString DialCodeText(const QVariant &held);
// Throws db::DbError for a text the code cannot hold (more than four places).
QVariant TextDialCode(const QString &text);

// A port field shown as the port's station number in the tenant.
QString PortStationText(RangeContext &ctx, const QVariant &port, bool requireDevice = false);
// The port whose station number in the tenant is the text; -32768 (no port)
// for a blank or unknown number.
int16_t StationPort(RangeContext &ctx, const QString &station);

// A destination field: none, the special destination, a port (shown as its
// station number) or a packed dial code.  The texts of none and special are
// the program's.
struct DestinationTexts {
    QString none;
    QString special;
    bool withDialCodes = true;
};
QString DestinationText(RangeContext &ctx, const QVariant &held, const DestinationTexts &texts);
// The held value of a destination text: none and special by their texts, a
// station number as its port, any other text as a dial code (when the field
// takes them; else none).
int16_t TextDestination(RangeContext &ctx, const QString &text, const DestinationTexts &texts);

} // namespace dravin::sheet::kit
