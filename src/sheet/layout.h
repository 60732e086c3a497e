// The shape of a sheet from the layout database: the sheet_draw row of the
// program (fixed rows and columns, counts, widths, heights, merges), the
// tenant and group selectors with their captions, and the header texts of
// mmc_text by the program's header scheme.
//
// BuildSheet and RelayoutSheet, which lay a sheet out and then set its
// selectors up and fill it, are in programs/dispatch.h beside the fill
// dispatcher they call.
#pragma once

#include "sheet/sheetenv.h"

#include "platform/db/database.h"

#include <QString>
#include <cstdint>

namespace dravin::sheet {

// One caption from a program's header texts (mmc_text rows, or any rows of
// the same columns): the language text of the row's lang id when it has one,
// else the row's own text; empty when no row applies.  With `twoLines` the
// caption of `secondId` follows after a line feed and a carriage return.
QString GetHeaderText(db::Recordset &texts, int16_t textId, bool twoLines = false, int16_t secondId = 0);

// Which header scheme a program's captions follow.
enum class HeaderScheme {
    General,        // fixed rows whole, then the fixed columns of each row
    TwoTextsPerCol, // 110, 300, 400, 503, 831, 849, 1101
    Scheme615,      // 615 from database version 200
    TwoRows,        // 112, 114, 607, 997 (997 adds its value ranges)
    Scheme425,      // 425
    Scheme4251,     // 4251
    TwoLinesFromCol1, // 413, 415, 430, 502
    Scheme804,      // 804
    Scheme733,      // 733
    Scheme734,      // 734
};
// The scheme of a program as BuildSheet uses it (RelayoutSheet always uses
// the general one).
HeaderScheme HeaderSchemeOf(int16_t mmc, int16_t dbVersion);
// A program's header scheme that does not depend on the database version
// (for its registered rules).
template <HeaderScheme S>
HeaderScheme FixedHeaderScheme(int16_t)
{
    return S;
}

// Writes the header captions of `scheme` into the fixed cells of `grid`
// (already shaped) from the program's mmc_text rows.  Each cell is written
// on its own: a failing caption leaves that cell and goes on.
void WriteHeaderTexts(grid::SheetGrid &grid, db::Recordset &texts, int16_t mmc, HeaderScheme scheme);

// The programs whose selectors SetGroupCombo fills after BuildSheet's layout.
bool IsGroupComboProgram(int16_t mmc);

// How LayoutSheet treats the selectors and captions.
enum class LayoutKind {
    Build,     // selectors set up, the program's own header scheme
    Relayout,  // selectors left alone, the general header scheme
};

// Lays the sheet out: finds the first applicable sheet_draw row of
// sel.mmc_no (none: message 2340/2341, nothing changed, returns false), then
// (Build only) empties and sets up the selectors, then shapes the grid,
// merges, writes the header texts, widths, alignment and heights.  Every
// step is guarded: a failing step is skipped.  Does not rewrite 845, does
// not call SetGroupCombo or the fill.
bool LayoutSheet(SheetEnv &env, const SheetSelection &sel, LayoutKind kind);

} // namespace dravin::sheet
