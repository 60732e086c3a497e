#include "programs/mmc750.h"
#include "programs/mmc750_entries.h"
#include "programs/mmc750_rules.h"

#include "sheet/kit/cells.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/cellrules.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fncodec.h"

#include "core/language.h"
#include "core/portmap_lookup.h"
#include "core/storednumber.h"

#include "core/numformat.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace dravin::programs {

using sheet::kit::CellRef;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::Try;
using namespace f750;

namespace {

// --- 750: one record, its two texts in rows 1 and 2 of column 1.

constexpr int kText750Bytes = 16;

const sheet::kit::OneRecordSheet &sheet750()
{
    static const sheet::kit::OneRecordSheet s{
        .table = QStringLiteral("750"),
        .by = sheet::kit::RecordBy::First,
        .clearFirst = true,
        .cells = {{.row = 1, .col = 1, .pos = 0, .codec = std::make_shared<TrimmedTextCodec>(kText750Bytes)},
                  {.row = 2, .col = 1, .pos = 1, .codec = std::make_shared<TrimmedTextCodec>(kText750Bytes)}}};
    return s;
}

// The values the settings the sheet does not show (positions 2-22) take
// when they hold none: 255 for 2-17, then 16, 1, 224, 0, 0.
int extraDefault750(int pos)
{
    if (pos <= 17)
        return 255;
    static const int tail[] = {16, 1, 224, 0, 0};
    return tail[pos - 18];
}

void Load750(RangeContext &ctx) { sheet::kit::LoadOneRecord(ctx, sheet750()); }

const bool stores750 = sheet::kit::RegisterOneRecordStore(750, [](RangeContext &) { return sheet750(); });

// The first record is edited in place at every database version (a new one
// is added when the table has none); of the settings the sheet does not
// show only those without a value are given theirs, so nothing stored is
// lost.
void Save750(RangeContext &ctx)
{
    sheet::kit::SaveOneRecord(ctx, sheet750());
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 750"));
    if (rs->eof())
        return;
    bool changed = false;
    for (int pos = 2; pos <= 22 && pos < rs->fieldCount(); ++pos) {
        if (!rs->value(pos).isNull())
            continue;
        if (!changed)
            rs->edit();
        changed = true;
        rs->setValue(pos, extraDefault750(pos));
    }
    if (changed)
        rs->update();
}

// --- 756 and 757: one record of item codes.  756 shows its code in the one
// cell at row 1, column 0 (unset: the item text of code 0); 757 shows code
// r - 1 in row r, column 1 (unset: the item text of code 1) beside the
// row's number.  A blank cell stores 0, as a text that is no item does in
// the exchange's own reading; a text the item list does not hold keeps the
// stored code.

const sheet::kit::OneRecordSheet &sheet756()
{
    static const sheet::kit::OneRecordSheet s{
        .table = QStringLiteral("756"),
        .clearFirst = true,
        .cells = {{.row = 1, .col = 0, .pos = 0, .codec = sheet::kit::ItemCode({.unsetShows = 0, .blank = 0})}}};
    return s;
}

const sheet::kit::OneRecordSheet &sheet757()
{
    static const sheet::kit::OneRecordSheet s = [] {
        sheet::kit::OneRecordSheet out{.table = QStringLiteral("757"), .clearFirst = true};
        const auto code = sheet::kit::ItemCode({.unsetShows = 1, .blank = 0});
        for (int k = 0; k < 10; ++k)
            out.cells.push_back({.row = k + 1, .col = 1, .pos = k, .codec = code});
        return out;
    }();
    return s;
}

void Load757(RangeContext &ctx)
{
    sheet::kit::LoadOneRecord(ctx, sheet757());
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r)
        Try([&] { ctx.grid.setTextMatrix(r, 0, QString::number(r)); });
}

// --- 752 and 753: a list of slot positions (cabinet and slot, shown one
// higher), one row per record in cabinet and slot order, and a mark column:
// item text 1 for a position in the list.  Every loaded row is marked, so a
// sheet saved unchanged keeps the list; a row marked with item text 0 drops
// its position.  A mark that is neither text keeps the record.

QString itemText(RangeContext &ctx, int id)
{
    return ctx.items ? app::GetItemText(*ctx.items, static_cast<int16_t>(id)) : QString();
}

