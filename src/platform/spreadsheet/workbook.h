// Read-only access to spreadsheet workbooks in the Excel 97-2003 binary form
// (.xls): the worksheet names in the workbook's order, and the cells of a
// rectangle of one worksheet as the text a user sees in them.
//
// The workbook library runs in a reader process of its own (dravin-xlsread,
// beside the running executable), limited in memory and time: whatever a
// hostile file makes the library do (crash, allocate without bound, loop,
// write garbage) ends the reader, and the tool gets a refusal.
#pragma once

#include "platform/spreadsheet/cellblock.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

namespace dravin::spreadsheet {

// A cell address such as "A2" or "$AB$10": column and row counted from 0.
struct CellAddress {
    int row = 0;
    int column = 0;
};

// Reads "A1"-style addresses (letters, then digits; dollar signs allowed;
// letters in either case).  Nothing else is an address.
std::optional<CellAddress> ParseCellAddress(const QString &text);

// A number as a spreadsheet shows it in a general cell: integers without a
// decimal part, other values with at most 15 significant digits.
QString NumberText(double value);

// Why a workbook or a rectangle was not read.
enum class ReadFailure {
    None,
    Unreadable,    // the file is no readable workbook, or its reader failed
    NoSheet,       // no worksheet of that name
    BadAddress,    // a cell address is not valid
    TooManyRows,   // the rectangle, clipped to the used area, has 32,767 rows or more
};

class Workbook {
public:
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Opens the workbook at `path`; on failure returns null and says why in
    // `error` (and `failure`).  A name that leads to anything but a regular
    // file is refused at once.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error = nullptr,
                                          ReadFailure *failure = nullptr);

    QStringList sheetNames() const { return names_; }

    // The cells of the rectangle spanned by two addresses (in either corner
    // order) on the worksheet named `sheet`.  The rectangle is first cut
    // back to the worksheet's used area (its start corner always stays),
    // and refused when it then has 32,767 rows or more, before any cell is
    // read.  Returns nothing when the rectangle is not read (`failure` says
    // why, `error` in words).
    std::optional<CellBlock> readRange(const QString &sheet, const QString &first,
                                                  const QString &second, QString *error = nullptr,
                                                  ReadFailure *failure = nullptr);

    // The reader executable: beside the running executable unless set.
    static QString readerProgram();
    // For tests: another reader executable (empty: the usual one), and the
    // time a reader may take (0: the usual 60 s).
    static void setReaderProgram(const QString &path);
    static void setReaderTimeout(int milliseconds);

private:
    Workbook() = default;
    QString path_;
    QStringList names_;
};

// The same read without a workbook opened first: the file is read once,
// the worksheet found by its name (the first of that name).
std::optional<CellBlock> ReadWorkbookRange(const QString &path, const QString &sheet, const QString &first,
                                           const QString &second, QString *error = nullptr,
                                           ReadFailure *failure = nullptr);

} // namespace dravin::spreadsheet
