// What every dump writer works with: the program's rows, the port map (read
// once per run), the program's item and label texts (each read once per
// program), the line being built with its entry counter, and the lines the
// writer writes.  A writer is a function of the frame; it changes no table.
#pragma once

#include "dump/dumptext.h"

#include "platform/db/database.h"
#include "sheet/kit/context.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <memory>

namespace dravin::dump {

// What a run shares between its blocks: the databases and table 724.
class DumpContext {
public:
    DumpContext(db::Database &program, db::Database &layout);
    db::Database &program;
    db::Database &layout;
    // Table 724 as the file held it when first asked for in the run (the
    // index the sheets share while the file is unchanged).
    const sheet::kit::StationIndex &stations();
    // The station of a port in tenant index 0 or 1 as table 724 stores it,
    // blanks kept; empty where stations() has none.
    QString storedStation(int16_t port, int tenant);

    // A port's row of table 724 as stored: device and the stations of
    // tenants 1 and 2, untrimmed, Null where the row holds Null.
    struct StoredPort {
        QVariant device;
        QVariant tenant1;
        QVariant tenant2;
    };
    // The stored row of `port` (the first in table order); null for a port
    // the table lacks.  Table 724 is read once per run; when that read
    // fails, each call throws its error, as a query of the port would.
    const StoredPort *storedPort(StoredNumber port);

    // "(" + `station` right-aligned in 4 + ") ", made once per station text
    // in the run.
    const QString &prefix(const QString &station);

private:
    // A port's row of table 724 with what storedStation gives for each
    // tenant and the prefix of that station.
    struct PortEntry {
        StoredPort stored;
        QString shown[2];
        QString prefix[2];
    };
    const PortEntry *portEntry(StoredNumber port);
    // Whether the file has table 724 (asked once per run).
    bool hasPortMap();
    // portEntry where the file has table 724, else null.
    const PortEntry *shownEntry(int16_t port);
    friend class Frame;

    std::shared_ptr<const sheet::kit::StationIndex> stations_;
    std::optional<bool> has724_;
    // By the port as stored: a port no 16 bits hold is listed as it is.
    std::unique_ptr<QHash<qint64, PortEntry>> storedPorts_;
    QHash<QString, QString> prefixes_;
    // The station of the row eachStationRow is at and its prefix, so that
    // the prefix of that station is no look-up.
    QString rowStation_;
    QString rowPrefix_;
};

// Texts by id, each looked up once: the small ids (labels and item texts)
// in a table by id, the others in a hash.  Text ids are 16 bits: a number
// beyond them has no text.
class TextCache {
public:
    template <typename Lookup>
    const QString &get(StoredNumber number, Lookup lookup)
    {
        const std::optional<int16_t> n = number.to<int16_t>();
        if (!n)
            return none_;
        const int id = *n;
        if (id >= 0 && id < kTabled) {
            if (static_cast<size_t>(id) >= tabled_.size())
                tabled_.resize(static_cast<size_t>(id) + 1);
            std::optional<QString> &slot = tabled_[static_cast<size_t>(id)];
            if (!slot)
                slot = lookup(static_cast<int16_t>(id));
            return *slot;
        }
        auto it = others_.constFind(id);
        if (it == others_.constEnd())
            it = others_.insert(id, lookup(static_cast<int16_t>(id)));
        return *it;
    }

private:
    static constexpr int kTabled = 2048;
    std::vector<std::optional<QString>> tabled_;
    QHash<int, QString> others_;
    const QString none_;
};

class Frame {
public:
    // `rows` is the program's table (at least one row), `out` receives the
    // written lines, each ending in CR LF, after what it holds.
    Frame(DumpContext &ctx, db::Recordset &rows, int16_t mmc, QString &out);
    ~Frame();

    DumpContext &ctx;
    db::Recordset &rows;
    const int16_t mmc;

    // Texts: label n of the program (mmc_text), item text n, a language text;
    // each empty when there is none, as for a number no text id can be.
    QString label(StoredNumber id);
    QString item(StoredNumber id);
    QString lang(StoredNumber id);
    // The item text of a code field: the code plus `offset`; a Null or 255
    // field stands for `defaultCode`.
    QString code(const QVariant &value, int offset = 0, int defaultCode = 0);
    // The item text of a number field plus `offset`, without the unset rule.
    QString itemOf(const QVariant &value, int offset = 0) { return item(StoredNumber(value) + offset); }
    // The none text shown for a missing value.
    QString none() { return lang(10000); }
    // The heads of the entries of WritePairedCodes by field position m:
    // labels 2m+2 "_" 2m+3 padded to 20, then " : "; empty where label 2m+2
    // is.  Made once per program.
    const QVector<QString> &pairedCodeHeads();