QString slotText(const QVariant &v)
{
    if (v.isNull() || StoredNumber(v) == 255)
        return {};
    return dravin::NumberText(v, 1);
}

QString slotListQuery(int16_t mmc)
{
    return QStringLiteral("SELECT rowid, * FROM %1 ORDER BY cabinet_no, slot_no, rowid").arg(mmc);
}

void LoadSlotList(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(slotListQuery(ctx.mmc())); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    const int n = rs ? rs->recordCount() : 0;
    Try([&] { g.setRows(g.fixedRows() + n); });
    const QString marked = itemText(ctx, 1);
    for (int k = 0; rs && !rs->eof(); rs->moveNext(), ++k) {
        const int r = g.fixedRows() + k;
        Try([&] { g.setTextMatrix(r, 0, slotText(rs->value(1))); });
        Try([&] { g.setTextMatrix(r, 1, slotText(rs->value(2))); });
        Try([&] { g.setTextMatrix(r, 2, marked); });
    }
}

void SaveSlotList(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QString unmarked = itemText(ctx, 0);
    if (unmarked.isEmpty() || unmarked == itemText(ctx, 1))
        return;   // no text that tells a dropped row from a kept one
    auto rs = ctx.program.openRecordset(slotListQuery(ctx.mmc()));
    QVariantList dropped;
    for (int k = 0; !rs->eof(); rs->moveNext(), ++k) {
        const int r = g.fixedRows() + k;
        if (r >= g.rows())
            break;
        // The row still stands for this record (the sheet has not been
        // reloaded since): its position texts match.
        if (g.textMatrix(r, 0) != slotText(rs->value(1)) || g.textMatrix(r, 1) != slotText(rs->value(2)))
            continue;
        if (g.textMatrix(r, 2).trimmed() == unmarked)
            dropped << rs->value(0);
    }
    for (const QVariant &rowid : dropped)
        ctx.program.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(ctx.mmc()), {rowid});
}

// --- 754 (shown only): one row per record, two item codes (unset shows the
// item text of code 0).

void Load754(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 754")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    static const sheet::kit::CodecRef code = sheet::kit::ItemCode({.unsetShows = 0, .blank = 0});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); rs && !rs->eof(); rs->moveNext(), ++r)
        for (int k = 0; k < 2; ++k)
            sheet::kit::ShowCell(ctx, r, k, *code, k < rs->fieldCount() ? rs->value(k) : QVariant(), &memo);
}

// --- 755 (shown only) and 7531: on/off flags shown in one vocabulary, the
// one the pick list offers and the save reads back.

constexpr int16_t kFlagOnText = 32325;    // "Yes"
constexpr int16_t kFlagOffText = 32326;   // "No"

QString flagText(bool on) { return app::GetLangText(on ? kFlagOnText : kFlagOffText); }

void hideRows3And4OnKinds9To16(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    if (kind < 9 || kind > 16)
        return;
    Try([&] { ctx.grid.setRowHeightMin(0); });
    for (int r : {3, 4})
        if (r < ctx.grid.rows())
            Try([&] { ctx.grid.setRowHeight(r, 0); });
}

// 755: the first record's text holds eight flags per data row, "1" on.
void Load755(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QString flags;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 755"));
        if (!rs->eof())
            flags = trimmedText(rs->value(0));
    });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int i = r - g.fixedRows();
        Try([&] { g.setTextMatrix(r, 0, QString::number(i + 1)); });
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            const int at = 8 * i + c - 1;
            Try([&] { g.setTextMatrix(r, c, flagText(at < flags.size() && flags.at(at) == u'1')); });
        }
    }
    hideRows3And4OnKinds9To16(ctx);
}

// 7531: one row per record in slot order: columns 0 and 1 the two numbers
// (shown one higher), column 2 whether the row has a flag set, columns 3-10
// the eight flags of the bit set (bit b in column b + 3).  Null flags show
// no flag set.
QString query7531() { return QStringLiteral("SELECT rowid, * FROM 7531 ORDER BY slot_no, rowid"); }

void Load7531(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(query7531()); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    for (int r = g.fixedRows(); rs && !rs->eof(); rs->moveNext(), ++r) {
        Try([&] { g.setTextMatrix(r, 0, slotText(rs->value(1))); });
        Try([&] { g.setTextMatrix(r, 1, slotText(rs->value(2))); });
        const int flags = rs->value(3).isNull() ? 0 : rs->value(3).toInt();
        Try([&] { g.setTextMatrix(r, 2, flagText(flags != 0)); });
        for (int b = 0; b < 8; ++b)
            Try([&] { g.setTextMatrix(r, b + 3, flagText((flags & (1 << b)) != 0)); });
    }
    hideRows3And4OnKinds9To16(ctx);
}

