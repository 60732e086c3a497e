// What the workbook reader process (dravin-xlsread) and the tool say to each
// other.  The reader writes records to its standard output; each record is
// one tag byte, the payload's length as a 32-bit little-endian number, and
// the payload.  Plain C++ with no library: the reader includes it too.
//
//   dravin-xlsread names FILE
//       one 'S' record per worksheet name (UTF-8), in the workbook's order,
//       then 'Z'.
//   dravin-xlsread cells FILE SHEET TOP LEFT BOTTOM RIGHT
//       SHEET the worksheet's name (the first of that name), the
//       rectangle's corners counted from 0
//       (TOP <= BOTTOM, LEFT <= RIGHT); a 'D' record with the worksheet's used
//       rows and columns (two 32-bit numbers), then the cells of the
//       rectangle clipped by ClipToUsedArea, row by row: 'I' a 32-bit
//       integer, 'R' a 64-bit double, 'T' a text (UTF-8), 'U' a 32-bit
//       number k: the same text as the cell of the k-th value record ('I',
//       'R' or 'T', counted from 0) of this read, for a text the workbook
//       shares between cells; '0' an empty cell, 'E' a 32-bit count of
//       empty cells in a row of the reading order; then 'Z'.
//   On a file the library cannot read, an 'X' record (payload: one byte,
//   a ReaderRefusal) and exit status 2.
#pragma once

#include <algorithm>
#include <cstdint>

namespace dravin::spreadsheet::reader {

constexpr char kSheetName = 'S';
constexpr char kUsedArea = 'D';
constexpr char kIntCell = 'I';
constexpr char kDoubleCell = 'R';
constexpr char kTextCell = 'T';
constexpr char kSharedText = 'U';
constexpr char kEmptyCell = '0';
constexpr char kEmptyRun = 'E';
constexpr char kRefusal = 'X';
constexpr char kEnd = 'Z';

enum ReaderRefusal : uint8_t {
    NotAWorkbook = 1,    // the library does not open the file
    NoSuchSheet = 2,     // no worksheet of that name
    SheetUnreadable = 3, // the worksheet cannot be read
};

// The reader limits itself to this much address space and processor time
// before it opens the file: a workbook that makes the library allocate
// without bound or loop fails in the reader, not in the tool.  The library
// holds every worksheet's used area at about 16 bytes a cell, so 512 MiB takes
// two worksheets of the file form's full size; a file claiming more fails
// after the reader has touched its memory (a few seconds on a busy machine).
constexpr uint64_t kReaderAddressSpace = 512ull * 1024 * 1024;
constexpr unsigned kReaderCpuSeconds = 60;

// The longest record the tool accepts, and the most cell text of one read.
constexpr uint32_t kMaxRecord = 1024 * 1024;
constexpr uint64_t kMaxTextBytes = 256ull * 1024 * 1024;
// The most cells of one read: the most rows the import reads at a time by
// the widest worksheet of the file form (256 columns).
constexpr int64_t kMaxRows = 32766;
constexpr int64_t kMaxCells = kMaxRows * 256;

struct Rect {
    int64_t top = 0;
    int64_t left = 0;
    int64_t bottom = 0;
    int64_t right = 0;
    int64_t rows() const { return bottom - top + 1; }
    int64_t columns() const { return right - left + 1; }
};

// A rectangle cut back to the worksheet's used area: rows below the last
// used row and columns right of the last used column are left out, but the
// start corner always stays, so a rectangle at or past the used area's edge
// still reads its first row and column (as empty cells).
inline Rect ClipToUsedArea(Rect r, uint32_t usedRows, uint32_t usedColumns)
{
    r.bottom = std::min(r.bottom, std::max<int64_t>(r.top, int64_t(usedRows) - 1));
    r.right = std::min(r.right, std::max<int64_t>(r.left, int64_t(usedColumns) - 1));
    return r;
}

} // namespace dravin::spreadsheet::reader
