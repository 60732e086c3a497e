// The numeric value of a text, as every setting, Tag and switch is read: the
// decimal number at the start of the text, leading blanks skipped, 0 when the
// text does not start with a number; rounded to the nearest integer.
#pragma once

#include <QString>
#include <cstdint>

namespace dravin {

double NumericValue(const QString &text);
// Rounded and clamped into the target width.
int64_t NumericValueRounded(const QString &text, int64_t minValue, int64_t maxValue);
// A Boolean as text: a number is true when it is not 0; "True"/"False" accepted.
bool BooleanValue(const QString &text);
// Appends `n` in decimal digits ("-" first when negative), as
// QString::number writes it, without a string of its own in between.
void AppendDecimal(QString &out, qint64 n);

} // namespace dravin