// Each row writes its flags into its own record (the bit set and its copy,
// and whether the row's column 2 reads on); a row whose cells still show
// what was loaded leaves its record.  When any row changed, every record of
// the sheet gets `all_yes`: 1 when every row's column 2 reads on.  The
// numbers in columns 0 and 1 are the record's and stay.
void Save7531(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QString on = flagText(true);
    auto rs = ctx.program.openRecordset(query7531());
    struct Row {
        QVariant rowid;
        std::optional<int> flags;   // set when the row changed
        bool rowYes = false;
    };
    std::vector<Row> rows;
    bool allYes = true;
    bool anyChanged = false;
    for (int r = g.fixedRows(); !rs->eof() && r < g.rows(); rs->moveNext(), ++r) {
        const int stored = rs->value(3).isNull() ? 0 : rs->value(3).toInt();
        int flags = 0;
        bool same = g.textMatrix(r, 2) == flagText(stored != 0);
        for (int b = 0; b < 8; ++b) {
            const QString cell = g.textMatrix(r, b + 3);
            same = same && cell == flagText((stored & (1 << b)) != 0);
            if (cell.trimmed() == on)
                flags |= 1 << b;
        }
        const bool rowYes = g.textMatrix(r, 2).trimmed() == on;
        allYes = allYes && rowYes;
        anyChanged = anyChanged || !same;
        rows.push_back({rs->value(0), same ? std::nullopt : std::optional<int>(flags), rowYes});
    }
    if (!anyChanged)
        return;
    for (const Row &row : rows) {
        if (row.flags)
            ctx.program.execute(
                QStringLiteral("UPDATE \"7531\" SET flags = ?, row_yes = ?, flags_copy = ?, all_yes = ? WHERE rowid = ?"),
                {*row.flags, row.rowYes ? 1 : 0, *row.flags, allYes ? 1 : 0, row.rowid});
        else
            ctx.program.execute(QStringLiteral("UPDATE \"7531\" SET all_yes = ? WHERE rowid = ?"), {allYes ? 1 : 0, row.rowid});
    }
}

// Column 2 shows whether the row has a flag set, as it reads back: a flag
// cell set to either text the table rules let stand updates it at once.
bool afterEdit7531(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, 7531, row, col);
    const QString text = sheet::edit::Cell(ctx, row, col).trimmed();
    if (!app::state().EditAccepted || col < 3 || col > 10 || (text != flagText(true) && text != flagText(false)))
        return true;
    bool any = false;
    for (int c = 3; c <= 10 && c < ctx.grid().cols(); ++c)
        any = any || sheet::edit::Cell(ctx, row, c).trimmed() == flagText(true);
    sheet::edit::SetCell(ctx, row, 2, flagText(any));
    return true;
}

// The flag cells of 7531 pick from the same two texts the sheet shows;
// column 2, which reads back from the flags, offers the one they give.
const bool rules7531 = sheet::kit::RegisterProgramRules(7531, rules750::Rules7531({
    .pickList = [](sheet::EditContext &ctx, int row, int col) -> std::optional<QString> {
        if (col < 2)
            return std::nullopt;
        if (col == 2) {
            bool any = false;
            for (int c = 3; c <= 10 && c < ctx.grid().cols(); ++c)
                any = any || sheet::edit::Cell(ctx, row, c).trimmed() == flagText(true);
            return flagText(any);
        }
        return flagText(false) + u'|' + flagText(true);
    },
    .afterEdit = afterEdit7531}));

// --- 751: two codes per card slot.  The slots are those the card map
// fills with the slot cards of the system kind (24 or 25 on kinds 9-16, 20
// or 45 on kinds 1-8 and 30-37), on other kinds the records of the table
// itself.  Column 2 shows its code's item text, column 3 that of code + 10;
// unset codes (255, Null, no record) show the column's default text.  The
// save edits each listed slot's record in place (other slots' records
// stay); a blank cell stores 0 in column 2 and the unset 255 in column 3
// (its code would be negative), a text no item holds keeps the code.

