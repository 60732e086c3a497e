// Dump of programs 710-719, 7131 and 7141.
#include "dump/dump7xx.h"

#include "core/portinfo.h"
#include "core/state.h"

namespace dravin::dump {

using namespace x7;

namespace {

int Kind() { return app::state().SystemKind; }
bool Small() { return Kind() == 17 || Kind() == 18; }

// Per-tenant program: heading (or heading and text 2247), then `row` for
// each row of the tenant in the given order.
template <typename Row>
void EachTenant(Frame &f, bool closedHeading, const QString &order, Row row)
{
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, f.mmc, t, order);
        const QString heading = closedHeading ? ClosedHeading(f, t) : TenantHeading(f, t);
        if (rs->recordCount() == 0) {
            f.line(heading + f.lang(2247));
            continue;
        }
        f.line(heading);
        for (; !rs->eof(); rs->moveNext())
            row(*rs, t);
    }
}

void Write710(Frame &f)
{
    EachTenant(f, false, QStringLiteral("entry_no"), [&](db::Recordset &rs, int) {
        if (NoKey(rs.value(0)))
            return;
        f.line(padLeft(Numbered(StoredNumber(rs.value(0)) + 1, 4), 7)
               + padLeft(f.label(1) + QStringLiteral(" : ") + Trimmed(rs.value(2)), 25)
               + padLeft(f.label(2) + QStringLiteral(" : ") + Number(rs.value(3)), 15) + f.label(3)
               + QStringLiteral(" : ") + PlusOne(rs.value(4)));
    });
}

void Write711(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        f.line(TenantHeading(f, t));
        for (int w = 0; w <= 6; ++w) {
            const auto rs = Query(f, QStringLiteral("SELECT * FROM 711 WHERE tenant_no = ? and week_no = ? ORDER BY time_no"),
                                  {t, w});
            QString line = f.label(w + 26) + QStringLiteral(": ");
            if (rs->recordCount() == 0) {
                f.line(line + f.lang(2247));
                continue;
            }
            for (int s = 0; s <= 3; ++s) {
                const bool found = rs->findFirst(QStringLiteral("time_no = ?"), {s});
                const QVariant from = found ? rs->value(3) : QVariant();
                const QVariant to = found ? rs->value(4) : QVariant();
                const QVariant value = found ? rs->value(5) : QVariant();
                const QString time = !IsUnset(from) && !IsUnset(to)
                                         ? TwoDigits(StoredNumber(from)) + QStringLiteral("-") + TwoDigits(StoredNumber(to))
                                               + QStringLiteral(":")
                                         : QStringLiteral("  -  :");
                const QString val = IsUnset(value) ? QStringLiteral(" )") : PlusOne(value) + QStringLiteral(")");
                line += padLeft(f.label(1 + 3 * s) + QStringLiteral("(") + time + val, 17);
            }
            f.line(line);
        }
    }
}

void Write712(Frame &f)
{
    const int kind = Kind();
    const int routes = (kind >= 5 && kind <= 8) || (kind >= 30 && kind <= 37) ? 32 : 16;
    const int classes = Small() ? 4 : 8;
    for (int t = 0; t <= 1; ++t) {
        for (int r = 0; r < routes; ++r) {
            const QString heading =
                TenantHeading(f, t) + f.label(301) + QStringLiteral(" : ") + TwoDigits(r + 1) + Blanks(4);
            const auto rs = Query(f, QStringLiteral("SELECT * FROM 712 WHERE tenant_no = ? and route_no = ?"), {t, r});
            if (rs->recordCount() == 0) {
                f.line(heading + f.lang(2247));
                continue;
            }
            f.line(heading);
            for (int z = 0; z <= 3; ++z) {
                QString line = f.lang(8558) + QString::number(z + 1) + QStringLiteral(": ");
                for (int c = 1; c <= classes; ++c) {
                    line += QString::number(c) + QStringLiteral("(");
                    // A class without a row keeps its place: blanks between
                    // its parentheses, so the next class stays in its column.
                    if (rs->findFirst(QStringLiteral("zone_no = ? and lcr_class = ?"), {z, c - 1})) {
                        const QString st = StationOr(f, rs->value(4), f.none());
                        line += padLeft(f.label(35) + QStringLiteral(":") + st, 16);
                        line += padLeft(f.label(36) + QStringLiteral(":") + PlusOne(rs->value(5)), 13);
                    } else {
                        line += Blanks(29);
                    }
                    line += QStringLiteral(")") + Blanks(3);
                    if (c % 2 == 0) {
                        f.line(line);
                        line = Blanks(7);
                    }
                }
            }
        }
    }
}

