// The key programming sheets: the keys of a station port (722) and of a
// keyset (723), one grid row per key, and the copy of a keyset's keys to the
// ports of its telephones.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadKeys(sheet::kit::RangeContext &ctx);
void SaveKeys(sheet::kit::RangeContext &ctx);

// Copies the keys of the keyset at `index` of the keyset list from table 723
// to every port of table 724 whose telephone takes the keyset, replacing the
// ports' keys in table 722.  Throws on a failed write (the caller's save
// transaction then leaves every table as it was).
void CopyKeysetToPorts(sheet::kit::RangeContext &ctx, int16_t index);

} // namespace dravin::programs
