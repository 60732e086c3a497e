#include "programs/mmc304.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/program.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/portflags.h"
#include "core/portmap_lookup.h"
#include "platform/settings/numeric.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace dravin::programs {

using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::Try;

namespace {

// The entry of the group selector the sheet shows, and whether it is the
// all-groups (all-entries) entry.
struct Chosen {
    QString text;
    bool all = false;
};

Chosen chosen(const RangeContext &ctx)
{
    Chosen c;
    c.text = ctx.env.cboGroup.list(ctx.group()).trimmed();
    c.all = !c.text.isEmpty() && c.text == app::GetLangText(8612).trimmed();
    return c;
}

QString itemText(RangeContext &ctx, int code)
{
    return ctx.items ? app::GetItemText(*ctx.items, static_cast<int16_t>(code)) : QString();
}

// The flag a cell stands for; a text that names no item keeps `previous`.
uint8_t cellFlag(RangeContext &ctx, const QString &cell, uint8_t previous)
{
    return FlagOfText(ctx, cell).value_or(previous);
}

// Eight flags of a stored byte of the entry sheets: Null or 255 all set.
uint8_t entryByte(const QVariant &v) { return v.isNull() ? 255 : static_cast<uint8_t>(v.toInt()); }


} // namespace

std::optional<uint8_t> FlagOfText(RangeContext &ctx, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    if (!ctx.items || !sheet::kit::FindApplicable(*ctx.items, QStringLiteral("text = ?"), {t}))
        return std::nullopt;
    return ctx.items->value(1).toInt() != 0 ? 1 : 0;
}

sheet::kit::StoreVerdict CheckFlagText(RangeContext &ctx, const QString &text)
{
    const auto flag = FlagOfText(ctx, text);
    const QString shown = flag ? itemText(ctx, *flag) : QString();
    if (shown.trimmed().isEmpty())
        return sheet::kit::StoreVerdict::refuse({sheet::kit::StoreFault::NotInList});
    return sheet::kit::StoreVerdict::kept(shown.trimmed() == text.trimmed() ? text : shown);
}

// 314 writes more bytes than it reads on kinds 17-21.  Where the saver has
// no count of its own it writes what the loader reads, so that a save is
// never dropped: on kinds 30-37 the loader's count, on the others the bytes
// the sheet's port range needs.
int16_t GroupFlagBytesSaved(int16_t mmc, int16_t kind, size_t ports)
{
    if (mmc == 314) {
        if (kind == 17 || kind == 18) return 8;
        if (kind >= 19 && kind <= 21) return 20;
    }
    return app::GroupFlagFieldCount(mmc, kind, ports);
}

size_t GroupFlagPortsKept(int16_t mmc, int16_t kind, size_t ports)
{
    const int16_t read = app::GroupFlagFieldCount(mmc, kind, ports);
    const int16_t written = GroupFlagBytesSaved(mmc, kind, ports);
    return static_cast<size_t>(std::max<int16_t>(0, std::min(read, written))) * 8;
}

// --- 304, 314, 433: one group's member flags, one row per candidate port.

namespace {

// The flags group `port` holds, on top of the matrix `m` (whose listed
// marks it keeps): its record's bits, every flag set without a record, and
// Off for a port beyond the record's bytes (it reopens so whatever a save
// wrote before).
app::PortFlagMatrix groupFlagsOf(RangeContext &ctx, app::PortFlagMatrix m, int16_t port)
{
    const int16_t mmc = ctx.mmc();
    bool stored = false;
    Try([&] {
        stored = !ctx.program.openRecordset(QStringLiteral("SELECT port_no FROM %1 WHERE port_no = ?")
                                                .arg(db::Database::quoteName(QString::number(mmc))),
                                            {port})
                      ->eof();
    });
    if (stored)
        Try([&] { app::LoadFlagBits(m, mmc, port, app::GroupFlagFieldCount(mmc, ctx.state.SystemKind, m.size())); });
    else
        for (app::PortFlagRow &row : m)
            row.flag1 = row.flag2 = 1;
    for (size_t p = GroupFlagPortsKept(mmc, ctx.state.SystemKind, m.size()); p < m.size(); ++p)
        m[p].flag1 = m[p].flag2 = 0;
    return m;
}

// The ports of the groups the all-groups entry stands for: every other
// entry of the selector that names a port of the tenant.
std::vector<int16_t> groupPorts(RangeContext &ctx)
{
    std::vector<int16_t> ports;
    for (int e = 0; e + 1 < ctx.env.cboGroup.listCount(); ++e)
        if (const auto port = ctx.stations().portOf(ctx.env.cboGroup.list(e), ctx.tenant()))
            ports.push_back(*port);
    return ports;
}

} // namespace

