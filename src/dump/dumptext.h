// Text pieces of the dump's lines (padding is the line builder's): blanks,
// two-digit numbers, and the empty-value conventions of the program tables.
#pragma once

#include "core/linebuilder.h"
#include "core/storednumber.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace dravin::dump {

// The language texts of an on/off value.  The dump has its own: texts 294
// and 295 are a selector's "Secondary" and "Primary" in this tool.
inline constexpr int kTextOn = 32202;
inline constexpr int kTextOff = 32203;

QString Blanks(int count);
// A number with at least two digits ("05", "12").
QString TwoDigits(StoredNumber value);
// A number field plus one ("counted from 1"), as StoredNumber adds it, so
// that the largest stored value does not wrap round; with `twoDigits`, "01"
// to "09" as TwoDigits writes them.
QString NumberPlusOne(const QVariant &value, bool twoDigits = false);

// A code or number field that holds nothing: Null or 255.
bool IsUnset(const QVariant &value);
// A port field that holds no port: Null or -32768.
bool IsNoPort(const QVariant &value);
// The port a field (or a computed number) names, when it is one the port
// map can hold (16 bits); none for Null, -32768 and any other number.
std::optional<int16_t> PortOf(const QVariant &value);
std::optional<int16_t> PortOf(StoredNumber number);
// The text a table of the layout database gives for the id a field holds;
// empty for an id it lacks or a number no id can be.
QString TextById(const QHash<int, QString> &texts, const QVariant &id);
// A field's text, trimmed; empty for Null.
QString Trimmed(const QVariant &value);

} // namespace dravin::dump
