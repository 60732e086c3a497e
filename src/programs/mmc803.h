// Sheets of the 800 range that hang on the card map and the halts: the
// tenants of a slot's ports (803), the values per type (807, 8071), the
// settings per card (808), the one system setting (809) and the halts of
// the system, a cabinet or a card (810).  The range procedures of
// mmc800.cpp call these from one case each.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadMmc803(sheet::kit::RangeContext &ctx);
void SaveMmc803(sheet::kit::RangeContext &ctx);
void LoadMmc807(sheet::kit::RangeContext &ctx);
void SaveMmc807(sheet::kit::RangeContext &ctx);
void LoadMmc808(sheet::kit::RangeContext &ctx);
void SaveMmc808(sheet::kit::RangeContext &ctx);
void LoadMmc809(sheet::kit::RangeContext &ctx);
void SaveMmc809(sheet::kit::RangeContext &ctx);
void LoadMmc810(sheet::kit::RangeContext &ctx);
void SaveMmc810(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
