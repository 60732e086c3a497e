// Encoding a program table for an upload: the mirror of storing a received
// table.  The table that db_info names for the message is read in its upload
// order and every record is written into the send buffer, by the generic
// rule of the db_info field sizes or by the table's own layout.
//
// A value that its field cannot carry (a byte outside 0..255, a word outside
// -32768..65535, a text longer than its field or with a character the code
// page in force lacks, a value that is no number) is refused: the whole
// table is, naming the row and the field, so that nothing is ever sent as
// zeros or '?' in its place.
#pragma once

#include "transfer/storetable.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace dravin::transfer {

struct UploadRefusal {
    int16_t table = 0;
    int row = 0;     // 1-based, in upload order
    int field = 0;   // column position in the table
};

struct EncodedTable {
    int16_t table = 0;
    int recordSize = 0;
    int recordCount = 0;
    QByteArray data;   // recordSize x recordCount bytes
    std::optional<UploadRefusal> refusal;
    // The table could not be read (missing, or the database failed).
    bool unreadable = false;
};

// The rows of table 997 that go out: those of the sheet's chosen group.
// The group selector's index: 1 sends the list of item 1, any other index
// that of item 0; -1 (no sheet with a group selector) sends item 1's list.
struct UploadChoice {
    int group997 = -1;
};

// Reads and encodes the table of `layout` from the current program
// database.  std::nullopt when the table holds no record; `unreadable` when
// it cannot be read.
std::optional<EncodedTable> EncodeTableForUpload(const MsgLayout &layout, const UploadChoice &choice = {});

} // namespace dravin::transfer