void Write713(Frame &f)
{
    const int shown = Small() ? 1 : 0;
    EachTenant(f, true, QStringLiteral("entry_no"), [&](db::Recordset &rs, int) {
        if (NoKey(rs.value(0)))
            return;
        f.line(QStringLiteral("(") + padLeft(NumberText(rs.value(shown), 1), 3) + QStringLiteral(")")
               + padLeft(QStringLiteral("D:") + Number(rs.value(2)), 6)
               + padLeft(QStringLiteral("I:") + Trimmed(rs.value(3)), 33) + QStringLiteral("A:") + Trimmed(rs.value(4)));
    });
}

// A destination of 714: kind in `kindValue`, port or number in `value`.
QString Destination714(Frame &f, const QVariant &kindValue, const QVariant &value)
{
    if (IsUnset(kindValue) || StoredNumber(kindValue) == 0)
        return f.none();
    const StoredNumber kind(kindValue);
    if (kind == 4)
        return QStringLiteral("B");
    if (NoKey(value))
        return f.none();
    StoredNumber port(value);
    if (kind == 2 || kind == 3) {
        // Kind 2 counts from the station groups' pseudo-ports, kind 3 from the
        // trunk groups'.
        const std::optional<int> base =
            kind == 2 ? app::StationGroupPortBase(Kind()) : app::TrunkGroupPortBase(Kind());
        if (!base)
            return f.none();
        port = port + *base;
    }
    const QString st = f.stationOf(port);
    return st.isEmpty() ? f.none() : st;
}

void Write714(Frame &f)
{
    EachTenant(f, true, QStringLiteral("entry_no"), [&](db::Recordset &rs, int) {
        if (NoKey(rs.value(0)))
            return;
        f.line(Numbered(StoredNumber(rs.value(0)) + 1, 3) + padLeft(f.label(1) + QStringLiteral(" : ") + Trimmed(rs.value(3)), 37)
               + f.label(14) + QStringLiteral(" : ") + Trimmed(rs.value(18)));
        const QVariant port = rs.value(4);
        const QString portText =
            !NoKey(port) && StoredNumber(port) == 2000 ? f.lang(10001) : StationOr(f, port, f.none());
        f.line(Blanks(6) + padLeft(f.label(17) + QStringLiteral(": ") + Number(rs.value(2)), 15)
               + padLeft(f.label(16) + QStringLiteral(": ") + portText, 15)
               + padLeft(f.label(15) + QStringLiteral(": ") + f.code(rs.value(17), 19), 15) + f.label(18)
               + QStringLiteral(": ") + Number(rs.value(19)));
        QString line = Blanks(6);
        for (int d = 1; d <= 6; ++d) {
            line += f.lang(8177) + QString::number(d) + QStringLiteral("(")
                    + padLeft(Destination714(f, rs.value(d + 10), rs.value(d + 4)), 4) + QStringLiteral(")") + Blanks(4);
            if (d % 3 == 0) {
                f.line(line);
                line = Blanks(6);
            }
        }
    });
}

void Write715(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, 715, t, QStringLiteral("msg_no"));
        if (rs->recordCount() == 0) {
            f.line(ClosedHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(ClosedHeading(f, t));
        EntryLine entries(f, 3);
        for (; !rs->eof(); rs->moveNext()) {
            if (IsUnset(rs->value(1)))
                continue;
            entries.add(Numbered(StoredNumber(rs->value(1)) + 1, 2) + padLeft(Trimmed(rs->value(2)), 20));
        }
        entries.end();
    }
}

