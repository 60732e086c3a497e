// The cell rules of programs 800-999 (with their four-digit sub-programs):
// the cells that keep a value when cleared, which cells are editable, the
// fixed pick lists, the keys of the cells' editors, the checks of the sheets
// checked row by row, the group selectors, header captions and port rows,
// the sub-sheets of 845, and the second grids of 807, 8071 and the card map.
// The range files register them with their programs, together with their
// own after-edit checks; this file registers the programs no range file
// registers.
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules800 {

// A sheet whose cells keep their value when cleared.
sheet::kit::ProgramRules NeverCleared();

// The rules of one program of the range (by its number); programs whose
// rules are all of a kind share one builder.
sheet::kit::ProgramRules Rules(int16_t mmc);

// The rules of `mmc` with those its range file sets itself (`own`): own
// functions come first; a cleared-cell or after-edit rule of both runs the
// own one, then, when it leaves the cell, the range's.
sheet::kit::ProgramRules Rules(int16_t mmc, sheet::kit::ProgramRules own);

// The hint line of the sheets that take an IP address as twelve digits.
QString AddressHintLine();

} // namespace dravin::programs::rules800
