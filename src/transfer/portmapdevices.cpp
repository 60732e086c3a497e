#include "transfer/portmapdevices.h"
#include "core/declaredcolumns.h"

#include "core/portinfo.h"
#include "core/state.h"

#include <QHash>
#include <QVector>

namespace dravin::transfer {

namespace {

struct PortRange {
    int start = 0;
    int end = -1;
    QVariant device;
};

// The port ranges of the site's port layout (cabinets below 200 are the
// real cabinets; 200 and up are port groups).
QVector<PortRange> portRanges()
{
    QVector<PortRange> ranges;
    app::State &st = app::state();
    const auto kind = app::PortInfoKindMap(st.SystemKind);
    if (!kind || !st.SheetInfoDb)
        return ranges;
    try {
        auto rs = st.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM port_info WHERE syskind = ? AND cabinet < 200"), {*kind});
        const int start = rs->fieldIndex(QStringLiteral("start"));
        const int end = rs->fieldIndex(QStringLiteral("end"));
        for (; !rs->eof(); rs->moveNext())
            ranges.append({rs->value(start).toInt(), rs->value(end).toInt(), rs->value(3)});
    } catch (const db::DbError &) {
        // Without the port layout, ports missing from the card map get 255.
        ranges.clear();
    }
    return ranges;
}

} // namespace

void CompletePortMapDevices(db::Database &programDb)
{
    QHash<int, QVariant> cardMap;
    if (programDb.tableExists(QStringLiteral("9991"))) {
        auto rs = programDb.openRecordset(QStringLiteral("SELECT * FROM 9991 ORDER BY port_no"));
        for (; !rs->eof(); rs->moveNext())
            cardMap.insert(rs->value(0).toInt(), rs->value(1));
    }
    const QVector<PortRange> ranges = portRanges();
    auto rs = programDb.openRecordset(app::DeclaredSelect(programDb, QStringLiteral("724")) + QStringLiteral(" ORDER BY port_no"));
    for (; !rs->eof(); rs->moveNext()) {
        const int port = rs->value(0).toInt();
        QVariant device = 255;
        if (auto it = cardMap.constFind(port); it != cardMap.constEnd()) {
            device = *it;
        } else {
            for (const PortRange &r : ranges)
                if (r.start <= port && r.end >= port) {
                    device = r.device;
                    break;
                }
        }
        rs->edit();
        rs->setValue(1, device);
        rs->update();
    }
}

} // namespace dravin::transfer
