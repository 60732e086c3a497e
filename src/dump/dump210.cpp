// Dump of programs 210-299 and the sub-program 2101.
#include "dump/frame.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

// A member's station right-aligned in 4, or the none text.
QString MemberStation(Frame &f, const QVariant &port)
{
    const QString st = f.portField(port);
    return st.isEmpty() ? f.none() : padRight(st, 4);
}

// A port's station after " : ": the none text for no port, else the station
// as stored (nothing when the port has none).
QString PortOrNone(Frame &f, const QVariant &port)
{
    if (IsNoPort(port))
        return f.none();
    const std::optional<int16_t> p = PortOf(port);
    return p ? f.storedStation(*p) : QString();
}

QString TimeOf(const QVariant &v)
{
    const QString t = Trimmed(v);
    if (t.isEmpty())
        return {};
    return t.left(2) + QStringLiteral(":") + t.right(2);
}

void Write210(Frame &f)
{
    auto items = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 210"));
    for (int i = 0; i < items->recordCount(); ++i) {
        items->moveTo(i);
        if (!ItemApplies(*items))
            continue;
        const int id = items->value(1).toInt();
        QString line = padRight(QString::number(id), 2) + QStringLiteral(": ") + padLeft(Trimmed(items->value(2)), 20);
        for (int t = 0; t < 2; ++t) {
            const bool on = f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("item_no"), id}})
                            && !f.at(2).isNull() && StoredNumber(f.at(2)) != 0 && StoredNumber(f.at(2)) != 255;
            line += TenantHeading(f, t) + f.lang(on ? kTextOn : kTextOff);
            line = padLeft(line, t == 0 ? 45 : 58);
        }
        f.line(line);
    }
}

void Write214(Frame &f)
{
    const bool small = SmallSystem();
    const QString key = small ? QStringLiteral("ring3") : QStringLiteral("tenant_no");
    const int members = small ? 2 : 6;
    for (int t = 0; t < 2; ++t) {
        QString line = TenantHeading(f, t);
        if (f.findRow(key, t)) {
            for (int k = 0; k < members; ++k) {
                if (small)
                    line += QStringLiteral("(") + f.lang(k == 0 ? 9222 : 8342) + QStringLiteral(")");
                else
                    line += QStringLiteral("(%1) ").arg(k + 1);
                line += MemberStation(f, f.at(k)) + Blanks(3);
            }
        } else if (small) {
            line += QStringLiteral("(") + f.lang(9222) + QStringLiteral(") ") + f.none() + Blanks(3) + QStringLiteral("(")
                    + f.lang(8342) + QStringLiteral(") ") + f.none();
        } else {
            for (int k = 1; k <= 6; ++k)
                line += QStringLiteral("(%1) ").arg(k) + f.none() + Blanks(3);
        }
        f.line(line);
    }
}

void Write219(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        const bool found = f.findRow(QStringLiteral("tenant_no"), t);
        const QString c = found ? f.code(f.at(1)) : f.item(0);
        QString first = TenantHeading(f, t) + f.lang(9320) + QStringLiteral("(") + c + QStringLiteral(")")
                        + Blanks(18 - static_cast<int>(c.size())) + f.lang(9321);
        const QString time = found ? TimeOf(f.at(2)) : QString();
        first += time.isEmpty() ? QStringLiteral("(") + f.none() + QStringLiteral(")") + Blanks(3)
                                : QStringLiteral("(") + time + QStringLiteral(")") + Blanks(2);
        const QString value = found ? Trimmed(f.at(3)) : QString();
        first += f.lang(9322) + QStringLiteral("(") + (value.isEmpty() ? f.none() : f.at(3).toString())
                 + QStringLiteral(")");
        f.line(first);
        QString second = Blanks(10);
        for (int j = 1; j <= 3; ++j) {
            QString start = found ? TimeOf(f.at(2 * j + 2)) : QString();
            QString end = found ? TimeOf(f.at(2 * j + 3)) : QString();
            if (start.isEmpty())
                start = f.none();
            if (end.isEmpty())
                end = f.none();
            const QString word = found ? QStringLiteral("Time") : f.lang(8490);
            second += word + QString::number(j) + QStringLiteral("(") + start + QStringLiteral("-") + end
                      + QStringLiteral(")");
            second = padLeft(second, j * 23 + 10);
        }
        f.line(second);
    }
}

