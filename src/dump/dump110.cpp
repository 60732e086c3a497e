// Dump of programs 110-119 and the sub-programs 1101 and 1151.
#include "dump/frame.h"
#include "core/declaredcolumns.h"

#include "core/state.h"


namespace dravin::dump {

namespace {

// A number field shown plus one; `blank` when it is not set.
QString PlusOne(const QVariant &v, const QString &blank)
{
    return IsUnset(v) ? blank : NumberText(v, 1);
}

QString TimeText(const QVariant &hour, const QVariant &minute)
{
    const QString h = IsUnset(hour) ? Blanks(2) : TwoDigits(StoredNumber(hour));
    const QString m = IsUnset(minute) ? Blanks(2) : TwoDigits(StoredNumber(minute));
    return QStringLiteral("(") + h + QStringLiteral(":") + m + QStringLiteral(")");
}

void Write112(Frame &f)
{
    for (const auto &[port, positions] : f.rowsByPort()) {
        const QString st = f.station(port);
        if (st.isEmpty())
            continue;
        QString buffer = f.prefix(f.storedStation(port));
        for (int a = 0; a < 3; ++a) {
            const bool found = f.findRow(QStringLiteral("alarm_no"), a, positions);
            const QVariant code = found ? f.at(2) : QVariant(0);
            const QString kind = padLeft(f.label(13) + QStringLiteral("(") + f.code(code) + QStringLiteral(")"), 15);
            const QString time = found ? TimeText(f.at(3), f.at(4)) : QStringLiteral("(  :  )");
            const QString text = found ? padLeft(Trimmed(f.at(5)), 16) : Blanks(16);
            f.line(buffer + f.lang(8125 + a) + QStringLiteral(" : ") + kind + f.lang(8490) + time + Blanks(5)
                   + f.label(11) + QStringLiteral("(") + text + QStringLiteral(")"));
            buffer = Blanks(7);
        }
    }
}

// Message texts of the first tenant from table 715, read once per call.
class Messages {
public:
    explicit Messages(Frame &f) : f_(f)
    {
        auto rs = f.ctx.program.openRecordset(app::DeclaredSelect(f.ctx.program, QStringLiteral("715")));
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            if (StoredNumber(rs->value(QStringLiteral("tenant_no"))) != 0)
                continue;
            const qint64 no = rs->value(QStringLiteral("msg_no")).toLongLong();
            if (!texts_.contains(no))
                texts_.insert(no, Trimmed(rs->value(2)));
        }
    }
    // Message n: the text of msg_no n - 1, the none text when empty.
    QString text(StoredNumber n) const
    {
        const std::optional<qint64> no = (n - 1).to<qint64>();
        const QString t = no ? texts_.value(*no) : QString();
        return t.isEmpty() ? f_.none() : t;
    }

private:
    Frame &f_;
    QHash<qint64, QString> texts_;
};

// The position in a 1151 row of a site message's own text; -1 for a message
// of table 715.
StoredNumber OwnTextPosition(StoredNumber number)
{
    const int kind = app::state().SystemKind;
    if ((kind >= 30 && kind <= 33) || kind == 38)
        return number >= 16 ? number - 8 : -1;
    if (kind >= 34 && kind <= 37)
        return number >= 26 ? number - 18 : -1;
    return -1;
}

void Write115(Frame &f)
{
    const Messages messages(f);
    f.eachStationRow([&](const QString &st) {
        QString line = f.prefix(st) + f.lang(8676) + QStringLiteral(": ");
        const QVariant no = f.at(1);
        if (IsUnset(no) || StoredNumber(no) == 0) {
            line += f.none();
        } else {
            const StoredNumber n(no);
            QString text;
            const StoredNumber own = f.mmc == 1151 ? OwnTextPosition(n) : -1;
            if (own >= 0) {
                // A number past the row's last column has no text of its own.
                text = own < f.rows.fieldCount() ? Trimmed(f.at(*own.to<int>())) : QString();
                if (text.isEmpty())
                    text = f.none();
            } else {
                text = messages.text(n);
            }
            line += TwoDigits(n) + Blanks(2) + f.lang(8317) + QStringLiteral(" : ") + text;
        }
        f.line(line);
        QString times = Blanks(7) + QStringLiteral("Time/Date: ");
        for (int k = 1; k <= 5; ++k) {
            const QString v = Trimmed(f.at(k + 1));
            times += QStringLiteral("(%1)").arg(k) + (v.isEmpty() ? Blanks(6) : f.at(k + 1).toString()) + Blanks(1);
        }
        f.line(times);
    });
}

void Write117(Frame &f)
{
    for (const auto &[port, positions] : f.rowsByPort()) {
        const QString st = f.station(port);
        if (st.isEmpty())
            continue;
        f.line(f.prefix(f.storedStation(port)));
        const QVector<int> ordered = f.sortedBy(positions, QStringLiteral("msg_no"));
        QString buffer;
        int entries = 0;
        for (int pos : ordered) {
            f.rows.moveTo(pos);
            if (IsUnset(f.at(1)))
                continue;
            QString text = Trimmed(f.at(3));
            if (text.isEmpty())
                text = f.none();
            if (entries == 0)
                buffer = Blanks(7);
            buffer += padLeft(TwoDigits(StoredNumber(f.at(1)) + 1) + QStringLiteral(" : ") + text, 25);
            if (++entries == 3) {
                f.line(buffer);
                entries = 0;
            }
        }
        if (entries > 0)
            f.line(buffer);
    }
}

void Write118(Frame &f)
{
    for (const auto &[port, positions] : f.rowsByPort()) {
        const QString st = f.station(port);
        if (st.isEmpty())
            continue;
        f.line(f.prefix(f.storedStation(port)));
        for (int g = 0; g <= 4; ++g) {
            if (!f.findRow(QStringLiteral("grp_no"), g, positions))
                continue;
            QString name = Trimmed(f.at(3));
            if (name.isEmpty())
                name = f.none();
            f.line(Blanks(7) + f.lang(8258) + QStringLiteral(" : ") + QString::number(g + 1) + Blanks(3) + f.lang(8257)
                   + QStringLiteral(" : ") + name);
            QString members[4];
            for (int k = 1; k <= 4; ++k) {
                const QVariant memberPort = f.at(2 * k + 2);
                const QString text = Trimmed(f.at(2 * k + 3));
                QString value;
                if (IsNoPort(memberPort)) {
                    value = text.isEmpty() ? f.none() : text;
                } else {
                    value = f.portField(memberPort);
                    if (!text.isEmpty())
                        value += QStringLiteral("-") + text;
                }
                members[k - 1] = padLeft(f.lang(8004) + QString::number(k) + QStringLiteral(" : ") + value, 35);
            }
            f.line(Blanks(7) + members[0] + members[1]);
            f.line(Blanks(7) + members[2] + members[3]);
        }
    }
}

} // namespace

