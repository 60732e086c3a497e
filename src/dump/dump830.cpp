// Dump of programs 830-839 and the sub-program 8301.
#include "dump/dump8xx.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

QString Labels(Frame &f, int a, int b)
{
    return f.label(a) + QStringLiteral(" ") + f.label(b);
}

// " label<pad>: value" with the label and its blank padded to `width`.
void Labelled(Frame &f, const QString &label, int width, const QString &value)
{
    f.line(padLeft(Blanks(1) + label, width) + QStringLiteral(": ") + value);
}

void Write830(Frame &f)
{
    f.rows.moveFirst();
    for (int k = 0; k < 3; ++k) {
        const QString address = DottedAddress(f.rows, 4 * k);
        Labelled(f, f.label(5 + k), 14, address.isEmpty() ? QStringLiteral("0.0.0.0") : address);
    }
}

void Write8301(Frame &f)
{
    f.rows.moveFirst();
    for (int k = 0; k < 3; ++k)
        Labelled(f, f.label(2 + k), 14, DottedAddress(f.rows, 4 * k));
    Labelled(f, f.label(5), 14, CodeText(f, f.at(17), 0, 0));
    Labelled(f, f.label(6), 14, DottedAddress(f.rows, 18));
}

// "(Cabinet1 - Slot4)": the heading of a card's lines.
QString CardHeading(Frame &f, const db::Recordset &rs)
{
    return QStringLiteral("(") + f.lang(227) + NumberPlusOne(rs.value(0)) + QStringLiteral(" - ") + f.lang(228)
           + NumberPlusOne(rs.value(1)) + QStringLiteral(")");
}

void Write831(Frame &f)
{
    const QString sep = QStringLiteral(": ");
    auto &rs = f.rows;
    for (int i = 0; i < rs.recordCount(); ++i) {
        rs.moveTo(i);
        if (IsUnset(rs.value(0)) || IsUnset(rs.value(1)))
            continue;
        f.line(CardHeading(f, rs));
        f.line(Blanks(1) + padLeft(Labels(f, 4, 5), 12) + sep + padLeft(DottedAddress(rs, 2), 22)
               + padLeft(Labels(f, 12, 13), 12) + sep + padLeft(DottedAddress(rs, 6), 22));
        f.line(Blanks(1) + padLeft(f.label(20), 12) + sep + padLeft(DottedAddress(rs, 10), 22)
               + padLeft(Labels(f, 28, 29), 12) + sep + Num(rs.value(14)));
        f.line(Blanks(1) + padLeft(Labels(f, 30, 31), 12) + sep + padLeft(Num(rs.value(15)), 22)
               + padLeft(Labels(f, 32, 33), 12) + sep + Num(rs.value(31)));
        const QString version = IsUnset(rs.value(30)) ? QString() : QStringLiteral("V") + rs.value(30).toString();
        f.line(Blanks(1) + padLeft(Labels(f, 34, 35), 12) + sep + padLeft(CodeText(f, rs.value(32), 0, 0), 22)
               + padLeft(Labels(f, 36, 37), 12) + sep + version);
    }
}

void Write832(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"832\" ORDER BY table_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)))
            continue;
        f.line(QStringLiteral("(") + f.label(0) + QStringLiteral(" : ") + NumberText(rs->value(0), 1)
               + QStringLiteral(")"));
        auto value = [&](int p) {
            if (p == 2 || p == 5)
                return Trimmed(rs->value(p));
            if (p == 9)
                return CodeText(f, rs->value(p), 0, 0);
            return Num(rs->value(p));
        };
        for (int p = 2; p <= 8; p += 2)
            f.line(Blanks(1) + padLeft(f.label(p), 11) + QStringLiteral(": ") + padLeft(value(p), 15)
                   + padLeft(f.label(p + 1), 11) + QStringLiteral(": ") + padLeft(value(p + 1), 15));
        f.line(Blanks(1));
    }
}

void Write833(Frame &f)
{
    const int kind = app::state().SystemKind;
    const int lastTable = kind >= 30 && kind <= 37 ? 62 : 30;
    for (int t = 0; t <= lastTable; ++t) {
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"833\" WHERE table_no = ? ORDER BY entry_no"), {t});
        if (rs->recordCount() == 0)
            continue;
        f.line(QStringLiteral("(") + f.label(301) + QStringLiteral(" : ") + QString::number(t) + QStringLiteral(")"));
        QString buffer = Blanks(1);
        int count = 1;
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            if (IsUnset(rs->value(1)))
                continue;
            buffer += padLeft(bracketed(rs->value(1).toString(), 2) + QStringLiteral(" ") + DottedAddress(*rs, 2), 24);
            if (count++ % 3 == 0) {
                f.line(buffer);
                buffer = Blanks(1);
            }
        }
        // A table whose entries filled their last line ends with a blank line.
        f.line(buffer);
    }
}

