#include "programs/mmc846.h"

#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"

#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/editcontext.h"
#include "sheet/core/kit/cellrules.h"
#include "sheet/core/kit/cells.h"
#include "sheet/core/kit/codecs.h"
#include "sheet/core/kit/fieldcodecs.h"
#include "sheet/core/kit/keyed.h"
#include "sheet/core/kit/runcodecs.h"
#include "sheet/core/portrows.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QHash>

#include <vector>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

constexpr int16_t kNoneText = 10000;   // language text of "none"

QVariantList fieldsOf(const QVariantList &record, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i)
        out << (i < record.size() ? record[i] : QVariant());
    return out;
}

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
            const int id = stored.toInt() + shift;
            if (id == 20 || id == 21)
                return ItemCodeText(cell.ctx.items, id);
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
};

// A packed dial code of up to four places ("*" and "#" among the digits);
// -32768 or Null shows empty and a blank cell stores -32768.  A text of more
// than four places keeps the stored code.
class DialCodeCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == -32768)
            return {};
        return DialCodeText(stored);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(-32768);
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

// --- Per-port sheets (846, 849): a record per port, found by port_no.

// A cell of the row's record: a one-field codec at `pos`, or a run codec
// over the fields from `pos`.  `only`: the site shows and saves it.
struct PortColumn {
    int col;
    int pos;
    CodecRef field;
    RunCodecRef run;
    SiteTest only = nullptr;
};

bool applies(const RangeContext &ctx, const PortColumn &c) { return !c.only || c.only(ctx); }

QHash<int, QVariantList> readByPort(RangeContext &ctx, const QString &table)
{
    QHash<int, QVariantList> records;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(table)));
        records = RowsByKey(*rs);
    });
    return records;
}

// Builds the port rows and shows each row's record; a port without one
// shows what its codecs show for no value (an empty run).
void loadPorts(RangeContext &ctx, const QString &table, const std::vector<PortColumn> &columns)
{
    Try([&] { sheet::MakePortRows(ctx.env, ctx.mmc(), ctx.tenant()); });
    const auto records = readByPort(ctx, table);
    grid::SheetGrid &g = ctx.grid;
    CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto it = records.constFind(RowPort(g, r));
        const bool found = it != records.constEnd();
        for (const PortColumn &c : columns) {
            if (!applies(ctx, c) || c.col >= g.cols())
                continue;
            if (c.field) {
                ShowCell(ctx, r, c.col, *c.field, found && c.pos < it->size() ? it->at(c.pos) : QVariant(), &memo);
            } else {
                Try([&] {
                    g.setTextMatrix(r, c.col,
                                    found ? ShownRun({ctx, c.col}, *c.run, fieldsOf(*it, c.pos, c.run->width()))
                                          : QString());
                });
            }
        }
    }
}

// Each row finds its port's record, or adds one with port_no set, and writes
// its cells; a cell still showing what was loaded keeps the stored value.
// Records of ports the sheet does not list, and fields it does not show,
// stay; nothing is deleted.
void savePorts(RangeContext &ctx, const QString &table, const std::vector<PortColumn> &columns)
{
    KeyedTable t(ctx.program, table, {QStringLiteral("port_no")});
    const grid::SheetGrid &g = ctx.grid;
    CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = t.editOrAdd({RowPort(g, r)});
        for (const PortColumn &c : columns) {
            if (!applies(ctx, c) || c.col >= g.cols())
                continue;
            if (c.field) {
                StoreCell(ctx, t.rs(), existing, c.pos, r, c.col, *c.field, &memo);
                continue;
            }
            QVariantList loaded;
            if (existing)
                for (int i = 0; i < c.run->width(); ++i)
                    loaded << t.rs().value(c.pos + i);
            const auto values = RunValues(ctx, r, c.col, *c.run, existing ? &loaded : nullptr);
            if (values)
                for (int i = 0; i < c.run->width(); ++i)
                    t.rs().setValue(c.pos + i, values->at(i));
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
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty())
        return;
    if (sheet::edit::RawCell(ctx, row, col).size() < 12) {
        refuseWith(ctx, row, col, app::GetLangText(2033) + QStringLiteral(" (12) ") + app::GetLangText(2034), 2024);
        return;
    }
    if (t.contains(u'.')) {
        refuseWith(ctx, row, col, app::GetLangText(2390) + QStringLiteral("\r\n") + app::GetLangText(2391), 2024);
        return;
    }
    const sheet::edit::AddressParse p = sheet::edit::ParseAddress(t.left(12));
    if (p.outcome != sheet::edit::AddressParse::Ok) {
        refuseWith(ctx, row, col,
                   app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) + QStringLiteral(" 255 ") +
                       app::GetLangText(2027),
                   2028);
        return;
    }
    sheet::edit::SetCell(ctx, row, col, p.text());
}

// --- 846: the settings of each IP station port.

const std::vector<PortColumn> &columns846()
{
    static const std::vector<PortColumn> cols = {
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

} // namespace

void LoadMmc846(RangeContext &ctx)
{
    loadPorts(ctx, QStringLiteral("846"), columns846());
    widths846(ctx);
}

void SaveMmc846(RangeContext &ctx) { savePorts(ctx, QStringLiteral("846"), columns846()); }

} // namespace dravin::programs
