// Storing a large reply: 4000 records of table 300 (a port and 25 item
// codes) replacing the table's rows in one transaction, as a download stores
// them; and beside it the floor, the same rows written straight through one
// prepared SQLite INSERT in one transaction.
#include "core/state.h"
#include "platform/db/database.h"
#include "platform/dialogs/scripted.h"
#include "transfer/storetable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include <sqlite3.h>

#include <stdexcept>

using namespace dravin;

namespace {

constexpr int16_t kMessage = 54;   // table 300: a port (word) and 25 bytes
constexpr int kRecords = 4000;
constexpr int kRecordSize = 27;

struct Site : bench::BenchSite {
    QByteArray reply;

    Site()
    {
        for (int r = 0; r < kRecords; ++r) {
            reply.append(char(r >> 8)).append(char(r & 0xFF));
            for (int i = 0; i < kRecordSize - 2; ++i)
                reply.append(char((r + i) % 200));
        }
    }
};

Site &site()
{
    static Site s;
    return s;
}

void BM_StoreReply300(benchmark::State &state)
{
    Site &s = site();
    app::State &st = app::state();
    for (auto _ : state) {
        st.RxData = s.reply;
        if (transfer::StoreRxMmcData(kMessage, static_cast<int32_t>(s.reply.size())) != transfer::StoreOutcome::Stored)
            throw std::runtime_error("the reply was not stored");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StoreReply300)->Unit(benchmark::kMillisecond);

// The same records decoded by hand and inserted through one prepared
// statement, after the old rows are deleted, in one transaction.
void BM_RawInsert300(benchmark::State &state)
{
    Site &s = site();
    // The stored reply's connection keeps no transaction open between runs.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(s.programPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open failed");
    sqlite3_busy_timeout(db, 2000);
    std::string sql = "INSERT INTO \"300\" VALUES (?";
    for (int i = 0; i < kRecordSize - 2; ++i)
        sql += ",?";
    sql += ")";
    const QByteArray &rx = s.reply;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM \"300\"", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        for (int r = 0; r < kRecords; ++r) {
            const int at = r * kRecordSize;
            const int word = uint8_t(rx[at]) * 256 + uint8_t(rx[at + 1]);
            sqlite3_bind_int(st, 1, word <= 32767 ? word : 32767 - word);
            for (int i = 0; i < kRecordSize - 2; ++i)
                sqlite3_bind_int(st, i + 2, uint8_t(rx[at + 2 + i]));
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RawInsert300)->Unit(benchmark::kMillisecond);

} // namespace
