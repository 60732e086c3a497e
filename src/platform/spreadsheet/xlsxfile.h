// Writing a spreadsheet file (.xlsx): one worksheet of text cells.  Every
// cell is written as text, so numbers such as station numbers keep their
// leading zeros.  The file is written whole or not at all: the workbook goes
// to a new file beside the target (system::ReplacingFile), which is written
// to the disk and then renamed onto the target.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace dravin::spreadsheet {

// Writes `rows` (row by row, cell by cell; an empty text leaves its cell
// empty) to the worksheet `sheetName` of a new workbook at `path`.  Returns
// false with a reason in `error` when the file could not be written; the
// target is then as it was and no temporary file is left behind.
bool WriteXlsx(const QString &path, const QVector<QStringList> &rows, const QString &sheetName = {},
               QString *error = nullptr);

} // namespace dravin::spreadsheet
