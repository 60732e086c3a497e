#include "sheet/kit/runcodecs.h"

#include "platform/codepage/codepage.h"
#include "platform/settings/numeric.h"

#include <QRegularExpression>

namespace dravin::sheet::kit {

namespace {

bool anyNull(const QVariantList &v)
{
    for (const QVariant &x : v)
        if (x.isNull())
            return true;
    return false;
}

// A whole number in 0..max written with decimal digits only.
std::optional<qint64> decimal(const QString &text, qint64 max)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 v = text.toLongLong();
    if (v > max)
        return std::nullopt;
    return v;
}

bool byteLike(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

QVariantList repeated(const QVariant &v, int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << v;
    return out;
}

class Dotted : public RunCodec {
public:
    explicit Dotted(QVariant blank) : blank_(std::move(blank)) {}
    int width() const override { return 4; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (v.size() < 4 || anyNull(v))
            return {};
        // Built digit by digit into one string: a chain of arg() scans the
        // pattern anew for each part, and sheets show this in every row.
        QString out;
        out.reserve(15);
        for (int i = 0; i < 4; ++i) {
            if (i)
                out += u'.';
            AppendDecimal(out, v[i].toInt());
        }
        return out;
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(blank_, 4);
        const QStringList parts = text.split(u'.');
        if (parts.size() != 4)
            return std::nullopt;
        QVariantList out;
        for (const QString &p : parts) {
            const auto n = decimal(p, 255);
            if (!n)
                return std::nullopt;
            out << int(*n);
        }
        return out;
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }

private:
    QVariant blank_;
};

class Hardware : public RunCodec {
public:
    explicit Hardware(QVariant blank) : blank_(std::move(blank)) {}
    int width() const override { return 6; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        QString out;
        for (int i = 0; i < 6; ++i) {
            const QVariant x = v.value(i);
            out += x.isNull() ? QStringLiteral("FF") : QStringLiteral("%1").arg(x.toInt() & 0xFF, 2, 16, QChar(u'0')).toUpper();
        }
        return out;
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(blank_, 6);
        static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f]{12}$"));
        static const QRegularExpression colons(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
        QString digits;
        if (plain.match(text).hasMatch())
            digits = text;
        else if (colons.match(text).hasMatch())
            digits = QString(text).remove(u':');
        else
            return std::nullopt;
        QVariantList out;
        for (int i = 0; i < 6; ++i)
            out << digits.mid(2 * i, 2).toInt(nullptr, 16);
        return out;
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }

private:
    QVariant blank_;
};

class Characters : public RunCodec {
public:
    explicit Characters(int n) : n_(n) {}
    int width() const override { return n_; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        QByteArray bytes;
        for (int i = 0; i < n_; ++i) {
            const QVariant x = v.value(i);
            if (x.isNull() || x.toInt() == 0)
                break;
            bytes += char(x.toInt() & 0xFF);
        }
        QString text = codepage::Decode(bytes);
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    }
    // A character that is not one byte of the code page has no field of its
    // own: such a text cannot be stored.
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        for (QChar c : text) {
            const QByteArray one = codepage::Encode(QString(c));
            if (one.size() != 1 || codepage::Decode(one) != QString(c))
                return std::nullopt;
        }
        const QByteArray bytes = codepage::Encode(codepage::CutToBytes(text, n_));
        QVariantList out;
        for (int i = 0; i < n_; ++i)
            out << (i < bytes.size() ? int(uint8_t(bytes[i])) : 32);
        return out;
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }

private:
    int n_;
};

class Unsigned : public RunCodec {
public:
    Unsigned(int fields, QVariant unset) : fields_(fields), unset_(std::move(unset)) {}
    int width() const override { return fields_; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (v.size() < fields_ || anyNull(v))
            return {};
        bool allUnset = true;
        quint64 value = 0;
        for (int i = 0; i < fields_; ++i) {
            allUnset = allUnset && v[i] == unset_;
            value = value * 256 + quint64(v[i].toInt() & 0xFF);
        }
        return allUnset ? QString() : QString::number(value);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(unset_, fields_);
        const auto n = decimal(text, (qint64(1) << (8 * fields_)) - 1);
        if (!n)
            return std::nullopt;
        QVariantList out;
        for (int i = fields_ - 1; i >= 0; --i)
            out << int((*n >> (8 * i)) & 0xFF);
        return out;
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }

private:
    int fields_;
    QVariant unset_;
};

class Bits : public RunCodec {
public:
    Bits(int fields, bool lowFirst, QVariant blank) : fields_(fields), lowFirst_(lowFirst), blank_(std::move(blank)) {}
    int width() const override { return fields_; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (v.size() < fields_ || anyNull(v))
            return {};
        QString out;
        for (int f = 0; f < fields_; ++f)
            for (int i = 0; i < 8; ++i)
                out += (v[f].toInt() >> (lowFirst_ ? i : 7 - i)) & 1 ? u'1' : u'0';
        return out;
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(blank_, fields_);
        if (text.size() != 8 * fields_)
            return std::nullopt;
        QVariantList out;
        for (int f = 0; f < fields_; ++f) {
            int byte = 0;
            for (int i = 0; i < 8; ++i) {
                const QChar c = text[8 * f + i];
                if (c != u'0' && c != u'1')
                    return std::nullopt;
                if (c == u'1')
                    byte |= 1 << (lowFirst_ ? i : 7 - i);
            }
            out << byte;
        }
        return out;
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }

private:
    int fields_;
    bool lowFirst_;
    QVariant blank_;
};

class NumberList : public RunCodec {
public:
    NumberList(int fields, int first) : fields_(fields), first_(first) {}
    int width() const override { return fields_; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (v.size() < fields_ || anyNull(v))
            return {};
        QStringList numbers;
        for (int f = 0; f < fields_; ++f)
            for (int i = 0; i < 8; ++i)
                if ((v[f].toInt() >> i) & 1)
                    numbers << QString::number(first_ + 8 * f + i);
        return numbers.join(u',');
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        QVector<int> bytes(fields_, 0);
        static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
        for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
            const auto n = decimal(part, 1 << 20);
            if (!n || *n < first_ || *n >= first_ + 8 * fields_)
                return std::nullopt;
            const int bit = int(*n) - first_;
            bytes[bit / 8] |= 1 << (bit % 8);
        }
        QVariantList out;
        for (int b : bytes)
            out << b;
        return out;
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }

private:
    int fields_;
    int first_;
};