// The all-groups entry shows a flag as every group holds it where they all
// agree, else as set (the first choice); one group's entry shows its own.
void LoadGroupFlags(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    app::PortFlagMatrix &m = ctx.env.portFlags;
    const int16_t mmc = ctx.mmc();
    const Chosen c = chosen(ctx);
    if (!c.all) {
        const auto port = ctx.stations().portOf(c.text, ctx.tenant());
        if (!port) {
            Try([&] { g.setRows(g.fixedRows()); });
            return;
        }
        m = groupFlagsOf(ctx, m, *port);
    } else {
        std::vector<app::PortFlagMatrix> groups;
        for (int16_t port : groupPorts(ctx))
            groups.push_back(groupFlagsOf(ctx, m, port));
        for (size_t p = 0; p < m.size(); ++p) {
            const auto agreed = [&](uint8_t app::PortFlagRow::*flag) -> uint8_t {
                if (groups.empty())
                    return 1;
                const uint8_t first = groups.front()[p].*flag;
                for (const app::PortFlagMatrix &other : groups)
                    if (other[p].*flag != first)
                        return 1;
                return first;
            };
            m[p].flag1 = agreed(&app::PortFlagRow::flag1);
            m[p].flag2 = agreed(&app::PortFlagRow::flag2);
        }
    }
    int r = g.fixedRows();
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(m.size())); });
    for (size_t p = 0; p < m.size(); ++p) {
        if (!m[p].listed)
            continue;
        const QString station = ctx.stations().stationOf(static_cast<int16_t>(p), ctx.tenant());
        if (station.isEmpty())
            continue;
        Try([&] { g.setTextMatrix(r, 0, QString::number(p)); });
        Try([&] { g.setTextMatrix(r, 1, station); });
        Try([&] { g.setTextMatrix(r, 2, itemText(ctx, m[p].flag1)); });
        if (mmc == 304)
            Try([&] { g.setTextMatrix(r, 3, itemText(ctx, m[p].flag2)); });
        ++r;
    }
    Try([&] { g.setRows(r); });
}

// The group records are written from the flags of the matrix, which holds
// what was loaded with the group and the rows of the sheet on top: ports
// without a row keep their flags.  The candidate-port record goes with every
// save.  The all-groups save writes into every group its selector lists
// (another tenant's keep theirs) the flags the user changed on it, each
// group keeping its own other flags; with none changed it writes nothing.
void SaveGroupFlags(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    app::PortFlagMatrix &m = ctx.env.portFlags;
    const int16_t mmc = ctx.mmc();
    const bool two = mmc == 304;
    const Chosen c = chosen(ctx);
    // The cells that give a flag: under one group every row, under all
    // groups the rows whose cell the user changed.
    bool anyChanged = false;
    const auto apply = [&](app::PortFlagMatrix &flags) {
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const int p = sheet::kit::RowPort(g, r);
            if (p < 0 || p >= static_cast<int>(flags.size()))
                continue;
            if (!c.all || g.cellChanged(r, 2))
                flags[p].flag1 = cellFlag(ctx, g.textMatrix(r, 2), flags[p].flag1);
            if (two && (!c.all || g.cellChanged(r, 3)))
                flags[p].flag2 = cellFlag(ctx, g.textMatrix(r, 3), flags[p].flag2);
            anyChanged = anyChanged || g.cellChanged(r, 2) || (two && g.cellChanged(r, 3));
        }
    };
    const int n = GroupFlagBytesSaved(mmc, ctx.state.SystemKind, m.size());
    const QString table = QString::number(mmc);
    KeyedTable rs(ctx.program, table, {QStringLiteral("port_no")});
    const int fields = two ? 2 * n : n;
    // A record whose every byte reads as what it would be packed to (a Null
    // byte reads as 0) is left as it is, so an unchanged group keeps its
    // record; a changed group writes every byte.
    auto write = [&](int16_t port, const app::PortFlagMatrix &flags) {
        auto packed = [&](int field) {
            return field <= n ? app::PackFlagBits(flags, static_cast<int16_t>(field), 1)
                              : app::PackFlagBits(flags, static_cast<int16_t>(field - n), 2);
        };
        if (rs.seek({port})) {
            bool same = true;
            for (int i = 1; i <= fields && same; ++i) {
                const QVariant stored = rs.rs().value(i);
                same = (stored.isNull() ? 0 : stored.toInt()) == packed(i);
            }
            if (same)
                return;
        }
        rs.editOrAdd({port});
        for (int i = 1; i <= fields; ++i)
            rs.rs().setValue(i, packed(i));
        rs.update();
    };
    if (!c.all) {
        apply(m);
        if (const auto port = ctx.stations().portOf(c.text, ctx.tenant()))
            write(*port, m);
    } else {
        for (int16_t port : groupPorts(ctx)) {
            app::PortFlagMatrix flags = groupFlagsOf(ctx, m, port);
            apply(flags);
            if (!anyChanged)
                break;
            write(port, flags);
        }
    }
    ctx.program.execute(QStringLiteral("DELETE FROM %1 WHERE port_no = ?").arg(db::Database::quoteName(table)),
                        {app::PortListRecord});
}

