// The kinds of change another program may make to a site file's table,
// shared by the tests of the one way a site file is taken into use: File >
// Open, the transfer's file and the conversion's source (test_files), and
// the on-line transfer's download and upload (test_link).
#pragma once

#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "platform/db/database.h"
#include "support/shares.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace dravin::test {

// A change another program makes to a file; `refused` is what a refusal
// names (a table, or "<table>: <object>"), empty for a change that opens.
struct Change {
    const char *kind;
    QString refused;
    std::function<void(db::Database &)> make;
    // A table a file of its version may lack (the version-up makes it):
    // taken or refused naming the table.
    bool mayOpen = false;
};

inline void swapColumns(db::Database &file, const QString &table, const QString &a, const QString &b)
{
    const QString t = db::Database::quoteName(table);
    file.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO swap_tmp").arg(t, a));
    file.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(t, b, a));
    file.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN swap_tmp TO %2").arg(t, b));
}

inline void changeField(db::Database &file, const QString &table, const QString &field,
                        const std::function<void(db::FieldDef &)> &change)
{
    RebuildTable(file, table, [&](db::TableDef &t) {
        for (db::FieldDef &f : t.fields)
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                change(f);
    });
}

// Whether a part of a statement is a table constraint, not a column.
inline bool isTableConstraint(const QString &part)
{
    const QString head = part.section(u' ', 0, 0).toUpper();
    return head == QLatin1String("PRIMARY") || head == QLatin1String("UNIQUE") || head == QLatin1String("CHECK")
        || head == QLatin1String("FOREIGN") || head == QLatin1String("CONSTRAINT");
}

// Makes `table` anew by the statement `create` (its parts as
// StatementParts gives them, changed by `change`, under `head`, the words
// before its brackets), as another program rebuilds a table: its rows
// carried over by the names of its stored columns, its indexes made again.
inline void remakeTable(db::Database &f, const QString &table, const std::function<void(QStringList &)> &change,
                        const QString &head = {})
{
    const QString q = db::Database::quoteName(table);
    const QString create =
        f.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).toString();
    QStringList parts = StatementParts(create);
    change(parts);
    QStringList indexes, columns;
    {
        db::RowReader r(f, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                          "AND sql IS NOT NULL"), {table});
        while (r.next())
            indexes << r.toString(0);
    }
    f.execute(QStringLiteral("CREATE TEMP TABLE remade_rows AS SELECT * FROM %1").arg(q));
    f.dropTable(table);
    // Run by the engine itself, as another program runs it: comments and
    // all.
    const QByteArray create2 = (head.isEmpty() ? QStringLiteral("CREATE TABLE %1 (%2)") : head + QStringLiteral(" (%2)"))
                                   .arg(q, parts.join(QLatin1String(", ")))
                                   .toUtf8();
    char *err = nullptr;
    if (sqlite3_exec(f.handle(), create2.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : "";
        sqlite3_free(err);
        throw db::DbError(1, QString::fromStdString(why));
    }
    {
        db::RowReader r(f, QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden = 0 AND name IN "
                                          "(SELECT name FROM pragma_table_info('remade_rows', 'temp'))"), {table});
        while (r.next())
            columns << db::Database::quoteName(r.toString(0));
    }
    f.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM temp.remade_rows").arg(q, columns.join(u',')));
    f.execute(QStringLiteral("DROP TABLE temp.remade_rows"));
    for (const QString &index : indexes)
        f.execute(index);
}

// `part` put among the columns of a statement's parts: after the first
// column, or after the last one.
inline void addColumnPart(QStringList &parts, const QString &part, bool atEnd)
{
    qsizetype at = 1;
    if (atEnd)
        for (at = 0; at < parts.size() && !isTableConstraint(parts[at]); ++at) {
        }
    parts.insert(at, part);
}

