// Programs 512-515 of the range: the holidays (512) and the dated periods
// (515), numbered entry lists compacted on save; the times of day (513)
// and the tone destinations (514).
#include "programs/mmc500_512.h"
#include "programs/mmc500_fields.h"
#include "programs/mmc500_rules.h"

#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <QHash>

#include <array>
#include <functional>

namespace dravin::programs::f500 {

using namespace sheet::kit;

// --- 512, 515: numbered entry lists, compacted on save.

const EntryList kHolidays{512, QStringLiteral("entry_no"), true, 2, {0, 0}};
const EntryList kPeriods{515, QStringLiteral("entry"), false, 1, {2000, 0, 0, 0, 0}};

namespace {

KeyedTable entryTable(RangeContext &ctx, const EntryList &l)
{
    QStringList keys{l.entryField};
    if (l.byTenant)
        keys.prepend(QStringLiteral("tenant_no"));
    return l.byTenant ? KeyedTable(ctx.program, QString::number(l.mmc), keys, QStringLiteral("tenant_no = ?"), {ctx.tenant()})
                      : KeyedTable(ctx.program, QString::number(l.mmc), keys);
}

QVariantList entryKey(RangeContext &ctx, const EntryList &l, int entry)
{
    return l.byTenant ? QVariantList{ctx.tenant(), entry} : QVariantList{entry};
}

CodecRef entryCodec(int shift) { return Number({.unset = {255}, .blank = 255, .shift = shift}); }

} // namespace

void loadEntries(RangeContext &ctx, const EntryList &l)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(entryTable(ctx, l)); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int entry = r - g.fixedRows();
        Try([&] { g.setTextMatrix(r, 0, QString::number(entry + 1)); });
        bool found = false;
        Try([&] { found = table && table->seek(entryKey(ctx, l, entry)); });
        for (size_t i = 0; i < l.shifts.size(); ++i) {
            const int col = 1 + static_cast<int>(i);
            QVariant stored;
            if (found)
                Try([&] { stored = table->rs().value(l.firstPos + static_cast<int>(i)); });
            ShowCell(ctx, r, col, *entryCodec(l.shifts[i]), stored);
        }
    }
}

namespace {

// The values a row stands for: each cell's value, the stored value of its
// entry where the cell still shows it or holds a text that is no value, and
// unset (255) for an empty cell.  A row is complete when none is unset; it
// is as loaded when every cell still shows what its entry gave it.
std::vector<int> rowValues(RangeContext &ctx, const EntryList &l, KeyedTable &table, int row, bool &complete,
                           bool &asLoaded)
{
    grid::SheetGrid &g = ctx.grid;
    // The entry the row stands for, wherever an earlier save of the open
    // sheet has moved it; a row left without one finds none.
    const int record = RecordRow(g, row);
    const bool found = record >= 0 && table.seek(entryKey(ctx, l, record - g.fixedRows()));
    std::vector<int> out;
    complete = true;
    asLoaded = true;
    for (size_t i = 0; i < l.shifts.size(); ++i) {
        const int col = 1 + static_cast<int>(i);
        const CodecRef codec = entryCodec(l.shifts[i]);
        const QVariant stored = found ? table.rs().value(l.firstPos + static_cast<int>(i)) : QVariant();
        const QString text = cellAt(g, row, col);
        const bool shows = found ? codec->show({ctx, col}, stored).trimmed() == text : text.isEmpty();
        asLoaded = asLoaded && shows;
        int v = 255;
        if (found && shows) {
            v = IsUnset(stored, {255}) ? 255 : stored.toInt();
        } else if (const auto s = codec->store({ctx, col}, text)) {
            v = s->toInt();
        } else {
            v = IsUnset(stored, {255}) ? 255 : stored.toInt();
        }
        if (v == 255)
            complete = false;
        out.push_back(v);
    }
    return out;
}

} // namespace

