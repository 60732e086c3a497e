#include "transfer/storetable.h"

#include "platform/db/fielderror.h"

#include "transfer/portmapdevices.h"
#include "transfer/tablelayouts.h"

#include "core/language.h"
#include "core/state.h"
#include "transfer/fieldcodec.h"

#include <sqlite3.h>

namespace dravin::transfer {

namespace {

// Position of the first field size in a db_info row.
constexpr int kFirstSizeColumn = 4;
// The refusal of a reply that its table has no column for.
constexpr int16_t kTextTableTooNarrow = 32298;
// The refusal of a reply with a record its table does not take.
constexpr int16_t kTextRecordRefused = 32360;

int sizeAt(const db::Recordset &rs, int column)
{
    if (column >= rs.fieldCount())
        return 1;
    const QVariant v = rs.value(column);
    bool ok = false;
    const int size = v.isNull() ? 1 : v.toInt(&ok);
    return ok || v.isNull() ? size : 1;
}

int intAt(const db::Recordset &rs, int column)
{
    if (column >= rs.fieldCount())
        return 0;
    bool ok = false;
    const int v = rs.value(column).toInt(&ok);
    return ok ? v : 0;
}

// A value a column refuses or a key the table already holds: the file
// refuses the record itself, not the exchange.
bool isConstraintFailure(const db::DbError &e)
{
    return (e.number() & 0xFF) == SQLITE_CONSTRAINT || e.number() == db::kOutOfRangeError || e.number() == 3421
           || e.number() == db::kTooLongError;
}

// The layouts remembered while a MsgLayoutScope lives, for one site and
// one layout database.
struct LayoutMemory {
    int scopes = 0;
    const db::Database *layoutDb = nullptr;
    int16_t countryCode = 0;
    int16_t systemKind = 0;
    int16_t dbVersion = 0;
    QHash<int16_t, std::optional<MsgLayout>> layouts;
    // Every message's layout has been read: an id not in `layouts` has
    // no row that applies to the site.
    bool complete = false;

    // Forgets the remembered layouts when they are not those of the current
    // site and layout database.
    void follow()
    {
        const app::State &st = app::state();
        if (layoutDb == st.SheetInfoDb.get() && countryCode == st.CountryCode && systemKind == st.SystemKind
            && dbVersion == st.DbVersion)
            return;
        layouts.clear();
        complete = false;
        layoutDb = st.SheetInfoDb.get();
        countryCode = st.CountryCode;
        systemKind = st.SystemKind;
        dbVersion = st.DbVersion;
    }
};

LayoutMemory &layoutMemory()
{
    static LayoutMemory memory;
    return memory;
}

// The layout of `msgId` on the current row of a db_info row set.
MsgLayout layoutOfRow(const db::Recordset &rs, int16_t msgId)
{
    MsgLayout layout;
    layout.msgId = msgId;
    layout.mmcNo = static_cast<int16_t>(intAt(rs, 1));
    layout.fieldCount = intAt(rs, 2);
    layout.recordSize = intAt(rs, 3);
    // The sizes run up to the masks; a table with more fields than the row
    // has sizes reads the rest as 1.
    const int firstMask = rs.fieldIndex(QStringLiteral("country"));
    const int last = firstMask > kFirstSizeColumn ? firstMask : rs.fieldCount();
    for (int c = kFirstSizeColumn; c < last; ++c)
        layout.fieldSizes << sizeAt(rs, c);
    return layout;
}

std::optional<MsgLayout> readMsgLayout(int16_t msgId)
{
    try {
        if (auto rs = OpenApplicableRow(QStringLiteral("db_info"), msgId))
            return layoutOfRow(*rs, msgId);
    } catch (const db::DbError &) {
    }
    return std::nullopt;
}

// Reads the layouts of every message in one pass over db_info: a run asks
// for hundreds of them, and one query a message costs more than the whole
// table (a few hundred rows).  Each message keeps its first row, in the
// table's order, that applies to the site, as readMsgLayout picks it.
// False (nothing remembered) when the table cannot be read.
bool readAllMsgLayouts(LayoutMemory &memory)
{
    app::State &st = app::state();
    if (!st.SheetInfoDb)
        return false;
    QHash<int16_t, std::optional<MsgLayout>> layouts;
    try {
        st.SqlText = QStringLiteral("SELECT * FROM db_info");
        auto rs = st.SheetInfoDb->openRecordset(st.SqlText);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant id = rs->value(0);
            if (id.isNull())
                continue;
            const auto msgId = static_cast<int16_t>(id.toInt());
            if (layouts.contains(msgId)
                || !app::IsValidForSystem(rs->text(QStringLiteral("country")).trimmed(),
                                          rs->text(QStringLiteral("System")).trimmed(),
                                          rs->text(QStringLiteral("Version")).trimmed()))
                continue;
            layouts.insert(msgId, layoutOfRow(*rs, msgId));
        }
    } catch (const db::DbError &) {
        return false;
    }
    memory.layouts = std::move(layouts);
    memory.complete = true;
    return true;
}

// The number of columns the records of a reply of `layout` into `table`
// fill: one past the last column a field of the record is stored in.
int columnsTheReplyFills(int16_t table, const MsgLayout &layout, const TableCoding &coding)
{
    if (coding.decodeRecord) {
        if (const auto runs = FixedLayoutOf(table, layout, CurrentLayoutSite(), Direction::Download)) {
            int end = 0;
            for (const LayoutRun &run : *runs)
                end = std::max(end, run.firstColumn + run.columns());
            return end;
        }
    }
    int end = 0;
    for (int c = 0; c < layout.fieldCount; ++c)
        if (layout.fieldSize(c) > 0)
            end = c + 1;
    return end;
}

QString &lastRefusal()
{
    static QString text;
    return text;
}

} // namespace

