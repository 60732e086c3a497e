#include "programs/mmc850.h"
#include "programs/mmc863.h"

namespace dravin::programs {

using sheet::kit::RangeContext;

void SetDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 864: LoadMmc863(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 864: SaveMmc863(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
