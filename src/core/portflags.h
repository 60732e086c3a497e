// The port flag matrix: the in-memory form of the per-port bit maps that the
// tables of programs 304, 314, 3141 and 433 keep.  A record belongs to one
// port (port_no) and holds, in its fields 1 to N (by position), 8 flags a
// field: bit j of field i is the flag of port row (i - 1) * 8 + j.  Program
// 304 has a second block in fields N + 1 to 2N.  The record of port 2000
// lists the ports that exist.
//
// The matrix is a value: each sheet window owns its own, so two open sheets
// never share or overwrite each other's flags.
//
// Also the address arithmetic of the memory and trace dump rows.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace dravin::app {

// One port row of the matrix; each value 0 or 1.
struct PortFlagRow {
    uint8_t listed = 0;   // the port is a row of the sheet
    uint8_t flag1 = 0;    // flag in the first block of the chosen port's record
    uint8_t flag2 = 0;    // flag in the second block (program 304)

    bool operator==(const PortFlagRow &) const = default;
};

// Indexed from 0 by port row.  The sheet sizes it (at least 8 * N rows) and
// fills `listed` off line.
using PortFlagMatrix = std::vector<PortFlagRow>;

// The port whose record lists the ports that exist.
constexpr int16_t PortListRecord = 2000;

// The number N of flag fields of a block, by program and system kind; 0 for
// a system kind that keeps no flag fields.
int16_t FlagFieldCount(int16_t mmc, int16_t systemKind);

// The flag fields of a block that the group sheets (304, 314, 433) read and
// write: FlagFieldCount, or on a system kind it gives none, as many as the
// sheet's `ports` need, at most what the program's table holds.  So every
// kind that offers the sheet reads back what its save wrote.
int16_t GroupFlagFieldCount(int16_t mmc, int16_t systemKind, size_t ports);

// Reads the record of `port` in table `mmc` of state().ProgramDb and unpacks
// its flag fields: into `listed` for port 2000, else into `flag1` (and, for
// program 304, the second block into `flag2`).  A Null field counts as 0.
// Without a record, or with N 0, the matrix is left as it was.  A matrix
// shorter than 8 * N rows is first lengthened with empty rows, so that no
// flag of the record is dropped.  Database errors reach the caller.
void LoadFlagBits(PortFlagMatrix &matrix, int16_t mmc, int16_t port);
// The same with the block's field count given.
void LoadFlagBits(PortFlagMatrix &matrix, int16_t mmc, int16_t port, int16_t fieldCount);

// The byte of flag field `i` (from 1): flag1 (`column` 1) or flag2 (`column`
// 2) of rows (i - 1) * 8 to (i - 1) * 8 + 7, row (i - 1) * 8 + j giving bit
// j.  Rows outside the matrix add nothing; another column gives 0.
uint8_t PackFlagBits(const PortFlagMatrix &matrix, int16_t i, uint8_t column);

// The dump address `n` rows of 16 bytes after the hexadecimal address
// `text` (digits 0-9, A-F in either case; any other character reads as 0),
// as 8 upper-case hexadecimal digits.  Addresses are 32-bit: a longer text
// keeps its last 8 digits' value and the sum wraps past FFFFFFFF.
QString AddHexAddress(const QString &text, int16_t n);

} // namespace dravin::app
