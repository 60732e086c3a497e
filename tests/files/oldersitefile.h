// Site files as the older releases made them, from the fixtures of each
// older schema version, for the tests of what File > Open makes of them.
#pragma once

#include "files/versionup_internal.h"
#include "platform/db/database.h"
#include "platform/db/dbtext.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace dravin::test {

// The older schema versions the fixtures give.
inline constexpr int kOlderVersions[] = {210, 300, 301, 302, 303, 304, 305, 306, 307};

// A site file of an older version as that release made it: a copy of the
// template `templatePath`, with the tables the version-up reads or changes
// as the fixture of the version declares them, without the tables the
// version-up makes that the fixture lacks, and with the site's own row
// (pass code "ab12") alone in file_info.  Empty when the copy fails.
inline QString MakeOlderSiteFile(const QString &folder, const QString &templatePath, int version)
{
    const QString path = QDir(folder).filePath(QStringLiteral("site%1.qzd").arg(version));
    QFile::remove(path);
    if (!QFile::copy(templatePath, path))
        return {};
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QVector<db::TextTable> fixture =
        db::parseDbtFile(sourceDir() + QStringLiteral("/tests/files/fixtures/schema_v%1.dbt").arg(version));
    auto site = db::Database::open(path);
    db::Transaction trans(*site);
    QStringList declared;
    for (const db::TextTable &t : fixture) {
        declared << t.def.name;
        if (site->tableExists(t.def.name))
            site->dropTable(t.def.name);
    }
    for (const char *made : {"8362", "890", "864", "763", "844", "764", "8391", "863", "8411", "8051"})
        if (!declared.contains(QLatin1String(made)))
            site->dropTable(QLatin1String(made));
    db::loadTextTables(*site, fixture);
    site->execute(QStringLiteral("DELETE FROM file_info WHERE System_id IS NOT 38"));
    site->execute(QStringLiteral("UPDATE file_info SET passcode = 'ab12'"));
    trans.commit();
    return path;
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
