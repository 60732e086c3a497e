#include "convert/portplan.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace dravin::convert {

namespace {

// The target port of a source port by the map, or std::nullopt when no
// entry covers it.
std::optional<int> mapped(const std::vector<ConvPortMapEntry> &map, int port)
{
    for (const ConvPortMapEntry &m : map) {
        if (m.SourceLast <= 0)
            continue;
        const int last = m.TargetLast >= 0 ? std::min(m.SourceLast, m.TargetLast) : m.SourceLast;
        if (port >= m.SourceFirst && port <= m.SourceFirst + last)
            return m.TargetFirst + (port - m.SourceFirst);
    }
    return std::nullopt;
}

QList<int> portsOf(db::Database &d, const QString &table)
{
    QList<int> out;
    db::RowReader r(d, QStringLiteral("SELECT port_no FROM [%1] ORDER BY port_no").arg(table));
    while (r.next())
        out << r.value(0).toInt();
    return out;
}

} // namespace

// Drops the source ports that no map entry takes (they have no place in
// the target) and renumbers the others, each once.  Returns the ports
// dropped.
QList<int> RenumberKeyPorts(ConvRun &run, const QString &table, const PortPlan &plan)
{
    db::Database &t = *run.ConvTargetDb;
    QList<int> dropped;
    std::vector<std::pair<int, int>> moves;
    for (int port : portsOf(t, table)) {
        if (port < plan.firstMovedPort)
            continue;
        if (const auto to = mapped(plan.map, port))
            moves.emplace_back(port, *to);
        else
            dropped << port;
    }
    for (int port : dropped)
        t.execute(QStringLiteral("DELETE FROM [%1] WHERE port_no = ?").arg(table), {port});
    // Targets lie above every source port, so moving from the highest down
    // never meets a row still to move.
    std::sort(moves.begin(), moves.end(), [](auto a, auto b) { return a.first > b.first; });
    for (const auto &[from, to] : moves)
        t.execute(QStringLiteral("UPDATE [%1] SET port_no = ? WHERE port_no = ?").arg(table), {to, from});
    return dropped;
}

void NoteDropped(ConvRun &run, int mmcNo, const QList<int> &dropped)
{
    if (dropped.isEmpty())
        return;
    QStringList ports;
    for (int p : dropped)
        ports << QString::number(p);
    ConvMmcEntry entry{int16_t(mmcNo), int16_t(20000 + mmcNo)};
    for (const ConvMmcEntry &e : run.ConvMmcList)
        if (e.MmcNo == mmcNo)
            entry = e;
    WriteProgramBlock(run, entry,
                      {QStringLiteral("- Port(s) %1 have no place on the target system. So they are deleted.")
                           .arg(ports.join(QStringLiteral(", ")))});
}

