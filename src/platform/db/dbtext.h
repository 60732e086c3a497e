// The diffable text form of the databases that come with the tool (".dbt"
// files under data/, described in data/README.md): table declarations with
// typed columns and their rows.  The build turns a folder of them into a
// database; tests load the same declarations into their fixtures.
#pragma once

#include "platform/db/database.h"

#include <QHash>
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

// The languages whose texts are translated from English, by the stem of
// their file under data/translations: the language's column of lang_table
// and the suffix of its item and default tables.
struct TranslatedLanguage {
    const char *file;
    const char *langColumn;
    const char *itemSuffix;
};
const QVector<TranslatedLanguage> &translatedLanguages();

// Reads a translation file: one "English|translation" line per text (the
// row escapes of .dbt files; # starts a comment line); a line holding the
// English text alone keeps it as it is in that language.
QHash<QString, QString> readTranslations(const QString &path);

// Fills the languages' texts of a built database from the translation files
// of `folder`: the language columns of lang_table, and the item and default
// tables of each language (every English row, its text translated).  The
// file neutral.txt lists texts that every language writes alike.  A text
// already given in its language's column stays.  Writes the table
// translation_status (language column, number of distinct English texts
// without a translation).  A database holding none of those tables (the
// site template) is left as it is: the site files made from it hold the
// site's tables only.
void applyTranslations(Database &db, const QString &folder);

// Writes a whole database from a folder of .dbt files: built in a temporary
// file beside `outPath` and renamed into place only when complete.  The
// translations in the folder "translations" beside `folder`, where there is
// one, are applied.
void buildDatabase(const QString &outPath, const QString &folder);

} // namespace dravin::db
