#include "sheet/kit/onerecord.h"

#include "sheet/kit/cells.h"

namespace dravin::sheet::kit {

namespace {

QVariant keyValue(const RangeContext &ctx, const OneRecordSheet &s)
{
    switch (s.by) {
    case RecordBy::FixedKey: return s.fixedKey;
    case RecordBy::Tenant: return ctx.tenant();
    case RecordBy::Group: return ctx.group();
    default: return {};
    }
}

std::unique_ptr<db::Recordset> openRecord(RangeContext &ctx, const OneRecordSheet &s)
{
    const QString name = db::Database::quoteName(s.table);
    if (s.by == RecordBy::First)
        return ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(name));
    return ctx.program.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(name, db::Database::quoteName(s.keyField)), {keyValue(ctx, s)});
}

bool applies(const RangeContext &ctx, const RecordCell &c) { return !c.onlyWhere || c.onlyWhere(ctx); }

QVariantList runValues(db::Recordset *rs, int pos, int width)
{
    QVariantList v;
    for (int i = 0; i < width; ++i) {
        QVariant x;
        if (rs && pos + i >= 0 && pos + i < rs->fieldCount())
            Try([&] { x = rs->value(pos + i); });
        v << x;
    }
    return v;
}

} // namespace

void LoadOneRecord(RangeContext &ctx, const OneRecordSheet &sheet)
{
    if (sheet.clearFirst)
        Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = openRecord(ctx, sheet); });
    db::Recordset *found = rs && rs->recordCount() > 0 ? rs.get() : nullptr;
    CodecMemo memo;
    for (const RecordCell &c : sheet.cells) {
        if (!applies(ctx, c))
            continue;
        if (c.run) {
            const QString text = ShownRun(CellRef{ctx, c.col}, *c.run, runValues(found, c.pos, c.run->width()));
            Try([&] { ctx.grid.setTextMatrix(c.row, c.col, text); });
        } else if (c.codec) {
            ShowCell(ctx, c.row, c.col, *c.codec, runValues(found, c.pos, 1).first(), &memo);
        }
    }
}

void SaveOneRecord(RangeContext &ctx, const OneRecordSheet &sheet)
{
    auto rs = openRecord(ctx, sheet);
    const bool existing = rs->recordCount() > 0;
    if (existing) {
        // Records after the first were never shown and stay as they are.
        rs->moveFirst();
        rs->edit();
    } else {
        rs->addNew();
        if (sheet.by != RecordBy::First)
            rs->setValue(rs->fieldIndex(sheet.keyField), keyValue(ctx, sheet));
    }
    CodecMemo memo;
    bool wrote = false;
    for (const RecordCell &c : sheet.cells) {
        if (!applies(ctx, c))
            continue;
        if (c.run) {
            const int width = c.run->width();
            if (c.pos < 0 || c.pos + width > rs->fieldCount())
                continue;
            const QVariantList loaded = existing ? runValues(rs.get(), c.pos, width) : QVariantList();
            if (const auto v = RunValues(ctx, c.row, c.col, *c.run, existing ? &loaded : nullptr)) {
                for (int i = 0; i < width; ++i)
                    rs->setValue(c.pos + i, v->value(i));
                wrote = true;
            }
        } else if (c.codec) {
            if (!existing && c.pos >= 0 && c.pos < rs->fieldCount() && CellValue(ctx, c.row, c.col, *c.codec, nullptr, &memo))
                wrote = true;
            StoreCell(ctx, *rs, existing, c.pos, c.row, c.col, *c.codec, &memo);
        }
    }
    // A table without the record gets none when no cell has a value for
    // it (every cell keeps what the field holds, such as a pass code's
    // mask): a record of nothing but Nulls would stand for what was never
    // typed.
    if (!existing && !wrote) {
        rs->cancelUpdate();
        // A mask typed there (a pass code's "****") stored nothing: once the
        // save is in the file the cell shows what the sheet reopened shows
        // for the table without the record, not a mask that says a value is
        // stored.
        for (const RecordCell &c : sheet.cells) {
            if (!applies(ctx, c) || c.run || !c.codec)
                continue;
            const CellRef cell{ctx, c.col};
            const QString text = ctx.grid.textMatrix(c.row, c.col).trimmed();
            if (text.isEmpty() || !c.codec->keeps(cell, text))
                continue;
            const QString shown = ShownText(cell, *c.codec, QVariant(), &memo);
            ctx.onCommitted([&g = ctx.grid, row = c.row, col = c.col, shown] {
                Try([&] { g.setTextMatrix(row, col, shown); });
            });
        }
        return;
    }
    rs->update();
}

std::optional<StoreVerdict> CheckOneRecordCell(RangeContext &ctx, const OneRecordSheet &sheet, int row, int col,
                                               const QString &text)
{
    for (const RecordCell &c : sheet.cells)
        if (c.row == row && c.col == col && applies(ctx, c) && (c.run || c.codec))
            return CheckTextAt(ctx, col, sheet.table, c.pos, c.codec.get(), c.run.get(), text);
    return std::nullopt;
}

bool RegisterOneRecordStore(int16_t mmc, std::function<OneRecordSheet(RangeContext &ctx)> sheetOf)
{
    return RegisterCellStore(mmc, [sheetOf = std::move(sheetOf)](RangeContext &ctx, int row, int col,
                                                                  const QString &text) {
        return CheckOneRecordCell(ctx, sheetOf(ctx), row, col, text);
    });
}

} // namespace dravin::sheet::kit
