// Dump of every program the other writers do not take: the timers of 902,
// the event log of 997 and the card map of 999; other numbers have no lines.
#include "dump/dump8xx.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

void Write902(Frame &f)
{
    f.rows.moveFirst();
    for (int i = 2; i <= 10; ++i) {
        const QVariant v = i - 2 < f.rows.fieldCount() ? f.at(i - 2) : QVariant();
        f.line(padLeft(f.label(i) + QStringLiteral("(sec)"), 30) + QStringLiteral(": ")
               + (v.isNull() ? QString() : v.toString()));
    }
}

// A part of a date or time: two digits, or the placeholder when not set.
QString TimePart(const QVariant &v, const QString &unset, const QString &after)
{
    return IsUnset(v) ? unset : TwoDigits(StoredNumber(v)) + after;
}

// Eight data bytes, each as its two four-bit halves "0H 0L ".
QString DataBytes(const db::Recordset &rs, int first)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    for (int p = first; p < first + 8; ++p) {
        const QVariant v = rs.value(p);
        const int n = v.isNull() ? 0 : v.toInt() & 0xFF;
        text += QStringLiteral("0%1 0%2 ").arg(QLatin1Char(digits[n >> 4])).arg(QLatin1Char(digits[n & 0x0F]));
    }
    return text;
}

void Write997Entry(Frame &f, const db::Recordset &rs)
{
    const QVariant year = rs.value(9);
    const QString date = (IsUnset(year) ? QStringLiteral("??\?\?-") : NumberText(year, 2000) + u'-')
                         + TimePart(rs.value(8), QStringLiteral("?\?-"), QStringLiteral("-"))
                         + TimePart(rs.value(7), QStringLiteral("??"), QString());
    const QString time = TimePart(rs.value(6), QStringLiteral("?\?:"), QStringLiteral(":"))
                         + TimePart(rs.value(5), QStringLiteral("?\?:"), QStringLiteral(":"))
                         + TimePart(rs.value(4), QStringLiteral("??"), QString());
    const QVariant count = rs.value(11);
    f.line(padLeft(bracketed(NumberText(rs.value(QStringLiteral("index")), 1), 3) + QStringLiteral(" ")
                       + f.label(4),
                   12)
           + QStringLiteral(": ") + padLeft(date, 15) + f.label(6)
           + QStringLiteral(": ") + padLeft(time, 15) + f.label(10) + QStringLiteral(": ")
           + (IsNoPort(count) ? QString() : NumberText(count, 1)));
    const QVariant code = rs.value(10);
    f.line(Blanks(6) + padLeft(f.label(8), 6) + QStringLiteral(": ")
           + (IsNoPort(code) ? QString() : f.itemOf(code, 10)));
    for (int k = 0; k < 16; ++k) {
        const QString start = k == 0 ? Blanks(6) + f.label(12) + QStringLiteral(": ") : Blanks(26);
        f.line(start + DataBytes(rs, 12 + 8 * k));
    }
}

void Write997(Frame &f)
{
    const QString headings[2] = {QStringLiteral("( Restart ) "), QStringLiteral("( S/W Exception ) ")};
    for (int list = 0; list <= 1; ++list) {
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"997\" WHERE item = ? ORDER BY \"index\""), {list});
        if (rs->recordCount() == 0) {
            f.line(headings[list] + f.lang(2247));
            continue;
        }
        f.line(headings[list]);
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            if (!IsUnset(rs->value(QStringLiteral("index"))))
                Write997Entry(f, *rs);
        }
    }
}

// The devices on a slot's ports, three to a line; nothing when the query
// finds no port.
void WritePortList(Frame &f, db::Recordset &ports, const QString &numberField)
{
    if (ports.recordCount() == 0)
        return;
    QString line = Blanks(1) + f.lang(9012) + QStringLiteral(": ");
    for (int i = 0; i < ports.recordCount(); ++i) {
        ports.moveTo(i);
        const QVariant device = ports.value(QStringLiteral("device_id"));
        QString name = f.none();
        if (!IsUnset(device)) {
            auto d = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define WHERE device_id = ?"),
                                                {device.toLongLong()});
            // A device the layout lacks shows an empty name.
            name.clear();
            if (d->recordCount() > 0) {
                d->moveFirst();
                name = Trimmed(d->value(1));
            }
        }
        line += padLeft(QStringLiteral("(") + TwoDigits(StoredNumber(ports.value(numberField)) + 1) + QStringLiteral(") ")
                            + name,
                        22);
        if ((i + 1) % 3 == 0) {
            f.line(line);
            line = Blanks(7);
        }
    }
    f.line(line);
}

void Write999(Frame &f)
{
    const int kind = app::state().SystemKind;
    auto slotLine = [&](StoredNumber cabinet, const QString &slot, const QVariant &card, QString *name) {
        *name = IsUnset(card) ? QString() : CardName(f, card);
        f.line(QStringLiteral("( ") + f.lang(227) + (cabinet + 1).text() + QStringLiteral("-") + f.lang(228)
               + slot + QStringLiteral(" : ") + (IsUnset(card) ? f.none() : *name) + QStringLiteral(" )"));
        return !IsUnset(card);
    };
    QString name;
    if (kind == 17 || kind == 18) {
        for (int s = 0; s <= 3; ++s) {
            if (!f.findRow(QStringLiteral("slot_no"), s))
                continue;
            if (!slotLine(StoredNumber(f.at(QStringLiteral("cabinet_no"))), QString::number(s + 1),
                          f.at(QStringLiteral("card_id")), &name))
                continue;
            auto ports = ProgramQuery(
                f, QStringLiteral("SELECT * FROM \"9991\" WHERE port_no >= ? AND port_no <= ? ORDER BY port_no"),
                {4 * s, 4 * s + 3});
            WritePortList(f, *ports, QStringLiteral("port_no"));
        }
        return;
    }
    for (int c = 0; c <= 2; ++c) {
        for (int s = 0; s <= 11; ++s) {
            if (!f.findRow({{QStringLiteral("cabinet_no"), c}, {QStringLiteral("slot_no"), s}}))
                continue;
            if (!slotLine(c, TwoDigits(s + 1), f.at(QStringLiteral("card_id")), &name))
                continue;
            if (s >= 9 && name != QLatin1String("MISC"))
                continue;
            auto ports = ProgramQuery(f, QStringLiteral("SELECT * FROM \"9991\" WHERE cabinet = ? AND slot = ? "
                                                        "ORDER BY port"),
                                      {c, s <= 8 ? s : 9});
            WritePortList(f, *ports, QStringLiteral("port"));
        }
    }
}

} // namespace

void WriteDataOfMmc_900(Frame &f)
{
    switch (f.mmc) {
    case 902: Write902(f); break;
    case 997: Write997(f); break;
    case 999: Write999(f); break;
    default: break;
    }
}

} // namespace dravin::dump
