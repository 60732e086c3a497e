#include "transfer/fieldcodec.h"

#include "platform/codepage/codepage.h"

#include <QtGlobal>
#include <cmath>
#include <optional>

namespace dravin::transfer {

namespace {

// The whole number a row value stands for; std::nullopt when it is not one.
std::optional<qint64> numberOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 4e18)
            return std::nullopt;
        return std::llround(d);
    }
    case QMetaType::QString: {
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    default: {
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    }
}

bool inside(const QByteArray &buffer, qint64 position, qint64 count)
{
    return position >= 0 && count >= 0 && position + count <= buffer.size();
}

bool fieldExists(const db::Recordset &record, int field)
{
    return field >= 0 && field < record.fieldCount();
}

} // namespace

// Trims spaces only: other characters (a zero byte included) stay.
QString TrimSpaces(const QString &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from);
}

std::optional<uint16_t> WordOnWire(int32_t value)
{
    if (value == -32768)
        return 0xFFFF;
    if (value < -32768 || value > 65535)
        return std::nullopt;
    const int32_t d = value < 0 ? 32767 - value : value;
    return static_cast<uint16_t>(d);
}

int16_t WordFromWire(uint8_t high, uint8_t low)
{
    const int32_t w = high * 256 + low;
    return static_cast<int16_t>(w <= 32767 ? w : 32767 - w);
}

int PackByteFields(const db::Recordset &record, QByteArray &tx, int first, int count, int32_t position)
{
    for (int i = 0; i < count; ++i) {
        const int field = first + i;
        if (!fieldExists(record, field) || !inside(tx, qint64(position) + i, 1))
            return i;
        const QVariant v = record.value(field);
        uint8_t byte = 255;
        if (!v.isNull()) {
            const auto n = numberOf(v);
            if (!n || *n < 0 || *n > 255)
                return i;
            byte = static_cast<uint8_t>(*n);
        }
        tx[position + i] = static_cast<char>(byte);
    }
    return count;
}

int PackWordFields(const db::Recordset &record, QByteArray &tx, int first, int count, int32_t position)
{
    for (int i = 0; i < count; ++i) {
        const int field = first + i;
        const qint64 at = qint64(position) + 2 * i;
        if (!fieldExists(record, field) || !inside(tx, at, 2))
            return i;
        const QVariant v = record.value(field);
        uint16_t word = 0xFFFF;
        if (!v.isNull()) {
            const auto n = numberOf(v);
            const auto w = n && *n >= -32768 && *n <= 65535 ? WordOnWire(static_cast<int32_t>(*n)) : std::nullopt;
            if (!w)
                return i;
            word = *w;
        }
        tx[at] = static_cast<char>(word >> 8);
        tx[at + 1] = static_cast<char>(word & 0xFF);
    }
    return count;
}

bool PackTextField(const QString &text, QByteArray &tx, int16_t width, int32_t position)
{
    if (width < 0 || !inside(tx, position, width))
        return false;
    const qsizetype trimmedLength = TrimSpaces(text).size();
    if (trimmedLength > width)
        return false;
    // What does not fit goes from the blanks: trailing ones first, then
    // leading ones, never a character of the text itself.  Only a text of
    // double-byte characters can still be too long; it is cut at a character.
    QString field = text;
    while (codepage::ByteLength(field) > width && field.endsWith(u' '))
        field.chop(1);
    while (codepage::ByteLength(field) > width && field.startsWith(u' '))
        field.remove(0, 1);
    // A character the code page lacks has no bytes that stand for it: the
    // field is refused, never sent with a '?' in its place.
    const auto bytes = codepage::EncodeExactly(codepage::CutToBytes(field, width));
    if (!bytes)
        return false;
    for (int i = 0; i < width; ++i)
        tx[position + i] = i < bytes->size() ? bytes->at(i) : ' ';
    return true;
}

int UnpackByteFields(db::Recordset &record, const QByteArray &rx, int first, int count, int32_t position)
{
    for (int i = 0; i < count; ++i) {
        const int field = first + i;
        if (!fieldExists(record, field) || !inside(rx, qint64(position) + i, 1))
            return i;
        try {
            record.setValue(field, static_cast<int>(static_cast<uint8_t>(rx.at(position + i))));
        } catch (const db::DbError &) {
            return i;
        }
    }
    return count;
}

int UnpackWordFields(db::Recordset &record, const QByteArray &rx, int first, int count, int32_t position)
{
    for (int i = 0; i < count; ++i) {
        const int field = first + i;
        const qint64 at = qint64(position) + 2 * i;
        if (!fieldExists(record, field) || !inside(rx, at, 2))
            return i;
        const int16_t value = WordFromWire(static_cast<uint8_t>(rx.at(at)), static_cast<uint8_t>(rx.at(at + 1)));
        try {
            record.setValue(field, static_cast<int>(value));
        } catch (const db::DbError &) {
            return i;
        }
    }
    return count;
}

std::optional<QString> UnpackTextField(const QByteArray &rx, int count, int32_t position)
{
    if (!inside(rx, position, count))
        return std::nullopt;
    QByteArray bytes = rx.mid(position, count);
    for (char &c : bytes)
        if (static_cast<uint8_t>(c) == 0xFF)
            c = ' ';
    return TrimSpaces(codepage::Decode(bytes));
}

} // namespace dravin::transfer
