// Dump of programs 850-899 and the sub-program 8511.
#include "dump/dump8xx.h"

#include "programs/mmc850.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

bool IsSet(const QVariant &v)
{
    return !IsUnset(v);
}

QString OnOff(Frame &f, const QVariant &v)
{
    return f.lang(IsSet(v) ? kTextOn : kTextOff);
}

// The eight bits of a mask, bit 0 first.
QString Bits(const QVariant &v)
{
    const int n = v.isNull() ? 0 : v.toInt() & 0xFF;
    QString text;
    for (int b = 0; b < 8; ++b)
        text += (n >> b) & 1 ? u'1' : u'0';
    return text;
}

// "(C1-S4 ) ": a slot counted from 1, padded to 6, in brackets.
QString SlotHeading(const db::Recordset &map)
{
    return QStringLiteral("(")
           + padLeft(QStringLiteral("C") + NumberText(map.value(QStringLiteral("cabinet_no")), 1) + QStringLiteral("-S")
                         + NumberText(map.value(QStringLiteral("slot_no")), 1),
                     6)
           + QStringLiteral(") ");
}

// The slot's mask field in the 850 row; Null when the row has no such field.
QVariant SlotMask(Frame &f, const db::Recordset &map)
{
    const StoredNumber k =
        26 + 9 * StoredNumber(map.value(QStringLiteral("cabinet_no"))) + StoredNumber(map.value(QStringLiteral("slot_no")));
    return k >= 0 && k < f.rows.fieldCount() ? f.at(*k.to<int>()) : QVariant();
}

void Write850(Frame &f)
{
    const int kind = app::state().SystemKind;
    f.rows.moveFirst();
    auto num = [&](int p) { return Num(f.at(p)); };
    QString buffer;
    for (int g = 0; g <= 3; ++g) {
        const int i = 3 + 4 * g;
        buffer += QStringLiteral("(") + padLeft(f.label(i), 6) + QStringLiteral(") ")
                  + padLeft(f.label(i + 1) + QStringLiteral(": ") + num(2 * g), 12)
                  + padLeft(f.label(i + 3) + QStringLiteral(": ") + num(2 * g + 1), 22);
        if (g % 2 == 1) {
            f.line(buffer);
            buffer.clear();
        }
    }
    enum Kind { Card, Mask, Switch };
    struct Item { int label; int field; Kind kind; };
    auto fixedLine = [&](int heading, int labelWidth, std::initializer_list<Item> items) {
        QString text = QStringLiteral("(") + padLeft(f.label(heading), 6) + QStringLiteral(") ");
        int n = 0;
        for (const Item &it : items) {
            const QVariant v = f.at(it.field);
            const QString value = it.kind == Card ? CardName(f, v) : it.kind == Mask ? Bits(v) : OnOff(f, v);
            const QString item = padLeft(f.label(it.label), labelWidth) + QStringLiteral(": ") + value;
            // The last item of the last line is not padded.
            text += heading == 28 && ++n == int(items.size()) ? item : padLeft(item, 17);
        }
        f.line(text);
    };
    fixedLine(19, 0, {{20, 8, Card}, {22, 9, Card}, {24, 10, Card}, {26, 11, Mask}});
    fixedLine(29, 0, {{30, 13, Card}, {32, 14, Card}, {34, 15, Card}});
    fixedLine(35, 8, {{36, 16, Switch}, {38, 17, Card}, {40, 18, Card}, {42, 19, Card}});
    fixedLine(45, 8, {{46, 21, Switch}, {48, 22, Card}, {50, 23, Card}, {52, 24, Card}});
    fixedLine(28, 0, {{27, 12, Switch}, {43, 20, Switch}, {53, 25, Switch}});

    // The slot lines: the card ids of each kind of slot differ by model;
    // models not listed have no slot lines.
    const bool small = kind >= 9 && kind <= 16;
    const bool large = (kind >= 1 && kind <= 8) || (kind >= 30 && kind <= 37);
    if (!small && !large)
        return;
    auto resources = small ? ProgramQuery(f, QStringLiteral("SELECT * FROM \"999\" WHERE card_id IN (29, 23, 41)"))
                           : ProgramQuery(f, QStringLiteral("SELECT * FROM \"999\" WHERE card_id IN (24, 29, 52)"));
    for (int r = 0; r < resources->recordCount(); ++r) {
        resources->moveTo(r);
        const QVariant mask = SlotMask(f, *resources);
        QString text = SlotHeading(*resources);
        for (int b = 0; b <= 1; ++b) {
            const bool on = !mask.isNull() && ((mask.toInt() >> b) & 1);
            text += padLeft(padLeft(QStringLiteral("JOQ %1").arg(b + 1), 8) + QStringLiteral(": ") + f.lang(on ? kTextOn : kTextOff),
                            17);
        }
        f.line(text);
    }
    auto others = ProgramQuery(f, QStringLiteral("SELECT * FROM \"999\" WHERE card_id >= ? AND card_id <= ?"),
                               small ? QVariantList{34, 38} : QVariantList{47, 51});
    for (int r = 0; r < others->recordCount(); ++r) {
        others->moveTo(r);
        f.line(SlotHeading(*others) + padLeft(CardName(f, others->value(QStringLiteral("card_id"))), 8)
               + QStringLiteral(": ") + Bits(SlotMask(f, *others)));
    }
}