namespace {

// A group sheet stores the member flag of column 2 (and 304 the second one
// of column 3) of every port row.
std::optional<sheet::kit::StoreVerdict> storeGroupFlags(RangeContext &ctx, int row, int col, const QString &text)
{
    const int last = ctx.mmc() == 304 ? 3 : 2;
    if (row < ctx.grid.fixedRows() || col < 2 || col > last)
        return std::nullopt;
    // A port the group record has no bit for stays Off: a set flag would
    // not be kept.
    const int p = sheet::kit::RowPort(ctx.grid, row);
    if (p >= 0 && static_cast<size_t>(p) >= GroupFlagPortsKept(ctx.mmc(), ctx.state.SystemKind, ctx.env.portFlags.size()) &&
        !chosen(ctx).all && FlagOfText(ctx, text).value_or(0) != 0)
        return sheet::kit::StoreVerdict::refuse({sheet::kit::StoreFault::NotInList});
    return CheckFlagText(ctx, text);
}

const bool stores304 = sheet::kit::RegisterCellStore(304, storeGroupFlags);
const bool stores314 = sheet::kit::RegisterCellStore(314, storeGroupFlags);
const bool stores433 = sheet::kit::RegisterCellStore(433, storeGroupFlags);

} // namespace

// --- 3041 and 3141: the flags of one numbered entry, one row per flag.

namespace {

struct EntryShape {
    int entries;      // records 0 .. entries - 1
    int blockBytes;   // bytes of a block
    int blocks;       // flag columns (1 or 2)
    int labelOffset;  // added to the row number in column 0
    int flags;        // flags the loader keeps
    int recordBytes;  // bytes a record carries after port_no
};

EntryShape shapeOf(const RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    if (ctx.mmc() == 3141)
        return {kind == 38 ? 20 : 300, 38, 1, 0, 300, 38};
    if (ctx.state.DbVersion <= 132)
        return {400, 50, 2, 0, 400, 100};
    if (kind == 38)
        return {20, 3, 2, 20, 24, 100};
    return {300, 25, 2, 300, 200, 100};
}

// The flags entry `e` holds, block by block (flags[b][f], `size` flags a
// block): its record's bits (a Null byte eight set flags), every flag set
// without a record.
std::vector<std::vector<uint8_t>> entryFlagsOf(KeyedTable *table, const EntryShape &s, int e, size_t size)
{
    bool found = false;
    Try([&] { found = table && table->seek({e}); });
    std::vector<std::vector<uint8_t>> flags(static_cast<size_t>(s.blocks), std::vector<uint8_t>(size, found ? 0 : 1));
    if (!found)
        return flags;
    for (int b = 0; b < s.blocks; ++b)
        for (int k = 0; k < s.blockBytes; ++k) {
            uint8_t byte = 255;
            Try([&] { byte = entryByte(table->rs().value(1 + b * s.blockBytes + k)); });
            for (int j = 0; j < 8; ++j) {
                const int f = k * 8 + j;
                if (f < s.flags && f < static_cast<int>(size))
                    flags[static_cast<size_t>(b)][static_cast<size_t>(f)] = (byte >> j) & 1;
            }
        }
    return flags;
}

// One entry shows its own flags; the all-entries entry shows a flag as
// every entry holds it where they all agree, else as set (the first
// choice).
void loadEntryFlags(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const EntryShape s = shapeOf(ctx);
    app::PortFlagMatrix &m = ctx.env.portFlags;
    m.assign(static_cast<size_t>(ctx.mmc() == 3141 ? 300 : 400), app::PortFlagRow{});
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, 0, QString::number(r - g.fixedRows() + 1 + s.labelOffset)); });

    const Chosen c = chosen(ctx);
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QString::number(ctx.mmc()), QStringList{QStringLiteral("port_no")}); });
    std::vector<std::vector<uint8_t>> shown;
    if (!c.all) {
        shown = entryFlagsOf(table.get(), s, ctx.group(), m.size());
    } else {
        shown.assign(static_cast<size_t>(s.blocks), std::vector<uint8_t>(m.size(), 1));
        for (int e = 0; e < s.entries; ++e) {
            const auto flags = entryFlagsOf(table.get(), s, e, m.size());
            for (size_t b = 0; b < shown.size(); ++b)
                for (size_t f = 0; f < m.size(); ++f)
                    if (e == 0)
                        shown[b][f] = flags[b][f];
                    else if (flags[b][f] != shown[b][f])
                        shown[b][f] = 2;   // the entries differ
        }
        for (auto &block : shown)
            for (uint8_t &flag : block)
                flag = flag == 2 ? 1 : flag;
    }
    for (size_t f = 0; f < m.size(); ++f) {
        m[f].flag1 = shown[0][f];
        if (s.blocks == 2)
            m[f].flag2 = shown[1][f];
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int f = r - g.fixedRows();
        for (int b = 1; b <= s.blocks; ++b)
            Try([&] {
                g.setTextMatrix(r, b, itemText(ctx, f < static_cast<int>(m.size()) ? shown[size_t(b - 1)][size_t(f)] : 1));
            });
    }
}

