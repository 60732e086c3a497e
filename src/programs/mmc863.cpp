#include "programs/mmc863.h"
#include "programs/mmc800_rules.h"

#include "programs/fieldcells.h"
#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/state.h"

#include <memory>

namespace dravin::programs {

using sheet::kit::CellRef;
using sheet::kit::CodecRef;
using sheet::kit::KeyedTable;
using sheet::kit::OneRecordSheet;
using sheet::kit::RangeContext;
using sheet::kit::RecordCell;
using sheet::kit::Try;

namespace {

// --- 864: the DHCP server options, one record.
//
// Rows 1-4: the first and last address the server hands out, the subnet
// mask and the gateway (fields 0-3, 4-7, 8-11, 12-15); row 5 the server's
// port (field 18, a 16-bit word); row 6 whether the server runs (field 16,
// item code).  Field 17 and fields 20-180 are not shown and keep their
// values; field 19 is the restart flag the save sets.

constexpr int kRestartFlag864 = 19;
constexpr int kPortField864 = 18;
constexpr int kServerField864 = 16;

// A port 600-65535 in a 16-bit word by the exchange's sign rule (32768 is
// held as -1, 65535 as -32768).  0 or Null shows blank, and a blank cell stores 0; a text that
// is no port of that range keeps the stored value.
class Port864 final : public sheet::kit::FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 0)
            return {};
        return sheet::kit::WordText(stored);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok || v < 600 || v > 65535)
            return std::nullopt;
        return QVariant(static_cast<int>(app::LongToWord(v)));
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer; }
    sheet::kit::StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        bool number = false;
        text.toLongLong(&number);
        if (!number)
            return {};
        return {sheet::kit::StoreFault::Range, 600, 65535};
    }
};

const OneRecordSheet &sheet864()
{
    static const OneRecordSheet s = [] {
        OneRecordSheet s{.table = QStringLiteral("864")};
        const sheet::kit::RunCodecRef address = sheet::kit::DottedAddress(0);
        for (int i = 0; i < 4; ++i)
            s.cells.push_back({.row = 1 + i, .col = 1, .pos = 4 * i, .run = address});
        s.cells.push_back({.row = 5, .col = 1, .pos = kPortField864, .codec = std::make_shared<Port864>()});
        s.cells.push_back({.row = 6, .col = 1, .pos = kServerField864,
                           .codec = sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0})});
        return s;
    }();
    return s;
}

// Every field of the table's first record; empty when it has none.
QVariantList record864(RangeContext &ctx)
{
    QVariantList out;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [864]"));
    if (rs->eof())
        return out;
    for (int i = 0; i < rs->fieldCount(); ++i)
        out << rs->value(i);
    return out;
}

// Whether every cell still shows what a missing record shows.
bool showsNoRecord(RangeContext &ctx, const OneRecordSheet &s)
{
    for (const RecordCell &c : s.cells) {
        const CellRef cell{ctx, c.col};
        const QString none = c.run ? sheet::kit::ShownRun(cell, *c.run, QVariantList(c.run->width()))
                                   : sheet::kit::ShownText(cell, *c.codec, QVariant());
        if (ctx.grid.textMatrix(c.row, c.col).trimmed() != none.trimmed())
            return false;
    }
    return true;
}

// Saves a one-record sheet; a table without the record gains it only when
// a cell shows something other than what a missing record shows.  False
// when nothing was written.
bool saveRecord(RangeContext &ctx, const OneRecordSheet &s)
{
    auto rs = ctx.program.openRecordset(
        QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(s.table)));
    if (rs->eof() && showsNoRecord(ctx, s))
        return false;
    sheet::kit::SaveOneRecord(ctx, s);
    return true;
}

void load864(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, 1, QString()); });
    sheet::kit::LoadOneRecord(ctx, sheet864());
}

