// What the cell editing rules see of one sheet window, and the small helpers
// every rule shares: cell texts, numbers read from texts, the selector
// indexes, refusing an edit, the program's item texts.
//
// The window keeps one EditContext for its lifetime and passes it to every
// entry point of celledit.h; the rules work on its SheetEnv (grid models,
// selectors, port map) and on the shared edit state (CellOldValue,
// EditAccepted, SheetDirty, PickedValue), so they run without a display.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/sheetenv.h"

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace dravin::sheet {

struct EditContext {
    SheetEnv *env = nullptr;
    // The program the sheet shows (for a sheet that shows one of its
    // sub-sheets, the program; the sub-sheet's number stands in
    // env->txtTemp).
    int16_t mmc = 0;
    // Card map sheet: the slot of the last click on a data row of grdForm
    // (its row - 1).
    uint8_t selectedSlot = 0;
    // Parent of the message boxes and windows the rules show.
    QWidget *window = nullptr;

    grid::SheetGrid &grid() const { return *env->grdForm; }
};

namespace edit {

// The number a cell text starts with: blanks skipped, an optional sign,
// digits, an optional decimal point and fraction, an optional exponent; 0
// when the text does not start with a number.
double CellNumber(const QString &text);
// That number rounded to a whole number, halves to the even neighbour;
// std::nullopt when it lies outside the signed 32-bit range.
std::optional<int32_t> CellInteger(const QString &text);
// Rounded as above and clamped into [lo, hi] (layout parameters, indexes).
int32_t CellIntegerClamped(const QString &text, int32_t lo, int32_t hi);

// Selector indexes as the rules read them: the list index, 0 when the
// selector shows no text or has no entry chosen.
int16_t GroupIndex(const EditContext &ctx);
int16_t TenantIndex(const EditContext &ctx);
// The sub-sheet on screen of a sheet that shows one (the number in txtTemp).
int16_t SubSheet(const EditContext &ctx);
// The program whose cell rules the sheet's cells follow: the one its
// registered rules name (a sheet showing a sub-sheet), else the sheet's own.
int16_t RulesProgram(const EditContext &ctx);

// The text of a cell of grdForm, trimmed / as held; empty outside the grid.
QString Cell(const EditContext &ctx, int row, int col);
QString RawCell(const EditContext &ctx, int row, int col);
// Writes a cell of grdForm; a cell outside the grid is left alone.
void SetCell(const EditContext &ctx, int row, int col, const QString &text);

// The edit of (row, col) is refused: CellOldValue goes back into the cell
// and EditAccepted becomes false.
void Refuse(const EditContext &ctx, int row, int col);
// CellOldValue goes back into the cell; EditAccepted is left as it is.
void PutBack(const EditContext &ctx, int row, int col);

// The language's item rows of a program ("SELECT * FROM <ItemTable> WHERE
// mmc_no = ?"); null when the layout database is not open or has no such
// table.
std::unique_ptr<db::Recordset> OpenItemRows(int16_t mmc);
// Item text / id through the rows above; "" and 0 when there are none.
QString ItemText(db::Recordset *items, int16_t id);
int16_t ItemId(db::Recordset *items, const QString &text);

// The text that stands for "none" in the lists (language text 10000).
QString NoneText();

// Applicability of a layout row standing in `rs` (the kit's test).
using kit::RowApplies;

} // namespace edit
} // namespace dravin::sheet
