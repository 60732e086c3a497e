// Programs 821-823 and 829 of the range: the card settings (821), the port
// types (822), the classes of service (823) and the printer ports (829).
#include "programs/mmc820_settings.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc700_list.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fncodec.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/runcodecs.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"
#include "sheet/kit/codecs.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace dravin::programs::f820 {

using namespace sheet::kit;
using list700::Blank;
using list700::Cell;
using list700::ItemIdOf;
using list700::ItemText;
using list700::Row;

namespace {

// --- 821: one setting per card of two card families, keyed by cabinet and
// slot (both shown from 1).  The cards are those of the card map of the
// system kind; on the kinds without a family of their own the table's own
// records are the list.  Opening the sheet never writes: a site without
// any of the cards shows no rows and keeps its records.

std::optional<QString> cardQuery821(int kind)
{
    if (kind >= 9 && kind <= 16)
        return QStringLiteral("SELECT * FROM \"999\" WHERE (card_id = 20 OR (card_id >= 34 AND card_id <= 38))");
    if ((kind >= 1 && kind <= 8) || (kind >= 30 && kind <= 37))
        return QStringLiteral("SELECT * FROM \"999\" WHERE (card_id = 18 OR (card_id >= 47 AND card_id <= 51))");
    return std::nullopt;
}

QString setting821(RangeContext &ctx, const QVariant &v) { return ItemText(ctx, unsetByte(v) ? 0 : v.toInt()); }

} // namespace

void load821(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("821"), QStringList{"cabinet_no", "slot_no"}); });
    if (!table || (table->rowCount() == 0 && ctx.state.OnLine)) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    std::vector<std::pair<QVariant, QVariant>> cards;
    Try([&] {
        const auto query = cardQuery821(ctx.state.SystemKind);
        auto rs = query ? ctx.program.openRecordset(*query) : ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"821\""));
        for (; !rs->eof(); rs->moveNext())
            cards.emplace_back(rs->value(0), rs->value(1));
    });
    std::erase_if(cards, [](const auto &c) { return c.first.isNull() || c.second.isNull(); });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(cards.size())); });
    int r = g.fixedRows();
    for (const auto &card : cards) {
        const QVariant &cabinet = card.first;
        const QVariant &slot = card.second;
        QVariant v;
        if (table->seek({cabinet, slot}))
            Try([&] { v = table->rs().value(2); });
        Try([&] { g.setTextMatrix(r, 0, dravin::NumberText(cabinet, 1)); });
        Try([&] { g.setTextMatrix(r, 1, dravin::NumberText(slot, 1)); });
        Try([&] { g.setTextMatrix(r, 2, setting821(ctx, v)); });
        ++r;
    }
}

// The card's record is edited in place or added; a row without a readable
// cabinet and slot is skipped; a cell still showing what was loaded keeps
// the stored setting (a card without a record gets none); a blank stores 0;
// a text no item carries keeps the field.
void save821(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("821"), {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto place = sheet::kit::PlaceCountedFromOne(g.textMatrix(r, 0), g.textMatrix(r, 1), 255);
        if (!place)
            continue;
        const auto [cabinet, slot] = *place;
        const bool existing = table.seek({cabinet, slot});
        const QVariant loaded = existing ? table.rs().value(2) : QVariant();
        const QString text = g.textMatrix(r, 2).trimmed();
        if (text == setting821(ctx, loaded).trimmed())
            continue;
        std::optional<int> value = 0;
        if (!text.isEmpty())
            value = ItemIdOf(ctx, text);
        if (!value || *value < 0 || *value > 254)
            continue;
        table.editOrAdd({cabinet, slot});
        table.rs().setValue(2, *value);
        table.update();
    }
}

