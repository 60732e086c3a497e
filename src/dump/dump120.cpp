// Dump of programs 120-199.
#include "dump/frame.h"

namespace dravin::dump {

void WriteDataOfMmc_120(Frame &f)
{
    switch (f.mmc) {
    case 120:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + f.label(2) + QStringLiteral(" : ") + f.code(f.at(1)));
            f.line(Blanks(7) + padLeft(f.label(3) + QStringLiteral(" : ") + f.code(f.at(2), 10), 35)
                   + padLeft(f.label(4) + QStringLiteral(" : ") + f.code(f.at(3), 20), 35));
        });
        break;
    case 121:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(1), 0, 1), 17), 3); });
        f.endEntries();
        break;
    case 122:
        f.eachStationRow([&](const QString &st) {
            const QVariant v = f.at(1);
            f.entry(f.prefix(st) + padLeft(IsUnset(v) ? QStringLiteral("03") : TwoDigits(StoredNumber(v)), 5), 6);
        });
        f.endEntries();
        break;
    case 125:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + f.label(2) + QStringLiteral(" : ") + padLeft(f.code(f.at(1)), 23) + f.label(3)
                   + QStringLiteral(" : ") + f.code(f.at(2), 20));
            f.line(Blanks(7) + padLeft(f.label(4) + QStringLiteral(" : ") + Trimmed(f.at(3)), 31)
                   + padLeft(f.label(5) + QStringLiteral(" : ") + Trimmed(f.at(4)), 31));
        });
        break;
    default:
        // The other programs of the range have no lines.
        break;
    }
}

} // namespace dravin::dump
