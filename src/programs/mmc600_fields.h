// Cells and fields the sheets of programs 600-609 share: cell texts, item
// and default texts, station numbers, and the rule by which one field is
// shown in a cell and stored from it.
#pragma once

#include "programs/mmc420_frame.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/program.h"

#include "core/portmap_lookup.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace dravin::programs::f600 {

using r420::ReadNumber;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::StoreFault;
using sheet::kit::StoreRefusal;
using sheet::kit::StoreVerdict;

constexpr int kNone = app::NoPort;   // -32768: no port, no destination

// --- Cells, numbers and texts.

// The trimmed text of a cell; empty where the grid cannot give it.
QString at(const grid::SheetGrid &g, int row, int col);
void put(RangeContext &ctx, int row, int col, const QString &text);

// Whether a stored value is Null or one of the unset values.
bool isUnset(const QVariant &v, std::initializer_list<int> unset);

QString itemText(RangeContext &ctx, int id);
// The code of an item text (its id minus the offset); nullopt for a text no
// applicable item of the program carries or a code outside 0..hi.
std::optional<int> itemCode(RangeContext &ctx, const QString &text, int offset, int hi = 254);
QString defaultText(RangeContext &ctx, int fieldIndex, int option = 0);

// The station number of a port in the tenant; empty for none.
QString station(RangeContext &ctx, const QVariant &port, int16_t tenant, bool requireDevice = false);
std::optional<int> portOf(RangeContext &ctx, const QString &text, int16_t tenant);

// --- How one field reads and writes.

struct FieldRule {
    std::function<QString(const QVariant &)> show;
    // The value for a cell text (trimmed, maybe blank); nullopt keeps the
    // stored value.
    std::function<std::optional<QVariant>(const QString &)> store;
    // Why a text store() cannot keep is refused when it is typed.
    StoreRefusal refused{};
};

// Shows field `field` of the record `rs` is on (none: Null) in a cell by its
// rule; a value that cannot be read or shown leaves the cell empty.
void showField(RangeContext &ctx, int row, int col, const FieldRule &rule, db::Recordset *rs, int field);

// Writes field `pos` of the row being edited or added.  A cell of an
// existing row that still shows what its stored value shows keeps that
// value, so a sheet saved unchanged leaves its rows as they were.
void putField(db::Recordset &rs, bool existing, int pos, const QString &text, const FieldRule &rule);

// A byte-sized number; unset (Null, 255) shows `unsetText`; blank stores
// `blank` (255, unset, unless the program gives a blank cell its own value).
FieldRule numberRule(QString unsetText, int shift = 0, int hi = 254, int blank = 255);

// A byte-sized item code shown as the item text of code + offset; unset
// shows `unsetText`; blank stores 255; an unknown text keeps the code.
FieldRule itemRule(RangeContext &ctx, int offset, QString unsetText);

// The table keyed by `key`, only the sheet's tenant's rows with `byTenant`.
std::unique_ptr<KeyedTable> openKeyed(RangeContext &ctx, const QString &table, const QString &key, bool byTenant);

// Starts editing the key's row of the tenant, or adds it with the tenant.
bool editOrAddForTenant(RangeContext &ctx, KeyedTable &t, int key);

bool kind17or18(int16_t k);

// What a typed cell can store: the rule its saver stores it by, checked
// against the field `pos` of `table` it is written to.
std::optional<StoreVerdict> checkRule(RangeContext &ctx, const QString &table, int pos, int col, const FieldRule &rule,
                                      const QString &text);

} // namespace dravin::programs::f600
