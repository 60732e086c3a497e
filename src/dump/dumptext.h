// Text pieces of the dump's lines (padding is the line builder's): blanks,
// two-digit numbers, and the empty-value conventions of the program tables.
#pragma once

#include "core/linebuilder.h"

#include <QString>
#include <QVariant>

namespace dravin::dump {

// The language texts of an on/off value.  The dump has its own: texts 294
// and 295 are a selector's "Secondary" and "Primary" in this tool.
inline constexpr int kTextOn = 32202;
inline constexpr int kTextOff = 32203;

QString Blanks(int count);
// A number with at least two digits ("05", "12").
QString TwoDigits(int value);
// A number field plus one ("counted from 1"), added in a type wider than any
// the tables store, so that the largest stored value does not wrap round;
// with `twoDigits`, "01" to "09" as TwoDigits writes them.
QString NumberPlusOne(const QVariant &value, bool twoDigits = false);

// A code or number field that holds nothing: Null or 255.
bool IsUnset(const QVariant &value);
// A port field that holds no port: Null or -32768.
bool IsNoPort(const QVariant &value);
// A field's text, trimmed; empty for Null.
QString Trimmed(const QVariant &value);

} // namespace dravin::dump