QString StoreRefusal() { return lastRefusal(); }

void ForgetStoreRefusal() { lastRefusal().clear(); }

MsgLayoutScope::MsgLayoutScope() { ++layoutMemory().scopes; }

MsgLayoutScope::~MsgLayoutScope()
{
    LayoutMemory &memory = layoutMemory();
    if (--memory.scopes <= 0) {
        memory.scopes = 0;
        memory.layouts.clear();
        memory.complete = false;
        memory.layoutDb = nullptr;
    }
}

QHash<int16_t, TableCoding> &tableCodings()
{
    static QHash<int16_t, TableCoding> codings = [] {
        QHash<int16_t, TableCoding> built;
        // Tables whose records have a layout of their own.
        for (const int16_t table : TablesWithOwnLayout()) {
            // A reply's records share one layout: it is worked out for the
            // first record and used again while the layout and site stay.
            struct Plan {
                int fieldCount = -1;
                QVector<int> fieldSizes;
                LayoutSite site;
                std::optional<QVector<LayoutRun>> runs;
                QSet<int> textFields;
            };
            auto plan = std::make_shared<Plan>();
            built[table].decodeRecord = [table, plan](db::Recordset &row, const QByteArray &rx, int32_t start,
                                                      const MsgLayout &layout) {
                const LayoutSite site = CurrentLayoutSite();
                if (plan->fieldCount != layout.fieldCount || plan->fieldSizes != layout.fieldSizes
                    || plan->site.dbVersion != site.dbVersion || plan->site.systemKind != site.systemKind) {
                    plan->fieldCount = layout.fieldCount;
                    plan->fieldSizes = layout.fieldSizes;
                    plan->site = site;
                    plan->runs = FixedLayoutOf(table, layout, site, Direction::Download);
                    plan->textFields = plan->runs ? QSet<int>() : TextFieldsOf(table, layout);
                }
                if (plan->runs)
                    DecodeFixedRecord(row, rx, start, *plan->runs);
                else
                    DecodeGenericRecord(row, rx, start, layout, layout.fieldCount, plan->textFields);
            };
        }
        // The port and device map's device column is completed after a download.
        built[724].afterStore = [](db::Database &db) { CompletePortMapDevices(db); };
        return built;
    }();
    return codings;
}

std::unique_ptr<db::Recordset> OpenApplicableRow(const QString &table, int16_t msgId)
{
    app::State &st = app::state();
    if (!st.SheetInfoDb)
        return nullptr;
    try {
        // Only the rows of the message are read, in the table's order.
        st.SqlText = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE msg_id = ?");
        auto rs = st.SheetInfoDb->openRecordset(st.SqlText, {msgId});
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            if (app::IsValidForSystem(rs->text(QStringLiteral("country")).trimmed(),
                                      rs->text(QStringLiteral("System")).trimmed(),
                                      rs->text(QStringLiteral("Version")).trimmed()))
                return rs;
        }
    } catch (const db::DbError &) {
    }
    return nullptr;
}

std::optional<MsgLayout> FindMsgLayout(int16_t msgId)
{
    LayoutMemory &memory = layoutMemory();
    if (memory.scopes <= 0)
        return readMsgLayout(msgId);
    memory.follow();
    if (!memory.complete && memory.layouts.isEmpty() && memory.layoutDb)
        readAllMsgLayouts(memory);
    const auto it = memory.layouts.constFind(msgId);
    if (it != memory.layouts.constEnd())
        return *it;
    if (memory.complete)
        return std::nullopt;
    std::optional<MsgLayout> layout = readMsgLayout(msgId);
    // Without a layout database nothing is remembered.
    if (memory.layoutDb)
        memory.layouts.insert(msgId, layout);
    return layout;
}

