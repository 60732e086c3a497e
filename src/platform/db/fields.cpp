// Field types of the program databases and the checks that keep a value
// inside its field.
#include "platform/db/database.h"
#include "platform/db/fielderror.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace dravin::db {

QString FieldDef::declaredType() const
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("BIT");
    case FieldType::Byte: return QStringLiteral("BYTE");
    case FieldType::Integer: return QStringLiteral("SHORT");
    case FieldType::Long: return QStringLiteral("LONG");
    case FieldType::Single: return QStringLiteral("SINGLE");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Text: return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : 255);
    case FieldType::Memo: return QStringLiteral("LONGTEXT");
    }
    return QStringLiteral("LONGTEXT");
}

namespace {

std::optional<FieldDef> parseDeclared(const QString &name, const QString &declared)
{
    // A text of a width under any of the names the engine knows for one.
    static const QRegularExpression textRe(
        QStringLiteral("^\\s*(?:TEXT|VARCHAR|CHAR|NVARCHAR|NCHAR|CHARACTER|VARYING\\s+CHARACTER|NATIVE\\s+CHARACTER)"
                       "\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    FieldDef f;
    f.name = name;
    const QString t = declared.trimmed().toUpper();
    if (auto m = textRe.match(t); m.hasMatch()) {
        f.type = FieldType::Text;
        f.size = m.captured(1).toInt();
        return f;
    }
    if (t == QLatin1String("BIT") || t == QLatin1String("BOOLEAN") || t == QLatin1String("YESNO"))
        f.type = FieldType::Boolean;
    else if (t == QLatin1String("BYTE") || t == QLatin1String("TINYINT"))
        f.type = FieldType::Byte;
    else if (t == QLatin1String("SHORT") || t == QLatin1String("SMALLINT"))
        f.type = FieldType::Integer;
    else if (t == QLatin1String("LONG") || t == QLatin1String("INT") || t == QLatin1String("INTEGER"))
        f.type = FieldType::Long;
    else if (t == QLatin1String("SINGLE") || t == QLatin1String("REAL") || t == QLatin1String("FLOAT"))
        f.type = FieldType::Single;
    else if (t == QLatin1String("DOUBLE"))
        f.type = FieldType::Double;
    else if (t == QLatin1String("CURRENCY"))
        f.type = FieldType::Currency;
    else if (t == QLatin1String("DATETIME"))
        f.type = FieldType::DateTime;
    else if (t == QLatin1String("LONGTEXT") || t == QLatin1String("MEMO") || t == QLatin1String("TEXT"))
        f.type = FieldType::Memo;
    else
        return std::nullopt;
    return f;
}

} // namespace

std::optional<FieldDef> FieldDef::fromDeclared(const QString &name, const QString &declared)
{
    // A file declares its fields in a few types, over and over: each text
    // is parsed once.
    thread_local QHash<QString, std::optional<FieldDef>> parsed;
    auto it = parsed.constFind(declared);
    if (it == parsed.constEnd()) {
        if (parsed.size() >= 256)
            parsed.clear();
        it = parsed.insert(declared, parseDeclared(QString(), declared));
    }
    std::optional<FieldDef> f = *it;
    if (f)
        f->name = name;
    return f;
}

namespace {

[[noreturn]] void refuse(int number, const FieldDef &field, const QString &why)
{
    throw DbError(number, QStringLiteral("The value does not fit the field '%1': %2").arg(field.name, why));
}

// A whole number from a value of any kind, or nothing.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Jet rounds a fraction stored into a whole-number field.
        const double r = std::nearbyint(d);
        if (std::fabs(r) > 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(r);
    }
    default: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return static_cast<qint64>(std::nearbyint(d));
        return std::nullopt;
    }
    }
}

// The characters of `s` as the engine counts them: a surrogate pair is one
// character, and so is a lone surrogate (stored as U+FFFD).
qsizetype characterCount(QStringView s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return n;
}

} // namespace

QVariant coerceForField(const FieldDef &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    auto ranged = [&](qint64 lo, qint64 hi) -> QVariant {
        // An int in range is stored as it is: the common case of a decoded
        // byte or word skips the general conversion.
        if (value.typeId() == QMetaType::Int) {
            const int n = *static_cast<const int *>(value.constData());
            if (n >= lo && n <= hi)
                return value;
        }
        const auto n = wholeNumber(value);
        if (!n)
            refuse(3421, field, QStringLiteral("'%1' is not a number").arg(value.toString()));
        if (*n < lo || *n > hi)
            refuse(kOutOfRangeError, field, QStringLiteral("%1 is outside %2 to %3").arg(*n).arg(lo).arg(hi));
        return QVariant(static_cast<int>(*n));
    };
    switch (field.type) {
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return QVariant(-1);
            if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return QVariant(0);
        }
        const auto n = wholeNumber(value);
        if (!n)
            refuse(3421, field, QStringLiteral("'%1' is not a yes/no value").arg(value.toString()));
        return QVariant(*n != 0 ? -1 : 0);
    }
    case FieldType::Byte: return ranged(0, 255);
    case FieldType::Integer: return ranged(-32768, 32767);
    case FieldType::Long: return ranged(-2147483648LL, 2147483647LL);
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency: {
        bool ok = false;
        const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                              : value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            refuse(3421, field, QStringLiteral("'%1' is not a number").arg(value.toString()));
        return QVariant(d);
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().toString(Qt::ISODate));
        if (value.typeId() == QMetaType::QDate)
            return QVariant(value.toDate().toString(Qt::ISODate));
        return QVariant(value.toString());
    }
    case FieldType::Text: {
        const QString s = value.toString();
        const int limit = field.size > 0 ? field.size : 255;
        // The width counts characters as the column's CHECK does (the
        // engine's length()): a character outside the basic plane is one,
        // though it takes two UTF-16 units.
        if (s.size() > limit) {
            const qsizetype characters = characterCount(s);
            if (characters > limit)
                refuse(kTooLongError, field, QStringLiteral("%1 characters, at most %2").arg(characters).arg(limit));
        }
        return QVariant(s);
    }
    case FieldType::Memo:
        return QVariant(value.toString());
    }
    return value;
}

} // namespace dravin::db