// Whether each feature id of 724 applies to the country and target kind.
QSet<int> FeaturesInForce(ConvRun &run)
{
    QSet<int> ids;
    if (!run.SheetInfoDb)
        return ids;
    db::RowReader r(*run.SheetInfoDb,
                    QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 724 and id < 200 ORDER BY id"));
    const int cId = r.fieldIndex(QStringLiteral("id"));
    while (r.next()) {
        const QString country = r.value(3).toString(), system = r.value(4).toString();
        const int ci = run.ConvCountry, si = run.ConvTargetKind - 1;
        if (ci >= 0 && ci < country.size() && country[ci] == u'1' && si >= 0 && si < system.size()
            && system[si] == u'1')
            ids.insert(r.value(cId).toInt());
    }
    return ids;
}

int FirstPortOfSlot(int cabinet, int slot)
{
    return cabinet * 200 + (slot < 3 ? 32 * slot : 16 * slot + 48);
}

PortPlace PlaceOfPort(int port)
{
    const int c = port / 200, m = port % 200;
    if (m < 96)
        return {c, m / 32, m & 31};
    if (m < 192)
        return {c, (m - 48) / 16, m & 15};
    return {c, 10, m - 192};
}

int CardMoveBase(const ConvRun &run)
{
    if (run.ConvCardMoves.empty())
        return kNoPort;
    const ConvCardMove &m = run.ConvCardMoves[0];
    if (m.CardId == 255 || m.TargetCabinet == 255 || m.TargetSlot == 255)
        return kNoPort;
    return FirstPortOfSlot(m.TargetCabinet, m.TargetSlot);
}

void Convert724(ConvRun &run, const PortPlan &plan, int base)
{
    db::Database &t = *run.ConvTargetDb;
    if (plan.countReductions) {
        t.execute(QStringLiteral("DELETE * FROM 724 WHERE (device = 103 and (port_no >= 1008 and port_no <= 1027))"));
        t.execute(QStringLiteral("DELETE * FROM 724 WHERE (device = 101 and (port_no >= 912 and port_no <= 927))"));
        ConvMmcEntry entry{724, 20724};
        for (const ConvMmcEntry &e : run.ConvMmcList)
            if (e.MmcNo == 724)
                entry = e;
        WriteProgramBlock(run, entry,
                          {QStringLiteral("- Changed [Trunk Group] count from 50 to 30. So some [Trunk Group] are deleted."),
                           QStringLiteral("- Changed [BRI S0] count from 64 to 48. So some [BRI S0] are deleted.")});
    }
    NoteDropped(run, 724, RenumberKeyPorts(run, QStringLiteral("724"), plan));
    if (plan.extraPorts != PortPlan::ExtraPorts::Keep)
        t.execute(QStringLiteral("UPDATE [724] SET device = 5 WHERE device = 106 AND port_no >= ?"),
                  {plan.firstMovedPort});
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
                continue;
            }
            int device = m.Device;
            // A port the source range had a place for, missing in the
            // source, is added as the target's own extra port.
            if (m.Device == 106 && k <= std::min(m.SourceLast, m.TargetLast)) {
                if (plan.extraPorts == PortPlan::ExtraPorts::Device5)
                    device = 5;
                else if (plan.extraPorts == PortPlan::ExtraPorts::Device5With107And108)
                    device = port == 600 ? 107 : port == 601 ? 108 : 5;
            }
            t.execute(add, {port, device});
        }
    }
    if (plan.newCabinets)
        for (int port = 200; port < 600; ++port)
            t.execute(add, {port, 255});
    if (plan.moveSlotEight) {
        if (base != kNoPort) {
            struct Held {
                QVariant device, t1, t2;
            };
            std::map<int, Held> held;
            db::RowReader r(t, QStringLiteral("SELECT port_no, device, tenant1_no, tenant2_no FROM [724] "
                                              "WHERE port_no >= 176 AND port_no <= 191"));
            while (r.next())
                held[r.value(0).toInt()] = {r.value(1), r.value(2), r.value(3)};
            for (const auto &[port, h] : held)
                t.execute(QStringLiteral("UPDATE [724] SET device = ?, tenant1_no = ?, tenant2_no = ? "
                                         "WHERE port_no = ?"),
                          {h.device, h.t1, h.t2, base + port - 176});
        }
        t.execute(QStringLiteral("UPDATE [724] SET device = 255, tenant1_no = NULL, tenant2_no = NULL "
                                 "WHERE port_no >= 176 AND port_no <= 191 AND port_no NOT BETWEEN ? AND ?"),
                  {base, base + 15});
    }
    if (plan.voipToZeq)
        t.execute(QStringLiteral("UPDATE [724] SET device = 72 WHERE device = 43"));
    t.execute(QStringLiteral("DELETE FROM [724] WHERE port_no >= ? AND tenant1_no = '' AND tenant2_no = ''"),
              {plan.emptyFrom});
}

