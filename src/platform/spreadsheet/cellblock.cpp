#include "platform/spreadsheet/cellblock.h"

#include <algorithm>

namespace dravin::spreadsheet {

CellBlock::CellBlock(int rows, int columns)
    : rows_(std::max(rows, 0)), columns_(std::clamp(columns, 0, 0xFFFF + 1))
{
    rowStart_.reserve(1);
    rowStart_ << 0;
    offsets_ << 0;
}

QString CellBlock::text(int row, int column) const
{
    if (row < 0 || row >= rowStart_.size() - 1 || column < 0 || column >= columns_)
        return {};
    const auto first = cells_.cbegin() + rowStart_[row];
    const auto last = cells_.cbegin() + rowStart_[row + 1];
    const auto it = std::lower_bound(first, last, column, [](const Cell &c, int col) { return c.column < col; });
    if (it == last || it->column != column)
        return {};
    const uint32_t from = offsets_[int(it->text)];
    const uint32_t to = offsets_[int(it->text) + 1];
    return QString::fromUtf8(pool_.constData() + from, qsizetype(to - from));
}

QStringList CellBlock::row(int row) const
{
    QStringList out;
    out.reserve(columns_);
    for (int c = 0; c < columns_; ++c)
        out << text(row, c);
    return out;
}

qint64 CellBlock::heldBytes() const
{
    return sizeof(*this) + qint64(rowStart_.capacity()) * qint64(sizeof(uint32_t))
        + qint64(cells_.capacity()) * qint64(sizeof(Cell)) + pool_.capacity()
        + qint64(offsets_.capacity()) * qint64(sizeof(uint32_t));
}

void CellBlock::closeRowsUpTo(qint64 position)
{
    // Rows whose last cell lies before `position` end here.
    if (columns_ == 0)
        return;
    const qint64 rowsDone = std::min<qint64>(position / columns_, rows_);
    while (rowStart_.size() - 1 < rowsDone)
        rowStart_ << uint32_t(cells_.size());
}

bool CellBlock::addEmpty(qint64 count)
{
    if (count < 0 || count > qint64(rows_) * columns_ - placed_)
        return false;
    placed_ += count;
    closeRowsUpTo(placed_);
    return true;
}

bool CellBlock::place(uint32_t text)
{
    if (complete())
        return false;
    cells_.append(Cell{text, uint16_t(placed_ % columns_)});
    ++placed_;
    closeRowsUpTo(placed_);
    return true;
}

bool CellBlock::addText(const QByteArray &utf8)
{
    if (complete() || qint64(pool_.size()) + utf8.size() > qint64(UINT32_MAX))
        return false;
    pool_ += utf8;
    offsets_ << uint32_t(pool_.size());
    return place(uint32_t(offsets_.size() - 2));
}

bool CellBlock::addShared(uint32_t shared)
{
    if (qint64(shared) >= qint64(offsets_.size()) - 1)
        return false;
    return place(shared);
}

} // namespace dravin::spreadsheet
