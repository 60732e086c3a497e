// The line shapes most printers share, driven by small descriptors: an entry
// list of k entries a line, one line per printed row, and one line for the
// whole sheet.  Irregular layouts are written by hand on the same pieces.
#pragma once

#include "print/printjob.h"

#include <functional>
#include <memory>
#include <vector>

namespace dravin::db {
class Recordset;
}

namespace dravin::print {

// Fields: left-aligned (L) and right-aligned (R) in n characters.
inline QString L(const QString &text, int width) { return padLeft(text, width); }
inline QString R(const QString &text, int width) { return padRight(text, width); }
// "(" & the text right-aligned in n & ") ": the label that opens most entries.
inline QString Label(const QString &text, int width) { return bracketed(text, width) + u' '; }
inline QString Spaces(int n) { return QString(n, u' '); }

// Which data rows a layout prints.
enum class Rows {
    Visible,          // height not 0
    Keyed,            // visible and cell 1 not blank
    KeyedBy1or2,      // visible and cell 1 or cell 2 not blank
    All,              // every data row, whatever its height
};
bool Prints(const Row &row, Rows which);

using RowText = std::function<QString(const Row &)>;

// k entries a line, one per printed row, the rest written.
struct EntryList {
    std::vector<int> programs;
    int perLine = 1;
    Rows rows = Rows::Visible;
    bool groupHeader = false;    // the group header line before the data
    RowText entry;
};

// One line per printed row.
struct RowLines {
    std::vector<int> programs;
    Rows rows = Rows::Visible;
    RowText line;
    bool groupHeader = false;    // the group header line before the data
};

// One line for the sheet, written whatever the row heights.
struct SheetLine {
    std::vector<int> programs;
    std::function<QString(const PrintGrid &)> line;
};

// Runs the layout of `mmc_no` from the tables; false when none names it.
bool PrintByDescriptor(PrintContext &ctx, int16_t mmc_no, const std::vector<EntryList> &lists,
                       const std::vector<RowLines> &lines, const std::vector<SheetLine> &sheetLines);

// Runs an entry list over the data rows (after its group header line).
void PrintEntryList(PrintContext &ctx, const EntryList &layout);

// The program's own texts of the layout database (`mmc_text`) by id, as the
// sheet shows them on this system; empty without a layout database or row.
class MmcTexts {
public:
    MmcTexts(PrintContext &ctx, int16_t mmc_no);
    ~MmcTexts();
    QString operator()(int id);

private:
    std::unique_ptr<db::Recordset> rs_;
};

// The number a text begins with (0 when none) in two digits at least:
// "7" gives "07", "12" gives "12".
QString TwoDigits(const QString &text);

// For each data column c from `from` to the last: fn(c).
template <typename Fn>
void ForColumns(const PrintGrid &g, int from, Fn fn)
{
    for (int c = from; c < g.cols(); ++c)
        fn(c);
}

} // namespace dravin::print
