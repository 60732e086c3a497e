#include "dump/dump7xx.h"
#include "core/declaredcolumns.h"

namespace dravin::dump::x7 {

std::unique_ptr<db::Recordset> Query(Frame &f, const QString &sql, const QVariantList &params)
{
    // The writers take the fields by position: each from the column of its name.
    auto rs = f.ctx.program.openRecordset(app::DeclaredColumnsIn(f.ctx.program, sql), params);
    if (rs->recordCount() > 0)
        rs->moveFirst();
    return rs;
}

std::unique_ptr<db::Recordset> TenantRows(Frame &f, int table, int tenant, const QString &order)
{
    return Query(f,
                 QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ? ORDER BY %2")
                     .arg(db::Database::quoteName(QString::number(table)), order),
                 {tenant});
}

QString ClosedHeading(Frame &f, int tenant)
{
    return QStringLiteral("(") + f.lang(8000) + QString::number(tenant + 1) + QStringLiteral(")");
}

QString Number(const QVariant &v)
{
    return IsUnset(v) ? QString() : NumberText(v);
}

QString PlusOne(const QVariant &v)
{
    return IsUnset(v) ? QString() : NumberPlusOne(v);
}

QString Numbered(StoredNumber n, int width)
{
    return QStringLiteral("(") + padLeft(n.text(), width) + QStringLiteral(") ");
}

QString StationOr(Frame &f, const QVariant &port, const QString &none, int tenant)
{
    const QString st = f.portField(port, tenant);
    return st.isEmpty() ? none : st;
}

EntryLine::EntryLine(Frame &f, int perLine)
    : lines_([&f](const QString &text) { f.line(text); }), perLine_(perLine)
{
    lines_.begin(perLine_);
}

void EntryLine::restart()
{
    lines_.writeRestIfNotBlank();
    lines_.begin(perLine_);
}

} // namespace dravin::dump::x7
