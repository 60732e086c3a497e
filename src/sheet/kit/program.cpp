#include "sheet/kit/program.h"

#include "sheet/kit/cells.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "platform/settings/numeric.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>

namespace dravin::sheet::kit {

std::vector<FieldDecl> FieldRun(const QString &prefix, int first, int count, int firstCol, const CodecRef &codec)
{
    std::vector<FieldDecl> out;
    for (int i = 0; i < count; ++i)
        out.push_back({.name = prefix + QString::number(first + i), .col = firstCol + i, .codec = codec});
    return out;
}

const ProgramSheet *FindSheet(const std::vector<ProgramSheet> &sheets, int16_t mmc)
{
    const auto it = std::find_if(sheets.begin(), sheets.end(), [mmc](const ProgramSheet &s) { return s.mmc == mmc; });
    return it == sheets.end() ? nullptr : &*it;
}

namespace {
SheetLookup &lookupSlot()
{
    static SheetLookup lookup = nullptr;
    return lookup;
}
} // namespace

bool SetSheetLookup(SheetLookup lookup)
{
    lookupSlot() = lookup;
    return true;
}

const ProgramSheet *DeclaredProgramSheet(int16_t mmc)
{
    const SheetLookup lookup = lookupSlot();
    return lookup ? lookup(mmc) : nullptr;
}

int RowPort(const grid::SheetGrid &g, int row)
{
    return static_cast<int>(NumericValueRounded(g.textMatrix(row, 0), -32768, 32767));
}

namespace {

bool applies(const RangeContext &ctx, const FieldDecl &f) { return !f.onlyWhere || f.onlyWhere(ctx); }

// The field positions of the declared fields in the open table; -1 for a
// field the table lacks (its cells then show the unset text and save nothing).
std::vector<int> positions(KeyedTable *table, const std::vector<FieldDecl> &fields)
{
    std::vector<int> pos;
    for (const FieldDecl &f : fields)
        pos.push_back(table ? table->rs().fieldIndex(f.name) : -1);
    return pos;
}

// One cell shown and stored by the kit's one cell show and store.
void showCell(RangeContext &ctx, CodecMemo &memo, int row, const FieldDecl &f, int col, const QVariant &value)
{
    ShowCell(ctx, row, col, *f.codec, value, &memo);
}

void storeCell(RangeContext &ctx, CodecMemo &memo, KeyedTable &table, bool existing, int pos, const FieldDecl &f,
               int col, int row)
{
    StoreCell(ctx, table.rs(), existing, pos, row, col, *f.codec, &memo);
}

QStringList keyFields(const ProgramSheet &sheet)
{
    QStringList keys{QStringLiteral("port_no")};
    if (sheet.shape == Shape::PerPortByColumn)
        keys << sheet.columnKey;
    else if (sheet.shape == Shape::PerPortTenant)
        keys << QStringLiteral("tenant_no");
    return keys;
}

// The key of a row's record in the per-port shapes with one record per row.
QVariantList rowKey(const RangeContext &ctx, const ProgramSheet &sheet, int port)
{
    if (sheet.shape == Shape::PerPortTenant)
        return {port, ctx.tenant()};
    return {port};
}

} // namespace

void LoadProgramSheet(RangeContext &ctx, const ProgramSheet &sheet)
{
    Try([&] { MakePortRows(ctx, ctx.mmc(), ctx.tenant()); });
    QStringList names;
    for (const FieldDecl &f : sheet.fields)
        names << f.name;
    std::unique_ptr<KeyedRows> table;
    Try([&] { table = std::make_unique<KeyedRows>(ctx.program, sheet.tableName(), keyFields(sheet), names); });
    CodecMemo memo;
    grid::SheetGrid &g = ctx.grid;
    auto find = [&](const QVariantList &key) {
        const QVariantList *row = nullptr;
        Try([&] { row = table ? table->find(key) : nullptr; });
        return row;
    };
    auto valueAt = [&](const QVariantList *row, size_t i) { return row ? table->value(*row, int(i)) : QVariant(); };
    // The shown texts of byte values by field, found without hashing: most
    // cells of a large sheet hold one of a few item codes.
    struct ByteTexts {
        std::array<QString, 256> text;
        std::bitset<256> known;
    };
    std::vector<std::unique_ptr<ByteTexts>> byteTexts(sheet.fields.size());
    auto showField = [&](int r, size_t i, const QVariant &v) {
        const FieldDecl &f = sheet.fields[i];
        const int n = v.typeId() == QMetaType::Int ? v.toInt() : -1;
        if (n < 0 || n > 255) {
            showCell(ctx, memo, r, f, f.col, v);
            return;
        }
        auto &texts = byteTexts[i];
        if (!texts)
            texts = std::make_unique<ByteTexts>();
        if (!texts->known[size_t(n)]) {
            texts->text[size_t(n)] = ShownText(CellRef{ctx, f.col}, *f.codec, v, &memo);
            texts->known[size_t(n)] = true;
        }
        Try([&] { g.setTextMatrix(r, f.col, texts->text[size_t(n)]); });
    };

    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        if (sheet.shape != Shape::PerPortByColumn) {
            const QVariantList *row = find(rowKey(ctx, sheet, port));
            for (size_t i = 0; i < sheet.fields.size(); ++i) {
                const FieldDecl &f = sheet.fields[i];
                if (applies(ctx, f) && f.col < g.cols())
                    showField(r, i, valueAt(row, i));
            }
        } else if (!sheet.fields.empty()) {
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                showCell(ctx, memo, r, sheet.fields.front(), c, valueAt(find({port, c - g.fixedCols()}), 0));
        }
    }
    if (sheet.afterFill)
        Try([&] { sheet.afterFill(ctx); });
}

void SaveProgramSheet(RangeContext &ctx, const ProgramSheet &sheet)
{
    KeyedTable table(ctx.program, sheet.tableName(), keyFields(sheet));
    const std::vector<int> pos = positions(&table, sheet.fields);
    CodecMemo memo;
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        if (sheet.shape != Shape::PerPortByColumn) {
            const bool existing = table.editOrAdd(rowKey(ctx, sheet, port));
            for (size_t i = 0; i < sheet.fields.size(); ++i) {
                const FieldDecl &f = sheet.fields[i];
                if (applies(ctx, f) && f.col < g.cols())
                    storeCell(ctx, memo, table, existing, pos[i], f, f.col, r);
            }
            table.update();
        } else if (!sheet.fields.empty()) {
            for (int c = g.fixedCols(); c < g.cols(); ++c) {
                const bool existing = table.editOrAdd({port, c - g.fixedCols()});
                storeCell(ctx, memo, table, existing, pos[0], sheet.fields.front(), c, r);
                table.update();
            }
        }
    }
}

} // namespace dravin::sheet::kit
