// Range procedures of programs 750 to 799, 7511 and 7531: the one-record
// settings of 750, 756 and 757, the two codes per card slot (751) and per
// station port (7511), the slot lists of 752 and 753, the flags per row of
// 7531, the tables shown only (754, 755), the named member lists of 759, the
// tenant entries of 760 and 761, the values of fixed entries (762), the
// route table (763), the DISA caller numbers (764) and the numbered texts of
// the exchange (765).  758 and 766-799 have no sheet data.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

void SetDataOfMmc_750(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_750(sheet::kit::RangeContext &ctx);

// The programs of the range written as declarations (7511).
const std::vector<sheet::kit::ProgramSheet> &Sheets750();

} // namespace dravin::programs
