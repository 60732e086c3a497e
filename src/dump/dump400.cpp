// Dump of programs 400-409.
#include "dump/layouts.h"

namespace dravin::dump {

namespace {

// 400: every field under its two labels, three a line; a field whose first
// label is empty is left out without a break.
void Write400(Frame &f)
{
    const int last = f.rows.fieldCount() - 1;
    f.eachStationRow([&](const QString &st) {
        QString line = f.prefix(st);
        for (int k = 1; k <= last; ++k) {
            const QString first = f.label(2 * k + 2);
            if (first.isEmpty())
                continue;
            line += padLeft(padLeft(first + QStringLiteral("_") + f.label(2 * k + 3), 14) + QStringLiteral(" :")
                                + f.code(FieldAt(f, k)),
                            24);
            if (k % 3 == 0) {
                f.line(line);
                line = Blanks(7);
            }
        }
        f.line(line);
    });
}

// 406 and 408: the station of the port a field holds.
QString Destination(Frame &f, const QVariant &v, bool special)
{
    if (IsNoPort(v))
        return f.none();
    if (special && StoredNumber(v) == 2000)
        return f.lang(10001);
    return StationOrNone(f, v);
}

} // namespace

void WriteDataOfMmc_400(Frame &f)
{
    const int pieces = SmallSystem() ? 2 : 6;
    switch (f.mmc) {
    case 400:
        Write400(f);
        break;
    case 401:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(FieldAt(f, 1)), 12), 4); });
        f.endEntries();
        break;
    case 402:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(FieldAt(f, 1)), 7), 5); });
        f.endEntries();
        break;
    case 403:
        f.eachStationRow([&](const QString &st) {
            QString line = bracketed(st, 4);
            for (int k = 1; k <= pieces; ++k)
                line += padLeft(QStringLiteral("(%1)").arg(k) + f.code(FieldAt(f, k)), 11);
            f.line(line);
        });
        break;
    case 404:
    case 405:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(Trimmed(FieldAt(f, 1)), 16), 3); });
        f.endEntries();
        break;
    case 406:
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st);
            for (int k = 1; k <= pieces; ++k)
                line += padLeft(QStringLiteral("(%1)").arg(k) + Destination(f, FieldAt(f, k), false), 10);
            f.line(line);
        });
        break;
    case 408:
        f.eachStationRow(
            [&](const QString &st) { f.entry(f.prefix(st) + padLeft(Destination(f, FieldAt(f, 1), true), 8), 5); });
        f.endEntries();
        break;
    default:
        // 407 and 409 have no lines.
        break;
    }
}

} // namespace dravin::dump
