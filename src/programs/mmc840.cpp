#include "programs/mmc840.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc840_codecs.h"
#include "programs/mmc841.h"
#include "programs/mmc845.h"
#include "programs/mmc846.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/portrows.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

#include <memory>
#include <optional>
#include <vector>

namespace dravin::programs {

using namespace range840;
using sheet::kit::KeyedTable;
using sheet::kit::Try;

namespace {

// The version of an IP station over two byte fields (major, minor):
// "Disconnect" when either is Null or 255; else "V", the major number, ".",
// and the minor number in two digits.  "Disconnect" and blank store 255s.
class StationVersion final : public RunCodec {
public:
    int width() const override { return 2; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (unsetByte(v.value(0)) || unsetByte(v.value(1)))
            return disconnect();
        return QStringLiteral("V%1.%2").arg(v[0].toInt()).arg(v[1].toInt(), 2, 10, QChar(u'0'));
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override { return parse(text); }
    // "V1.05" as its major and minor numbers; blank or "Disconnect" as 255
    // in both; nullopt for any other text.
    static std::optional<QVariantList> parse(const QString &text)
    {
        if (text.isEmpty() || text == disconnect())
            return repeated(255, 2);
        static const QRegularExpression version(QStringLiteral("^[Vv]([0-9]{1,3})\\.([0-9]{1,3})$"));
        const auto m = version.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const int major = m.captured(1).toInt();
        const int minor = m.captured(2).toInt();
        if (major > 254 || minor > 254)
            return std::nullopt;
        return QVariantList{major, minor};
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }
    static QString disconnect() { return QStringLiteral("Disconnect"); }
};

// --- Per-port sheets whose cells stand for fields or runs of fields of the
// port's record.

struct PortCell {
    int col = 0;
    int pos = 0;
    CodecRef codec{};
    RunCodecRef run{};
    int16_t aboveVersion = 0;                // shown and written only when DbVersion is above it
    std::optional<QString> noRecord{};       // what a port without a record shows (else the unset value's text)
    // A one-shot command: the cell always shows "none", and each save writes
    // what it shows (the command chosen, or none), so a command goes to the
    // exchange with the save that chose it and the next save clears it.
    bool oneShot = false;
};

bool cellApplies(const RangeContext &ctx, const PortCell &c) { return ctx.state.DbVersion > c.aboveVersion; }

QString shownText(RangeContext &ctx, const PortCell &c, const QVariantList *record, sheet::kit::CodecMemo &memo)
{
    if (!record && c.noRecord)
        return *c.noRecord;
    return shownAt(ctx, c.col, c.pos, c.codec.get(), c.run.get(), record, memo);
}

// The rows from the row builder; each row's record by port.
void loadPortCells(RangeContext &ctx, const QString &table, const std::vector<PortCell> &cells)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(table)));
        records = sheet::kit::RowsByKey(*rs);
    });
    Try([&] { sheet::MakePortRows(ctx, ctx.mmc(), ctx.tenant()); });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto it = records.constFind(sheet::kit::RowPort(g, r));
        const QVariantList *record = it == records.constEnd() ? nullptr : &*it;
        for (const PortCell &c : cells) {
            if (!cellApplies(ctx, c))
                continue;
            const QString text = shownText(ctx, c, record, memo);
            Try([&] { g.setTextMatrix(r, c.col, text); });
        }
    }
}

