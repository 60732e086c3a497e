#include "programs/mmc430.h"

#include "programs/mmc304.h"
#include "programs/mmc400_frame.h"
#include "programs/mmc420_frame.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/portflags.h"
#include "platform/settings/numeric.h"

namespace dravin::programs {

using namespace sheet::kit;
using namespace r420;
using frame400::CardsOf;
using frame400::ShowCell;
using frame400::StoreCell;

namespace {

// --- 430: the ports of device kind 30 with a station number in the tenant.

const std::vector<SettingColumn> &columns430()
{
    static const std::vector<SettingColumn> cols = [] {
        auto item = [](int offset) { return ItemCode({.offset = offset, .unset = {}, .blank = 255}); };
        // Field 5 has no unset value: a stored 255 shows "255", so a blank
        // cell stores Null, which shows blank again.
        std::vector<SettingColumn> c = {{1, 2, item(0)}, {2, 3, item(5)}, {3, 4, item(10)}, {4, 5, item(15)},
                                    {5, 6, Number({.unset = {}, .blank = QVariant(), .lo = 0, .hi = 255})}};
        const CodecRef number = Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254});
        for (int f = 6; f <= 21; ++f)
            c.push_back({f, f + 1, number});
        c.push_back({22, 23, Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254, .shift = 1})});
        c.push_back({23, 24, item(25)});
        return c;
    }();
    return cols;
}

const Nibbles kNibbles430{24, 25, 26, 30, 40, true, false};

// Ports of device kind 30 that have a station number in the tenant, in
// port order.
std::vector<int> ports430(RangeContext &ctx)
{
    std::vector<int> out;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT port_no FROM [724] WHERE device = 30 ORDER BY port_no"));
    for (; !rs->eof(); rs->moveNext())
        if (!StationOf(ctx, rs->value(0).toInt()).isEmpty())
            out.push_back(rs->value(0).toInt());
    return out;
}

void hide430(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t k = ctx.state.SystemKind;
    const int16_t cc = ctx.state.CountryCode;
    const int16_t v = ctx.state.DbVersion;
    const int n = g.cols();
    auto hide = [&](int col) { HideColumn(g, col); };
    if (cc == 1) {
        hide(n - 3);
        hide(n - 2);
        hide(n - 1);
        return;
    }
    hide(n - 6);
    hide(n - 5);
    if ((k <= 16 && (v < 206 || (cc != 13 && cc != 21 && cc != 23))) || (k >= 17 && k <= 30) ||
        (k > 30 && (v < 206 || cc == 0)))
        hide(n - 1);
}

void load430(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("430"), QStringList{QStringLiteral("port_no")}); });
    std::vector<int> ports;
    Try([&] { ports = ports430(ctx); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    // A tenant without a port of the kind has no row: the rows of the tenant
    // shown before would keep their ports beside emptied values, which a
    // save would write over those ports' records.
    if (ports.empty())
        Try([&] { g.setRows(g.fixedRows()); });
    if (!ports.empty()) {
        Try([&] { g.setRows(1 + static_cast<int>(ports.size())); });
        int r = 1;
        for (int p : ports) {
            Try([&] { g.setTextMatrix(r, 0, QString::number(p)); });
            Try([&] { g.setTextMatrix(r, 1, StationOf(ctx, p)); });
            bool found = false;
            Try([&] { found = table && table->seek({p}); });
            if (!found)
                ShowDefaultsOfAdded(ctx, r, kNibbles430);
            else
                ShowSettings(ctx, r, columns430(), kNibbles430, table->rs());
            ++r;
        }
    }
    hide430(ctx);
}

// Each row's record found by its port (added when missing), never deleted;
// a cell left as loaded keeps the stored value.
void save430(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("430"), {QStringLiteral("port_no")});
    for (int r = 1; r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({RowPort(g, r)});
        db::Recordset &rs = table.rs();
        for (const SettingColumn &c : columns430())
            if (c.field < rs.fieldCount())
                StoreCell(ctx, rs, existing, c.field, r, c.col, *c.codec);
        if (!(existing && NibblesShowAs(ctx, r, kNibbles430, rs.value(kNibbles430.field))))
            StoreNibbles(ctx, rs, r, kNibbles430);
        table.update();
    }
}

// A settings column by its field's codec, the two columns of the packed
// byte by their halves' items.
std::optional<StoreVerdict> store430(RangeContext &ctx, int row, int col, const QString &text)
{
    return CheckSettingText(ctx, QStringLiteral("430"), columns430(), kNibbles430, row, col, text);
}

const bool stores430 = RegisterCellStore(430, store430);
const bool fill430 = sheet::kit::RegisterFillFacts(430, {.sortColumn = 1});

// --- 431: a setting per card of the two card types of the family.

QString cardFilter431(int16_t k)
{
    if ((k >= 1 && k <= 8) || (k >= 30 && k <= 37))
        return QStringLiteral("WHERE card_id = 48 OR card_id = 49");
    if (k >= 9 && k <= 16)
        return QStringLiteral("WHERE card_id = 35 OR card_id = 36");
    return {};
}

