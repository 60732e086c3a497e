#include "support/testsupport.h"

#include "files/sitetables.h"
#include "platform/db/dbtext.h"
#include "platform/settings/settings.h"
#include "platform/system/paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <sqlite3.h>

#include <algorithm>

namespace dravin::test {

namespace {
QTemporaryDir &runDir()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void IsolateSettings()
{
    settings::setFilePath(runDir().filePath(QStringLiteral("settings.ini")));
    // The toolkit's own settings (what its file dialog keeps of its columns
    // and places) stay in the run's folder too.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, runDir().path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, runDir().path());
    qputenv("DRAVIN_LOCK", runDir().filePath(QStringLiteral("dravin.lock")).toLocal8Bit());
}

ScopedSettingsFile::ScopedSettingsFile() : previous_(settings::filePath())
{
    settings::setFilePath(dir_.filePath(QStringLiteral("settings.ini")));
}

ScopedSettingsFile::~ScopedSettingsFile() { settings::setFilePath(previous_); }

QString ScopedSettingsFile::path() const { return dir_.filePath(QStringLiteral("settings.ini")); }

QString sourceDir() { return QStringLiteral(DRAVIN_SOURCE_DIR); }
QString builtDbDir() { return QStringLiteral(DRAVIN_DB_DIR); }
QString dataDir() { return sourceDir() + QStringLiteral("/data"); }

ScopedProgramFolder::ScopedProgramFolder()
{
    QDir(dir_.path()).mkpath(QStringLiteral("DB_12"));
    for (const QString &name : {QStringLiteral("SheetInfo.mdb"), QStringLiteral("LangTable.mdb"),
                                QStringLiteral("morvikplus.mdb")})
        QFile::copy(QDir(builtDbDir()).filePath(name), QDir(dbDir()).filePath(name));
    system::setProgramFolder(dir_.path());
}

ScopedProgramFolder::~ScopedProgramFolder() { system::setProgramFolder(QString()); }

QString ScopedProgramFolder::dbDir() const { return QDir(dir_.path()).filePath(QStringLiteral("DB_12")); }

bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QVector<QStringList> RowsOf(const spreadsheet::CellBlock &cells)
{
    QVector<QStringList> rows;
    for (int r = 0; r < cells.rows(); ++r)
        rows << cells.row(r);
    return rows;
}

void LoadDbtText(db::Database &db, const QString &dbtText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.dbt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw db::DbError(3051, QStringLiteral("Cannot write %1").arg(path));
    f.write(dbtText.toUtf8());
    f.close();
    db::loadTextTables(db, db::parseDbtFile(path));
}

void RebuildTable(db::Database &db, const QString &table, const std::function<void(db::TableDef &)> &change)
{
    const auto old = db.tableDef(table);
    if (!old)
        throw db::DbError(3078, QStringLiteral("no table %1").arg(table));
    db::TableDef def = *old;
    change(def);
    QStringList names;
    for (const db::FieldDef &f : def.fields)
        names << f.name;
    const auto known = [&names](const QString &name) { return names.contains(name, Qt::CaseInsensitive); };
    def.primaryKey.removeIf([&](const QString &k) { return !known(k); });
    def.indexes.removeIf([&](const QStringList &index) { return !std::all_of(index.begin(), index.end(), known); });
    QStringList common;
    for (const db::FieldDef &f : old->fields)
        if (known(f.name))
            common << db::Database::quoteName(f.name);
    const QString q = db::Database::quoteName(table);
    db.execute(QStringLiteral("CREATE TEMP TABLE rebuilt_rows AS SELECT * FROM %1").arg(q));
    db.dropTable(table);
    db.createTable(def);
    if (!common.isEmpty())
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM temp.rebuilt_rows").arg(q, common.join(u',')));
    db.execute(QStringLiteral("DROP TABLE temp.rebuilt_rows"));
}

QStringList StatementParts(const QString &create)
{
    const qsizetype open = create.indexOf(u'(');
    QStringList parts;
    QString part;
    int depth = 0;
    QChar quote;
    for (const QChar c : QStringView(create).mid(open + 1, create.lastIndexOf(u')') - open - 1)) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'' || c == u'[' || c == u'`') {
            quote = c == u'[' ? QChar(u']') : c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << part.trimmed();
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part.trimmed();
    return parts;
}

void RedeclareColumns(db::Database &db, const QString &table, const QHash<QString, QString> &types)
{
    const QString create =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).toString();
    const qsizetype open = create.indexOf(u'(');
    if (open < 0 || !create.endsWith(u')'))
        throw db::DbError(3078, QStringLiteral("no table %1").arg(table));
    QStringList parts = StatementParts(create);
    for (QString &p : parts) {
        // The part's first word, without its quotes, names its column.
        QString first = p.section(u' ', 0, 0);
        if (first.size() > 1 && QStringLiteral("\"'[`").contains(first.front()))
            first = first.mid(1, first.size() - 2);
        for (auto it = types.begin(); it != types.end(); ++it)
            if (first.compare(it.key(), Qt::CaseInsensitive) == 0)
                p = (db::Database::quoteName(it.key()) + u' ' + it.value()).trimmed();
    }
    QStringList indexes;
    {
        db::RowReader r(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                           "AND sql IS NOT NULL"), {table});
        while (r.next())
            indexes << r.toString(0);
    }
    // The rows wait in a temporary table: a rename would make the engine
    // read the whole schema again.
    const QString q = db::Database::quoteName(table);
    db.execute(QStringLiteral("CREATE TEMP TABLE redeclared_rows AS SELECT * FROM %1").arg(q));
    db.dropTable(table);
    db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(q, parts.join(QLatin1String(", "))));
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM temp.redeclared_rows").arg(q));
    db.execute(QStringLiteral("DROP TABLE temp.redeclared_rows"));
    for (const QString &index : indexes)
        db.execute(index);
}

StatementTrace::StatementTrace(db::Database &db) : handle_(db.handle())
{
    sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementTrace::seen, this);
}

StatementTrace::~StatementTrace() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }

int StatementTrace::seen(unsigned, void *self, void *statement, void *)
{
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    static_cast<StatementTrace *>(self)->runs_[QString::fromUtf8(sql ? sql : "")]++;
    return 0;
}

QString TableUnlikeTheTemplate(db::Database &file, const QString &templatePath)
{
    const std::optional<files::SchemaTables> wanted = files::TemplateTables(templatePath);
    if (!wanted)
        return QStringLiteral("(no template)");
    return files::TableUnlikeTemplate(files::ReadSchemaTables(file, QStringLiteral("main"), &*wanted).columns,
                                      wanted->columns);
}

QString TableUnlikeTheTemplate(const QString &path, const QString &templatePath)
{
    auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    return TableUnlikeTheTemplate(*file, templatePath);
}

} // namespace dravin::test
