#include "transfer/comparequeries.h"

#include "core/language.h"
#include "core/state.h"
#include "transfer/storetable.h"

namespace dravin::transfer {

namespace {

// How many columns the ordering of a table's query names at most.
constexpr int kMaxOrderColumns = 17;

// fields_cnt of the first db_info row of table `tableNo` that applies;
// nullopt when none does.
std::optional<int> orderedFieldCount(int16_t tableNo)
{
    app::State &st = app::state();
    if (!st.SheetInfoDb)
        return std::nullopt;
    st.SqlText = QStringLiteral("SELECT * FROM db_info WHERE mmc_no = ?");
    auto rs = st.SheetInfoDb->openRecordset(st.SqlText, {tableNo});
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (!app::IsValidForSystem(rs->text(QStringLiteral("country")).trimmed(),
                                   rs->text(QStringLiteral("System")).trimmed(),
                                   rs->text(QStringLiteral("Version")).trimmed()))
            continue;
        const QVariant count = rs->value(2);
        if (count.isNull() || count.toString().trimmed().isEmpty())
            return -1;
        return count.toInt();
    }
    return std::nullopt;
}

bool isEmptyText(const QVariant &v) { return !v.isNull() && v.toString().isEmpty(); }

// Both values alike, by the comparison's rule.
bool sameValue(const QVariant &file, const QVariant &work)
{
    if (file.isNull())
        return work.isNull() || isEmptyText(work);
    if (work.isNull())
        return isEmptyText(file);
    return QString::compare(file.toString(), work.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

int16_t GetMmcNoOfMsgId(int16_t msgId)
{
    const std::optional<MsgLayout> layout = FindMsgLayout(msgId);
    return layout ? layout->mmcNo : int16_t(0);
}

bool HasMmcData(db::Database &uploadDb, int16_t msgId)
{
    const int16_t table = GetMmcNoOfMsgId(msgId);
    if (table == 0)
        return false;
    // Table names come from the layout database's numbers only.
    auto rs = uploadDb.openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table));
    return rs->recordCount() > 0;
}

QString MakeSQL(db::Database &programDb, int16_t tableNo)
{
    try {
        const std::optional<int> count = orderedFieldCount(tableNo);
        if (!count || *count < 0)
            return {};
        const std::optional<db::TableDef> def = programDb.tableDef(QString::number(tableNo));
        if (!def || *count > def->fields.size())
            return {};
        QString sql = QStringLiteral("SELECT * from ") + QString::number(tableNo) + QStringLiteral(" ORDER BY ");
        for (int j = 0; j < *count; ++j) {
            // Quoted: a column may carry a keyword as its name (index, item).
            sql += db::Database::quoteName(def->fields.at(j).name);
            if (j == kMaxOrderColumns - 1)
                break;
            if (j != *count - 1)
                sql += QStringLiteral(", ");
        }
        return sql;
    } catch (const db::DbError &) {
        return {};
    }
}

bool CompareMmcTable(db::Database &fileDb, db::Database &workDb, const QString &sql,
                     const std::function<void(double)> &progress)
{
    try {
        auto file = fileDb.openRecordset(sql);
        auto work = workDb.openRecordset(sql);
        if (file->recordCount() == 0 && work->recordCount() == 0)
            return true;
        if (file->recordCount() != work->recordCount())
            return false;
        const int count = file->recordCount();
        file->moveFirst();
        work->moveFirst();
        for (int i = 0; i < count; ++i, file->moveNext(), work->moveNext()) {
            if (progress)
                progress((i + 1) * 100.0 / count);
            if (file->fieldCount() != work->fieldCount())
                return false;
            for (int j = 0; j < file->fieldCount(); ++j) {
                if (!sameValue(file->value(j), work->value(j)))
                    return false;
            }
        }
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

} // namespace dravin::transfer
