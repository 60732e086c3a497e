// The conversions to the models that keep some programs in sub-program
// tables (Zentra500MP and LP): the program walk with its check-list blocks,
// and what each pair of models does to the port and card maps.
#include "convert/convrun.h"
#include "convert/portplan.h"

namespace dravin::convert {

namespace {

struct Rules {
    PortPlan plan;
    int otherBase = 0;        // RenumberPortFields of the other programs
    bool otherMove = false;
    int subBase = kNoPort;    // ConvertToSubTable
    bool subMove = false;
    int first822Port = 602;
    std::function<void(ConvRun &, const ConvMmcEntry &)> on999, on9991;
};

void cardSuccessors(ConvRun &run, const ConvMmcEntry &entry)
{
    db::Database &t = *run.ConvTargetDb;
    t.execute(QStringLiteral("UPDATE [999] SET card_id = 255 WHERE card_id = 41"));
    const int changed = t.execute(QStringLiteral(
        "UPDATE [999] SET card_id = CASE card_id WHEN 31 THEN 56 ELSE 57 END WHERE card_id = 31 OR card_id = 46"));
    if (changed > 0)
        WriteProgramBlock(run, entry, {QStringLiteral("- Changed card type from [FYQ3] to [ZEQ3].")});
}

void voipSuccessor9991(ConvRun &run, const ConvMmcEntry &entry)
{
    if (run.ConvTargetDb->execute(QStringLiteral("UPDATE [9991] SET device_id = 72 WHERE device_id = 43")) > 0)
        WriteProgramBlock(run, entry, {QStringLiteral("- Changed device type from [VOIP Trunk] to [ZEQ].")});
}

void addPorts9991(ConvRun &run, int first, int last, int device, int slot, int circuitMask)
{
    for (int p = first; p <= last; ++p)
        run.ConvTargetDb->execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                                 "VALUES (?, ?, 0, ?, ?)"),
                                  {p, device, slot, (p - first) & circuitMask});
}

// Slot 12 of cabinet 0 of the LP: ports 602-639 of device 5 and 640-719 of
// device 58; slot 11: ports 720-959 of device 65.
void lpExtraPorts9991(ConvRun &run, bool setEveryDevice)
{
    db::Database &t = *run.ConvTargetDb;
    for (int k = 0; k <= 117; ++k)
        t.execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                 "VALUES (?, ?, 0, 12, ?)"),
                  {602 + k, k <= 37 ? 5 : 58, k});
    t.execute(QStringLiteral("UPDATE [9991] SET device_id = 5 WHERE port_no >= 602 AND port_no <= 639"));
    if (setEveryDevice)
        t.execute(QStringLiteral("UPDATE [9991] SET device_id = 58 WHERE port_no >= 640 AND port_no <= 719"));
    addPorts9991(run, 720, 959, 65, 11, 31);
}

void fill822(ConvRun &run, int firstPort)
{
    db::Database &t = *run.ConvTargetDb;
    const auto def = t.tableDef(QStringLiteral("822"));
    if (!def || def->fields.size() < 2)
        return;
    QList<int> ports;
    {
        db::RowReader r(t, QStringLiteral("SELECT port_no FROM [724] WHERE port_no >= ? AND device = 5 ORDER BY port_no"),
                        {firstPort});
        while (r.next())
            ports << r.value(0).toInt();
    }
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO [822] (%1, %2) VALUES (?, 0)")
                            .arg(db::Database::quoteName(def->fields[0].name), db::Database::quoteName(def->fields[1].name));
    for (int p : ports)
        t.execute(sql, {p});
}

void convertWithSubTables(ConvRun &run, const Rules &rules)
{
    run.ConvPortMap = rules.plan.map;
    const int count = int(run.ConvMmcList.size());
    run.setProgress(count, 0);
    for (int i = 0; i < count; ++i) {
        const ConvMmcEntry entry = run.ConvMmcList[i];
        const int n = entry.MmcNo;
        const QString name = QString::number(n);
        if (IsSubTable(n)) {
            ConvertToSubTable(run, entry, int16_t(rules.subBase), rules.subMove);
            run.setProgress(count, i + 1);
            continue;
        }
        if (CopyTableRows(run, n) > 0) {
            switch (n) {
            case 724: run.attempt(name, [&] { Convert724(run, rules.plan, CardMoveBase(run)); }); break;
            case 999: run.attempt(name, [&] { rules.on999(run, entry); }); break;
            case 9991: run.attempt(name, [&] { rules.on9991(run, entry); }); break;
            case 304:
            case 314:
            case 433:
                run.attempt(name, [&] { RenumberPortFields(run, entry, 0, false); });
                WriteProgramBlock(run, entry, {QStringLiteral("- Changed the database structure."),
                                               QStringLiteral("       So this MMC doesn't conversion..")});
                break;
            default:
                run.attempt(name, [&] {
                    // 606 keeps its selector row under 999, the last port
                    // of the target's pseudo-ports; it moves out of the way.
                    if (n == 606)
                        run.ConvTargetDb->execute(QStringLiteral("UPDATE [606] SET port_no = 9999 WHERE port_no = 999"));
                    RenumberPortFields(run, entry, int16_t(rules.otherBase), rules.otherMove);
                });
                break;
            }
        }
        if (n == 822)
            run.attempt(name, [&] { fill822(run, rules.first822Port); });
        if (n == 615 || n == 838)
            WriteProgramBlock(run, entry, {QStringLiteral("- Added a new table on Vardon 500 system."),
                                           QStringLiteral("        So you must check about the value of each field"),
                                           QStringLiteral("        before upload to system.")});
        run.setProgress(count, i + 1);
    }
}

} // namespace