namespace {

// A typed setting of 821: an item text the saver finds (blank stores 0).
std::optional<StoreVerdict> store821(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    const FnCodec codec([](const CellRef &c, const QVariant &v) { return setting821(c.ctx, v); },
                        [](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto v = ItemIdOf(c.ctx, t);
                            if (!v || *v < 0 || *v > 254)
                                return std::nullopt;
                            return *v;
                        },
                        {StoreFault::NotInList});
    return CheckTextAt(ctx, col, QStringLiteral("821"), 2, &codec, nullptr, text);
}

// --- 822: the type of each port of 66-95 that has a station number in the
// sheet's tenant, and the device number the type stands for (the display
// table has an entry for each code 0-13).  A stored code outside 0-13
// shows code 0; it is kept unless another type is chosen, and a type whose
// item id is outside 0-13 is not stored.  The saver writes the device of a
// port whose type it stores or keeps as a code 0-13 into the port map and
// the card map as well.

std::optional<int> typeCode822(const QVariant &v)
{
    if (v.isNull() || v.toInt() < 0 || v.toInt() > 13)
        return std::nullopt;
    return v.toInt();
}

int device822(RangeContext &ctx, std::optional<int> code) { return ctx.state.CodeDisplayTable[code.value_or(0)]; }

} // namespace

void load822(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("822"), QStringList{"port_no"}); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::vector<std::pair<int, QString>> ports;
    for (int p = 66; p <= 95; ++p) {
        QString station;
        Try([&] { station = ctx.stations().stationOf(static_cast<int16_t>(p), ctx.tenant()); });
        if (!station.isEmpty())
            ports.emplace_back(p, station);
    }
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(ports.size())); });
    int r = g.fixedRows();
    for (const auto &entry : ports) {
        const auto port = entry.first;
        const QString &station = entry.second;
        QVariant v;
        if (table && table->seek({port}))
            Try([&] { v = table->rs().value(1); });
        const auto code = typeCode822(v);
        Try([&] { g.setTextMatrix(r, 0, QString::number(port)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(device822(ctx, code))); });
        Try([&] { g.setTextMatrix(r, 2, station); });
        Try([&] { g.setTextMatrix(r, 3, ItemText(ctx, code.value_or(0))); });
        ++r;
    }
}

namespace {

// A typed type of 822: an item whose id the display table has (0-13).
std::optional<StoreVerdict> store822(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 3)
        return std::nullopt;
    const FnCodec codec([](const CellRef &c, const QVariant &v) { return ItemText(c.ctx, typeCode822(v).value_or(0)); },
                        [](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto id = ItemIdOf(c.ctx, t);
                            if (!id || *id < 0 || *id > 13)
                                return std::nullopt;
                            return *id;
                        },
                        {StoreFault::NotInList});
    return CheckTextAt(ctx, col, QStringLiteral("822"), 1, &codec, nullptr, text);
}

void setDevice(RangeContext &ctx, const QString &table, const QString &field, int port, int device)
{
    ctx.program.execute(QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ") + quoted(field)
                            + QStringLiteral(" = ? WHERE port_no = ? AND (") + quoted(field)
                            + QStringLiteral(" IS NULL OR ") + quoted(field) + QStringLiteral(" <> ?)"),
                        {device, port, device});
}

} // namespace