// The record is edited in place (or added when the table has none and the
// sheet shows anything).  Field 19 then says whether the exchange must
// restart for what is uploaded next: 1 when this save changed an address
// or the port.  On line the upload follows at once, so field 19 is exactly
// that; off line a restart asked by an earlier save and not yet uploaded
// stays asked.  Once the save has committed, SystemResetPending follows
// field 19, so that the Save function drops the link after the upload; a
// flag left by another program
// is cleared first, so 864 never drops the link for a change of its own
// that needs no restart.
void save864(RangeContext &ctx)
{
    app::State &st = app::state();
    st.SystemResetPending = false;
    const QVariantList before = record864(ctx);
    if (!saveRecord(ctx, sheet864()))
        return;
    const QVariantList after = record864(ctx);
    bool restart = false;
    for (int pos = 0; pos < after.size(); ++pos) {
        const QVariant was = pos < before.size() ? before.at(pos) : QVariant();
        if (RestartField864(pos) && after.at(pos) != was)
            restart = true;
    }
    const QVariant asked = before.value(kRestartFlag864);
    int flag = 0;
    if (restart)
        flag = 1;
    else if (st.OnLine)
        flag = 0;
    else if (after == before)
        return;   // nothing changed: the record stays as it was
    else
        flag = !asked.isNull() && asked.toInt() == 1 ? 1 : 0;
    if (after.value(kRestartFlag864).isNull() || after.value(kRestartFlag864).toInt() != flag) {
        // The first record, the one the sheet shows and saved.
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [864]"));
        rs->moveFirst();
        rs->edit();
        rs->setValue(kRestartFlag864, flag);
        rs->update();
    }
    ctx.onCommitted([flag] { app::state().SystemResetPending = flag == 1; });
}

// Rows 1-4 take an address typed as twelve digits and show it dotted, row 5
// a port of 600-65535; row 6 is the server's setting from its list, which
// cannot be cleared.
bool afterEdit864(sheet::EditContext &ctx, int row, int col)
{
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty() || row == 6)
        return false;   // a cleared cell and the setting go to the common rules
    if (row == 5) {
        sheet::CheckRangeOfText(ctx, 600, 65535, sheet::edit::RawCell(ctx, row, col), row, col);
        return true;
    }
    sheet::CheckTwelveDigitAddress(ctx, t, row, col);
    return true;
}

// A table without its record gets it at the save: once edited, every row
// shows what it stores (the addresses 0.0.0.0).
const bool rules864 = sheet::kit::RegisterProgramRules(
    864, sheet::kit::FillGaps({.afterEdit = afterEdit864, .addedRecordRows = rules800::AddedOneRecord(QStringLiteral("864"))},
                              rules800::Rules864()));
const bool stores864 = sheet::kit::RegisterOneRecordStore(864, [](RangeContext &) { return sheet864(); });

// --- 867: one record of bytes, fields 0-26 as nine rows of three values
// (field 3 * (row - 1) + column - 1); field 27 is not shown and keeps its
// value.  A value 0-254; 255 or Null shows blank, and a blank stores 255.

constexpr int kRows867 = 9;
constexpr int kCols867 = 3;

const OneRecordSheet &sheet867()
{
    static const OneRecordSheet s = [] {
        OneRecordSheet s{.table = QStringLiteral("867")};
        const CodecRef value = r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254});
        for (int r = 1; r <= kRows867; ++r)
            for (int c = 1; c <= kCols867; ++c)
                s.cells.push_back({.row = r, .col = c, .pos = kCols867 * (r - 1) + c - 1, .codec = value});
        return s;
    }();
    return s;
}

// A typed value shows at once as the save stores it ("000" as 0); a
// number beyond 254 is refused.
const bool stores867 = sheet::kit::RegisterOneRecordStore(867, [](RangeContext &) { return sheet867(); });

// --- 890: a clear request per station port: field 1 an item code (0 no,
// 1 yes; unset shows no, a blank stores 0).  Field 2 is the exchange's and
// is not shown; it keeps its value.

const CodecRef &clear890()
{
    static const CodecRef codec = sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0});
    return codec;
}


// Each port row edits its record in place; a port without a record gains
// one only when its cell no longer shows what a missing record shows.
void save890(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("890"), {QStringLiteral("port_no")});
    const QString none = sheet::kit::ShownText({ctx, 2}, *clear890(), QVariant());
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = sheet::kit::RowPort(g, r);
        if (!table.seek({port}) && g.textMatrix(r, 2).trimmed() == none.trimmed())
            continue;
        const bool existed = table.editOrAdd({port});
        sheet::kit::StoreCell(ctx, table.rs(), existed, 1, r, 2, *clear890());
        table.update();
    }
}

// --- 863: sixteen entries, entry_no = row - 1, column 0 shows the row.
// Column 1 a number of up to nine digits or "*" (field 1), columns 2-5 four
// addresses (fields 2-5, 6-9, 10-13, 14-17), column 6 a name of 32 bytes
// (field 18), columns 7-9 values 0-254 (fields 19-21, 255 blank), column 10
// a text of 16 bytes (field 22).

using EntryCell = FieldCell;