QString Numbered(const QVariant &index)
{
    return bracketed(NumberText(index, 1), 3) + QStringLiteral(" ");
}

void Write851(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"851\" ORDER BY entry_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)))
            continue;
        f.line(Numbered(rs->value(0)) + padLeft(padLeft(f.label(1), 4) + QStringLiteral(": ") + Trimmed(rs->value(1)), 19)
               + padLeft(padLeft(f.label(4), 10) + QStringLiteral(": ") + Trimmed(rs->value(4)), 28) + f.label(5)
               + QStringLiteral(": ") + Trimmed(rs->value(5)));
        f.line(Blanks(6) + padLeft(f.label(2) + QStringLiteral(": ") + Trimmed(rs->value(2)), 19)
               + padLeft(f.label(3), 10) + QStringLiteral(": ") + Trimmed(rs->value(3)));
    }
}

void Write852(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"852\" ORDER BY alarm_ring"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)))
            continue;
        f.line(Numbered(rs->value(0))
               + padLeft(padLeft(f.label(3), 12) + QStringLiteral(": ") + Trimmed(rs->value(3)), 27)
               + padLeft(f.label(4), 12) + QStringLiteral(": ") + Trimmed(rs->value(4)));
        f.line(Blanks(6) + padLeft(padLeft(f.label(1), 12) + QStringLiteral(": ") + f.code(rs->value(1)), 27)
               + padLeft(f.label(2), 12) + QStringLiteral(": ") + f.code(rs->value(2)));
    }
}

void Write853(Frame &f)
{
    for (int t = 0; t <= 8; ++t) {
        const QString header = QStringLiteral("(") + f.label(301) + QStringLiteral(" : ") + f.item(t) + QStringLiteral(") ");
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"853\" WHERE type = ? ORDER BY port_no"), {t});
        if (rs->recordCount() == 0) {
            f.line(header + f.lang(2247));
            continue;
        }
        f.line(header);
        EntryList list(f, 5);
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            const QVariant port = rs->value(0);
            if (IsNoPort(port))
                continue;
            const bool byStation = t <= 3 || t == 8;
            const QString s = byStation ? MapStation(f, port).trimmed() : NumberText(port, 1);
            if (s.isEmpty())
                continue;
            list.add(bracketed(s, 4) + QStringLiteral(" ") + padLeft(f.code(rs->value(2), 10), 8));
        }
        list.flush();
    }
}