void save822(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("822"), {QStringLiteral("port_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool ok = false;
        const int port = g.textMatrix(r, 0).trimmed().toInt(&ok);
        if (!ok || port < 66 || port > 95)
            continue;
        const bool existing = table.seek({port});
        const QVariant loaded = existing ? table.rs().value(1) : QVariant();
        const QString text = g.textMatrix(r, 3).trimmed();
        std::optional<int> code = typeCode822(loaded);
        if (text != ItemText(ctx, code.value_or(0)).trimmed()) {
            const auto chosen = text.isEmpty() ? std::optional<int>(0) : ItemIdOf(ctx, text);
            if (!chosen || *chosen < 0 || *chosen > 13)
                continue;   // a type the display table has no entry for: nothing changes
            code = chosen;
            table.editOrAdd({port});
            table.rs().setValue(1, *code);
            table.update();
        } else if (!existing) {
            continue;   // unchanged and never stored: nothing to write
        }
        if (!code)
            continue;   // a stored code outside 0-13 is kept, and no device follows from it
        const int device = device822(ctx, code);
        Try([&] { g.setTextMatrix(r, 1, QString::number(device)); });
        setDevice(ctx, QStringLiteral("724"), QStringLiteral("device"), port, device);
        setDevice(ctx, QStringLiteral("9991"), QStringLiteral("device_id"), port, device);
    }
}

namespace {

// --- 823: per class of service (cos_no 0-29, the group index) 54 byte
// items, item k in field k + 1; the sheet's rows are the items the layout
// lists, the item number in column 0.  Items 0-47 are codes shown with
// offset 10, item 50 a code without offset, the others numbers.  The last
// selector entry is the common view of every class: it shows an item as the
// classes hold it where they agree (else the default), and its save writes
// the items the user changed there into all thirty classes.
// A save starts from the stored row: items the layout does not list, and
// cells that still show what was loaded, keep their values.

constexpr int kItems823 = 54;
constexpr int kClasses823 = 30;

bool commonView823(RangeContext &ctx) { return ctx.env.cboGroup.text().trimmed() == app::GetLangText(8612); }

QString item823(RangeContext &ctx, int k, const QVariant &v)
{
    if (unsetByte(v)) {
        if (k < 48)
            return ItemText(ctx, 11);
        QString t;
        if (ctx.defaults)
            Try([&] { t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(k), 1, 1, false); });
        return t;
    }
    if (k < 48)
        return ItemCodeText(ctx, v, 10);
    if (k == 50)
        return ItemText(ctx, v.toInt());
    return QString::number(v.toInt());
}

// The value a typed text stands for; nullopt keeps the stored one (a text
// no item carries, a number beyond a byte).  A blank code is unset, a blank
// number 0.
std::optional<int> value823(RangeContext &ctx, int k, const QString &text)
{
    if (k < 48 || k == 50) {
        if (text.isEmpty())
            return 255;
        const auto id = ItemIdOf(ctx, text);
        const int v = id ? *id - (k < 48 ? 10 : 0) : -1;
        return v >= 0 && v <= 254 ? std::optional<int>(v) : std::nullopt;
    }
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 && v <= 255 ? std::optional<int>(v) : std::nullopt;
}

int itemOfRow823(const grid::SheetGrid &g, int r)
{
    bool ok = false;
    const int k = g.textMatrix(r, 0).trimmed().toInt(&ok);
    return ok && k >= 0 && k < kItems823 ? k : -1;
}

} // namespace

// A class shows its own items; the common view shows an item as every class
// holds it where they all agree, else as the default.
void load823(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("823"), QStringList{"cos_no"}); });
    if (!table || (table->rowCount() == 0 && ctx.state.OnLine)) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    // The text of item k in class c as its own view shows it.
    const auto shownIn = [&](int c, int k) {
        QVariant v;
        if (table->seek({c}))
            Try([&] { v = table->rs().value(k + 1); });
        return item823(ctx, k, v);
    };
    const bool common = commonView823(ctx);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int k = itemOfRow823(g, r);
        if (k < 0)
            continue;
        QString text;
        if (!common) {
            text = shownIn(ctx.group(), k);
        } else {
            text = shownIn(0, k);
            for (int c = 1; c < kClasses823; ++c)
                if (shownIn(c, k) != text) {
                    text = item823(ctx, k, QVariant());
                    break;
                }
        }
        Try([&] { g.setTextMatrix(r, 2, text); });
    }
}

