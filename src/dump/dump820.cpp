// Dump of programs 820-829 and the sub-programs 8201 and 8202.
#include "dump/dump8xx.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

// The name of entry e: text 9229 for the first, else text 9230 and e.
QString EntryName(Frame &f, int e)
{
    return e == 0 ? f.lang(9229) : f.lang(9230) + TwoDigits(e);
}

void Write820(Frame &f)
{
    QString buffer;
    for (int e = 0; e <= 19; ++e) {
        if (!f.findRow(QStringLiteral("entry_no"), e))
            continue;
        buffer += padLeft(EntryName(f, e), 6) + QStringLiteral(": ") + padLeft(Trimmed(f.at(0)), 16);
        if ((e + 1) % 3 == 0) {
            f.line(buffer);
            buffer.clear();
        }
    }
    if (!buffer.isEmpty())
        f.line(buffer);
}

void Write821(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"821\" ORDER BY cabinet_no, slot_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)) || IsUnset(rs->value(1)))
            continue;
        f.line(CabinetSlot(f, StoredNumber(rs->value(0)), StoredNumber(rs->value(1)), QStringLiteral(" - ")) + QStringLiteral(" : ")
               + f.label(2) + QStringLiteral(": ") + f.code(rs->value(2)));
    }
}

// The items of 823 that apply to the site's country and kind, in id order.
QVector<std::pair<int, QString>> Items823(Frame &f)
{
    const app::State &s = app::state();
    QVector<std::pair<int, QString>> list;
    auto rs = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 823 ORDER BY id"));
    auto marked = [](const QVariant &mask, int place) {
        const QString m = mask.toString();
        return place >= 1 && place <= m.size() && m.at(place - 1) == u'1';
    };
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (marked(rs->value(3), s.CountryCode + 1) && marked(rs->value(4), s.SystemKind))
            list.append({static_cast<int16_t>(rs->value(1).toInt()), Trimmed(rs->value(2))});
    }
    return list;
}

void Write823(Frame &f)
{
    const auto items = Items823(f);
    for (int c = 1; c <= 30; ++c) {
        const QString heading = QStringLiteral("(") + f.label(301) + QStringLiteral(" : ") + TwoDigits(c)
                                + QStringLiteral(") ");
        if (!f.findRow(QStringLiteral("cos_no"), c - 1)) {
            f.line(heading + f.lang(2247));
            continue;
        }
        f.line(heading);
        QString buffer = Blanks(1);
        for (int k = 0; k < items.size(); ++k) {
            const auto &[d, name] = items[k];
            buffer += padLeft(name, k % 2 == 0 ? 34 : 26) + QStringLiteral(": ");
            QString value;
            if (d >= 0 && d <= 47) {
                value = f.code(f.at(d + 1), 10);
            } else if (d == 50) {
                value = f.code(f.at(51));
            } else {
                const QVariant v = d + 1 < f.rows.fieldCount() ? f.at(d + 1) : QVariant();
                value = IsUnset(v) ? QStringLiteral("0") : v.toString();
            }
            buffer += padLeft(value, 6);
            if (k % 2 == 1) {
                f.line(buffer);
                buffer = Blanks(1);
            }
        }
        if (!buffer.trimmed().isEmpty())
            f.line(buffer);
    }
}

// "label : value", the value left out when empty.
QString Labelled(Frame &f, int label, const QString &value)
{
    return f.label(label) + QStringLiteral(" : ") + value;
}

void Write824(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"824\" ORDER BY entry_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)))
            continue;
        f.line(QStringLiteral("(") + padLeft(NumberText(rs->value(0), 1), 2) + QStringLiteral(") ")
               + padLeft(Labelled(f, 2, Trimmed(rs->value(1))), 20) + padLeft(Labelled(f, 3, f.code(rs->value(2))), 16)
               + padLeft(Labelled(f, 4, Num(rs->value(3))), 18) + Labelled(f, 5, Num(rs->value(4))));
    }
}

