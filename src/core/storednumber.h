#pragma once
// A whole number as a program table stores it, for the code that writes the
// tables as text: the database text dump, the sheet printers and the
// reports.  A field may hold any 64-bit integer, whatever width its
// declaration gives (a file from outside is not bound by the declarations),
// so that code reads a stored number whole and computes on it in this type,
// which is wider than any stored number: a sum or product with the numbers a
// writer adds (one for a number counted from 1, a year's century, an item
// text's offset, another stored number) never wraps, and text() writes the
// number as it is: 2147483648 as "2147483648", not "-2147483648".
//
// A result is narrowed only through to<T>(), which says when it does not
// fit: a port, a text id or a character code that no stored number can be
// is then no port, no text, no character.

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace dravin {

class StoredNumber {
public:
    constexpr StoredNumber(qint64 value = 0) : value_(value) {}
    // The whole number a field value holds: the file's 64 bits; 0 for Null
    // and for a text that is no number (as QVariant::toLongLong reads it).
    explicit StoredNumber(const QVariant &value) : value_(value.toLongLong()) {}

    friend constexpr StoredNumber operator+(StoredNumber a, StoredNumber b) { return {a.value_ + b.value_, Exact{}}; }
    friend constexpr StoredNumber operator-(StoredNumber a, StoredNumber b) { return {a.value_ - b.value_, Exact{}}; }
    friend constexpr StoredNumber operator*(StoredNumber a, StoredNumber b) { return {a.value_ * b.value_, Exact{}}; }
    friend constexpr bool operator==(StoredNumber a, StoredNumber b) { return a.value_ == b.value_; }
    friend constexpr std::strong_ordering operator<=>(StoredNumber a, StoredNumber b)
    {
        return a.value_ < b.value_ ? std::strong_ordering::less
                                   : a.value_ > b.value_ ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

    // The number when it lies within T's range, else nullopt.
    template <typename T>
    constexpr std::optional<T> to() const
    {
        if (value_ < std::numeric_limits<T>::min() || value_ > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(value_);
    }
    // The number in decimal, with a minus sign when it is negative.
    QString text() const;

private:
    // Wide enough for a product of two 64-bit numbers.
    using Wide = __int128;
    struct Exact {};
    constexpr StoredNumber(Wide value, Exact) : value_(value) {}
    Wide value_;
};

// The decimal text of a field value's whole number plus `offset`, exact for
// every stored number (Null counts as 0).
inline QString NumberText(const QVariant &value, StoredNumber offset = 0)
{
    return (StoredNumber(value) + offset).text();
}

} // namespace dravin
