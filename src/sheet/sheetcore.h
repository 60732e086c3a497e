// The sheet core in one include: the sheet's address and window data, the
// layout from the layout database, the selector set-up with its side
// tables, the per-port row builder, the address formats, and the kit the
// range code is written with.  The fill and save dispatchers, BuildSheet and
// RelayoutSheet are in programs/dispatch.h.
#pragma once

#include "sheet/addressfmt.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/context.h"
#include "sheet/kit/keyed.h"
#include "sheet/layout.h"
#include "sheet/portrows.h"
#include "sheet/selectors.h"
#include "sheet/sheetenv.h"
