// The path of one cell edit of a program sheet, as the sheet window calls it
// from the grid events of grdForm (and grdToll):
//
//   GridClick / CellEnter / GridKeyDown -> GridClickEntry / CellEnterEntry /
//       GridKeyDownEntry: keep the cell's text in CellOldValue and set the
//       grid's Editable for the cell (the key-down entry also returns the
//       sheet function of a function key);
//   BeforeCellEdit   -> BeforeCellEdit: builds the cell's pick list
//       (ComboList: "" plain editor, "|a|b" editable list, "a|b" fixed list);
//   CellEditKeyPress -> CellEditKeyPress: 0 in keyAscii drops the key; limits
//       count bytes in the language's code page (a double-byte character
//       counts 2);
//   AfterEdit        -> AfterEdit: the checks and rules of the cell; a
//       refused edit has its previous text back; returns whether the edit
//       stands, and marks the sheet modified when it does.
//
// Paste and Repeat write cells through ApplyCellText, which runs the same
// steps as typing for each cell.
//
// Everything works on the EditContext's models and the shared edit state;
// the only windows are the message boxes and the pick list and duplicate
// windows (edithooks.h lets tests answer them).
#pragma once

#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellstore.h"

#include <QString>
#include <cstdint>

namespace dravin::sheet {

// --- Entering a cell of grdForm.

// A click on the grid (current cell = the clicked cell).  A header cell
// changes nothing.  On the card map sheet it also keeps the clicked slot and
// refreshes the port list of the second grid.
void GridClickEntry(EditContext &ctx);
// The current cell changed (by mouse, keyboard or code).
void CellEnterEntry(EditContext &ctx);
// A key went down in the grid (not in its editor).  Returns the sheet
// function a function key runs (F1 14 Help, F2 1 Save, F3 3 Print, F4 5 Cut,
// F5 6 Copy, F6 7 Paste, F7 9 Find, F8 11 Previous, F9 12 Next, F10 16
// Close), 0 for any other key.
int GridKeyDownEntry(EditContext &ctx, int keyCode, int shift);
int SheetFunctionOfKey(int keyCode);

// The editability of a cell of a program from the layout table KeyPressEdit
// and the program's own rules (sets grdForm's Editable, or leaves it when
// nothing decides).
void SetCellEditable(const EditContext &ctx, int16_t program, int row, int col);

// --- The cell editor of grdForm.

// Sets grdForm's pick list for the cell about to be edited (empty first).
void BeforeCellEdit(EditContext &ctx, int row, int col);
// A character typed into the open editor; keyAscii 0 drops it.  Enter moves
// the current row down (the edit is committed first), Backspace always passes.
void CellEditKeyPress(EditContext &ctx, int row, int col, int &keyAscii);
// The key filter of the layout table KeyPressEdit for a program's cell.
void FilterKeyPressEdit(const EditContext &ctx, int16_t program, int row, int col, int &keyAscii);
// The pick list of a cell from its BeforeEdit row: `digit` is the kind the
// row gives the cell and `parameter` its parameter text.
void MakeComboListBeforeEdit(const EditContext &ctx, int16_t program, int digit, const QString &parameter, int row,
                             int col);

// The edit of (row, col) has been committed.  Unchanged text (after
// trimming) runs nothing.  Returns true when the edit stands.
bool AfterEdit(EditContext &ctx, int row, int col);

// What the codec that saves (row, col) makes of `text` (its registered parse
// or its declaration's codec, on the sheet's tenant and group); nullopt for
// a cell that no codec covers.  AfterEdit refuses a text it refuses.
std::optional<kit::StoreVerdict> StoreVerdictOfCell(const EditContext &ctx, int row, int col, const QString &text);
// Writes into each data cell of rows `firstRow` to `lastRow` the text the
// codec that saves it shows for what it would store (a blank cell the text
// of its blank value), where that differs from what the cell holds.
void ShowCellsAsStored(const EditContext &ctx, int firstRow, int lastRow);

// --- Writing a cell as the user would (Paste, Repeat).

enum class CellTextResult {
    Skipped,    // the cell is not editable
    Refused,    // not an entry of the cell's list, or refused by its checks
    Accepted,   // the text (possibly as the rules rewrote it) stands
};
// Makes (row, col) the current cell and prepares it as entering it does;
// then a cell that may not be edited is skipped; a cell with a pick list
// takes the text only when it is exactly one of the list's entries (an
// editable list also takes any other text, through the checks); every other
// cell takes the text and runs the after-edit checks and rules.  A refused
// text leaves the cell as it was.
CellTextResult ApplyCellText(EditContext &ctx, int row, int col, const QString &text);

// --- The second grid grdToll, by the rules the program registers for it
// (the ports of a card map slot; the eight numbers of a group of 807 and
// 8071).

void TollClickEntry(EditContext &ctx);
void TollKeyDownEntry(EditContext &ctx);
void TollBeforeCellEdit(EditContext &ctx, int row, int col);
void TollCellEditKeyPress(EditContext &ctx, int row, int col, int &keyAscii);
// Returns true when the edit stands.
bool TollAfterEdit(EditContext &ctx, int row, int col);

} // namespace dravin::sheet
