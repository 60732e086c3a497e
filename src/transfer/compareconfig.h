// The compared configuration before a bulk upload: the card in each cabinet
// slot (table 999) and the device on each port (table 9991) of the
// exchange's side (the work database) against the site file's, listed where
// they differ.  No widgets: the window shows these rows.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVector>
#include <cstdint>

namespace dravin::transfer {

struct ConfigDifference {
    QString place;      // "C1 - S4" for a slot, the port number for a port
    QString exchange;   // the card or device name of the exchange's side
    QString file;       // and of the file's
};

struct ConfigComparison {
    // False when a map is missing or empty on either side: nothing was
    // compared.
    bool compared = false;
    // The card maps have different numbers of slots: no card row is listed
    // and the window waits for the user.
    bool cardCountsDiffer = false;
    QVector<ConfigDifference> cards;
    QVector<ConfigDifference> ports;

    // Nothing to show: the upload goes straight on.
    bool nothingDiffers() const { return !cardCountsDiffer && cards.isEmpty() && ports.isEmpty(); }
};

// The designed room of the two lists.
inline constexpr int kMaxCardRows = 36;
inline constexpr int kMaxPortRows = 600;

// Compares the maps of `exchange` and `file`; names come from the layout
// database's card_define (the family of `systemKind`) and device_define,
// and `emptyText` names an empty slot or a port without a device.
ConfigComparison CompareConfiguration(db::Database &exchange, db::Database &file, int systemKind,
                                      const QString &emptyText);

} // namespace dravin::transfer