const sheet::kit::CodecRef &code751(int col)
{
    static const sheet::kit::CodecRef c2 = sheet::kit::ItemCode({.blank = 0});
    static const sheet::kit::CodecRef c3 = sheet::kit::ItemCode({.offset = 10, .blank = 255});
    return col == 2 ? c2 : c3;
}

std::vector<std::pair<qint64, qint64>> slots751(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    std::unique_ptr<db::Recordset> rs;
    if (kind >= 9 && kind <= 16)
        rs = ctx.program.openRecordset(QStringLiteral(
            "SELECT * FROM \"999\" WHERE card_id = ? OR card_id = ? ORDER BY cabinet_no, slot_no"), {24, 25});
    else if ((kind >= 1 && kind <= 8) || (kind >= 30 && kind <= 37))
        rs = ctx.program.openRecordset(QStringLiteral(
            "SELECT * FROM \"999\" WHERE card_id = ? OR card_id = ? ORDER BY cabinet_no, slot_no"), {20, 45});
    else
        rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"751\""));
    std::vector<std::pair<qint64, qint64>> out;
    for (; !rs->eof(); rs->moveNext())
        if (!rs->value(0).isNull() && !rs->value(1).isNull())
            out.emplace_back(rs->value(0).toLongLong(), rs->value(1).toLongLong());
    return out;
}

void Load751(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::vector<std::pair<qint64, qint64>> slotList;
    Try([&] { slotList = slots751(ctx); });
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("751"),
                                             QStringList{QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (slotList.empty())
        return;
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(slotList.size())); });
    sheet::kit::CodecMemo memo;
    for (size_t k = 0; k < slotList.size(); ++k) {
        const int r = g.fixedRows() + static_cast<int>(k);
        const qint64 cabinet = slotList[k].first;
        const qint64 slot = slotList[k].second;
        Try([&] { g.setTextMatrix(r, 0, dravin::NumberText(cabinet, 1)); });
        Try([&] { g.setTextMatrix(r, 1, dravin::NumberText(slot, 1)); });
        const bool found = table && table->seek({cabinet, slot});
        for (int c = 2; c <= 3 && c < g.cols(); ++c)
            sheet::kit::ShowCell(ctx, r, c, *code751(c), found ? table->rs().value(c) : QVariant(), &memo);
    }
}

void Save751(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("751"), {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // Cabinet and slot are bytes: 255 (shown 256) is a slot like any other.
        const auto place = sheet::kit::PlaceCountedFromOne(g.textMatrix(r, 0), g.textMatrix(r, 1), 255);
        if (!place)
            continue;   // a row without a slot
        const auto [cabinet, slot] = *place;
        const bool existing = table.seek({cabinet, slot});
        QVariantList values;
        bool changed = false;
        for (int c = 2; c <= 3; ++c) {
            const QVariant loaded = existing ? table.rs().value(c) : QVariant();
            const auto v = sheet::kit::CellValue(ctx, r, c, *code751(c), &loaded, &memo);
            const QVariant next = v ? *v : loaded;
            changed = changed || next != loaded || next.isNull() != loaded.isNull();
            values << next;
        }
        if (!changed)
            continue;
        table.editOrAdd({cabinet, slot});
        table.rs().setValue(2, values.at(0));
        table.rs().setValue(3, values.at(1));
        table.update();
    }
}

// --- What a typed cell stores, by the codecs and readings of the savers
// above.

using sheet::kit::CheckCodecText;
using sheet::kit::CheckTextAt;
using sheet::kit::FnCodec;
using sheet::kit::StoreFault;
using sheet::kit::StoreVerdict;

std::optional<StoreVerdict> store751(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 2 && col != 3))
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("751"), col, code751(col).get(), nullptr, text);
}

// The mark of 752 and 753: item text 1 keeps the position, item text 0
// drops it; the positions themselves are the records', never written.
std::optional<StoreVerdict> storeSlotList(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    return CheckCodecText(CellRef{ctx, col}, *sheet::kit::CodeZeroOrOne(), text);
}

