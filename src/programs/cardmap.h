// The card map: table 999 (the card of each slot of each cabinet) and table
// 9991 (the device of each port with the cabinet, slot and circuit that
// carry it), the builders that complete both tables with the default rows
// of a system family and load the caches SlotCardId and PortCardKind from
// them, and the write of the caches back into 999, 9991 and 724.
#pragma once

#include "platform/db/database.h"

#include "core/portinfo.h"

#include <cstdint>
#include <optional>
#include <set>

namespace dravin::programs {

// The card family of a system kind lives with the other port-layout
// conventions.
using app::CardFamily;

// Where a slot's card sits in SlotCardId: the slot number, except in
// cabinet 0 of system kinds 5-8 and 34-37, where slot 8 sits at position 11
// and slots 9, 10 and 11 at positions 8, 9 and 10.  SlotPositionOf and
// SlotOfPosition are inverse.
int SlotPositionOf(int16_t systemKind, int cabinet, int slot);
int SlotOfPosition(int16_t systemKind, int cabinet, int position);
// The index into SlotCardId of a slot position of a cabinet.
inline int SlotCacheIndex(int cabinet, int position) { return position * 3 + cabinet; }

// Cabinet, slot and circuit that carry a port of the card map.
struct PortPlace {
    int cabinet = 0;
    int slot = 15;
    int circuit = 31;
};

// What one system family's card map holds.
struct CardMapFamily {
    int builder;          // 1, 5, 9, 17, 19, 21 or 38: InitCardMapOfSystem_<builder>
    int lastCabinet;      // cabinets 0..lastCabinet of table 999
    int lastSlot;         // slots 0..lastSlot of each
    int lastPort;         // ports 0..lastPort of table 9991
    int lastSavedPort;    // ports whose devices the card map sheet saves
};

// The family of a system kind; nullopt for kinds without a builder (0,
// 22-29, above 38).  Kinds 19 and 20 have a family whose builder does
// nothing and whose card map is not saved.
std::optional<CardMapFamily> CardMapFamilyOf(int16_t systemKind);

// The default card of a slot, the default device and placement of a port
// row the builder adds, and the device a port row with a Null device_id
// gives the cache.
int DefaultCardOf(int16_t systemKind, int cabinet, int slot);
int DefaultDeviceOf(int16_t systemKind, int port);
PortPlace PlaceOf(int16_t systemKind, int port);
int NullDeviceOf(int16_t systemKind, int port);

// A port row the builder adds when missing; it never touches the cache.
struct ExtraPort {
    int port;
    int device;
    PortPlace place;
};
std::vector<ExtraPort> ExtraPortsOf(int16_t systemKind);

// The builders, one per family, on the current program database and the
// site's system kind.  Each completes tables 999 and 9991 with the
// family's default rows (a row that is there is kept; a slot with a Null
// card takes the default card), loads SlotCardId and PortCardKind from the
// tables, and gives the port rows it adds their device in table 724 where
// that row has none yet (Null or 255), so the port and device map shows the
// ports of the card map.  A port row added for a port the sheet saves into
// 724 whose row there has a device takes that device instead of the
// default: the save writes the card map's devices into 724, and must not
// put a made-up default over what the file holds.  The whole completion is one transaction: a
// failure adds nothing and reaches the caller.
void InitCardMapOfSystem_1();
void InitCardMapOfSystem_5();
void InitCardMapOfSystem_9();
void InitCardMapOfSystem_17();
void InitCardMapOfSystem_19();
void InitCardMapOfSystem_21();
void InitCardMapOfSystem_38();

// Runs the builder of `systemKind`; nothing for kinds without one.
void BuildCardMap(int16_t systemKind);

// Writes the caches into `program` (the caller's transaction): table 999
// anew with the twelve slots of each cabinet of the family, the device of
// every port up to the family's last saved port into 9991 and into the
// device column of 724 (rows that are missing are not added), and clears
// the station numbers of `clearedPorts` in 724.  Kinds without a saved card
// map write nothing.
void SaveCardMap(db::Database &program, int16_t systemKind, const std::set<int> &clearedPorts);

} // namespace dravin::programs
