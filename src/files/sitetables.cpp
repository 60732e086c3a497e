#include "files/sitetables.h"

#include "files/sitefiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace dravin::files {

namespace {

const QString kFileInfo = QStringLiteral("file_info");

// The template's tables as last read, and the file they were read from.
struct TemplateRead {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    SchemaTables tables;
};

std::mutex &templateMutex()
{
    static std::mutex m;
    return m;
}

TemplateRead &lastTemplate()
{
    static TemplateRead read;
    return read;
}

} // namespace

SchemaTables ReadSchemaTables(db::Database &db, const QString &schema, const SchemaTables *like)
{
    SchemaTables out;
    QStringList unknown;
    {
        db::RowReader r(db, QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'table'")
                                .arg(db::Database::quoteName(schema)));
        while (r.next()) {
            const QString table = r.toString(0).toLower();
            if (table.startsWith(QLatin1String("sqlite_")))
                continue;
            const QString statement = r.toString(1);
            out.statements.insert(table, statement);
            if (like && like->statements.value(table) == statement && like->columns.contains(table))
                out.columns.insert(table, like->columns.value(table));
            else
                unknown << r.toString(0);
        }
    }
    for (const QString &table : unknown) {
        QStringList &columns = out.columns[table.toLower()];
        db::RowReader r(db, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, schema});
        while (r.next())
            columns << r.toString(0).toLower();
    }
    return out;
}

std::optional<SchemaTables> TemplateTables(const QString &templatePath)
{
    const QString path = templatePath.isEmpty() ? TemplatePath() : templatePath;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    std::lock_guard guard(templateMutex());
    TemplateRead &last = lastTemplate();
    if (last.path == info.absoluteFilePath() && last.size == info.size() && last.modified == info.lastModified())
        return last.tables;
    try {
        auto db = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        TemplateRead read{info.absoluteFilePath(), info.size(), info.lastModified(), ReadSchemaTables(*db)};
        last = std::move(read);
        return last.tables;
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

QString FileInfoFormProblem(const TableColumns &file, const TableColumns &wanted)
{
    const auto it = file.constFind(kFileInfo);
    if (it == file.constEnd())
        return kFileInfo;
    const QStringList &columns = *it;
    // The current form is the template's, column for column.  The form of
    // ten columns finds its row in force by "use"; the older forms have no
    // row in force (their first row counts) and give the system kind by
    // name.  A table with a row in force and another count of columns is
    // none of them, whatever its rows say.
    const bool hasUse = columns.contains(QLatin1String("use"));
    bool known = false;
    if (columns.size() == 11)
        known = columns == wanted.value(kFileInfo);
    else if (columns.size() == 10)
        known = hasUse;
    else
        known = !hasUse && columns.contains(QLatin1String("system_id"));
    return known ? QString() : kFileInfo;
}

QString TableUnlikeTemplate(const TableColumns &file, const TableColumns &wanted)
{
    if (const QString problem = FileInfoFormProblem(file, wanted); !problem.isEmpty())
        return problem;
    QStringList tables = wanted.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        if (table == kFileInfo)
            continue;
        const auto it = file.constFind(table);
        if (it == file.constEnd() || *it != wanted.value(table))
            return table;
    }
    return {};
}

} // namespace dravin::files
