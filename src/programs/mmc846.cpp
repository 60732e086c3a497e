#include "programs/mmc846.h"
#include "programs/mmc800_rules.h"

#include "programs/fieldcells.h"
#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

constexpr int16_t kNoneText = 10000;   // language text of "none"

// The id of the first applicable item row carrying the text; nullopt when
// no item carries it.
std::optional<int> itemIdOf(RangeContext &ctx, const QString &text)
{
    if (text.isEmpty() || !ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text}))
        return std::nullopt;
    return ctx.items->value(1).toInt();
}

bool kind38(const RangeContext &ctx) { return ctx.state.SystemKind == 38; }

// --- Codecs of these sheets.

// A two-state code: Null, 0 and 255 show the item text of `offset`, any
// other value that of `offset` + 1.  A blank cell stores 0; the two texts
// store 0 and 1; any other text keeps the stored code.
class OnOffCodec final : public FieldCodec {
public:
    explicit OnOffCodec(int offset) : offset_(offset) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        const bool off = stored.isNull() || stored.toInt() == 0 || stored.toInt() == 255;
        return ItemCodeText(cell.ctx.items, off ? 0 : 1, offset_);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto id = itemIdOf(cell.ctx, text);
        if (id && (*id == offset_ || *id == offset_ + 1))
            return QVariant(*id - offset_);
        return std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }

private:
    int offset_;
};

// The kind of an 846 port: on system kind 38 codes 1 and 2, elsewhere 0 and
// 1, shown as item texts 20 and 21; any other code, and Null, shows the
// text of none.  A blank cell, or the text of none, stores 255.
class PortKindCodec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        const int shift = kind38(cell.ctx) ? 19 : 20;
        if (!stored.isNull()) {
            const StoredNumber id = StoredNumber(stored) + shift;
            if (id == 20 || id == 21)
                return ItemCodeText(cell.ctx.items, *id.to<int>());
        }
        return app::GetLangText(kNoneText);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty() || text == app::GetLangText(kNoneText))
            return QVariant(255);
        const auto id = itemIdOf(cell.ctx, text);
        if (id && (*id == 20 || *id == 21))
            return QVariant(*id - (kind38(cell.ctx) ? 19 : 20));
        return std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }
};

// A packed dial code of four places, one hexadecimal digit each, first place
// highest: 0-9 the digits, 10 "*", 11 "#", 12-14 the letters C, D and E, 15
// an empty place.  -32768 or Null shows empty and a blank cell stores
// -32768.  A text of more than four places, or with a character the keys of
// the cell cannot type (a place 12-14 shown as its letter), keeps the code.
class DialCodeCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768)
            return {};
        const int32_t u = app::WordToLong(static_cast<int16_t>(stored.toInt()));
        static const char kPlaces[] = "0123456789*#CDE";
        QString text;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int place = (u >> shift) & 0xF;
            if (place < 15)
                text += QLatin1Char(kPlaces[place]);
        }
        return text;
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(-32768);
        for (const QChar c : text)
            if (!c.isDigit() && c != u'*' && c != u'#')
                return std::nullopt;
        const auto code = app::TextToDialCode(text);
        return code ? std::optional<QVariant>(static_cast<int>(*code)) : std::nullopt;
    }
    bool fits(db::FieldType type) const override
    {
        return type == db::FieldType::Integer || type == db::FieldType::Long;
    }
};

