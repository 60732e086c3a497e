#include "dump/layouts.h"

namespace dravin::dump {

QVariant FieldAt(const db::Recordset &rs, int position)
{
    return position >= 0 && position < rs.fieldCount() ? rs.value(position) : QVariant();
}

QString Number(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toInt());
}

QString NumberOr(const QVariant &value, const QString &unset)
{
    return IsUnset(value) ? unset : QString::number(value.toInt());
}

QString StationOrNone(Frame &f, const QVariant &port, int tenant)
{
    const QString st = f.portField(port, tenant);
    return st.isEmpty() ? f.none() : st;
}

QString PairLabel(Frame &f, const QString &first, const QString &second)
{
    QString label = QStringLiteral("(") + padRight(first, 4) + QStringLiteral(":");
    label += second.isEmpty() ? f.none() : padRight(second, 4);
    return label + QStringLiteral(") ");
}

QVector<PortPair> PairsByPort(db::Recordset &rs, const QVector<int> &order)
{
    QVector<PortPair> pairs;
    const int count = order.size();
    auto portAt = [&](int i) {
        rs.moveTo(order[i]);
        const QVariant v = rs.value(0);
        return v.isNull() ? std::optional<int>() : std::optional<int>(v.toInt());
    };
    for (int i = 0; i < count;) {
        const auto port = portAt(i);
        if (i + 1 < count && port) {
            const auto next = portAt(i + 1);
            if (next && *next == *port + 1) {
                pairs.append({order[i], order[i + 1]});
                i += 2;
                continue;
            }
        }
        pairs.append({order[i], -1});
        ++i;
    }
    return pairs;
}

QVector<int> RowsInPortOrder(Frame &f)
{
    QVector<int> all(f.rows.recordCount());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    return f.sortedBy(all, QStringLiteral("port_no"));
}

std::optional<int> GroupPortBase(int kind)
{
    if (kind >= 1 && kind <= 4)
        return 296;
    if (kind >= 5 && kind <= 8)
        return 928;
    if (kind >= 9 && kind <= 16)
        return 182;
    if (kind == 17 || kind == 18)
        return 32;
    if (kind >= 19 && kind <= 21)
        return 39;
    if (kind >= 30 && kind <= 33)
        return 672;
    if (kind >= 34 && kind <= 37)
        return 1512;
    if (kind == 38)
        return 148;
    return std::nullopt;
}

std::optional<int> GroupPortBase603(int kind)
{
    if (kind >= 1 && kind <= 4)
        return 326;
    if (kind >= 5 && kind <= 8)
        return 978;
    if (kind >= 9 && kind <= 16)
        return 202;
    if (kind == 17 || kind == 18)
        return 48;
    if (kind >= 19 && kind <= 21)
        return 49;
    if (kind >= 30 && kind <= 33)
        return 712;
    if (kind >= 34 && kind <= 37)
        return 1592;
    if (kind == 38)
        return 158;
    return std::nullopt;
}

QString MemberEntry(Frame &f, const QString &number, const QVariant &port, int tenant)
{
    const QString st = f.portField(port, tenant);
    return padLeft(number + QStringLiteral("(") + (st.isEmpty() ? f.none() : padLeft(st, 4)) + QStringLiteral(")"), 11);
}

QString ClockPiece(const QVariant &value)
{
    return IsUnset(value) ? Blanks(2) : TwoDigits(value.toInt());
}

std::unique_ptr<db::Recordset> ProgramQuery(Frame &f, const QString &sql, const QVariantList &params)
{
    return f.ctx.program.openRecordset(sql, params);
}

} // namespace dravin::dump
