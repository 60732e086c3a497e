// Dump of programs 840-849 and the sub-program 8480.
#include "dump/dump8xx.h"

#include "core/language.h"
#include "core/state.h"

namespace dravin::dump {

namespace {

void Write840(Frame &f)
{
    // A port without a station number in the map writes no line.
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"840\" ORDER BY port_no"));
    f.eachStationRow(*rs, [&](const QString &station) {
        f.line(f.prefix(station));
        const QString values[7] = {
            DottedAddress(*rs, 1),
            HexBytes(*rs, 5, 6),
            Trimmed(rs->value(11)),
            Trimmed(rs->value(12)),
            CodeText(f, rs->value(13), 0, 0),
            CodeText(f, rs->value(14), 10, 10),
            CodeText(f, rs->value(15), 20, 21),
        };
        EntryList list(f, 2, Blanks(7));
        for (int k = 0; k < 7; ++k)
            list.add(padLeft(f.label(k + 2), 12) + QStringLiteral(": ") + padLeft(values[k], 20));
        list.flush();
    });
}

// "V3.05": a version kept as major * 100 + minor.
QString Version(const QVariant &v)
{
    if (IsUnset(v))
        return {};
    const qint64 n = v.toLongLong();
    const qint64 minor = n % 100;
    return QStringLiteral("V") + QString::number(n / 100) + (minor >= 0 && minor <= 9 ? QStringLiteral(".0")
                                                                                       : QStringLiteral("."))
           + QString::number(minor);
}

void Write841(Frame &f)
{
    f.rows.moveFirst();
    auto line = [&](int label, const QString &value) {
        f.line(padLeft(Blanks(1) + f.label(label), 26) + QStringLiteral(": ") + value);
    };
    for (int i = 2; i <= 6; ++i)
        line(i, Version(f.at(i - 2)));
    line(12, DottedAddress(f.rows, 10));
    line(13, CodeText(f, f.at(14), 0, 0));
    line(14, Num(f.at(15)));
    line(15, Trimmed(f.at(16)));
    line(16, Trimmed(f.at(17)));
    line(17, CodeText(f, f.at(18), 0, 0));
    line(18, CodeText(f, f.at(19), 0, 0));
}

// Characters whose codes the fields hold, Null fields left out.
QString Characters(const db::Recordset &rows, int first, int last)
{
    QString text;
    for (int p = first; p <= last; ++p) {
        const QVariant v = rows.value(p);
        const std::optional<char16_t> ch = StoredNumber(v).to<char16_t>();
        if (!v.isNull() && ch && *ch > 0)
            text += QChar(*ch);
    }
    return text;
}

// The labels and item texts of a sub-sheet of 845.
struct SubSheetTexts {
    SubSheetTexts(Frame &f, int16_t mmc)
    {
        const QString table = db::Database::quoteName(app::state().ItemTable);
        items = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(table), {mmc});
        labels = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {mmc});
    }
    QString label(int16_t id) { return app::GetHeaderLabel(*labels, id); }
    // A number no text id can be has no text.
    QString item(StoredNumber id)
    {
        const std::optional<int16_t> n = id.to<int16_t>();
        return n ? app::GetItemText(*items, *n) : QString();
    }
    std::unique_ptr<db::Recordset> items;
    std::unique_ptr<db::Recordset> labels;
};

void Write845(Frame &f)
{
    auto line = [&](SubSheetTexts &t, int label, const QString &value) {
        f.line(padLeft(Blanks(1) + t.label(label), 23) + QStringLiteral(": ") + value);
    };
    const QString yoz = QStringLiteral("yoz_no");
    {
        SubSheetTexts t(f, 8450);
        const QString header = QStringLiteral("( JUQ ) ");
        if (!f.findRow(yoz, 0)) {
            f.line(header + f.lang(2247));
        } else {
            f.line(header);
            line(t, 2, Characters(f.rows, 2, 7));
            line(t, 3, Characters(f.rows, 8, 12));
            line(t, 6, DottedAddress(f.rows, 30));
            line(t, 7, DottedAddress(f.rows, 34));
            line(t, 8, DottedAddress(f.rows, 52));
            for (int i = 10; i <= 13; ++i) {
                const QVariant v = f.at(i + 38);
                line(t, i, t.item(IsUnset(v) ? 20 : StoredNumber(v) + 20));
            }
        }
    }
    SubSheetTexts t(f, 8451);
    for (int k = 1; k <= 8; ++k) {
        const QString header = QStringLiteral("( YOZ%1 ) ").arg(k);
        if (!f.findRow(yoz, k)) {
            f.line(header + f.lang(2247));
            continue;
        }
        f.line(header);
        line(t, 2, DottedAddress(f.rows, 2));
        line(t, 3, DottedAddress(f.rows, 6));
        line(t, 4, DottedAddress(f.rows, 10));
        line(t, 5, HexBytes(f.rows, 14, 6));
        line(t, 6, Characters(f.rows, 20, 39));
        line(t, 7, Num(f.at(40)));
    }
}