// An unsigned 32-bit number over four byte fields, most significant first;
// a Null field counts 0.  A blank cell stores 0 in all four; a text that is
// no whole number of 0 to 4294967295 keeps the fields.
class Unsigned32Codec final : public RunCodec {
public:
    int width() const override { return 4; }
    QString show(const CellRef &, const QVariantList &stored) const override
    {
        quint64 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<quint64>(i < stored.size() && !stored[i].isNull() ? stored[i].toInt() & 0xFF : 0);
        return QString::number(v);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariantList{0, 0, 0, 0};
        bool ok = false;
        const quint64 v = text.toULongLong(&ok);
        if (!ok || v > 0xFFFFFFFFull)
            return std::nullopt;
        return QVariantList{int((v >> 24) & 0xFF), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Byte; }
};

// --- Record columns: the cells of a row's record.

// A cell of the row's record: a one-field codec at `pos`, or a run codec
// over the fields from `pos`.  `only`: the site shows and saves it.
struct RecordColumn {
    int col;
    int pos;
    CodecRef field;
    RunCodecRef run;
    SiteTest only = nullptr;
    // A command cell: it always loads the same text, so the save writes what
    // it shows (the command chosen, or none), never the stored value.
    bool command = false;
};

bool applies(const RangeContext &ctx, const RecordColumn &c) { return !c.only || c.only(ctx); }

// Shows a row's cell from its record's fields.
void showColumn(RangeContext &ctx, int row, const RecordColumn &c, const QVariantList &record, CodecMemo &memo)
{
    if (c.field) {
        ShowCell(ctx, row, c.col, *c.field, c.pos < record.size() ? record[c.pos] : QVariant(), &memo);
        return;
    }
    Try([&] {
        ctx.grid.setTextMatrix(row, c.col, ShownRun({ctx, c.col}, *c.run, FieldsOf(record, c.pos, c.run->width())));
    });
}

// Writes a row's cell into the record being edited or added: a command as
// shown; otherwise a cell still showing what was loaded keeps the stored
// value and a text its codec cannot read keeps it too.
// A record the save adds takes the field's blank value where its cell holds
// a text the codec cannot read, so it never holds Null where a blank row
// would hold a number.
void storeColumn(RangeContext &ctx, db::Recordset &rs, bool existing, int row, const RecordColumn &c, CodecMemo &memo)
{
    const CellRef cell{ctx, c.col};
    if (c.field && c.command) {
        auto value = c.field->store(cell, ctx.grid.textMatrix(row, c.col).trimmed());
        if (!value && !existing)
            value = c.field->store(cell, QString());
        if (value)
            rs.setValue(c.pos, *value);
        return;
    }
    if (c.field) {
        if (existing) {
            StoreCell(ctx, rs, existing, c.pos, row, c.col, *c.field, &memo);
            return;
        }
        auto value = CellValue(ctx, row, c.col, *c.field, nullptr, &memo);
        if (!value)
            value = c.field->store(cell, QString());
        if (value && c.pos < rs.fieldCount())
            rs.setValue(c.pos, *value);
        return;
    }
    QVariantList loaded;
    if (existing)
        for (int i = 0; i < c.run->width(); ++i)
            loaded << rs.value(c.pos + i);
    auto values = RunValues(ctx, row, c.col, *c.run, existing ? &loaded : nullptr);
    if (!values && !existing)
        values = c.run->store(cell, QString());
    if (values)
        for (int i = 0; i < c.run->width(); ++i)
            rs.setValue(c.pos + i, values->at(i));
}

// --- Per-port sheets (846, 849): a record per port, found by port_no.

QHash<int, QVariantList> readByPort(RangeContext &ctx, const QString &table)
{
    QHash<int, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(table)));
        records = RowsByKey(*rs);
    });
    return records;
}

// What a cell of a port without a record shows: what the record the save
// adds for it stores (every save adds one), shown.  That is what its codec
// stores for the text of no value (an empty run: its blank value), or its
// blank value when that text stores nothing.
QString addedRecordText(RangeContext &ctx, const RecordColumn &c)
{
    const CellRef cell{ctx, c.col};
    QString text;
    Try([&] {
        if (c.field) {
            const QString none = c.field->show(cell, QVariant());
            auto value = c.command ? std::optional<QVariant>() : c.field->store(cell, none.trimmed());
            if (!value)
                value = c.field->store(cell, QString());
            text = value && !c.command ? c.field->show(cell, *value) : none;
        } else if (const auto values = c.run->store(cell, QString())) {
            text = ShownRun(cell, *c.run, *values);
        }
    });
    return text;
}

// Builds the port rows and shows each row's record; a port without one
// shows what the record the save adds for it will hold.
void loadPorts(RangeContext &ctx, const QString &table, const std::vector<RecordColumn> &columns)
{
    Try([&] { sheet::MakePortRows(ctx, ctx.mmc(), ctx.tenant()); });
    const auto records = readByPort(ctx, table);
    grid::SheetGrid &g = ctx.grid;
    CodecMemo memo;
    std::vector<QString> added;
    for (const RecordColumn &c : columns)
        added.push_back(applies(ctx, c) && c.col < g.cols() ? addedRecordText(ctx, c) : QString());
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto it = records.constFind(RowPort(g, r));
        const bool found = it != records.constEnd();
        for (size_t i = 0; i < columns.size(); ++i) {
            const RecordColumn &c = columns[i];
            if (!applies(ctx, c) || c.col >= g.cols())
                continue;
            if (found)
                showColumn(ctx, r, c, *it, memo);
            else
                Try([&] { g.setTextMatrix(r, c.col, added[i]); });
        }
    }
}

