// Site files as the older releases made them, from the fixtures of each
// older schema version, for the tests of what File > Open makes of them.
#pragma once

#include "files/fileinfo.h"
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "platform/db/database.h"
#include "platform/db/dbtext.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravin::test {

// The older schema versions the fixtures give.
inline constexpr int kOlderVersions[] = {210, 300, 301, 302, 303, 304, 305, 306, 307};

// The tables of the current form as data/ declares them, each with the rows
// every release's template gives it: what a site file of the current
// version holds, read once.  Never this build's template file, which may
// hold tables of the build's own.
inline const QVector<db::TextTable> &CurrentFormTables()
{
    static const QVector<db::TextTable> tables = db::parseDbtFolder(sourceDir() + QStringLiteral("/data/template"));
    return tables;
}

// The tables a site file of `version` holds, as that version's form gives
// them: those its fixture declares (the tables the version-up reads or
// changes, file_info among them) as the fixture declares them, and every
// other table of the current form as data/ declares it, but for the
// tables the version-up makes that the version did not have.  The current
// version: the current form alone.
inline QVector<db::TextTable> TablesOfVersion(int version)
{
    if (version >= files::kCurrentSchemaVersion)
        return CurrentFormTables();
    QVector<db::TextTable> fixture =
        db::parseDbtFile(sourceDir() + QStringLiteral("/tests/files/fixtures/schema_v%1.dbt").arg(version));
    QSet<QString> declared;
    for (const db::TextTable &t : fixture)
        declared.insert(t.def.name.toLower());
    QVector<db::TextTable> out;
    for (const db::TextTable &t : CurrentFormTables()) {
        const QString name = t.def.name.toLower();
        if (declared.contains(name))
            continue;
        if (QStringList{"8362", "890", "864", "763", "844", "764", "8391", "863", "8411", "8051"}.contains(name))
            continue;
        out.append(t);
    }
    out.append(fixture);
    return out;
}

// The rows of file_info in an older site file: the site's own row alone,
// or every row the release's template gave, in its order (the site's row,
// the one in force, after another system's).
enum class FileInfoRows { SiteRowAlone, AsTheReleaseWrote };

// A site file of `version` as its release wrote it, at `path` (replaced):
// made from the tables of that version's form (TablesOfVersion), with the
// site's own row (system kind 38, pass code "ab12") in file_info of an
// older version as `rows` says, and that row stamped for country 1 among
// the rows of every system in a current one (as File > New leaves them).
// Each version's file is made once in a run and copied after.  Empty when
// it cannot be made.
inline QString MakeSiteFileOfVersion(const QString &path, int version,
                                     FileInfoRows rows = FileInfoRows::SiteRowAlone)
{
    static QTemporaryDir made;
    static QHash<int, QString> madeOf;
    const bool everyRow = rows == FileInfoRows::AsTheReleaseWrote && version < files::kCurrentSchemaVersion;
    QString &first = madeOf[everyRow ? -version : version];
    if (first.isEmpty() || !QFileInfo::exists(first)) {
        const QString at = made.filePath(QStringLiteral("site%1%2.qzd").arg(version).arg(everyRow ? "rows" : ""));
        QFile::remove(at);
        {
            auto site = db::Database::create(at);
            db::Transaction trans(*site);
            db::loadTextTables(*site, TablesOfVersion(version));
            if (version >= files::kCurrentSchemaVersion) {
                if (!files::StampFileInfo(*site, 38, 1, QStringLiteral("United Kingdom"), QStringLiteral("ab12")))
                    return {};
            } else {
                if (!everyRow)
                    site->execute(QStringLiteral("DELETE FROM file_info WHERE System_id IS NOT 38"));
                site->execute(QStringLiteral("UPDATE file_info SET passcode = 'ab12' WHERE System_id = 38"));
            }
            trans.commit();
        }
        first = at;
    }
    QFile::remove(path);
    if (!QFile::copy(first, path))
        return {};
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A site file's form as a release wrote it: its version and the rows of
// its file_info.
struct ReleaseForm {
    int version;
    FileInfoRows rows;
};

// Every version's form with the site's row alone in file_info, the current
// one first and the oldest last, and each older version whose template
// gave file_info more rows than the site's with every row as it gave them.
inline std::vector<ReleaseForm> EveryReleaseForm()
{
    std::vector<ReleaseForm> forms{{files::kCurrentSchemaVersion, FileInfoRows::SiteRowAlone}};
    for (const int version : kOlderVersions)
        if (version != 210)
            forms.push_back({version, FileInfoRows::SiteRowAlone});
    forms.push_back({210, FileInfoRows::SiteRowAlone});
    for (const int version : kOlderVersions)
        if (version != 210)
            forms.push_back({version, FileInfoRows::AsTheReleaseWrote});
    return forms;
}

// A test's name for a form: "v302", or "v302_every_row".
inline std::string ReleaseFormName(const ::testing::TestParamInfo<ReleaseForm> &info)
{
    return "v" + std::to_string(info.param.version)
        + (info.param.rows == FileInfoRows::AsTheReleaseWrote ? "_every_row" : "");
}

// A site file of a current version as a release writes it (the current
// form, not this build's template), named `name` in `folder`.
inline QString MakeCurrentSiteFile(const QString &folder, const QString &name = QStringLiteral("site.qzd"))
{
    return MakeSiteFileOfVersion(QDir(folder).filePath(name), files::kCurrentSchemaVersion);
}

// A site file of an older version as that release made it
// (MakeSiteFileOfVersion), named for its version in `folder`.
inline QString MakeOlderSiteFile(const QString &folder, int version, FileInfoRows rows = FileInfoRows::SiteRowAlone)
{
    return MakeSiteFileOfVersion(QDir(folder).filePath(QStringLiteral("site%1.qzd").arg(version)), version, rows);
}

// The same; the template's path, which callers gave when older files were
// copies of the template, is not read.
inline QString MakeOlderSiteFile(const QString &folder, const QString & /*templatePath*/, int version)
{
    return MakeOlderSiteFile(folder, version);
}

// Leaves column `column` out of `table` of the file, keeping the rows, as
// another program that dropped it would.  A key without one of its columns
// would no longer tell the rows apart: the table then has no key.
inline void LeaveColumnOut(db::Database &file, const QString &table, int column)
{
    RebuildTable(file, table, [&](db::TableDef &t) {
        if (t.primaryKey.contains(t.fields[column].name, Qt::CaseInsensitive))
            t.primaryKey.clear();
        t.fields.removeAt(column);
    });
}

// A site file of the oldest form (before the first version-up step) as its
// release made it: that of version 2.10, with every table the steps rebuild
// cut to the columns that form held of it.
inline QString MakeOldestSiteFile(const QString &folder, const QString &templatePath)
{
    const QString path = MakeOlderSiteFile(folder, templatePath, 210);
    if (path.isEmpty())
        return {};
    const QHash<QString, files::versionup::TableForm> forms = files::versionup::FormsOfVersion(210);
    auto site = db::Database::open(path);
    for (auto it = forms.begin(); it != forms.end(); ++it) {
        const int width = it.value().width;
        const std::optional<db::TableDef> def = site->tableDef(it.key());
        if (width > 0 && def && def->fields.size() > width)
            RebuildTable(*site, it.key(), [width](db::TableDef &t) { t.fields.resize(width); });
    }
    return path;
}

} // namespace dravin::test
