#include "programs/mmc840_codecs.h"

#include <cmath>

namespace dravin::programs::range840 {

using sheet::kit::Try;

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

bool wholeType(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

std::optional<qint64> typedWhole(const QString &text, qint64 max)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,12}(\\.[0-9]*)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double v = std::nearbyint(text.toDouble());
    if (v < 0 || v > double(max))
        return std::nullopt;
    return static_cast<qint64>(v);
}

QVariantList repeated(const QVariant &v, int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << v;
    return out;
}

QVariantList fieldsOf(const QVariantList *record, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i)
        out << (record && i < record->size() ? record->at(i) : QVariant());
    return out;
}

QVariantList currentFields(db::Recordset &rs, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i) {
        QVariant v;
        if (i < rs.fieldCount())
            Try([&] { v = rs.value(i); });
        out << v;
    }
    return out;
}

RunCodecRef charText(int n) { return std::make_shared<TrimmedRun>(n); }

bool changesCommand(const QVariant &stored, const QVariant &next)
{
    if (stored.isNull())
        return next.toInt() != 0;
    return stored != next;
}

std::optional<QVariant> oneShotValue(RangeContext &ctx, int row, int col, const FieldCodec &codec)
{
    const CellRef cell{ctx, col};
    const QString text = ctx.grid.textMatrix(row, col).trimmed();
    auto v = text.isEmpty() ? std::nullopt : codec.store(cell, text);
    if (!v)
        v = QVariant(0);
    const QString none = codec.show(cell, QVariant());
    ctx.onCommitted([&g = ctx.grid, row, col, none] { g.setTextMatrix(row, col, none); });
    return v;
}

bool from300(const RangeContext &ctx) { return ctx.state.DbVersion >= 300; }
bool from306(const RangeContext &ctx) { return ctx.state.DbVersion >= 306; }

bool readOnly(const sheet::EditContext &ctx, bool shownOnly)
{
    if (!shownOnly)
        return false;
    ctx.grid().setEditable(grid::Editable::None);
    return true;
}

} // namespace dravin::programs::range840
