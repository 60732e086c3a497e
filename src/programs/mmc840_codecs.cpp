#include "programs/mmc840_codecs.h"

#include "programs/fieldcells.h"

#include "core/language.h"
#include "core/state.h"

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

QString shownAt(RangeContext &ctx, int col, int pos, const FieldCodec *codec, const RunCodec *run,
                const QVariantList *record, sheet::kit::CodecMemo &memo)
{
    const CellRef cell{ctx, col};
    const QVariantList fields = FieldsOf(record ? *record : QVariantList(), pos, run ? run->width() : 1);
    if (run)
        return sheet::kit::ShownRun(cell, *run, fields);
    return sheet::kit::ShownText(cell, *codec, fields.first(), &memo);
}

std::optional<QVariantList> cellWrite(RangeContext &ctx, db::Recordset &rs, bool existed, int row, int col, int pos,
                                      const FieldCodec *codec, const RunCodec *run, sheet::kit::CodecMemo &memo)
{
    const QVariantList loaded = existed ? currentFields(rs, pos, run ? run->width() : 1) : QVariantList();
    if (run)
        return sheet::kit::RunValues(ctx, row, col, *run, existed ? &loaded : nullptr);
    const QVariant one = existed ? loaded.first() : QVariant();
    if (const auto v = sheet::kit::CellValue(ctx, row, col, *codec, existed ? &one : nullptr, &memo))
        return QVariantList{*v};
    return std::nullopt;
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

std::vector<int> listedNumbers(int word, int last, int most)
{
    std::vector<int> out;
    for (int n = 1; n <= last && static_cast<int>(out.size()) < most; ++n)
        if (word & (1 << (15 - n)))
            out.push_back(n);
    return out;
}

int bitsOfNumbers(const std::vector<int> &numbers)
{
    int bits = 0;
    for (int n : numbers)
        bits |= 1 << (15 - n);
    return bits;
}

QString defaultText(RangeContext &ctx, int row)
{
    QString text;
    if (ctx.defaults)
        Try([&] { text = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), 1, 1, false); });
    return text;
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