// Whether row `row` of an entry list holds some of its entry's cells but not
// all, counting the cells of `cleared` (a selection being cut) as empty.
bool partlyFilled(const grid::SheetGrid &g, const EntryList &l, int row, const grid::CellRange *cleared = nullptr)
{
    int filled = 0;
    const int cells = static_cast<int>(l.shifts.size());
    for (int i = 0; i < cells; ++i) {
        const int col = 1 + i;
        const bool cut = cleared && row >= cleared->top && row <= cleared->bottom && col >= cleared->left &&
                         col <= cleared->right;
        filled += !cut && col < g.cols() && !cellAt(g, row, col).isEmpty() ? 1 : 0;
    }
    return filled > 0 && filled < cells;
}

constexpr int16_t kIncompleteEntry = 30200;

void tellIncomplete(QWidget *window = nullptr)
{
    dialogs::MsgBox(app::GetLangText(kIncompleteEntry), dialogs::Icon::Information, dialogs::Buttons::Ok,
                    app::GetLangText(2024), {}, window);
}

// The complete rows become entries 0, 1, ... in sheet order and the rest of
// the sheet's entries are unset.  Entries beyond the sheet's rows were never
// shown and are kept.  A row left partly filled is dropped.  The user was
// told so by the edit or the cut that left it so; a row that came partly
// filled from its stored entry (a value unset) and was not edited since is
// told here.  Each row is told the entry it became (none for a row
// dropped), so that the next save of the open sheet finds it.
void saveEntries(RangeContext &ctx, const EntryList &l)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table = entryTable(ctx, l);
    std::vector<std::vector<int>> complete;
    StoredRows placed(g);
    bool untold = false;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool whole = false, asLoaded = false;
        auto values = rowValues(ctx, l, table, r, whole, asLoaded);
        placed.at(r, whole ? g.fixedRows() + static_cast<int>(complete.size()) : -1);
        if (whole)
            complete.push_back(std::move(values));
        untold = untold || (asLoaded && partlyFilled(g, l, r));
    }
    if (untold)
        tellIncomplete();
    const int n = g.rows() - g.fixedRows();
    for (int e = 0; e < n; ++e) {
        const bool existing = table.editOrAdd(entryKey(ctx, l, e));
        for (size_t i = 0; i < l.shifts.size(); ++i) {
            const int pos = l.firstPos + static_cast<int>(i);
            const int v = e < static_cast<int>(complete.size()) ? complete[static_cast<size_t>(e)][i] : 255;
            if (existing && v == 255 && table.rs().value(pos).isNull())
                continue;   // an unset Null stays Null
            table.rs().setValue(pos, v);
        }
        table.update();
    }
    placed.commit(ctx);
    if (l.mmc == 512 && !small1718(ctx)) {
        // The tenant's mode, shown in the group selector counted from 1.
        const bool found = table.seek(entryKey(ctx, l, 200));
        const QVariant stored = found ? table.rs().value(2) : QVariant();
        const QString shown = IsUnset(stored, {255}) ? QStringLiteral("1") : dravin::NumberText(stored, 1);
        const QString text = ctx.env.cboGroup.text().trimmed();
        if (found && text == shown)
            return;
        QVariant v = 255;
        if (!complete.empty()) {
            const auto mode = ReadNumber(text, 1, 255);
            if (!mode)
                return;
            v = *mode - 1;
        }
        table.editOrAdd(entryKey(ctx, l, 200));
        table.rs().setValue(2, v);
        table.update();
    }
}

void load512(RangeContext &ctx)
{
    loadEntries(ctx, kHolidays);
    if (small1718(ctx))
        return;
    QString text = QStringLiteral("1");
    Try([&] {
        KeyedTable table = entryTable(ctx, kHolidays);
        if (table.seek(entryKey(ctx, kHolidays, 200)) && !IsUnset(table.rs().value(2), {255}))
            text = dravin::NumberText(table.rs().value(2), 1);
    });
    Try([&] {
        // The stored mode is shown, not chosen: no Click, so the filled
        // sheet is not marked modified.
        const int index = static_cast<int>(ctx.env.cboGroup.entries().indexOf(text));
        if (index >= 0)
            ctx.env.cboGroup.showListIndex(index);
        ctx.env.cboGroup.setText(text);
    });
}