void PrepareStore(int16_t msgId)
{
    app::State &st = app::state();
    if (!st.ProgramDb || !st.ProgramDb->isOpen())
        return;
    // The look-up may read the layout database; the text of the last
    // statement stays what the tool itself last ran.
    const QString sqlText = st.SqlText;
    try {
        if (const auto layout = FindMsgLayout(msgId)) {
            const QString name = QString::number(layout->mmcNo);
            if (st.ProgramDb->tableExists(name))
                st.ProgramDb->tableInfo(name);
        }
    } catch (const db::DbError &) {
    }
    st.SqlText = sqlText;
}

int32_t DecodeGenericRecord(db::Recordset &row, const QByteArray &rx, int32_t start, const MsgLayout &layout,
                            int fieldCount, const QSet<int> &textFields)
{
    int32_t pos = start;
    for (int c = 0; c < fieldCount; ++c) {
        const int size = layout.fieldSize(c);
        if (size <= 0)
            continue;   // not carried: the column stays unset, the position stays
        if ((size == 1 || size == 2) && !textFields.contains(c)) {
            if (size == 1)
                UnpackByteFields(row, rx, c, 1, pos);
            else
                UnpackWordFields(row, rx, c, 1, pos);
        } else if (const auto text = UnpackTextField(rx, size, pos)) {
            // A text of three bytes or more is stored only when it is not
            // empty; the short text fields are stored as they come.
            if (c < row.fieldCount() && (size <= 2 || !text->isEmpty())) {
                try {
                    row.setValue(c, *text);
                } catch (const db::DbError &) {
                }
            }
        }
        pos += size;
    }
    return pos;
}

StoreOutcome StoreRxMmcData(int16_t msgId, int32_t byteCount)
{
    app::State &st = app::state();
    lastRefusal().clear();
    const std::optional<MsgLayout> layout = FindMsgLayout(msgId);
    if (!layout)
        return StoreOutcome::NoLayout;
    if (!st.ProgramDb || !st.ProgramDb->isOpen())
        return StoreOutcome::NoTable;

    const QByteArray rx = st.RxData.left(qMax<int32_t>(0, qMin<int32_t>(byteCount, st.RxData.size())));
    const int16_t table = layout->mmcNo;
    const bool systemInfo = table == kSystemInfoTable;
    const int fieldCount = systemInfo ? rx.size() - 3 : layout->fieldCount;
    const int recordSize = systemInfo ? rx.size() : layout->recordSize;
    const int recordCount = recordSize > 0 ? static_cast<int16_t>(qMin<qsizetype>(rx.size() / recordSize, 32767)) : 0;
    const TableCoding coding = tableCodings().value(table);

    db::Database &db = *st.ProgramDb;
    const QString name = QString::number(table);
    if (!db.tableExists(name))
        return StoreOutcome::NoTable;
    try {
        // A table without a column for a field of the reply would drop that
        // field: nothing of the reply is stored, and the table is named.
        if (!systemInfo && db.tableInfo(name)->def.fields.size() < columnsTheReplyFills(table, *layout, coding)) {
            lastRefusal() = app::GetLangText(kTextTableTooNarrow).arg(name);
            return StoreOutcome::Failed;
        }
        db::Transaction trans(db);
        // The old rows go first, so that the row set the records are added
        // to starts empty instead of holding rows about to be deleted.
        st.SqlText = QStringLiteral("DELETE * FROM ") + name;
        db.execute(st.SqlText);
        // The records are only written: the row set reads and holds none.
        auto rs = db::Recordset::forAppend(db, name);
        for (int k = 0; k < recordCount; ++k) {
            const int32_t start = k * recordSize;
            rs->addNew();
            if (coding.decodeRecord)
                coding.decodeRecord(*rs, rx, start, *layout);
            else
                DecodeGenericRecord(*rs, rx, start, *layout, fieldCount, coding.textFields);
            try {
                rs->update();
            } catch (const db::DbError &) {
                // A record left out while the others are stored would be
                // lost without a word: the whole reply is rolled back.
                rs->cancelUpdate();
                throw;
            }
        }
        if (coding.afterStore)
            coding.afterStore(db);
        trans.commit();
    } catch (const db::DbError &e) {
        // A record the file refuses (a key it holds twice, a value its
        // column does not take, a rule another program added), while the
        // records are added or completed after them, fails the reply naming
        // the table: the table keeps its old rows, and the run says why
        // instead of reporting that the exchange did not answer.
        if (isConstraintFailure(e))
            lastRefusal() = app::GetLangText(kTextRecordRefused).arg(name);
        return StoreOutcome::Failed;
    }
    return StoreOutcome::Stored;
}

} // namespace dravin::transfer
