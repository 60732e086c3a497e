#include "files/dialplan.h"

#include "core/language.h"
#include "core/state.h"

#include <QSet>

namespace dravin::files {

namespace {

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Default device and station number of a port on system kinds 17 and 18.
struct SmallSystemPort {
    std::optional<int> device;
    std::optional<int> station;
};

// Ports of a range without a device (type 200 or more).
SmallSystemPort smallSystemNoDevice(int kind, int p)
{
    if (in(p, 0, 3))
        return {kind == 17 ? 7 : 24, p + 71};
    if (in(p, 4, 7))
        return {26, p + 17};
    if (in(p, 8, 11))
        return {5, p + 17};
    if (p == 12)
        return {15, 371};
    if (in(p, 13, 14))
        return {12, p + 348};
    return {};
}

// Ports of a range with a device (type below 200, 104 excepted).
SmallSystemPort smallSystemWithDevice(int type, int p)
{
    if (in(p, 16, 23))
        return {101, p + 7785};
    if (in(p, 32, 35))
        return {type, p + 18};
    if (p == 48)
        return {type, 9};
    if (p == 49)
        return {type, 8};
    return {type, std::nullopt};
}

bool applies(const db::Recordset &rs)
{
    const QVariant c = rs.value(QStringLiteral("country"));
    const QVariant s = rs.value(QStringLiteral("System"));
    const QVariant v = rs.value(QStringLiteral("Version"));
    if (c.isNull() || s.isNull() || v.isNull())
        return false;
    return app::IsValidForSystem(c.toString().trimmed(), s.toString().trimmed(), v.toString().trimmed());
}

class PortMapWriter {
public:
    explicit PortMapWriter(db::Database &db)
    {
        app::state().SqlText = QStringLiteral("SELECT * FROM 724");
        rs_ = db.openRecordset(app::state().SqlText);
        for (rs_->moveFirst(); !rs_->eof(); rs_->moveNext())
            ports_.insert(rs_->value(0).toInt());
    }

    // Adds the row of a port; a port that already has a row keeps it (the map
    // holds one row per port).
    void add(int port, std::optional<int> device, const QString &tenant1)
    {
        if (ports_.contains(port))
            return;
        rs_->addNew();
        rs_->setValue(0, port);
        if (device)
            rs_->setValue(1, *device);
        rs_->setValue(2, tenant1);
        rs_->setValue(3, QString());
        rs_->update();
        ports_.insert(port);
    }

    // Changes the device of a port that has a row; others are skipped.
    void setDevice(int port, int device)
    {
        if (!rs_->findFirst(QStringLiteral("port_no = ?"), {port}))
            return;
        rs_->edit();
        rs_->setValue(1, device);
        rs_->update();
    }

private:
    std::unique_ptr<db::Recordset> rs_;
    QSet<int> ports_;
};

void emptyTable(db::Database &db, const QString &table)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::Database::quoteName(table))).toInt() > 0)
        db.execute(QStringLiteral("DELETE * FROM %1").arg(table));
}

void addSlotRow(db::Database &db, int slot, int cardId)
{
    // A slot that already has its row keeps it: the pair cabinet and slot
    // names one row.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM [999] WHERE cabinet_no = 0 AND slot_no = ?"), {slot}).toInt() > 0)
        return;
    db.execute(QStringLiteral("INSERT INTO [999] (cabinet_no, slot_no, card_id) VALUES (0, ?, ?)"), {slot, cardId});
}

// The first card map of system kinds 17 and 18: four slots with their own
// card ids and the sixteen ports of the base unit.
void smallSystemCardMap(db::Database &db, int kind)
{
    emptyTable(db, QStringLiteral("999"));
    for (int s = 0; s <= 3; ++s)
        addSlotRow(db, s, s);
    emptyTable(db, QStringLiteral("9991"));
    for (int p = 0; p <= 15; ++p) {
        int device = 255;
        if (in(p, 0, 3))
            device = kind == 17 ? 7 : 24;
        else if (in(p, 4, 7))
            device = 26;
        else if (in(p, 8, 11))
            device = 5;
        else if (p == 12)
            device = 15;
        else if (in(p, 13, 14))
            device = 12;
        db.execute(QStringLiteral("INSERT INTO [9991] (port_no, device_id, cabinet, slot) VALUES (?, ?, 255, ?)"),
                   {p, device, p / 4});
    }
}

