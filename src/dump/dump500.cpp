// Dump of programs 500-599.
#include "dump/layouts.h"

#include "core/state.h"

namespace dravin::dump {

namespace {

const QString kSep = QStringLiteral(" : ");
const QString kColon = QStringLiteral(": ");

QString Caption500(Frame &f, int t)
{
    return QStringLiteral("( ") + f.lang(8000) + QString::number(t + 1) + QStringLiteral(" ) ");
}

// "(" + label 300 + tenant number + ")": the tenant caption of 508, 513, 514.
QString LabelCaption(Frame &f, int t)
{
    return QStringLiteral("(") + f.label(300) + QString::number(t + 1) + QStringLiteral(")");
}

bool FindTenant(Frame &f, int t)
{
    return f.findRow(QStringLiteral("tenant_no"), t);
}

void Write500(Frame &f)
{
    const int n = SmallSystem() ? 5 : 9;
    for (int t = 0; t < 2; ++t) {
        if (!FindTenant(f, t)) {
            f.line(Caption500(f, t) + f.lang(2247));
            continue;
        }
        f.line(Caption500(f, t));
        for (int k = 1; k <= n; ++k)
            f.line(QStringLiteral(" ") + padLeft(f.label(k + 1), 16) + kColon + NumberOr(FieldAt(f, k)));
    }
}

// The item_info rows of a program that apply to the site, in their order.
QVector<std::pair<int, QString>> ApplicableItems(Frame &f, int mmc)
{
    QVector<std::pair<int, QString>> items;
    auto rs = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = ?"), {mmc});
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        if (ItemApplies(*rs))
            items.append({rs->value(1).toInt(), Trimmed(rs->value(2))});
    }
    return items;
}

// 501: per tenant the timers that apply, two a line; the count runs on over
// both tenants.  No applicable timer leaves the captions alone.
void Write501(Frame &f)
{
    const auto items = ApplicableItems(f, 501);
    int count = 1;
    for (int t = 0; t < 2; ++t) {
        f.line(Caption500(f, t));
        QString pending = QStringLiteral(" ");
        for (const auto &[id, name] : items) {
            QString value;
            if (f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("timer_no"), id}}))
                value = Number(FieldAt(f, 2));
            pending += padLeft(name, 28) + kColon + padLeft(value, 10);
            if (count % 2 == 0) {
                f.line(pending);
                pending = QStringLiteral(" ");
            }
            ++count;
        }
        if (pending.size() > 1)
            f.line(pending);
    }
}

void Write502(Frame &f)
{
    const int m = SmallSystem() ? 4 : 6;
    f.eachStationRow([&](const QString &st) {
        QString pending = f.prefix(st);
        for (int k = 2; k <= m; ++k) {
            const bool even = k % 2 == 0;
            QString entry = padLeft(f.label(k) + QStringLiteral(" ") + f.label(k + 7), even ? 28 : 23) + kColon
                            + Number(FieldAt(f, k - 1));
            if (even)
                entry = padLeft(entry, 37);
            pending += entry;
            if (!even) {
                f.line(pending);
                pending = Blanks(7);
            }
        }
        if (!pending.isEmpty())
            f.line(pending);
    });
}

void Write503(Frame &f)
{
    const bool small = SmallSystem();
    const bool country1 = app::state().CountryCode == 1;
    f.eachStationRow([&](const QString &st) {
        // 503 trims the station in its prefix; 502 shows it as stored.
        QString pending = f.prefix(st.trimmed());
        int count = 1;
        for (int k = 1; k <= 13; ++k) {
            if ((k == 9 && country1 && small) || (k == 11 && small))
                continue;
            const int a = 2 * k + 2;
            const int field = small && k >= 12 ? k - 1 : k;
            pending += padLeft(f.label(a) + QStringLiteral(" ") + f.label(a + 1), 21) + kColon
                       + padLeft(Number(FieldAt(f, field)), 10);
            if (count % 2 == 0) {
                f.line(pending);
                pending = Blanks(7);
            }
            ++count;
        }
        if (pending.size() > 7)
            f.line(pending);
    });
}

// 505: the exchange's date and time, one text without a line end.
void Write505(Frame &f)
{
    QStringList parts;
    const QVariant year = FieldAt(f, 0);
    parts << (IsUnset(year) ? Blanks(4) : NumberText(year, 2000));
    auto two = [&](int field) {
        const QVariant v = FieldAt(f, field);
        return IsUnset(v) ? Blanks(2) : TwoDigits(StoredNumber(v));
    };
    parts << two(1) << two(2);
    const QVariant weekday = FieldAt(f, 3);
    parts << (IsUnset(weekday) ? Blanks(3) : f.itemOf(weekday));
    parts << two(4) << two(5);
    f.text(parts.join(u'-'));
}

