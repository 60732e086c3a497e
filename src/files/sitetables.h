// The tables of a site file against the tables this tool reads and writes.
// Every sheet, save, dump and transfer takes a program table's columns by
// position and writes them by name: a file whose table lacks a column, has
// one more, or holds them in another order is read wrongly or written past
// its rows.  So a file is opened only when each table the template declares
// is there with the template's columns (names, in order), and file_info is
// in one of the forms the tool's releases wrote.
#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace dravin::files {

// The column names of every table of a schema, by table; names in lower
// case (the engine matches them without regard to case).
using TableColumns = QHash<QString, QStringList>;

// The tables of a schema: their columns, and the statements that made them.
struct SchemaTables {
    QHash<QString, QString> statements;   // CREATE TABLE text, by table (lower case)
    TableColumns columns;
};

// The tables of `schema` ("main", or the name a database is attached under)
// on `db`.  A table made by the same statement as a table of `like` has its
// columns, and only the others are asked for theirs: a file made from the
// template reads its columns from one query.  Throws db::DbError.
SchemaTables ReadSchemaTables(db::Database &db, const QString &schema = QStringLiteral("main"),
                              const SchemaTables *like = nullptr);

// The tables of the template at `templatePath` (TemplatePath() when empty),
// read once while the template stays the same file; nullopt when it cannot
// be read.
std::optional<SchemaTables> TemplateTables(const QString &templatePath = QString());

// The first table of `file` that is not as `wanted` (the template's tables)
// declares it: a program table that is missing or has other columns, or a
// file_info that is in none of the forms of file_info.  Empty when every
// table is as it should be.  The name of the table is the answer (the
// detail of SiteFileProblem::TablesUnlike).
QString TableUnlikeTemplate(const TableColumns &file, const TableColumns &wanted);

// Only file_info, as TableUnlikeTemplate checks it: empty when it is in one
// of its forms, else "file_info".
QString FileInfoFormProblem(const TableColumns &file, const TableColumns &wanted);

} // namespace dravin::files
