// The site template (DB_12/morvikplus.mdb) as the tool reads its schema:
// every table with its statement and its columns, and the statements of its
// indexes.  The schema is read in one pass over the template's catalogue
// the first time any part of the process asks for it, and kept while the
// template stays the same file: the open check of a site file and the
// readers that take a table's columns in the template's order share this
// one reading.  Safe to call from more than one thread.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace dravin::app {

// The path of the site template in the databases' folder.
QString SiteTemplatePath();

struct TemplateColumn {
    QString name;     // as the template spells it
    QString type;     // as declared
    bool hidden = false;   // a generated or hidden column (the engine's plain column list leaves it out)
};

struct TemplateTable {
    QString name;        // as the template spells it
    QString statement;   // the CREATE TABLE text
    QVector<TemplateColumn> columns;   // in the table's order
    // The names of the columns neither hidden nor generated, in order: the
    // columns a plain column list gives.
    QStringList plainNames;
};

struct TemplateSchema {
    QHash<QString, TemplateTable> tables;     // by name in lower case
    QHash<QString, QSet<QString>> indexes;    // CREATE INDEX texts, by table in lower case
};

// The schema of the template at `path` (SiteTemplatePath() when empty),
// read once while that file stays the same (the same file, of the same
// length and time of change);
// null when there is no such file.  Throws db::DbError when the file is
// there and cannot be read (it is tried again at the next call).  Tables
// whose names begin with "sqlite_" are the engine's own and left out.
std::shared_ptr<const TemplateSchema> ReadSiteTemplate(const QString &path = QString());

// As ReadSiteTemplate, with null for a template that cannot be read.
std::shared_ptr<const TemplateSchema> SiteTemplateSchema(const QString &path = QString());

} // namespace dravin::app
