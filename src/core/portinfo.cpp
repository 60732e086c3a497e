#include "core/portinfo.h"

namespace dravin::app {

namespace {
bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
} // namespace

std::optional<int> PortInfoKindMap(int k)
{
    if (in(k, 1, 4)) return 1;
    if (in(k, 5, 8)) return 2;
    if (in(k, 9, 16)) return 3;
    if (in(k, 17, 18)) return 4;
    if (in(k, 19, 20)) return 5;
    if (k == 21) return 6;
    if (in(k, 30, 33)) return 7;
    if (in(k, 34, 37)) return 8;
    if (k == 38) return 9;
    return std::nullopt;
}

std::optional<int> FeaturePortBase(int k)
{
    if (in(k, 1, 4)) return 337;
    if (in(k, 5, 8)) return 1028;
    if (in(k, 9, 16)) return 221;
    if (in(k, 17, 18)) return 64;
    if (in(k, 19, 21)) return 53;
    if (in(k, 30, 33)) return 742;
    if (in(k, 34, 37)) return 1622;
    if (k == 38) return 168;
    return std::nullopt;
}

std::optional<int> StationGroupPortBase(int k)
{
    if (in(k, 1, 4)) return 296;
    if (in(k, 5, 8)) return 928;
    if (in(k, 9, 16)) return 182;
    if (in(k, 17, 18)) return 32;
    if (in(k, 19, 21)) return 39;
    if (in(k, 30, 33)) return 672;
    if (in(k, 34, 37)) return 1512;
    if (k == 38) return 148;
    return std::nullopt;
}

std::optional<int> TrunkGroupPortBase(int k)
{
    if (in(k, 1, 4)) return 326;
    if (in(k, 5, 8)) return 978;
    if (in(k, 9, 16)) return 202;
    if (in(k, 17, 18)) return 48;
    if (in(k, 19, 21)) return 49;
    if (in(k, 30, 33)) return 712;
    if (in(k, 34, 37)) return 1592;
    if (k == 38) return 158;
    return std::nullopt;
}

int CardFamily(int k)
{
    if ((k >= 1 && k <= 8) || (k >= 30 && k <= 37)) return 1;
    if (k >= 9 && k <= 16) return 2;
    if (k == 17 || k == 18) return 3;
    if (k == 19 || k == 20) return 4;
    if (k == 21) return 5;
    if (k == 38) return 6;
    return 0;
}

} // namespace dravin::app
