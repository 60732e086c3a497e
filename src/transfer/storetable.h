// Storing a received table: the data bytes of a reply (state().RxData)
// become the rows of the program table that the message layout table
// db_info names, in the current program database.
//
// db_info (layout database) has one row per message layout variant, read by
// position: 0 msg_id, 1 mmc_no (the table the message fills), 2 fields_cnt,
// 3 rec_size (bytes per record), 4.. the size of each field in the table's
// column order (1 byte, 2 word, 3 or more a text of that many bytes, 0 not
// carried; Null counts as 1), and the applicability masks country, System
// and Version by name.  The first row of the id that applies to the site is
// used.
#pragma once

#include "platform/db/database.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QSet>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace dravin::transfer {

// Table number of the system information record of the log-in reply.
inline constexpr int16_t kSystemInfoTable = 20000;
// Message id of the system messages (log-in reply).
inline constexpr int16_t kSystemMsgId = 254;

struct MsgLayout {
    int16_t msgId = 0;
    int16_t mmcNo = 0;
    int fieldCount = 0;
    int recordSize = 0;
    // Size of field c; a Null or unreadable size is 1.
    QVector<int> fieldSizes;
    int fieldSize(int c) const { return c >= 0 && c < fieldSizes.size() ? fieldSizes[c] : 1; }
};

// A recordset of the layout database's `table` (db_info, tree_text) on the
// first row of `msgId` that applies to the site; nullptr when none does or
// the table cannot be read.
std::unique_ptr<db::Recordset> OpenApplicableRow(const QString &table, int16_t msgId);

// The first db_info row of `msgId` that applies to the site (CountryCode,
// SystemKind, DbVersion); std::nullopt when none does or the layout
// database cannot be read.
std::optional<MsgLayout> FindMsgLayout(int16_t msgId);

// Reads ahead what storing a reply of `msgId` into the open file looks up
// (the message's layout, the table's definition), so that the link can do
// it while it pauses for the reply's frames.  Stores nothing; an error is
// left for the store itself to meet.
void PrepareStore(int16_t msgId);

// While one lives, FindMsgLayout reads the layouts of all message ids from
// the layout database in one pass and answers from memory: a run of many
// messages asks for the same layouts message after message.  The layout
// database does not change while the tool runs; the memory is set aside
// when the site (country, system kind, version) or the layout database
// changes, and forgotten when the last scope ends.  Scopes nest.
class MsgLayoutScope {
public:
    MsgLayoutScope();
    ~MsgLayoutScope();
    MsgLayoutScope(const MsgLayoutScope &) = delete;
    MsgLayoutScope &operator=(const MsgLayoutScope &) = delete;
};

// How a table whose records do not follow the generic field sizes is coded,
// installed by the work on those tables.  decodeRecord fills the fields of
// the row being added from the record that starts at `start`.  textFields
// lists the fields of size 1 or 2 that the generic decoder reads as texts.
// afterStore runs after the rows are in (inside the same transaction).
struct TableCoding {
    std::function<void(db::Recordset &row, const QByteArray &rx, int32_t start, const MsgLayout &layout)> decodeRecord;
    QSet<int> textFields;
    std::function<void(db::Database &db)> afterStore;
};
// The codings in force, by table number.
QHash<int16_t, TableCoding> &tableCodings();

enum class StoreOutcome {
    Stored,     // the table holds the received records
    NoLayout,   // no db_info row applies: nothing touched
    NoTable,    // the program database has no such table: nothing touched
    Failed,     // the database refused the change: the old rows are kept
};

// Replaces the rows of the message's table by the records of the first
// `byteCount` bytes of state().RxData (bytes after the last whole record are
// ignored).  The replacement runs in one transaction: any failure of the
// database rolls the whole reply back and the table keeps its old rows; no
// record is ever left out while the others are stored.  For table 20000 the
// record is the whole data and it has byteCount - 3 fields.
// A table with no column for a field the records carry (a file an older
// release or another program wrote) is not touched, and a table that refuses
// a record (a key it holds twice, a value its column does not take) keeps
// its old rows: the reply Failed, and StoreRefusal() names the table.
StoreOutcome StoreRxMmcData(int16_t msgId, int32_t byteCount);
// Why the last StoreRxMmcData failed, in the user's words, when it refused
// the reply for its table (empty otherwise).
QString StoreRefusal();
// Forgets the last refusal: a request that stores nothing then names none.
void ForgetStoreRefusal();

// The generic decoder of one record: fields by their sizes from `start`;
// returns the position after the record's last field.  Fields in
// `textFields` of size 1 or 2 are read as texts.
int32_t DecodeGenericRecord(db::Recordset &row, const QByteArray &rx, int32_t start, const MsgLayout &layout,
                            int fieldCount, const QSet<int> &textFields = {});

} // namespace dravin::transfer
