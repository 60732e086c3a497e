#include "programs/mmc840.h"

#include "programs/mmc846.h"

namespace dravin::programs {

using sheet::kit::RangeContext;

void SetDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: LoadMmc846(ctx); break;
    case 847: LoadMmc847(ctx); break;
    case 8471: LoadMmc8471(ctx); break;
    case 848: LoadMmc848(ctx); break;
    case 8480: LoadMmc8480(ctx); break;
    case 849: LoadMmc849(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: SaveMmc846(ctx); break;
    case 847: SaveMmc847(ctx); break;
    case 8471: SaveMmc8471(ctx); break;
    case 848: SaveMmc848(ctx); break;
    case 8480: SaveMmc8480(ctx); break;
    case 849: SaveMmc849(ctx); break;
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
