// The tables of a site file against the tables this tool reads and writes.
// Every sheet, save, dump and transfer takes a program table's columns by
// position and writes them by name, and compares and stores their values
// as their declared types make the engine and the database layer do: a
// file whose table lacks a column, has one more, holds them in another
// order or declares one of another type is read wrongly, written past its
// rows, or has rows matched by text where the tool compares numbers.  The
// width a column declares is read too: a text is shown cut to it and a
// longer one refused, a whole number outside its range refused.  So a file
// is opened only when each table the template declares is there with the
// template's columns (names in order, each of the template's type and
// width; another name of the same type, such as VARCHAR(4) for TEXT(4), is
// the same column), and
// file_info is in one of the forms the tool's releases wrote (its readers
// take its values as numbers or texts, whatever their columns' types).  A
// file of an older version is checked against the forms of its version
// before the version-up converts it (versionup_internal.h), and against the
// template after.
#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace dravin::files {

// A column as the tool takes it: its name in lower case (the engine matches
// names without regard to case) and the type its declaration gives, as the
// engine compares and stores its values (the type affinity) and as the
// database layer reads and writes them (ColumnTypeOf).
struct ColumnShape {
    QString name;
    QString type;
    bool operator==(const ColumnShape &) const = default;
};
using ColumnShapes = QVector<ColumnShape>;

// The columns of every table of a schema, by table (lower case).
using TableColumns = QHash<QString, ColumnShapes>;

// The type of a column declared `declared`: the engine's type affinity of the
// declaration (INTEGER, TEXT, BLOB, REAL or NUMERIC, by the engine's rules),
// and the kind of value the database layer makes of it with its bounds
// (a whole number of 8, 16 or 32 bits, a text of its declared width or of
// none, yes/no, ...).
QString ColumnTypeOf(const QString &declared);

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
// declares it: a program table that is missing or has other columns or
// column types, or a file_info that is in none of the forms of file_info.
// Empty when every table is as it should be.  The name of the table is the
// answer (the detail of SiteFileProblem::TablesUnlike).
QString TableUnlikeTemplate(const TableColumns &file, const TableColumns &wanted);

// Only file_info, as TableUnlikeTemplate checks it: empty when it is in one
// of its forms, else "file_info".  The forms: the current one (the
// template's columns); ten columns, the system kind in the first and the
// version in the next two, with country_id, passcode and use; any other
// number of columns with System_id.  Every other column is one of the
// current form's, or the column System of the older forms.
QString FileInfoFormProblem(const TableColumns &file, const TableColumns &wanted);

// The first table of `file` (its schema `schema`) that the template
// (TemplatePath()) also declares and whose rules differ from the
// template's where they could change what is stored or refused: its key
// (another one, or none where the template has one; an older form whose
// table lacks a column of the template's key holds a key of the template's
// key columns, so no two of its rows share one key of the template), a
// UNIQUE constraint or index, NOT NULL, a default, a collation, a CHECK
// or a reference of its own, or rows kept without row numbers (a column
// without NOT NULL, a default, its collation or the CHECK the template
// declares is let in: the database layer checks each value it writes).  A CHECK
// the database layer itself declares for a column's type is the tool's
// own.  A plain index changes neither and is let in.  Empty when every
// table is as it should be, or there is no template to compare with.
// Throws db::DbError.
QString TableRulesUnlikeTemplate(db::Database &file, const QString &schema = QStringLiteral("main"));

// What makes a table's rules unlike the template's: a column whose values
// the engine fills in itself (a generated or hidden one), an index that
// could refuse or change what is stored (on an expression, on some rows
// only, or UNIQUE where the template's table has no such rule), a CHECK of
// its own, or another rule (a key, NOT NULL, a default, a collation, a
// reference, rows kept without row numbers, a virtual table); or columns
// that differ with the rules (of names the template's table lacks, out of
// its order, or without a column of its key and a key of their own).
enum class RuleDifference { None, Column, Index, Check, Other, Columns };
struct TableRuleDifference {
    QString table;   // empty when every table is as it should be
    RuleDifference kind = RuleDifference::None;
    QString what;    // the column, the index (its name, or a UNIQUE rule's columns) or the CHECK
};
// TableRulesUnlikeTemplate with what differs.  Throws db::DbError.
TableRuleDifference TableRuleDifferenceOf(db::Database &file, const QString &schema = QStringLiteral("main"));

// The view or trigger `file` carries, as "<table>: <object>" (for a view,
// the first table of the file its statement reads, or the view alone);
// empty when it carries none.  Throws db::DbError.
QString SqlOfItsOwn(db::Database &file);

} // namespace dravin::files
