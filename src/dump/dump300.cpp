// Dump of programs 300-309.
#include "dump/frame.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

// Station text of a port field: the none text for no port or no station.
QString StationOrNone(Frame &f, const QVariant &port)
{
    const QString st = f.portField(port);
    return st.isEmpty() ? f.none() : st;
}

// The destination of program 306: the port's station and the text after it.
QString Destination306(Frame &f)
{
    const QString text = Trimmed(f.at(2));
    const QString st = f.portField(f.at(1));
    if (text.isEmpty())
        return st;
    return st.isEmpty() ? text : st + QStringLiteral("-") + text;
}

} // namespace

void WriteDataOfMmc_300(Frame &f)
{
    switch (f.mmc) {
    case 300:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st));
            WritePairedCodes(f);
        });
        break;
    case 301:
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st);
            for (int k = 1; k <= 6; ++k) {
                const QVariant v = f.at(k);
                line += padLeft(QStringLiteral("(%1) ").arg(k) + (IsUnset(v) ? QStringLiteral("1") : NumberPlusOne(v)), 8);
            }
            f.line(line);
        });
        break;
    case 303: {
        const int kind = app::state().SystemKind;
        const int count = kind == 17 || kind == 18 ? 2 : 4;
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st) + f.label(1) + QStringLiteral(" : ");
            for (int k = 1; k <= count; ++k)
                line += padLeft(QStringLiteral("(%1) ").arg(k) + StationOrNone(f, f.at(k)), 12);
            f.line(line);
        });
        break;
    }
    case 302:
        f.eachStationRow([&](const QString &st) {
            const QVariant v = f.at(1);
            f.entry(f.prefix(st) + padLeft(IsNoPort(v) ? f.none() : NumberPlusOne(v), 8), 5);
        });
        f.endEntries();
        break;
    case 305:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(1)), 18), 3); });
        f.endEntries();
        break;
    case 306:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(Destination306(f), 35), 2); });
        f.endEntries();
        break;
    case 308:
    case 309:
        f.eachStationRow([&](const QString &st) {
            const QVariant v = f.at(1);
            const QString value = !IsNoPort(v) && StoredNumber(v) == 2000 ? f.lang(10001) : StationOrNone(f, v);
            f.entry(f.prefix(st) + padLeft(value, 8), 5);
        });
        f.endEntries();
        break;
    default:
        // 304 and 307 have no lines.
        break;
    }
}

} // namespace dravin::dump
