// Cells and fields the sheets of programs 500-599 share: the trimmed text of
// a cell, the range's number codec, the first record of a one-record table,
// and the check of a typed cell against the field it is written to.
#pragma once

#include "programs/mmc400_frame.h"
#include "programs/mmc420_frame.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/program.h"

#include <memory>
#include <optional>

namespace dravin::programs::f500 {

using r420::IsUnset;
using r420::ReadNumber;
using frame400::ShowCell;
using frame400::StoreCell;
using sheet::kit::CodecRef;
using sheet::kit::RangeContext;

QString cellAt(const grid::SheetGrid &g, int row, int col);

// A number field as the range declares it: no unset value besides Null and a
// blank cell storing Null unless given.  The codec itself is the shared one.
struct NumberFieldRules {
    QVariantList unset{};                // besides Null
    QString unsetText{};
    bool unsetShowsColumnDefault = false;
    QVariant blank{};                    // Null unless given
    bool blankStoresDefault = false;     // a blank cell stores the column default's number
    int lo = 0;
    int hi = 254;
    int shift = 0;
};
CodecRef Number(NumberFieldRules r);

// The first record of a query, for the sheets of one record (for the site or
// for a tenant).
std::unique_ptr<db::Recordset> openRecords(RangeContext &ctx, int16_t table, bool byTenant);

// Starts editing the first record, or adds one (with the tenant when the
// table is kept per tenant).  True when a record existed.  Records after the
// first were never shown and are left as they are.
bool editFirst(RangeContext &ctx, db::Recordset &rs, bool byTenant);

// System kinds 17 and 18.
bool small1718(const RangeContext &ctx);

// What a typed cell can store: the codec its saver stores it by, checked
// against field `pos` of `table`.
std::optional<sheet::kit::StoreVerdict> checkAt(RangeContext &ctx, int16_t table, int pos, int col,
                                                const sheet::kit::FieldCodec &codec, const QString &text);

} // namespace dravin::programs::f500
