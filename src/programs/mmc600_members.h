// The member lists of programs 600-605: the station list (600), the station
// groups (6000, 601, 6011), the trunk groups (603, 6031) and the page zones
// (604, 605), loaded and saved for the range's dispatcher.
#pragma once

#include "sheet/kit/context.h"

#include <QString>

namespace dravin::programs::f600 {

using sheet::kit::RangeContext;

void load600(RangeContext &ctx);
void save600(RangeContext &ctx);
void load6000(RangeContext &ctx);
void save6000(RangeContext &ctx);
void load601(RangeContext &ctx);
void save601(RangeContext &ctx);
void load6011(RangeContext &ctx);
void save6011(RangeContext &ctx);

struct TrunkShape {
    QString table;
    int lastMember;
    int codeField;
    bool smallTable;   // 6031: base 48, narrower columns, row 0 hidden
};
extern const TrunkShape k603;
extern const TrunkShape k6031;

void loadTrunks(RangeContext &ctx, const TrunkShape &s);
void saveTrunks(RangeContext &ctx, const TrunkShape &s);

void load604(RangeContext &ctx);
void load605(RangeContext &ctx);
// 604 (`internal`) or 605.
void saveZones(RangeContext &ctx, bool internal);

} // namespace dravin::programs::f600
