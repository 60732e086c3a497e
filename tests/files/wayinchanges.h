// The kinds of change another program may make to a site file's table,
// shared by the tests of the one way a site file is taken into use: File >
// Open, the transfer's file and the conversion's source (test_files), and
// the on-line transfer's download and upload (test_link).
#pragma once

#include "files/siteguard.h"
#include "platform/db/database.h"
#include "support/testsupport.h"

#include <QString>

#include <functional>
#include <vector>

namespace dravin::test {

// A change another program makes to a file; `refused` is what a refusal
// names (a table, or "<table>: <object>"), empty for a change that opens.
struct Change {
    const char *kind;
    QString refused;
    std::function<void(db::Database &)> make;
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

// The kinds of change, on table `table` whose first two columns after the
// key are `a` and `b` (both of one type) and whose key is `key`.
inline std::vector<Change> changesOf(const QString &table, const QString &key, const QString &a, const QString &b)
{
    const QString t = db::Database::quoteName(table);
    return {
        {"a column renamed at its width", table,
         [=](db::Database &f) {
             f.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO renamed").arg(t, a));
         }},
        {"two columns swapped", table, [=](db::Database &f) { swapColumns(f, table, a, b); }},
        {"two columns of different types swapped", table, [=](db::Database &f) { swapColumns(f, table, key, a); }},
        {"a column added at the end", table,
         [=](db::Database &f) { f.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN extra INTEGER").arg(t)); }},
        {"a column added in the middle", table,
         [=](db::Database &f) {
             RebuildTable(f, table, [](db::TableDef &d) {
                 d.fields.insert(1, db::FieldDef{QStringLiteral("extra"), db::FieldType::Integer, 0, {}, false});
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
        {"a table missing", table, [=](db::Database &f) { f.dropTable(table); }},
    };
}

// What a refusal of `c` says.
inline QString refusalText(const Change &c)
{
    const bool sql = c.refused.contains(u':');
    return files::SiteFileProblemText(sql ? files::SiteFileProblem::ForeignSql : files::SiteFileProblem::TablesUnlike, c.refused);
}

} // namespace dravin::test
