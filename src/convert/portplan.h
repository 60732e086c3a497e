// The shared steps of the model conversions that move a site to a model
// with more cabinets: the port and device map 724, the card map 999 and its
// port half 9991, by a port map and the move of the card of cabinet 0
// slot 8.
#pragma once

#include "convert/convrun.h"

#include <QList>
#include <QSet>

#include <functional>

namespace dravin::convert {

// What differs between the conversions that use these steps.
struct PortPlan {
    std::vector<ConvPortMapEntry> map;
    int featureEntry = -1;        // the map entry of the feature pseudo-ports
    int firstMovedPort = 200;     // source ports from here on must be mapped
    // What the extra ports of cabinet 0 (the map entry of device 106)
    // become: kept as they are, or the target's own extra-port devices.
    enum class ExtraPorts { Keep, Device5, Device5With107And108 } extraPorts = ExtraPorts::Keep;
    bool newCabinets = true;      // ports 200-599 are cabinets 1 and 2 of the target
    bool moveSlotEight = true;    // ports 176-191 follow the card of slot 8
    bool voipToZeq = false;       // device 43 becomes 72
    bool countReductions = false; // trunk groups 50 -> 30, BRI S0 64 -> 48
    int emptyFrom = 600;          // ports from here on without station numbers are removed
    // Extra rows of 9991 after its renumbering and the new cabinets.
    std::function<void(ConvRun &)> complete9991;
};

// The first target port of the card of cabinet 0 slot 8, from entry 0 of
// the card moves; kNoPort when the card has no place.
int CardMoveBase(const ConvRun &run);

// The port a slot's circuit 0 has: c * 200 + 32 * s for slots 0-2, and
// c * 200 + 16 * s + 48 for slots 3-8.
int FirstPortOfSlot(int cabinet, int slot);

// Cabinet, slot and circuit of a port of cabinets 0-2 (ports 0-599).
struct PortPlace {
    int cabinet, slot, circuit;
};
PortPlace PlaceOfPort(int port);

// Copies every program of ConvMmcList and converts 724, 999 and 9991 by the
// plan; other programs are renumbered (sub-programs built from their
// parents when `subTables`).  Progress per program.
void ConvertByPortPlan(ConvRun &run, const PortPlan &plan, bool subTables);

// Drops the ports of `table` (keyed by port_no) from plan.firstMovedPort up
// that no map entry takes, and renumbers the others by the map, each once.
// Returns the ports dropped.
QList<int> RenumberKeyPorts(ConvRun &run, const QString &table, const PortPlan &plan);
// A check-list block naming the ports a table dropped (nothing when none).
void NoteDropped(ConvRun &run, int mmcNo, const QList<int> &dropped);
// The feature ids of 724 that apply to ConvCountry and ConvTargetKind.
QSet<int> FeaturesInForce(ConvRun &run);

// The plans of the model conversions.
const PortPlan &PlanKind1To5();
const PortPlan &PlanKind30To34();

// The steps one by one (tests reach them).
void Convert724(ConvRun &run, const PortPlan &plan, int base);
void Convert999(ConvRun &run);
void Convert9991(ConvRun &run, const PortPlan &plan, int base);

} // namespace dravin::convert
