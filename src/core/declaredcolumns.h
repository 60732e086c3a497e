// The columns of a program table as the site template declares them, and
// the query that reads a site file's table in that order.  A reader that
// takes a table's columns by position (the upload's encoder, the dump, the
// savers' keyed tables) reads through it, so that a file whose table holds
// a column of another program's own among the template's, or holds them in
// another order, still gives each field from the column of its name.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace dravin::app {

// The names of the columns the template (DB_12/morvikplus.mdb) declares for
// `table`, in its order; empty when the template has no such table or
// cannot be read.  The template is read once while it stays the same file.
QStringList DeclaredColumns(const QString &table);

// How a column the template declares and `file`'s table lacks is read.  A
// table that lacks one is of another shape (a form the open refuses, or one
// a caller made of its own) and is read as it holds its columns, whichever
// is asked for.
enum class MissingColumns {
    Null,   // a reader
    Left,   // a row set that writes
};

// "SELECT <columns> FROM <table>": the template's columns of `table`, by
// name, in the template's order, when `file`'s table has each of them (and
// maybe others of its own).  "SELECT * FROM <table>" when the template does
// not declare the table, the file has no such table or its table lacks a
// declared column.  Throws db::DbError when the file cannot be read.
QString DeclaredSelect(db::Database &file, const QString &table, MissingColumns missing = MissingColumns::Null);

// `sql` with the columns of a "SELECT * FROM <table> ..." (the table named
// bare, in brackets or in double quotes) named as DeclaredSelect names them;
// any other text as it is.  For a reader whose query text is given it.
QString DeclaredColumnsIn(db::Database &file, const QString &sql, MissingColumns missing = MissingColumns::Null);

} // namespace dravin::app