void Write834(Frame &f)
{
    f.rows.moveFirst();
    auto code = [&](int p, int offset, int dflt) { return CodeText(f, f.at(p), offset, dflt); };
    // Entry 22: the tenant-1 station of the port in field 24, as the map holds it.
    const QString station = MapStation(f, f.at(24)).trimmed();
    const QString values[22] = {
        code(0, 0, 0),    code(1, 2, 2),    Trimmed(f.at(2)), code(3, 4, 5),    code(4, 6, 7),
        code(5, 9, 9),    code(6, 11, 13),  code(7, 15, 15),  code(8, 2, 2),    Trimmed(f.at(9)),
        DottedAddress(f.rows, 10),          Num16(f.at(14)),  Num16(f.at(15)),  Num16(f.at(16)),
        Num16(f.at(17)),  code(18, 20, 20), code(19, 25, 25), Num16(f.at(20)),  code(21, 30, 30),
        code(22, 30, 30), code(23, 20, 20), station,
    };
    for (int e = 0; e < 22; e += 2) {
        // The value ending the sixth line is not padded.
        const QString second = e + 1 == 11 ? values[e + 1] : padLeft(values[e + 1], 19);
        f.line(padLeft(f.label(e + 2), 15) + QStringLiteral(": ") + padLeft(values[e], 19)
               + padLeft(f.label(e + 3), 15) + QStringLiteral(": ") + second);
    }
}

void Write835(Frame &f)
{
    f.rows.moveFirst();
    for (int i = 0; i <= 17; ++i) {
        if (i == 9)
            continue;
        QString value;
        if (i == 0)
            value = CodeText(f, f.at(0), 0, 2);
        else if (i <= 4 || i == 16 || i == 17)
            value = CodeText(f, f.at(i), 10, 10);
        else
            value = Num(f.at(i));
        f.line(padLeft(f.label(i + 2), 23) + QStringLiteral(": ") + value);
    }
}

void Write836(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"836\" ORDER BY cabinet_no, slot_no"));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)) || IsUnset(rs->value(1)))
            continue;
        f.line(CardHeading(f, *rs));
        Labelled(f, f.label(2), 12, CodeText(f, rs->value(2), 0, 0));
        Labelled(f, f.label(3), 12, CodeText(f, rs->value(3), 2, 2));
        Labelled(f, f.label(4), 12, DottedAddress(*rs, 4));
        for (int l = 5; l <= 7; ++l)
            Labelled(f, f.label(l), 12, Trimmed(rs->value(l + 3)));
        for (int l = 12; l <= 13; ++l)
            Labelled(f, f.label(l), 12, CodeText(f, rs->value(l + 8), 0, 0));
    }
}

// The first row of 837 for `item`, or no row: a missing row shows its
// labels with empty values.
std::unique_ptr<db::Recordset> Row837(Frame &f, int item)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"837\" WHERE item = ?"), {item});
    if (rs->recordCount() > 0)
        rs->moveFirst();
    return rs;
}

void Write837(Frame &f)
{
    auto rs = Row837(f, 0);
    const bool has = rs->recordCount() > 0;
    auto field = [&](int p) { return has && p < rs->fieldCount() ? rs->value(p) : QVariant(); };
    auto code = [&](int p, int offset) { return has ? CodeText(f, field(p), offset, offset) : QString(); };
    auto wide = [&](int h) {
        const int n = TwoByteNumber(field(h), field(h + 1));
        return n == 0 ? QString() : QString::number(n);
    };
    for (int i = 6; i <= 21; ++i) {
        if (i == 17 || i == 19)
            continue;
        QString value;
        switch (i) {
        case 6: value = code(19, 25); break;
        case 7:
            for (int p = 20; p <= 37; ++p) {
                const QVariant c = field(p);
                const std::optional<char16_t> ch = StoredNumber(c).to<char16_t>();
                if (!c.isNull() && !c.toString().trimmed().isEmpty() && ch && *ch > 0)
                    value += QChar(*ch);
            }
            break;
        case 8: value = wide(38); break;
        case 9: value = wide(40); break;
        case 10: value = Num(field(42)); break;
        case 11: value = Num(field(43)); break;
        case 12: value = Num(field(52)); break;
        case 18: value = wide(54); break;
        case 20: value = IsUnset(field(58)) ? QString() : NumberText(field(58), 1); break;
        case 21: value = code(59, 30); break;
        default: value = wide(2 * i + 18); break;
        }
        Labelled(f, f.label(i), 26, value);
    }
    rs = Row837(f, 2);
    const bool has2 = rs->recordCount() > 0;
    Labelled(f, f.label(22), 26, has2 ? CodeText(f, rs->value(2), 35, 35) : QString());
    Labelled(f, f.label(24), 26, has2 ? DottedAddress(*rs, 4) : QString());
}

} // namespace

void WriteDataOfMmc_830(Frame &f)
{
    switch (f.mmc) {
    case 830: Write830(f); break;
    case 8301: Write8301(f); break;
    case 831: Write831(f); break;
    case 832: Write832(f); break;
    case 833: Write833(f); break;
    case 834: Write834(f); break;
    case 835: Write835(f); break;
    case 836: Write836(f); break;
    case 837: Write837(f); break;
    default:
        // 838 and 839 have no lines.
        break;
    }
}

} // namespace dravin::dump
