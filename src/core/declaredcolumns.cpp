#include "core/declaredcolumns.h"

#include "core/sitetemplate.h"

#include <QRegularExpression>
#include <QSet>

namespace dravin::app {

QStringList DeclaredColumns(const QString &table)
{
    const std::shared_ptr<const TemplateSchema> templ = SiteTemplateSchema();
    if (!templ)
        return {};
    const auto it = templ->tables.constFind(table.toLower());
    if (it == templ->tables.constEnd())
        return {};
    // The columns a plain column list gives: a hidden or generated column
    // is never written by position.
    return it->plainNames;
}

namespace {

// The columns DeclaredSelect names, joined; empty for "*".
QString columnList(db::Database &file, const QString &table, MissingColumns missing)
{
    const QStringList declared = DeclaredColumns(table);
    const db::TableDef *def = declared.isEmpty() ? nullptr : file.cachedDef(table);
    if (!def)
        return {};
    // The engine matches names without regard to case (ASCII).
    QSet<QString> has;
    for (const db::FieldDef &f : def->fields)
        has.insert(f.name.toLower());
    // A table that lacks a declared column is of another shape than the
    // template's (a form the open refuses, or one a caller made of its own):
    // its columns are read as it holds them.
    QStringList columns;
    QSet<QString> named;
    for (const QString &name : declared) {
        if (!has.contains(name.toLower()))
            return {};
        columns << db::Database::quoteName(name);
        named.insert(name.toLower());
    }
    // The file's columns of its own follow the declared ones, in the file's
    // order: a reader that takes fields past the declared ones by position
    // reads them as it did, and no declared field moves.
    for (const db::FieldDef &f : def->fields)
        if (!named.contains(f.name.toLower()))
            columns << db::Database::quoteName(f.name);
    Q_UNUSED(missing);
    return columns.join(QStringLiteral(", "));
}

} // namespace

QString DeclaredSelect(db::Database &file, const QString &table, MissingColumns missing)
{
    const QString columns = columnList(file, table, missing);
    return QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns) + QStringLiteral(" FROM ")
           + db::Database::quoteName(table);
}

QString DeclaredColumnsIn(db::Database &file, const QString &sql, MissingColumns missing)
{
    static const QRegularExpression star(
        QStringLiteral("^\\s*SELECT\\s+(\\*)\\s+FROM\\s+(\\[[^\\]]+\\]|\"(?:[^\"]|\"\")+\"|[A-Za-z0-9_]+)(?=\\s|;|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = star.match(sql);
    if (!m.hasMatch())
        return sql;
    QString table = m.captured(2);
    if (table.startsWith(u'['))
        table = table.mid(1, table.size() - 2);
    else if (table.startsWith(u'"'))
        table = table.mid(1, table.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    const QString columns = columnList(file, table, missing);
    if (columns.isEmpty())
        return sql;
    QString out = sql;
    out.replace(m.capturedStart(1), 1, columns);
    return out;
}

} // namespace dravin::app
