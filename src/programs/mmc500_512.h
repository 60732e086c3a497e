// Programs 512-515, loaded and saved for the dispatcher of 510-599: the
// holidays (512) and the dated periods (515), numbered entry lists compacted
// on save; the times of day (513) and the tone destinations (514).
#pragma once

#include "sheet/kit/context.h"

#include <QString>
#include <vector>

namespace dravin::programs::f500 {

using sheet::kit::RangeContext;

struct EntryList {
    int16_t mmc;
    QString entryField;
    bool byTenant;
    int firstPos;                       // the field of column 1
    std::vector<int> shifts;            // per value column: shown = stored + shift
};

extern const EntryList kHolidays;   // 512
extern const EntryList kPeriods;    // 515

void loadEntries(RangeContext &ctx, const EntryList &l);
// The complete rows become entries 0, 1, ... in sheet order and the rest of
// the sheet's entries are unset.
void saveEntries(RangeContext &ctx, const EntryList &l);
void load512(RangeContext &ctx);
void load513(RangeContext &ctx);
void save513(RangeContext &ctx);
void load514(RangeContext &ctx);
void save514(RangeContext &ctx);

} // namespace dravin::programs::f500
