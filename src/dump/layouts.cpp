#include "dump/layouts.h"
#include "core/declaredcolumns.h"

namespace dravin::dump {

QVariant FieldAt(const db::Recordset &rs, int position)
{
    return position >= 0 && position < rs.fieldCount() ? rs.value(position) : QVariant();
}

QString Number(const QVariant &value)
{
    return value.isNull() ? QString() : NumberText(value);
}

QString NumberOr(const QVariant &value, const QString &unset)
{
    return IsUnset(value) ? unset : NumberText(value);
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
        return v.isNull() ? std::optional<StoredNumber>() : std::optional<StoredNumber>(StoredNumber(v));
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

QString MemberEntry(Frame &f, const QString &number, const QVariant &port, int tenant)
{
    const QString st = f.portField(port, tenant);
    return padLeft(number + QStringLiteral("(") + (st.isEmpty() ? f.none() : padLeft(st, 4)) + QStringLiteral(")"), 11);
}

QString ClockPiece(const QVariant &value)
{
    return IsUnset(value) ? Blanks(2) : TwoDigits(StoredNumber(value));
}

std::unique_ptr<db::Recordset> ProgramQuery(Frame &f, const QString &sql, const QVariantList &params)
{
    // The writers take the fields by position: each from the column of its name.
    return f.ctx.program.openRecordset(app::DeclaredColumnsIn(f.ctx.program, sql), params);
}

} // namespace dravin::dump
