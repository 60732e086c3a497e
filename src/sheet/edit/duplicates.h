// The ports whose station numbers conflict with a number typed on the port
// and device map sheet, and what the duplicate-number window does with them:
// OverWrite takes the number away from the listed ports (in the port map
// only; table 724 is written by the next save), Cancel refuses the new
// number.  The window (frmDuplicate) shows the list and calls these.
#pragma once

#include "sheet/sheetenv.h"

#include <QString>
#include <QVector>
#include <cstdint>

namespace dravin::sheet {

struct DuplicateRow {
    int port = 0;
    QString device;   // device or feature name, filled when the window shows
    QString number;   // the conflicting station number
};

struct DuplicateList {
    // Header of the number column: text 8000 followed by "1" (tenant-1
    // numbers) or "2" (tenant-2 numbers).  OverWrite reads it to know which
    // numbers it empties.
    QString header;
    QVector<DuplicateRow> rows;
};

enum class DuplicateChoice { OverWrite, Cancel };

// The header of the number column for tenant 1 or 2.
QString DuplicateHeader(int tenant);

// Whether two station numbers of one tenant conflict: one is a prefix of
// the other (equal numbers included), compared as text.  `typed` is the new
// number (at most four characters); an empty `other` never conflicts.
bool StationNumbersConflict(const QString &typed, const QString &other);

// The name column 1 of the window shows for a port: a feature pseudo-port
// (device 104) by the item_info row of program 724 whose id is the port
// minus the site's feature base, any other port by the device_define row of
// its device code (the first applicable one); empty when there is none.
QString DuplicateDeviceName(const PortMap &map, int port);
void FillDuplicateNames(DuplicateList &list, const PortMap &map);

// OverWrite: every listed port loses its number of the tenant the header
// names; a header naming neither tenant changes nothing.
void DuplicateOverWrite(PortMap &map, const DuplicateList &list);

} // namespace dravin::sheet
