#include "programs/mmc850.h"

namespace dravin::programs {

using sheet::kit::RangeContext;

void SetDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: break;
    }
}

void SaveDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: break;
    }
}

} // namespace dravin::programs
