#include "core/declaredcolumns.h"

#include "platform/system/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <mutex>

namespace dravin::app {

namespace {

// The template as last read: which file it was, and the columns of each
// table asked for so far, by table (lower case).
struct TemplateColumns {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QHash<QString, QStringList> columns;
};

std::mutex &columnsMutex()
{
    static std::mutex m;
    return m;
}

TemplateColumns &templateColumns()
{
    static TemplateColumns t;
    return t;
}

} // namespace

QStringList DeclaredColumns(const QString &table)
{
    const QFileInfo info(QDir(system::dbFolder()).filePath(QStringLiteral("morvikplus.mdb")));
    if (!info.isFile())
        return {};
    std::lock_guard guard(columnsMutex());
    TemplateColumns &t = templateColumns();
    if (t.path != info.absoluteFilePath() || t.size != info.size() || t.modified != info.lastModified()) {
        t = TemplateColumns{info.absoluteFilePath(), info.size(), info.lastModified(), {}};
    }
    const QString key = table.toLower();
    const auto it = t.columns.constFind(key);
    if (it != t.columns.constEnd())
        return *it;
    QStringList names;
    try {
        auto templ = db::Database::open(t.path, db::Database::OpenMode::ReadOnly);
        if (const auto def = templ->tableDef(table))
            for (const db::FieldDef &f : def->fields)
                names << f.name;
    } catch (const db::DbError &) {
        return {};   // not kept: a template that cannot be read now may be read later
    }
    t.columns.insert(key, names);
    return names;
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
