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

namespace {

// The first ports of the pseudo-ports of each family of system kinds.
struct PseudoPortBases {
    int firstKind, lastKind;
    int feature, stationGroup, trunkGroup;
};

constexpr PseudoPortBases kPseudoPortBases[] = {
    {1, 4, 337, 296, 326},      {5, 8, 1028, 928, 978},     {9, 16, 221, 182, 202},  {17, 18, 64, 32, 48},
    {19, 21, 53, 39, 49},       {30, 33, 742, 672, 712},    {34, 37, 1622, 1512, 1592}, {38, 38, 168, 148, 158},
};

std::optional<int> pseudoPortBase(int k, int PseudoPortBases::*which)
{
    for (const PseudoPortBases &b : kPseudoPortBases)
        if (in(k, b.firstKind, b.lastKind))
            return b.*which;
    return std::nullopt;
}

} // namespace

std::optional<int> FeaturePortBase(int k) { return pseudoPortBase(k, &PseudoPortBases::feature); }

std::optional<int> StationGroupPortBase(int k) { return pseudoPortBase(k, &PseudoPortBases::stationGroup); }

std::optional<int> TrunkGroupPortBase(int k) { return pseudoPortBase(k, &PseudoPortBases::trunkGroup); }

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
