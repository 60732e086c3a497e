// Dump of programs 750-799.
#include "dump/dump7xx.h"

#include "core/state.h"


namespace dravin::dump {

using namespace x7;

namespace {

void Write750(Frame &f)
{
    QString line;
    for (int c = 0; c <= 1; ++c) {
        line += f.label(c + 2) + QStringLiteral(" ") + f.label(1) + QStringLiteral(": ");
        const QString value = Trimmed(f.at(c));
        if (!value.isEmpty())
            line += value + Blanks(5);
    }
    f.line(line);
}

void Write755(Frame &f)
{
    const int kind = app::state().SystemKind;
    const int blocks = kind >= 9 && kind <= 16 ? 1 : 3;
    const QString flags = Trimmed(f.at(0));
    for (int b = 1; b <= blocks; ++b) {
        f.line(QStringLiteral("(") + f.label(0) + QStringLiteral(" ") + QString::number(b) + QStringLiteral(" )"));
        auto piece = [&](int i) {
            const int at = (b - 1) * 8 + i - 1;
            const QString mark = at < flags.size() && flags[at] == u'1' ? f.lang(kTextOn) : f.none();
            return padLeft(padLeft(QString::number(i) + QStringLiteral("(") + mark, 6) + QStringLiteral(")"), 10);
        };
        QString first = f.label(1) + QStringLiteral(": ");
        QString second = Blanks(12);
        for (int i = 1; i <= 4; ++i) {
            first += piece(i);
            second += piece(i + 4);
        }
        f.line(first);
        f.line(second);
    }
}

void Write757(Frame &f)
{
    QString line;
    for (int k = 1; k <= 10; ++k) {
        line += f.label(0) + QString::number(k) + QStringLiteral("(") + padLeft(f.code(f.at(k - 1)), 3)
                + QStringLiteral(")") + Blanks(2);
        if (k % 5 == 0) {
            f.line(line);
            line.clear();
        }
    }
}

// Hundredths as sign, whole part, "." and two digits: 1205 is 12.05, 5 is
// 0.05, -150 is -1.50.
QString Hundredths(const QVariant &value)
{
    const qint64 v = value.toLongLong();
    // The size of the number in unsigned 64 bits, which hold the smallest too.
    const quint64 a = v < 0 ? 0 - quint64(v) : quint64(v);
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QStringLiteral(".")
           + TwoDigits(qint64(a % 100));
}

template <typename Body>
void EachTenant(Frame &f, Body body)
{
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, f.mmc, t, QStringLiteral("entry_no"));
        if (rs->recordCount() == 0) {
            f.line(ClosedHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(ClosedHeading(f, t));
        body(*rs);
    }
}

void Write760(Frame &f)
{
    EachTenant(f, [&](db::Recordset &rs) {
        for (; !rs.eof(); rs.moveNext()) {
            if (NoKey(rs.value(2)))
                continue;
            f.line(QStringLiteral("(") + f.label(0) + QStringLiteral(": ") + padLeft(NumberText(rs.value(2)), 5)
                   + padLeft(f.label(1) + QStringLiteral(": ") + Trimmed(rs.value(3)), 21) + QStringLiteral(")"));
            QString codes = QStringLiteral(" ") + f.label(2) + QStringLiteral(" : ");
            for (int j = 1; j <= 8; ++j)
                codes += padLeft(QString::number(j) + QStringLiteral("(") + f.code(rs.value(j + 3)), 5)
                         + QStringLiteral(")") + Blanks(2);
            f.line(codes);
        }
    });
}

void Write761(Frame &f)
{
    EachTenant(f, [&](db::Recordset &rs) {
        for (int n = 1; n <= 8; ++n) {
            const QString start = f.label(0) + QString::number(n) + QStringLiteral(": ");
            if (!rs.findFirst(QStringLiteral("entry_no = ?"), {n - 1})) {
                f.line(start + f.lang(2247));
                continue;
            }
            const QVariant amount = rs.value(3);
            f.line(start
                   + padLeft(padLeft(f.label(3) + QStringLiteral("(") + Trimmed(rs.value(4)), 19) + QStringLiteral(")"), 22)
                   + padLeft(padLeft(f.label(1) + QStringLiteral("(") + f.code(rs.value(1)), 20) + QStringLiteral(")"), 23)
                   + f.label(2) + QStringLiteral("(")
                   + (NoKey(amount) ? QStringLiteral("00.00") : Hundredths(amount)) + QStringLiteral(")"));
        }
    });
}

void Write762(Frame &f)
{
    QString line;
    for (int e = 0; e <= 6; ++e) {
        line += f.label(4 + 2 * e);
        const bool found = f.rows.findFirst(QStringLiteral("entry_no = ?"), {e});
        const QString value = found && !NoKey(f.at(2)) ? NumberText(f.at(2)) : QString();
        line += QStringLiteral("(") + padRight(value, 3) + QStringLiteral(")") + Blanks(2);
    }
    f.line(line);
}

} // namespace

void WriteDataOfMmc_750(Frame &f)
{
    f.rows.moveFirst();
    switch (f.mmc) {
    case 750: Write750(f); break;
    case 755: Write755(f); break;
    case 756: f.line(f.label(0) + QStringLiteral(" : ") + f.code(f.at(0))); break;
    case 757: Write757(f); break;
    case 760: Write760(f); break;
    case 761: Write761(f); break;
    case 762: Write762(f); break;
    default:
        // 751-754, 758, 759 and 763-799 have no lines.
        break;
    }
}

} // namespace dravin::dump
