// The cells of a rectangle read from a worksheet, as the text a user sees in
// them, held compactly: an empty cell takes no room, and a text the
// workbook shares between cells (its shared string table) is held once.  So
// what a read holds follows what the workbook holds, not the size its used
// area claims: a small file claiming 32,766 rows of 256 columns holds a few
// bytes.  Cells come in row by row, each row from left to right.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace dravin::spreadsheet {

class CellBlock {
public:
    CellBlock() = default;
    CellBlock(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The text of a cell; empty for an empty cell and outside the block.
    QString text(int row, int column) const;
    // The texts of one row, a cell each.
    QStringList row(int row) const;
    // The memory the block holds, in bytes.
    qint64 heldBytes() const;

    // Filling, in reading order.  Each call places the next cells; false
    // (nothing placed) when they do not fit in what is left of the block,
    // or `shared` names no text added before.
    bool addEmpty(qint64 count = 1);
    // A text (UTF-8); its number for addShared is the count of texts added
    // before it.
    bool addText(const QByteArray &utf8);
    bool addShared(uint32_t shared);
    // Whether every cell has been placed.
    bool complete() const { return placed_ == qint64(rows_) * columns_; }
    // The bytes of the texts held.
    qint64 textBytes() const { return pool_.size(); }

private:
    struct Cell {
        uint32_t text;     // index into offsets_
        uint16_t column;
    };
    bool place(uint32_t text);
    void closeRowsUpTo(qint64 position);

    int rows_ = 0;
    int columns_ = 0;
    qint64 placed_ = 0;
    QVector<uint32_t> rowStart_;   // index into cells_ of each row's first cell; one more at the end
    QVector<Cell> cells_;          // the cells that hold a text, in reading order
    QByteArray pool_;              // the texts, one after another
    QVector<uint32_t> offsets_;    // where each text starts in pool_; one more at the end
};

} // namespace dravin::spreadsheet