void fixesByKind(db::Database &db, PortMapWriter &map, int kind)
{
    if (in(kind, 1, 4) || in(kind, 30, 33)) {
        map.setDevice(200, 107);
        map.setDevice(201, 108);
    } else if (in(kind, 5, 8) || in(kind, 34, 37)) {
        map.setDevice(600, 107);
        map.setDevice(601, 108);
    } else if (in(kind, 9, 16)) {
        for (int p = 0; p <= 15; ++p)
            map.setDevice(p, 0);
        map.setDevice(16, 15);
        map.setDevice(17, 12);
        map.setDevice(119, 108);
    } else if (kind == 17 || kind == 18) {
        smallSystemCardMap(db, kind);
    } else if (kind == 21) {
        for (int p = 0; p <= 11; ++p)
            map.setDevice(p, 53);
        for (int p = 12; p <= 15; ++p)
            map.setDevice(p, 19);
        map.setDevice(18, 15);
        map.setDevice(19, 12);
        map.setDevice(20, 40);
        const int cards[] = {0, 32, 33, 47, 255, 255};
        for (int s = 0; s <= 5; ++s)
            addSlotRow(db, s, cards[s]);
    }
}

} // namespace


bool InitialDialNumberPlan(db::Database &programDb, db::Database &layoutDb)
{
    app::State &st = app::state();
    const int kind = st.SystemKind;
    const auto group = PortInfoKindMap(kind);
    const auto featureBase = FeaturePortBase(kind);
    if (!group || !featureBase)
        return false;
    const bool small = kind == 17 || kind == 18;
    const int country = st.CountryCode;

    db::Transaction trans(programDb);
    {
        PortMapWriter map(programDb);

        st.SqlText = QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 724");
        auto features = layoutDb.openRecordset(st.SqlText);
        st.SqlText = QStringLiteral("SELECT * FROM port_info WHERE (syskind = %1 and cabinet >= 200)").arg(*group);
        auto ranges = layoutDb.openRecordset(
            QStringLiteral("SELECT * FROM port_info WHERE (syskind = ? and cabinet >= 200)"), {*group});

        // Port ranges of the layout that exist in the site's country.
        for (ranges->moveFirst(); !ranges->eof(); ranges->moveNext()) {
            const QString mask = ranges->text(QStringLiteral("country"));
            if (country < 0 || country >= mask.size() || mask[country] != u'1')
                continue;
            const int type = ranges->value(3).toInt();
            const int first = ranges->value(4).toInt();
            const int last = ranges->value(5).toInt();
            if (type == 104)
                continue;   // the feature ports come from the feature names below
            for (int p = first; p <= last; ++p) {
                SmallSystemPort port;
                if (type >= 200)
                    port = small ? smallSystemNoDevice(kind, p) : SmallSystemPort{255, std::nullopt};
                else
                    port = small ? smallSystemWithDevice(type, p) : SmallSystemPort{type, std::nullopt};
                map.add(p, port.device, port.station ? QString::number(*port.station) : QString());
            }
        }

        // Feature pseudo-ports: one per feature name of the site.
        for (features->moveFirst(); !features->eof(); features->moveNext()) {
            if (!applies(*features))
                continue;
            const QVariant idValue = features->value(1);
            if (idValue.isNull())
                continue;
            const int id = idValue.toInt();
            if (id < 0 || id > kFeatureIdLast)
                continue;
            const QString station = small ? features->value(5).toString().trimmed() : QString();
            map.add(*featureBase + id, 104, station);
        }

        fixesByKind(programDb, map, kind);
    }

    // Ports 100 to 103 take their fixed devices where they exist.
    const int later = st.DbVersion >= 306 ? 92 : 69;
    const std::pair<int, int> fixed[] = {{100, 69}, {101, 69}, {102, later}, {103, later}};
    for (const auto &[port, device] : fixed) {
        st.SqlText = QStringLiteral("UPDATE 724 SET device = %1 WHERE port_no = %2").arg(device).arg(port);
        programDb.execute(QStringLiteral("UPDATE 724 SET device = ? WHERE port_no = ?"), {device, port});
    }
    trans.commit();
    return true;
}

} // namespace dravin::files