const std::vector<EntryCell> &cells863()
{
    static const std::vector<EntryCell> cells = [] {
        std::vector<EntryCell> v;
        v.push_back({.col = 1, .pos = 1, .codec = ShownTrimmed(TextOrNull(9))});
        const sheet::kit::RunCodecRef address = sheet::kit::DottedAddress(QVariant());
        for (int i = 0; i < 4; ++i)
            v.push_back({.col = 2 + i, .pos = 2 + 4 * i, .run = address});
        v.push_back({.col = 6, .pos = 18, .codec = ShownTrimmed(TextOrNull(32))});
        const CodecRef value = r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254});
        for (int i = 0; i < 3; ++i)
            v.push_back({.col = 7 + i, .pos = 19 + i, .codec = value});
        v.push_back({.col = 10, .pos = 22, .codec = ShownTrimmed(TextOrNull(16))});
        return v;
    }();
    return cells;
}

void load863(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [863]"));
        entries = sheet::kit::RowsByKey(*rs);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const QVariantList record = entries.value(r - 1);
        for (const EntryCell &c : cells863())
            Try([&] { g.setTextMatrix(r, c.col, ShownFieldCell(ctx, c, record)); });
    }
}

// Each row edits its entry in place: entries beyond the sheet's rows and the
// values of unchanged cells stay.  A row without an entry gains one only
// when a cell shows something other than what a missing entry shows.
void save863(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("863"), {QStringLiteral("entry_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existed = table.seek({r - 1});
        if (!existed) {
            bool shows = false;
            for (const EntryCell &c : cells863())
                shows = shows || g.textMatrix(r, c.col).trimmed() != ShownFieldCell(ctx, c, {}).trimmed();
            if (!shows)
                continue;
        }
        const QVariantList loaded = existed ? RecordOf(table.rs()) : QVariantList();
        table.editOrAdd({r - 1});
        for (const EntryCell &c : cells863())
            StoreFieldCell(ctx, table.rs(), existed, loaded, r, c);
        table.update();
    }
}

// Column 1 must differ from the same column of every other row (the first
// such row is named by its number); columns 2-5 take an address as twelve
// digits.  Other columns, and a cleared cell, go to the common rules.
bool afterEdit863(sheet::EditContext &ctx, int row, int col)
{
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty())
        return false;
    if (col >= 2 && col <= 5) {
        sheet::CheckTwelveDigitAddress(ctx, t, row, col);
        return true;
    }
    if (col != 1)
        return false;
    const grid::SheetGrid &g = ctx.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == row || sheet::edit::Cell(ctx, r, 1) != t)
            continue;
        const double number = sheet::edit::CellNumber(sheet::edit::Cell(ctx, r, 0));
        sheet::RefuseDuplicate(ctx, row, col, app::GetLangText(2395) + QString::number(static_cast<qint64>(number)));
        return true;
    }
    return true;
}

const bool rules863 = sheet::kit::RegisterProgramRules(863, sheet::kit::FillGaps({.afterEdit = afterEdit863}, rules800::Rules863()));

// What a typed entry cell can store: the codec its column is saved with, so
// that a value shows at once as the save stores it ("005" as 5).
const bool stores863 = sheet::kit::RegisterCellStore(863, [](RangeContext &ctx, int row, int col, const QString &text)
                                                         -> std::optional<sheet::kit::StoreVerdict> {
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const EntryCell &c : cells863())
        if (c.col == col)
            return sheet::kit::CheckTextAt(ctx, col, QStringLiteral("863"), c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
});

// An upload of 864 drops the link when the exchange restarts with it.
const bool window864 = sheet::kit::RegisterWindowFacts(864, {.dropsLink = sheet::kit::WindowFacts::DropsLink::WhenResetPending});

} // namespace

bool RestartField864(int pos) { return (pos >= 0 && pos < 16) || pos == kPortField864; }

const std::vector<sheet::kit::ProgramSheet> &Sheets863()
{
    static const std::vector<sheet::kit::ProgramSheet> sheets = {
        {.mmc = 890, .fields = {{.name = QStringLiteral("f1"), .col = 2, .codec = clear890()}}, .sortColumn = -1},
    };
    return sheets;
}

bool IsBuilt863(int16_t mmc) { return mmc == 863 || mmc == 864 || mmc == 867 || mmc == 890; }

void LoadMmc863(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 863: load863(ctx); break;
    case 864: load864(ctx); break;
    case 867: sheet::kit::LoadOneRecord(ctx, sheet867()); break;
    case 890: sheet::kit::LoadProgramSheet(ctx, Sheets863().front()); break;
    default: break;
    }
}

void SaveMmc863(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 863: save863(ctx); break;
    case 864: save864(ctx); break;
    case 867: saveRecord(ctx, sheet867()); break;
    case 890: save890(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
