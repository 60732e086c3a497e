#include "platform/spreadsheet/workbook.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <freexl.h>

namespace dravin::spreadsheet {

std::optional<CellAddress> ParseCellAddress(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (const QChar c : m.captured(1).toUpper())
        column = column * 26 + (c.unicode() - 'A' + 1);
    const int row = m.captured(2).toInt();
    if (row < 1 || column < 1)
        return std::nullopt;
    return CellAddress{row - 1, column - 1};
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (std::fabs(value) < 1e15 && value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

Workbook::~Workbook()
{
    if (handle_)
        freexl_close(handle_);
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::unique_ptr<Workbook> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!QFile::exists(path))
        return fail(QStringLiteral("The file does not exist."));
    std::unique_ptr<Workbook> book(new Workbook);
    const QByteArray native = QFile::encodeName(path);
    if (freexl_open(native.constData(), &book->handle_) != FREEXL_OK) {
        book->handle_ = nullptr;
        return fail(QStringLiteral("The file is not an Excel 97-2003 workbook (.xls)."));
    }
    unsigned int count = 0;
    if (freexl_get_info(book->handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(QStringLiteral("The workbook's worksheets cannot be read."));
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book->handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return fail(QStringLiteral("The workbook's worksheets cannot be read."));
        book->names_ << QString::fromUtf8(name ? name : "");
    }
    return book;
}

std::optional<QVector<QStringList>> Workbook::readRange(const QString &sheet, const QString &first,
                                                        const QString &second, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QVector<QStringList>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const int index = names_.indexOf(sheet);
    if (index < 0)
        return fail(QStringLiteral("The worksheet does not exist."));
    const auto a = ParseCellAddress(first);
    const auto b = ParseCellAddress(second);
    if (!a || !b)
        return fail(QStringLiteral("A cell address is not valid."));
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK)
        return fail(QStringLiteral("The worksheet cannot be read."));
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle_, &rows, &columns);

    const int top = std::min(a->row, b->row), bottom = std::max(a->row, b->row);
    const int left = std::min(a->column, b->column), right = std::max(a->column, b->column);
    QVector<QStringList> cells;
    cells.reserve(bottom - top + 1);
    for (int r = top; r <= bottom; ++r) {
        QStringList line;
        line.reserve(right - left + 1);
        for (int c = left; c <= right; ++c) {
            QString text;
            FreeXL_CellValue value;
            if (static_cast<unsigned int>(r) < rows && c < columns && c <= 0xFFFF
                && freexl_get_cell_value(handle_, static_cast<unsigned int>(r),
                                         static_cast<unsigned short>(c), &value) == FREEXL_OK) {
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
                    break;
                default:
                    break;
                }
            }
            line << text;
        }
        cells << line;
    }
    return cells;
}

} // namespace dravin::spreadsheet
