#include "dump/dump8xx.h"

#include "core/portinfo.h"
#include "core/state.h"

namespace dravin::dump {

QString Num(const QVariant &value)
{
    return IsUnset(value) ? QString() : value.toString();
}

QString Num16(const QVariant &value)
{
    return IsNoPort(value) ? QString() : value.toString();
}

QString CodeText(Frame &f, const QVariant &value, int offset, int defaultText)
{
    return IsUnset(value) ? f.item(defaultText) : f.itemOf(value, offset);
}

int TwoByteNumber(const QVariant &high, const QVariant &low)
{
    const int h = high.isNull() ? 0 : high.toInt() & 0xFF;
    const int l = low.isNull() ? 0 : low.toInt() & 0xFF;
    return h * 256 + l;
}

QString DottedAddress(const db::Recordset &rows, int first)
{
    QStringList parts;
    for (int p = first; p < first + 4; ++p) {
        const QVariant v = rows.value(p);
        if (v.isNull())
            return {};
        parts << NumberText(v);
    }
    return parts.join(u'.');
}

QString HexBytes(const db::Recordset &rows, int first, int count)
{
    QString text;
    for (int p = first; p < first + count; ++p) {
        const QVariant v = rows.value(p);
        text += v.isNull() ? QStringLiteral("FF")
                           : QStringLiteral("%1").arg(v.toInt() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString MapStation(Frame &f, const QVariant &port)
{
    if (IsNoPort(port))
        return {};
    const DumpContext::StoredPort *stored = f.ctx.storedPort(StoredNumber(port));
    if (!stored || stored->tenant1.isNull())
        return {};
    return stored->tenant1.toString();
}

QString CabinetSlot(Frame &f, StoredNumber cabinet, StoredNumber slot, const QString &separator)
{
    return f.lang(227) + (cabinet + 1).text() + separator + f.lang(228) + TwoDigits(slot + 1);
}

QString CardName(Frame &f, const QVariant &cardId)
{
    if (IsUnset(cardId))
        return f.none();
    auto rs = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = ? AND card_id = ?"),
                                         {app::CardFamily(app::state().SystemKind), cardId.toLongLong()});
    if (rs->recordCount() == 0)
        return {};
    rs->moveFirst();
    return Trimmed(rs->value(1));
}

} // namespace dravin::dump
