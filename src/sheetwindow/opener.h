// The sheet opener: turns the program list entry in SelectedMmc into a sheet
// window in the main window's multiple-document area, at most ten child
// windows at a time; fetches the program from the exchange first when on
// line; replaces a window that already shows the program.  Previous and
// Next of a sheet lead to the neighbouring program through it.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class QMdiArea;
class QMdiSubWindow;

namespace dravin::sheet {

class SheetDoc;
class frmChild;

// Installs OpenMmcSheet as the main window's sheet opener (app hooks), so
// that the program tree and the Card Configuration menu open sheets.  Call
// once at start-up.
void InstallSheetOpener();
// Puts the pick-list and duplicate-number windows behind the cell rules.
void InstallEditWindows();

// Opens the sheet of MmcList entry SelectedMmc; empties SelectedMmc on every
// path.
void OpenMmcSheet();

// Opens the program before (11) or after (12) the active sheet's program
// (or the given sheet's, for the sheet whose Previous or Next runs).
void MoveToNeighbourMmc(uint8_t direction);
void MoveToNeighbourMmc(SheetDoc &doc, uint8_t direction);

// The area sheet windows open in: the one set here, else the main window's.
void setSheetArea(QMdiArea *area);
QMdiArea *sheetArea();

// The open sheet windows of the area, in the area's order, and the active
// one (nullptr when the active child window is not a sheet, or none is).
QList<frmChild *> SheetWindows();
frmChild *ActiveSheetWindow();
SheetDoc *ActiveSheet();
// Gives the keyboard to the sheet at the front of the area (the active one)
// at its current cell; Soon, once control is back in the event loop: after
// a sheet's close (done, or stopped by Cancel or a failed save) the keys go
// to the sheet the user now sees.
void FocusFrontSheet();
void FocusFrontSheetSoon();

// Makes the sheet of the area's active child window the current sheet (the
// one the shared edit flags describe).
void SyncCurrentSheet();

// Save As: the sheets read from the file at `previous` go on in its copy,
// the program database now open.  Each sheet with unsaved edits is brought
// to the front and offered for saving into the copy (Yes, No or Cancel),
// and the sheets close, except one the user keeps (Cancel) or whose save
// failed: it stays open with its edits, ready to save into the copy.  True
// when a sheet stays open.
bool SheetsFollowCopy(const QString &previous);

} // namespace dravin::sheet
