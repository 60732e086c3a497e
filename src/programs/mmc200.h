// Range procedures of programs 200-299 (with 2021 and 2101): the per-port
// programs are declarations (Sheets200); the per-tenant sheets are described
// by TenantSheet tables (mmc200_tenant.h); 210, 218, 219 and 222 are written
// by hand.  A program with none of these keeps its sheet as laid out and
// saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

// Programs 200-209 and 2021.
void SetDataOfMmc_200(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_200(sheet::kit::RangeContext &ctx);
// Programs 210-299 and 2101.
void SetDataOfMmc_210(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_210(sheet::kit::RangeContext &ctx);

// The declared per-port programs of the range.
const std::vector<sheet::kit::ProgramSheet> &Sheets200();

// Program 210: one setting per tenant and item of the item list.
void LoadMmc210(sheet::kit::RangeContext &ctx);
void SaveMmc210(sheet::kit::RangeContext &ctx);
// Program 218: the device choice of the fixed ports, written also into the
// port and device map (724) and the port half of the card map (9991).
void LoadMmc218(sheet::kit::RangeContext &ctx);
void SaveMmc218(sheet::kit::RangeContext &ctx);
// Program 219: the tenant's time settings, each time in two cells.
void LoadMmc219(sheet::kit::RangeContext &ctx);
void SaveMmc219(sheet::kit::RangeContext &ctx);
// Program 222: the rows are the ports of type 1 or 2 in table 221 (on line:
// the ports table 222 holds); saved as a declaration.
void LoadMmc222(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