void WriteDataOfMmc_110(Frame &f)
{
    switch (f.mmc) {
    case 110:
    case 1101:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st));
            WritePairedCodes(f);
        });
        break;
    case 111:
        f.eachStationRow([&](const QString &st) {
            f.entry(f.prefix(st) + padRight(PlusOne(f.at(1), Blanks(4)), 4), 7);
        });
        f.endEntries();
        break;
    case 112:
        Write112(f);
        break;
    case 114:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + f.label(4));
            QString line = Blanks(7);
            for (int m = 1; m <= 6; ++m) {
                const QVariant v = f.at(m);
                const QString number = IsUnset(v) ? Blanks(3)
                                                  : NumberText(v, 1) + Blanks(StoredNumber(v) <= 8 ? 2 : 1);
                line += f.label(2 * m + 3) + QStringLiteral(":") + number;
            }
            f.line(line);
        });
        break;
    case 115:
    case 1151:
        Write115(f);
        break;
    case 117:
        Write117(f);
        break;
    case 118:
        Write118(f);
        break;
    case 119: {
        const int count = app::state().CountryCode == 1 ? 3 : 1;
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st);
            for (int m = 1; m <= count; ++m) {
                line += f.label(m + 1).left(3) + QStringLiteral(": ") + f.code(f.at(m));
                line = padLeft(line, 7 + 20 * m);
            }
            f.line(line);
        });
        break;
    }
    default:
        // 113 and 116 have no lines.
        break;
    }
}

} // namespace dravin::dump