void Write825(Frame &f)
{
    f.rows.moveFirst();
    const QString sep = QStringLiteral(": ");
    // The station of tenant 1 as the port map holds it, trimmed.
    const QString station = MapStation(f, f.at(2)).trimmed();
    f.line(padLeft(f.label(2), 23) + sep + padLeft(f.code(f.at(0)), 9) + padLeft(f.label(3), 21) + sep
           + f.code(f.at(1)));
    f.line(padLeft(f.label(4), 23) + sep + padLeft(station, 9) + padLeft(f.label(5), 21) + sep + Trimmed(f.at(3)));
    f.line(padLeft(f.label(6), 23) + sep + f.code(f.at(4)));
}

void Write826(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"826\" ORDER BY entry_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)))
            continue;
        f.line(f.label(0) + NumberText(rs->value(0), 1) + QStringLiteral(" : ")
               + CabinetSlot(f, StoredNumber(rs->value(1)), StoredNumber(rs->value(2)), QStringLiteral("-")));
    }
}

void Write829(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"829\" ORDER BY prt_port"));
    auto code = [&](int p, int offset) { return f.code(rs->value(p), offset); };
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        const QString name = rs->value(0).isNull() ? QString() : f.itemOf(rs->value(0), 100);
        if (name.isEmpty())
            continue;
        f.line(QStringLiteral("(") + f.label(301) + QStringLiteral(" : ") + name + QStringLiteral(" )"));
        const QString rowsOfPort[9][2] = {
            {code(1, 10), code(2, 0)},
            {code(3, 0), DottedAddress(*rs, 4)},
            {Num16(rs->value(8)), Num16(rs->value(9))},
            {code(10, 10), Num(rs->value(11))},
            {Num(rs->value(12)), code(13, 20)},
            {code(14, 30), code(15, 40)},
            {code(16, 50), code(17, 20)},
            {code(18, 60), code(19, 70)},
            {code(20, 80), Num(rs->value(21))},
        };
        for (int k = 0; k < 9; ++k)
            f.line(Blanks(1) + padLeft(f.label(2 + 2 * k), 20) + QStringLiteral(": ") + padLeft(rowsOfPort[k][0], 12)
                   + padLeft(f.label(3 + 2 * k), 22) + QStringLiteral(": ") + rowsOfPort[k][1]);
    }
}

// The name line of an entry of 8201 and 8202.
void EntryHeading(Frame &f, int e)
{
    f.line(padLeft(QStringLiteral("(") + EntryName(f, e), 9)
           + padLeft(f.label(1) + QStringLiteral(": ") + Trimmed(f.at(0)), 23) + QStringLiteral(")"));
}

void Write8201(Frame &f)
{
    for (int e = 0; e <= 49; ++e) {
        if (!f.findRow(QStringLiteral("entry_no"), e))
            continue;
        EntryHeading(f, e);
        QString buffer = Blanks(1);
        for (int k = 2; k <= 7; ++k) {
            buffer += padLeft(f.label(k), 11) + QStringLiteral(": ") + padLeft(DottedAddress(f.rows, 4 * k - 5), 20);
            if (k % 2 == 1) {
                f.line(buffer);
                buffer = Blanks(1);
            }
        }
        f.line(buffer);
    }
}

void Write8202(Frame &f)
{
    for (int e = 0; e <= 49; ++e) {
        if (!f.findRow(QStringLiteral("entry_no"), e))
            continue;
        EntryHeading(f, e);
        f.line(Blanks(1) + padLeft(f.label(2), 11) + QStringLiteral(": ") + padLeft(DottedAddress(f.rows, 3), 25)
               + padLeft(f.label(3), 8) + QStringLiteral(": ") + f.code(f.at(7)));
    }
}

} // namespace

void WriteDataOfMmc_820(Frame &f)
{
    switch (f.mmc) {
    case 820: Write820(f); break;
    case 821: Write821(f); break;
    case 823: Write823(f); break;
    case 824: Write824(f); break;
    case 825: Write825(f); break;
    case 826: Write826(f); break;
    case 829: Write829(f); break;
    case 8201: Write8201(f); break;
    case 8202: Write8202(f); break;
    default:
        // 822, 827 and 828 have no lines.
        break;
    }
}

} // namespace dravin::dump
