// Text pieces of the dump's lines: padding to a width counted in characters
// (a text longer than its width is kept whole), blanks, two-digit numbers,
// and the empty-value conventions of the program tables.
#pragma once

#include <QString>
#include <QVariant>

namespace dravin::dump {

// The text followed by blanks up to `width` characters.
QString PadRight(const QString &text, int width);
// Blanks up to `width` characters, then the text.
QString PadLeft(const QString &text, int width);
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
