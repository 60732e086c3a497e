// The invalid-input pick list: the values a cell accepts for a list id (the
// station numbers of the ports of some device kinds, the stations of station
// groups, dial codes, short fixed lists), the check of a typed text against
// them, and the pick list window offered when the text is not one of them.
// Also the station-type pick list of program 315 and the dial-code
// expansion of table 824.
#pragma once

#include "sheet/edit/editcontext.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace dravin::sheet {

// The station numbers a list shows for its ports: those of the sheet's
// tenant, or those of tenant 1 for a cell that shows every port so (the
// programmable keys), whatever tenant the sheet shows.
enum class StationNumbers { OfSheetTenant, OfTenantOne };

// Checks `typed` in the cell (row, col) against list `listId`:
// - a valid text stands (EditAccepted untouched);
// - otherwise the cell is emptied and the valid values are offered; a choice
//   goes into the cell, no choice puts CellOldValue back and refuses;
// - with no valid value at all the cell stays empty, message 2023 (title
//   2024) shows and EditAccepted becomes false.
void ShowCellSelection(const EditContext &ctx, int16_t listId, const QString &typed, int row, int col,
                       StationNumbers numbers = StationNumbers::OfSheetTenant);

// The values ShowCellSelection offers for list `listId` in the cell (row,
// col), sorted as its pick list shows them; the cell is not changed.
QStringList CellSelectionEntries(const EditContext &ctx, int16_t listId, int row, int col,
                                 StationNumbers numbers = StationNumbers::OfSheetTenant);

// Every dial code of the entries of table 824 (wait_len 1-4, stn_disp 1, a
// value in field 1), in entry order, each widened by the trailing digits the
// entry waits for; at most kMaxDialCodes texts.
inline constexpr int kMaxDialCodes = 3001;
QStringList ExpandDialCodes();

// The pick-list entry of the system's fixed port (see edit::FixedListPort):
// adds its station number in the tenant to `entries`, or returns true when
// `typed` is that number.  Nothing is added where the system has no such
// port or the port no number.
bool FixedPortSelection(QStringList &entries, int16_t tenant, const QString &typed);

// The pick-list entries of the tenant's station groups of the given types
// (the station numbers of their pseudo-ports): adds them to `entries`, or
// returns true when `typed` is one of them.
bool GroupStationSelection(QStringList &entries, int16_t tenant, const QVector<int> &types, const QString &typed);

namespace edit {
// The port whose station number stands for the system's fixed entry of the
// pick lists; -1 outside the families.
int16_t FixedListPort(int16_t systemKind);
} // namespace edit

} // namespace dravin::sheet
