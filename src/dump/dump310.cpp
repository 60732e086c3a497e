// Dump of programs 310-399.
#include "dump/frame.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

void Write312(Frame &f)
{
    const app::State &s = app::state();
    const bool oneLine = s.CountryCode != 1 && (s.SystemKind == 17 || s.SystemKind == 18);
    f.eachStationRow([&](const QString &st) {
        if (s.CountryCode == 1) {
            f.entry(f.prefix(st) + padLeft(f.label(2) + QStringLiteral(" : ") + f.code(f.at(1), 0, 1), 20), 3);
            return;
        }
        const QString pieces = padLeft(f.label(2) + QStringLiteral(": ") + f.code(f.at(1), 0, 1), 15)
                               + padLeft(f.label(3) + QStringLiteral(": ") + f.code(f.at(2), 0, 1), 15);
        if (oneLine)
            f.line(f.prefix(st) + pieces + f.label(4) + QStringLiteral(": ") + f.code(f.at(3), 10));
        else
            f.entry(f.prefix(st) + pieces, 2);
    });
    f.endEntries();
}

void Write321(Frame &f)
{
    const int kind = app::state().SystemKind;
    const int last = (kind >= 5 && kind <= 8) || (kind >= 30 && kind <= 37) ? 3 : 1;
    for (const auto &[port, positions] : f.rowsByPort()) {
        const QString st = f.station(port);
        if (st.isEmpty())
            continue;
        QString line = f.prefix(f.storedStation(port));
        for (int t = 0; t <= last; ++t) {
            QString text;
            if (f.findRow(QStringLiteral("table_no"), t, positions))
                text = Trimmed(f.at(2));
            line += padLeft(QStringLiteral("%1 : ").arg(t + 1) + (text.isEmpty() ? f.none() : text), 35);
            if (t % 2 == 1) {
                f.line(line);
                line = Blanks(7);
            }
        }
    }
}

} // namespace

void WriteDataOfMmc_310(Frame &f)
{
    switch (f.mmc) {
    case 310:
        f.eachStationRow([&](const QString &st) {
            const QVariant v = f.at(1);
            f.entry(f.prefix(st) + padLeft(IsUnset(v) ? QStringLiteral("1") : NumberText(v, 1), 4), 7);
        });
        f.endEntries();
        break;
    case 312:
        Write312(f);
        break;
    case 316:
        f.eachStationRow([&](const QString &st) {
            const QString port = IsNoPort(f.at(1)) ? f.none() : f.portField(f.at(1));
            f.line(f.prefix(st) + padLeft(f.label(2) + QStringLiteral(" : ") + port, 25) + f.label(3)
                   + QStringLiteral(" : ") + f.code(f.at(2), 0, 2));
        });
        break;
    case 317:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(1)), 8), 5); });
        f.endEntries();
        break;
    case 318:
    case 319:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(1)), 16), 3); });
        f.endEntries();
        break;
    case 320:
        f.eachStationRow([&](const QString &st) {
            const QVariant v = f.at(1);
            QString number;
            if (IsUnset(v))
                number = f.none();
            else if (StoredNumber(v) < 9)
                number = QStringLiteral("0") + NumberText(v, 1);
            else
                number = NumberText(v, 1);
            f.entry(f.prefix(st) + padLeft(number, 8), 5);
        });
        f.endEntries();
        break;
    case 321:
        Write321(f);
        break;
    default:
        // The other programs of the range have no lines.
        break;
    }
}

} // namespace dravin::dump
