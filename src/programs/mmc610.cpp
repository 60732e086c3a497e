#include "programs/mmc610.h"
#include "programs/mmc500_rules.h"

#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "core/portmap_lookup.h"
#include "platform/settings/numeric.h"

#include <QVector>

#include <optional>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

constexpr int kNoPort = -32768;

QString cellAt(const grid::SheetGrid &g, int row, int col) { return g.textMatrix(row, col).trimmed(); }

// The leading whole number of a cell, or nullopt when the text does not
// start with one (a word is not read as 0).
std::optional<long long> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int i = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (i >= t.size() || !t[i].isDigit())
        return std::nullopt;
    return static_cast<long long>(NumericValueRounded(t, INT32_MIN, INT32_MAX));
}

QString itemText(RangeContext &ctx, int code) { return ItemCodeText(ctx.items, code); }

// --- 611, 612, 614, 616: one value per port.

// 614 keeps a 0-based number and shows it one higher.  The group selector
// chooses the row set and the highest number shown: up to 300 for the first
// set, up to 500 for the other; below version 133, whose cells take 1 to 400
// in either set, up to 400.  A number above the limit shows nothing and,
// while its cell stays empty, is kept.
class Number614 final : public FieldCodec {
public:
    static int highest(const RangeContext &ctx)
    {
        if (ctx.state.DbVersion < 133)
            return 399;
        return ctx.group() == 0 ? 299 : 499;
    }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull())
            return {};
        const long long v = stored.toLongLong();
        if (v == kNoPort || v > highest(cell.ctx))
            return {};
        return QString::number(v + 1);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(kNoPort);
        const auto n = leadingNumber(text);
        if (!n || *n < 1 || *n - 1 > highest(cell.ctx))
            return std::nullopt;
        return QVariant(static_cast<int>(*n - 1));
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer || t == db::FieldType::Long; }
};

// The code of 611 and 612: the item text of the code, code 0's text for an
// unset one; an emptied cell stores 0, which shows the same text.
const CodecRef &assignment()
{
    static const CodecRef c = ItemCode({.unsetShows = 0, .blank = 0});
    return c;
}

std::vector<ProgramSheet> declare()
{
    return {
        {.mmc = 611, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = assignment()}}},
        {.mmc = 612, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = assignment()}}},
        {.mmc = 614, .fields = {{.name = QStringLiteral("value"), .col = 2, .codec = std::make_shared<Number614>()}}},
        // A station number no port of the tenant carries keeps the stored
        // destination.
        {.mmc = 616, .fields = {{.name = QStringLiteral("dest"), .col = 2, .codec = Station(false)}}},
    };
}

const ProgramSheet &declared(int16_t mmc) { return *FindSheet(Sheets610(), mmc); }

// 614's rows are the ports of the row set its group selector chooses: the
// LineType key 614 followed by the group index (6140, 6141).
void load614(RangeContext &ctx)
{
    const int g = ctx.group() >= 0 && ctx.group() <= 9 ? ctx.group() : 0;
    sheet::SheetSelection rowSet{static_cast<int16_t>(6140 + g), ctx.tenant(), ctx.group()};
    RangeContext rows(ctx.env, rowSet, ctx.program, ctx.layout, ctx.items, ctx.defaults);
    LoadProgramSheet(rows, declared(614));
}

// --- 610: a numbered list of entries per tenant; data row r shows entry
// r - 1.

struct Entry610 {
    QVariant text;
    QVariant value;
};

QString shownText610(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString shownValue610(const QVariant &v)
{
    return v.isNull() || v.toInt() == 255 ? QString() : QString::number(v.toLongLong());
}

// The entry's text: stored trimmed, never cut (the field's size is its
// limit); a blank text stores none (Null).
class Text610 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override { return shownText610(stored); }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        const QString t = text.trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Text; }
};

// The entry's number: 0 to 254, a blank cell none (255); a cell that holds
// no such number keeps the stored number.
class Value610 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override { return shownValue610(stored); }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.trimmed().isEmpty())
            return QVariant(255);
        const auto n = leadingNumber(text);
        if (!n || *n < 0 || *n > 254)
            return std::nullopt;
        return QVariant(static_cast<int>(*n));
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte; }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (!leadingNumber(text))
            return {};
        return {StoreFault::Range, 0, 254};
    }
};

const Text610 kText610;
const Value610 kValue610;

