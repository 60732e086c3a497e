// Dump of programs 100-109 and the sub-programs 1021, 1022 and 1031.
#include "dump/frame.h"

namespace dravin::dump {

namespace {

// A port's station and a text after it: "201-9", "201", or "9" alone.
QString JoinedPort(Frame &f, const QVariant &port, const QVariant &text)
{
    const QString st = f.portField(port);
    const QString t = Trimmed(text);
    if (t.isEmpty())
        return st;
    return st.isEmpty() ? t : st + QStringLiteral("-") + t;
}

// A line "       label<pad> : value", left out when the label is empty.
void Labelled(Frame &f, const QString &label, int width, const QString &sep, const QString &value)
{
    if (!label.isEmpty())
        f.line(Blanks(7) + padLeft(label, width) + sep + value);
}

QString HeadLine(Frame &f, const QString &station, const QString &value)
{
    return f.prefix(station) + f.label(2) + QStringLiteral(" : ") + value;
}

void Write105(Frame &f)
{
    for (const auto &[port, positions] : f.rowsByPort()) {
        const QString st = f.station(port);
        if (st.isEmpty())
            continue;
        const QVector<int> ordered = f.sortedBy(positions, QStringLiteral("spd_no"));
        QString buffer = f.prefix(f.storedStation(port));
        for (int pos : ordered) {
            f.rows.moveTo(pos);
            if (IsUnset(f.at(2)))
                continue;
            QString dest;
            if (IsNoPort(f.at(4))) {
                dest = Trimmed(f.at(5));
            } else {
                dest = JoinedPort(f, f.at(4), f.at(5));
            }
            buffer += TwoDigits(StoredNumber(f.at(2))) + QStringLiteral(" : (") + padLeft(Trimmed(f.at(3)), 11)
                      + QStringLiteral(")") + Blanks(4) + f.label(3) + QStringLiteral("(") + padLeft(dest, 29)
                      + QStringLiteral(")");
            f.line(buffer);
            buffer = Blanks(7);
        }
    }
}

} // namespace

void WriteDataOfMmc_100(Frame &f)
{
    switch (f.mmc) {
    case 100:
    case 103:
    case 104:
        f.eachStationRow([&](const QString &st) {
            const QString value = f.mmc == 104 ? Trimmed(f.at(1)) : f.code(f.at(1));
            f.entry(f.prefix(st) + padLeft(value, 17), 3);
        });
        f.endEntries();
        break;
    case 102:
        f.eachStationRow([&](const QString &st) {
            f.line(HeadLine(f, st, f.code(f.at(14))));
            const int portLabels[5] = {1, 2, 3, 5, 7};
            for (int k = 0; k < 5; ++k)
                Labelled(f, f.item(portLabels[k]), 20, QStringLiteral(" : "), f.portField(f.at(k + 1)));
            const int joinedLabels[4] = {6, 8, 9, 10};
            for (int k = 0; k < 4; ++k)
                Labelled(f, f.item(joinedLabels[k]), 20, QStringLiteral(" : "),
                         JoinedPort(f, f.at(6 + 2 * k), f.at(7 + 2 * k)));
        });
        break;
    case 105:
        Write105(f);
        break;
    case 109:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + padLeft(f.code(f.at(1), 0, 1), 10) + padLeft(f.code(f.at(2), 2), 10)
                   + padLeft(f.code(f.at(3), 4), 10));
        });
        break;
    case 1021:
        f.eachStationRow([&](const QString &st) {
            f.line(HeadLine(f, st, f.code(f.at(10))));
            for (int k = 0; k < 3; ++k)
                Labelled(f, f.item(k + 1), 20, QStringLiteral(" : "), JoinedPort(f, f.at(1 + 2 * k), f.at(2 + 2 * k)));
            Labelled(f, f.item(5), 20, QStringLiteral(" : "), JoinedPort(f, f.at(7), f.at(8)));
        });
        break;
    case 1022:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + padLeft(f.label(2), 16) + QStringLiteral(": ") + f.code(f.at(7)));
            const int labels[4] = {1, 2, 3, 8};
            for (int k = 0; k < 4; ++k)
                Labelled(f, f.item(labels[k]), 16, QStringLiteral(": "), f.portField(f.at(k + 1)));
            // The text after the last port shows only with a station.
            QString last = f.portField(f.at(5));
            const QString t = Trimmed(f.at(6));
            if (!last.isEmpty() && !t.isEmpty())
                last += QStringLiteral("-") + t;
            f.line(Blanks(7) + padLeft(f.item(6), 16) + QStringLiteral(": ") + last);
        });
        break;
    case 1031:
        f.eachStationRow([&](const QString &st) {
            f.line(padLeft(HeadLine(f, st, f.code(f.at(1))), 40) + f.label(3) + QStringLiteral(" : ")
                   + f.code(f.at(2), 0, 1));
        });
        break;
    default:
        // 101, 106, 107 and 108 have no lines.
        break;
    }
}

} // namespace dravin::dump