// Each row finds its port's record, or adds one with port_no set, and writes
// its cells; a cell still showing what was loaded keeps the stored value.
// Records of ports the sheet does not list, and fields it does not show,
// stay; nothing is deleted.
void savePorts(RangeContext &ctx, const QString &table, const std::vector<RecordColumn> &columns)
{
    KeyedTable t(ctx.program, table, {QStringLiteral("port_no")});
    const grid::SheetGrid &g = ctx.grid;
    CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = t.editOrAdd({RowPort(g, r)});
        for (const RecordColumn &c : columns) {
            if (applies(ctx, c) && c.col < g.cols())
                storeColumn(ctx, t.rs(), existing, r, c, memo);
        }
        t.update();
    }
}

// --- Cell rules shared by the address cells.

void refuseWith(sheet::EditContext &ctx, int row, int col, const QString &text, int16_t title)
{
    dialogs::MsgBox(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(title), {}, ctx.window);
    sheet::edit::Refuse(ctx, row, col);
}

// An address is typed as twelve digits, three per value (a dotted text is
// refused), and shown dotted once accepted.
void addressCell(sheet::EditContext &ctx, int row, int col)
{
    if (!sheet::edit::Cell(ctx, row, col).isEmpty())
        sheet::CheckTwelveDigitAddress(ctx, row, col);
}

// --- 846: the settings of each IP station port.

const std::vector<RecordColumn> &columns846()
{
    static const std::vector<RecordColumn> cols = {
        {2, 1, std::make_shared<OnOffCodec>(0), nullptr},
        {3, 2, std::make_shared<OnOffCodec>(10), nullptr},
        {4, 3, OneHigher({.unset = {255}, .max = 254, .unsetText = {}, .blank = 255}), nullptr},
        {5, 4, OneHigher({.unset = {255}, .max = 254, .unsetText = {}, .blank = 255}), nullptr},
        {6, 5, std::make_shared<OnOffCodec>(0), nullptr},
        {7, 6, r420::Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254}), nullptr},
        {8, 7, nullptr, DottedAddress(QVariant())},
        {9, 11, nullptr, HardwareAddress(255)},
        {10, 17, ShownTrimmed(TextOrNull(16)), nullptr},
        {11, 18, ShownTrimmed(TextOrNull(16)), nullptr},
        {12, 19, ShownTrimmed(TextOrNull(16)), nullptr},
        {13, 20, nullptr, std::make_shared<Unsigned32Codec>()},
        {14, 24, std::make_shared<PortKindCodec>(), nullptr},
        {15, 25, std::make_shared<DialCodeCodec>(), nullptr, kind38},
    };
    return cols;
}

// Column 5 is not used from database version 304 on, nor with base
// stations; the dial code (column 15) only on system kind 38.
void widths846(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setColWidthMin(0); });
    if (ctx.state.DbVersion >= 304 || ctx.state.YozType != 0)
        Try([&] { g.setColWidth(5, 0); });
    if (!kind38(ctx))
        Try([&] { g.setColWidth(15, 0); });
}

// The address takes twelve digits; the number 0 to 4294967295.
bool afterEdit846(sheet::EditContext &ctx, int row, int col)
{
    if (col == 8) {
        addressCell(ctx, row, col);
        return true;
    }
    if (col != 13)
        return false;
    const QString t = sheet::edit::Cell(ctx, row, col);
    bool ok = t.isEmpty();
    if (!ok)
        ok = t.toULongLong(&ok) <= 0xFFFFFFFFull && ok;
    if (!ok)
        refuseWith(ctx, row, col,
                   app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) +
                       QStringLiteral(" 4294967295") + app::GetLangText(2027),
                   2028);
    return true;
}

const bool rules846 = RegisterProgramRules(846, {.afterEdit = afterEdit846});

// A command code shown always as the item text of code 0 (the loaders of
// 847, 8471 and 849 show no stored choice).  A blank cell stores 0, an item
// text its code; any other text keeps the stored code.
class CommandCodec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &) const override { return ItemCodeText(cell.ctx.items, 0); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto id = itemIdOf(cell.ctx, text);
        return id && *id >= 0 && *id <= 255 ? std::optional<QVariant>(*id) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }
};