void load610(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("610"), QStringList{QStringLiteral("entry_no")},
                                             QStringLiteral("tenant_no = ?"), QVariantList{ctx.tenant()});
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        bool found = false;
        Try([&] { found = table && table->seek({r - 1}); });
        if (!found) {
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                Try([&] { g.setTextMatrix(r, c, QString()); });
            continue;
        }
        Try([&] { g.setTextMatrix(r, 1, shownText610(table->rs().value(2))); });
        Try([&] { g.setTextMatrix(r, 2, shownValue610(table->rs().value(3))); });
    }
}

// Every data row is written as the tenant's entry r - 1, added when missing.
// A cell that still shows what its stored value shows keeps that value (a
// text with blanks around it, a number the sheet does not show); a blank
// text stores none (Null), a blank number 255; a number cell that holds no
// number of 0-254 keeps the stored number.  Entries the sheet has no row for
// and the other tenant's entries are left alone.
void save610(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("610"), {QStringLiteral("tenant_no"), QStringLiteral("entry_no")},
                     QStringLiteral("tenant_no = ?"), {ctx.tenant()});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({ctx.tenant(), r - 1});
        StoreCell(ctx, table.rs(), existing, 2, r, 1, kText610);
        StoreCell(ctx, table.rs(), existing, 3, r, 2, kValue610);
        table.update();
    }
}

// --- 615: one group per column from column 1 (group c - 1), its kind in row
// 1 and member m (1-240) in row m + 1.  A group is stored as records of 32
// member places (seq_no 0-7; record 7 holds places 0-15 only); members are
// shown and read as tenant 1's station numbers.

constexpr int kMembers = 240;
constexpr int kPlaces = 32;
constexpr int kBlocks = 8;
constexpr int kFirstMember = 4;     // field of place 0

int placesOf(int block) { return block == kBlocks - 1 ? 16 : kPlaces; }

// A group as the loader reads it: without its record 0 the group has no
// kind and no members, whatever later records it has.
struct Group615 {
    bool found = false;          // record 0 exists
    QVariant kind;
    std::vector<QVariant> members = std::vector<QVariant>(kMembers);
};

Group615 readGroup(KeyedTable *table, int group)
{
    Group615 out;
    if (!table)
        return out;
    Try([&] { out.found = table->seek({group, 0}); });
    if (!out.found)
        return out;
    Try([&] { out.kind = table->rs().value(2); });
    for (int k = 0; k < kBlocks; ++k) {
        bool block = false;
        Try([&] { block = table->seek({group, k}); });
        if (!block)
            continue;
        for (int j = 0; j < placesOf(k); ++j)
            Try([&] { out.members[static_cast<size_t>(k * kPlaces + j)] = table->rs().value(kFirstMember + j); });
    }
    return out;
}

QString kindText(RangeContext &ctx, const QVariant &kind)
{
    return itemText(ctx, kind.isNull() || kind.toInt() == 255 ? 0 : kind.toInt());
}

QString memberText(RangeContext &ctx, const QVariant &port)
{
    if (port.isNull() || port.toInt() == kNoPort)
        return {};
    return ctx.stations().stationOf(static_cast<int16_t>(port.toInt()), 0);
}

// The kind of a group: an item text, a blank cell 0; any other text keeps
// the stored kind.
class Kind615 final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override { return kindText(cell.ctx, stored); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant(0);
        if (cell.ctx.items && FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {t}))
            return QVariant(cell.ctx.items->value(1).toInt());
        return std::nullopt;
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte || t == db::FieldType::Integer; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }
};

// A member: tenant 1's station number of a port; a blank cell frees the
// place; a number no port carries keeps the stored member.
class Member615 final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override { return memberText(cell.ctx, stored); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant(kNoPort);
        if (const auto p = cell.ctx.stations().portOf(t, 0))
            return QVariant(static_cast<int>(*p));
        return std::nullopt;
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }
};

const Kind615 kKind615;
const Member615 kMember615;

std::unique_ptr<KeyedTable> open615(RangeContext &ctx)
{
    return std::make_unique<KeyedTable>(ctx.program, QStringLiteral("615"),
                                        QStringList{QStringLiteral("group_no"), QStringLiteral("seq_no")});
}

void load615(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = open615(ctx); });
    Try([&] {
        g.select(0, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    for (int r = 2; r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, 0, QStringLiteral("Member") + QString::number(r - 1)); });
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        const Group615 group = readGroup(table.get(), c - 1);
        Try([&] { g.setTextMatrix(1, c, kindText(ctx, group.kind)); });
        for (int r = 2; r < g.rows(); ++r) {
            const int m = r - 2;
            Try([&] { g.setTextMatrix(r, c, m < kMembers ? memberText(ctx, group.members[static_cast<size_t>(m)]) : QString()); });
        }
    }
}

