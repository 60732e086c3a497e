// Dump of programs 700-709, 7091 and 7092.
#include "dump/dump7xx.h"

#include "core/state.h"

namespace dravin::dump {

using namespace x7;

namespace {

// Whether an item_info row applies to the site by its country and system
// masks (the version range is not looked at for the feature list).
bool FeatureApplies(const db::Recordset &rs)
{
    const app::State &s = app::state();
    const QString country = Trimmed(rs.value(3));
    const QString system = Trimmed(rs.value(4));
    const int c = s.CountryCode;
    const int k = s.SystemKind - 1;
    return c >= 0 && c < country.size() && country[c] == u'1' && k >= 0 && k < system.size() && system[k] == u'1';
}

int ClassCount()
{
    const int kind = app::state().SystemKind;
    if (kind == 17)
        return 4;
    if (kind >= 18 && kind <= 29)
        return 10;
    return 30;
}

void Write701(Frame &f)
{
    struct Feature {
        int id;
        QString name;
    };
    QVector<Feature> features;
    auto info = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 701 ORDER BY id"));
    for (; !info->eof(); info->moveNext())
        if (FeatureApplies(*info))
            features.append({static_cast<int16_t>(info->value(1).toInt()), Trimmed(info->value(2))});

    const int kind = app::state().SystemKind;
    const int special = kind < 30 ? 240 : 248;
    const int classes = ClassCount();
    // Only the first tenant's settings are written; the tenant is the first
    // column, whatever the file names it.
    const QString tenantFirst = db::Database::quoteName(f.rows.fieldName(0))
                                + QStringLiteral(" = 0 and cos_no = ? and feat_no = ?");
    for (const Feature &feature : features) {
        QString line = padLeft(feature.name, 11) + QStringLiteral(": ");
        for (int m = 1; m <= classes; ++m) {
            const bool found = f.rows.findFirst(tenantFirst, {m - 1, feature.id});
            const QVariant v = found ? f.at(3) : QVariant();
            const StoredNumber code = feature.id == special ? (IsUnset(v) ? 17 : StoredNumber(v) + 10)
                                                            : (IsUnset(v) ? 0 : StoredNumber(v));
            line += padLeft(QStringLiteral("(") + TwoDigits(m) + QStringLiteral(")") + f.item(code), 9);
            if (m % 6 == 0) {
                f.line(line);
                line = Blanks(13);
            }
        }
        // After a full last line the 13 blanks of the next one are written too.
        if (!line.isEmpty())
            f.line(line);
    }
}

// 702 and 703: a line of the first tenant's six codes, and on sites with two
// tenants (and a table that holds them) a line of the second tenant's six.
void Write702(Frame &f)
{
    const auto rs = Query(f, QStringLiteral("SELECT * FROM %1 ORDER BY entry_no").arg(f.mmc));
    const bool twoTenants = app::state().SystemKind != 17 && app::state().SystemKind != 18;
    for (; !rs->eof(); rs->moveNext()) {
        if (Trimmed(rs->value(1)).isEmpty())
            continue;
        // Six codes a tenant; a file whose table holds fewer shows those it has.
        auto codes = [&](int first) {
            QString text;
            for (int m = first; m < first + 6 && m < rs->fieldCount(); ++m)
                text += padLeft(QChar(u'B' + (m - first)) + QStringLiteral(":") + f.code(rs->value(m)), 7);
            return text;
        };
        f.line(Numbered(StoredNumber(rs->value(0)) + 1, 3) + padLeft(Trimmed(rs->value(1)), 13) + QStringLiteral(": (")
               + f.lang(8000) + QStringLiteral("1) ") + codes(2));
        if (twoTenants && rs->fieldCount() >= 14)
            f.line(Blanks(21) + QStringLiteral("(") + f.lang(8000) + QStringLiteral("2) ") + codes(8));
    }
}

void Write704(Frame &f)
{
    for (int l = 0; l <= 2; ++l) {
        const bool found = f.rows.findFirst(QStringLiteral("char_no = ?"), {l});
        QString line = QChar(u'X' + l) + QStringLiteral(" : ");
        for (int m = 1; m <= 12; ++m) {
            const QString key = m <= 10 ? QString::number(m - 1) : m == 11 ? QStringLiteral("*") : QStringLiteral("#");
            const QString text = found ? f.code(f.at(m)) : f.item(0);
            line += padLeft(QStringLiteral("(") + key + QStringLiteral(") ") + text, 10);
            if (m == 6 || m == 12) {
                f.line(line);
                line = Blanks(4);
            }
        }
    }
}

void Write705(Frame &f)
{
    const auto rs = Query(f, QStringLiteral("SELECT * FROM 705 ORDER BY spd_no"));
    for (; !rs->eof(); rs->moveNext()) {
        if (NoKey(rs->value(1)))
            continue;
        f.line(QStringLiteral("(") + NumberText(rs->value(1)) + QStringLiteral(") ") + f.label(1)
               + QStringLiteral("  : ") + Trimmed(rs->value(4)));
        const QString digits = Trimmed(rs->value(3));
        QString destination = digits;
        if (!NoKey(rs->value(2))) {
            const QString st = f.portField(rs->value(2));
            destination = digits.isEmpty() ? st : st.isEmpty() ? digits : st + QStringLiteral("-") + digits;
        }
        f.line(Blanks(6) + f.label(3) + QStringLiteral(" : ") + destination);
    }
}

// The tenant block of 707-709: heading, or heading and text 2247 for a
// tenant without rows; `row` is called for each row of the tenant.
template <typename Row>
void EachTenant(Frame &f, const QString &order, Row row, const std::function<void()> &afterTenant = {})
{
    for (int t = 0; t <= 1; ++t) {
        const auto rs = TenantRows(f, f.mmc, t, order);
        if (rs->recordCount() == 0) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        for (; !rs->eof(); rs->moveNext())
            row(*rs);
        if (afterTenant)
            afterTenant();
    }
}

} // namespace

void WriteDataOfMmc_700(Frame &f)
{
    switch (f.mmc) {
    case 701:
        Write701(f);
        break;
    case 702:
    case 703:
        Write702(f);
        break;
    case 704:
        Write704(f);
        break;
    case 705:
        Write705(f);
        break;
    case 707:
        EachTenant(f, QStringLiteral("entry_no"), [&](db::Recordset &rs) {
            if (NoKey(rs.value(0)))
                return;
            const QVariant cls = rs.value(3);
            f.line(Numbered(StoredNumber(rs.value(0)) + 1, 3) + f.label(1) + QStringLiteral(" : ")
                   + padLeft(Trimmed(rs.value(2)), 15) + f.label(2) + QStringLiteral(" : ")
                   + (IsUnset(cls) ? QStringLiteral("1") : NumberText(cls, 1)));
        });
        break;
    case 708:
    case 709:
    case 7091:
    case 7092: {
        // The entry count runs on from the first tenant into the second.
        const int key = f.mmc == 708 ? 0 : 1;
        EntryLine entries(f, 3);
        EachTenant(
            f, QStringLiteral("entry_no"),
            [&](db::Recordset &rs) {
                if (NoKey(rs.value(key)))
                    return;
                entries.add(Numbered(StoredNumber(rs.value(key)) + 1, 3) + padLeft(Trimmed(rs.value(2)), 17));
            },
            [&] { entries.end(); });
        break;
    }
    default:
        // 700 and 706 have no lines.
        break;
    }
}

} // namespace dravin::dump
