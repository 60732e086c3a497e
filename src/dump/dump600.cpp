// Dump of programs 600-609 and the sub-programs 6000, 6011 and 6031.
#include "dump/layouts.h"

#include "core/portinfo.h"
#include "core/state.h"

namespace dravin::dump {

namespace {

const QString kColon = QStringLiteral(": ");

QString TenantLine(Frame &f, int t)
{
    return QStringLiteral("(") + f.lang(8000) + QString::number(t + 1) + QStringLiteral(")");
}

// The station of a station group in a tenant: empty when the group has no
// pseudo-port (a system kind without a base) or no station there.
QString GroupStation(Frame &f, const QVariant &group, std::optional<int> base, int t)
{
    if (!base || group.isNull())
        return {};
    return f.stationOf(StoredNumber(group) + *base, t);
}

int Kind() { return app::state().SystemKind; }
bool KindIn(int from, int to) { return Kind() >= from && Kind() <= to; }

void Write600(Frame &f)
{
    const int members = SmallSystem() ? 2 : 6;
    for (int t = 0; t < 2; ++t) {
        QString line = TenantHeading(f, t);
        if (!f.findRow(QStringLiteral("tenant_no"), t)) {
            f.line(line + f.lang(2247));
            continue;
        }
        for (int k = 1; k <= members; ++k) {
            const QString st = f.portField(FieldAt(f, k - 1), t);
            line += QString::number(k) + QStringLiteral("(")
                    + (st.isEmpty() ? f.none() + Blanks(3) + QStringLiteral(")")
                                    : padLeft(st, 4) + QStringLiteral(")") + Blanks(3));
        }
        f.line(line);
    }
}

// Member lines: `first` opens the first line, `indent` the further ones,
// `perLine` entries a line.  After the last entry the line in progress is
// written when it holds an entry, or (the zones of 604 and 605) whatever it
// holds.
void WriteMembers(Frame &f, const QStringList &entries, const QString &first, const QString &indent, int perLine,
                  bool writeBareIndent = false)
{
    QString line = first;
    for (int k = 0; k < entries.size(); ++k) {
        line += entries[k];
        if ((k + 1) % perLine == 0) {
            f.line(line);
            line = indent;
        }
    }
    if (line != indent || (writeBareIndent && !line.isEmpty()))
        f.line(line);
}

// The station groups of each tenant (601, 6011, 603, 6031): the tenant line,
// or the tenant line and text 2247 for a tenant without groups, then `group`
// for each group whose pseudo-port has a station in the tenant, in group
// order.
void EachGroup(Frame &f, const QString &orderBy, std::optional<int> base,
               const std::function<void(db::Recordset &rs, const QString &station, int t)> &group)
{
    for (int t = 0; t < 2; ++t) {
        auto rs = ProgramQuery(
            f, QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ? ORDER BY %2").arg(f.mmc).arg(orderBy), {t});
        if (rs->recordCount() == 0) {
            f.line(TenantLine(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantLine(f, t));
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            const QString st = GroupStation(f, rs->value(1), base, t);
            if (!st.isEmpty())
                group(*rs, st, t);
        }
    }
}

// 601 and 6011: per tenant each station group with its settings and members.
void WriteGroups(Frame &f)
{
    const bool full = f.mmc == 601;
    const std::optional<int> base = full ? app::StationGroupPortBase(Kind()) : std::optional<int>(32);
    int members = 8;
    if (full)
        members = KindIn(1, 4) || KindIn(9, 16) || KindIn(30, 33) ? 32 : KindIn(5, 8) || KindIn(34, 37) ? 48 : 16;
    const int nameField = full ? 55 : 15;
    EachGroup(f, QStringLiteral("grp_no"), base, [&](db::Recordset &rs, const QString &st, int t) {
        auto label = [&](int n) -> QString { return Blanks(7) + padLeft(f.label(n), 11) + kColon; };
        auto right = [&](int n) -> QString { return padLeft(f.label(n), 15) + kColon; };
        f.line(QStringLiteral("(") + padLeft(st, 4) + QStringLiteral(") ") + padLeft(f.label(2), 11) + kColon
               + Trimmed(FieldAt(rs, nameField)));
        f.line(label(3) + padLeft(f.code(FieldAt(rs, 2)), 22) + right(5)
               + NumberOr(FieldAt(rs, 4), QStringLiteral("0")));
        f.line(label(4) + padLeft(f.code(FieldAt(rs, 3), 10), 22) + right(6)
               + NumberOr(FieldAt(rs, 5), QStringLiteral("35")));
        const QString dest = padLeft(StationOrNone(f, FieldAt(rs, 6), t), 22);
        if (full) {
            f.line(label(7) + dest + right(8) + NumberOr(FieldAt(rs, 56), QStringLiteral("0")));
            f.line(label(9) + padLeft(f.code(FieldAt(rs, 57), 20), 22) + right(10)
                   + f.code(FieldAt(rs, 58), 20));
        } else {
            f.line(label(7) + dest);
        }
        QStringList entries;
        for (int k = 1; k <= members; ++k)
            entries << MemberEntry(f, full ? TwoDigits(k) : QString::number(k), FieldAt(rs, k + 6), t);
        WriteMembers(f, entries, Blanks(7) + padLeft(f.lang(8004), 11) + kColon, Blanks(20), 5);
    });
}

// The group code of 603 and 6031: a Null or blank field stands for code 0.
QString GroupCode(Frame &f, const QVariant &v)
{
    return f.item(v.isNull() || v.toString().trimmed().isEmpty() ? StoredNumber(0) : StoredNumber(v));
}

void Write603(Frame &f)
{
    const bool full = f.mmc == 603;
    const std::optional<int> base = full ? app::TrunkGroupPortBase(Kind()) : std::optional<int>(48);
    const int members = full ? (KindIn(17, 29) ? 6 : 99) : 4;
    EachGroup(f, QStringLiteral("group_no"), base, [&](db::Recordset &rs, const QString &st, int t) {
        f.line(QStringLiteral("(") + padLeft(st, 4) + QStringLiteral(") ") + padLeft(f.label(2), 11) + kColon
               + GroupCode(f, FieldAt(rs, full ? 101 : 6)));
        QStringList entries;
        for (int k = 1; k <= members; ++k)
            entries << MemberEntry(f, full ? TwoDigits(k) : QString::number(k), FieldAt(rs, k + 1), t);
        WriteMembers(f, entries, Blanks(7) + padLeft(f.lang(8004), 11) + kColon, Blanks(20), full ? 5 : 4);
    });
}

void Write604(Frame &f)
{
    const int members = SmallSystem() ? 4 : KindIn(19, 29) ? 12 : 99;
    for (int t = 0; t < 2; ++t) {
        for (int z = 0; z < 5; ++z) {
            QString zone = z < 4 ? QStringLiteral(" : %1").arg(z + 1)
                                 : (KindIn(17, 29) ? QStringLiteral(" : *") : QStringLiteral(" : 0"));
            f.line(TenantHeading(f, t) + f.label(1) + zone);
            if (!f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("zone_no"), z}})) {
                f.line(f.lang(2247));
                continue;
            }
            QStringList entries;
            for (int k = 1; k <= members; ++k)
                entries << MemberEntry(f, TwoDigits(k), FieldAt(f, k + 1), t);
            WriteMembers(f, entries, f.lang(8004) + QStringLiteral(" : "), Blanks(9), 6, true);
        }
    }
}

void Write605(Frame &f)
{
    const bool oneZone = KindIn(17, 29);
    const int firstZone = 5;
    const int lastZone = oneZone ? 5 : 8;
    const int members = oneZone ? 2 : 8;
    for (int t = 0; t < 2; ++t) {
        for (int z = firstZone; z <= lastZone; ++z) {
            f.line(TenantHeading(f, t) + f.label(1) + QStringLiteral(" : %1").arg(z));
            if (!f.findRow({{QStringLiteral("tenant_no"), t}, {QStringLiteral("zone_no"), z}})) {
                f.line(f.lang(2247));
                continue;
            }
            QStringList entries;
            for (int k = 1; k <= members; ++k)
                entries << MemberEntry(f, QString::number(k), FieldAt(f, k + 1), t);
            const QString first = f.lang(8004) + QStringLiteral(" : ");
            if (oneZone)
                f.line(first + entries.join(QString()));
            else
                WriteMembers(f, entries, first, Blanks(9), 4, true);
        }
    }
}

// 606, 608 and 609: one number a port, six ports a line; 606 first shows its
// selector row.
void WritePortNumbers(Frame &f)
{
    const bool selector = f.mmc == 606;
    const int selectorPort = KindIn(30, 37) ? 9999 : 999;
    if (selector) {
        QString value = QStringLiteral("200");
        if (f.findRow(QStringLiteral("port_no"), selectorPort) && !IsUnset(FieldAt(f, 1)))
            value = (StoredNumber(FieldAt(f, 1)) * 10).text();
        f.line(f.label(301) + QStringLiteral(" = ") + value);
    }
    const QString unset = selector ? QStringLiteral("10") : QStringLiteral("0");
    f.eachStationRow([&](const QString &st) {
        const QVariant port = FieldAt(f, 0);
        if (selector && StoredNumber(port) == selectorPort)
            return;
        const QVariant v = FieldAt(f, 1);
        f.entry(f.prefix(st) + padLeft(IsUnset(v) ? unset : (StoredNumber(v) * 10).text(), 5), 6);
    });
    f.endEntries();
}

// 607's destination of fields 6 (value) and 7 (kind): a bit of the
// exchange ("P" and its number), a station group or a port.
QString Destination607(Frame &f, const db::Recordset &rs, int t)
{
    const QVariant kind = FieldAt(rs, 7);
    const QVariant value = FieldAt(rs, 6);
    if (IsUnset(kind) || StoredNumber(kind) == 0 || value.isNull())
        return f.none();
    if (StoredNumber(kind) == 6)
        return QStringLiteral("P") + TwoDigits(StoredNumber(value) + 1);
    const QString st = StoredNumber(kind) == 2 ? GroupStation(f, value, app::StationGroupPortBase(Kind()), t) : f.portField(value, t);
    return st.isEmpty() ? f.none() : st;
}

void Write607(Frame &f)
{
    const std::optional<int> base = app::StationGroupPortBase(Kind());
    for (int t = 0; t < 2; ++t) {
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM 607 WHERE tenant_no = ? ORDER BY grp_no"), {t});
        if (rs->recordCount() == 0) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->moveTo(i);
            const QString st = GroupStation(f, rs->value(1), base, t);
            if (st.isEmpty())
                continue;
            auto field = [&](int n) { return FieldAt(*rs, n); };
            auto pairOf = [&](int a, int b) -> QString { return f.label(a) + QStringLiteral(" ") + f.label(b); };
            auto entry = [&](const QString &label, const QString &value) -> QString {
                return padLeft(label, 15) + kColon + value;
            };
            auto left = [&](const QString &label, const QString &value) -> QString {
                return QStringLiteral("  ") + padLeft(entry(label, value), 30) + Blanks(5);
            };
            auto right = [&](const QString &label, const QString &value) { return padLeft(entry(label, value), 30); };
            auto plusOne = [&](int n) {
                const QVariant v = field(n);
                return IsUnset(v) ? QString() : NumberText(v, 1);
            };
            auto clock = [&](const QString &label, int code, int a, int b) {
                const QString item = padLeft(entry(label, f.code(field(code), 20)), 23);
                return padLeft(item + QStringLiteral("(") + ClockPiece(field(a)) + QStringLiteral(":")
                                   + ClockPiece(field(b)) + QStringLiteral(")"),
                               30);
            };
            QString dest13 = f.none();
            const QVariant d13 = field(13);
            if (!IsNoPort(d13))
                dest13 = StoredNumber(d13) == 2000 ? f.lang(10001) : StationOrNone(f, d13, t);

            f.line(TenantHeading(f, t) + st);
            f.line(left(pairOf(5, 4), plusOne(2)) + right(pairOf(7, 6), plusOne(3)));
            f.line(left(f.label(8), NumberOr(field(4))) + right(f.label(10), NumberOr(field(5))));
            f.line(left(pairOf(14, 15), Destination607(f, *rs, t)) + entry(pairOf(17, 18), NumberOr(field(8))));
            f.line(left(pairOf(19, 20), NumberOr(field(9))) + right(f.label(21), NumberOr(field(10))));
            f.line(left(pairOf(22, 23), f.code(field(11), 20)) + right(pairOf(24, 25), f.code(field(12), 20)));
            f.line(QStringLiteral("  ") + entry(f.label(26), dest13));
            f.line(QStringLiteral("  ") + clock(pairOf(29, 30), 14, 15, 16) + Blanks(5)
                   + clock(pairOf(35, 36), 17, 18, 19));
            f.line(left(f.label(40), f.code(field(20), 20)) + right(pairOf(42, 43), f.code(field(21), 20)));
        }
    }
}