void Write854(Frame &f)
{
    QString text;
    for (int k = 1; k <= f.rows.recordCount(); ++k) {
        f.rows.moveTo(k - 1);
        const QVariant h = f.at(0), m = f.at(1);
        const QString time = IsSet(h) && IsSet(m) ? TwoDigits(StoredNumber(h)) + QStringLiteral(":") + TwoDigits(StoredNumber(m))
                                                  : QString();
        text += f.label(k + 2) + QStringLiteral("(") + padLeft(padLeft(time, 5) + QStringLiteral(")"), 7);
    }
    f.line(text);
}

// Month, day, hour and minute from field `d` on; a month of 255 (not set)
// shows text 9231 alone, out-of-range parts show "??".
QString DateTime(Frame &f, const db::Recordset &rs, int d)
{
    struct Part { int limit; const char *unknown; const char *after; };
    const Part parts[4] = {{12, "?\?-", "-"}, {31, "??", ""}, {23, "?\?:", ":"}, {59, "??", ""}};
    QString text;
    for (int k = 0; k < 4; ++k) {
        const QVariant v = rs.value(d + k);
        if (v.isNull() || StoredNumber(v) > parts[k].limit || StoredNumber(v) < 0) {
            if (!v.isNull() && StoredNumber(v) == 255)
                return text + f.lang(9231);
            text += QLatin1String(parts[k].unknown);
        } else {
            text += TwoDigits(StoredNumber(v)) + QLatin1String(parts[k].after);
        }
        if (k == 1)
            text += Blanks(2);
    }
    return text + Blanks(5);
}

void Write856(Frame &f)
{
    const int limit = programs::HighestPortOf(app::state().SystemKind);
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"856\" ORDER BY entry_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        const QVariant port = rs->value(0);
        if (IsNoPort(port))
            continue;
        QString who;
        if (StoredNumber(port) > limit) {
            who = QStringLiteral("Dravin");
        } else {
            who = MapStation(f, port).trimmed();
            if (who.isEmpty())
                who = f.lang(9183);
        }
        const QVariant entry = rs->value(1);
        f.line(QStringLiteral("(") + padRight(entry.isNull() ? QString() : NumberText(entry, 1), 2)
               + QStringLiteral(": ") + who + QStringLiteral(" )"));
        f.line(Blanks(5) + f.label(2) + QStringLiteral(": ") + DateTime(f, *rs, 2) + f.label(6) + QStringLiteral(": ")
               + DateTime(f, *rs, 6));
    }
}

void Write859(Frame &f)
{
    const int kind = app::state().SystemKind;
    f.rows.moveFirst();
    for (int i = 5, p = 0; i <= 62; i += 3, ++p) {
        if (i == 20)
            continue;
        QString text = padLeft(f.label(i), 17) + QStringLiteral(": ");
        const bool noCard = i == 5 || i == 8 || i == 23 || i == 35 || i == 38 || i == 50 || i == 53;
        if (noCard) {
            text += Blanks(10);
        } else {
            const QVariant card = f.at(p);
            text += padLeft(IsUnset(card) ? f.none() : CardName(f, card), 10);
        }
        const QVariant v = f.at(p == 0 && kind >= 8 ? 25 : p + 20);
        text += f.label(3) + QStringLiteral(": ");
        if (IsUnset(v))
            text += f.lang(9183);
        else
            text += (StoredNumber(v) < 10 ? QStringLiteral("V0") : QStringLiteral("V")) + NumberText(v);
        f.line(text);
    }
}

} // namespace

void WriteDataOfMmc_850(Frame &f)
{
    switch (f.mmc) {
    case 850: Write850(f); break;
    case 851: Write851(f); break;
    case 852: Write852(f); break;
    case 853: Write853(f); break;
    case 854: Write854(f); break;
    case 856: Write856(f); break;
    case 859: Write859(f); break;
    default:
        // 855, 857, 858, 8511 and the other numbers of the range have no lines.
        break;
    }
}

} // namespace dravin::dump