void Write716(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        for (int item = 0; item <= 3; ++item) {
            static const char *const order[] = {"", " ORDER BY entry_data", " ORDER BY entry_data", " ORDER BY port_no"};
            const auto rs = Query(f, QStringLiteral("SELECT * FROM 716 WHERE tenant_no = ? and item_no = ?")
                                         + QLatin1String(order[item]),
                                  {t, item});
            const QString head = TenantHeading(f, t) + padLeft(f.item(item), 12) + QStringLiteral(": ");
            if (item == 0) {
                const QVariant v = rs->recordCount() > 0 ? rs->value(3) : QVariant();
                f.line(head + f.code(v, 10));
                continue;
            }
            if (rs->recordCount() == 0) {
                f.line(head + f.lang(2247));
                continue;
            }
            f.line(head);
            if (item == 1) {
                EntryLine entries(f, 2);
                for (; !rs->eof(); rs->moveNext()) {
                    if (IsUnset(rs->value(3)))
                        continue;
                    QString e = Numbered(StoredNumber(rs->value(3)) + 1, 2)
                                + padLeft(QStringLiteral("Code : ") + Trimmed(rs->value(4)), 14);
                    if (!Small())
                        e += padLeft(QStringLiteral("Pine Use : ") + f.code(rs->value(5), 20), 17) + Blanks(3);
                    entries.add(e);
                }
                entries.end();
            } else if (item == 2) {
                QString line;
                for (; !rs->eof(); rs->moveNext())
                    if (!IsUnset(rs->value(3)))
                        line += Numbered(StoredNumber(rs->value(3)) + 1, 0) + padLeft(Trimmed(rs->value(4)), 14);
                f.line(line);
            } else {
                EntryLine entries(f, 6);
                for (; !rs->eof(); rs->moveNext()) {
                    const QString st = f.portField(rs->value(2), t);
                    if (st.isEmpty())
                        continue;
                    const QVariant v = rs->value(3);
                    entries.add(f.prefix(st) + (IsUnset(v) ? QStringLiteral("1") : PlusOne(v)) + Blanks(4));
                }
                entries.end();
            }
        }
    }
}

void Write717(Frame &f)
{
    f.rows.moveFirst();
    f.line(f.label(2) + QStringLiteral(" ") + f.label(1) + QStringLiteral(" : ") + padLeft(Trimmed(f.at(0)), 9)
           + f.label(3) + QStringLiteral(" ") + f.label(1) + QStringLiteral(" : ") + Trimmed(f.at(1)));
}

void Write718(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, 718, t, QStringLiteral("entry_no"));
        if (rs->recordCount() == 0) {
            f.line(ClosedHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(ClosedHeading(f, t));
        EntryLine entries(f, 2);
        for (; !rs->eof(); rs->moveNext()) {
            if (NoKey(rs->value(0)))
                continue;
            entries.add(Numbered(StoredNumber(rs->value(0)) + 1, 3)
                        + padLeft(f.label(1) + QStringLiteral(" : ") + StationOr(f, rs->value(1), f.none()), 18)
                        + padLeft(f.label(2) + QStringLiteral(" : ") + Trimmed(rs->value(2)), 15));
        }
        entries.end();
    }
}

void Write719(Frame &f)
{
    const auto rs = Query(f, QStringLiteral("SELECT * FROM 719 ORDER BY text_no"));
    EntryLine entries(f, 3);
    for (; !rs->eof(); rs->moveNext()) {
        if (IsUnset(rs->value(0)))
            continue;
        entries.add(Numbered(StoredNumber(rs->value(0)) + 1, 2) + padLeft(Trimmed(rs->value(2)), 19));
    }
    entries.end();
}

// A port of 7141: nothing for no port, "B" for 137, else its first-tenant station.
QString Port7141(Frame &f, const QVariant &port)
{
    if (NoKey(port))
        return {};
    if (StoredNumber(port) == 137)
        return QStringLiteral("B");
    return f.portField(port);
}

void Write7141(Frame &f)
{
    EachTenant(f, false, QStringLiteral("entry_no"), [&](db::Recordset &rs, int) {
        if (NoKey(rs.value(0)))
            return;
        f.line(QStringLiteral("(") + padRight(NumberText(rs.value(0), 1), 3) + QStringLiteral(") ")
               + padLeft(f.label(1) + QStringLiteral(": ") + Trimmed(rs.value(3)), 37) + f.label(4) + QStringLiteral(": ")
               + Trimmed(rs.value(7)));
        f.line(Blanks(6) + padLeft(f.label(2) + QStringLiteral(": ") + Port7141(f, rs.value(4)), 15)
               + padLeft(f.label(3) + QStringLiteral(": ") + Port7141(f, rs.value(5)), 15)
               + padLeft(f.label(6) + QStringLiteral(": ") + Number(rs.value(2)), 15)
               + padLeft(f.label(5) + QStringLiteral(": ") + f.code(rs.value(6)), 15));
    });
}

} // namespace

void WriteDataOfMmc_710(Frame &f)
{
    switch (f.mmc) {
    case 710: Write710(f); break;
    case 711: Write711(f); break;
    case 712: Write712(f); break;
    case 713:
    case 7131: Write713(f); break;
    case 714: Write714(f); break;
    case 715: Write715(f); break;
    case 716: Write716(f); break;
    case 717: Write717(f); break;
    case 718: Write718(f); break;
    case 719: Write719(f); break;
    case 7141: Write7141(f); break;
    default: break;
    }
}

} // namespace dravin::dump
