// A sheet cell that stands for one field of a record, read and written
// through a field codec, or for a run of fields read and written through a
// run codec (an address, a text of character codes).  The card sheets of
// 831 and 8311, the entry list of 863 and the LAN and SIP sheets of 836 and
// 8362 show and store their cells this way.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/kit/program.h"
#include "sheet/kit/runcodecs.h"

namespace dravin::programs {

struct FieldCell {
    int col;
    int pos;                        // the field, or the first field of the run
    sheet::kit::CodecRef codec{};   // a field, or
    sheet::kit::RunCodecRef run{};  // a run of fields
};

// The fields `first` .. `first` + `n` - 1 of a record; Null past its end.
QVariantList FieldsOf(const QVariantList &record, int first, int n);

// Every field of the record `rs` is on.
QVariantList RecordOf(db::Recordset &rs);

// What cell `c` shows for `record` (an empty record for one that is missing).
QString ShownFieldCell(sheet::kit::RangeContext &ctx, const FieldCell &c, const QVariantList &record);

// Writes the cell at (`row`, c.col) into the record `rs` is editing or
// adding: a field through its codec; a run of fields only when its text
// reads and no longer shows what `loaded` (the record as it was, when it
// `existed`) shows.
void StoreFieldCell(sheet::kit::RangeContext &ctx, db::Recordset &rs, bool existed, const QVariantList &loaded, int row,
                    const FieldCell &c);

} // namespace dravin::programs
