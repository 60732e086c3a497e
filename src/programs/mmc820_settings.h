// The settings sheets of programs 821-823 and 829, loaded and saved for the
// dispatcher of 820-829, and the record helpers they share with the entry
// lists of the range.
#pragma once

#include "programs/mmc700_list.h"
#include "sheet/kit/context.h"
#include "sheet/kit/keyed.h"

namespace dravin::programs::f820 {

using sheet::kit::RangeContext;

bool unsetByte(const QVariant &v);

QString quoted(const QString &table);

// Edits the record of `key` in place (or adds it when `found` is false),
// setting only the fields whose value differs from the stored one; the key
// fields are set by the table.  A failed write throws.
void updateChanged(sheet::kit::KeyedTable &table, const QVariantList &key, bool found, const list700::Row &stored,
                   const list700::Row &row);

void load821(RangeContext &ctx);
void save821(RangeContext &ctx);
void load822(RangeContext &ctx);
void save822(RangeContext &ctx);
void load823(RangeContext &ctx);
void save823(RangeContext &ctx);
void load829(RangeContext &ctx);
void save829(RangeContext &ctx);

} // namespace dravin::programs::f820
