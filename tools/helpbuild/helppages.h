// The help pages of one language: a page per program of the tree, laid out
// on an empty site file by the tool's own sheet code, and a contents page.
// Nothing on a page is written here: the program's title, each column's
// header, the entries its pick list offers, the range its cells take and
// the sheet's selectors all come from the layout and language databases.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>
#include <utility>

namespace dravin::help {

struct ColumnHelp {
    QString header;
    QStringList choices;                          // the pick list's entries
    std::optional<std::pair<int, int>> range;     // the cells' range check
};

struct SelectorHelp {
    QString caption;
    QStringList entries;
};

struct ProgramHelp {
    int16_t number = 0;
    QString title;
    QVector<SelectorHelp> selectors;
    QVector<ColumnHelp> columns;
};

// The ranges do not depend on the language: they are asked once, by program
// and grid column, and reused for the other languages.
using RangeCache = QHash<QPair<int, int>, std::optional<std::pair<int, int>>>;

// Lays the program's sheet out on the state's databases (language, item
// tables and program database already chosen) and reads it.
ProgramHelp DescribeProgram(int16_t mmc, const QString &title, RangeCache &ranges);

// The pages as HTML (UTF-8); `locale` names the language of the page.
QByteArray ProgramPage(const ProgramHelp &program, const QString &locale);
QByteArray ContentsPage(const QVector<ProgramHelp> &programs, const QString &locale);

} // namespace dravin::help