// The setting: unset shows "T1" (the text of code 0).
const CodecRef &setting431() { return ItemChoice(); }

void load431(RangeContext &ctx)
{
    LoadCardValues(ctx, cardFilter431(ctx.state.SystemKind), QStringLiteral("431"), *setting431());
}

// Each listed card's record written in place; records of cards the sheet
// does not list stay.
void save431(RangeContext &ctx) { SaveCardValues(ctx, QStringLiteral("431"), *setting431(), 255); }

const bool stores431 = RegisterCellStore(431, [](RangeContext &ctx, int row, int col, const QString &text) {
    return CheckCardValue(ctx, QStringLiteral("431"), *setting431(), row, col, text);
});

// --- 432: every record as stored, for viewing only.

void load432(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [432]")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (rs && rs->recordCount() > 0) {
        Try([&] { g.setRows(g.fixedRows() + rs->recordCount()); });
        int r = g.fixedRows();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            for (int k = 0; k <= 4 && k < rs->fieldCount(); ++k) {
                const QVariant v = rs->value(k);
                Try([&] { g.setTextMatrix(r, k, v.isNull() || v.toString().trimmed().isEmpty() ? QString() : v.toString()); });
            }
            const QVariant code = rs->fieldCount() > 5 ? rs->value(5) : QVariant();
            Try([&] { g.setTextMatrix(r, 5, ItemText(ctx, IsUnset(code, {255}) ? 1 : code.toInt())); });
            ++r;
        }
    }
    Try([&] {
        if (g.rows() > g.fixedRows() && g.cols() > g.fixedCols()) {
            g.select(g.fixedRows(), g.fixedCols(), g.rows() - 1, g.cols() - 1);
            g.setFillStyle(grid::FillStyle::Repeat);
            g.setCellBackColor(0xDEDEDE);
            g.setFillStyle(grid::FillStyle::Single);
        }
    });
}

const bool fill432 = sheet::kit::RegisterFillFacts(432, {.sortColumn = 0});

// --- 4331: one group's flags for every group of the set.

struct Groups4331 {
    int count;      // groups of the set
    int keyBase;    // key of group index 0
    int firstNumber;
};

Groups4331 groups4331(const RangeContext &ctx)
{
    return ctx.state.SystemKind == 38 ? Groups4331{20, 20, 21} : Groups4331{200, 300, 301};
}

bool allGroups(const RangeContext &ctx)
{
    const QString text = ctx.env.cboGroup.list(ctx.group()).trimmed();
    return !text.isEmpty() && text == app::GetLangText(8612).trimmed();
}

// The stored flag byte: Null and 255 are eight flags of 1.
uint8_t flagByte(const QVariant &v) { return v.isNull() ? 255 : static_cast<uint8_t>(v.toInt()); }

// The flags of the group keyed `key` (flags[n]): its record's bits, a Null
// byte or a missing record eight set flags.
std::vector<uint8_t> flags4331(RangeContext &ctx, int key, size_t size)
{
    QVariantList bytes;
    bool found = false;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [4331] WHERE port_no = ?"), {key});
        if (!rs->eof()) {
            found = true;
            for (int i = 1; i < rs->fieldCount(); ++i)
                bytes << rs->value(i);
        }
    });
    std::vector<uint8_t> flags(size, 1);
    for (size_t n = 0; n < size; ++n) {
        const qsizetype field = static_cast<qsizetype>(n / 8);
        if (found && field < bytes.size())
            flags[n] = static_cast<uint8_t>((flagByte(bytes[field]) >> (n % 8)) & 1);
    }
    return flags;
}

// One group shows its own flags; the all-groups entry shows a flag as every
// group of the set holds it where they all agree, else as set (the first
// choice).
void load4331(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const Groups4331 set = groups4331(ctx);
    app::PortFlagMatrix &m = ctx.env.portFlags;
    m.assign(200, app::PortFlagRow{});
    std::vector<uint8_t> shown;
    if (!allGroups(ctx)) {
        shown = flags4331(ctx, set.keyBase + ctx.group(), m.size());
    } else {
        shown = flags4331(ctx, set.keyBase, m.size());
        for (int i = 1; i < set.count; ++i) {
            const std::vector<uint8_t> other = flags4331(ctx, set.keyBase + i, m.size());
            for (size_t n = 0; n < shown.size(); ++n)
                if (other[n] != shown[n])
                    shown[n] = 2;   // the groups differ
        }
        for (uint8_t &flag : shown)
            flag = flag == 2 ? 1 : flag;
    }
    for (size_t n = 0; n < m.size(); ++n)
        m[n].flag1 = shown[n];
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int n = r - g.fixedRows();
        Try([&] { g.setTextMatrix(r, 0, QString::number(n + set.firstNumber)); });
        if (n < static_cast<int>(m.size()))
            Try([&] { g.setTextMatrix(r, 1, ItemText(ctx, m[static_cast<size_t>(n)].flag1)); });
    }
}