// Packs the flag columns of the sheet into the record's bytes (rows beyond
// the blocks are not stored) and writes the chosen entry's record.  Under
// the all-entries entry every entry's record gets the flags the user
// changed on the sheet, each other bit kept as stored (an entry without a
// record gets one, every other flag set); with none changed nothing is
// written.
void saveEntryFlags(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const EntryShape s = shapeOf(ctx);
    const app::PortFlagMatrix &m = ctx.env.portFlags;
    const QString table = QString::number(ctx.mmc());
    if (chosen(ctx).all) {
        // The changed cells: flag f of block b, set or not.
        struct Change {
            int b, f;
            bool set;
        };
        std::vector<Change> changes;
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const int f = r - g.fixedRows();
            if (f / 8 >= s.blockBytes)
                break;
            for (int b = 0; b < s.blocks; ++b)
                if (g.cellChanged(r, 1 + b))
                    if (const auto flag = FlagOfText(ctx, g.textMatrix(r, 1 + b)))
                        changes.push_back({b, f, *flag != 0});
        }
        if (changes.empty())
            return;
        KeyedTable rs(ctx.program, table, {QStringLiteral("port_no")});
        for (int e = 0; e < s.entries; ++e) {
            const bool existing = rs.editOrAdd({e});
            std::map<int, uint8_t> written;   // by field
            for (const Change &ch : changes) {
                const int field = 1 + ch.b * s.blockBytes + ch.f / 8;
                if (!written.count(field))
                    written[field] = existing ? entryByte(rs.rs().value(field)) : 255;
                const uint8_t bit = static_cast<uint8_t>(1 << (ch.f % 8));
                written[field] = ch.set ? written[field] | bit : written[field] & ~bit;
            }
            if (!existing)
                for (int i = 0; i < s.recordBytes; ++i)
                    rs.rs().setValue(1 + i, i < s.blocks * s.blockBytes ? 255 : 0);
            for (const auto &[field, byte] : written)
                rs.rs().setValue(field, byte);
            rs.update();
        }
        return;
    }
    QVector<int> bytes(s.recordBytes, 0);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int f = r - g.fixedRows();
        const int k = f / 8;
        if (k >= s.blockBytes)
            break;
        for (int b = 0; b < s.blocks; ++b) {
            const uint8_t loaded = f < static_cast<int>(m.size()) ? (b == 0 ? m[f].flag1 : m[f].flag2) : 0;
            if (cellFlag(ctx, g.textMatrix(r, 1 + b), loaded))
                bytes[b * s.blockBytes + k] |= 1 << (f % 8);
        }
    }
    KeyedTable rs(ctx.program, table, {QStringLiteral("port_no")});
    rs.editOrAdd({static_cast<int>(ctx.group())});
    for (int i = 0; i < s.recordBytes; ++i)
        rs.rs().setValue(1 + i, bytes[i]);
    rs.update();
}