const CodecRef &command()
{
    static const CodecRef codec = std::make_shared<CommandCodec>();
    return codec;
}

// --- 847: eight choices in rows 2-9 and the mode of the selector.  The
// sheet always loads the first choice; the save writes the record's mode
// and the eight choices in place (field 1 and other records stay).

void load847(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const QString first = ItemCodeText(ctx.items, 0);
    for (int r = 2; r <= 9; ++r)
        Try([&] { g.setTextMatrix(r, 1, first); });
    Try([&] {
        g.select(1, 1, 1, std::min(8, g.cols() - 1));
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellBackColor(0xF0F0F0);
    });
    if (kind38(ctx)) {
        Try([&] { g.setRowHeightMin(0); });
        Try([&] { g.setRowHeight(1, 0); });
    }
}

void save847(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable t(ctx.program, QStringLiteral("847"), {});
    t.editOrAdd({});
    t.rs().setValue(0, std::max<int>(0, ctx.env.cboGroup.listIndex()));
    for (int r = 2; r <= 9 && r < g.rows(); ++r) {
        const auto value = command()->store({ctx, 1}, g.textMatrix(r, 1).trimmed());
        if (value)
            t.rs().setValue(r, *value);
    }
    t.update();
}

// Row 1 is a shaded row without a value.
bool editable847(const sheet::EditContext &ctx, int row, int)
{
    if (row != 1)
        return false;
    ctx.grid().setEditable(grid::Editable::None);
    return true;
}

const bool rules847 = RegisterProgramRules(847, sheet::kit::FillGaps({.editable = editable847}, rules800::Rules847()));

// --- 8471: one flag a row in the one record: rows 1-3 in fields 6-8, rows
// 4-107 in fields 10-113 (rows 28-107 the base stations YOZ 1 to YOZ 80);
// field 9 is 0 and fields 0-5 stay.  Every row loads the first choice.

int flagField8471(int row) { return row <= 3 ? row + 5 : row + 6; }

void load8471(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const QString first = ItemCodeText(ctx.items, 0);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, 1, first); });
    for (int i = 1; i <= 80; ++i)
        Try([&] { g.setTextMatrix(i + 27, 0, QStringLiteral("YOZ %1").arg(i)); });
    Try([&] {
        g.select(g.fixedRows(), 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
    });
    Try([&] { g.setRowHeightMin(0); });
    for (int r = 1; r <= 107 && r < g.rows(); ++r)
        if (r < 28 || r > 30)
            Try([&] { g.setRowHeight(r, 0); });
}

// A flag is set when its cell shows item text 1; without such a text no
// cell counts as set.  An empty table gets its record.
void save8471(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QString set = ItemCodeText(ctx.items, 1).trimmed();
    KeyedTable t(ctx.program, QStringLiteral("8471"), {});
    t.editOrAdd({});
    const int fields = t.rs().fieldCount();
    for (int p = 6; p <= 113 && p < fields; ++p)
        t.rs().setValue(p, 0);
    for (int r = 1; r <= 107 && r < g.rows(); ++r) {
        const int p = flagField8471(r);
        if (p < fields && !set.isEmpty() && g.textMatrix(r, 1).trimmed() == set)
            t.rs().setValue(p, 1);
    }
    t.update();
}

// --- 848 and 8480: numbered lists, row r showing entry r - 1.

// The station of a port kept as the port less 96 (255: none), shown as its
// number in the sheet's tenant.  A blank cell stores 255; a number no port
// carries (or a port outside 96-350) keeps the stored value.
class PortOffsetStation final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 255)
            return {};
        const auto port = (StoredNumber(stored) + 96).to<int16_t>();
        return port ? cell.ctx.stations().stationOf(*port, cell.ctx.tenant()) : QString();
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(255);
        const auto port = cell.ctx.stations().portOf(text, cell.ctx.tenant());
        if (!port || *port < 96 || *port - 96 > 254)
            return std::nullopt;
        return QVariant(*port - 96);
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::UnknownStation}; }
};

struct EntryList {
    QString table{};
    QStringList keys{};         // the key fields: [list field,] the entry number
    std::optional<int> list{};  // the list's value of the first key field
    std::vector<RecordColumn> columns{};
    // What a column shows for a row without a record.
    QString (*notStored)(RangeContext &ctx, int col) = nullptr;
};

QVariantList entryKey(const EntryList &l, int row)
{
    return l.list ? QVariantList{*l.list, row - 1} : QVariantList{row - 1};
}

