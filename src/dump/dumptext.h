// Text pieces of the dump's lines (padding is the line builder's): blanks,
// two-digit numbers, and the empty-value conventions of the program tables.
#pragma once

#include "core/linebuilder.h"

#include <QString>
#include <QVariant>

namespace dravin::dump {

QString Blanks(int count);
// A number with at least two digits ("05", "12").
QString TwoDigits(int value);

// A code or number field that holds nothing: Null or 255.
bool IsUnset(const QVariant &value);
// A port field that holds no port: Null or -32768.
bool IsNoPort(const QVariant &value);
// A field's text, trimmed; empty for Null.
QString Trimmed(const QVariant &value);

} // namespace dravin::dump
