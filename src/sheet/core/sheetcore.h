// The sheet core in one include: the sheet's address and window data, the
// layout from the layout database, the selector set-up with its side
// tables, the per-port row builder, the address formats, and the kit the
// range code is written with.  The fill and save dispatchers, BuildSheet and
// RelayoutSheet are in programs/dispatch.h.
#pragma once

#include "sheet/core/addressfmt.h"
#include "sheet/core/kit/codecs.h"
#include "sheet/core/kit/context.h"
#include "sheet/core/kit/keyed.h"
#include "sheet/core/layout.h"
#include "sheet/core/portrows.h"
#include "sheet/core/selectors.h"
#include "sheet/core/sheetenv.h"
