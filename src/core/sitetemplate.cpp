#include "core/sitetemplate.h"

#include "platform/db/database.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <mutex>
#include <optional>

namespace dravin::app {

namespace {

// The status of a file that tells another file, or the same one written
// since, from the one read: which file it is, its length and its time of
// change.  Taken with one stat call: the readers by declared columns ask
// for the template at every query they make.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> StampOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A template as read, with the status of the file it was read from.
struct ReadTemplate {
    FileStamp stamp;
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
        if (r.toInt(3) == 0)
            it->plainNames << r.toString(1);
    }
    return out;
}

} // namespace

QString SiteTemplatePath() { return QDir(system::dbFolder()).filePath(QStringLiteral("morvikplus.mdb")); }

std::shared_ptr<const TemplateSchema> ReadSiteTemplate(const QString &path)
{
    QString key = path.isEmpty() ? SiteTemplatePath() : path;
    if (QDir::isRelativePath(key))
        key = QFileInfo(key).absoluteFilePath();
    const std::optional<FileStamp> stamp = StampOf(key);
    if (!stamp)
        return nullptr;
    TemplateCache &c = cache();
    // The read is made under the lock: threads that ask at once wait for
    // the one reading instead of each reading the template.
    std::lock_guard guard(c.mutex);
    const auto it = c.byPath.constFind(key);
    if (it != c.byPath.constEnd() && it->stamp == *stamp)
        return it->schema;
    // Nothing is kept of a template that cannot be read: it may be read
    // later.
    c.byPath.remove(key);
    auto templ = db::Database::open(key, db::Database::OpenMode::ReadOnly);
    std::shared_ptr<const TemplateSchema> schema = ReadSchema(*templ);
    c.byPath.insert(key, ReadTemplate{*stamp, schema});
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
