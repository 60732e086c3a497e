// Dump of programs 800-819 and the sub-programs 8051 and 8071.
#include "dump/dump8xx.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

void Write802(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"802\" ORDER BY mmc_no"));
    EntryList list(f, 2);
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        const QString number = Trimmed(rs->value(0));
        if (number.isEmpty())
            continue;
        QString e = number + QStringLiteral(": ");
        for (int k = 1; k <= 2; ++k)
            e += padLeft(f.lang(8000) + QString::number(k) + QStringLiteral("(") + f.code(rs->value(k)), 11)
                 + QStringLiteral(")  ");
        // The first entry of a line is followed by three blanks.
        if (list.count() % 2 == 0)
            e += Blanks(3);
        list.add(e);
    }
    list.flush();
}

void Write803(Frame &f)
{
    for (int c = 0; c <= 2; ++c) {
        for (int s = 0; s <= 8; ++s) {
            auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"803\" WHERE cabinet_no = ? AND slot_no = ? "
                                                     "ORDER BY port_no"),
                                   {c, s});
            if (rs->recordCount() == 0)
                continue;
            f.line(QStringLiteral("(") + f.lang(227) + QString::number(c + 1) + QStringLiteral("-") + f.lang(228)
                   + QString::number(s + 1) + QStringLiteral(")"));
            EntryList list(f, 4);
            for (int i = 0; i < rs->recordCount(); ++i) {
                rs->moveTo(i);
                if (IsUnset(rs->value(2)))
                    continue;
                const QVariant tenant = rs->value(3);
                const bool first = IsUnset(tenant) || StoredNumber(tenant) == 0;
                list.add(padLeft(TwoDigits(StoredNumber(rs->value(2)) + 1) + QStringLiteral("(") + f.lang(8000)
                                     + (first ? QStringLiteral("1)") : QStringLiteral("2)")),
                                 17));
            }
            list.flush();
        }
    }
}

QString Pair(Frame &f, int a, int b)
{
    return f.label(a) + QStringLiteral(" ") + f.label(b);
}

void Write804(Frame &f)
{
    const QString sep = QStringLiteral(": ");
    for (int i = 0; i <= 4; ++i) {
        if (!f.findRow(QStringLiteral("ioport"), i))
            continue;
        f.line(QStringLiteral("(") + Pair(f, 0, 9) + sep + QString::number(i + 1) + Blanks(3) + Pair(f, 1, 10) + sep
               + f.code(f.at(1)) + QStringLiteral(")"));
        const QString p3 = IsUnset(f.at(3)) ? QStringLiteral("8") : f.at(3).toString();
        f.line(Blanks(1) + padLeft(Pair(f, 2, 11), 10) + sep + padLeft(f.code(f.at(2), 40, 6), 10)
               + padLeft(Pair(f, 3, 12), 12) + sep + p3 + Blanks(5) + padLeft(Pair(f, 4, 13), 13) + sep
               + f.code(f.at(4), 55));
        const QString p5 = IsUnset(f.at(5)) ? QStringLiteral("1") : f.at(5).toString();
        f.line(Blanks(1) + padLeft(Pair(f, 5, 14), 10) + sep + padLeft(p5, 10) + padLeft(Pair(f, 6, 15), 12) + sep
               + padLeft(Num(f.at(6)), 6) + padLeft(Pair(f, 7, 16), 13) + sep + f.code(f.at(7), 70));
        f.line(Blanks(1) + Pair(f, 8, 17) + sep + Num16(f.at(8)));
    }
}

// The line of the eight values from position 64 and, on the larger kinds,
// the line of the four values from position 72.
void Write805Values(Frame &f, bool withLimits)
{
    QString text = Blanks(1) + f.label(131) + QStringLiteral(" : ");
    for (int j = 0; j < 8; ++j)
        text += padLeft(QString::number(j) + QStringLiteral("(") + Num(f.at(64 + j)), 3) + QStringLiteral(")")
                + Blanks(3);
    f.line(text);
    if (!withLimits)
        return;
    text.clear();
    const int ids[4] = {147, 149, 151, 153};
    for (int j = 0; j < 4; ++j) {
        const QString label = ids[j] == 153 ? f.label(153) : Pair(f, ids[j], ids[j] + 1);
        const QVariant v = f.at(72 + j);
        text += padLeft(label, 12) + QStringLiteral(":") + (IsUnset(v) ? Blanks(1) : v.toString()) + Blanks(3);
    }
    f.line(text);
}

