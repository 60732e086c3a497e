// Zentra500M to Zentra500MP: one cabinet on both sides; the extra ports and
// pseudo-ports take the MP numbers, cards and devices the MP no longer has
// become their successors, and the check list says what changed.
#include "convert/convrun.h"
#include "convert/portplan.h"

namespace dravin::convert {

namespace {

const PortPlan &plan1To30()
{
    static const PortPlan plan = [] {
        PortPlan p;
        p.map = {
            {472, 7, 904, 95, 105}, {337, 134, 742, 161, 104}, {326, 10, 712, 29, 103}, {296, 29, 672, 39, 102},
            {264, 31, 480, 47, 101}, {216, 47, 432, 47, 100},  {200, 15, 200, 23, 106},
        };
        p.featureEntry = 1;
        return p;
    }();
    return plan;
}

void convert724(ConvRun &run, const PortPlan &plan)
{
    db::Database &t = *run.ConvTargetDb;
    NoteDropped(run, 724, RenumberKeyPorts(run, QStringLiteral("724"), plan));
    // The extra ports' device of the M is the MP's device 5.
    t.execute(QStringLiteral("UPDATE [724] SET device = 5 WHERE device = 106 AND port_no >= 200"));
    const QSet<int> features = FeaturesInForce(run);
    const QString add = QStringLiteral("INSERT OR IGNORE INTO [724] (port_no, device) VALUES (?, ?)");
    for (int e = 0; e < int(plan.map.size()); ++e) {
        const ConvPortMapEntry &m = plan.map[e];
        for (int k = 0; k <= m.TargetLast; ++k) {
            const int port = m.TargetFirst + k;
            if (e == plan.featureEntry) {
                if (features.contains(k))
                    t.execute(add, {port, 104});
                else
                    t.execute(QStringLiteral("DELETE FROM [724] WHERE port_no = ?"), {port});
            } else {
                // Ports the source had a range for are added as the MP's
                // own extra ports; the rest keep the range's device.
                const int device = (m.Device == 106 && k <= m.SourceLast) ? 5 : m.Device;
                t.execute(add, {port, device});
            }
        }
    }
    t.execute(QStringLiteral("UPDATE [724] SET device = 72 WHERE device = 43"));
    t.execute(QStringLiteral("DELETE * FROM 724 WHERE (port_no >= 200 and ((tenant1_no = '' and tenant2_no = '') "
                             "or (tenant1_no = null and tenant2_no = null)))"));
}

void convert999(ConvRun &run, const ConvMmcEntry &entry)
{
    db::Database &t = *run.ConvTargetDb;
    t.execute(QStringLiteral("UPDATE [999] SET card_id = 255 WHERE card_id = 41"));
    const int changed = t.execute(QStringLiteral(
        "UPDATE [999] SET card_id = CASE card_id WHEN 31 THEN 56 ELSE 57 END WHERE card_id = 31 OR card_id = 46"));
    if (changed > 0)
        WriteProgramBlock(run, entry, {QStringLiteral("- Changed card type from [FYQ3] to [ZEQ3].")});
}

void convert9991(ConvRun &run, const ConvMmcEntry &entry)
{
    db::Database &t = *run.ConvTargetDb;
    for (int p = 202; p <= 263; ++p) {
        const int c = p - 202;
        t.execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                 "VALUES (?, ?, 0, 12, ?)"),
                  {p, c <= 21 ? 5 : 58, c});
    }
    t.execute(QStringLiteral("UPDATE [9991] SET device_id = 5 WHERE port_no >= 202 AND port_no <= 223"));
    for (int p = 264; p <= 383; ++p)
        t.execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                 "VALUES (?, 65, 0, 11, ?)"),
                  {p, (p - 264) & 31});
    if (t.execute(QStringLiteral("UPDATE [9991] SET device_id = 72 WHERE device_id = 43")) > 0)
        WriteProgramBlock(run, entry, {QStringLiteral("- Changed device type from [VOIP Trunk] to [ZEQ].")});
}

void fill822(ConvRun &run)
{
    db::Database &t = *run.ConvTargetDb;
    if (!t.tableExists(QStringLiteral("822")))
        return;
    QList<int> ports;
    {
        db::RowReader r(t, QStringLiteral("SELECT port_no FROM [724] WHERE (port_no >= 202 and device = 5) "
                                          "ORDER BY port_no"));
        while (r.next())
            ports << r.value(0).toInt();
    }
    for (int p : ports)
        run.attempt(QStringLiteral("822 port %1").arg(p), [&] {
            t.execute(QStringLiteral("INSERT INTO [822] (port_no, %1) VALUES (?, 0)")
                          .arg(db::Database::quoteName(t.tableDef(QStringLiteral("822"))->fields.value(1).name)),
                      {p});
        });
}

} // namespace

void ConvertKind1To30(ConvRun &run)
{
    const PortPlan &plan = plan1To30();
    run.ConvPortMap = plan.map;
    const int count = int(run.ConvMmcList.size());
    run.setProgress(count, 0);
    for (int i = 0; i < count; ++i) {
        const ConvMmcEntry entry = run.ConvMmcList[i];
        const int n = entry.MmcNo;
        const QString name = QString::number(n);
        if (IsSubTable(n)) {
            ConvertToSubTable(run, entry, int16_t(kNoPort), false);
            run.setProgress(count, i + 1);
            continue;
        }
        if (CopyTableRows(run, n) > 0) {
            switch (n) {
            case 724: run.attempt(name, [&] { convert724(run, plan); }); break;
            case 999: run.attempt(name, [&] { convert999(run, entry); }); break;
            case 9991: run.attempt(name, [&] { convert9991(run, entry); }); break;
            case 606:
                run.attempt(name, [&] {
                    run.ConvTargetDb->execute(QStringLiteral("UPDATE [606] SET port_no = 9999 WHERE port_no = 999"));
                    RenumberPortFields(run, entry, 0, false);
                });
                break;
            default:
                run.attempt(name, [&] { RenumberPortFields(run, entry, 0, false); });
                if (n == 304 || n == 314 || n == 433)
                    WriteProgramBlock(run, entry, {QStringLiteral("- Changed the database structure."),
                                                   QStringLiteral("       So this MMC doesn't conversion..")});
                break;
            }
        }
        if (n == 822)
            run.attempt(name, [&] { fill822(run); });
        if (n == 615 || n == 838)
            WriteProgramBlock(run, entry, {QStringLiteral("- Added a new table on Vardon 500 system."),
                                           QStringLiteral("        So you must check about the value of each field"),
                                           QStringLiteral("        before upload to system.")});
        run.setProgress(count, i + 1);
    }
}

} // namespace dravin::convert
