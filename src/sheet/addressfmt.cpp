#include "sheet/addressfmt.h"

#include "platform/settings/numeric.h"

#include <QStringList>

namespace dravin::sheet {

QString IpFieldsToText(const db::Recordset &rs, int first)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        const QVariant v = rs.value(first + i);
        if (v.isNull())
            return {};
        parts << QString::number(v.toLongLong());
    }
    return parts.join(u'.');
}

QString MacFieldsToText(const db::Recordset &rs, int first)
{
    QStringList parts;
    for (int i = 0; i < 6; ++i) {
        const QVariant v = rs.value(first + i);
        if (v.isNull())
            parts << QStringLiteral("FF");
        else
            parts << QStringLiteral("%1").arg(v.toLongLong(), 2, 16, QLatin1Char('0')).toUpper();
    }
    return parts.join(u':');
}

void IpTextToFields(db::Recordset &rs, int first, const QString &text)
{
    if (text.isEmpty()) {
        for (int i = 0; i < 4; ++i)
            rs.setValue(first + i, 0);
        return;
    }
    const QStringList parts = text.split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        rs.setValue(first + i, static_cast<qlonglong>(NumericValueRounded(parts[i], INT32_MIN, INT32_MAX)));
}

namespace {

int hexDigit(const QString &part, int index)
{
    if (index >= part.size())
        return 0;
    const QChar c = part[index];
    if (c >= u'1' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return 0;
}

} // namespace

void MacTextToFields(db::Recordset &rs, int first, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        for (int i = 0; i < 6; ++i)
            rs.setValue(first + i, 255);
        return;
    }
    const QStringList parts = text.split(u':');
    for (int i = 0; i < 6 && i < parts.size(); ++i)
        rs.setValue(first + i, 16 * hexDigit(parts[i], 0) + hexDigit(parts[i], 1));
}

} // namespace dravin::sheet