// "V" a "." b with both parts decimal numbers.
std::optional<std::pair<qint64, qint64>> versionParts(const QString &text, qint64 maxMajor, qint64 maxMinor)
{
    static const QRegularExpression form(QStringLiteral("^[Vv]([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 a = m.captured(1).toLongLong();
    const qint64 b = m.captured(2).toLongLong();
    if (a > maxMajor || b > maxMinor)
        return std::nullopt;
    return std::pair{a, b};
}

class Nibbles : public RunCodec {
public:
    int width() const override { return 1; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        const QVariant x = v.value(0);
        if (x.isNull() || x.toInt() == 255)
            return {};
        const int b = x.toInt() & 0xFF;
        return QStringLiteral("V%1.%2").arg(b >> 4).arg(b & 15);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariantList{255};
        const auto p = versionParts(text, 15, 15);
        if (!p)
            return std::nullopt;
        return QVariantList{int(p->first * 16 + p->second)};
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }
};

class Pair : public RunCodec {
public:
    int width() const override { return 2; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (v.size() < 2 || anyNull(v) || v[0].toInt() == 255 || v[1].toInt() == 255)
            return {};
        return QStringLiteral("V%1.%2").arg(v[0].toInt()).arg(v[1].toInt(), 2, 10, QChar(u'0'));
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariantList{255, 255};
        const auto p = versionParts(text, 254, 254);
        if (!p)
            return std::nullopt;
        return QVariantList{int(p->first), int(p->second)};
    }
    bool fits(db::FieldType t) const override { return byteLike(t); }
};

class HexWord : public RunCodec {
public:
    int width() const override { return 1; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        const QVariant x = v.value(0);
        if (x.isNull() || x.toInt() == -32768)
            return {};
        const int held = x.toInt();
        const int value = held < 0 ? 32767 - held : held;   // the exchange's sign rule
        const QString digits = QStringLiteral("%1").arg(value, 3, 16, QChar(u'0')).toUpper();
        return u'V' + digits.left(digits.size() - 2) + u'.' + digits.right(2);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariantList{-32768};
        static const QRegularExpression form(QStringLiteral("^[Vv]([0-9A-Fa-f]{1,2})\\.([0-9A-Fa-f]{2})$"));
        const auto m = form.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const int value = (m.captured(1) + m.captured(2)).toInt(nullptr, 16);
        return QVariantList{value <= 32767 ? value : 32767 - value};
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer || t == db::FieldType::Long; }
};

} // namespace

RunCodecRef DottedAddress(const QVariant &blank) { return std::make_shared<Dotted>(blank); }
RunCodecRef HardwareAddress(const QVariant &blank) { return std::make_shared<Hardware>(blank); }
RunCodecRef CharacterRun(int n) { return std::make_shared<Characters>(n); }
RunCodecRef UnsignedBytes(int fields, const QVariant &unset) { return std::make_shared<Unsigned>(fields, unset); }
RunCodecRef BitString(int fields, bool lowBitFirst, const QVariant &blank)
{
    return std::make_shared<Bits>(fields, lowBitFirst, blank);
}
RunCodecRef NumberListMask(int fields, int first) { return std::make_shared<NumberList>(fields, first); }
RunCodecRef VersionNibbles() { return std::make_shared<Nibbles>(); }
RunCodecRef VersionPair() { return std::make_shared<Pair>(); }
RunCodecRef VersionHexWord() { return std::make_shared<HexWord>(); }

QString ShownRun(const CellRef &cell, const RunCodec &codec, const QVariantList &stored)
{
    try {
        return codec.show(cell, stored);
    } catch (...) {
        return {};
    }
}

std::optional<QVariantList> RunValues(RangeContext &ctx, int row, int col, const RunCodec &codec,
                                      const QVariantList *loaded)
{
    const CellRef cell{ctx, col};
    const QString text = ctx.grid.textMatrix(row, col).trimmed();
    if (loaded && ShownRun(cell, codec, *loaded).trimmed() == text)
        return std::nullopt;
    return codec.store(cell, text);
}

} // namespace dravin::sheet::kit
