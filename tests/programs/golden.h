// The golden folders of the program sheets: tests/programs/<number>/ holds
//   site.dbt   rows added to the tables of a new kind-38 site ("append 724",
//              "append 301", ...)
//   site.txt   (optional) "kind N", "version N", "country N": the site's
//              system kind (38 when not given), database version, country
//   sheet.txt  the expected grid texts, every row of the grid, cells
//              separated by "|" (a line break in a cell written "\n");
//              a line "tenant N" (1 or 2), optionally
//              followed by "group TEXT" (the group selector's entry), starts
//              the sheet shown under that choice
//   edits.txt  (optional) "tenant N [group TEXT]", then "row|col|text" lines
//              typed into the filled sheet before it is saved
//   saved.txt  (optional) "table N", then the table's rows after the save
//              ("\N" for Null), in the order the table holds them
// Lines starting with "#" are comments.
#pragma once

#include "sheet/sheetsite.h"

#include "platform/db/dbtext.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>

namespace dravin::test {

// The lines of a golden file without comments; an empty list when it is missing.
inline QStringList GoldenLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // A grid row whose first cell is "#" (the dial key) is not a comment.
        if (line.trimmed().isEmpty() || (line.trimmed().startsWith(u'#') && !line.startsWith(QStringLiteral("#|"))))
            continue;
        out << line;
    }
    return out;
}

// Blocks of lines under headers "<word> <value>": value -> lines.
inline QMap<QString, QStringList> GoldenBlocks(const QStringList &lines, const QString &word)
{
    QMap<QString, QStringList> blocks;
    QString current;
    const QString prefix = word + u' ';
    for (const QString &line : lines) {
        if (line.startsWith(prefix)) {
            current = line.mid(prefix.size()).trimmed();
            blocks[current];
            continue;
        }
        blocks[current] << line;
    }
    return blocks;
}

// Adds the rows of a .dbt text of "append" blocks to the site's tables
// (only to the tables named in `only` when it is not empty).
inline void LoadSiteRows(db::Database &db, const QString &path, const QStringList &only = {})
{
    for (const db::TextTable &t : db::parseDbtFile(path)) {
        if (!only.isEmpty() && !only.contains(t.def.name))
            continue;
        QStringList lines;
        for (const QVariantList &row : t.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("\\N") : v.toString());
            lines << cells.join(u'|');
        }
        AddRows(db, t.def.name, lines.join(u'\n'));
    }
}

// Adds the round-trip rows of every range (tests/programs/roundtrip*.dbt)
// to the file's tables: each table named in a file is emptied first and
// takes that file's rows; a table given by two files takes the first
// file's rows.
inline void LoadRoundTripRows(db::Database &file)
{
    QStringList loaded;
    const QDir dir(sourceDir() + QStringLiteral("/tests/programs"));
    for (const QString &name : dir.entryList({QStringLiteral("roundtrip*.dbt")}, QDir::Files, QDir::Name)) {
        QStringList only;
        for (const db::TextTable &t : db::parseDbtFile(dir.filePath(name))) {
            if (!loaded.contains(t.def.name) && !only.contains(t.def.name))
                only << t.def.name;
        }
        if (only.isEmpty())
            continue;
        for (const QString &t : only)
            file.execute(QStringLiteral("DELETE FROM [") + t + QLatin1Char(']'));
        LoadSiteRows(file, dir.filePath(name), only);
        loaded << only;
    }
}

// Every row of the grid as "a|b|c".
inline QStringList GridLines(const grid::SheetGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c)
            // A two-line header cell is written "\\n".
            cells << g.textMatrix(r, c).replace(QLatin1Char('\n'), QLatin1String("\\n")).remove(QLatin1Char('\r'));
        out << cells.join(u'|');
    }
    return out;
}

// The program folders under tests/programs, by number.
inline QStringList GoldenFolders()
{
    QDir dir(sourceDir() + QStringLiteral("/tests/programs"));
    QStringList out;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool number = false;
        name.toInt(&number);
        if (number)
            out << name;
    }
    return out;
}

} // namespace dravin::test
