// Printing one sheet into a preview document: the page header and footer,
// the routing of a program number to its printer, and what every printer
// works with (the snapshot, the line builder writing into the document, and
// the few lookups of the layout and language databases some printers read).
#pragma once

#include "core/linebuilder.h"
#include "print/snapshot.h"

#include <QDate>
#include <cstdint>
#include <functional>

namespace dravin::db {
class Database;
}
namespace dravin::preview {
class PreviewDocument;
}

namespace dravin::print {

// The printers of the sheet print, by the first program of their range.
enum class Printer { Mmc100to699, Mmc700, Mmc720, Mmc740, Mmc800, Mmc830, Mmc850 };
Printer PrinterFor(int16_t mmc_no);

// What a printer call works with.  The working values of one call (line,
// entry counter) live in `out`, which writes each line as one paragraph of
// the document.
class PrintContext {
public:
    PrintContext(const PrintSnapshot &snapshot, preview::PreviewDocument &doc);

    const PrintSnapshot &snap;
    const PrintGrid &grid;
    preview::PreviewDocument &doc;
    LineBuilder out;

    // Lookups, from the shared state unless a caller sets others.
    db::Database *sheetInfo = nullptr;          // the layout database
    db::Database *programDb = nullptr;          // the program database (the card map's ports)
    int16_t dbVersion = 0;                      // the program database's version
    int16_t systemKind = 0;
    std::function<QString(int16_t)> langText;   // language text by id

    // The group header line of the sheet's group selector, written.
    void writeGroupHeader();
};

// Data rows of the grid, in order, with their label and cells; a row is
// visible when its height is not 0.
struct Row {
    const PrintGrid &g;
    int r;
    QString label() const { return g.cell(r, 0); }
    QString cell(int c) const { return g.cell(r, c); }
    bool visible() const { return g.rowHeight(r) != 0; }
    // Column titles: trimmed text of fixed row 0, 1 or 2.
    QString title(int c) const { return g.cell(0, c); }
    QString title1(int c) const { return g.cell(1, c); }
    QString title2(int c) const { return g.cell(2, c); }
};

// Header text of the page: the sheet's caption, and when the tenant selector
// is shown and enabled, "|| " with its label's caption and its text.
QString PageHeaderFor(const PrintSnapshot &snapshot);

// Builds the whole document of the snapshot's sheet: header and footer
// (`today` in the footer), the document started anew, one printer by the
// program number, the document ended.  A line wider than the page turns the
// page to landscape, or makes the font smaller, rather than breaking it.
void PrintForEachMMC(preview::PreviewDocument &doc, const PrintSnapshot &snapshot, const QDate &today,
                     const std::function<void(PrintContext &)> &setUp = {});

// The printers (one per range).  Each starts with an empty line and the entry
// counter at 1 and only appends lines.
void PrintDataOfMmc_700(PrintContext &ctx, int16_t mmc_no);
void PrintDataOfMmc_720(PrintContext &ctx, int16_t mmc_no);
void PrintDataOfMmc_740(PrintContext &ctx, int16_t mmc_no);
// The printers of 800-829, 830-849 and 850-999; a sheet of their ranges
// without a layout of its own prints the generic layout.
void PrintDataOfMmc_800(PrintContext &ctx, int16_t mmc_no);
void PrintDataOfMmc_830(PrintContext &ctx, int16_t mmc_no);
void PrintDataOfMmc_850(PrintContext &ctx, int16_t mmc_no);
// The generic printer of programs 100-699, and of the sheets of ranges that
// have no printer of their own.
void PrintDataOfMmc_100(PrintContext &ctx, int16_t mmc_no);
// The generic printer's line width and the indent of a block's further lines.
inline constexpr int kGenericLineWidth = 100;
inline constexpr int kGenericIndent = 7;
// The sheets the generic printer prints a record per data column of.
bool PrintsByColumns(int16_t mmc_no);
// The title of a data column: the trimmed texts of its fixed rows, blanks
// and a text repeating the one above left out, joined by a blank.
QString ColumnTitle(const PrintGrid &grid, int col);

// Whether the range window works on columns instead of rows for a program.
bool RangeByColumns(int16_t mmc_no);

// The range choice: every data row (or column) hidden, then the chosen ones
// shown at the height (width) the range window sets.
void ApplyRange(PrintGrid &grid, int16_t mmc_no, const QVector<int> &chosen);

} // namespace dravin::print
