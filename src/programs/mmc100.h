// Range procedures of programs 100-199 (with 1021, 1022, 1031, 1081, 1082,
// 1101 and 1151).  The per-port programs are declarations (Sheets100); the
// station lists (105, 117, 118), the alarms (112), the pre-set messages
// (115, 1151), the entries of program 303 (125) and the read-only station
// overviews (108, 1081, 1082) are written by hand.  A number with neither
// keeps its sheet as laid out and saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

// Programs 100-109, 1021, 1022, 1031, 1081 and 1082.
void SetDataOfMmc_100(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_100(sheet::kit::RangeContext &ctx);
// Programs 110-199, 1101 and 1151.
void SetDataOfMmc_110(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_110(sheet::kit::RangeContext &ctx);

// The declared programs of the range.
const std::vector<sheet::kit::ProgramSheet> &Sheets100();

// The sheets written by hand (mmc105.cpp, mmc108.cpp, mmc112.cpp).
void LoadStationList(sheet::kit::RangeContext &ctx);    // 105, 117, 118
void SaveStationList(sheet::kit::RangeContext &ctx);
void LoadStationOverview(sheet::kit::RangeContext &ctx);   // 108, 1081
void LoadStationGroups(sheet::kit::RangeContext &ctx);     // 1082
void LoadMmc112(sheet::kit::RangeContext &ctx);
void SaveMmc112(sheet::kit::RangeContext &ctx);
void LoadPresetMessages(sheet::kit::RangeContext &ctx);   // 115, 1151
void SavePresetMessages(sheet::kit::RangeContext &ctx);
void LoadMmc125(sheet::kit::RangeContext &ctx);
void SaveMmc125(sheet::kit::RangeContext &ctx);

} // namespace dravin::programs