// Each row edits its port's record in place or adds it; fields no cell
// writes stay, records of ports the sheet does not list stay.  A row without
// a record that still shows what such a row shows adds none.
void savePortCells(RangeContext &ctx, const QString &table, const std::vector<PortCell> &cells)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable t(ctx.program, table, {QStringLiteral("port_no")});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = sheet::kit::RowPort(g, r);
        const bool existed = t.seek({port});
        if (!existed) {
            bool untouched = true;
            for (const PortCell &c : cells)
                if (cellApplies(ctx, c) && g.textMatrix(r, c.col).trimmed() != shownText(ctx, c, nullptr, memo).trimmed())
                    untouched = false;
            if (untouched)
                continue;
        }
        std::vector<std::pair<int, QVariantList>> writes;
        for (const PortCell &c : cells) {
            if (!cellApplies(ctx, c))
                continue;
            const int width = c.run ? c.run->width() : 1;
            if (c.pos + width > t.rs().fieldCount()) {
                // Fields the record lacks (a table of a file made by an
                // older version) show as empty: a cell that still shows
                // what its row showed needs nothing of them.
                const QVariantList record = existed ? currentFields(t.rs(), 0, t.rs().fieldCount()) : QVariantList();
                if (g.textMatrix(r, c.col).trimmed() != shownText(ctx, c, existed ? &record : nullptr, memo).trimmed())
                    sheet::kit::RefuseFieldTheTableLacks(table);
                continue;
            }
            if (c.oneShot) {
                const QVariant loaded = existed ? currentFields(t.rs(), c.pos, 1).first() : QVariant();
                const auto v = oneShotValue(ctx, r, c.col, *c.codec);
                if (v && (!existed || changesCommand(loaded, *v)))
                    writes.emplace_back(c.pos, QVariantList{*v});
                continue;
            }
            auto v = cellWrite(ctx, t.rs(), existed, r, c.col, c.pos, c.codec.get(), c.run.get(), memo);
            // A record the save adds takes the blank value of a cell its
            // codec cannot read, never Null.
            if (!v && !existed) {
                const CellRef cell{ctx, c.col};
                if (c.run)
                    v = c.run->store(cell, QString());
                else if (const auto one = c.codec->store(cell, QString()))
                    v = QVariantList{*one};
            }
            if (v)
                writes.emplace_back(c.pos, *v);
        }
        if (existed && writes.empty())
            continue;
        t.editOrAdd({port});
        for (const auto &[pos, values] : writes)
            for (int i = 0; i < values.size(); ++i)
                t.rs().setValue(pos + i, values[i]);
        t.update();
    }
}

// --- 840: the IP stations, one row per port.

// Each item column's codes are 0-9 from its offset.
CodecRef item840(int offset, int noneCode, QVariant blank)
{
    return std::make_shared<BlockItem>(offset, 9, noneCode, std::move(blank));
}

const std::vector<PortCell> &cells840()
{
    static const std::vector<PortCell> cells = [] {
        const RunCodecRef address = sheet::kit::DottedAddress(QVariant());
        const RunCodecRef pair = std::make_shared<BytePair>(0, false);
        std::vector<PortCell> c;
        c.push_back({.col = 2, .pos = 1, .run = address, .noRecord = QString()});
        c.push_back({.col = 3, .pos = 5, .run = sheet::kit::HardwareAddress(255), .noRecord = QString()});
        c.push_back({.col = 4, .pos = 11, .codec = std::make_shared<NullableText>(16)});
        c.push_back({.col = 5, .pos = 12, .codec = std::make_shared<NullableText>(8)});
        c.push_back({.col = 6, .pos = 13, .codec = item840(0, 0, 0)});
        c.push_back({.col = 7, .pos = 14, .codec = item840(10, 0, 0)});
        c.push_back({.col = 8, .pos = 15, .codec = item840(20, 1, 1)});
        c.push_back({.col = 9, .pos = 16, .codec = item840(30, 1, 1), .aboveVersion = 205});
        c.push_back({.col = 10, .pos = 17, .codec = item840(30, 2, 1), .aboveVersion = 205});
        c.push_back({.col = 11, .pos = 18, .codec = std::make_shared<FlagByte>(), .aboveVersion = 205});
        c.push_back({.col = 12, .pos = 19, .run = pair, .aboveVersion = 205, .noRecord = QStringLiteral("6000")});
        c.push_back({.col = 13, .pos = 21, .run = pair, .aboveVersion = 205, .noRecord = QStringLiteral("9000")});
        c.push_back({.col = 14, .pos = 23, .run = std::make_shared<StationVersion>(), .aboveVersion = 205,
                     .noRecord = QString()});
        c.push_back({.col = 15, .pos = 25, .codec = std::make_shared<RangedItem>(100, 1, 95, 48, 48), .aboveVersion = 205});
        c.push_back({.col = 16, .pos = 26, .codec = std::make_shared<ShownOnly>(item840(40, 0, QVariant())),
                     .aboveVersion = 205});
        c.push_back({.col = 17, .pos = 27, .codec = item840(50, 0, 0), .aboveVersion = 205});
        c.push_back({.col = 18, .pos = 28, .codec = item840(60, 0, 0), .aboveVersion = 205});
        c.push_back({.col = 19, .pos = 29, .codec = item840(70, 0, 0), .aboveVersion = 205});
        c.push_back({.col = 20, .pos = 30, .run = address, .aboveVersion = 300, .noRecord = QString()});
        c.push_back({.col = 21, .pos = 34, .codec = std::make_shared<CommandItem>(80, 0), .aboveVersion = 300,
                     .oneShot = true});
        return c;
    }();
    return cells;
}

