// The diffable text form of the databases that come with the tool (".dbt"
// files under data/, described in data/README.md): table declarations with
// typed columns and their rows.  The build turns a folder of them into a
// database; tests load the same declarations into their fixtures.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVector>

namespace dravin::db {

struct TextTable {
    TableDef def;
    bool append = false;           // "append NAME": rows for a table declared earlier
    QVector<QVariantList> rows;    // raw values: QString, or Null
    QVector<int> rowLines;         // source line of each row
    QString file;
};

// Parses one .dbt file; throws DbError naming file and line on a syntax error.
QVector<TextTable> parseDbtFile(const QString &path);
// Every .dbt file of a folder, in file-name order.
QVector<TextTable> parseDbtFolder(const QString &folder);

// Creates the declared tables in `db` and adds their rows, all in one
// transaction; a row whose value does not fit its column is an error naming
// the file and line.  `onlyTables` (when not empty) limits it to those names.
void loadTextTables(Database &db, const QVector<TextTable> &tables, const QStringList &onlyTables = {});

// Writes a whole database from a folder of .dbt files: built in a temporary
// file beside `outPath` and renamed into place only when complete.
void buildDatabase(const QString &outPath, const QString &folder);

} // namespace dravin::db