void Write805(Frame &f)
{
    f.rows.moveFirst();
    auto coded = [&](int group, int label, int position) {
        f.line(bracketed(f.label(group), 4) + QStringLiteral(" ") + padLeft(f.label(label), 4) + QStringLiteral(": ")
               + f.code(f.at(position)));
    };
    switch (app::state().SystemKind) {
    case 17:
        for (int k = 0; k < 2; ++k)
            coded(21, 22 + 2 * k, k);
        for (int k = 0; k < 2; ++k)
            coded(37, 38 + 2 * k, k + 3);
        Write805Values(f, false);
        break;
    case 18:
        coded(21, 25, 0);
        coded(21, 26, 2);
        coded(53, 54, 6);
        coded(53, 55, 8);
        Write805Values(f, false);
        break;
    default:
        for (int r = 0; r <= 6; ++r) {
            f.line(QStringLiteral("(") + f.label(4 + 2 * r) + QStringLiteral(")"));
            QString text;
            for (int q = 0; q <= 6; ++q)
                text += padLeft(f.label(4 + 2 * q), 4) + QStringLiteral(":") + padLeft(f.code(f.at(8 * r + q)), 6);
            f.line(text);
        }
        Write805Values(f, true);
        break;
    }
}

// One group of 807/8071: three entries a line, each line opened by a blank.
void Write807Entries(Frame &f, const QVector<std::pair<int, int>> &positionLabels)
{
    EntryList list(f, 3, Blanks(1));
    for (const auto &[p, label] : positionLabels) {
        const QVariant v = f.at(p);
        const QString value = IsUnset(v) ? QString() : NumberText(v, 1);
        list.add(padLeft(f.label(label), 16) + QStringLiteral(": ") + padLeft(value, 5));
    }
    list.flush();
}

void Write807(Frame &f)
{
    const int kind = app::state().SystemKind;
    int lastGroup, headingBase, firstPosition, labelBase, closing, closingShift;
    if (f.mmc == 8071) {
        lastGroup = 13, headingBase = 16, firstPosition = 1, labelBase = 29, closing = 14, closingShift = 0;
    } else if (kind == 17 || kind == 18) {
        lastGroup = 2, headingBase = 13, firstPosition = 2, labelBase = 23, closing = 3, closingShift = 1;
    } else {
        lastGroup = 10, headingBase = 13, firstPosition = 1, labelBase = 23, closing = 11, closingShift = 0;
    }
    const QString type = QStringLiteral("type");
    for (int t = 0; t <= lastGroup; ++t) {
        if (!f.findRow(type, t))
            continue;
        f.line(QStringLiteral("(") + f.label(headingBase + t) + QStringLiteral(")"));
        QVector<std::pair<int, int>> entries;
        for (int p = firstPosition; p <= 10; ++p)
            entries.append({p, labelBase + p});
        Write807Entries(f, entries);
    }
    if (!f.findRow(type, closing))
        return;
    f.line(QStringLiteral("(FX)"));
    QVector<std::pair<int, int>> entries;
    for (int k = 1; k <= 8; ++k)
        entries.append({k + closingShift, 39 + k});
    Write807Entries(f, entries);
}

void Write808(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"808\" ORDER BY cabinet_no, slot_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)) || IsUnset(rs->value(1)))
            continue;
        f.line(CabinetSlot(f, StoredNumber(rs->value(0)), StoredNumber(rs->value(1)), QStringLiteral(" - ")) + QStringLiteral(" : ")
               + f.label(2) + QStringLiteral(": ") + f.code(rs->value(2)) + Blanks(3) + f.label(3)
               + QStringLiteral(": ") + f.code(rs->value(3), 2));
    }
}

} // namespace

void WriteDataOfMmc_800(Frame &f)
{
    switch (f.mmc) {
    case 802:
        Write802(f);
        break;
    case 803:
        Write803(f);
        break;
    case 804:
        Write804(f);
        break;
    case 805:
    case 8051:
        Write805(f);
        break;
    case 807:
    case 8071:
        Write807(f);
        break;
    case 808:
        Write808(f);
        break;
    case 809:
    case 812:
        f.rows.moveFirst();
        f.line(Blanks(1) + f.code(f.at(0), 0, 1));
        break;
    default:
        // 800, 801, 806, 810, 811 and 813-819 have no lines.
        break;
    }
}

} // namespace dravin::dump
