#include "programs/cardmap.h"

#include "core/state.h"
#include "core/storednumber.h"

#include <QHash>
#include <QSet>

namespace dravin::programs {

namespace {

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool familyOne(int16_t k) { return between(k, 1, 4) || between(k, 30, 33); }
bool familyFive(int16_t k) { return between(k, 5, 8) || between(k, 34, 37); }

// Slot and circuit of a port of the first 200 of a family-1 cabinet: three
// slots of 32, six of 16, then the eight ports of slot 10.
PortPlace placeInCabinet(int cabinet, int r)
{
    if (r <= 95)
        return {cabinet, r / 32, r % 32};
    if (r <= 191)
        return {cabinet, (r - 48) / 16, r % 16};
    return {cabinet, 10, r - 192};
}

// A port range of one slot: ports first..last, circuits counted from 0.
struct SlotRange {
    int first;
    int last;
    int slot;
};

std::optional<PortPlace> placeByRanges(int port, std::initializer_list<SlotRange> ranges, int cabinet = 0)
{
    for (const SlotRange &r : ranges)
        if (between(port, r.first, r.last))
            return PortPlace{cabinet, r.slot, port - r.first};
    return std::nullopt;
}

int builderOf(int16_t k)
{
    if (familyOne(k)) return 1;
    if (familyFive(k)) return 5;
    if (between(k, 9, 16)) return 9;
    if (k == 17 || k == 18) return 17;
    if (k == 19 || k == 20) return 19;
    if (k == 21) return 21;
    if (k == 38) return 38;
    return 0;
}

// Runs the three passes of a builder on the current program database.
void completeCardMap(int16_t k)
{
    const std::optional<CardMapFamily> family = CardMapFamilyOf(k);
    app::State &s = app::state();
    if (!family || family->builder == 19 || !s.ProgramDb)
        return;
    db::Database &db = *s.ProgramDb;
    db::Transaction trans(db);

    // Slots: read once, then each slot of the family in order.  The cache
    // starts from the table alone: a slot the family does not cover keeps
    // its stored card (the save writes every slot back), and nothing of an
    // earlier sheet or site file is carried over.
    std::array<uint8_t, 36> slotCache;
    slotCache.fill(255);
    {
        QHash<int, QVariant> stored;   // cabinet * 100 + slot -> card_id
        auto rs = db.openRecordset(QStringLiteral("SELECT * FROM [999] ORDER BY cabinet_no,slot_no"));
        for (; !rs->eof(); rs->moveNext()) {
            if (rs->value(0).isNull() || rs->value(1).isNull())
                continue;
            // A cabinet or slot past 16 bits is no slot of any family.
            const auto cabinet = StoredNumber(rs->value(0)).to<int16_t>();
            const auto slotNo = StoredNumber(rs->value(1)).to<int16_t>();
            if (!cabinet || !slotNo)
                continue;
            const int c = *cabinet, slot = *slotNo;
            const int key = c * 100 + slot;
            if (stored.contains(key))
                continue;
            stored.insert(key, rs->value(2));
            const int pos = SlotPositionOf(k, c, slot);
            if (between(c, 0, 2) && between(pos, 0, 11) && !rs->value(2).isNull())
                slotCache[static_cast<size_t>(SlotCacheIndex(c, pos))] = static_cast<uint8_t>(rs->value(2).toInt());
        }
        for (int c = 0; c <= family->lastCabinet; ++c) {
            for (int slot = 0; slot <= family->lastSlot; ++slot) {
                const int def = DefaultCardOf(k, c, slot);
                int card = def;
                const auto it = stored.constFind(c * 100 + slot);
                if (it == stored.constEnd()) {
                    db.execute(QStringLiteral("INSERT INTO [999] (cabinet_no, slot_no, card_id) VALUES (?, ?, ?)"),
                               {c, slot, def});
                } else if (it->isNull()) {
                    db.execute(QStringLiteral("UPDATE [999] SET card_id = ? WHERE cabinet_no = ? AND slot_no = ?"),
                               {def, c, slot});
                } else {
                    card = it->toInt();
                }
                const int pos = SlotPositionOf(k, c, slot);
                if (between(pos, 0, 11) && between(c, 0, 2))
                    slotCache[static_cast<size_t>(SlotCacheIndex(c, pos))] = static_cast<uint8_t>(card);
            }
        }
    }

    // Ports, then the extra ports.
    std::array<uint8_t, 672> portCache;
    portCache.fill(255);
    {
        QHash<int, QVariant> stored;   // port_no -> device_id
        auto rs = db.openRecordset(QStringLiteral("SELECT * FROM [9991] ORDER BY port_no"));
        for (; !rs->eof(); rs->moveNext())
            if (!rs->value(0).isNull() && !stored.contains(rs->value(0).toInt()))
                stored.insert(rs->value(0).toInt(), rs->value(1));
        const bool hasMap = db.tableExists(QStringLiteral("724"));
        // The devices the port and device map already gives the ports whose
        // device the card map sheet saves into it (a device other than none,
        // Null or 255): a row added for such a port takes that device, not
        // the family's default, so the map and the card map agree and a
        // save without an edit writes the device back as it was.
        QHash<int, int> mapDevices;   // port_no -> device
        if (hasMap) {
            auto map = db.openRecordset(
                QStringLiteral("SELECT port_no, device FROM [724] WHERE port_no BETWEEN 0 AND ? ORDER BY port_no"),
                {family->lastSavedPort});
            for (; !map->eof(); map->moveNext()) {
                if (map->value(0).isNull() || map->value(1).isNull())
                    continue;
                const auto port = StoredNumber(map->value(0)).to<int16_t>();
                const auto device = StoredNumber(map->value(1)).to<uint8_t>();
                if (port && device && *device != 255 && !mapDevices.contains(*port))
                    mapDevices.insert(*port, *device);
            }
        }
        auto add = [&](int port, int device, const PortPlace &place) {
            db.execute(QStringLiteral("INSERT INTO [9991] (port_no, device_id, cabinet, slot, port) VALUES (?, ?, ?, ?, ?)"),
                       {port, device, place.cabinet, place.slot, place.circuit});
            if (hasMap && device != 255)
                db.execute(QStringLiteral("UPDATE [724] SET device = ? WHERE port_no = ? AND (device IS NULL OR device = 255)"),
                           {device, port});
        };
        for (int p = 0; p <= family->lastPort; ++p) {
            int device;
            const auto it = stored.constFind(p);
            if (it == stored.constEnd()) {
                device = mapDevices.value(p, DefaultDeviceOf(k, p));
                add(p, device, PlaceOf(k, p));
            } else if (it->isNull()) {
                device = NullDeviceOf(k, p);
            } else {
                device = it->toInt();
            }
            if (p < static_cast<int>(portCache.size()))
                portCache[static_cast<size_t>(p)] = static_cast<uint8_t>(device);
        }
        for (const ExtraPort &e : ExtraPortsOf(k))
            if (!stored.contains(e.port))
                add(e.port, e.device, e.place);
    }
    trans.commit();
    s.SlotCardId = slotCache;
    s.PortCardKind = portCache;
}

} // namespace

int SlotPositionOf(int16_t k, int cabinet, int slot)
{
    if (cabinet != 0 || !familyFive(k))
        return slot;
    if (slot == 8)
        return 11;
    if (between(slot, 9, 11))
        return slot - 1;
    return slot;
}

int SlotOfPosition(int16_t k, int cabinet, int position)
{
    if (cabinet != 0 || !familyFive(k))
        return position;
    if (position == 11)
        return 8;
    if (between(position, 8, 10))
        return position + 1;
    return position;
}

std::optional<CardMapFamily> CardMapFamilyOf(int16_t k)
{
    switch (builderOf(k)) {
    case 1: return CardMapFamily{1, 0, 11, 199, 199};
    case 5: return CardMapFamily{5, 2, 11, 599, 599};
    case 9: return CardMapFamily{9, 0, 11, 117, 117};
    case 17: return CardMapFamily{17, 0, 3, 15, 15};
    case 19: return CardMapFamily{19, -1, -1, -1, -1};
    case 21: return CardMapFamily{21, 0, 5, 37, 37};
    case 38: return CardMapFamily{38, 0, 7, 101, 63};
    default: return std::nullopt;
    }
}

int DefaultCardOf(int16_t k, int cabinet, int slot)
{
    (void)cabinet;
    switch (builderOf(k)) {
    case 9: return slot == 0 ? 0 : 255;
    case 17: return slot;
    case 21: return slot <= 3 ? slot : 255;
    case 38:
        if (slot == 0) return 23;
        if (slot == 2) return 28;
        if (slot == 7) return 40;
        return 255;
    default: return 255;
    }
}

int DefaultDeviceOf(int16_t k, int p)
{
    switch (builderOf(k)) {
    case 9:
        if (p <= 15) return 0;
        if (p == 16) return 15;
        if (p == 17) return 12;
        return 255;
    case 17:
        if (p <= 3) return 7;
        if (p <= 7) return 26;
        if (p <= 11) return 5;
        if (p == 12) return 15;
        if (p <= 14) return 12;
        return 255;
    case 21:
        if (p <= 11) return 39;
        if (p <= 15) return 19;
        if (p == 18) return 15;
        if (p == 19) return 12;
        if (p == 20) return 40;
        return 255;
    case 38:
        if (between(p, 0, 2) || p == 4) return 59;
        if (between(p, 16, 22)) return 19;
        if (p == 56) return 15;
        if (p == 57 || p == 58) return 12;
        if (between(p, 64, 73)) return 5;
        if (between(p, 74, 93)) return 58;
        if (between(p, 94, 101)) return 65;
        return 255;
    default: return 255;
    }
}

int NullDeviceOf(int16_t k, int p)
{
    if (builderOf(k) != 38)
        return 255;
    if (between(p, 0, 4) || p == 16 || p == 17)
        return 255;
    return DefaultDeviceOf(k, p);
}

PortPlace PlaceOf(int16_t k, int p)
{
    switch (builderOf(k)) {
    case 1: return placeInCabinet(0, p);
    case 5: return placeInCabinet(p / 200, p % 200);
    case 9:
        return placeByRanges(p, {{0, 17, 0}, {18, 21, 1}, {22, 31, 2}, {32, 39, 3}, {40, 47, 4}, {48, 55, 5},
                                 {56, 63, 6}, {64, 71, 7}, {72, 87, 8}, {88, 117, 9}})
            .value_or(PortPlace{});
    // Four ports a slot in cabinet 0, circuits counted from 0, as the
    // readers of the port rows expect of every family.
    case 17: return {0, p / 4, p % 4};
    case 21:
        if (p >= 34)
            return {1, 15, 31};
        return placeByRanges(p, {{0, 7, 0}, {8, 11, 1}, {12, 15, 2}, {16, 21, 3}, {22, 29, 4}, {30, 33, 5}})
            .value_or(PortPlace{});
    case 38:
        return placeByRanges(p, {{0, 4, 0}, {16, 22, 2}, {32, 34, 4}, {40, 43, 5}, {48, 51, 6}, {56, 59, 7},
                                 {64, 93, 8}, {94, 101, 9}})
            .value_or(PortPlace{});
    default: return {};
    }
}

std::vector<ExtraPort> ExtraPortsOf(int16_t k)
{
    std::vector<ExtraPort> out;
    auto range = [&out](int first, int last, int device, int slot, int circuitBase, bool wrap32 = false) {
        for (int p = first; p <= last; ++p)
            out.push_back({p, device, {0, slot, wrap32 ? (p - circuitBase) % 32 : p - circuitBase}});
    };
    if (familyOne(k) || familyFive(k)) {
        const int base = familyOne(k) ? 200 : 600;   // the two control ports after the family's last port
        out.push_back({base, 15, {0, 10, 8}});
        out.push_back({base + 1, 34, {0, 10, 9}});
        const bool second = between(k, 30, 33) || between(k, 34, 37);
        if (!second) {
            range(base + 2, familyOne(k) ? 215 : 671, 19, 12, base + 2);
        } else if (familyOne(k)) {
            range(202, 223, 5, 12, 202);
            range(224, 263, 58, 12, 202);
            range(264, 383, 65, 11, 264, true);
        } else {
            range(602, 639, 5, 12, 602);
            range(640, 719, 58, 12, 602);
            range(720, 959, 65, 11, 720, true);
        }
    } else if (between(k, 9, 16)) {
        out.push_back({118, 255, {0, 9, 30}});
        out.push_back({119, 34, {0, 9, 31}});
        range(120, 133, 19, 10, 120);
    }
    return out;
}

void InitCardMapOfSystem_1() { completeCardMap(app::state().SystemKind); }
void InitCardMapOfSystem_5() { completeCardMap(app::state().SystemKind); }
void InitCardMapOfSystem_9() { completeCardMap(app::state().SystemKind); }
void InitCardMapOfSystem_17() { completeCardMap(app::state().SystemKind); }
void InitCardMapOfSystem_19() {}
void InitCardMapOfSystem_21() { completeCardMap(app::state().SystemKind); }
void InitCardMapOfSystem_38() { completeCardMap(app::state().SystemKind); }

void BuildCardMap(int16_t k)
{
    switch (builderOf(k)) {
    case 1: InitCardMapOfSystem_1(); break;
    case 5: InitCardMapOfSystem_5(); break;
    case 9: InitCardMapOfSystem_9(); break;
    case 17: InitCardMapOfSystem_17(); break;
    case 19: InitCardMapOfSystem_19(); break;
    case 21: InitCardMapOfSystem_21(); break;
    case 38: InitCardMapOfSystem_38(); break;
    default: break;
    }
}

void SaveCardMap(db::Database &program, int16_t k, const std::set<int> &clearedPorts)
{
    const std::optional<CardMapFamily> family = CardMapFamilyOf(k);
    if (!family || family->lastCabinet < 0)
        return;
    const app::State &s = app::state();
    program.execute(QStringLiteral("DELETE FROM [999]"));
    for (int c = 0; c <= family->lastCabinet; ++c)
        for (int slot = 0; slot <= 11; ++slot) {
            const int pos = SlotPositionOf(k, c, slot);
            program.execute(QStringLiteral("INSERT INTO [999] (cabinet_no, slot_no, card_id) VALUES (?, ?, ?)"),
                            {c, slot, s.SlotCardId[static_cast<size_t>(SlotCacheIndex(c, pos))]});
        }
    const bool hasMap = program.tableExists(QStringLiteral("724"));
    // The ports whose card-map row holds no device: the sheet shows the
    // family's device for them (NullDeviceOf).  One that still has that
    // device, and that no card change cleared, was not edited: its row
    // stays without a device and the port map keeps the device it has.
    QSet<int> nullDevices;
    {
        auto rs = program.openRecordset(QStringLiteral("SELECT port_no FROM [9991] WHERE device_id IS NULL "
                                                       "AND port_no BETWEEN 0 AND ?"),
                                        {family->lastSavedPort});
        for (; !rs->eof(); rs->moveNext())
            if (const auto port = StoredNumber(rs->value(0)).to<int16_t>())
                nullDevices.insert(*port);
    }
    for (int p = 0; p <= family->lastSavedPort && p < static_cast<int>(s.PortCardKind.size()); ++p) {
        const int device = s.PortCardKind[static_cast<size_t>(p)];
        if (nullDevices.contains(p) && device == NullDeviceOf(k, p) && !clearedPorts.count(p))
            continue;
        program.execute(QStringLiteral("UPDATE [9991] SET device_id = ? WHERE port_no = ?"), {device, p});
        if (hasMap)
            program.execute(QStringLiteral("UPDATE [724] SET device = ? WHERE port_no = ?"), {device, p});
    }
    if (!hasMap)
        return;
    for (int p : clearedPorts) {
        program.execute(QStringLiteral("UPDATE [724] SET tenant1_no = NULL WHERE port_no = ? AND trim(tenant1_no) <> ''"), {p});
        program.execute(QStringLiteral("UPDATE [724] SET tenant2_no = NULL WHERE port_no = ? AND trim(tenant2_no) <> ''"), {p});
    }
}

} // namespace dravin::programs