// 506 and 510: each tone or ring pattern that applies, with its cadences.
void WriteCadences(Frame &f)
{
    const bool tones = f.mmc == 506;
    const QString key = tones ? QStringLiteral("tone_no") : QStringLiteral("ring_no");
    const QString step = tones ? QStringLiteral(" (50 msec) : ") : QStringLiteral(" (100 msec) : ");
    const QString on = f.lang(8616) + Blanks(2);
    const QString off = f.lang(8617) + Blanks(1);
    for (const auto &[id, name] : ApplicableItems(f, f.mmc)) {
        const bool found = f.findRow(key, id);
        auto cadence = [&](int n) {
            if (!found)
                return QString();
            const QVariant v = FieldAt(f, n);
            return NumberOr(v);
        };
        auto pair = [&](const QString &which, int first, int second) -> QString {
            return padLeft(which + f.label(10) + step + cadence(first), 28) + which + f.label(11) + step
                   + cadence(second);
        };
        if (tones) {
            const QString kind = found ? f.code(FieldAt(f, 1)) : f.item(0);
            f.line(padLeft(name, 14) + kColon + f.label(2) + QStringLiteral("(") + kind + QStringLiteral(")"));
            f.line(Blanks(16) + pair(on, 2, 3));
            f.line(Blanks(16) + pair(off, 4, 5));
        } else {
            f.line(padLeft(name, 11) + kColon + pair(on, 1, 2));
            f.line(Blanks(13) + pair(off, 3, 4));
        }
    }
}

// 507: per tenant and weekday the time slots, three a line.
void Write507(Frame &f)
{
    const int last = SmallSystem() ? 5 : 25;
    for (int t = 0; t < 2; ++t) {
        f.line(QStringLiteral("(") + f.lang(8000) + QString::number(t + 1) + QStringLiteral(")"));
        for (int d = 0; d < 7; ++d) {
            QString line = f.label(75 + d) + kColon;
            if (!f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("week_no"), d}})) {
                f.line(line + f.lang(2247));
                continue;
            }
            for (int l = 2; l <= last; ++l) {
                if ((l - 2) % 4 == 0)
                    line += QString::number((l - 2) / 4 + 1) + QStringLiteral("(");
                const QVariant v = FieldAt(f, l);
                line += IsUnset(v) ? Blanks(2) : TwoDigits(StoredNumber(v));
                if (l % 2 == 0) {
                    line += QStringLiteral(":");
                } else if ((l - 1) % 4 == 0) {
                    line += QStringLiteral(")");
                    if (l == 13) {
                        // Slots 4 to 6 go on a line of their own.
                        f.line(line);
                        line = Blanks(5);
                    } else if (l != 25) {
                        line += Blanks(2);
                    }
                } else {
                    line += QStringLiteral("-");
                }
            }
            f.line(line);
        }
    }
}

void Write508(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        const QString caption = LabelCaption(f, t) + QStringLiteral(" ");
        if (!FindTenant(f, t)) {
            f.line(caption + f.lang(2247));
            continue;
        }
        const QVariant second = FieldAt(f, 2);
        f.line(caption + padLeft(f.label(0) + kSep + NumberOr(FieldAt(f, 1), QStringLiteral("100")), 25) + f.label(1)
               + kSep + (IsNoPort(second) ? QStringLiteral("100") : Number(second)));
    }
}

void Write511(Frame &f)
{
    QString line = padLeft(f.label(0) + kColon + f.code(FieldAt(f, 0)), 23);
    line += f.label(1) + QStringLiteral(" ") + f.label(4) + kColon + NumberOr(FieldAt(f, 1));
    line = padLeft(line, 50) + f.label(1) + QStringLiteral(" ") + f.label(5) + kColon + NumberOr(FieldAt(f, 2));
    f.line(line);
}

// 512: per tenant the holiday entries, six a line.
void Write512(Frame &f)
{
    const int kind = app::state().SystemKind;
    const int entries = (kind >= 5 && kind <= 8) || (kind >= 34 && kind <= 37) ? 60 : 20;
    for (int t = 0; t < 2; ++t) {
        QString caption = TenantHeading(f, t);
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM 512 WHERE tenant_no = ? ORDER BY entry_no"), {t});
        if (rs->recordCount() == 0) {
            f.line(caption + f.lang(2247));
            continue;
        }
        if (!SmallSystem()) {
            QString rest = f.none();
            if (rs->findFirst(QStringLiteral("entry_no = 200"))) {
                const QVariant v = FieldAt(*rs, 2);
                rest = v.isNull() ? QString() : NumberText(v, 1);
            }
            caption += f.label(301) + kSep + rest;
        }
        f.line(caption);
        QString pending;
        for (int k = 1; k <= entries; ++k) {
            QString entry = TwoDigits(k) + kColon;
            if (rs->findFirst(QStringLiteral("entry_no = ?"), {k - 1})) {
                const QVariant a = FieldAt(*rs, 2);
                const QVariant b = FieldAt(*rs, 3);
                if (!IsUnset(a) && !IsUnset(b))
                    entry += TwoDigits(StoredNumber(a)) + QStringLiteral("-") + TwoDigits(StoredNumber(b));
            }
            pending += padLeft(entry, 12);
            if (k % 6 == 0) {
                f.line(pending);
                pending.clear();
            }
        }
        if (!pending.isEmpty())
            f.line(pending);
    }
}

