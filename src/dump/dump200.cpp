// Dump of programs 200-209 and the sub-program 2021.
#include "dump/frame.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

bool SmallSystem()
{
    const int kind = app::state().SystemKind;
    return kind == 17 || kind == 18;
}

} // namespace

QString TenantHeading(Frame &f, int tenant)
{
    return QStringLiteral("(") + f.lang(8000) + QString::number(tenant + 1) + QStringLiteral(") ");
}

void WriteDataOfMmc_200(Frame &f)
{
    const QString tenantNo = QStringLiteral("tenant_no");
    switch (f.mmc) {
    case 202:
    case 2021: {
        const int n = SmallSystem() ? 2 : 7;
        for (int t = 0; t < 2; ++t) {
            if (!f.findRow(tenantNo, t)) {
                f.line(TenantHeading(f, t) + f.lang(2247));
                continue;
            }
            QString line = TenantHeading(f, t);
            for (int m = 1; m <= n; ++m) {
                line += padLeft(padLeft(f.label(m + 1), 12) + QStringLiteral(" : ") + Trimmed(f.at(m)), 35);
                if (m % 2 == 0 || m == n) {
                    f.line(line);
                    line = Blanks(10);
                }
            }
        }
        break;
    }
    case 203: {
        QString line;
        for (int t = 0; t < 2; ++t) {
            QString value;
            if (f.findRow(tenantNo, t))
                value = f.portField(f.at(0), t);
            line += TenantHeading(f, t) + padLeft(value.isEmpty() ? f.none() : value, 10);
        }
        f.line(line);
        break;
    }
    case 206: {
        QString line;
        for (int t = 0; t < 2; ++t) {
            const QString value = f.findRow(tenantNo, t) ? f.code(f.at(1)) : f.none();
            line += TenantHeading(f, t) + padLeft(value, 26);
        }
        f.line(line);
        break;
    }
    case 204:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(1)), 18), 3); });
        f.endEntries();
        break;
    case 205:
    case 209:
        f.eachStationRow([&](const QString &st) {
            QString port = f.portField(f.at(1));
            if (port.isEmpty())
                port = f.none();
            if (f.mmc == 205)
                f.entry(f.prefix(st) + padLeft(port, 8), 5);
            else
                f.entry(f.prefix(st) + padLeft(port, 8) + padLeft(f.label(3) + QStringLiteral(" : ") + f.code(f.at(2)), 18), 2);
        });
        f.endEntries();
        break;
    case 207:
    case 208: {
        const int position = f.mmc == 207 ? 1 : 2;
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(f.at(position)), 10), 4); });
        f.endEntries();
        break;
    }
    default:
        // 200 and 201 have no lines.
        break;
    }
}

} // namespace dravin::dump
