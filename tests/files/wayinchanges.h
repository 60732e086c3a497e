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
#include "support/testsupport.h"

#include <QDir>
#include <QMap>
#include <QDate>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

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

// A table of a file as the changes see it, read from the file itself: its
// key, two columns besides the key of one type (`a`, `b`), two columns of
// different types (`p`, `q`), and why a kind of change means nothing on it
// (by kind; `whole` when no kind does).
struct TableShape {
    QString table, key, a, b, p, q;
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
