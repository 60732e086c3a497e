// Pieces shared by the writers of programs 400-699: fields read by position
// whether or not the table has them, station texts, pair labels, group
// pseudo-ports and member entries.
#pragma once

#include "dump/frame.h"

#include <optional>

namespace dravin::dump {

// The value at `position` of the current row; Null when the table has no
// such field (older tables carry fewer settings than a layout can show).
QVariant FieldAt(const db::Recordset &rs, int position);
inline QVariant FieldAt(const Frame &f, int position) { return FieldAt(f.rows, position); }

// A number as stored; empty for Null.
QString Number(const QVariant &value);
// A number field shown as stored, or `unset` when it is Null or 255.
QString NumberOr(const QVariant &value, const QString &unset = QString());

// The station of the port held in a port field, or the none text for no
// port or a port without a station.
QString StationOrNone(Frame &f, const QVariant &port, int tenant = 0);

// "(" + first station right-aligned in 4 + ":" + second right-aligned in 4
// + ") "; a second port without a station shows ":" + the none text + ") ".
QString PairLabel(Frame &f, const QString &first, const QString &second);

// Port pairs of a pair table (`order`: its row positions in port order): the row of port P and,
// when the next row is port P + 1, that row too.  A port whose partner row
// is missing stands alone (second is -1), so a missing or odd row never
// pairs the rows after it with the wrong port.
struct PortPair {
    int first = -1;
    int second = -1;
};
QVector<PortPair> PairsByPort(db::Recordset &rs, const QVector<int> &order);

// The row positions of the program's table in port order (ties keep table
// order).
QVector<int> RowsInPortOrder(Frame &f);

// A member entry: the member number, "(", the member's station left-aligned
// in 4 (or the none text), ")", all padded to 11.
QString MemberEntry(Frame &f, const QString &number, const QVariant &port, int tenant);

// Two characters of a clock piece: two digits, or two spaces when unset.
QString ClockPiece(const QVariant &value);

// Opens a query of the program database.
std::unique_ptr<db::Recordset> ProgramQuery(Frame &f, const QString &sql, const QVariantList &params = {});

} // namespace dravin::dump
