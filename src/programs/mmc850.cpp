#include "programs/mmc850.h"
#include "programs/mmc863.h"

namespace dravin::programs {

using sheet::kit::RangeContext;

void SetDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 863: case 864: case 867: case 890: LoadMmc863(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 863: case 864: case 867: case 890: SaveMmc863(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