void load840(RangeContext &ctx)
{
    loadPortCells(ctx, QStringLiteral("840"), cells840());
    if (ctx.state.DbVersion > 300)
        Try([&] { ctx.grid.setColWidth(21, 3000); });
}

void save840(RangeContext &ctx) { savePortCells(ctx, QStringLiteral("840"), cells840()); }

// --- 844: the station type of each port of the IP block; row r is port
// r + 95, column 2 its station number in tenant 1.

constexpr int kFirstPort844 = 95;

// The type a port without a record shows: a voice mail port (device 69) is
// type 1, any other port (or one the map does not hold) type 0.
int defaultType844(RangeContext &ctx, int port)
{
    const auto *p = ctx.stations().find(static_cast<int16_t>(port));
    return p && p->device == 69 ? 1 : 0;
}

const CodecRef &type844()
{
    static const CodecRef codec = sheet::kit::ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 0});
    return codec;
}

void load844(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"844\""));
        records = sheet::kit::RowsByKey(*rs);
    });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = r + kFirstPort844;
        Try([&] { g.setTextMatrix(r, 0, QString::number(port)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(r)); });
        Try([&] { g.setTextMatrix(r, 2, ctx.stations().stationOf(static_cast<int16_t>(port), 0)); });
        const auto it = records.constFind(port);
        const QVariant code = it == records.constEnd() ? QVariant(defaultType844(ctx, port)) : it->value(1);
        sheet::kit::ShowCell(ctx, r, 3, *type844(), code, &memo);
    }
}

// Each row edits its port's record in place or adds it (records of other
// ports stay).  Off line the port's device in the port map follows the type
// written, in the same transaction: 65 for type 0, 69 for 1, 92 for others.
// A row left as loaded writes nothing, a text that is no type keeps the
// stored one (a row without a record then adds none).
void save844(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable t(ctx.program, QStringLiteral("844"), {QStringLiteral("port_no")});
    sheet::kit::CodecMemo memo;
    for (int r = 1; r < g.rows(); ++r) {
        const QVariant number = sheet::kit::TextNumber(g.textMatrix(r, 0));
        const int port = number.isNull() ? 0 : number.toInt();
        const bool existed = t.seek({port});
        const QVariant loaded = existed ? t.rs().value(1) : QVariant(defaultType844(ctx, port));
        const auto code = sheet::kit::CellValue(ctx, r, 3, *type844(), &loaded, &memo);
        if (!code)
            continue;
        t.editOrAdd({port});
        t.rs().setValue(1, *code);
        t.update();
        if (!ctx.state.OnLine) {
            const int device = code->toInt() == 0 ? 65 : code->toInt() == 1 ? 69 : 92;
            ctx.program.execute(QStringLiteral("UPDATE \"724\" SET device = ? WHERE port_no = ?"), {device, port});
        }
    }
}

