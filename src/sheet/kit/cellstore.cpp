#include "sheet/kit/cellstore.h"

#include <QHash>

namespace dravin::sheet::kit {

namespace {

QHash<int16_t, CellStoreCheck> &registry()
{
    static QHash<int16_t, CellStoreCheck> checks;
    return checks;
}

// The values a whole-number field holds; nullopt for other types.
std::optional<StoreRefusal> fieldRange(const db::FieldDef &f)
{
    switch (f.type) {
    case db::FieldType::Byte: return StoreRefusal{StoreFault::Range, 0, 255};
    case db::FieldType::Integer: return StoreRefusal{StoreFault::Range, -32768, 32767};
    case db::FieldType::Long: return StoreRefusal{StoreFault::Range, INT32_MIN, INT32_MAX};
    default: return std::nullopt;
    }
}

// A value the field refuses on write: its range, or the wrong form.
std::optional<StoreRefusal> unfit(const db::FieldDef *field, const QVariant &value)
{
    if (!field)
        return std::nullopt;
    try {
        db::coerceForField(*field, value);
        return std::nullopt;
    } catch (const db::DbError &) {
        return fieldRange(*field).value_or(StoreRefusal{});
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

// The text the cell is to show: what the stored value shows, when that text
// stores the same value again (a text cut to fit, a number without its
// leading zeros); else the typed text (a masked value shows a mask that
// would not store it).
template <typename Store, typename Same>
QString shownText(const QString &typed, const QString &shown, Store store, Same same)
{
    if (shown == typed)
        return typed;
    try {
        if (same(store(shown.trimmed())))
            return shown;
    } catch (...) {
    }
    return typed;
}

} // namespace

StoreVerdict CheckCodecText(const CellRef &cell, const FieldCodec &codec, const QString &text,
                            const db::FieldDef *field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return StoreVerdict::kept(text);
    std::optional<QVariant> value;
    try {
        value = codec.store(cell, t);
    } catch (...) {
        return StoreVerdict::refuse(codec.refusal(cell, t));
    }
    if (!value)
        return StoreVerdict::refuse(codec.refusal(cell, t));
    if (const auto why = unfit(field, *value))
        return StoreVerdict::refuse(*why);
    QString shown;
    try {
        shown = codec.show(cell, *value);
    } catch (...) {
        return StoreVerdict::refuse(codec.refusal(cell, t));
    }
    if (shown.trimmed().isEmpty())
        return StoreVerdict::refuse(codec.refusal(cell, t));
    return StoreVerdict::kept(shownText(
        text, shown, [&](const QString &s) { return codec.store(cell, s); },
        [&](const std::optional<QVariant> &v) { return v && sameValue(*v, *value); }));
}

StoreVerdict CheckRunText(const CellRef &cell, const RunCodec &codec, const QString &text,
                          const std::vector<db::FieldDef> *fields)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return StoreVerdict::kept(text);
    std::optional<QVariantList> values;
    try {
        values = codec.store(cell, t);
    } catch (...) {
        return StoreVerdict::refuse(codec.refusal(cell, t));
    }
    if (!values)
        return StoreVerdict::refuse(codec.refusal(cell, t));
    if (fields) {
        for (qsizetype i = 0; i < values->size() && i < qsizetype(fields->size()); ++i)
            if (const auto why = unfit(&(*fields)[size_t(i)], (*values)[i]))
                return StoreVerdict::refuse(*why);
    }
    // A run whose value is the run's unset value shows nothing; the value is
    // stored all the same (a number at the top of its range, for one).
    const QString shown = ShownRun(cell, codec, *values);
    if (shown.trimmed().isEmpty())
        return StoreVerdict::kept(text);
    return StoreVerdict::kept(shownText(
        text, shown, [&](const QString &s) { return codec.store(cell, s); },
        [&](const std::optional<QVariantList> &v) { return v && sameValues(*v, *values); }));
}

std::optional<db::FieldDef> ProgramFieldDef(RangeContext &ctx, const QString &table, const QString &name)
{
    try {
        const auto def = ctx.program.tableDef(table);
        if (!def)
            return std::nullopt;
        for (const db::FieldDef &f : def->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

StoreVerdict CheckFieldText(RangeContext &ctx, int col, const FieldCodec &codec, const QString &text,
                            const QString &table, const QString &name)
{
    const auto field = ProgramFieldDef(ctx, table, name);
    return CheckCodecText(CellRef{ctx, col}, codec, text, field ? &*field : nullptr);
}

StoreVerdict CheckTextAt(RangeContext &ctx, int col, const QString &table, int pos, const FieldCodec *codec,
                         const RunCodec *run, const QString &text)
{
    std::optional<db::TableDef> def;
    try {
        def = ctx.program.tableDef(table);
    } catch (const std::exception &) {
    }
    const auto field = [&](int i) -> const db::FieldDef * {
        return def && i >= 0 && i < def->fields.size() ? &def->fields[i] : nullptr;
    };
    if (codec)
        return CheckCodecText(CellRef{ctx, col}, *codec, text, field(pos));
    if (!run)
        return StoreVerdict::kept(text);
    std::vector<db::FieldDef> fields;
    for (int i = 0; i < run->width() && field(pos + i); ++i)
        fields.push_back(*field(pos + i));
    return CheckRunText(CellRef{ctx, col}, *run, text, &fields);
}

bool RegisterCellStore(int16_t mmc, CellStoreCheck check)
{
    registry().insert(mmc, std::move(check));
    return true;
}

bool HasCellStore(int16_t mmc) { return registry().contains(mmc); }

std::vector<int16_t> CellStorePrograms() { return {registry().keyBegin(), registry().keyEnd()}; }

std::optional<StoreVerdict> CheckCellText(RangeContext &ctx, int row, int col, const QString &text)
{
    const int16_t mmc = ctx.mmc();
    if (const auto it = registry().constFind(mmc); it != registry().constEnd())
        return (*it)(ctx, row, col, text);
    const ProgramSheet *sheet = DeclaredProgramSheet(mmc);
    if (!sheet || sheet->fields.empty() || row < ctx.grid.fixedRows())
        return std::nullopt;
    const FieldDecl *decl = nullptr;
    if (sheet->shape == Shape::PerPortByColumn) {
        if (col >= ctx.grid.fixedCols())
            decl = &sheet->fields.front();
    } else {
        for (const FieldDecl &f : sheet->fields)
            if (f.col == col && (!f.onlyWhere || f.onlyWhere(ctx)))
                decl = &f;
    }
    if (!decl || !decl->codec)
        return std::nullopt;
    return CheckFieldText(ctx, col, *decl->codec, text, sheet->tableName(), decl->name);
}

} // namespace dravin::sheet::kit