namespace {

// A typed item of 823 in the row's item field: a code's item text or a
// number of a byte, as value823 reads it for the save.
std::optional<StoreVerdict> store823(RangeContext &ctx, int row, int col, const QString &text)
{
    const int k = row >= ctx.grid.fixedRows() && col == 2 ? itemOfRow823(ctx.grid, row) : -1;
    if (k < 0)
        return std::nullopt;
    const bool code = k < 48 || k == 50;
    const FnCodec codec([k](const CellRef &c, const QVariant &v) { return item823(c.ctx, k, v); },
                        [k](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto v = value823(c.ctx, k, t);
                            return v ? std::optional<QVariant>(*v) : std::nullopt;
                        },
                        code ? StoreRefusal{StoreFault::NotInList} : StoreRefusal{StoreFault::Range, 0, 255});
    return CheckTextAt(ctx, col, QStringLiteral("823"), k + 1, &codec, nullptr, text);
}

} // namespace

void save823(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("823"), {QStringLiteral("cos_no")});
    const bool common = commonView823(ctx);
    if (!common && (ctx.group() < 0 || ctx.group() >= kClasses823))
        return;
    // The items whose cells were changed, with their new values: under the
    // common view those the user changed there.
    std::map<int, int> changed;
    const bool found = !common && table.seek({ctx.group()});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int k = itemOfRow823(g, r);
        if (k < 0)
            continue;
        const QVariant loaded = found ? table.rs().value(k + 1) : QVariant();
        const QString text = g.textMatrix(r, 2).trimmed();
        if (common ? !g.cellChanged(r, 2) : text == item823(ctx, k, loaded).trimmed())
            continue;
        if (const auto v = value823(ctx, k, text))
            changed[k] = *v;
    }
    if (changed.empty())
        return;
    const int first = common ? 0 : ctx.group();
    const int last = common ? kClasses823 - 1 : ctx.group();
    for (int c = first; c <= last; ++c) {
        const bool existing = table.editOrAdd({c});
        if (!existing)
            for (int k = 0; k < kItems823 && k + 1 < table.rs().fieldCount(); ++k)
                table.rs().setValue(k + 1, 255);
        for (const auto &[k, v] : changed)
            if (k + 1 < table.rs().fieldCount())
                table.rs().setValue(k + 1, v);
        table.update();
    }
}

namespace {

// --- 829: the settings record of printer port 19 (group index 0) or 22
// (group index 1), one setting per sheet row in column 1.  Codes are shown
// as the item text of code + the row's offset and read back only from the
// ids of the row's own block (offset to offset + 9), so a text that several
// blocks share is never stored as another block's code.  A port without a
// record shows the default texts; its record is added when a cell was
// changed.

enum class Kind829 { Code, Address, Word, Number, Sixty };

struct Row829 {
    int pos;
    Kind829 kind;
    int offset = 0;
    int unsetItem = -1;   // the item an unset code shows; -1: the row's default text
    int blank = 0;        // what a blank code stores
};

const Row829 *row829(int row)
{
    static const Row829 rows[] = {
        {1, Kind829::Code, 10, 12, 2},  {2, Kind829::Code, 0, 0, 0},    {3, Kind829::Code, 0, 0, 0},
        {4, Kind829::Address},          {8, Kind829::Word},             {9, Kind829::Word},
        {10, Kind829::Code, 10, 10, 0}, {11, Kind829::Number},          {12, Kind829::Number},
        {13, Kind829::Code, 20, -1, 0}, {14, Kind829::Code, 30, -1, 0}, {15, Kind829::Code, 40, -1, 0},
        {16, Kind829::Code, 50, -1, 0}, {17, Kind829::Code, 20, -1, 0}, {18, Kind829::Code, 60, -1, 0},
        {19, Kind829::Code, 70, -1, 0}, {20, Kind829::Code, 80, -1, 0}, {21, Kind829::Sixty}};
    return row >= 1 && row <= 18 ? &rows[row - 1] : nullptr;
}

QString default829(RangeContext &ctx, int row)
{
    QString t;
    if (ctx.defaults)
        Try([&] { t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), 1, 1, false); });
    return t;
}

