// Read-only access to spreadsheet workbooks in the Excel 97-2003 binary form
// (.xls): the worksheet names in the workbook's order, and the cells of a
// rectangle of one worksheet as the text a user sees in them.
#pragma once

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

class Workbook {
public:
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Opens the workbook at `path`; on failure returns null and says why in
    // `error`.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error = nullptr);

    QStringList sheetNames() const { return names_; }

    // The cells of the rectangle spanned by two addresses (in either corner
    // order) on the worksheet named `sheet`, row by row.  Returns nothing
    // when the worksheet or an address is not valid (`error` says which).
    std::optional<QVector<QStringList>> readRange(const QString &sheet, const QString &first,
                                                  const QString &second, QString *error = nullptr);

private:
    Workbook() = default;
    const void *handle_ = nullptr;
    QStringList names_;
};

} // namespace dravin::spreadsheet