namespace {

// --- 513: three times of a tenant, hour and minute each.

// An hour or a minute: 0 to 254, blank unset (255).
const CodecRef &timePart()
{
    static const CodecRef c = Number({.unset = {255}, .blank = 255});
    return c;
}

} // namespace

void load513(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = openRecords(ctx, 513, true); });
    if (!rs || rs->recordCount() == 0)
        return;
    for (int i = 0; i < 3; ++i) {
        QVariant h, m;
        Try([&] { h = rs->value(2 * i + 1); });
        Try([&] { m = rs->value(2 * i + 2); });
        if (IsUnset(h, {255}) || IsUnset(m, {255}))
            continue;
        Try([&] { g.setTextMatrix(i + 1, 1, QString::number(h.toInt())); });
        Try([&] { g.setTextMatrix(i + 1, 2, QString::number(m.toInt())); });
    }
}

// A time is stored whole or unset (255 twice); a time still showing what
// was loaded, or holding a text that is no value, keeps what it holds.
void save513(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = openRecords(ctx, 513, true);
    const bool existing = editFirst(ctx, *rs, true);
    for (int i = 0; i < 3; ++i) {
        const QString h = cellAt(g, i + 1, 1);
        const QString m = cellAt(g, i + 1, 2);
        const int hp = 2 * i + 1;
        if (existing) {
            const QVariant sh = rs->value(hp), sm = rs->value(hp + 1);
            const bool unset = IsUnset(sh, {255}) || IsUnset(sm, {255});
            const bool same = unset ? h.isEmpty() && m.isEmpty()
                                    : h == QString::number(sh.toInt()) && m == QString::number(sm.toInt());
            if (same)
                continue;
        }
        if (h.isEmpty() || m.isEmpty()) {
            rs->setValue(hp, 255);
            rs->setValue(hp + 1, 255);
            continue;
        }
        const auto vh = timePart()->store({ctx, 1}, h), vm = timePart()->store({ctx, 2}, m);
        if (!vh || !vm)
            continue;
        rs->setValue(hp, *vh);
        rs->setValue(hp + 1, *vm);
    }
    rs->update();
}

namespace {

// --- 514: a destination per tenant entry.

constexpr int kNoDestination = 2000;

QString noDestinationText() { return app::GetLangText(10001); }

class DestinationCodec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768 || stored.toInt() == kNoDestination)
            return noDestinationText();
        const QString station =
            cell.ctx.stations().stationOf(static_cast<int16_t>(stored.toInt()), cell.ctx.tenant());
        return station.isEmpty() ? noDestinationText() : station;
    }
    // A station number no port of the tenant carries keeps the stored port.
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty() || t == noDestinationText().trimmed())
            return QVariant(kNoDestination);
        if (const auto port = cell.ctx.stations().portOf(t, cell.ctx.tenant()))
            return QVariant(*port);
        return std::nullopt;
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }
};

const DestinationCodec &destination()
{
    static const DestinationCodec c;
    return c;
}

KeyedTable table514(RangeContext &ctx)
{
    return KeyedTable(ctx.program, QStringLiteral("514"), {QStringLiteral("tenant_no"), QStringLiteral("tone_no")},
                      QStringLiteral("tenant_no = ?"), {ctx.tenant()});
}

} // namespace