void ConvertKind1To30(ConvRun &run)
{
    Rules r;
    r.plan.map = {
        {472, 7, 904, 95, 105}, {337, 134, 742, 161, 104}, {326, 10, 712, 29, 103}, {296, 29, 672, 39, 102},
        {264, 31, 480, 47, 101}, {216, 47, 432, 47, 100},  {200, 15, 200, 23, 106},
    };
    r.plan.featureEntry = 1;
    r.plan.extraPorts = PortPlan::ExtraPorts::Device5;
    r.plan.newCabinets = false;
    r.plan.moveSlotEight = false;
    r.plan.voipToZeq = true;
    r.plan.emptyFrom = 200;
    r.first822Port = 202;
    r.on999 = cardSuccessors;
    r.on9991 = [](ConvRun &run, const ConvMmcEntry &entry) {
        db::Database &t = *run.ConvTargetDb;
        for (int p = 202; p <= 263; ++p)
            t.execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                     "VALUES (?, ?, 0, 12, ?)"),
                      {p, p - 202 <= 21 ? 5 : 58, p - 202});
        t.execute(QStringLiteral("UPDATE [9991] SET device_id = 5 WHERE port_no >= 202 AND port_no <= 223"));
        addPorts9991(run, 264, 383, 65, 11, 31);
        voipSuccessor9991(run, entry);
    };
    convertWithSubTables(run, r);
}

void ConvertKind1To34(ConvRun &run)
{
    Rules r;
    r.plan.map = {
        {472, 7, 1784, 95, 105}, {337, 134, 1622, 161, 104}, {326, 10, 1592, 29, 103}, {296, 29, 1512, 79, 102},
        {264, 31, 1200, 47, 101}, {216, 47, 1008, 191, 100}, {200, 15, 600, 39, 106},
    };
    r.plan.featureEntry = 1;
    r.plan.extraPorts = PortPlan::ExtraPorts::Device5With107And108;
    r.plan.voipToZeq = true;
    r.otherBase = CardMoveBase(run);
    r.otherMove = true;
    r.subBase = r.otherBase;
    r.subMove = true;
    r.on999 = [](ConvRun &run, const ConvMmcEntry &entry) {
        Convert999(run);
        cardSuccessors(run, entry);
    };
    r.on9991 = [plan = r.plan](ConvRun &run, const ConvMmcEntry &entry) {
        PortPlan p = plan;
        p.complete9991 = [](ConvRun &run) { lpExtraPorts9991(run, false); };
        Convert9991(run, p, CardMoveBase(run));
        voipSuccessor9991(run, entry);
    };
    convertWithSubTables(run, r);
}

void ConvertKind5To34(ConvRun &run)
{
    Rules r;
    r.plan.map = {
        {1168, 95, 1784, 95, 105}, {1028, 139, 1622, 161, 104}, {978, 49, 1592, 29, 103}, {928, 49, 1512, 79, 102},
        {864, 63, 1200, 47, 101},  {672, 191, 1008, 191, 100},  {600, 71, 600, 119, 106},
    };
    r.plan.featureEntry = 1;
    r.plan.firstMovedPort = 600;
    r.plan.extraPorts = PortPlan::ExtraPorts::Device5With107And108;
    r.plan.newCabinets = false;
    r.plan.moveSlotEight = false;
    r.plan.voipToZeq = true;
    r.plan.countReductions = true;
    r.on999 = cardSuccessors;
    r.on9991 = [](ConvRun &run, const ConvMmcEntry &entry) {
        lpExtraPorts9991(run, true);
        voipSuccessor9991(run, entry);
    };
    convertWithSubTables(run, r);
}

} // namespace dravin::convert
