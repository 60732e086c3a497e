#include "transfer/compareconfig.h"

#include "core/portinfo.h"
#include "core/state.h"

#include <QHash>

namespace dravin::transfer {

namespace {

constexpr int kNone = 255;

struct MapRow {
    int place = 0;       // port number (ports)
    int cabinet = 0;
    int slot = 0;
    QVariant id;
};

QVector<MapRow> readMap(db::Database &database, bool cards)
{
    QVector<MapRow> rows;
    auto rs = database.openRecordset(cards ? QStringLiteral("SELECT * FROM [999] ORDER BY cabinet_no, slot_no")
                                           : QStringLiteral("SELECT * FROM [9991] ORDER BY port_no"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        MapRow row;
        if (cards) {
            row.cabinet = rs->value(0).toInt();
            row.slot = rs->value(1).toInt();
            row.id = rs->value(2);
        } else {
            row.place = rs->value(0).toInt();
            row.id = rs->value(1);
        }
        rows << row;
    }
    return rows;
}

// id -> name of the first row of a layout table with the id.
QHash<int, QString> readNames(const QString &sql)
{
    QHash<int, QString> names;
    app::State &st = app::state();
    if (!st.SheetInfoDb)
        return names;
    try {
        auto rs = st.SheetInfoDb->openRecordset(sql);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const int id = rs->value(0).toInt();
            if (!names.contains(id))
                names.insert(id, rs->value(1).toString());
        }
    } catch (const db::DbError &) {
    }
    return names;
}

QString nameOf(const QVariant &id, const QHash<int, QString> &names, const QString &emptyText)
{
    if (id.isNull() || id.toInt() == kNone)
        return emptyText;
    // An id the layout lacks shows as its number.
    return names.value(id.toInt(), QString::number(id.toInt()));
}

} // namespace

ConfigComparison CompareConfiguration(db::Database &exchange, db::Database &file, int systemKind,
                                      const QString &emptyText)
{
    ConfigComparison out;
    QVector<MapRow> exCards, fileCards, exPorts, filePorts;
    try {
        exCards = readMap(exchange, true);
        fileCards = readMap(file, true);
        exPorts = readMap(exchange, false);
        filePorts = readMap(file, false);
    } catch (const db::DbError &) {
        return out;
    }
    if (exCards.isEmpty() || fileCards.isEmpty() || exPorts.isEmpty() || filePorts.isEmpty())
        return out;
    out.compared = true;

    const QHash<int, QString> cardNames =
        readNames(QStringLiteral("SELECT * FROM card_define WHERE syskind = %1").arg(app::CardFamily(systemKind)));
    const QHash<int, QString> deviceNames = readNames(QStringLiteral("SELECT * FROM device_define"));

    if (exCards.size() != fileCards.size()) {
        out.cardCountsDiffer = true;
    } else {
        for (int k = 0; k < fileCards.size() && out.cards.size() < kMaxCardRows; ++k) {
            const MapRow &ex = exCards.at(k), &f = fileCards.at(k);
            if (ex.id.isNull() || f.id.isNull() || ex.id.toInt() == f.id.toInt())
                continue;
            out.cards << ConfigDifference{QStringLiteral("C%1 - S%2").arg(f.cabinet + 1).arg(f.slot + 1),
                                          nameOf(ex.id, cardNames, emptyText), nameOf(f.id, cardNames, emptyText)};
        }
    }
    // The exchange's further ports are not compared; a port of the file that
    // the exchange lacks shows the exchange's side empty.
    for (int k = 0; k < filePorts.size() && out.ports.size() < kMaxPortRows; ++k) {
        const MapRow &f = filePorts.at(k);
        if (k >= exPorts.size()) {
            out.ports << ConfigDifference{QString::number(f.place), emptyText, nameOf(f.id, deviceNames, emptyText)};
            continue;
        }
        const MapRow &ex = exPorts.at(k);
        if (ex.id.isNull() || f.id.isNull() || ex.id.toInt() == f.id.toInt())
            continue;
        out.ports << ConfigDifference{QString::number(f.place), nameOf(ex.id, deviceNames, emptyText),
                                      nameOf(f.id, deviceNames, emptyText)};
    }
    return out;
}

} // namespace dravin::transfer
