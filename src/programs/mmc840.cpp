#include "programs/mmc840.h"

#include "programs/mmc846.h"

namespace dravin::programs {

using sheet::kit::RangeContext;

void SetDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: LoadMmc846(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: SaveMmc846(ctx); break;
    default: break;
    }
}

void SetDataOfMmc_8455(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: break;
    }
}

void SaveDataOfMmc_8455(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: break;
    }
}

} // namespace dravin::programs