void loadEntries(RangeContext &ctx, const EntryList &l)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> t;
    Try([&] {
        t = l.list ? std::make_unique<KeyedTable>(ctx.program, l.table, l.keys,
                                                  QStringLiteral("%1 = ?").arg(db::Database::quoteName(l.keys[0])),
                                                  QVariantList{*l.list})
                   : std::make_unique<KeyedTable>(ctx.program, l.table, l.keys);
    });
    CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        bool found = false;
        QVariantList record;
        Try([&] {
            found = t && t->seek(entryKey(l, r));
            for (int i = 0; found && i < t->rs().fieldCount(); ++i)
                record << t->rs().value(i);
        });
        for (const RecordColumn &c : l.columns) {
            if (c.col >= g.cols())
                continue;
            if (found)
                showColumn(ctx, r, c, record, memo);
            else
                Try([&] { g.setTextMatrix(r, c.col, l.notStored(ctx, c.col)); });
        }
    }
}

// Each row edits its entry in place; the fields the sheet does not show, the
// entries beyond its rows and those of the other list stay.  A row without
// an entry is added only when one of its cells no longer shows what such a
// row shows.
void saveEntries(RangeContext &ctx, const EntryList &l)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable t = l.list ? KeyedTable(ctx.program, l.table, l.keys,
                                       QStringLiteral("%1 = ?").arg(db::Database::quoteName(l.keys[0])),
                                       QVariantList{*l.list})
                          : KeyedTable(ctx.program, l.table, l.keys);
    CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QVariantList key = entryKey(l, r);
        if (!t.seek(key)) {
            bool changed = false;
            for (const RecordColumn &c : l.columns)
                changed = changed || (c.col < g.cols() &&
                                      g.textMatrix(r, c.col).trimmed() != l.notStored(ctx, c.col).trimmed());
            if (!changed)
                continue;
        }
        const bool existing = t.editOrAdd(key);
        for (const RecordColumn &c : l.columns) {
            if (c.col < g.cols())
                storeColumn(ctx, t.rs(), existing, r, c, memo);
        }
        t.update();
    }
}

QString notStored848(RangeContext &ctx, int col) { return col == 1 ? ItemCodeText(ctx.items, 0) : QString(); }

const EntryList &list848()
{
    static const EntryList l{
        .table = QStringLiteral("848"),
        .keys = {QStringLiteral("index")},
        .columns = {{1, 1, ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 0}), nullptr},
                    {2, 2, nullptr, DottedAddress(QVariant())}},
        .notStored = notStored848};
    return l;
}

// The list of 8480 the selector shows: 1 the hardware addresses, any other
// entry the addresses.
int list8480(const RangeContext &ctx) { return ctx.group() == 1 ? 1 : 0; }

const EntryList &list8480(int list)
{
    static const EntryList addresses{
        .table = QStringLiteral("8480"),
        .keys = {QStringLiteral("item"), QStringLiteral("index")},
        .list = 0,
        .columns = {{1, 2, std::make_shared<PortOffsetStation>(), nullptr},
                    {2, 4, nullptr, DottedAddress(QVariant())}},
        .notStored = notStored848};
    static const EntryList hardware{
        .table = QStringLiteral("8480"),
        .keys = {QStringLiteral("item"), QStringLiteral("index")},
        .list = 1,
        .columns = {{3, 4, nullptr, HardwareAddress(0)}},
        .notStored = notStored848};
    return list == 1 ? hardware : addresses;
}

// The rows and the shown columns of the list.
void shape8480(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const bool hardware = list8480(ctx) == 1;
    // The other list's texts go: each list fills only its own columns.
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    const int rows = hardware ? 41 : !kind38(ctx) ? 101 : ctx.state.DbVersion >= 304 ? 9 : 5;
    Try([&] { g.setRows(rows); });
    Try([&] { g.setColWidthMin(0); });
    const int widths[3] = {hardware ? 0 : 1500, hardware ? 0 : 2000, hardware ? 2000 : 0};
    for (int c = 1; c <= 3; ++c)
        Try([&] { g.setColWidth(c, widths[c - 1]); });
}

// The address cell takes twelve digits; the hardware address of system
// kind 38 goes to the AfterEdit table, elsewhere it has no check.
bool afterEdit848(sheet::EditContext &ctx, int row, int col)
{
    if (col == 2) {
        addressCell(ctx, row, col);
        return true;
    }
    return !(col == 3 && app::state().SystemKind == 38);
}

