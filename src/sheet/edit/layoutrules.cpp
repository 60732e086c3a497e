#include "sheet/edit/layoutrules.h"

#include "sheet/edit/editcontext.h"

#include "core/state.h"

namespace dravin::sheet::edit {

int DigitAt(const QString &digits, int position)
{
    if (position < 1 || position > digits.size())
        return 0;
    const QChar c = digits[position - 1];
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

LayoutRule FindLayoutRule(const QString &table, int16_t mmc, int row, int col, RuleSearch search)
{
    LayoutRule rule;
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return rule;
    std::unique_ptr<db::Recordset> rs;
    try {
        s.SqlText = QStringLiteral("SELECT * FROM %1").arg(table);
        rs = s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(table)), {mmc});
    } catch (const db::DbError &) {
        return rule;   // a layout database without the table gives no rule
    }
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (!RowApplies(*rs))
            continue;
        const int orientation = rs->value(1).toInt();
        const int position = (orientation == 0 ? col : row) + 1;
        const int digit = position <= kMaxRulePosition ? DigitAt(rs->value(2).toString(), position) : 0;
        if (search == RuleSearch::FirstWithDigit && digit <= 0)
            continue;
        rule.found = true;
        rule.position = position;
        rule.digit = digit;
        const int field = position + 2;
        // Positions beyond the table's parameter columns have no parameter.
        if (field < rs->fieldCount() && position <= kMaxRulePosition) {
            const QString name = rs->fieldName(field);
            if (name.compare(QLatin1String("country"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("Version"), Qt::CaseInsensitive) != 0)
                rule.parameter = rs->value(field);
        }
        break;
    }
    return rule;
}

} // namespace dravin::sheet::edit
