#include "core/sitetemplate.h"

#include "platform/db/database.h"
#include "platform/system/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace dravin::app {

namespace {

// A template as read, with the status of the file it was read from.
struct ReadTemplate {
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const TemplateSchema> schema;
};

struct TemplateCache {
    std::mutex mutex;
    QHash<QString, ReadTemplate> byPath;   // by absolute path
};

TemplateCache &cache()
{
    static TemplateCache c;
    return c;
}

bool EnginesOwn(const QString &lowerName) { return lowerName.startsWith(QLatin1String("sqlite_")); }

// The whole schema of `db`: two statements, whatever the number of tables.
std::shared_ptr<TemplateSchema> ReadSchema(db::Database &db)
{
    auto out = std::make_shared<TemplateSchema>();
    {
        db::RowReader r(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                           "WHERE type IN ('table', 'index') AND sql IS NOT NULL"));
        while (r.next()) {
            const QString table = r.toString(2).toLower();
            if (EnginesOwn(table))
                continue;
            if (r.toString(0) == QLatin1String("table")) {
                TemplateTable &t = out->tables[table];
                t.name = r.toString(1);
                t.statement = r.toString(3);
            } else {
                out->indexes[table].insert(r.toString(3));
            }
        }
    }
    db::RowReader r(db, QStringLiteral("SELECT m.name, p.name, p.type, p.hidden "
                                       "FROM sqlite_master AS m JOIN pragma_table_xinfo(m.name) AS p "
                                       "WHERE m.type = 'table' ORDER BY m.name, p.cid"));
    while (r.next()) {
        const auto it = out->tables.find(r.toString(0).toLower());
        if (it == out->tables.end())
            continue;
        it->columns.append({r.toString(1), r.toString(2), r.toInt(3) != 0});
    }
    return out;
}

} // namespace

QString SiteTemplatePath() { return QDir(system::dbFolder()).filePath(QStringLiteral("morvikplus.mdb")); }

std::shared_ptr<const TemplateSchema> ReadSiteTemplate(const QString &path)
{
    const QFileInfo info(path.isEmpty() ? SiteTemplatePath() : path);
    if (!info.isFile())
        return nullptr;
    const QString key = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    TemplateCache &c = cache();
    // The read is made under the lock: threads that ask at once wait for
    // the one reading instead of each reading the template.
    std::lock_guard guard(c.mutex);
    const auto it = c.byPath.constFind(key);
    if (it != c.byPath.constEnd() && it->size == size && it->modified == modified)
        return it->schema;
    // Nothing is kept of a template that cannot be read: it may be read
    // later.
    c.byPath.remove(key);
    auto templ = db::Database::open(key, db::Database::OpenMode::ReadOnly);
    std::shared_ptr<const TemplateSchema> schema = ReadSchema(*templ);
    c.byPath.insert(key, ReadTemplate{size, modified, schema});
    return schema;
}

std::shared_ptr<const TemplateSchema> SiteTemplateSchema(const QString &path)
{
    try {
        return ReadSiteTemplate(path);
    } catch (const db::DbError &) {
        return nullptr;
    }
}

} // namespace dravin::app