// The flag columns of the entry sheets, one a block.
std::optional<sheet::kit::StoreVerdict> storeEntryFlags(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1 || col > shapeOf(ctx).blocks)
        return std::nullopt;
    return CheckFlagText(ctx, text);
}

const bool stores3041 = sheet::kit::RegisterCellStore(3041, storeEntryFlags);
const bool stores3141 = sheet::kit::RegisterCellStore(3141, storeEntryFlags);

} // namespace

void LoadEntryFlags3041(RangeContext &ctx) { loadEntryFlags(ctx); }
void SaveEntryFlags3041(RangeContext &ctx) { saveEntryFlags(ctx); }
void LoadEntryFlags3141(RangeContext &ctx) { loadEntryFlags(ctx); }
void SaveEntryFlags3141(RangeContext &ctx) { saveEntryFlags(ctx); }

// --- 315: a pair of stations typed into an empty form.

namespace {

// The port of a station number of the sheet's tenant.
std::optional<int16_t> port315(RangeContext &ctx, const QString &station)
{
    return ctx.stations().portOf(station.trimmed(), ctx.tenant());
}

// A number no port of the tenant carries would fail the save: it is refused
// as it is typed.
std::optional<sheet::kit::StoreVerdict> store315(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col != 1 || (row != 1 && row != 2))
        return std::nullopt;
    if (port315(ctx, text))
        return sheet::kit::StoreVerdict::kept(text);
    return sheet::kit::StoreVerdict::refuse({sheet::kit::StoreFault::UnknownStation});
}

const bool stores315 = sheet::kit::RegisterCellStore(315, store315);

// Their group selectors list the groups of the tenant chosen; Enter chooses
// the entry typed.  315's upload is followed by a fetch of message 118.
const bool window304 = sheet::kit::RegisterWindowFacts(304, {.typedGroupChoice = true, .tenantChanged = sheet::GroupsOfTenant});
const bool fill304 = sheet::kit::RegisterFillFacts(304, {.sortColumn = 1});
const bool window314 = sheet::kit::RegisterWindowFacts(314, {.typedGroupChoice = true, .tenantChanged = sheet::GroupsOfTenant});
const bool fill314 = sheet::kit::RegisterFillFacts(314, {.sortColumn = 1});
const bool window3141 = sheet::kit::RegisterWindowFacts(3141, {.typedGroupChoice = true, .tenantChanged = sheet::GroupsOfTenant});
const bool window433 = sheet::kit::RegisterWindowFacts(433, {.typedGroupChoice = true, .tenantChanged = sheet::GroupsOfTenant});
const bool fill433 = sheet::kit::RegisterFillFacts(433, {.sortColumn = 1});
const bool window315 = sheet::kit::RegisterWindowFacts(315, {.fetchAfterUpload = 118});

} // namespace

void LoadMmc315(RangeContext &ctx)
{
    Try([&] { ctx.grid.setTextMatrix(1, 1, QString()); });
    Try([&] { ctx.grid.setTextMatrix(2, 1, QString()); });
}

// The stored pair is replaced by a complete pair.  The form opens empty:
// saved without an edit it leaves the pair it never showed; edited and left
// empty or half-filled, it clears the pair.  A number no port of the tenant
// carries fails the save with its text.
void SaveMmc315(RangeContext &ctx)
{
    const QString first = ctx.grid.textMatrix(1, 1).trimmed();
    const QString second = ctx.grid.textMatrix(2, 1).trimmed();
    if (first.isEmpty() || second.isEmpty()) {
        if (ctx.state.SheetDirty)
            ctx.program.execute(QStringLiteral("DELETE FROM [315]"));
        return;
    }
    QVariantList ports;
    for (const QString &station : {first, second}) {
        const auto port = port315(ctx, station);
        if (!port)
            throw db::DbError(3021, QStringLiteral("No port has the station number \"%1\".").arg(station));
        ports << *port;
    }
    ctx.program.execute(QStringLiteral("DELETE FROM [315]"));
    ctx.program.execute(QStringLiteral("INSERT INTO [315] VALUES (?, ?)"), ports);
}

} // namespace dravin::programs
