// Dump of programs 740-749.
#include "dump/dump7xx.h"

namespace dravin::dump {

using namespace x7;

namespace {

void Write741(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, 741, t, QStringLiteral("port_no"));
        if (rs->recordCount() == 0) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        // The count starts again for each tenant.
        EntryLine entries(f, 6);
        for (; !rs->eof(); rs->moveNext()) {
            const QString st = f.portField(rs->value(0), t);
            if (!st.isEmpty())
                entries.add(f.prefix(st) + padLeft(f.code(rs->value(2)), 5));
        }
        entries.end();
    }
}

void Write743(Frame &f)
{
    f.eachStationRow([&](const QString &st) {
        QString line = f.prefix(st);
        for (int k = 2; k <= 3; ++k)
            line += padLeft(f.label(k) + QStringLiteral(": ") + f.portField(f.at(k - 1)), 20);
        f.line(line + f.label(4) + QStringLiteral(": ") + f.code(f.at(3)));
    });
}

void Write744(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        if (!f.rows.findFirst(QStringLiteral("tenant_no = ?"), {t})) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        QString line;
        for (int k = 1; k <= 6; ++k)
            line += QStringLiteral("(%1) ").arg(k) + padLeft(f.code(f.at(k)), 8);
        f.line(line);
    }
}

void Write747(Frame &f)
{
    QString line = f.label(0) + QStringLiteral(" : ");
    for (int t = 0; t <= 1; ++t) {
        line += f.lang(8000) + QString::number(t + 1) + QStringLiteral("(");
        if (f.rows.findFirst(QStringLiteral("tenant_no = ?"), {t}))
            line += IsUnset(f.at(1)) ? Blanks(2) : Number(f.at(1));
        line += QStringLiteral(")");
        if (t == 0)
            line += Blanks(5);
    }
    f.line(line);
}

} // namespace

void WriteDataOfMmc_740(Frame &f)
{
    switch (f.mmc) {
    case 741: Write741(f); break;
    case 743: Write743(f); break;
    case 744: Write744(f); break;
    case 745: {
        // One line without its own line end: the block's closing line ends
        // end it.
        f.rows.moveFirst();
        const QVariant port = f.at(0);
        f.text(f.label(0) + QStringLiteral(" : ") + (NoKey(port) ? f.none() : f.portField(port)));
        break;
    }
    case 747: Write747(f); break;
    case 748: {
        EntryLine entries(f, 6);
        f.eachStationRow([&](const QString &st) { entries.add(f.prefix(st) + padLeft(Number(f.at(1)), 5)); });
        entries.end();
        break;
    }
    case 749: {
        EntryLine entries(f, 4);
        f.eachStationRow([&](const QString &st) { entries.add(f.prefix(st) + padLeft(f.code(f.at(1)), 9)); });
        entries.end();
        break;
    }
    default:
        // 740, 742 and 746 have no lines.
        break;
    }
}

} // namespace dravin::dump