// 840, column 14: the version as "V1.05", or "Disconnect"; any other text
// is refused, since the save could not store it.
bool afterEdit840(sheet::EditContext &ctx, int row, int col)
{
    if (col != 14)
        return false;
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (StationVersion::parse(text))
        return false;
    dialogs::MsgBox(app::GetLangText(30000), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024));
    sheet::edit::Refuse(ctx, row, col);
    return true;
}

// 840: a row whose port has no record gets one at the save, with what its
// cells store (a blank hardware address its 255s, a blank version
// "Disconnect"): once edited, the row shows that.
std::optional<std::pair<int, int>> addedRow840(const sheet::EditContext &ctx, int row)
{
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return std::nullopt;
    try {
        const QVariant port = sheet::kit::TextNumber(ctx.grid().textMatrix(row, 0));
        if (s.ProgramDb->scalar(QStringLiteral("SELECT COUNT(*) FROM \"840\" WHERE port_no = ?"), {port}).toInt() > 0)
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return std::make_pair(row, row);
}

const bool rules840 = sheet::kit::RegisterProgramRules(
    840, sheet::kit::FillGaps({.editable = [](const sheet::EditContext &ctx, int, int col) { return readOnly(ctx, col == 16); },
                               .afterEdit = afterEdit840,
                               .addedRecordRows = addedRow840}, rules800::Rules840()));
const bool fill840 = sheet::kit::RegisterFillFacts(840, {.sortColumn = 1});

// What the cells of these sheets can store: the codec the saver writes each
// cell with.

using sheet::kit::StoreVerdict;

std::optional<StoreVerdict> storePortCell(RangeContext &ctx, const QString &table, const std::vector<PortCell> &cells,
                                          int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const PortCell &c : cells)
        if (c.col == col && cellApplies(ctx, c))
            return sheet::kit::CheckTextAt(ctx, col, table, c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
}

const bool stores840 = sheet::kit::RegisterCellStore(840, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storePortCell(ctx, QStringLiteral("840"), cells840(), row, col, text);
});
const bool stores844 = sheet::kit::RegisterCellStore(844, [](RangeContext &ctx, int row, int col, const QString &text) {
    return col == 3 && row >= ctx.grid.fixedRows()
               ? std::optional(sheet::kit::CheckTextAt(ctx, col, QStringLiteral("844"), 1, type844().get(), nullptr, text))
               : std::nullopt;
});

const bool window840 = sheet::kit::RegisterWindowFacts(840, {.hintLine = rules800::AddressHintLine()});
// 844's upload is followed by a fetch of message 145.
const bool window844 = sheet::kit::RegisterWindowFacts(844, {.fetchAfterUpload = 145});

} // namespace

void SetDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: LoadMmc846(ctx); break;
    case 847: LoadMmc847(ctx); break;
    case 8471: LoadMmc8471(ctx); break;
    case 848: LoadMmc848(ctx); break;
    case 8480: LoadMmc8480(ctx); break;
    case 849: LoadMmc849(ctx); break;
    case 840: load840(ctx); break;
    case 844: load844(ctx); break;
    case 841: LoadMmc841(ctx); break;
    case 8411: LoadMmc8411(ctx); break;
    case 8450: case 8451: LoadMmc845x(ctx); break;
    case 8452: LoadMmc8452(ctx); break;
    case 8453: LoadMmc8453(ctx); break;
    case 8454: LoadMmc8454(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_840(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 846: SaveMmc846(ctx); break;
    case 847: SaveMmc847(ctx); break;
    case 8471: SaveMmc8471(ctx); break;
    case 848: SaveMmc848(ctx); break;
    case 8480: SaveMmc8480(ctx); break;
    case 849: SaveMmc849(ctx); break;
    case 840: save840(ctx); break;
    case 844: save844(ctx); break;
    case 841: SaveMmc841(ctx); break;
    case 8411: SaveMmc8411(ctx); break;
    case 8450: case 8451: SaveMmc845x(ctx); break;
    case 8452: SaveMmc8452(ctx); break;
    case 8453: SaveMmc8453(ctx); break;
    case 8454: SaveMmc8454(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
