// Conventions of the port layout that many readers share: the group of
// system kinds that selects the rows of the layout table port_info, the card
// family that selects the rows of card_define, and per system kind the
// first port of the feature, station-group and trunk-group pseudo-ports.
#pragma once

#include <optional>

namespace dravin::app {

// The `syskind` group of port_info for a system kind (1-4: 1, 5-8: 2, 9-16:
// 3, 17-18: 4, 19-20: 5, 21: 6, 30-33: 7, 34-37: 8, 38: 9); none for other
// kinds.
std::optional<int> PortInfoKindMap(int systemKind);

// The card family of card_define (its syskind) of a system kind: 1 for
// kinds 1-8 and 30-37, 2 for 9-16, 3 for 17-18, 4 for 19-20, 5 for 21, 6 for
// 38; 0 for kinds without one.
int CardFamily(int systemKind);

// The port of feature id 0 for a system kind (38: 168); none for kinds
// without a port layout.
std::optional<int> FeaturePortBase(int systemKind);

// The pseudo-ports of the groups: the port of station group g is the
// station base + g, that of trunk group g the trunk base + g (38: 148 and
// 158); none for kinds without a port layout.
std::optional<int> StationGroupPortBase(int systemKind);
std::optional<int> TrunkGroupPortBase(int systemKind);

} // namespace dravin::app
