#include "files/sitetables.h"

#include "files/sitefiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace dravin::files {

namespace {

const QString kFileInfo = QStringLiteral("file_info");
const QString kUse = QStringLiteral("use");
const QString kSystemId = QStringLiteral("system_id");
// The text column of the older forms of file_info with the system's name.
const QString kSystemName = QStringLiteral("system");

// The engine's type affinity of a declared type, by its rules in their
// order.
QLatin1String affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QLatin1String("integer");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QLatin1String("text");
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty())
        return QLatin1String("blob");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QLatin1String("real");
    return QLatin1String("numeric");
}

// The kind of value the database layer reads and writes for a declared
// type, with what bounds it: the range of a whole number (a byte, 16 or 32
// bits), the width of a text (the sheets show a text cut to the width its
// column declares, and refuse a longer one), a text of no width; a type it
// does not know it takes as a text of no width.
QString valueKindOf(const QString &declared)
{
    const std::optional<db::FieldDef> f = db::FieldDef::fromDeclared(QString(), declared);
    switch (f ? f->type : db::FieldType::Memo) {
    case db::FieldType::Boolean: return QStringLiteral("yes/no");
    case db::FieldType::Byte: return QStringLiteral("whole 0..255");
    case db::FieldType::Integer: return QStringLiteral("whole 16 bits");
    case db::FieldType::Long: return QStringLiteral("whole 32 bits");
    case db::FieldType::Single: return QStringLiteral("single");
    case db::FieldType::Double: return QStringLiteral("double");
    case db::FieldType::Currency: return QStringLiteral("currency");
    case db::FieldType::DateTime: return QStringLiteral("date");
    case db::FieldType::Text: return QStringLiteral("text of %1").arg(f->size);
    case db::FieldType::Memo: return QStringLiteral("text of no width");
    }
    return QStringLiteral("text of no width");
}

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
        ColumnShapes &columns = out.columns[table.toLower()];
        db::RowReader r(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, schema});
        while (r.next())
            columns.append({r.toString(0).toLower(), ColumnTypeOf(r.toString(1))});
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

QString ColumnTypeOf(const QString &declared)
{
    return affinityOf(declared) + u' ' + valueKindOf(declared);
}

QString FileInfoFormProblem(const TableColumns &file, const TableColumns &wanted)
{
    const auto it = file.constFind(kFileInfo);
    if (it == file.constEnd())
        return kFileInfo;
    QStringList names, current;
    for (const ColumnShape &c : *it)
        names << c.name;
    for (const ColumnShape &c : wanted.value(kFileInfo))
        current << c.name;
    // The readers tell the forms apart by the number of columns and take
    // the values they read as numbers or texts, whatever their columns'
    // types.  The current form is the template's, column for column.  The
    // form of ten columns has the system kind in its first column and the
    // version in the next two, and finds country, pass code and row in force
    // by name.  Any other number of columns gives the system kind by name.
    // Every other column of a form is one of the current form's, or the
    // system's name of the older forms: a column of another name, or the
    // current form with one of its columns left out, is none of them.
    const auto known = [&](const QString &name) { return current.contains(name) || name == kSystemName; };
    bool form = false;
    if (names.size() == 11) {
        form = names == current;
    } else if (names.size() == 10) {
        // Its first column holds the system kind, under a name the current
        // form gives no other column.
        form = (names[0] == kSystemId || !current.contains(names[0])) && names[1] == QLatin1String("version_major")
            && names[2] == QLatin1String("version_minor") && std::all_of(names.begin() + 1, names.end(), known)
            && names.contains(QLatin1String("country_id")) && names.contains(QLatin1String("passcode"))
            && names.contains(kUse);
    } else {
        form = std::all_of(names.begin(), names.end(), known) && names.contains(kSystemId);
    }
    return form ? QString() : kFileInfo;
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