// Only the columns of the list the selector shows are saved: the other
// list's column is not offered for editing, nor the hardware list where the
// exchange keeps none.
bool editable8480(const sheet::EditContext &ctx, int, int col)
{
    const app::State &s = app::state();
    const int list = sheet::edit::GroupIndex(ctx) == 1 ? 1 : 0;
    bool saved = list == 0 || s.SystemKind == 38;
    if (saved) {
        saved = false;
        for (const RecordColumn &c : list8480(list).columns)
            saved = saved || c.col == col;
    }
    if (saved)
        return false;
    ctx.grid().setEditable(grid::Editable::None);
    return true;
}

// 8480: the station column stores a port from 96 on (as its offset from
// 96): its list offers the stations of such ports only.
void stationsFrom96(const sheet::EditContext &ctx, int, int col)
{
    const app::State &s = app::state();
    if (col != 1 || sheet::edit::GroupIndex(ctx) == 1 || !s.ProgramDb)
        return;
    grid::SheetGrid &g = ctx.grid();
    auto list = grid::SheetGrid::parseComboList(g.comboList());
    const QString column = sheet::edit::TenantIndex(ctx) == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
    QStringList kept;
    for (const QString &entry : list.entries) {
        std::optional<int> port;
        Try([&] {
            auto rs = s.ProgramDb->openRecordset(
                QStringLiteral("SELECT port_no FROM [724] WHERE trim(%1) = ? ORDER BY port_no").arg(column), {entry.trimmed()});
            if (!rs->eof())
                port = rs->value(0).toInt();
        });
        if (!port || (*port >= 96 && *port - 96 <= 254))
            kept << entry;
    }
    if (kept.size() != list.entries.size())
        g.setComboList((list.editable ? QStringLiteral("|") : QString()) + kept.join(u'|'));
}

const bool rules848 = RegisterProgramRules(848, {.afterEdit = afterEdit848});
const bool rules8480 = RegisterProgramRules(
    8480, sheet::kit::FillGaps({.editable = editable8480, .refinePickList = stationsFrom96, .afterEdit = afterEdit848}, rules800::Rules8480()));
// 849: the wireless LAN row stands for port 0, and so does a port row of
// port 0 when the site has one: both show field 2 of the same record.  An
// edit of column 2 that stands shows in every row of its port, as the save
// stores it, so that no row left as loaded writes the old value back.
bool afterEdit849(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, 849, row, col);
    if (col != 2 || !app::state().EditAccepted)
        return true;
    const grid::SheetGrid &g = ctx.grid();
    const int port = RowPort(g, row);
    const QString text = sheet::edit::Cell(ctx, row, col);
    const auto verdict = sheet::StoreVerdictOfCell(ctx, row, col, text);
    const QString shown = verdict && !verdict->refused ? verdict->shown : text;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != row && RowPort(g, r) == port && sheet::edit::Cell(ctx, r, col) != shown)
            sheet::edit::SetCell(ctx, r, col, shown);
    return true;
}

const bool rules849 = RegisterProgramRules(849, sheet::kit::FillGaps({.afterEdit = afterEdit849}, rules800::Rules849()));
const bool rules8471 = RegisterProgramRules(8471, rules800::Rules8471());

// --- 849: the wireless LAN row (port 0) and the port rows: an on/off state
// in column 2 and a registration command in column 3.

const std::vector<RecordColumn> &columns849()
{
    static const std::vector<RecordColumn> cols = {
        {2, 2, std::make_shared<OnOffCodec>(10), nullptr},
        {3, 1, command(), nullptr, nullptr, true},
    };
    return cols;
}

// On system kind 38 the selector shows the LAN's state alone or the ports'
// stations and commands.
void view849(RangeContext &ctx)
{
    if (!kind38(ctx))
        return;
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setColWidthMin(0); });
    Try([&] { g.setRowHeightMin(0); });
    const bool features = ctx.group() == 0;
    const int widths[3] = {features ? 0 : 1100, features ? 1600 : 0, features ? 0 : 2000};
    for (int c = 1; c <= 3; ++c)
        Try([&] { g.setColWidth(c, widths[c - 1]); });
    Try([&] { g.setRowHeight(1, features ? 285 : 0); });
    for (int r = 2; r < g.rows(); ++r)
        Try([&] { g.setRowHeight(r, features ? 0 : 285); });
}