QString show829(RangeContext &ctx, int row, const Row &rec)
{
    const Row829 &d = *row829(row);
    const QVariant v = rec.value(d.pos);
    switch (d.kind) {
    case Kind829::Code:
        if (unsetByte(v))
            return d.unsetItem >= 0 ? ItemText(ctx, d.unsetItem) : default829(ctx, row);
        return ItemCodeText(ctx, v, d.offset);
    case Kind829::Address: {
        static const RunCodecRef codec = DottedAddress(QVariant());
        return ShownRun({ctx, 1}, *codec, rec.mid(d.pos, 4));
    }
    case Kind829::Word:
        return v.isNull() ? default829(ctx, row) : QString::number(app::WordToLong(static_cast<int16_t>(v.toInt())));
    case Kind829::Number:
        return unsetByte(v) ? default829(ctx, row) : v.toString();
    case Kind829::Sixty:
        return unsetByte(v) ? QStringLiteral("60") : v.toString();
    }
    return {};
}

// A whole number of 0-max; nullopt for another text.
std::optional<int> number829(const QString &text, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 && v <= max ? std::optional<int>(v) : std::nullopt;
}

// Writes the text of a row into the record; false keeps the stored values.
bool write829(RangeContext &ctx, int row, const QString &text, Row &rec)
{
    const Row829 &d = *row829(row);
    switch (d.kind) {
    case Kind829::Code: {
        if (text.isEmpty()) {
            rec[d.pos] = d.blank;
            return true;
        }
        for (int id = d.offset; id <= d.offset + 9; ++id) {
            if (ItemText(ctx, id).trimmed() == text) {
                rec[d.pos] = id - d.offset;
                return true;
            }
        }
        return false;
    }
    case Kind829::Address: {
        static const RunCodecRef codec = DottedAddress(QVariant());
        const auto v = codec->store({ctx, 1}, text);
        if (!v)
            return false;
        for (int i = 0; i < 4; ++i)
            rec[d.pos + i] = v->value(i);
        return true;
    }
    case Kind829::Word: {
        const auto v = number829(text.isEmpty() ? default829(ctx, row).trimmed() : text, 65535);
        if (!v)
            return false;
        rec[d.pos] = app::LongToWord(*v);
        return true;
    }
    case Kind829::Number:
    case Kind829::Sixty: {
        const QString t = text.isEmpty() ? (d.kind == Kind829::Sixty ? QStringLiteral("60") : default829(ctx, row).trimmed())
                                         : text;
        const auto v = number829(t, 254);
        if (!v)
            return false;
        rec[d.pos] = *v;
        return true;
    }
    }
    return false;
}

std::optional<int> port829(RangeContext &ctx)
{
    if (ctx.group() == 0)
        return 19;
    if (ctx.group() == 1)
        return 22;
    return std::nullopt;
}

} // namespace

void load829(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Row rec;
    bool found = false;
    Try([&] {
        const auto port = port829(ctx);
        if (!port)
            return;
        KeyedTable table(ctx.program, QStringLiteral("829"), {QStringLiteral("prt_port")});
        found = table.seek({*port});
        for (int i = 0; found && i < table.rs().fieldCount(); ++i)
            rec << table.rs().value(i);
    });
    for (int r = g.fixedRows(); r < g.rows() && row829(r); ++r)
        Try([&] { g.setTextMatrix(r, 1, found ? show829(ctx, r, rec) : default829(ctx, r)); });
}

void save829(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto port = port829(ctx);
    if (!port)
        return;
    KeyedTable table(ctx.program, QStringLiteral("829"), {QStringLiteral("prt_port")});
    const int width = table.rs().fieldCount();
    const bool found = table.seek({*port});
    Row stored(width);
    for (int i = 0; found && i < width; ++i)
        stored[i] = table.rs().value(i);
    Row rec = stored;
    bool changed = false;
    for (int r = g.fixedRows(); r < g.rows() && row829(r); ++r) {
        const QString text = g.textMatrix(r, 1).trimmed();
        const QString shown = (found ? show829(ctx, r, stored) : default829(ctx, r)).trimmed();
        if (text != shown)
            changed = true;
        else if (found)
            continue;   // unchanged: the stored values stay
        write829(ctx, r, text, rec);
    }
    if (changed)
        updateChanged(table, {*port}, found, stored, rec);
}

