// A site for the benchmarks: copies of the built layout, language and
// template databases in a temporary folder, opened as the tool's current
// databases for one system kind, and let go again at the end.
#pragma once

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/db/safety.h"
#include "platform/dialogs/scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include "benchstats.h"
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace dravin::bench {

// A plain SQLite connection of its own to a file, for the floors: the same
// work without the tool's database layer.  It waits up to 2 s for a lock
// the tool's connection holds.
class RawDb {
public:
    explicit RawDb(const QString &path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path.toStdString());
        }
        sqlite3_busy_timeout(db_, 2000);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    operator sqlite3 *() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
};

// A value that fits a field of each type, different from row to row; a key
// column takes the row number so that every row has a key of its own.
inline QVariant SampleValue(const db::FieldDef &f, int row, int column, bool key)
{
    switch (f.type) {
    case db::FieldType::Boolean: return (row + column) % 2 ? -1 : 0;
    case db::FieldType::Byte: return key ? row % 256 : (row * 7 + column) % 250;
    case db::FieldType::Integer: return key ? row : (row * 3 + column) % 30000;
    case db::FieldType::Long: return row * 11 + column;
    case db::FieldType::Single:
    case db::FieldType::Double:
    case db::FieldType::Currency: return row + column / 4.0;
    case db::FieldType::DateTime: return QStringLiteral("2020-01-02T03:04:05");
    case db::FieldType::Text: return QStringLiteral("v%1c%2").arg(row).arg(column).left(f.size > 0 ? f.size : 255);
    case db::FieldType::Memo: return QStringLiteral("note %1").arg(row);
    }
    return QVariant();
}

// Takes the layout and text databases in `folder` (a BenchSite's) as the
// tool's current ones for one system kind, opened as the tool opens them.
inline void OpenSiteDatabases(const QDir &folder, int16_t systemKind = 38)
{
    dialogs::install(std::make_unique<dialogs::ScriptedDialogs>());
    app::State &st = app::state();
    st.SystemKind = systemKind;
    st.DbVersion = 375;
    st.CountryCode = 0;
    st.SheetInfoDb = db::Database::open(folder.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
    st.LangDb = db::Database::open(folder.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
    db::KeepReadLock(*st.SheetInfoDb);
    db::KeepReadLock(*st.LangDb);
    st.LangRecordset = st.LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
}

// Lets go of the databases OpenSiteDatabases took and of any program
// database, and of the scripted dialogs.
inline void CloseSiteDatabases()
{
    app::State &st = app::state();
    st.LangRecordset.reset();
    st.ProgramDb.reset();
    st.LangDb.reset();
    st.SheetInfoDb.reset();
    dialogs::install(nullptr);
}

struct BenchSite {
    QTemporaryDir dir;

    explicit BenchSite(int16_t systemKind = 38)
    {
        const QDir built(QStringLiteral(DRAVIN_DB_DIR));
        for (const char *name : {"SheetInfo.mdb", "LangTable.mdb", "morvikplus.mdb"})
            QFile::copy(built.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name)));
        OpenSiteDatabases(QDir(dir.path()), systemKind);
        app::state().ProgramDb = db::Database::open(programPath());
    }
    ~BenchSite() { CloseSiteDatabases(); }
    BenchSite(const BenchSite &) = delete;
    BenchSite &operator=(const BenchSite &) = delete;

    QString programPath() const { return dir.filePath(QStringLiteral("morvikplus.mdb")); }
};

} // namespace dravin::bench
