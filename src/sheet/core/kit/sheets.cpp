#include "sheet/core/kit/sheets.h"

#include "sheet/core/kit/keyed.h"
#include "sheet/core/portrows.h"

#include "core/language.h"
#include "platform/settings/numeric.h"

namespace dravin::sheet::kit {

namespace {

QString tableOf(const RangeContext &ctx, int16_t table)
{
    return QString::number(table != 0 ? table : ctx.sel.mmc_no);
}

QString defaultText(RangeContext &ctx, int col)
{
    if (!ctx.defaults)
        return {};
    return app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(col), 1, 0, false);
}

bool isNone(const FieldColumn &column, const QVariant &value)
{
    if (value.isNull())
        return true;
    return !column.none.isNull() && value.toString() == column.none.toString();
}

// The key a cell gives: its leading number, 0 when it has none.
int leadingNumber(const QString &text) { return static_cast<int>(NumericValueRounded(text, -32768, 32767)); }

} // namespace

QString CellText(RangeContext &ctx, const FieldColumn &column, const QVariant &value)
{
    if (isNone(column, value))
        return defaultText(ctx, column.col);
    switch (column.codec) {
    case Codec::Number: return NumberText(value);
    case Codec::Word: return WordText(value);
    case Codec::ItemCode: return ItemCodeText(ctx.items, value, column.offset);
    case Codec::Text: return value.toString().trimmed();
    case Codec::Station: return PortStationText(ctx, value);
    case Codec::Destination: return DestinationText(ctx, value, column.dest);
    case Codec::DialCode: return DialCodeText(value);
    }
    return {};
}

QVariant CellValue(RangeContext &ctx, const FieldColumn &column, const QString &text)
{
    const QString t = text.trimmed();
    switch (column.codec) {
    case Codec::Number: return TextNumber(t);
    case Codec::Word: return TextWord(t);
    case Codec::ItemCode: return ItemTextCode(ctx.items, t, column.offset);
    case Codec::Text: {
        if (t.isEmpty())
            return {};
        return CutText(t, column.maxBytes);
    }
    case Codec::Station: return StationPort(ctx, t);
    case Codec::Destination: return TextDestination(ctx, t, column.dest);
    case Codec::DialCode: return t.isEmpty() ? column.none : TextDialCode(t);
    }
    return {};
}

void LoadPortSheet(RangeContext &ctx, const PortSheet &sheet)
{
    if (sheet.makeRows)
        MakePortRows(ctx.env, ctx.sel.mmc_no, ctx.sel.tenant);
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, tableOf(ctx, sheet.table), QStringList{QStringLiteral("port_no")}); });
    grid::SheetGrid &g = ctx.grid;
    const int rows = g.rows();
    for (int r = g.fixedRows(); r < rows; ++r) {
        bool found = false;
        Try([&] { found = table && table->seek({leadingNumber(g.textMatrix(r, 0))}); });
        for (const FieldColumn &c : sheet.columns)
            Try([&] {
                const QVariant v = found ? table->rs().value(c.field) : QVariant();
                g.setTextMatrix(r, c.col, CellText(ctx, c, v));
            });
    }
}

void SavePortSheet(RangeContext &ctx, const PortSheet &sheet)
{
    KeyedTable table(ctx.program, tableOf(ctx, sheet.table), {QStringLiteral("port_no")});
    grid::SheetGrid &g = ctx.grid;
    const int rows = g.rows();
    for (int r = g.fixedRows(); r < rows; ++r) {
        table.editOrAdd({leadingNumber(g.textMatrix(r, 0))});
        for (const FieldColumn &c : sheet.columns)
            table.rs().setValue(c.field, CellValue(ctx, c, g.textMatrix(r, c.col)));
        table.update();
    }
}

namespace {

QStringList entryKeyFields(const EntrySheet &sheet)
{
    QStringList keys{sheet.entryField};
    if (!sheet.tenantField.isEmpty())
        keys << sheet.tenantField;
    return keys;
}

QVariantList entryKey(const RangeContext &ctx, const EntrySheet &sheet, int entry)
{
    QVariantList key{entry};
    if (!sheet.tenantField.isEmpty())
        key << static_cast<int>(ctx.sel.tenant);
    return key;
}

} // namespace

void LoadEntrySheet(RangeContext &ctx, const EntrySheet &sheet)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    Try([&] { g.setRows(g.fixedRows() + sheet.count); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, tableOf(ctx, sheet.table), entryKeyFields(sheet)); });
    for (int e = 0; e < sheet.count; ++e) {
        const int r = g.fixedRows() + e;
        Try([&] { g.setTextMatrix(r, 0, QString::number(e + sheet.shownFrom)); });
        bool found = false;
        Try([&] { found = table && table->seek(entryKey(ctx, sheet, e)); });
        for (const FieldColumn &c : sheet.columns)
            Try([&] {
                const QVariant v = found ? table->rs().value(c.field) : QVariant();
                g.setTextMatrix(r, c.col, CellText(ctx, c, v));
            });
    }
}

void SaveEntrySheet(RangeContext &ctx, const EntrySheet &sheet)
{
    KeyedTable table(ctx.program, tableOf(ctx, sheet.table), entryKeyFields(sheet));
    grid::SheetGrid &g = ctx.grid;
    const int rows = g.rows();
    for (int r = g.fixedRows(); r < rows; ++r) {
        const int e = leadingNumber(g.textMatrix(r, 0)) - sheet.shownFrom;
        table.editOrAdd(entryKey(ctx, sheet, e));
        for (const FieldColumn &c : sheet.columns)
            table.rs().setValue(c.field, CellValue(ctx, c, g.textMatrix(r, c.col)));
        table.update();
    }
}

} // namespace dravin::sheet::kit
