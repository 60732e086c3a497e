// Range procedures of programs 500-599: the tenant value list (500), the
// timers (501), the per-port values (502, 503, declared), the dial setting
// (504), the date and time (505), the tones (506), the week table (507), the
// tenant values (508), the rings (510), the mode of 511, the holidays (512),
// the times of day (513), the tone destinations (514) and the dated periods
// (515).  Every other number of the range fills nothing and saves nothing.
#pragma once

#include "sheet/kit/program.h"

#include <QDateTime>
#include <vector>

namespace dravin::programs {

// Programs 500-509.
void SetDataOfMmc_500(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_500(sheet::kit::RangeContext &ctx);
// Programs 510-599.
void SetDataOfMmc_510(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_510(sheet::kit::RangeContext &ctx);

// The declared programs of the range (502, 503).
const std::vector<sheet::kit::ProgramSheet> &Sheets500();

// The computer's clock as the date and time sheet reads it: once per fill
// and once per save.  Tests set their own; null restores the real clock.
using WallClock = QDateTime (*)();
void SetWallClock(WallClock clock);

} // namespace dravin::programs