void load514(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] {
        g.select(g.fixedRows(), 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(table514(ctx)); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QVariant stored;
        Try([&] {
            if (table && table->seek({ctx.tenant(), r - 1}))
                stored = table->rs().value(2);
        });
        ShowCell(ctx, r, 1, destination(), stored);
    }
    if (ctx.state.CountryCode == 13 && ctx.state.SystemKind != 38) {
        Try([&] { g.setRowHeightMin(0); });
        Try([&] { g.setRowHeight(4, 0); });
    }
}

void save514(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table = table514(ctx);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({ctx.tenant(), r - 1});
        StoreCell(ctx, table.rs(), existing, 2, r, 1, destination());
        table.update();
    }
}

namespace {

// --- Cell rules of 512 and 515: their saves store an entry only whole.

// 512 and 515: an edit that leaves its entry partly filled tells the user
// that the save drops the entry, as it is stored only whole (the edit
// stands: the rest of the entry is usually typed next).
template <const EntryList &l>
void tellWhenPartlyFilled(sheet::EditContext &ctx, int row)
{
    if (partlyFilled(ctx.grid(), l, row))
        tellIncomplete(ctx.window);
}

// 512 and 515: a cut that leaves an entry of its selection partly filled
// tells the user so, once, after the last cell of the selection.
template <const EntryList &l>
void cutEntries(sheet::SheetEnv &env, int row, int col)
{
    const grid::SheetGrid &g = *env.grdForm;
    const grid::CellRange sel = g.selection();
    if (row != sel.bottom || col != sel.right)
        return;
    for (int r = std::max(sel.top, g.fixedRows()); r <= sel.bottom && r < g.rows(); ++r)
        if (partlyFilled(g, l, r)) {
            tellIncomplete();
            return;
        }
}

template <const EntryList &l>
bool afterEditEntries(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, ctx.mmc, row, col);
    if (app::state().EditAccepted && col >= ctx.grid().fixedCols())
        tellWhenPartlyFilled<l>(ctx, row);
    return true;
}

const bool rules512 = RegisterProgramRules(512, [] {
    ProgramRules r = rules500::Rules512();
    r.afterEdit = afterEditEntries<kHolidays>;
    return r;
}());
const bool rules515 = RegisterProgramRules(515, {.afterEdit = afterEditEntries<kPeriods>});
const bool window515 = sheet::kit::RegisterWindowFacts(515, {.cellWritten = cutEntries<kPeriods>});
const bool rules513 = RegisterProgramRules(513, rules500::Rules513());
const bool rules514 = RegisterProgramRules(514, rules500::Rules514());

// --- What a typed cell can store: the codec its saver stores it by, checked
// against the field it is written to.

std::optional<StoreVerdict> checkEntry(const EntryList &l, RangeContext &ctx, int row, int col, const QString &text)
{
    const int i = col - 1;
    if (!ctx.grid.isDataCell(row, col) || i < 0 || i >= static_cast<int>(l.shifts.size()))
        return std::nullopt;
    return checkAt(ctx, l.mmc, l.firstPos + i, col, *entryCodec(l.shifts[static_cast<size_t>(i)]), text);
}

const bool stores512 = RegisterCellStore(512, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkEntry(kHolidays, ctx, row, col, text);
});
const bool stores515 = RegisterCellStore(515, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkEntry(kPeriods, ctx, row, col, text);
});

const bool stores513 = RegisterCellStore(513, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (row < 1 || row > 3 || (col != 1 && col != 2))
        return std::nullopt;
    return checkAt(ctx, 513, 2 * (row - 1) + col, col, *timePart(), text);
});

const bool stores514 = RegisterCellStore(514, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (!ctx.grid.isDataCell(row, col) || col != 1)
        return std::nullopt;
    return checkAt(ctx, 514, 2, col, destination(), text);
});

// 512's group selector is one of the sheet's values.
const bool window512 = sheet::kit::RegisterWindowFacts(
    512, {.groupChange = sheet::kit::WindowFacts::GroupChange::MarksModified, .cellWritten = cutEntries<kHolidays>});

} // namespace

} // namespace dravin::programs::f500
