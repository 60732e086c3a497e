// The frame range loaders and savers work in: the sheet, the databases, the
// program's item and default texts (opened once per fill or save by the
// dispatcher), and the shared state; a guard for the statements a loader
// lets fail; and the save runner that makes a save all or nothing.
#pragma once

#include "sheet/sheetenv.h"

#include "core/state.h"
#include "platform/db/database.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dravin::sheet::kit {

// Runs one statement of a loader: any error it raises (database, grid,
// number overflow) is dropped and the caller goes on with the next one.
template <typename F>
void Try(F &&statement) noexcept
{
    try {
        std::forward<F>(statement)();
    } catch (...) {
    }
}

// Whether the current row of a layout table applies to the site: its
// trimmed country, System and Version texts pass IsValidForSystem; a Null
// mask does not apply.
bool RowApplies(const db::Recordset &rs);
// Moves to the first row matching the criteria (table order) that applies
// to the site; false when there is none.  Database errors reach the caller.
bool FindApplicable(db::Recordset &rs, const QString &criteria, const QVariantList &params);

// The query of table 724's rows: port, device and the two station numbers,
// each as stored.  StationNumber reads a station number from it.
QString PortMapQuery();

// The station number a stored value of table 724 holds, as UTF-8: the value
// with the blanks at both ends taken off (spaces, tabs, line and page ends:
// characters 9 to 13 and 32), then cut to `width` characters (no cut for 0
// or less), a character counted from its lead byte and the count ending at
// a zero byte.  It looks only at the blanks at its ends and at the
// characters it keeps, so a station text past its width (a file from
// outside may hold one of any length) costs no more than a short one.
QByteArrayView StationNumberPart(QByteArrayView stored, int width);

// The width the file declares for each station field of table 724 (tenant
// index 0 and 1); 0 where it declares none.
std::array<int, 2> StationWidths(db::Database &program);

// The station number in `column` of a row of PortMapQuery, as
// StationNumberPart gives it; a null text for Null.
QString StationNumber(const db::RowReader &rows, int column, int width);

// Port and station numbers of table 724, read once: the range code looks
// them up row by row without a query each, and the lists of ports by device
// kind (the port rows, the station selectors) take their ports from it.
// StationsOf gives the one index of a file that every sheet, selector and
// list shares until the table changes.
class StationIndex {
public:
    class Port {
    public:
        uint8_t device = 255;      // 255 also for a Null device
        // The two numbers as stored, blanks and all (a null text for Null):
        // the sheets that show a number as the file holds it take these.
        std::array<QString, 2> stored;

        // The number in tenant index 0 or 1 as looked up: trimmed and cut
        // to its width; empty for Null or blank.
        const QString &number(size_t tenant) const
        {
            return (ownNumbers_ >> tenant) & 1u ? (*numbers_)[tenant] : stored[tenant];
        }
        const QString &tenant1() const { return number(0); }
        const QString &tenant2() const { return number(1); }

    private:
        friend class StationIndex;
        // Most numbers are stored as they are looked up (the tool stores
        // them so): those read as their stored text, without a text of
        // their own.  Bit t of ownNumbers_ marks a number of tenant index
        // t that differs, kept in numbers_.
        uint8_t ownNumbers_ = 0;
        std::unique_ptr<std::array<QString, 2>> numbers_;
    };
    // A row whose port is not Null: the port as find takes it (cut to 16
    // bits) and its device and numbers.
    struct Row {
        int16_t port;
        Port values;
    };
    // A port as the lists by device kind give it: the port as stored (a
    // Null port as 0), its number in the tenant trimmed (as stored, not cut
    // to its field's width) and its device as stored.
    struct Listed {
        int port = 0;
        QString station;
        QVariant device;
    };

    // Reads table 724 of `program`; a missing table gives an empty index.
    // With `before`, an index of the same file made before, each number
    // stored as before at the same place shares the text that index holds
    // instead of making it again.
    explicit StationIndex(db::Database &program, const StationIndex *before = nullptr);
    StationIndex(const StationIndex &) = delete;
    StationIndex &operator=(const StationIndex &) = delete;

    // The station number of `port` in tenant index 0 or 1; empty for a port
    // not in the map, a number that is empty, or another tenant.  With
    // `requireDevice`, a port whose device is 255 has none either.
    QString stationOf(int16_t port, int16_t tenant, bool requireDevice = false) const;
    // The port of the first row (table order) whose number in the tenant is
    // `station` (trimmed, compared without regard to case); nullopt when none.
    std::optional<int16_t> portOf(const QString &station, int16_t tenant) const;
    const Port *find(int16_t port) const;
    // The rows, in table order, whose device is the whole number `device`
    // and whose number in tenant index 0 or 1 is neither Null nor spaces
    // only.
    std::vector<Listed> listed(int device, int16_t tenant) const;

