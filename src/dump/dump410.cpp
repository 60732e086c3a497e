// Dump of programs 410-419.
#include "dump/layouts.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

// 411's second value: its item text lies 10 on when the first field is 0,
// else 20 on; unset, it is code 4 in country 1 and nothing elsewhere.
QString Second411(Frame &f)
{
    const QVariant first = FieldAt(f, 1);
    const QVariant second = FieldAt(f, 2);
    if (IsUnset(second))
        return app::state().CountryCode == 1 ? f.item(4) : QString();
    const bool zero = !first.isNull() && StoredNumber(first) == 0;
    return f.itemOf(second, zero ? 10 : 20);
}

} // namespace

void WriteDataOfMmc_410(Frame &f)
{
    const QString sep = QStringLiteral(" : ");
    switch (f.mmc) {
    case 410: {
        const int pieces = SmallSystem() ? 2 : 6;
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st);
            for (int k = 1; k <= pieces; ++k)
                line += padLeft(QStringLiteral("(%1) ").arg(k) + f.code(FieldAt(f, k)), 10);
            f.line(line);
        });
        break;
    }
    case 411:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + padLeft(f.label(2) + sep + f.code(FieldAt(f, 1), 0, 4), 30) + f.label(3) + sep
                   + Second411(f));
        });
        break;
    case 412:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(FieldAt(f, 1)), 11), 4); });
        f.endEntries();
        break;
    case 413:
        f.eachStationRow([&](const QString &st) {
            auto entry = [&](int k) {
                const QString caption = padLeft(f.label(k + 1) + QStringLiteral("_") + f.label(k + 7), k % 2 ? 15 : 10);
                return padLeft(caption + sep + f.code(FieldAt(f, k)), 35);
            };
            f.line(f.prefix(st) + entry(1) + entry(2));
            f.line(Blanks(7) + entry(3) + entry(4));
        });
        break;
    case 414:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(FieldAt(f, 1)), 8), 5); });
        f.endEntries();
        break;
    case 415:
        f.eachStationRow([&](const QString &st) { f.entry(f.prefix(st) + padLeft(f.code(FieldAt(f, 1)), 5), 6); });
        f.endEntries();
        break;
    case 416:
        f.eachStationRow([&](const QString &st) {
            f.line(f.prefix(st) + padLeft(f.label(2) + sep + f.code(FieldAt(f, 1)), 42) + f.label(3) + sep
                   + NumberOr(FieldAt(f, 2), QStringLiteral("0")));
        });
        break;
    case 418:
    case 419:
        f.eachStationRow([&](const QString &st) {
            const QString value = f.label(2) + QStringLiteral(": ") + f.code(FieldAt(f, 1)) + Blanks(2) + f.label(3)
                                  + QStringLiteral(": ") + f.code(FieldAt(f, 2));
            f.entry(f.prefix(st) + padLeft(value, 32), 2);
        });
        f.endEntries();
        break;
    default:
        // 417 has no lines.
        break;
    }
}

} // namespace dravin::dump
