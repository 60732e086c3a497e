// The model conversions: the port maps of each pair of models and what each
// adds to the card map.
#include "convert/convrun.h"
#include "convert/portplan.h"

namespace dravin::convert {

namespace {

void addSlotPorts(ConvRun &run, int first, int last, int device, int slot, int firstCircuit, int circuitMask,
                  bool setPlace)
{
    db::Database &t = *run.ConvTargetDb;
    for (int port = first; port <= last; ++port) {
        const int circuit = (firstCircuit + port - first) & circuitMask;
        t.execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                 "VALUES (?, ?, 0, ?, ?)"),
                  {port, device, slot, circuit});
        if (setPlace)
            t.execute(QStringLiteral("UPDATE [9991] SET cabinet = 0, slot = ?, port = ? WHERE port_no = ?"),
                      {slot, circuit, port});
    }
}

} // namespace

// Zentra500M (one cabinet) to Zentra500L (three cabinets).
const PortPlan &PlanKind1To5()
{
    static const PortPlan plan = [] {
        PortPlan p;
        p.map = {
            {472, 7, 1168, 95, 105},  {337, 134, 1028, 139, 104}, {326, 10, 978, 49, 103},
            {296, 29, 928, 49, 102},  {264, 31, 864, 63, 101},    {216, 47, 672, 191, 100},
            {200, 15, 600, 71, 106},
        };
        p.featureEntry = 1;
        // The extra ports of slot 12 past the sixteen the source had.
        p.complete9991 = [](ConvRun &run) { addSlotPorts(run, 616, 671, 19, 12, 14, 0xFFFF, false); };
        return p;
    }();
    return plan;
}

// Zentra500MP to Zentra500LP.
const PortPlan &PlanKind30To34()
{
    static const PortPlan plan = [] {
        PortPlan p;
        p.map = {
            {904, 95, 1784, 95, 105},  {742, 161, 1622, 161, 104}, {712, 29, 1592, 29, 103},
            {672, 39, 1512, 79, 102},  {608, 39, 1408, 79, 114},   {568, 39, 1328, 79, 113},
            {528, 39, 1248, 79, 112},  {480, 47, 1200, 47, 101},   {432, 47, 1008, 191, 100},
            {384, 47, 960, 47, 111},   {264, 119, 720, 239, 110},  {224, 39, 640, 79, 109},
            {200, 23, 600, 39, 106},
        };
        p.featureEntry = 1;
        p.complete9991 = [](ConvRun &run) {
            // Slot 12 of cabinet 0 carries ports 602-719 (circuits 0-117),
            // slot 11 ports 720-959; the rows renumbered from the source take
            // their place in that plan.
            db::Database &t = *run.ConvTargetDb;
            addSlotPorts(run, 602, 639, 5, 12, 0, 0xFFFF, true);
            t.execute(QStringLiteral("UPDATE [9991] SET device_id = 5 WHERE port_no >= 602 AND port_no <= 639"));
            addSlotPorts(run, 640, 719, 58, 12, 38, 0xFFFF, true);
            addSlotPorts(run, 720, 959, 65, 11, 0, 31, true);
        };
        return p;
    }();
    return plan;
}

void ConvertKind1To5(ConvRun &run) { ConvertByPortPlan(run, PlanKind1To5(), false); }
void ConvertKind30To34(ConvRun &run) { ConvertByPortPlan(run, PlanKind30To34(), false); }

} // namespace dravin::convert