void Write224(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        QString line = TenantHeading(f, t);
        if (!f.findRow(QStringLiteral("tenant_no"), t)) {
            f.line(line + f.lang(2247));
            continue;
        }
        const QVariant number = f.at(1);
        line += padLeft(f.label(0) + QStringLiteral(" : ")
                             + (IsUnset(number) ? f.none() : NumberText(number, 1)),
                         15);
        line += padLeft(f.label(1) + QStringLiteral(" : ") + PortOrNone(f, f.at(2)), 20);
        const QVariant dest = f.at(3);
        line += f.label(2) + QStringLiteral(" : ")
                + (!IsNoPort(dest) && StoredNumber(dest) == 2000 ? f.lang(10001) : PortOrNone(f, dest));
        f.line(line);
    }
}

void Write2101(Frame &f)
{
    static const int kPositions[] = {1, 2, 5, 6, 7, 8, 13, 14, 17};
    for (int t = 0; t < 2; ++t) {
        if (!f.findRow(QStringLiteral("tenant_no"), t)) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        QString line;
        int items = 0;
        for (int l : kPositions) {
            if (l > f.rows.fieldCount() - 1)
                break;
            line += padLeft(f.label(l + 1), 16) + QStringLiteral(": ") + padLeft(f.code(f.at(l)), 10);
            if (++items == 2) {
                f.line(line);
                line.clear();
                items = 0;
            }
        }
        if (items > 0)
            f.line(line);
    }
}

} // namespace

void WriteDataOfMmc_210(Frame &f)
{
    switch (f.mmc) {
    case 210:
        Write210(f);
        break;
    case 211:
    case 212:
        f.eachStationRow([&](const QString &st) {
            const int gap = f.mmc == 211 ? 3 : 2;
            QString members;
            for (int l = 1; l <= 6; ++l)
                members += QStringLiteral("(%1)").arg(l) + MemberStation(f, f.at(l)) + Blanks(gap);
            if (f.mmc == 211) {
                f.line(f.prefix(st) + members);
            } else {
                const QString text = Trimmed(f.at(7));
                f.line(f.prefix(st) + f.label(2) + QStringLiteral(" : ") + (text.isEmpty() ? f.none() : text));
                f.line(Blanks(7) + f.label(3) + QStringLiteral("  : ") + members);
            }
        });
        break;
    case 214:
        Write214(f);
        break;
    case 217:
        f.eachStationRow([&](const QString &st) {
            const QString port = f.portField(f.at(1));
            f.entry(f.prefix(st) + padLeft(port.isEmpty() ? f.none() : port, 8), 5);
        });
        f.endEntries();
        break;
    case 218:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + f.label(2) + QStringLiteral(" : ") + f.code(f.at(1), 0, 3));
        });
        break;
    case 219:
        Write219(f);
        break;
    case 221:
        f.eachStationRow([&](const QString &st) { f.entry(padLeft(f.prefix(st) + f.code(f.at(1)), 25), 3); });
        f.endEntries();
        break;
    case 222:
        f.eachStationRow([&](const QString &st) { f.entry(padLeft(f.prefix(st) + PortOrNone(f, f.at(1)), 14), 5); });
        f.endEntries();
        break;
    case 223:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(1)), 12), 4); });
        f.endEntries();
        break;
    case 224:
        Write224(f);
        break;
    case 2101:
        Write2101(f);
        break;
    default:
        // The other programs of the range have no lines.
        break;
    }
}

} // namespace dravin::dump