// The flag of a cell (the group sheets' own parse); a text no item carries
// keeps `previous`.
uint8_t cellFlag(RangeContext &ctx, const QString &text, uint8_t previous)
{
    return FlagOfText(ctx, text).value_or(previous);
}

// The flag column of every group row.
std::optional<StoreVerdict> store4331(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 1)
        return std::nullopt;
    return CheckFlagText(ctx, text);
}

const bool stores4331 = RegisterCellStore(4331, store4331);

// One group gets the sheet's flags, or with the all-groups entry every
// group of the set the flags the user changed on the sheet (with none
// changed nothing is written).  Flags of groups the sheet has no row for
// keep their stored bits, and a byte the sheet left as it was keeps its
// stored value (Null included).  Records outside the set's keys stay.
void save4331(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const Groups4331 set = groups4331(ctx);
    const bool all = allGroups(ctx);
    if (all) {
        bool changed = false;
        for (int r = g.fixedRows(); r < g.rows() && !changed; ++r)
            changed = g.cellChanged(r, 1);
        if (!changed)
            return;
    }
    std::vector<int> keys;
    if (all)
        for (int i = 0; i < set.count; ++i)
            keys.push_back(set.keyBase + i);
    else
        keys.push_back(set.keyBase + ctx.group());
    KeyedTable table(ctx.program, QStringLiteral("4331"), {QStringLiteral("port_no")});
    const int rows = g.rows() - g.fixedRows();
    for (int key : keys) {
        const bool existing = table.editOrAdd({key});
        db::Recordset &rs = table.rs();
        app::PortFlagMatrix m(200);
        for (int n = 0; n < 200; ++n) {
            const int field = 1 + n / 8;
            const uint8_t stored = existing && field < rs.fieldCount() ? flagByte(rs.value(field)) : 255;
            const uint8_t before = (stored >> (n % 8)) & 1;
            // On the single-group sheet an unchanged cell keeps its bit; on
            // the all-groups sheet every cell the user did not change.
            uint8_t flag = before;
            if (n < rows) {
                const QString text = CellText(g, g.fixedRows() + n, 1);
                const bool asShown = all ? !g.cellChanged(g.fixedRows() + n, 1)
                                         : existing && text == ItemText(ctx, before).trimmed();
                if (!asShown)
                    flag = cellFlag(ctx, text, before);
            }
            m[static_cast<size_t>(n)].flag1 = flag;
        }
        for (int i = 1; i <= 25 && i < rs.fieldCount(); ++i) {
            const uint8_t b = app::PackFlagBits(m, static_cast<int16_t>(i), 1);
            if (existing && flagByte(rs.value(i)) == b)
                continue;
            rs.setValue(i, b);
        }
        table.update();
    }
}

// --- 434-437: per-port values, declared.

// 436 lists its ports only when the card map holds a card of id 38.
void after436(RangeContext &ctx)
{
    bool any = false;
    Try([&] { any = !CardsOf(ctx, QStringLiteral("WHERE card_id = 38")).empty(); });
    if (!any)
        Try([&] { ctx.grid.setRows(ctx.grid.fixedRows()); });
}

// After the builder's ports, 437 lists the ports of the cards of the
// family's card set (their ranges in port_info) and the ports of the lines
// 2 and 3 of table 411, each when it has a station number in the tenant; a
// port reached from two sources is listed twice.
void after437(RangeContext &ctx)
{
    const std::vector<frame400::AddedPort> rows = frame400::AddCardLinePorts(ctx, {.cardsInSlotOrder = true, .skipLineWithoutPort = false});
    const ProgramSheet *decl = FindSheet(Sheets430(), 437);
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("437"), QStringList{QStringLiteral("port_no")}); });
    for (const frame400::AddedPort &a : rows) {
        QVariant text;
        Try([&] {
            if (table && table->seek({a.port}))
                text = table->rs().value(1);
        });
        if (decl)
            ShowCell(ctx, a.row, 2, *decl->fields.front().codec, text);
    }
}

} // namespace

const std::vector<ProgramSheet> &Sheets430()
{
    static const std::vector<ProgramSheet> sheets = {
        {.mmc = 434,
         .fields = {{.name = QStringLiteral("value"), .col = 2,
                     .codec = Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254})}}},
        {.mmc = 435, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ChoiceUnsetAs(4)}}},
        {.mmc = 436,
         .fields = FieldRun(QStringLiteral("c"), 1, 4, 2, ItemChoice()),
         .afterFill = after436},
        {.mmc = 437, .fields = {{.name = QStringLiteral("text"), .col = 2, .codec = FreeText(4)}}, .afterFill = after437},
    };
    return sheets;
}

void SetDataOfMmc_430(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 430: load430(ctx); return;
    case 431: load431(ctx); return;
    case 432: load432(ctx); return;
    case 4331: load4331(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets430(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_430(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 430: save430(ctx); return;
    case 431: save431(ctx); return;
    case 4331: save4331(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets430(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace dravin::programs
