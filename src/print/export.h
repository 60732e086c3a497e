// The spreadsheet export that the Print function of the overview sheets runs
// instead of printing: program 108, program 1081 in both its views (its own
// and the station groups view 1082), and program 409.  The grid on screen is
// written to an .xlsx file, one heading row, then every data row with every
// column, all cells as text.
#pragma once

#include "print/snapshot.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class QWidget;

namespace dravin::print {

// Whether the snapshot shows the station groups view of program 1081.
bool IsStationGroupsView(const PrintSnapshot &snapshot);

// The file name the save dialog proposes: "MMC108.xlsx", "MMC1081.xlsx"
// ("MMC1082.xlsx" for the station groups view) or "MMC409.xlsx".
QString ExportFileName(const PrintSnapshot &snapshot);

// The fixed English headings of program 409's columns (80 and 81 have none).
QStringList TrunkSummaryHeadings();

// The rows of the file: the headings (409's fixed ones, else each column's
// title from the sheet's header rows), then the grid's data rows from its
// first data row on, every column, each cell as the sheet shows it.
QVector<QStringList> ExportRows(const PrintSnapshot &snapshot);

enum class ExportResult { Written, Cancelled, Failed };

// The whole export: a save dialog in the writable folder with the proposed
// name, a name that leads to something other than a file refused (Failed,
// with its message), a question before an existing file is replaced, the file written
// whole, and a message naming the file written or the failure.  `writtenPath`
// receives the path chosen.
ExportResult ExportSheetToExcel(const PrintSnapshot &snapshot, QWidget *parent = nullptr,
                                QString *writtenPath = nullptr);

} // namespace dravin::print
