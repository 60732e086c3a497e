// Dump of programs 610-699.
#include "dump/layouts.h"

namespace dravin::dump {

namespace {

const QString kSep = QStringLiteral(" : ");

// 610: per tenant all 50 entries, found or not.
void Write610(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        f.line(QStringLiteral("(") + f.lang(8000) + QString::number(t + 1) + QStringLiteral(")"));
        for (int k = 1; k <= 50; ++k) {
            QString first = Blanks(4);
            QString second;
            if (f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("entry_no"), k - 1}})) {
                first = Trimmed(FieldAt(f, 2));
                second = NumberOr(FieldAt(f, 3));
            }
            const QString start = QStringLiteral("(") + f.lang(8003) + kSep + TwoDigits(k) + QStringLiteral(") ")
                                  + f.label(1) + kSep + first;
            f.line(padLeft(start, 35) + f.label(2) + kSep + second);
        }
    }
}

// 615: five groups of 240 members, five a line.  Each member's row is looked
// up on its own, so members stored in later rows show even when the group's
// first row is missing.
void Write615(Frame &f)
{
    for (int g = 0; g < 5; ++g) {
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM 615 WHERE group_no = ?"), {g});
        const QString code = rs->findFirst(QStringLiteral("seq_no = 0")) ? f.code(FieldAt(*rs, 2)) : f.item(0);
        f.line(QStringLiteral("(") + f.lang(8257) + kSep + f.label(g + 1) + QStringLiteral(") ") + f.label(0)
               + QStringLiteral(" ") + f.label(6) + kSep + code);
        QString line = f.lang(8004) + kSep;
        int rowSeq = -1;
        bool rowFound = false;
        for (int n = 1; n <= 240; ++n) {
            const int seq = (n - 1) / 32;
            if (seq != rowSeq) {
                rowSeq = seq;
                rowFound = rs->findFirst(QStringLiteral("seq_no = ?"), {seq});
            }
            const QString st = rowFound ? f.portField(FieldAt(*rs, 4 + (n - 1) % 32)) : QString();
            const QString number = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            line += padLeft(number + QStringLiteral("(") + (st.isEmpty() ? f.none() : padLeft(st, 4))
                                + QStringLiteral(")"),
                            13);
            if (n % 5 == 0) {
                f.line(line);
                line = Blanks(9);
            }
        }
    }
}

} // namespace

void WriteDataOfMmc_610(Frame &f)
{
    switch (f.mmc) {
    case 610:
        Write610(f);
        break;
    case 611:
    case 612:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(FieldAt(f, 1)), 18), 3); });
        f.endEntries();
        break;
    case 614:
        f.eachStationRow([&](const QString &st) {
            const QVariant v = FieldAt(f, 1);
            if (!IsNoPort(v))
                f.entry(f.prefix(st) + padLeft(NumberText(v, 1), 7), 5);
        });
        f.endEntries();
        break;
    case 616:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.portField(FieldAt(f, 1)), 8), 5); });
        f.endEntries();
        break;
    case 615:
        Write615(f);
        break;
    default:
        // 613 and 617-699 have no lines.
        break;
    }
}

} // namespace dravin::dump