// The file of `f` written anew with its texts in UTF-16, every table,
// row, value and index as it was, as another program may write it; it
// takes the file's place.
inline void rewriteInUtf16(db::Database &f)
{
    const QString path = f.path();
    const QString copyPath = path + QStringLiteral(".utf16");
    QFile::remove(copyPath);
    {
        sqlite3 *to = nullptr;
        sqlite3_open(copyPath.toUtf8().constData(), &to);
        const auto run = [&](const QString &sql) {
            char *err = nullptr;
            if (sqlite3_exec(to, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
                ADD_FAILURE() << (err ? err : "") << " " << sql.toStdString();
                sqlite3_free(err);
            }
        };
        run(QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
        run(QStringLiteral("PRAGMA user_version = %1").arg(f.scalar(QStringLiteral("PRAGMA user_version")).toInt()));
        run(QStringLiteral("BEGIN"));
        QStringList tables, indexes;
        {
            db::RowReader r(f, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                              "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
            while (r.next()) {
                if (r.toString(0) == QLatin1String("table")) {
                    tables << r.toString(1);
                    run(r.toString(2));
                } else {
                    indexes << r.toString(2);
                }
            }
        }
        for (const QString &table : tables) {
            sqlite3_stmt *read = nullptr, *write = nullptr;
            const QString q = db::Database::quoteName(table);
            sqlite3_prepare_v2(f.handle(), QStringLiteral("SELECT rowid, * FROM %1").arg(q).toUtf8().constData(), -1,
                               &read, nullptr);
            const int n = sqlite3_column_count(read);
            QStringList marks(n, QStringLiteral("?"));
            sqlite3_prepare_v2(to, QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                                       .arg(q, [&] {
                                           QStringList names;
                                           for (int i = 1; i < n; ++i)
                                               names << db::Database::quoteName(
                                                   QString::fromUtf8(sqlite3_column_name(read, i)));
                                           return names.join(u',');
                                       }(),
                                            marks.join(u','))
                                       .toUtf8()
                                       .constData(),
                               -1, &write, nullptr);
            while (sqlite3_step(read) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i)
                    sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
                EXPECT_EQ(sqlite3_step(write), SQLITE_DONE) << sqlite3_errmsg(to);
                sqlite3_reset(write);
            }
            sqlite3_finalize(read);
            sqlite3_finalize(write);
        }
        for (const QString &index : indexes)
            run(index);
        run(QStringLiteral("COMMIT"));
        sqlite3_close(to);
    }
    QFile::remove(path);
    QFile::rename(copyPath, path);
}

// A table of a file as the changes see it, read from the file itself: its
// key, two columns besides the key of one type (`a`, `b`), two columns of
// different types (`p`, `q`), and why a kind of change means nothing on it
// (by kind; `whole` when no kind does).
struct TableShape {
    QString table, key, a, b, p, q;
    QString wide;   // a text column of a width besides the key
    QString whole;
    QMap<QString, QString> skipped;
    bool mayLack = false;   // a file of its version may lack the table
};

// `a` and `b` given: those two columns.
inline TableShape shapeOf(db::Database &file, int version, const QString &table, const QString &a = {},
                          const QString &b = {})
{
    TableShape s;
    s.table = table;
    s.mayLack = version != files::kCurrentSchemaVersion
                && files::versionup::FormsOfVersion(static_cast<int16_t>(version)).value(table).mayLack;
    const std::optional<db::TableDef> def = file.tableDef(table);
    if (!def) {
        s.whole = QStringLiteral("the file of this version lacks the table");
        return s;
    }
    QVector<db::FieldDef> others;
    for (const db::FieldDef &f : def->fields)
        if (!def->primaryKey.contains(f.name, Qt::CaseInsensitive))
            others << f;
    if (others.size() < 2) {
        s.whole = QStringLiteral("fewer than two columns besides the key");
        return s;
    }
    s.key = def->primaryKey.value(0);
    const auto typeOf = [&](const QString &name) {
        for (const db::FieldDef &f : def->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f.type;
        return db::FieldType::Text;
    };
    if (!a.isEmpty()) {
        s.a = a;
        s.b = b;
    } else {
        // The first two columns of one type, else the first two.
        s.a = others[0].name;
        s.b = others[1].name;
        for (int i = 0; i < others.size() && typeOf(s.a) != typeOf(s.b); ++i)
            for (int j = i + 1; j < others.size(); ++j)
                if (others[i].type == others[j].type) {
                    s.a = others[i].name;
                    s.b = others[j].name;
                    break;
                }
    }
    if (typeOf(s.a) != typeOf(s.b))
        s.skipped.insert(QStringLiteral("two columns swapped"), QStringLiteral("no two columns of one type"));
    // Given columns: the key and the first of them, as the files another
    // program altered had them.
    if (!a.isEmpty() && !s.key.isEmpty()) {
        s.p = s.key;
        s.q = a;
    }
    for (int i = 0; i < def->fields.size() && s.p.isEmpty(); ++i)
        for (int j = i + 1; j < def->fields.size(); ++j)
            if (def->fields[i].type != def->fields[j].type) {
                s.p = def->fields[i].name;
                s.q = def->fields[j].name;
                break;
            }
    if (s.p.isEmpty())
        s.skipped.insert(QStringLiteral("two columns of different types swapped"),
                         QStringLiteral("every column is of one type"));
    if (s.key.isEmpty()) {
        s.skipped.insert(QStringLiteral("the key dropped"), QStringLiteral("the table has no key"));
        s.skipped.insert(QStringLiteral("the key dropped with a key repeated"), QStringLiteral("the table has no key"));
    } else if (file.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::Database::quoteName(table))).toInt() == 0) {
        s.skipped.insert(QStringLiteral("the key dropped with a key repeated"),
                         QStringLiteral("the table holds no row to repeat"));
    }
    // AUTOINCREMENT: a key of one column of whole numbers.
    if (def->primaryKey.size() != 1
        || !QList<db::FieldType>{db::FieldType::Byte, db::FieldType::Integer, db::FieldType::Long}.contains(
            typeOf(s.key)))
        s.skipped.insert(QStringLiteral("AUTOINCREMENT on the key"),
                         QStringLiteral("the key is not one column of whole numbers"));
    // A width changed: the first text column of a width besides the key.
    for (const db::FieldDef &f : others)
        if (f.type == db::FieldType::Text && f.size > 0 && s.wide.isEmpty())
            s.wide = f.name;
    if (s.wide.isEmpty())
        s.skipped.insert(QStringLiteral("a column's width changed"), QStringLiteral("no text column of a width"));
    // A column declared without a CHECK has none to remove.
    const QString create =
        file.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).toString();
    if (!create.contains(QStringLiteral("CHECK (\"%1\"").arg(s.b), Qt::CaseInsensitive))
        s.skipped.insert(QStringLiteral("a CHECK removed"), QStringLiteral("the column has no CHECK"));
    return s;
}