namespace {

// Row 4 takes an address as twelve digits; rows 5 and 6 a number 1-65535.
bool afterEdit829(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (text.isEmpty())
        return false;   // the cleared-cell rules
    if (row == 4)
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    else if (row == 5 || row == 6)
        sheet::CheckRangeOfText(ctx, 1, 65535, text, row, col);
    else
        return false;   // the layout's rules
    return true;
}

// What a typed setting of 829 can store: the parse of its save, on a record
// of its own.  A text it cannot write is refused by the kind of its row; a
// cleared setting shows what its blank stores (the row's default).
std::optional<StoreVerdict> store829(RangeContext &ctx, int row, int col, const QString &text)
{
    const Row829 *d = col == 1 ? row829(row) : nullptr;
    if (!d)
        return std::nullopt;
    const auto written = [&ctx, row, d](const QString &t) -> std::optional<QVariantList> {
        Row rec(d->pos + 4);
        return write829(ctx, row, t, rec) ? std::optional<QVariantList>(rec) : std::nullopt;
    };
    if (text.trimmed().isEmpty())
        return sheet::kit::CheckBlankText(text, written, [&ctx, row](const QVariantList &rec) { return show829(ctx, row, rec); });
    // A number shows as the save stores it ("007" is 7).
    if (const auto rec = written(text.trimmed()))
        return StoreVerdict::kept(d->kind == Kind829::Code || d->kind == Kind829::Address ? text : show829(ctx, row, *rec));
    switch (d->kind) {
    case Kind829::Code: return StoreVerdict::refuse({StoreFault::NotInList});
    case Kind829::Address: return StoreVerdict::refuse({StoreFault::WrongForm});
    case Kind829::Word:
    case Kind829::Number:
    case Kind829::Sixty: {
        const QString t = text.trimmed();
        const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        if (!digits)
            return StoreVerdict::refuse({StoreFault::WrongForm});
        return StoreVerdict::refuse({StoreFault::Range, 0, d->kind == Kind829::Word ? 65535 : 254});
    }
    }
    return std::nullopt;
}

const bool rules829 = RegisterProgramRules(829, sheet::kit::FillGaps({.afterEdit = afterEdit829}, rules800::Rules829()));
const bool stores829 = RegisterCellStore(829, store829);
const bool stores821 = RegisterCellStore(821, store821);
const bool stores823 = RegisterCellStore(823, store823);
const bool stores822 = RegisterCellStore(822, store822);
const bool rules821 = RegisterProgramRules(821, rules800::NeverCleared());
// 822: a type chosen shows at once the device number its save writes (the
// sheet has no table rule of its own).
void valueRule822(sheet::RuleCall &call)
{
    if (call.col != 3 || !app::state().EditAccepted)
        return;
    const QString type = call.cell(call.row, 3);
    const int16_t code = call.itemId(type);
    if (code < 0 || code > 13 || call.item(code) != type)
        return;
    call.setCell(call.row, 1, QString::number(app::state().CodeDisplayTable[static_cast<size_t>(code)]));
}

sheet::kit::ProgramRules ownRules822()
{
    sheet::kit::ProgramRules rules = rules800::NeverCleared();
    rules.valueRule = valueRule822;
    return rules;
}

const bool rules822 = RegisterProgramRules(822, ownRules822());
const bool rules823 = RegisterProgramRules(823, rules800::Rules823());
const bool fill823 = sheet::kit::RegisterFillFacts(823, {.sortColumn = 1});
const bool window829 = sheet::kit::RegisterWindowFacts(829, {.hintLine = rules800::AddressHintLine()});

} // namespace

} // namespace dravin::programs::f820