// What a cell can store: the codec its column is saved with.

std::optional<StoreVerdict> storeColumnText(RangeContext &ctx, const QString &table,
                                            const std::vector<RecordColumn> &columns, int row, int col,
                                            const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const RecordColumn &c : columns)
        if (c.col == col && applies(ctx, c))
            return CheckTextAt(ctx, col, table, c.pos, c.field.get(), c.run.get(), text);
    return std::nullopt;
}

// 847: the choices of rows 2-9 are item texts.
std::optional<StoreVerdict> store847(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col != 1 || row < 2 || row > 9)
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("847"), row, command().get(), nullptr, text);
}

// 8471: a row is set by the text of item 1 and cleared by that of item 0;
// the save counts any other text as cleared.
std::optional<StoreVerdict> store8471(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col != 1 || row < ctx.grid.fixedRows())
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty() || t == ItemCodeText(ctx.items, 0).trimmed() || t == ItemCodeText(ctx.items, 1).trimmed())
        return StoreVerdict::kept(text);
    return StoreVerdict::refuse({StoreFault::NotInList});
}

const bool stores846 = RegisterCellStore(846, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeColumnText(ctx, QStringLiteral("846"), columns846(), row, col, text);
});
const bool stores847 = RegisterCellStore(847, store847);
const bool stores8471 = RegisterCellStore(8471, store8471);
const bool stores848 = RegisterCellStore(848, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeColumnText(ctx, QStringLiteral("848"), list848().columns, row, col, text);
});
const bool stores8480 = RegisterCellStore(8480, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeColumnText(ctx, QStringLiteral("8480"), list8480(list8480(ctx)).columns, row, col, text);
});
const bool stores849 = RegisterCellStore(849, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeColumnText(ctx, QStringLiteral("849"), columns849(), row, col, text);
});

// No print on 847, 8471 and 849.
const bool window847 = sheet::kit::RegisterWindowFacts(847, {.noPrint = true});
const bool window8471 = sheet::kit::RegisterWindowFacts(8471, {.noPrint = true});
const bool window849 = sheet::kit::RegisterWindowFacts(849, {.noPrint = true});
// 849 is never empty: Save stays on and Print off after its fill.
const bool fill849 = sheet::kit::RegisterFillFacts(849, {.empty = sheet::kit::FillFacts::Empty::NotChecked,
                                                         .finished = [](sheet::SheetEnv &env, bool) {
                                                             env.setButtonEnabled(sheet::ButtonSave, true);
                                                             env.setButtonEnabled(sheet::ButtonPrint, false);
                                                         }});
const bool window848 = sheet::kit::RegisterWindowFacts(848, {.hintLine = rules800::AddressHintLine()});
const bool window8480 = sheet::kit::RegisterWindowFacts(8480, {.hintLine = rules800::AddressHintLine()});

} // namespace

void LoadMmc846(RangeContext &ctx)
{
    loadPorts(ctx, QStringLiteral("846"), columns846());
    widths846(ctx);
}

void SaveMmc846(RangeContext &ctx) { savePorts(ctx, QStringLiteral("846"), columns846()); }

void LoadMmc847(RangeContext &ctx) { load847(ctx); }
void SaveMmc847(RangeContext &ctx) { save847(ctx); }
void LoadMmc8471(RangeContext &ctx) { load8471(ctx); }
void SaveMmc8471(RangeContext &ctx) { save8471(ctx); }
void LoadMmc848(RangeContext &ctx) { loadEntries(ctx, list848()); }
void SaveMmc848(RangeContext &ctx) { saveEntries(ctx, list848()); }

void LoadMmc8480(RangeContext &ctx)
{
    shape8480(ctx);
    loadEntries(ctx, list8480(list8480(ctx)));
}

// The list shown is saved; the hardware addresses (list 1) only on system
// kind 38, where the exchange keeps them.
void SaveMmc8480(RangeContext &ctx)
{
    const int list = list8480(ctx);
    if (list == 1 && !kind38(ctx))
        return;
    saveEntries(ctx, list8480(list));
}

void LoadMmc849(RangeContext &ctx)
{
    loadPorts(ctx, QStringLiteral("849"), columns849());
    view849(ctx);
}

void SaveMmc849(RangeContext &ctx) { savePorts(ctx, QStringLiteral("849"), columns849()); }

} // namespace dravin::programs