void Write846(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"846\" ORDER BY port_no"));
    f.eachStationRow(*rs, [&](const QString &station) {
        f.line(f.prefix(station));
        // Four bytes, most significant first, as one unsigned number.
        quint32 number = 0;
        for (int p = 20; p <= 23; ++p)
            number = (number << 8) | static_cast<quint32>(rs->value(p).isNull() ? 0 : rs->value(p).toInt() & 0xFF);
        const QVariant f24 = rs->value(24);
        const std::pair<int, QString> entries[11] = {
            {2, CodeText(f, rs->value(1), 0, 0)},
            {3, CodeText(f, rs->value(2), 10, 10)},
            {4, Num(rs->value(3))},
            {5, Num(rs->value(4))},
            {7, Num(rs->value(6))},
            {8, DottedAddress(*rs, 7)},
            {9, HexBytes(*rs, 11, 6)},
            {10, Trimmed(rs->value(17))},
            {11, Trimmed(rs->value(18))},
            {13, QString::number(number)},
            {14, IsUnset(f24) ? f.none() : f.itemOf(f24, 20)},
        };
        EntryList list(f, 2, Blanks(7));
        for (const auto &[label, value] : entries)
            list.add(padLeft(f.label(label), 11) + QStringLiteral(": ") + padLeft(value, 20));
        list.flush();
    });
}

// "(  1) ": an entry number counted from 1, right-aligned in 3.
QString Numbered(const QVariant &index)
{
    return bracketed(NumberText(index, 1), 3) + QStringLiteral(" ");
}

void Write848(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"848\" ORDER BY \"index\""));
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (IsUnset(rs->value(0)))
            continue;
        f.line(Numbered(rs->value(0)) + f.label(1) + QStringLiteral(": ") + padLeft(CodeText(f, rs->value(1), 0, 0), 7)
               + f.label(2) + QStringLiteral(": ") + DottedAddress(*rs, 2));
    }
}

void Write8480(Frame &f)
{
    for (int item = 0; item <= 1; ++item) {
        if (item == 1)
            f.line(QString());
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM \"8480\" WHERE item = ? ORDER BY \"index\""), {item});
        const QString title = QStringLiteral("( ") + f.label(2 + item) + QStringLiteral(" )");
        if (rs->recordCount() == 0) {
            f.line(title + f.lang(2247));
            continue;
        }
        f.line(title);
        EntryList list(f, item == 0 ? 2 : 3);
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            if (IsUnset(rs->value(1)))
                continue;
            if (item == 0)
                list.add(Numbered(rs->value(1)) + f.label(1) + QStringLiteral(": ")
                         + padLeft(CodeText(f, rs->value(2), 0, 0), 5) + padLeft(DottedAddress(*rs, 4), 20));
            else
                list.add(Numbered(rs->value(1)) + padLeft(HexBytes(*rs, 4, 6), 20));
        }
        list.flush();
    }
}

} // namespace

void WriteDataOfMmc_840(Frame &f)
{
    switch (f.mmc) {
    case 840: Write840(f); break;
    case 841: Write841(f); break;
    case 845: Write845(f); break;
    case 846: Write846(f); break;
    case 848: Write848(f); break;
    case 8480: Write8480(f); break;
    default:
        // 842, 843, 844, 847 and 849 have no lines.
        break;
    }
}

} // namespace dravin::dump