    // The station of a port in tenant index 0 or 1: trimmed, empty for a port
    // not in the map or without a number.
    QString station(int16_t port, int tenant = 0) const;
    // The same station as table 724 stores it, blanks kept: what the station
    // prefix shows.
    QString storedStation(int16_t port, int tenant = 0) const;
    // Port field: empty for no port (or a number no port can be), else the
    // station of the port.
    QString portField(const QVariant &value, int tenant = 0) const;
    // The station of a stored or computed port number; empty when it is no
    // port (see PortOf).
    QString stationOf(StoredNumber port, int tenant = 0) const;
    // "(" + the station right-aligned in 4 + ") ": the station prefix.
    QString prefix(const QString &station) { return ctx.prefix(station); }
    // The current row's value at `position`.
    QVariant at(int position) const { return rows.value(position); }
    QVariant at(const QString &name) const { return rows.value(name); }

    // Row loop with the row filter of per-port tables: calls `row` with the
    // stored station (for the prefix) of each row whose port (position 0)
    // has one, in table order.  A file without table 724 has no stations.
    void eachStationRow(const std::function<void(const QString &station)> &row);
    // The same filter over `over`, a query of a per-port table in an order
    // of its own, which the loop moves through.  The port map is read here
    // as the writer's own: without table 724 the loop fails as that read
    // does.
    void eachStationRow(db::Recordset &over, const std::function<void(const QString &station)> &row);
    // The table's ports in ascending order, each with its rows (positions in
    // `rows`, table order).
    std::map<int16_t, QVector<int>> rowsByPort();
    // Row positions ordered by a field's number (ties keep table order).
    QVector<int> sortedBy(QVector<int> positions, const QString &field);
    // First row (table order) among `positions` (all rows when empty) whose
    // field `field` equals `value`; moves to it.  False when none.
    bool findRow(const QString &field, StoredNumber value, const QVector<int> &positions = {});
    bool findRow(const QVector<std::pair<QString, StoredNumber>> &match, const QVector<int> &positions = {});

    // Writing.
    void line(const QString &text);
    // Text with no line end of its own: the block's closing line ends end it.
    void text(const QString &text);
    // Entry list: appends `entry` to the pending line; every `perLine`-th
    // entry writes it.  The entry counter starts at 1 with the writer.
    void entry(const QString &entry, int perLine);
    // After the loop: writes the pending line when it is not blank.
    void endEntries();

private:
    // The program's item texts and labels, read at the first look-up; null
    // when the program has none.
    db::Recordset *items();
    db::Recordset *labels();

    QString &out_;
    LineBuilder lines_;
    bool listStarted_ = false;
    bool itemsRead_ = false;
    bool labelsRead_ = false;
    std::unique_ptr<db::Recordset> items_;
    std::unique_ptr<db::Recordset> labels_;
    TextCache itemCache_;
    TextCache labelCache_;
    TextCache langCache_;
    std::optional<QVector<QString>> pairedHeads_;
};

// The code fields of the current row from position 1 on, two to a line: an
// odd field opens a line after 7 blanks, an even one stands from column 41;
// field m is labelled by labels 2m+2 "_" 2m+3 and left out when the first
// is empty.
void WritePairedCodes(Frame &f);

// "(Tenant1) ": the heading of a tenant's part of a tenant-keyed table.
QString TenantHeading(Frame &f, int tenant);

// The small systems (kinds 17 and 18), whose tables show fewer fields.
bool SmallSystem();

// Whether an item_info row (current row of `items`) applies to the site: its
// country mask has 1 at the site's country and its system mask 1 at the
// site's system kind.  The version range is not looked at.
bool ItemApplies(const db::Recordset &items);

// A writer of one program range.
using Writer = void (*)(Frame &);

void WriteDataOfMmc_100(Frame &f);
void WriteDataOfMmc_110(Frame &f);
void WriteDataOfMmc_120(Frame &f);
void WriteDataOfMmc_200(Frame &f);
void WriteDataOfMmc_210(Frame &f);
void WriteDataOfMmc_300(Frame &f);
void WriteDataOfMmc_310(Frame &f);
void WriteDataOfMmc_400(Frame &f);
void WriteDataOfMmc_410(Frame &f);
void WriteDataOfMmc_420(Frame &f);
void WriteDataOfMmc_500(Frame &f);
void WriteDataOfMmc_600(Frame &f);
void WriteDataOfMmc_610(Frame &f);

} // namespace dravin::dump
