#include "sheet/core/kit/program.h"

#include "sheet/core/kit/keyed.h"
#include "sheet/core/portrows.h"

#include "platform/settings/numeric.h"

#include <QHash>

#include <algorithm>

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

// Within one fill or save a codec gives the same answer for the same value
// in the same column (item and station look-ups read tables the call does
// not change), so each answer is looked up once.  A look-up that throws is
// not remembered.
class CodecMemo {
public:
    std::optional<QString> show(const CellRef &cell, const FieldDecl &f, const QVariant &value)
    {
        const QString key = keyOf(cell.col, value.isNull() ? QStringLiteral("\x01") : value.toString());
        if (const auto it = shown_.constFind(key); it != shown_.constEnd())
            return *it;
        try {
            const QString text = f.codec->show(cell, value);
            shown_.insert(key, text);
            return text;
        } catch (...) {
            return std::nullopt;
        }
    }
    std::optional<QVariant> store(const CellRef &cell, const FieldDecl &f, const QString &text)
    {
        const QString key = keyOf(cell.col, text);
        if (const auto it = stored_.constFind(key); it != stored_.constEnd())
            return *it;
        const std::optional<QVariant> v = f.codec->store(cell, text);   // a throw fails the save
        stored_.insert(key, v);
        return v;
    }

private:
    static QString keyOf(int col, const QString &v) { return QString::number(col) + QChar(0x1f) + v; }
    QHash<QString, QString> shown_;
    QHash<QString, std::optional<QVariant>> stored_;
};

// Writes one cell: the codec's text of the value, or its fallback text when
// that fails; a cell the grid refuses is skipped.
void showCell(RangeContext &ctx, CodecMemo &memo, int row, const FieldDecl &f, int col, const QVariant &value)
{
    const CellRef cell{ctx, col};
    QString text;
    if (const auto shown = memo.show(cell, f, value))
        text = *shown;
    else
        Try([&] { text = f.codec->fallback(cell); });
    Try([&] { ctx.grid.setTextMatrix(row, col, text); });
}

// Writes one field from its cell.  A cell of an existing record that still
// shows what the stored value shows keeps the stored value: a sheet saved
// unchanged leaves its table as it was (an unset value stays unset, a port
// the tenant has no number for stays).
void storeCell(RangeContext &ctx, CodecMemo &memo, KeyedTable &table, bool existing, int pos, const FieldDecl &f,
               int col, int row)
{
    if (pos < 0)
        return;
    const CellRef cell{ctx, col};
    const QString text = ctx.grid.textMatrix(row, col).trimmed();
    if (existing) {
        const auto shown = memo.show(cell, f, table.rs().value(pos));
        if (shown && shown->trimmed() == text)
            return;
    }
    if (const auto v = memo.store(cell, f, text))
        table.rs().setValue(pos, *v);
}

QStringList keyFields(const ProgramSheet &sheet)
{
    QStringList keys{QStringLiteral("port_no")};
    if (sheet.shape == Shape::PerPortByColumn)
        keys << sheet.columnKey;
    return keys;
}

} // namespace

void LoadProgramSheet(RangeContext &ctx, const ProgramSheet &sheet)
{
    Try([&] { MakePortRows(ctx.env, ctx.mmc(), ctx.tenant()); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, sheet.tableName(), keyFields(sheet)); });
    const std::vector<int> pos = positions(table.get(), sheet.fields);
    CodecMemo memo;
    grid::SheetGrid &g = ctx.grid;
    auto valueAt = [&](bool found, int p) {
        QVariant v;
        if (found && p >= 0)
            Try([&] { v = table->rs().value(p); });
        return v;
    };

    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        if (sheet.shape == Shape::PerPort) {
            bool found = false;
            Try([&] { found = table && table->seek({port}); });
            for (size_t i = 0; i < sheet.fields.size(); ++i) {
                const FieldDecl &f = sheet.fields[i];
                if (applies(ctx, f) && f.col < g.cols())
                    showCell(ctx, memo, r, f, f.col, valueAt(found, pos[i]));
            }
        } else if (!sheet.fields.empty()) {
            for (int c = g.fixedCols(); c < g.cols(); ++c) {
                bool found = false;
                Try([&] { found = table && table->seek({port, c - g.fixedCols()}); });
                showCell(ctx, memo, r, sheet.fields.front(), c, valueAt(found, pos[0]));
            }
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
        if (sheet.shape == Shape::PerPort) {
            const bool existing = table.editOrAdd({port});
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
