// Storing a large reply: 4000 records of table 300 (a port and 25 item
// codes) replacing the table's rows in one transaction, as a download stores
// them; and its floor, the same rows written straight through one prepared
// SQLite INSERT in one transaction, timed in the same iteration, the floor
// first in every other iteration.  The benchmark reports ratio_min,
// ratio_med and ratio_max of the paired ratios (store over raw insert) and
// the median times of each; the Time column is the store's own time.
#include "core/state.h"
#include "platform/db/database.h"
#include "platform/dialogs/scripted.h"
#include "transfer/storetable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"
#include <sqlite3.h>

#include <stdexcept>
#include <string>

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

// The floor: the same records decoded by hand and inserted through one
// prepared statement, after the old rows are deleted, in one transaction.
class RawInsert {
public:
    RawInsert(const QString &path, const QByteArray &reply) : rx_(reply), db_(path)
    {
        sql_ = "INSERT INTO \"300\" VALUES (?";
        for (int i = 0; i < kRecordSize - 2; ++i)
            sql_ += ",?";
        sql_ += ")";
    }

    void operator()()
    {
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "DELETE FROM \"300\"", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, sql_.c_str(), -1, &st, nullptr);
        for (int r = 0; r < kRecords; ++r) {
            const int at = r * kRecordSize;
            const int word = uint8_t(rx_[at]) * 256 + uint8_t(rx_[at + 1]);
            sqlite3_bind_int(st, 1, word <= 32767 ? word : 32767 - word);
            for (int i = 0; i < kRecordSize - 2; ++i)
                sqlite3_bind_int(st, i + 2, uint8_t(rx_[at + 2 + i]));
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    const QByteArray &rx_;
    bench::RawDb db_;
    std::string sql_;
};

void BM_StoreReply300(benchmark::State &state)
{
    Site &s = site();
    app::State &st = app::state();
    auto store = [&] {
        st.RxData = s.reply;
        if (transfer::StoreRxMmcData(kMessage, static_cast<int32_t>(s.reply.size())) != transfer::StoreOutcome::Stored)
            throw std::runtime_error("the reply was not stored");
    };
    // The stored reply's connection keeps no transaction open between runs.
    RawInsert raw(s.programPath(), s.reply);
    const bench::PairedRatios pairs =
        bench::RunPairs(state, [&] { return bench::NsOf(store); }, [&] { return bench::NsOf(raw); });
    state.SetItemsProcessed(state.iterations() * kRecords);
    pairs.report(state, "store_ms", "raw_insert_ms");
}
BENCHMARK(BM_StoreReply300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Iters(50));

} // namespace
