// The row-wise one-record shape: a sheet whose cells each stand for a field
// (or a run of fields) of one record, cell (row, column) to field position.
// The record is the table's first, the one of a fixed key, or the one of the
// sheet's tenant or group index; a record that is missing shows every cell
// unset and is added by the save with its key.
//
// Save: the record is edited in place (fields the sheet does not show keep
// their values), a cell that still shows what was loaded keeps its stored
// value, and a failed write throws so the save rolls back as a whole.
#pragma once

#include "sheet/kit/cellstore.h"
#include "sheet/kit/program.h"
#include "sheet/kit/runcodecs.h"

#include <functional>

namespace dravin::sheet::kit {

enum class RecordBy {
    First,      // the table's first record
    FixedKey,   // keyField = fixedKey
    Tenant,     // keyField = the sheet's tenant index
    Group,      // keyField = the sheet's group index
};

// One cell: a field by its position with a one-field codec, or a run of
// fields from that position with a run codec.
struct RecordCell {
    int row = 0;
    int col = 0;
    int pos = 0;
    CodecRef codec{};
    RunCodecRef run{};
    SiteTest onlyWhere = nullptr;   // a cell a site does not use is neither shown nor written
};

struct OneRecordSheet {
    QString table{};
    RecordBy by = RecordBy::First;
    QString keyField{};              // FixedKey, Tenant, Group
    QVariant fixedKey{};             // FixedKey
    bool clearFirst = false;         // clear the scrollable cells before the fill
    std::vector<RecordCell> cells{};
};

// Fills the cells from the record.  Never throws.
void LoadOneRecord(RangeContext &ctx, const OneRecordSheet &sheet);
// Writes the cells into the record (added with its key when missing).
void SaveOneRecord(RangeContext &ctx, const OneRecordSheet &sheet);

// The verdict of the codec of cell (row, col) on a typed text, checked
// against the table's fields; nullopt for a cell the sheet does not store.
std::optional<StoreVerdict> CheckOneRecordCell(RangeContext &ctx, const OneRecordSheet &sheet, int row, int col,
                                               const QString &text);
// Registers the cells of a one-record sheet as the edit-time check of `mmc`
// (RegisterCellStore); `sheetOf` builds the sheet the loader and saver use.
bool RegisterOneRecordStore(int16_t mmc, std::function<OneRecordSheet(RangeContext &ctx)> sheetOf);

} // namespace dravin::sheet::kit
