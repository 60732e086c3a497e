// Per-tenant sheets: the value cells of the sheet are the fields of the one
// record of the selected tenant.  A sheet is a small table naming, for each
// cell, the field behind it and the codec that turns the stored value into
// the cell's text and back (the codecs of fieldcodecs.h or the range's own).
//
// The saver finds the tenant's record (adds it when the tenant has none and
// a cell gives a value), keeps the stored value of a cell that still shows
// what was loaded, and never deletes: a sheet saved unchanged leaves its
// table as it was.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

struct TenantCell {
    QString field;          // the field's name in the table
    int row = 1;
    int col = 0;
    sheet::kit::CodecRef codec;
    sheet::kit::SiteTest onlyWhere = nullptr;
};

struct TenantSheet {
    int16_t mmc = 0;
    std::vector<TenantCell> cells;
    // The field that holds the tenant index on this site; null: tenant_no.
    QString (*keyField)(const sheet::kit::RangeContext &ctx) = nullptr;
    // What a cell shows for a tenant without a record; null: the codec's
    // text of an unset value.
    QString (*noRecord)(sheet::kit::RangeContext &ctx, const TenantCell &cell) = nullptr;
    // Runs after the cells are filled (hidden rows, header texts of a site).
    void (*afterFill)(sheet::kit::RangeContext &ctx) = nullptr;
};

// Cells of consecutive fields prefix + first ... down one column from firstRow.
std::vector<TenantCell> RowRun(const QString &prefix, int first, int count, int firstRow, int col,
                               const sheet::kit::CodecRef &codec);

// The per-tenant sheets of the range; null for another program.
const TenantSheet *FindTenantSheet(int16_t mmc);
const std::vector<TenantSheet> &TenantSheets200();

// Never throws: a cell that cannot be shown gets its codec's fallback text.
void LoadTenantSheet(sheet::kit::RangeContext &ctx, const TenantSheet &sheet);
// Throws on a failed write (the save then rolls back as a whole).
void SaveTenantSheet(sheet::kit::RangeContext &ctx, const TenantSheet &sheet);

} // namespace dravin::programs
