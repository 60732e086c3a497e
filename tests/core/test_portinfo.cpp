// The port layout conventions by system kind: the port_info group, the card
// family and the first ports of the feature, station-group and trunk-group
// pseudo-ports, at both ends of each family's kinds and just outside them.
#include "core/portinfo.h"

#include <gtest/gtest.h>

#include <optional>

using namespace dravin;

namespace {

TEST(PortInfo, BasesAndGroupsOfEachSystemKind)
{
    constexpr int none = -1;
    struct Case {
        int kind;
        int portInfoKind, cardFamily, feature, stationGroup, trunkGroup;
    };
    const Case cases[] = {
        {0, none, 0, none, none, none},
        {1, 1, 1, 337, 296, 326},
        {4, 1, 1, 337, 296, 326},
        {5, 2, 1, 1028, 928, 978},
        {8, 2, 1, 1028, 928, 978},
        {9, 3, 2, 221, 182, 202},
        {16, 3, 2, 221, 182, 202},
        {17, 4, 3, 64, 32, 48},
        {18, 4, 3, 64, 32, 48},
        {19, 5, 4, 53, 39, 49},
        {20, 5, 4, 53, 39, 49},
        {21, 6, 5, 53, 39, 49},
        {22, none, 0, none, none, none},
        {29, none, 0, none, none, none},
        {30, 7, 1, 742, 672, 712},
        {33, 7, 1, 742, 672, 712},
        {34, 8, 1, 1622, 1512, 1592},
        {37, 8, 1, 1622, 1512, 1592},
        {38, 9, 6, 168, 148, 158},
        {39, none, 0, none, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(app::PortInfoKindMap(c.kind).value_or(none), c.portInfoKind);
        EXPECT_EQ(app::CardFamily(c.kind), c.cardFamily);
        EXPECT_EQ(app::FeaturePortBase(c.kind).value_or(none), c.feature);
        EXPECT_EQ(app::StationGroupPortBase(c.kind).value_or(none), c.stationGroup);
        EXPECT_EQ(app::TrunkGroupPortBase(c.kind).value_or(none), c.trunkGroup);
    }
}

} // namespace