// The kinds of change on the table of `s`.
inline std::vector<Change> changesOf(const TableShape &s)
{
    const QString &table = s.table, &a = s.a, &b = s.b;
    const QString key = s.key.isEmpty() ? s.a : s.key;
    const QString t = db::Database::quoteName(table);
    return {
        {"a column renamed at its width", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO renamed_by_other").arg(t, a));
         }},
        {"two columns swapped", table, [=](db::Database &f) { swapColumns(f, table, a, b); }},
        {"two columns of different types swapped", table, [=](db::Database &f) { swapColumns(f, table, s.p, s.q); }},
        {"a column added at the end", table,
         [=](db::Database &f) { f.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN added_by_other INTEGER").arg(t)); }},
        {"a column added in the middle", table,
         [=](db::Database &f) {
             RebuildTable(f, table, [](db::TableDef &d) {
                 d.fields.insert(1, db::FieldDef{QStringLiteral("added_by_other"), db::FieldType::Integer, 0, {}, false});
             });
         }},
        {"two columns left out", table,
         [=](db::Database &f) {
             RebuildTable(f, table, [&](db::TableDef &d) {
                 d.fields.removeIf([&](const db::FieldDef &x) { return x.name == a || x.name == b; });
             });
         }},
        {"the key dropped", table,
         [=](db::Database &f) { RebuildTable(f, table, [](db::TableDef &d) { d.primaryKey.clear(); }); }},
        {"the key dropped with a key repeated", table,
         [=](db::Database &f) {
             RebuildTable(f, table, [](db::TableDef &d) { d.primaryKey.clear(); });
             f.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %1 LIMIT 1").arg(t));
         }},
        {"a plain index", QString(),
         [=](db::Database &f) { f.execute(QStringLiteral("CREATE INDEX other_ix ON %1 (%2)").arg(t, a)); }},
        {"a UNIQUE index", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("DELETE FROM %1 WHERE rowid NOT IN (SELECT min(rowid) FROM %1 GROUP BY %2)")
                           .arg(t, a));
             f.execute(QStringLiteral("CREATE UNIQUE INDEX other_ux ON %1 (%2)").arg(t, a));
         }},
        {"NOT NULL added", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL").arg(t, b));
             changeField(f, table, b, [](db::FieldDef &x) { x.required = true; });
         }},
        {"a default changed", table,
         [=](db::Database &f) { changeField(f, table, b, [](db::FieldDef &x) { x.defaultValue = 7; }); }},
        {"a CHECK added", table,
         [=](db::Database &f) {
             const QString declared =
                 f.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, key})
                     .toString();
             RedeclareColumns(f, table, {{key, declared + QStringLiteral(" CHECK (%1 <> 30000)").arg(key)}});
         }},
        {"a view", table + QStringLiteral(": other_view"),
         [=](db::Database &f) { f.execute(QStringLiteral("CREATE VIEW other_view AS SELECT * FROM %1").arg(t)); }},
        {"a trigger that writes another table", table + QStringLiteral(": other_trigger"),
         [=](db::Database &f) {
             f.execute(QStringLiteral("CREATE TRIGGER other_trigger AFTER UPDATE ON %1 BEGIN "
                                      "DELETE FROM file_info; END")
                           .arg(t));
         }},
        {"a table missing", table, [=](db::Database &f) { f.dropTable(table); }, s.mayLack},
        {"a CHECK removed", QString(),
         [=](db::Database &f) {
             const QString declared =
                 f.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, b})
                     .toString();
             RedeclareColumns(f, table, {{b, declared}});
         }},
        // Generated columns: the engine's plain column list leaves them
        // out, every write fills them, and readers by position would take
        // them for the next column's values.
        {"a VIRTUAL generated column in the middle", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 addColumnPart(p, QStringLiteral("g_other INTEGER GENERATED ALWAYS AS (%1 + 1000) VIRTUAL").arg(key), false);
             });
         }},
        {"a STORED generated column in the middle", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 addColumnPart(p, QStringLiteral("g_other INTEGER GENERATED ALWAYS AS (%1 + 1000) STORED").arg(key), false);
             });
         }},
        {"a VIRTUAL generated column at the end", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 addColumnPart(p, QStringLiteral("g_other INTEGER AS (%1 + 1000) VIRTUAL").arg(key), true);
             });
         }},
        {"a STORED generated column at the end", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 addColumnPart(p, QStringLiteral("g_other INTEGER GENERATED ALWAYS AS (%1 + 1000) STORED").arg(key), true);
             });
         }},
        {"a generated column added at the end", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN g_other INTEGER AS (%2 + 1000) VIRTUAL").arg(t, key));
         }},
        {"a CHECK and NOT NULL on a generated column", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 addColumnPart(p, QStringLiteral("g_other INTEGER NOT NULL GENERATED ALWAYS AS (coalesce(%1, 0) + 1000) "
                                                 "STORED CHECK (g_other <> 1)").arg(key), false);
             });
         }},
        // A virtual table in the table's place: its columns are the
        // module's, with hidden ones of its own.
        {"a virtual table with hidden columns in its place", table,
         [=](db::Database &f) {
             QStringList columns;
             {
                 db::RowReader r(f, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
                 while (r.next())
                     columns << db::Database::quoteName(r.toString(0));
             }
             f.execute(QStringLiteral("CREATE TEMP TABLE virtual_rows AS SELECT * FROM %1").arg(t));
             f.dropTable(table);
             f.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2)").arg(t, columns.join(u',')));
             f.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM temp.virtual_rows").arg(t));
         }},
        // A rule the statement's text holds after a comment with a quote in
        // it, which a scan of the text for quotes takes for a text.
        {"a CHECK behind a comment with an apostrophe", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 for (QString &part : p)
                     if (!isTableConstraint(part)
                         && part.section(u' ', 0, 0).remove(u'"').compare(key, Qt::CaseInsensitive) == 0)
                         part += QStringLiteral(" -- the other program's rule\n CHECK (%1 <> 30000)").arg(key);
             });
         }},
        // An index on an expression that fails for one value (the absolute
        // value of the smallest whole number: a key of 1), none held now.
        {"an index on an expression that fails for one value", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("DELETE FROM %1 WHERE CAST(%2 AS INTEGER) = 1").arg(t, key));
             f.execute(QStringLiteral("CREATE INDEX other_ex ON %1 (abs(CAST(%2 AS INTEGER) - 9223372036854775807 - 2))")
                           .arg(t, key));
         }},
        {"a partial index", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("CREATE INDEX other_px ON %1 (%2) WHERE %2 IS NOT NULL").arg(t, a));
         }},
        {"a NOCASE index", QString(),
         [=](db::Database &f) { f.execute(QStringLiteral("CREATE INDEX other_nx ON %1 (%2 COLLATE NOCASE)").arg(t, a)); }},
        {"a UNIQUE index over two columns", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("DELETE FROM %1 WHERE rowid NOT IN (SELECT min(rowid) FROM %1 GROUP BY %2, %3)")
                           .arg(t, a, b));
             f.execute(QStringLiteral("CREATE UNIQUE INDEX other_u2 ON %1 (%2, %3)").arg(t, a, b));
         }},
        {"a column's type changed", table,
         [=](db::Database &f) {
             const QString declared =
                 f.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, b}).toString();
             RedeclareColumns(f, table, {{b, declared.contains(QLatin1String("CHAR"), Qt::CaseInsensitive)
                                                      || declared.contains(QLatin1String("TEXT"), Qt::CaseInsensitive)
                                                  ? QStringLiteral("REAL")
                                                  : QStringLiteral("TEXT(40)")}});
         }},
        {"a column's width changed", table,
         [=](db::Database &f) {
             const QString declared =
                 f.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, s.wide})
                     .toString();
             const std::optional<db::FieldDef> def = db::FieldDef::fromDeclared(s.wide, declared);
             RedeclareColumns(f, table, {{s.wide, QStringLiteral("TEXT(%1)").arg(def ? def->size + 3 : 99)}});
         }},
        // Names as another program may spell them: the same names.
        {"a column named in brackets in other letter case", QString(),
         [=](db::Database &f) {
             f.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO case_tmp").arg(t, a));
             f.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN case_tmp TO [%2]").arg(t, a.toUpper()));
         }},
        {"the statement written with brackets, comments and other spacing", QString(),
         [=](db::Database &f) {
             remakeTable(
                 f, table,
                 [](QStringList &p) {
                     static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
                     for (QString &part : p)
                         part = QStringLiteral("/* the other's */\n  ") + QString(part).replace(quoted, QStringLiteral("[\\1]"));
                 },
                 QStringLiteral("CREATE TABLE %1 -- it's the other program's\n"));
         }},
        {"a column name with a blank", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO [%2 x]").arg(t, a));
         }},
        {"file_info named File_Info", QString(),
         [=](db::Database &f) {
             f.execute(QStringLiteral("ALTER TABLE file_info RENAME TO file_info_renamed"));
             f.execute(QStringLiteral("ALTER TABLE file_info_renamed RENAME TO File_Info"));
         }},
        {"AUTOINCREMENT on the key", table,
         [=](db::Database &f) {
             remakeTable(f, table, [&](QStringList &p) {
                 for (QString &part : p)
                     if (!isTableConstraint(part)
                         && part.section(u' ', 0, 0).remove(u'"').remove(u'[').remove(u']').compare(
                                key, Qt::CaseInsensitive) == 0)
                         part = db::Database::quoteName(key) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
                 p.removeIf([](const QString &part) { return part.startsWith(QLatin1String("PRIMARY KEY")); });
             });
         }},
        {"a reference out of the table", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("CREATE TABLE other_parent (x INTEGER PRIMARY KEY)"));
             remakeTable(f, table, [&](QStringList &p) {
                 p << QStringLiteral("FOREIGN KEY (%1) REFERENCES other_parent (x) ON DELETE CASCADE").arg(a);
             });
         }},
        // A reference of a table of another program's own into the table:
        // the tool never turns the engine's enforcement of references on,
        // so it changes nothing the tool stores.
        {"a reference into the table from a table of its own", QString(),
         [=](db::Database &f) {
             f.execute(QStringLiteral("CREATE TABLE other_child (x INTEGER REFERENCES %1 (%2) ON DELETE CASCADE)")
                           .arg(t, key));
         }},
        {"the file in UTF-16", QString(), [=](db::Database &f) { rewriteInUtf16(f); }},
        {"a table the version lacked", QString(),
         [=](db::Database &f) {
             f.execute(QStringLiteral("CREATE TABLE other_table (entry_no SHORT, name TEXT(8), PRIMARY KEY (entry_no))"));
             f.execute(QStringLiteral("INSERT INTO other_table VALUES (1, 'OTHER')"));
         }},
    };
}