void Write6000(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        if (!f.findRow(QStringLiteral("tenant_no"), t)) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        const QVariant group = FieldAt(f, 1);
        f.line(TenantHeading(f, t) + f.label(0) + QStringLiteral("  : ")
               + (group.isNull() ? QString() : padLeft(GroupStation(f, group, 39, t), 4)));
        f.line(Blanks(10) + padLeft(padLeft(f.label(2), 10) + kColon + f.code(FieldAt(f, 3)), 30)
               + padLeft(f.label(3), 15) + kColon + NumberOr(FieldAt(f, 4), QStringLiteral("0")));
        const QVariant dest = FieldAt(f, 6);
        const QString destText = IsNoPort(dest) ? f.none() : f.portField(dest, t);
        f.line(Blanks(10) + padLeft(padLeft(f.label(5), 10) + kColon + destText, 30)
               + padLeft(f.label(4), 15) + kColon + NumberOr(FieldAt(f, 5), QStringLiteral("35")));
        QStringList entries;
        for (int k = 1; k <= 16; ++k) {
            const QVariant port = FieldAt(f, k + 6);
            QString entry = TwoDigits(k);
            if (IsNoPort(port)) {
                entry += QStringLiteral("(") + f.none() + QStringLiteral(")");
            } else {
                const QString st = f.portField(port, t);
                if (!st.isEmpty())
                    entry += QStringLiteral("(") + padLeft(st, 4) + QStringLiteral(")");
            }
            entries << padLeft(entry, 11);
        }
        WriteMembers(f, entries, Blanks(10) + padLeft(f.lang(8004), 10) + kColon, Blanks(22), 4);
    }
}

} // namespace

void WriteDataOfMmc_600(Frame &f)
{
    switch (f.mmc) {
    case 600:
        Write600(f);
        break;
    case 601:
    case 6011:
        WriteGroups(f);
        break;
    case 603:
    case 6031:
        Write603(f);
        break;
    case 604:
        Write604(f);
        break;
    case 605:
        Write605(f);
        break;
    case 606:
    case 608:
    case 609:
        WritePortNumbers(f);
        break;
    case 607:
        Write607(f);
        break;
    case 6000:
        Write6000(f);
        break;
    default:
        // 602 has no lines.
        break;
    }
}

} // namespace dravin::dump
