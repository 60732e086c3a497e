// Dump of programs 730-739.
#include "dump/dump7xx.h"

#include "core/state.h"
#include "sheet/portrows.h"

namespace dravin::dump {

using namespace x7;

namespace {

// The tenant-1 station of a port, empty for no port or no station.
QString Tenant1Station(Frame &f, StoredNumber port)
{
    return f.stationOf(port, 0);
}

// A destination of 732 and 733 from its kind and value; `letters` gives the
// letter codes of 732 (kinds 4, 7, 8).
QString Destination(Frame &f, const QVariant &kindValue, const QVariant &value, bool letters)
{
    if (IsUnset(kindValue) || StoredNumber(kindValue) == 0)
        return {};
    const StoredNumber kind(kindValue);
    if (kind == 6)
        return value.isNull() ? QStringLiteral("P")
                              : (StoredNumber(value) < 9 ? QStringLiteral("P0") : QStringLiteral("P"))
                                    + NumberText(value, 1);
    if (letters && kind == 4)
        return QStringLiteral("B");
    if (letters && kind == 7)
        return QStringLiteral("C");
    if (letters && kind == 8)
        return QStringLiteral("D");
    if (NoKey(value))
        return {};
    if (kind == 2) {
        const int base = sheet::GroupPortBase(app::state().SystemKind);
        return base < 0 ? QString() : Tenant1Station(f, StoredNumber(value) + base);
    }
    return Tenant1Station(f, StoredNumber(value));
}

QString TableHeading(Frame &f, int t, int label, int k)
{
    return QStringLiteral("(") + f.lang(8000) + QString::number(t + 1) + Blanks(3) + f.label(label) + QStringLiteral(" : ")
           + TwoDigits(k + 1) + QStringLiteral(" ) ");
}

void Write730(Frame &f)
{
    EntryLine entries(f, 2);
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, 730, t, QStringLiteral("entry_no"));
        if (rs->recordCount() == 0) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        for (; !rs->eof(); rs->moveNext()) {
            if (NoKey(rs->value(0)))
                continue;
            entries.add(QStringLiteral("(") + padRight(NumberText(rs->value(0), 1), 3) + QStringLiteral(") ")
                        + padLeft(f.label(1) + QStringLiteral(":") + Trimmed(rs->value(2)), 20)
                        + padLeft(f.label(2) + QStringLiteral(":") + PlusOne(rs->value(3)), 13));
        }
        entries.end();
    }
}

void Write732(Frame &f)
{
    for (int t = 0; t <= 1; ++t) {
        for (int k = 0; k <= 11; ++k) {
            const auto rs = Query(f, QStringLiteral("SELECT * FROM 732 WHERE tenant_no = ? and table_no = ? ORDER BY entry_no"),
                                  {t, k});
            const QString heading = TableHeading(f, t, 301, k);
            if (rs->recordCount() == 0) {
                f.line(heading + f.lang(2247));
                continue;
            }
            f.line(heading);
            for (; !rs->eof(); rs->moveNext()) {
                if (IsUnset(rs->value(2)))
                    continue;
                f.line(QStringLiteral("(") + padRight(NumberText(rs->value(2), 1), 3) + QStringLiteral(") ")
                       + padLeft(f.label(1) + QStringLiteral(" : ") + Trimmed(rs->value(3)), 25) + f.label(3)
                       + QStringLiteral(" : ") + Destination(f, rs->value(4), rs->value(5), true));
            }
        }
    }
}

