#include "sheet/core/kit/cells.h"

namespace dravin::sheet::kit {

QString CodecMemo::keyOf(const FieldCodec &codec, int col, const QString &v)
{
    return QString::number(reinterpret_cast<quintptr>(&codec), 16) + QChar(0x1f) + QString::number(col) + QChar(0x1f) + v;
}

std::optional<QString> CodecMemo::show(const CellRef &cell, const FieldCodec &codec, const QVariant &value)
{
    const QString key = keyOf(codec, cell.col, value.isNull() ? QStringLiteral("\x01") : value.toString());
    if (const auto it = shown_.constFind(key); it != shown_.constEnd())
        return *it;
    try {
        const QString text = codec.show(cell, value);
        shown_.insert(key, text);
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QVariant> CodecMemo::store(const CellRef &cell, const FieldCodec &codec, const QString &text)
{
    const QString key = keyOf(codec, cell.col, text);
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
        if (shown && shown->trimmed() == text)
            return std::nullopt;
    }
    return memo ? memo->store(cell, codec, text) : codec.store(cell, text);
}

void StoreCell(RangeContext &ctx, db::Recordset &rs, bool existing, int pos, int row, int col, const FieldCodec &codec,
               CodecMemo *memo)
{
    if (pos < 0 || pos >= rs.fieldCount())
        return;
    const QVariant loaded = existing ? rs.value(pos) : QVariant();
    if (const auto v = CellValue(ctx, row, col, codec, existing ? &loaded : nullptr, memo))
        rs.setValue(pos, *v);
}

} // namespace dravin::sheet::kit
