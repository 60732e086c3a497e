#include "sheet/kit/cells.h"

#include "core/language.h"
#include "platform/db/fielderror.h"

namespace dravin::sheet::kit {

size_t qHash(const CodecMemo::Key &k, size_t seed)
{
    const size_t h = qHashMulti(seed, reinterpret_cast<quintptr>(k.codec), k.col, k.kind, k.number);
    return k.kind == 2 ? qHash(k.text, h) : h;
}

namespace {

// "This file was made by an older version: its table %1 has no column for
// a value this sheet holds ..."
constexpr int16_t kTextFieldTheTableLacks = 32290;

CodecMemo::Key valueKey(const FieldCodec &codec, int col, const QVariant &v)
{
    CodecMemo::Key key{&codec, col, 0, 0, {}};
    if (v.isNull())
        return key;
    if (const std::optional<qint64> n = db::wholeNumberOf(v)) {
        key.kind = 1;
        key.number = *n;
    } else {
        key.kind = 2;
        key.text = v.toString();
    }
    return key;
}

} // namespace

std::optional<QString> CodecMemo::show(const CellRef &cell, const FieldCodec &codec, const QVariant &value)
{
    const Key key = valueKey(codec, cell.col, value);
    try {
        // Texts (names, numbers of stations) are mostly each their own, so
        // remembering them costs more than showing them again.
        if (key.kind == 2)
            return codec.show(cell, value);
        if (const auto it = shown_.constFind(key); it != shown_.constEnd())
            return *it;
        const QString text = codec.show(cell, value);
        shown_.insert(key, text);
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QVariant> CodecMemo::store(const CellRef &cell, const FieldCodec &codec, const QString &text)
{
    const Key key{&codec, cell.col, 2, 0, text};
    if (const auto it = stored_.constFind(key); it != stored_.constEnd())
        return *it;
    const std::optional<QVariant> v = codec.store(cell, text);
    stored_.insert(key, v);
    return v;
}

namespace {

std::optional<QString> tryShow(const CellRef &cell, const FieldCodec &codec, const QVariant &stored, CodecMemo *memo)
{
    if (memo)
        return memo->show(cell, codec, stored);
    try {
        return codec.show(cell, stored);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QString ShownText(const CellRef &cell, const FieldCodec &codec, const QVariant &stored, CodecMemo *memo)
{
    if (const auto text = tryShow(cell, codec, stored, memo))
        return *text;
    QString text;
    Try([&] { text = codec.fallback(cell); });
    return text;
}

void ShowCell(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant &stored, CodecMemo *memo)
{
    const QString text = ShownText(CellRef{ctx, col}, codec, stored, memo);
    Try([&] { ctx.grid.setTextMatrix(row, col, text); });
}

std::optional<QVariant> CellValue(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant *loaded,
                                  CodecMemo *memo)
{
    const CellRef cell{ctx, col};
    const QString text = ctx.grid.textMatrix(row, col).trimmed();
    if (loaded) {
        const auto shown = tryShow(cell, codec, *loaded, memo);
        if (shown && shown->trimmed() == text && !(text.isEmpty() && codec.blankResets(cell)))
            return std::nullopt;
    }
    return memo ? memo->store(cell, codec, text) : codec.store(cell, text);
}

namespace {

// A value written that the cell shows only as a mask the codec keeps (a
// pass code shows "****"): once the save is in the file, the cell shows
// that mask, as the sheet reopened does, instead of the code typed or the
// blank that stored the default code.  Other values leave the cell as it is.
void ShowMaskOnceSaved(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant &stored,
                       CodecMemo *memo)
{
    const CellRef cell{ctx, col};
    const QString shown = ShownText(cell, codec, stored, memo);
    if (shown.isEmpty() || !codec.keeps(cell, shown.trimmed()))
        return;
    ctx.onCommitted([&g = ctx.grid, row, col, shown] { Try([&] { g.setTextMatrix(row, col, shown); }); });
}

} // namespace

void RefuseFieldTheTableLacks(const QString &table)
{
    throw db::DbError(3265, app::GetLangText(kTextFieldTheTableLacks).arg(table));
}

void CheckFieldTheTableLacks(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QString &table,
                             CodecMemo *memo)
{
    const QVariant none;
    if (CellValue(ctx, row, col, codec, &none, memo))
        RefuseFieldTheTableLacks(table);
}

void StoreCell(RangeContext &ctx, db::Recordset &rs, bool existing, int pos, int row, int col, const FieldCodec &codec,
               CodecMemo *memo)
{
    if (pos < 0 || pos >= rs.fieldCount()) {
        CheckFieldTheTableLacks(ctx, row, col, codec, rs.table(), memo);
        return;
    }
    const QVariant loaded = existing ? rs.value(pos) : QVariant();
    if (const auto v = CellValue(ctx, row, col, codec, existing ? &loaded : nullptr, memo)) {
        WriteField(rs, pos, *v, false, ctx.grid, row);
        ShowMaskOnceSaved(ctx, row, col, codec, *v, memo);
    }
}

namespace {

// The row as the user counts the sheet's rows: the first data row is 1.
int userRow(const grid::SheetGrid &g, int row) { return row - g.fixedRows() + 1; }

} // namespace

QVariant FieldValue(const db::FieldDef &field, const QVariant &value, bool held, const QString &table,
                    const grid::SheetGrid &g, int row)
{
    if (held)
        return value;
    try {
        return db::coerceForField(field, value);
    } catch (const db::DbError &e) {
        if (e.number() != db::kTooLongError && e.number() != db::kOutOfRangeError)
            throw;
        db::FieldValueError error(e, table);
        error.setPlace(userRow(g, row), field.name);
        throw error;
    }
}

void WriteField(db::Recordset &rs, int pos, const QVariant &value, bool held, const grid::SheetGrid &g, int row)
{
    try {
        if (held)
            rs.setStoredValue(pos, value);
        else
            rs.setValue(pos, value);
    } catch (db::FieldValueError &e) {
        e.setPlace(userRow(g, row), rs.fieldName(pos));
        throw;
    }
}

int RecordRow(const grid::SheetGrid &g, int row)
{
    return g.rowsStandForRecords() ? g.filledRow(row) : row;
}

StoredRows::StoredRows(const grid::SheetGrid &g) : filled_(static_cast<size_t>(g.rows()), -1)
{
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        filled_[static_cast<size_t>(r)] = RecordRow(g, r);
}

void StoredRows::commit(RangeContext &ctx)
{
    ctx.onCommitted([&g = ctx.grid, filled = filled_] {
        for (int r = g.fixedRows(); r < g.rows() && r < static_cast<int>(filled.size()); ++r)
            Try([&] { g.setFilledRow(r, filled[static_cast<size_t>(r)]); });
    });
}

} // namespace dravin::sheet::kit