// 7531: a flag cell takes the on or off text.  Column 2 reads back from the
// flags (on when any is set), so it takes only what the row's flags give.
std::optional<StoreVerdict> store7531(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 2 || col > 10)
        return std::nullopt;
    bool any = false;
    for (int c = 3; c <= 10 && c < ctx.grid.cols(); ++c)
        any = any || ctx.grid.textMatrix(row, c).trimmed() == flagText(true);
    const FnCodec codec([](const CellRef &, const QVariant &v) { return flagText(v.toInt() != 0); },
                        [col, any](const CellRef &, const QString &t) -> std::optional<QVariant> {
                            for (bool on : {false, true})
                                if (t == flagText(on) && (col > 2 || on == any))
                                    return on ? 1 : 0;
                            return std::nullopt;
                        },
                        {StoreFault::NotInList});
    return CheckCodecText(CellRef{ctx, col}, codec, text);
}

const bool stores751 = sheet::kit::RegisterCellStore(751, store751);
const bool stores752 = sheet::kit::RegisterCellStore(752, storeSlotList);
const bool stores753 = sheet::kit::RegisterCellStore(753, storeSlotList);
const bool stores7531 = sheet::kit::RegisterCellStore(7531, store7531);
const bool stores756 = sheet::kit::RegisterOneRecordStore(756, [](RangeContext &) { return sheet756(); });
const bool stores757 = sheet::kit::RegisterOneRecordStore(757, [](RangeContext &) { return sheet757(); });

// 750 is uploaded after 899; 754 and 755 are shown only (761's hint line
// is registered with its entry list).
const bool window750 = sheet::kit::RegisterWindowFacts(750, {.uploadList = {899, 750}});
const bool window754 = sheet::kit::RegisterWindowFacts(754, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true});
const bool window755 = sheet::kit::RegisterWindowFacts(755, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true});

} // namespace

// 7511: two codes per station port of the tenant, records keyed by port.  The
// first shows the item text of its code (unset: code 1), the second that of
// its code + 10 (unset: text 10); a blank cell stores 255.  The rows stay in
// the row builder's order.
const std::vector<sheet::kit::ProgramSheet> &Sheets750()
{
    static const std::vector<sheet::kit::ProgramSheet> sheets = {
        {.mmc = 7511,
         .fields = {{.name = QStringLiteral("code_1"), .col = 2,
                     .codec = sheet::kit::ItemCode({.unsetShows = 1, .blank = 255})},
                    {.name = QStringLiteral("code_2"), .col = 3,
                     .codec = sheet::kit::ItemCode({.offset = 10, .unsetShows = 0, .blank = 255})}},
         .sortColumn = -1},
    };
    return sheets;
}

void SetDataOfMmc_750(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 750: Load750(ctx); break;
    case 751: Load751(ctx); break;
    case 752: case 753: LoadSlotList(ctx); break;
    case 754: Load754(ctx); break;
    case 755: Load755(ctx); break;
    case 7531: Load7531(ctx); break;
    case 756: sheet::kit::LoadOneRecord(ctx, sheet756()); break;
    case 757: Load757(ctx); break;
    case 759: Load759(ctx); break;
    case 760: Load760(ctx); break;
    case 761: Load761(ctx); break;
    case 762: Load762(ctx); break;
    case 763: Load763(ctx); break;
    case 764: case 765: LoadEntryTexts(ctx); break;
    default:
        // 758 and 766-799 have no sheet data.
        if (const sheet::kit::ProgramSheet *d = sheet::kit::FindSheet(Sheets750(), ctx.mmc()))
            sheet::kit::LoadProgramSheet(ctx, *d);
        break;
    }
}

void SaveDataOfMmc_750(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 750: Save750(ctx); break;
    case 751: Save751(ctx); break;
    case 752: case 753: SaveSlotList(ctx); break;
    case 7531: Save7531(ctx); break;
    case 756: sheet::kit::SaveOneRecord(ctx, sheet756()); break;
    case 757: sheet::kit::SaveOneRecord(ctx, sheet757()); break;
    case 759: Save759(ctx); break;
    case 760: Save760(ctx); break;
    case 761: Save761(ctx); break;
    case 762: Save762(ctx); break;
    case 763: Save763(ctx); break;
    case 764: Save764(ctx); break;
    case 765: Save765(ctx); break;
    default:
        // 754 and 755 are shown only; 758 and 766-799 have no sheet data.
        if (const sheet::kit::ProgramSheet *d = sheet::kit::FindSheet(Sheets750(), ctx.mmc()))
            sheet::kit::SaveProgramSheet(ctx, *d);
        break;
    }
}

} // namespace dravin::programs