// Saves each group column the user changed; a column that still shows what
// its group's records show leaves them as they are.  A changed group keeps
// every member where the sheet shows it, also after an empty place: its
// records run up to the block of its last member (blocks after that go), and
// the count is the number of members it holds.  A cell that still shows its
// stored member keeps it (a port without a station number in tenant 1); an
// emptied cell frees the place; a station number no port carries keeps the
// stored member.  Groups the sheet has no column for are left alone.
void save615(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const std::unique_ptr<KeyedTable> table = open615(ctx);
    auto cell = [&g](int r, int c) { return r < g.rows() ? cellAt(g, r, c) : QString(); };
    QVector<QPair<int, int>> cut;     // group, last block written
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        const int groupNo = c - 1;
        const Group615 stored = readGroup(table.get(), groupNo);
        bool changed = kindText(ctx, stored.kind) != cell(1, c);
        for (int m = 0; m < kMembers && !changed; ++m)
            changed = memberText(ctx, stored.members[static_cast<size_t>(m)]) != cell(m + 2, c);
        if (!changed)
            continue;

        QVariant kind = stored.kind.isNull() ? QVariant(0) : stored.kind;
        const QString kindCell = cell(1, c);
        if (kindCell != kindText(ctx, stored.kind))
            kind = kKind615.store({ctx, c}, kindCell).value_or(kind);

        std::vector<int> members(kMembers, kNoPort);
        int count = 0;
        int lastBlock = 0;
        for (int m = 0; m < kMembers; ++m) {
            const QVariant &old = stored.members[static_cast<size_t>(m)];
            const int oldPort = old.isNull() ? kNoPort : old.toInt();
            const QString text = cell(m + 2, c);
            int port = oldPort;
            if (text != memberText(ctx, old))
                port = kMember615.store({ctx, c}, text).value_or(oldPort).toInt();
            members[static_cast<size_t>(m)] = port;
            if (port != kNoPort) {
                ++count;
                lastBlock = m / kPlaces;
            }
        }

        for (int k = 0; k <= lastBlock; ++k) {
            table->editOrAdd({groupNo, k});
            db::Recordset &rs = table->rs();
            rs.setValue(2, kind);
            rs.setValue(3, count);
            for (int j = 0; j < placesOf(k); ++j)
                rs.setValue(kFirstMember + j, members[static_cast<size_t>(k * kPlaces + j)]);
            table->update();
        }
        cut.append({groupNo, lastBlock});
    }
    for (const auto &[groupNo, lastBlock] : cut)
        ctx.program.execute(QStringLiteral("DELETE FROM [615] WHERE group_no = ? AND seq_no > ? AND seq_no < ?"),
                            {groupNo, lastBlock, kBlocks});
}

// --- What a typed cell of 610 and 615 can store.

const bool stores610 = RegisterCellStore(610, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (!ctx.grid.isDataCell(row, col) || (col != 1 && col != 2))
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("610"), col + 1, col == 1 ? static_cast<const FieldCodec *>(&kText610)
                                                                          : &kValue610,
                       nullptr, text);
});

const bool rules611 = RegisterProgramRules(611, rules600::Rules611());
const bool rules612 = RegisterProgramRules(612, rules600::Rules611());
const bool rules614 = RegisterProgramRules(614, rules600::Rules614());
const bool rules615 = RegisterProgramRules(615, rules600::Rules615());
const bool stores615 = RegisterCellStore(615, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (row < 1 || row >= ctx.grid.rows() || col < ctx.grid.fixedCols() || col >= ctx.grid.cols() || row - 2 >= kMembers)
        return std::nullopt;
    const QString table = QStringLiteral("615");
    if (row == 1)
        return CheckTextAt(ctx, col, table, 2, &kKind615, nullptr, text);
    return CheckTextAt(ctx, col, table, kFirstMember + (row - 2) % kPlaces, &kMember615, nullptr, text);
});

} // namespace

const std::vector<ProgramSheet> &Sheets610()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void SetDataOfMmc_610(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 610: load610(ctx); return;
    case 614: load614(ctx); return;
    case 615: load615(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets610(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_610(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 610: save610(ctx); return;
    case 615: save615(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets610(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace dravin::programs