void Write513(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        if (!FindTenant(f, t)) {
            f.line(LabelCaption(f, t) + QStringLiteral(" ") + f.lang(2247));
            continue;
        }
        f.line(LabelCaption(f, t));
        QString line = Blanks(10);
        for (int i = 0; i < 3; ++i) {
            const QVariant a = FieldAt(f, 2 * i + 1);
            const QVariant b = FieldAt(f, 2 * i + 2);
            const QString time = IsUnset(a) && IsUnset(b)
                                     ? QString(QStringLiteral("(") + f.none() + QStringLiteral(")"))
                                     : QString(QStringLiteral("(") + ClockPiece(a) + QStringLiteral(":") + ClockPiece(b)
                                               + QStringLiteral(")"));
            line += padLeft(f.label(3 + i) + time, 20);
        }
        f.line(line);
    }
}

void Write514(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        if (!FindTenant(f, t)) {
            f.line(LabelCaption(f, t) + QStringLiteral(" ") + f.lang(2247));
            continue;
        }
        f.line(LabelCaption(f, t));
        QString pending = Blanks(10);
        for (int k = 1; k <= 7; ++k) {
            QString dest = f.none();
            if (f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("tone_no"), k - 1}})) {
                const QVariant v = FieldAt(f, 2);
                if (!IsNoPort(v))
                    dest = StoredNumber(v) == 2000 ? f.lang(10001) : f.portField(v, t);
            }
            pending += padLeft(padLeft(f.label(k + 1), 19) + kColon + dest, 35);
            if (k % 2 == 0) {
                f.line(pending);
                pending = Blanks(10);
            }
        }
        if (!pending.trimmed().isEmpty())
            f.line(pending);
    }
}

// A date of two numbers: "mm-dd", with a missing part left blank.
QString DatePair(const QVariant &a, const QVariant &b)
{
    const bool hasA = !IsUnset(a);
    const bool hasB = !IsUnset(b);
    if (hasA && hasB)
        return TwoDigits(StoredNumber(a)) + QStringLiteral("-") + TwoDigits(StoredNumber(b));
    if (hasB)
        return QStringLiteral("  -") + TwoDigits(StoredNumber(b));
    if (hasA)
        return TwoDigits(StoredNumber(a)) + QStringLiteral("-");
    return {};
}

void Write515(Frame &f)
{
    for (int j = 0; j < 10; ++j) {
        if (!f.findRow(QStringLiteral("entry"), j))
            continue;
        const QVariant year = FieldAt(f, 1);
        f.line(f.label(0) + kSep + TwoDigits(j + 1) + QStringLiteral(" ==> ")
               + padLeft(f.label(1) + kColon + (IsUnset(year) ? QString() : NumberText(year, 2000)), 20)
               + padLeft(f.label(2) + kColon + DatePair(FieldAt(f, 2), FieldAt(f, 3)), 20)
               + padLeft(f.label(4) + kColon + DatePair(FieldAt(f, 4), FieldAt(f, 5)), 20));
    }
}

} // namespace

void WriteDataOfMmc_500(Frame &f)
{
    switch (f.mmc) {
    case 500:
        Write500(f);
        break;
    case 501:
        Write501(f);
        break;
    case 502:
        Write502(f);
        break;
    case 503:
        Write503(f);
        break;
    case 504: {
        f.rows.moveFirst();
        f.line(padLeft(f.label(0) + kSep + NumberOr(FieldAt(f, 0), QStringLiteral("33")), 30) + f.label(1) + kSep
               + f.code(FieldAt(f, 1)));
        break;
    }
    case 505:
        f.rows.moveFirst();
        Write505(f);
        break;
    case 506:
    case 510:
        WriteCadences(f);
        break;
    case 507:
        Write507(f);
        break;
    case 508:
        Write508(f);
        break;
    case 511:
        f.rows.moveFirst();
        Write511(f);
        break;
    case 512:
        Write512(f);
        break;
    case 513:
        Write513(f);
        break;
    case 514:
        Write514(f);
        break;
    case 515:
        Write515(f);
        break;
    default:
        // 509 and 516-599 have no lines.
        break;
    }
}

} // namespace dravin::dump
