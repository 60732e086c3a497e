// Helpers shared by the tests: temporary folders, the built databases, and
// fixtures made from the same .dbt declarations the build uses.
#pragma once

#include "platform/db/database.h"
#include "platform/spreadsheet/cellblock.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace dravin::test {

// Points the settings at a fresh temporary file for the whole test run.
void IsolateSettings();
// A fresh, empty settings file for one test.
class ScopedSettingsFile {
public:
    ScopedSettingsFile();
    ~ScopedSettingsFile();
    QString path() const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

QString sourceDir();        // the repository
QString builtDbDir();       // DB_12 of the build
QString dataDir();          // data/ of the repository

// A program folder of its own: DB_12 with copies of the built databases.
// Installs it as the program folder while it lives.
class ScopedProgramFolder {
public:
    ScopedProgramFolder();
    ~ScopedProgramFolder();
    QString path() const { return dir_.path(); }
    QString dbDir() const;

private:
    QTemporaryDir dir_;
};

// Runs the Qt event loop until `done` holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000);

QByteArray FileBytes(const QString &path);

// The cells a workbook read holds, a list of texts a row.
QVector<QStringList> RowsOf(const spreadsheet::CellBlock &cells);

// Loads tables written in the .dbt text form into `db` (small fixtures
// written inline in a test).
void LoadDbtText(db::Database &db, const QString &dbtText);

// The first table of the site file that File > Open's check finds unlike
// the template at `templatePath` (the tool's own when empty); empty when
// every table is like it, "(no template)" when the template cannot be read.
QString TableUnlikeTheTemplate(db::Database &file, const QString &templatePath = QString());
QString TableUnlikeTheTemplate(const QString &path, const QString &templatePath = QString());

// Makes `table` anew from its definition as `change` leaves it (columns
// dropped, added or in another order), keeping the rows: the columns both
// definitions have, by name.  A key or index over a dropped column goes.
void RebuildTable(db::Database &db, const QString &table, const std::function<void(db::TableDef &)> &change);

// Makes `table` anew with each column of `types` declared as given there
// ("" for no type) and without the column's other constraints, as another
// program may have made it; the rest of its declaration, its rows (the
// values converted as the engine stores them in the new declaration) and
// its indexes stay.
// The parts of a table's CREATE statement between its outer brackets (its
// columns, then its table constraints), split where a comma stands outside
// brackets and quotes.
QStringList StatementParts(const QString &create);
void RedeclareColumns(db::Database &db, const QString &table, const QHash<QString, QString> &types);

// Counts the statements a connection runs while it lives (each time the
// engine starts one: queries, pragmas, transaction control), by their text.
class StatementTrace {
public:
    explicit StatementTrace(db::Database &db);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    int count(const QString &sql) const { return runs_.value(sql); }
    void clear() { runs_.clear(); }

private:
    static int seen(unsigned, void *self, void *statement, void *);
    sqlite3 *handle_;
    QHash<QString, int> runs_;
};

} // namespace dravin::test