// A table of a file of one version the property changes; `a` and `b` two
// columns of one type when not the table's first such pair.
struct WayInPair {
    int version;   // kCurrentSchemaVersion: a file of the current version
    QString table, a = {}, b = {};
};

inline QString versionName(int version)
{
    return version == files::kCurrentSchemaVersion
               ? QStringLiteral("current")
               : QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

// The tables changed in a file of `version`: those altered files were
// found with, and for an older version each table a step of its version-up
// rebuilds or makes (the oldest form: every table brought up to the
// current form; from 3.00 on: each step's tables, then those widened).
inline QStringList wayInTables(int version)
{
    QStringList out = {QStringLiteral("300"), QStringLiteral("724"), QStringLiteral("840"), QStringLiteral("8301"),
                       QStringLiteral("601"), QStringLiteral("425"), QStringLiteral("400"), QStringLiteral("714")};
    const auto add = [&](const QString &t) {
        if (!out.contains(t))
            out << t;
    };
    if (version == files::kCurrentSchemaVersion)
        return out;
    if (version < 300) {
        for (const files::versionup::StepTable &t : files::versionup::StepTables())
            add(QLatin1String(t.table));
        return out;
    }
    for (const files::versionup::Step &step : files::versionup::StepsFor(static_cast<int16_t>(version)))
        for (const files::versionup::StepTable &t : files::versionup::StepTables())
            if (t.step == step.version)
                add(QLatin1String(t.table));
    for (const QString &t : files::versionup::WidenedTables())
        add(t);
    return out;
}

// The pairs a run changes: `fixed`, then with DRAVIN_WAYIN_ALL=1 every
// other (version, table) pair; else `sample` others, chosen by the seed
// (DRAVIN_WAYIN_SEED, else the day's number) mixed with `salt` so that each
// caller gets its own.  The run prints the seed that repeats its choice.
inline std::vector<WayInPair> wayInPairs(std::vector<WayInPair> fixed, int sample, quint32 salt)
{
    std::vector<WayInPair> rest;
    std::vector<int> versions(std::begin(kOlderVersions), std::end(kOlderVersions));
    versions.insert(versions.begin(), files::kCurrentSchemaVersion);
    for (const int version : versions)
        for (const QString &table : wayInTables(version))
            if (std::none_of(fixed.begin(), fixed.end(),
                             [&](const WayInPair &f) { return f.version == version && f.table == table; }))
                rest.push_back({version, table});
    if (qEnvironmentVariableIntValue("DRAVIN_WAYIN_ALL") == 1) {
        // DRAVIN_WAYIN_SHARE=k/n: the k-th of n shares (the pairs whose
        // number is k-1 modulo n), for runs side by side.
        const QStringList share = qEnvironmentVariable("DRAVIN_WAYIN_SHARE").split(u'/');
        if (share.size() == 2 && share[1].toInt() > 0) {
            std::vector<WayInPair> all = fixed;
            all.insert(all.end(), rest.begin(), rest.end());
            std::vector<WayInPair> mine;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (int(i % std::size_t(share[1].toInt())) == share[0].toInt() - 1)
                    mine.push_back(all[i]);
            return mine;
        }
    } else {
        const quint32 seed = qEnvironmentVariableIsSet("DRAVIN_WAYIN_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("DRAVIN_WAYIN_SEED"))
                                 : quint32(QDate::currentDate().toJulianDay());
        std::printf("[ way in  ] DRAVIN_WAYIN_SEED=%u: %d of %d further (version, table) pairs\n", seed, sample,
                    int(rest.size()));
        QRandomGenerator pick(seed ^ salt);
        std::shuffle(rest.begin(), rest.end(), pick);
        rest.resize(std::min<std::size_t>(rest.size(), std::size_t(sample)));
    }
    fixed.insert(fixed.end(), rest.begin(), rest.end());
    return fixed;
}

// Whether the `i`-th of `changes` is in the `share`-th of `shares` shares:
// the kinds refused and the kinds taken are each dealt out in turn, so that
// every share holds some of both.
inline bool inShare(const std::vector<Change> &changes, std::size_t i, int share, int shares)
{
    int at = 0;
    for (std::size_t j = 0; j < i; ++j)
        at += changes[j].refused.isEmpty() == changes[i].refused.isEmpty() ? 1 : 0;
    return at % shares == share;
}

// The way-in properties run in this many shares.
constexpr int kWayInShares = 9;

// What a refusal of `c` says.
inline QString refusalText(const Change &c)
{
    const bool sql = c.refused.contains(u':');
    return files::SiteFileProblemText(sql ? files::SiteFileProblem::ForeignSql : files::SiteFileProblem::TablesUnlike, c.refused);
}

// What each caller did with each kind of change: refused, taken, skipped.
using WayInCounts = QMap<QString, QMap<QString, std::array<int, 3>>>;

// A refusal of change `c` to a file of version `name`: in its words (a
// table with more columns than its version wrote is of a later version
// than the file claims, refused as such, named), the file byte for byte
// `before`, and `folder` holding no more than `beside`.
inline void expectRefused(const Change &c, const QString &refusal, const QString &laterVersion, const QString &path,
                          const QByteArray &before, const QString &folder, const QStringList &beside)
{
    if (!(refusal.startsWith(laterVersion) && refusal.contains(u'\'' + c.refused + u'\''))) {
        EXPECT_EQ(refusal, refusalText(c));
    }
    EXPECT_TRUE(FileBytes(path) == before) << "the refused file was changed";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), beside);
}

// Prints the counts per caller and kind under `label`, `took` naming a
// file taken; a caller that refused or took no file fails.
inline void reportWayInCounts(const WayInCounts &counts, const char *label, const char *took)
{
    for (auto caller = counts.cbegin(); caller != counts.cend(); ++caller) {
        int refused = 0, taken = 0;
        for (auto kind = caller->cbegin(); kind != caller->cend(); ++kind) {
            std::printf("%s %s, %s: %d refused, %d %s, %d skipped\n", label, qPrintable(caller.key()),
                        qPrintable(kind.key()), (*kind)[0], (*kind)[1], took, (*kind)[2]);
            refused += (*kind)[0];
            taken += (*kind)[1];
        }
        EXPECT_GT(refused, 0) << caller.key().toStdString() << " refused no file";
        EXPECT_GT(taken, 0) << caller.key().toStdString() << " " << took << " no file";
    }
}

} // namespace dravin::test
