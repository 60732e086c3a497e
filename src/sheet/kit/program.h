// One declaration per program sheet.  A regular program is described in one
// place: its table, its shape, its fields by name with the codec that turns
// each stored value into the cell's text and back, its sort column, its
// empty-sheet rule and the small hooks it needs after a fill.  The shape
// code loads and saves every declared program alike; an irregular program is
// a plain function on the same kit (RangeContext, KeyedTable, the codecs).
//
// Codecs are an open set: a new one is a class derived from FieldCodec (or
// one made by the factories of fieldcodecs.h); nothing central switches on
// them.
#pragma once

#include "sheet/kit/context.h"

#include "platform/db/database.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace dravin::sheet::kit {

// The cell a codec works for: the context and the grid column (some texts,
// such as the default text of a column, depend on the column).
struct CellRef {
    RangeContext &ctx;
    int col;
};

// Why a cell text cannot be stored, as the edit's refusal says it.
enum class StoreFault {
    None,
    WrongForm,        // a text the field cannot read
    Range,            // a number outside what the field holds
    UnknownStation,   // a station number no port carries
    NotInList,        // a text no item of the cell's list has
    Reserved,         // a number the field keeps for another meaning (its
                      // unset mark): stored, it would show as that
};
struct StoreRefusal {
    StoreFault fault = StoreFault::WrongForm;
    int32_t minimum = 0;   // Range: the values the field takes; Reserved: the number
    int32_t maximum = 0;
};

class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    // The cell text of a stored value; Null stands for a missing field or
    // record.  May throw: the loader then shows fallback() and goes on.
    virtual QString show(const CellRef &cell, const QVariant &stored) const = 0;
    // The value to store for a cell text (already trimmed); nullopt keeps
    // what the field holds.  A throw fails the whole save.
    virtual std::optional<QVariant> store(const CellRef &cell, const QString &text) const = 0;
    // The text a cell shows when show() failed: the text of an unset value.
    virtual QString fallback(const CellRef &cell) const { return show(cell, QVariant()); }
    // Whether the codec can store into a field of this type (checked against
    // the template's declaration by the tests).
    virtual bool fits(db::FieldType type) const = 0;
    // Why a non-blank text is refused when it is typed: store() cannot keep
    // it, or what it stores shows as nothing.  The message of the refusal
    // depends on it; by default the text has the wrong form.
    virtual StoreRefusal refusal(const CellRef &, const QString &) const { return {}; }
    // Whether a text (already trimmed) for which store() gives nullopt
    // keeps what the field holds by design: the mask a cell shows in place
    // of a secret, typed back, changes nothing.
    virtual bool keeps(const CellRef &, const QString &) const { return false; }
    // Whether a blank cell stores what its blank stores even where the
    // field's value shows blank as well: a pass code left blank is reset to
    // the default code, whatever blank value the field held.
    virtual bool blankResets(const CellRef &) const { return false; }
};
using CodecRef = std::shared_ptr<const FieldCodec>;

// Whether a field is shown and saved on this site (a field a site does not
// use is neither shown nor written: its stored value stays).
using SiteTest = bool (*)(const RangeContext &ctx);

struct FieldDecl {
    QString name;            // the field's name in the table
    int col = 0;             // the grid column showing it
    CodecRef codec;
    SiteTest onlyWhere = nullptr;
};

enum class Shape {
    // One row per port from the row builder (column 0 the port, column 1 its
    // station number); the record found by port_no.
    PerPort,
    // As PerPort, but every value column c from FixedCols is a record of its
    // own, keyed by port_no and `columnKey` = c - FixedCols; `fields` holds
    // the one value field (its col is ignored).
    PerPortByColumn,
    // As PerPort, the record found by port_no and tenant_no = the sheet's
    // tenant index (a table that keeps a record per port and tenant); a
    // record added by the save gets both keys.
    PerPortTenant,
};

// When the filled sheet counts as empty (the empty-sheet message, Save and
// Print disabled).
enum class EmptyWhen {
    NoDataRows,
};

// The program's own edit facts that the layout tables cannot give; the cell
// editing rules read them from the declaration before their own tables.
struct FixedList {
    int col = 0;
    std::vector<int16_t> items;          // item ids, in list order
};
struct EditFacts {
    const char *ownKeys = nullptr;       // characters key class 4 lets through besides the digits
    std::vector<int16_t> stationLead{};  // language texts leading a station-number list
    std::vector<int> portOnlyCols{};     // columns storing a port or none: their station list has no lead
    std::vector<FixedList> lists{};      // fixed pick lists of item texts, by column
};

struct ProgramSheet {
    int16_t mmc = 0;
    QString table{};                    // empty: the program number
    Shape shape = Shape::PerPort;
    QString columnKey{};                // PerPortByColumn: the second key field
    std::vector<FieldDecl> fields{};
    int sortColumn = 1;                 // data rows sorted by this column after a fill; -1 none
    EmptyWhen emptyWhen = EmptyWhen::NoDataRows;
    // Runs after the rows are filled (hidden columns, header texts of a site).
    void (*afterFill)(RangeContext &ctx) = nullptr;
    EditFacts edit{};

    QString tableName() const { return table.isEmpty() ? QString::number(mmc) : table; }
};

// Fields a..b of the same codec in consecutive columns: names
// prefix + (first .. first + count - 1), columns from firstCol.
std::vector<FieldDecl> FieldRun(const QString &prefix, int first, int count, int firstCol, const CodecRef &codec);

// The declaration of `mmc` in a list, or null.
const ProgramSheet *FindSheet(const std::vector<ProgramSheet> &sheets, int16_t mmc);

// Fills the sheet of a declared program: the rows from the row builder, then
// every declared cell.  Never throws: a cell whose value cannot be shown gets
// its codec's fallback text and the rest of the sheet fills.
void LoadProgramSheet(RangeContext &ctx, const ProgramSheet &sheet);
// Saves the rows the last fill left: each row's record by its key (added
// when missing), every declared field that its codec writes; a cell of an
// existing record that shows what was loaded keeps its stored value.  Never
// deletes.
// Throws on a failed write (the save then rolls back as a whole).
void SaveProgramSheet(RangeContext &ctx, const ProgramSheet &sheet);

// Where the declarations of every range are found: the programs library
// installs its look-up, so that the sheet core (the cell editing rules) can
// read a program's facts without depending on the range code.
using SheetLookup = const ProgramSheet *(*)(int16_t mmc);
bool SetSheetLookup(SheetLookup lookup);
// The declaration of a program; null for one not declared (or no look-up).
const ProgramSheet *DeclaredProgramSheet(int16_t mmc);

// The key of a data row: the leading number of column 0.
int RowPort(const grid::SheetGrid &g, int row);

} // namespace dravin::sheet::kit
