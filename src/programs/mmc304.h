// The sheets of the 300 range that are not one row per port: the group
// membership sheets 304, 314 and 433, the entry flag sheets 3041 and 3141,
// and the two-station entry form 315.  Plain functions on the kit.
#pragma once

#include "sheet/kit/cellstore.h"
#include "sheet/kit/context.h"

#include <optional>

namespace dravin::programs {

void LoadGroupFlags(sheet::kit::RangeContext &ctx);      // 304, 314, 433
void SaveGroupFlags(sheet::kit::RangeContext &ctx);
void LoadEntryFlags3041(sheet::kit::RangeContext &ctx);
void SaveEntryFlags3041(sheet::kit::RangeContext &ctx);
void LoadEntryFlags3141(sheet::kit::RangeContext &ctx);
void SaveEntryFlags3141(sheet::kit::RangeContext &ctx);
void LoadMmc315(sheet::kit::RangeContext &ctx);
void SaveMmc315(sheet::kit::RangeContext &ctx);

// The flag a flag cell's text stands for (304, 314, 433, 3041, 3141, 4331):
// 0 for a blank cell or the item text of code 0, 1 for the text of any
// other code; nullopt for a text no item carries.
std::optional<uint8_t> FlagOfText(sheet::kit::RangeContext &ctx, const QString &text);
// The verdict on a typed flag text: a text no item carries is refused; an
// item text shows as the text of the flag it stores.
sheet::kit::StoreVerdict CheckFlagText(sheet::kit::RangeContext &ctx, const QString &text);

// Flag bytes of a group record that the save of 304, 314 or 433 writes per
// block, by system kind and the sheet's port count (314 writes more than it
// reads on some kinds).
int16_t GroupFlagBytesSaved(int16_t mmc, int16_t systemKind, size_t ports);
// The ports below this number have a flag that a group record both keeps
// and gives back at the next load; the flags of the ports above it are not
// kept.
size_t GroupFlagPortsKept(int16_t mmc, int16_t systemKind, size_t ports);

} // namespace dravin::programs
