// Dump of the sub-programs 8311, 8321, 8341, 8351 and 8361.
#include "dump/dump8xx.h"

namespace dravin::dump {

namespace {

QString Entry(Frame &f, int label, int labelWidth, const QString &value, int valueWidth)
{
    return padLeft(f.label(label), labelWidth) + QStringLiteral(": ") + padLeft(value, valueWidth);
}

// The card's firmware version: "V" and the upper half of the version byte,
// shown only for the card types that keep it there (56 and 57).
QString CardVersion(Frame &f, const QVariant &cabinet, const QVariant &slot, const QVariant &version)
{
    if (IsUnset(version))
        return {};
    auto map = ProgramQuery(f, QStringLiteral("SELECT * FROM \"999\" WHERE cabinet_no = ? AND slot_no = ?"),
                            {cabinet.toLongLong(), slot.toLongLong()});
    if (map->recordCount() == 0)
        return {};
    map->moveFirst();
    const QVariant card = map->value(QStringLiteral("card_id"));
    if (card.isNull() || (StoredNumber(card) != 56 && StoredNumber(card) != 57))
        return {};
    return QStringLiteral("V") + QString::number((version.toLongLong() >> 4) & 0x0F);
}

void Write8311(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"8311\" ORDER BY cabinet_no, slot_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)) || IsUnset(rs->value(1)))
            continue;
        f.line(QStringLiteral("(") + f.lang(227) + NumberPlusOne(rs->value(0)) + QStringLiteral(" - ") + f.lang(228)
               + NumberPlusOne(rs->value(1)) + QStringLiteral(")"));
        const QString version = CardVersion(f, rs->value(0), rs->value(1), rs->value(15));
        f.line(Blanks(1) + Entry(f, 2, 11, DottedAddress(*rs, 2), 22) + Entry(f, 3, 11, DottedAddress(*rs, 6), 22));
        f.line(Blanks(1) + Entry(f, 4, 11, DottedAddress(*rs, 10), 22) + Entry(f, 5, 11, Num(rs->value(14)), 0));
        f.line(Blanks(1) + Entry(f, 6, 11, version, 22) + Entry(f, 7, 11, CodeText(f, rs->value(16), 0, 0), 0));
        f.line(Blanks(1) + Entry(f, 8, 11, CodeText(f, rs->value(17), 10, 10), 22)
               + Entry(f, 9, 11, DottedAddress(*rs, 18), 0));
    }
}

void Write8321(Frame &f)
{
    for (int d = 0; d <= 1; ++d) {
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"8321\" WHERE in_out = ? ORDER BY table_no"), {d});
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            if (IsUnset(rs->value(0)))
                continue;
            f.line(QStringLiteral("(") + f.label(301) + QStringLiteral(" : ")
                   + (d == 0 ? QStringLiteral("Out  , ") : QStringLiteral("In  , ")) + f.label(0)
                   + QStringLiteral(" : ") + NumberText(rs->value(0), 1) + QStringLiteral(")"));
            const QString values[8] = {
                Trimmed(rs->value(2)), Trimmed(rs->value(3)), Num(rs->value(4)), Num(rs->value(5)),
                Num(rs->value(6)),     Num(rs->value(7)),     Num(rs->value(8)), CodeText(f, rs->value(9), 0, 0),
            };
            for (int k = 0; k < 8; k += 2)
                f.line(Blanks(1) + Entry(f, k + 1, 11, values[k], 15) + Entry(f, k + 2, 11, values[k + 1], 15));
            f.line(Blanks(1));
        }
    }
}

// One line per (label, value): the label padded to `width` and ": ".
void LabelledLines(Frame &f, int width, const QVector<std::pair<int, QString>> &lines)
{
    for (const auto &[label, value] : lines)
        f.line(padLeft(f.label(label), width) + QStringLiteral(": ") + value);
}

void Write8341(Frame &f)
{
    f.rows.moveFirst();
    auto code = [&](int p, int offset, int dflt) { return CodeText(f, f.at(p), offset, dflt); };
    auto wide = [&](int h) { return QString::number(TwoByteNumber(f.at(h), f.at(h + 1))); };
    const QVariant f19 = f.at(19);
    LabelledLines(f, 22,
                  {{2, Trimmed(f.at(0))},
                   {3, code(1, 0, 0)},
                   {4, code(2, 5, 6)},
                   {5, code(3, 10, 12)},
                   {6, code(4, 20, 20)},
                   {7, code(5, 0, 0)},
                   {8, code(6, 0, 0)},
                   {9, Trimmed(f.at(7))},
                   {10, code(8, 35, 35)},
                   {11, Num(f.at(9))},
                   {12, code(10, 40, 40)},
                   {13, code(11, 30, 30)},
                   {14, code(12, 20, 20)},
                   {15, code(13, 30, 30)},
                   {16, wide(14)},
                   {17, wide(16)},
                   {18, Num(f.at(18))},
                   {19, IsUnset(f19) ? QString() : NumberText(f19, 1)},
                   {20, code(20, 45, 45)}});
}

void Write8351(Frame &f)
{
    f.rows.moveFirst();
    auto code = [&](int p, int offset, int dflt) { return CodeText(f, f.at(p), offset, dflt); };
    LabelledLines(f, 23,
                  {{2, code(0, 0, 2)},
                   {3, code(1, 10, 10)},
                   {4, code(2, 10, 10)},
                   {5, code(3, 10, 10)},
                   {6, code(4, 10, 10)},
                   {7, Num(f.at(5))},
                   {8, Num(f.at(6))},
                   {9, Num(f.at(7))},
                   {11, Num(f.at(9))},
                   {12, Num(f.at(10))},
                   {13, Num(f.at(11))},
                   {18, code(16, 10, 10)},
                   {19, Num(f.at(17))},
                   {20, code(18, 0, 2)},
                   {21, code(19, 30, 31)}});
}

void Write8361(Frame &f)
{
    f.rows.moveFirst();
    auto code = [&](int p, int offset, int dflt) { return CodeText(f, f.at(p), offset, dflt); };
    const QVector<std::pair<int, QString>> lines = {
        {2, code(0, 0, 0)},       {5, code(3, 0, 0)},        {6, DottedAddress(f.rows, 4)},
        {7, Trimmed(f.at(8))},    {8, DottedAddress(f.rows, 9)}, {9, Trimmed(f.at(13))},
        {10, Trimmed(f.at(14))},  {11, Num(f.at(15))},       {12, code(16, 15, 15)},
        {13, code(17, 20, 20)},   {15, code(19, 30, 30)},    {16, Num(f.at(20))},
        {17, code(21, 30, 30)},
    };
    for (const auto &[label, value] : lines)
        f.line(padLeft(Blanks(1) + f.label(label), 26) + QStringLiteral(": ") + value);
}

} // namespace

void WriteDataOfMmc_8311(Frame &f)
{
    switch (f.mmc) {
    case 8311: Write8311(f); break;
    case 8321: Write8321(f); break;
    case 8341: Write8341(f); break;
    case 8351: Write8351(f); break;
    case 8361: Write8361(f); break;
    default: break;
    }
}

} // namespace dravin::dump
