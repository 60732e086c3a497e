// Record layouts of the tables whose message records do not follow the
// generic rule of db_info's field sizes.  One statement for both directions:
// the decoder of received tables reads records by them, the upload encoder
// writes records by them.
//
// Three groups, chosen by the table number alone:
//   text fields   the db_info sizes hold, but some one- and two-byte fields
//                 are texts of one or two characters (219, 420, 726, 7261,
//                 727);
//   plain runs    every field a byte, or a word then bytes, whatever db_info
//                 lists for the single fields (fields_cnt still counts them);
//   fixed         a record fixed run by run, some runs only at some database
//                 versions or system kinds, the dump pages among them.
// Columns are addressed by their position in the table's column order.
#pragma once

#include "transfer/storetable.h"

#include <QSet>
#include <QVector>
#include <cstdint>
#include <optional>

namespace dravin::transfer {

enum class RunKind {
    Byte,       // one column per byte
    Word,       // one column per two bytes, the exchange's sign rule
    Text,       // one column, `bytes` bytes of text
    Character,  // one column per byte, the character of that code
};

struct LayoutRun {
    int offset = 0;        // from the start of the record
    int bytes = 0;
    int firstColumn = 0;
    RunKind kind = RunKind::Byte;
    // Character runs: the byte 255 reads as a space (else as the character
    // of code 255).
    bool ffIsSpace = false;

    int columns() const
    {
        switch (kind) {
        case RunKind::Word: return bytes / 2;
        case RunKind::Text: return 1;
        default: return bytes;
        }
    }
};

// The site the layouts depend on.
struct LayoutSite {
    int dbVersion = 0;
    int systemKind = 0;
};
LayoutSite CurrentLayoutSite();

// Which way the record goes: some tables travel by the generic rule on
// upload though they have a fixed layout on download.
enum class Direction { Download, Upload };

// The runs of a record of `table` that exist at the site, in record order;
// std::nullopt when the table follows the generic rule (with the text
// fields of TextFieldsOf).  `layout` gives fields_cnt to the plain runs.
std::optional<QVector<LayoutRun>> FixedLayoutOf(int16_t table, const MsgLayout &layout, const LayoutSite &site,
                                                Direction direction);

// The runs of a record of `table` whichever way it is laid out: the fixed
// layout when the table has one at the site, else one run per field of the
// generic rule (1 a byte, 2 a word, more or a text field a text; size 0 not
// carried).
QVector<LayoutRun> RecordRunsOf(int16_t table, const MsgLayout &layout, const LayoutSite &site, Direction direction);

// The one- and two-byte fields of the generic layout that are texts.
QSet<int> TextFieldsOf(int16_t table, const MsgLayout &layout);

// Tables with a layout of their own (every group), for the table coders.
QVector<int16_t> TablesWithOwnLayout();

// Decodes one record by its runs into the row being added.  A run that reads
// past the data leaves its columns and those of the later runs unset.
void DecodeFixedRecord(db::Recordset &row, const QByteArray &rx, int32_t start, const QVector<LayoutRun> &runs);

} // namespace dravin::transfer