    // Whether the table was read and each of its ports is a whole number of
    // 16 bits (none Null) that no other row holds, as the table's key keeps
    // them in a file of the tool's: then rows() holds every row of the
    // table, each port once, exactly as stored, and the order of the rows
    // decides nothing.
    bool onePerPort() const { return onePerPort_; }
    // The rows whose port is not Null, in table order.
    const std::vector<Row> &rows() const { return rows_; }

private:
    // A row with a whole device and a number in either tenant, in table
    // order: its port as listed, its device, where its numbers are
    // (rows_[source], or unported_[-1 - source] for a row without a port),
    // its device as stored (-1: the whole number `device`, as the tool
    // stores it; else deviceValues_[deviceValue]) and the tenant indexes it
    // is listed in (bit 0 and bit 1).  A listed number is the stored text
    // trimmed, made when it is asked for.
    struct ListedRow {
        int port;
        int device;
        int source;
        int deviceValue;
        uint8_t tenants;
    };
    // Where the first row of `port` is kept: -1 until it has one.
    int &firstRowSlot(int16_t port);
    // The stored number of tenant index `tenant` of the row at `row` when
    // it is `text` (each byte a character); null when it is not.
    const QString *storedAs(size_t row, size_t tenant, QByteArrayView text) const;

    std::vector<Row> rows_;           // table order
    // Port -> its first row: the ports from 0 up to a layout's largest in
    // a table by port (-1: none), any other in a hash.
    std::vector<int> firstRowByPort_;
    QHash<int16_t, int> firstRowOther_;
    std::vector<ListedRow> listed_;   // table order
    std::vector<Port> unported_;      // the numbers of listed rows without a port
    std::vector<QVariant> deviceValues_;
    bool onePerPort_ = false;
    // Lower-case station number -> port of its first row, per tenant; made
    // at the first portOf.
    mutable std::unique_ptr<std::array<QHash<QString, int16_t>, 2>> byStation_;
};

// Table 724 of `program` as the file holds it now, shared: read once and
// kept by the connection until the table may have changed (a row of it
// written by the connection, a change of the schema, a change the engine
// did not report row by row, or a commit of another connection), so that
// the sheets, selectors and lists opened meanwhile read it only once, and
// again after the tool's saves of other tables.  A missing table gives an
// empty index.  A read that fails throws its error.
std::shared_ptr<const StationIndex> StationsOf(db::Database &program);

// What a range procedure is given.
class RangeContext {
public:
    RangeContext(SheetEnv &env, SheetSelection &sel, db::Database &program, db::Database &layout,
                 db::Recordset *items, db::Recordset *defaults);

    SheetEnv &env;
    SheetSelection &sel;
    grid::SheetGrid &grid;      // env.grdForm
    db::Database &program;      // the current program database
    db::Database &layout;       // the layout database
    db::Recordset *items;       // the program's item texts; null when they could not be opened
    db::Recordset *defaults;    // the program's default texts; likewise
    app::State &state;

    // Work a saver leaves until its save has committed (shared state that
    // must not change when the save rolls back); the save dispatcher runs it
    // after the commit.  Without a save (null) it runs at once.
    std::vector<std::function<void()>> *afterCommit = nullptr;
    void onCommitted(std::function<void()> work)
    {
        if (afterCommit)
            afterCommit->push_back(std::move(work));
        else
            work();
    }

    int16_t mmc() const { return sel.mmc_no; }
    int16_t tenant() const { return sel.tenant; }
    int16_t group() const { return sel.group; }

    // Table 724 as the file held it when first asked for in this call.
    const StationIndex &stations();

    // The item text of `id` in `items` (app::GetItemText), remembered for
    // this call: a sheet shows the same few codes row after row, and each
    // look-up walks the rows that carry the id.
    QString itemText(int16_t id);

private:
    std::shared_ptr<const StationIndex> stations_;
    db::Recordset *itemTextsOf_ = nullptr;   // the `items` the texts below were read from
    QHash<int16_t, QString> itemTexts_;
};

// Opens the item and default texts of `mmc` in the language's tables of the
// layout database; a table that cannot be opened gives null.
struct ProgramTexts {
    std::unique_ptr<db::Recordset> items;
    std::unique_ptr<db::Recordset> defaults;
};
ProgramTexts OpenProgramTexts(db::Database &layout, int16_t mmc);

// Runs `saver` in one transaction of `program`.  A saver reports a failed
// write by throwing; then every write of the save is rolled back, the user
// is told (with the error's text), and the result is false.  True when the
// save committed.
bool RunSave(db::Database &program, int16_t mmc, const std::function<void()> &saver);

// While it lives, a failed save cannot keep the sheet's edits (the sheet
// closes whatever the save does): its message does not advise Save As,
// which would find nothing left to keep.
class ScopedSaveDropsEdits {
public:
    ScopedSaveDropsEdits();
    ~ScopedSaveDropsEdits();
    ScopedSaveDropsEdits(const ScopedSaveDropsEdits &) = delete;
    ScopedSaveDropsEdits &operator=(const ScopedSaveDropsEdits &) = delete;
};

} // namespace dravin::sheet::kit