void Write733(Frame &f)
{
    const QString more = f.lang(9329);
    for (int t = 0; t <= 1; ++t) {
        for (int k = 0; k <= 11; ++k) {
            const auto rs = Query(f, QStringLiteral("SELECT * FROM 733 WHERE tenant_no = ? and plan_no = ?"), {t, k});
            const QString heading = TableHeading(f, t, 0, k);
            if (rs->recordCount() == 0) {
                f.line(heading + f.lang(2247));
                continue;
            }
            auto v = [&](int n) { return rs->value(n); };
            auto labelled = [&](int label, const QString &second, int width) -> QString {
                return padLeft(f.label(label) + QStringLiteral(" ") + second, width) + QStringLiteral(": ");
            };
            f.line(heading + f.label(1) + QStringLiteral(" ") + f.label(27) + QStringLiteral(" : ") + PlusOne(v(2)));
            QString slotLine = QStringLiteral(" ") + padLeft(f.lang(9227), 14) + QStringLiteral(": ");
            for (int s = 1; s <= 6; ++s)
                slotLine += padLeft(QStringLiteral("(%1)").arg(s) + PlusOne(v(s + 2)), 8);
            f.line(slotLine);
            f.line(QStringLiteral(" ") + padLeft(labelled(8, more, 14) + PlusOne(v(9)), 23)
                   + padLeft(labelled(25, more, 8) + PlusOne(v(26)), 17) + f.label(21) + QStringLiteral(" ") + f.label(47)
                   + QStringLiteral(": ") + Number(v(22)));
            f.line(QStringLiteral(" ") + padLeft(labelled(23, f.label(50), 14) + Number(v(25)), 23)
                   + labelled(22, f.label(48), 8) + f.code(v(23), 20));
            for (int n : {9, 12, 15, 18})
                f.line(QStringLiteral(" ") + padLeft(labelled(n, more, 14) + PlusOne(v(n + 1)), 23)
                       + padLeft(f.label(37), 8) + QStringLiteral(": ") + Destination(f, v(n + 2), v(n + 3), false));
        }
    }
}

void Write734(Frame &f)
{
    EntryLine entries(f, 3);
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, 734, t, QStringLiteral("table_no"));
        if (rs->recordCount() == 0) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        for (; !rs->eof(); rs->moveNext()) {
            if (IsUnset(rs->value(1)))
                continue;
            QStringList values;
            for (int p = 2; p <= 6; ++p)
                if (!IsUnset(rs->value(p)))
                    values << PlusOne(rs->value(p));
            entries.add(QStringLiteral("(") + padLeft(f.lang(8481) + PlusOne(rs->value(1)), 7) + QStringLiteral(") ")
                        + padLeft(values.join(u'+'), 15));
        }
        entries.end();
    }
}

void Write735(Frame &f)
{
    EntryLine entries(f, 6);
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, 735, t, QStringLiteral("port_no"));
        if (rs->recordCount() == 0) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        for (; !rs->eof(); rs->moveNext()) {
            const QString st = f.portField(rs->value(0), t);
            if (st.isEmpty())
                continue;
            entries.add(f.prefix(st) + padLeft(PlusOne(rs->value(2)), 5));
        }
        entries.end();
    }
}

// "<cabinet>2 - <slot>07 : " of a card slot row; empty for a row without one.
QString SlotHead(Frame &f)
{
    const QVariant cabinet = f.at(0);
    const QVariant slot = f.at(1);
    if (IsUnset(cabinet) || IsUnset(slot))
        return {};
    return f.lang(227) + PlusOne(cabinet) + QStringLiteral(" - ") + f.lang(228) + NumberPlusOne(slot, true)
           + QStringLiteral(" : ");
}

void Write736(Frame &f)
{
    for (int i = 0; i < f.rows.recordCount(); ++i) {
        f.rows.moveTo(i);
        const QString head = SlotHead(f);
        if (!head.isEmpty())
            f.line(head + PlusOne(f.at(2)));
    }
}

void Write737(Frame &f)
{
    const bool plain = app::state().CountryCode == 1;
    for (int i = 0; i < f.rows.recordCount(); ++i) {
        f.rows.moveTo(i);
        const QString head = SlotHead(f);
        if (head.isEmpty())
            continue;
        auto part = [&](int k) -> QString {
            const QVariant v = f.at(k);
            const QString value = IsUnset(v) ? QString() : plain ? PlusOne(v) : f.itemOf(v);
            return QStringLiteral("(") + f.label(k) + QStringLiteral(") ") + value;
        };
        f.line(head + padLeft(part(2), plain ? 14 : 20) + part(3));
    }
}

} // namespace

void WriteDataOfMmc_730(Frame &f)
{
    switch (f.mmc) {
    case 730: Write730(f); break;
    case 732: Write732(f); break;
    case 733: Write733(f); break;
    case 734: Write734(f); break;
    case 735: Write735(f); break;
    case 736: Write736(f); break;
    case 737: Write737(f); break;
    default:
        // 731, 738 and 739 have no lines.
        break;
    }
}

} // namespace dravin::dump
