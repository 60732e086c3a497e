#include "sheet/selectors.h"
#include "core/declaredcolumns.h"
#include "sheet/kit/cellrules.h"

#include "core/portinfo.h"

#include "sheet/kit/context.h"

#include "core/language.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace dravin::sheet {

using kit::FindApplicable;
using kit::RowApplies;

int16_t PortInfoFamily(int16_t k) { return static_cast<int16_t>(app::PortInfoKindMap(k).value_or(0)); }

int16_t FeaturePortBase(int16_t k) { return static_cast<int16_t>(app::FeaturePortBase(k).value_or(-1)); }

namespace {

app::State &st() { return app::state(); }

db::Database &layoutDb()
{
    if (!st().SheetInfoDb)
        throw db::DbError(3024, QStringLiteral("The layout database is not open."));
    return *st().SheetInfoDb;
}

db::Database &programDb()
{
    if (!st().ProgramDb)
        throw db::DbError(3024, QStringLiteral("No program database is open."));
    return *st().ProgramDb;
}

QString tenantColumn(int16_t tenant) { return tenant == 0 ? QStringLiteral("tenant1_no") : QStringLiteral("tenant2_no"); }

int number(const QString &text) { return static_cast<int>(NumericValueRounded(text, INT32_MIN, INT32_MAX)); }

// A text as SQLite's NOCASE collation compares it: ASCII letters in lower case.
QString asciiFolded(QString text)
{
    for (QChar &c : text)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

} // namespace

QVector<int16_t> LineTypeKinds(int16_t key, bool applicableOnly)
{
    QVector<int16_t> kinds;
    st().SqlText = QStringLiteral("SELECT * FROM LineType ");
    auto rs = layoutDb().openRecordset(QStringLiteral("SELECT * FROM LineType WHERE mmc_no = ?"), {key});
    const bool found = applicableOnly ? FindApplicable(*rs, QStringLiteral("mmc_no = ?"), {key})
                                      : rs->findFirst(QStringLiteral("mmc_no = ?"), {key});
    if (!found)
        return kinds;
    const int n = rs->value(1).toInt();
    for (int i = 0; i < n; ++i)
        kinds << static_cast<int16_t>(rs->value(2 + i).toInt());
    return kinds;
}

QStringList StationsOfKinds(const QVector<int16_t> &kinds, int16_t tenant)
{
    QStringList stations;
    if (kinds.isEmpty())
        return stations;
    const int16_t kind = st().SystemKind;
    // Table 724 read once for all kinds; tenant index 0 reads tenant 1's
    // numbers, any other tenant 2's.
    const std::shared_ptr<const kit::StationIndex> map = StationIndexOf(programDb());
    const int16_t column = tenant == 0 ? 0 : 1;
    for (int16_t k : kinds) {
        if (kind == 21 && k == 39)
            continue;
        const int device = kind == 21 && k == 53 ? 39 : k;
        for (const kit::StationIndex::Listed &p : map->listed(device, column))
            stations << p.station;
    }
    return stations;
}

std::shared_ptr<const kit::StationIndex> StationIndexOf(db::Database &program)
{
    if (!program.tableExists(QStringLiteral("724")))
        throw db::DbError(3078, QStringLiteral("The table '724' does not exist."));
    return kit::StationsOf(program);
}

QString SiteKey(const app::State &s)
{
    const quint64 site = (quint64(quint16(s.SystemKind)) << 32) | (quint64(quint16(s.CountryCode)) << 16) |
                         quint64(quint16(s.DbVersion));
    return QString::number(site);
}

void SortStations(QStringList &stations)
{
    std::stable_sort(stations.begin(), stations.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

namespace {

// What the port map takes from the layout database alone: the group names,
// the map's size and each port's device and whether the site has it.  It
// depends on the layout file and on the site's kind, country and version
// only, so it is read once for them and kept by the layout database's
// connection until that file changes.
struct PortMapLayout {
    QStringList groups;
    bool hasRanges = false;
    PortMap map;   // empty when the last range ends below port 0
};

PortMapLayout readPortMapLayout()
{
    const app::State &s = st();
    PortMapLayout out;
    const int16_t family = PortInfoFamily(s.SystemKind);
    auto setA = layoutDb().openRecordset(
        QStringLiteral("SELECT * FROM port_info WHERE syskind = ? AND cabinet >= 200 ORDER BY cabinet"), {family});

    QStringList &groups = out.groups;
    for (setA->moveFirst(); !setA->eof(); setA->moveNext()) {
        const QString mask = setA->value(6).toString();
        const bool here = s.CountryCode < mask.size() && NumericValue(mask.mid(s.CountryCode, 1)) == 1;
        if (!here)
            continue;
        if (s.SystemKind == 17 && setA->value(3).toInt() == 101)
            continue;
        groups << setA->value(7).toString().trimmed();
    }

    if (setA->recordCount() == 0)
        return out;
    out.hasRanges = true;
    setA->moveLast();
    const int lastPort = setA->value(5).toInt();
    if (lastPort < 0)
        return out;
    PortMap &map = out.map;
    map.assign(static_cast<size_t>(lastPort) + 1, PortMapEntry{});
    auto inMap = [&map](int port) { return port >= 0 && port < static_cast<int>(map.size()); };

    // Feature ports: the ids of program 724's applicable item rows.
    const int16_t featureBase = FeaturePortBase(s.SystemKind);
    QSet<int> featureIds;
    {
        auto items = layoutDb().openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 724"));
        for (; !items->eof(); items->moveNext())
            if (RowApplies(*items))
                featureIds.insert(items->value(1).toInt());
    }

    for (setA->moveFirst(); !setA->eof(); setA->moveNext()) {
        const int type = setA->value(3).toInt();
        if (type > 120)
            continue;
        const int start = setA->value(4).toInt();
        const int end = setA->value(5).toInt();
        for (int p = start; p <= end; ++p) {
            if (!inMap(p))
                continue;
            PortMapEntry &e = map[static_cast<size_t>(p)];
            if (type == 106)
                e.device = p == start ? 107 : (p == start + 1 ? 108 : 106);
            else if (type == 104)
                e.device = featureBase >= 0 && featureIds.contains(p - featureBase) ? 104 : 255;
            else
                e.device = static_cast<uint8_t>(type);
            e.listed = true;
        }
    }
    return out;
}

} // namespace

QStringList BuildPortMap(PortMap &map)
{
    const app::State &s = st();
    map.clear();
    const QString key = QLatin1String("port map layout ") + SiteKey(s);
    const std::shared_ptr<const PortMapLayout> layout =
        layoutDb().kept<PortMapLayout>(key, [] { return std::make_shared<const PortMapLayout>(readPortMapLayout()); });
    if (!layout->hasRanges)
        throw db::DbError(3021, QStringLiteral("No port ranges for system kind %1.").arg(s.SystemKind));
    const QStringList &groups = layout->groups;
    if (layout->map.empty())
        return groups;
    map = layout->map;
    auto inMap = [&map](int port) { return port >= 0 && port < static_cast<int>(map.size()); };

    db::Database &program = programDb();
    // The table as the sheets share it, where each port has one row (as
    // the table's key keeps it): then the port order of the rows below
    // decides nothing, and the rows are taken as they were read.
    const std::shared_ptr<const kit::StationIndex> shared = kit::StationsOf(program);
    if (shared->onePerPort()) {
        for (const kit::StationIndex::Row &r : shared->rows()) {
            if (!inMap(r.port))
                continue;
            PortMapEntry &e = map[static_cast<size_t>(r.port)];
            e.device = r.values.device;
            e.tenant1No = r.values.tenant1();
            e.tenant2No = r.values.tenant2();
            e.listed = true;
        }
        return groups;
    }
    const std::array<int, 2> widths = kit::StationWidths(program);
    db::RowReader stored(program, kit::PortMapQuery() + QStringLiteral(" ORDER BY port_no"));
    while (stored.next()) {
        const QVariant portV = stored.value(0);
        const std::optional<int> port = StoredNumber(portV).to<int>();
        if (portV.isNull() || !port || !inMap(*port))
            continue;
        PortMapEntry &e = map[static_cast<size_t>(*port)];
        const QVariant dev = stored.value(1);
        e.device = dev.isNull() ? 255 : static_cast<uint8_t>(dev.toInt());
        e.tenant1No = kit::StationNumber(stored, 2, widths[0]).trimmed();
        e.tenant2No = kit::StationNumber(stored, 3, widths[1]).trimmed();
        e.listed = true;
    }
    return groups;
}

void FillDefault701()
{
    const int16_t k = st().SystemKind;
    int lastCos = 29;
    if (k == 17 || k == 18)
        lastCos = 3;
    else if (k >= 19 && k <= 29)
        lastCos = 9;
    const int special = (k >= 30 && k <= 37) ? 248 : 240;

    db::Database &program = programDb();
    auto table = program.openRecordset(QStringLiteral("SELECT * FROM [701]"));
    if (table->recordCount() > 0)
        return;
    QVector<int> features;
    auto items = layoutDb().openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 701"));
    for (; !items->eof(); items->moveNext())
        if (RowApplies(*items))
            features << items->value(1).toInt();

    // All default rows or none: a set-up that fails part-way leaves the table
    // empty, so that the next set-up writes the defaults whole.
    db::Transaction trans(program);
    for (int cos = 0; cos <= lastCos; ++cos)
        for (int feat : features) {
            table->addNew();
            table->setValue(0, 0);
            table->setValue(1, cos);
            table->setValue(2, feat);
            table->setValue(3, feat == special ? (cos == lastCos ? 7 : 0) : 1);
            table->update();
        }
    trans.commit();
}

KeyOwnerList KeyStationsOf(const QStringList &stations, int16_t tenant)
{
    KeyOwnerList list;
    db::Database &program = programDb();
    const int col = 2 + (tenant == 0 ? 0 : 1);
    // The first port (table order) of each station, trimmed and without
    // regard to case, read in one pass instead of one pass per station.
    // A Null device counts as 0.
    QHash<QString, std::pair<int16_t, uint8_t>> firstPort;
    const std::shared_ptr<const kit::StationIndex> map = StationIndexOf(program);
    if (map->onePerPort()) {
        // The shared read holds every row as stored, in table order.
        for (const kit::StationIndex::Row &r : map->rows()) {
            const QString key = r.values.stored[static_cast<size_t>(col - 2)].trimmed().toCaseFolded();
            if (!firstPort.contains(key))
                firstPort.insert(key, {r.port, r.values.device});
        }
    } else {
        auto ports = program.openRecordset(app::DeclaredSelect(program, QStringLiteral("724")));
        for (ports->moveFirst(); !ports->eof(); ports->moveNext()) {
            const QString key = ports->value(col).toString().trimmed().toCaseFolded();
            if (!firstPort.contains(key))
                firstPort.insert(key, {static_cast<int16_t>(ports->value(0).toInt()),
                                       static_cast<uint8_t>(ports->value(1).toInt())});
        }
    }
    auto devices = layoutDb().openRecordset(QStringLiteral("SELECT * FROM device_define"));
    // The keys of each device, looked up once per device.
    QHash<uint8_t, uint8_t> keysOfDevice;
    for (const QString &station : stations) {
        KeyOwnerEntry e;
        const auto port = firstPort.constFind(station.toCaseFolded());
        if (port != firstPort.constEnd()) {
            e.id = port->first;
            e.kind = port->second;
            // The shared read gives a Null device as 255 too; the file
            // tells the two apart for the few ports that have none.
            if (e.kind == 255 && map->onePerPort() &&
                program.scalar(QStringLiteral("SELECT device FROM [724] WHERE port_no = ?"), {e.id}).isNull())
                e.kind = 0;
        }
        auto keys = keysOfDevice.constFind(e.kind);
        if (keys == keysOfDevice.constEnd())
            keys = keysOfDevice.insert(e.kind, FindApplicable(*devices, QStringLiteral("device_id = ?"), {e.kind})
                                                   ? static_cast<uint8_t>(devices->value(5).toInt())
                                                   : KeyOwnerEntry{}.extra);
        e.extra = *keys;
        list.push_back(e);
    }
    return list;
}

namespace {

void tableDriven(SheetEnv &env, const SheetSelection &sel, db::Recordset &items)
{
    const app::State &s = st();
    const int16_t mmc = sel.mmc_no;
    auto excep = layoutDb().openRecordset(QStringLiteral("SELECT * FROM excep_info"));
    if (!FindApplicable(*excep, QStringLiteral("mmc_no = ?"), {mmc}))
        return;
    const int kind = excep->value(1).toInt();
    const QString range = excep->value(2).toString();
    int first = number(range.mid(0, 3));
    int last = number(range.mid(3, 3));

    switch (kind) {
    case 0: {
        if (((s.SystemKind >= 5 && s.SystemKind <= 8) || (s.SystemKind >= 30 && s.SystemKind <= 37)) &&
            s.DbVersion >= 206) {
            first = 0;
            last = 95;
        } else if (s.SystemKind == 38) {
            first = 0;
            last = 95;
        }
        for (int n = first; n <= last; ++n)
            env.cboGroup.addItem(QString::number(n));
        break;
    }
    case 1: {
        QStringList stations = StationsOfKinds(LineTypeKinds(mmc), sel.tenant);
        SortStations(stations);
        const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
        if (own && own->groupStations)
            stations = own->groupStations(stations, sel.tenant);
        for (const QString &station : stations)
            env.cboGroup.addItem(station);
        break;
    }
    case 2: {
        grid::SheetGrid &g = *env.grdForm;
        g.clear(grid::ClearWhere::Scrollable);
        g.setRows(g.fixedRows() + items.recordCount());
        int r = g.fixedRows();
        for (items.moveFirst(); !items.eof(); items.moveNext()) {
            if (!RowApplies(items))
                continue;
            g.setTextMatrix(r, 0, items.value(1).toString());
            // The item's name in the language in use, where it has one.
            g.setTextMatrix(r, 1, app::GetHeaderRowText(items));
            ++r;
        }
        g.setRows(r);
        if (r > 1) {
            g.select(1, 1, r - 1, 1);
            g.setFillStyle(grid::FillStyle::Repeat);
            g.setCellAlignment(grid::Align::LeftCenter);
            g.setFillStyle(grid::FillStyle::Single);
        }
        break;
    }
    case 3: {
        auto texts = layoutDb().openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(s.ItemTable)), {mmc});
        for (int id = first; id <= last; ++id) {
            const QString text = app::GetItemText(*texts, static_cast<int16_t>(id));
            if (!text.isEmpty())
                env.cboGroup.addItem(text);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

QStringList StationsMarkedIn(const QStringList &stations, int16_t tenant, const QString &table)
{
    QStringList marked;
    db::Database &program = programDb();
    // The port of the first row (table order) holding each station as
    // stored, compared as the column's collation compares (ASCII letters
    // without regard to case): one pass over the map, the shared read of
    // it where that holds every row as stored.
    QHash<QString, QVariant> portOfStation;
    const std::shared_ptr<const kit::StationIndex> map = StationIndexOf(program);
    auto assigned = program.openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table));
    if (map->onePerPort()) {
        const size_t column = tenant == 0 ? 0 : 1;
        for (const kit::StationIndex::Row &r : map->rows()) {
            const QString &stored = r.values.stored[column];
            if (stored.isNull())
                continue;
            const QString key = asciiFolded(stored);
            if (!portOfStation.contains(key))
                portOfStation.insert(key, int(r.port));
        }
    } else {
        auto ports = program.openRecordset(app::DeclaredSelect(program, QStringLiteral("724")));
        const int column = ports->fieldIndex(tenantColumn(tenant));
        for (ports->moveFirst(); column >= 0 && !ports->eof(); ports->moveNext()) {
            const QVariant stored = ports->value(column);
            if (stored.isNull())
                continue;
            const QString key = asciiFolded(stored.toString());
            if (!portOfStation.contains(key))
                portOfStation.insert(key, ports->value(0));
        }
    }
    for (const QString &station : stations) {
        const auto found = portOfStation.constFind(asciiFolded(station));
        if (found == portOfStation.constEnd())
            continue;
        if (!assigned->findFirst(QStringLiteral("port_no = ?"), {*found}))
            continue;
        const QVariant v = assigned->value(1);
        if (!v.isNull() && v.toInt() == 1)
            marked << station;
    }
    return marked;
}

bool SetGroupCombo(SheetEnv &env, const SheetSelection &sel, const CardMapBuilder &cardMap)
{
    const int16_t mmc = sel.mmc_no;
    bool ok = true;
    try {
        // The set-up reads many times from each database: one read
        // transaction each instead of one per statement.
        db::ReadTransaction readProgram(st().ProgramDb.get());
        db::ReadTransaction readLayout(st().SheetInfoDb.get());
        db::ReadTransaction readTexts(st().LangDb.get());
        env.cboGroup.clear();
        auto items = layoutDb().openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = ?"), {mmc});
        tableDriven(env, sel, *items);
        const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
        if (own && own->buildsCardMap && cardMap)
            cardMap(st().SystemKind);
        if (own && own->selectors)
            own->selectors(env, sel);
        if (own && own->choosesFirstGroup) {
            // The window's Click handler fills the sheet.
            env.notifyChanged();
            env.cboGroup.setListIndex(0);
            return true;
        }
        env.cboGroup.setText(env.cboGroup.list(0));
    } catch (const std::exception &) {
        // The first failing step ends the set-up; what was added stays.
        ok = false;
    }
    env.notifyChanged();
    return ok;
}

int16_t GroupsOfTenant(SheetEnv &env, const SheetSelection &sel)
{
    SetGroupCombo(env, sel);
    return sel.group;
}

} // namespace dravin::sheet