void Convert999(ConvRun &run)
{
    db::Database &t = *run.ConvTargetDb;
    for (int c = 1; c <= 2; ++c)
        for (int s = 0; s < 12; ++s)
            t.execute(QStringLiteral("INSERT OR IGNORE INTO [999] (cabinet_no, slot_no, card_id) VALUES (?, ?, 255)"),
                      {c, s});
    for (int k = 0; k < 4 && k < int(run.ConvCardMoves.size()); ++k) {
        const QVariant card = t.scalar(QStringLiteral("SELECT card_id FROM [999] WHERE cabinet_no = 0 AND slot_no = ?"),
                                       {8 + k});
        if (card.isNull() || card.toInt() == 255)
            continue;
        t.execute(QStringLiteral("UPDATE [999] SET card_id = 255 WHERE cabinet_no = 0 AND slot_no = ?"), {8 + k});
        const ConvCardMove &m = run.ConvCardMoves[k];
        if (m.TargetCabinet != 255 && m.TargetSlot != 255)
            t.execute(QStringLiteral("UPDATE [999] SET card_id = ? WHERE cabinet_no = ? AND slot_no = ?"),
                      {m.CardId, m.TargetCabinet, m.TargetSlot});
    }
}

void Convert9991(ConvRun &run, const PortPlan &plan, int base)
{
    db::Database &t = *run.ConvTargetDb;
    NoteDropped(run, 9991, RenumberKeyPorts(run, QStringLiteral("9991"), plan));
    for (int port = 200; port < 600; ++port) {
        const PortPlace p = PlaceOfPort(port);
        t.execute(QStringLiteral("INSERT OR IGNORE INTO [9991] (port_no, device_id, cabinet, slot, port) "
                                 "VALUES (?, 255, ?, ?, ?)"),
                  {port, p.cabinet, p.slot, p.circuit});
    }
    if (plan.complete9991)
        plan.complete9991(run);
    if (base != kNoPort) {
        const ConvCardMove &m = run.ConvCardMoves[0];
        std::map<int, QVariant> devices;
        db::RowReader r(t, QStringLiteral("SELECT port_no, device_id FROM [9991] WHERE port_no >= 176 AND port_no <= 191"));
        while (r.next())
            devices[r.value(0).toInt()] = r.value(1);
        for (const auto &[port, device] : devices)
            t.execute(QStringLiteral("UPDATE [9991] SET device_id = ?, cabinet = ?, slot = ?, port = ? WHERE port_no = ?"),
                      {device, m.TargetCabinet, m.TargetSlot, port - 176, base + port - 176});
    }
    t.execute(QStringLiteral("UPDATE [9991] SET device_id = 255 WHERE port_no >= 176 AND port_no <= 191 "
                             "AND port_no NOT BETWEEN ? AND ?"),
              {base, base + 15});
}

void ConvertByPortPlan(ConvRun &run, const PortPlan &plan, bool subTables)
{
    run.ConvPortMap = plan.map;
    const int base = CardMoveBase(run);
    const int count = int(run.ConvMmcList.size());
    run.setProgress(count, 0);
    for (int i = 0; i < count; ++i) {
        const ConvMmcEntry entry = run.ConvMmcList[i];
        const QString name = QString::number(entry.MmcNo);
        if (subTables && IsSubTable(entry.MmcNo)) {
            ConvertToSubTable(run, entry, int16_t(base), true);
        } else if (CopyTableRows(run, entry.MmcNo) > 0) {
            switch (entry.MmcNo) {
            case 724: run.attempt(name, [&] { Convert724(run, plan, base); }); break;
            case 999: run.attempt(name, [&] { Convert999(run); }); break;
            case 9991: run.attempt(name, [&] { Convert9991(run, plan, base); }); break;
            default: run.attempt(name, [&] { RenumberPortFields(run, entry, int16_t(base), true); }); break;
            }
        }
        run.setProgress(count, i + 1);
    }
}

} // namespace dravin::convert
