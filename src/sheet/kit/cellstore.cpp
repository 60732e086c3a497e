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

// What the text the stored value shows stores again: the same value, another
// value, or nothing (the text keeps what the field holds: a mask).
enum class ShownStores { Same, Other, Nothing };

template <typename Store, typename Same>
ShownStores shownStores(const QString &shown, Store store, Same same)
{
    try {
        const auto again = store(shown.trimmed());
        if (!again)
            return ShownStores::Nothing;
        return same(again) ? ShownStores::Same : ShownStores::Other;
    } catch (...) {
        return ShownStores::Nothing;
    }
}

// Whether `t` is cut to fit just after blanks that show nothing at the end
// of `shown` (KeepsBeginningShownAs), by the store of a codec.
template <typename Store, typename Same>
bool cutAfterBlanks(const QString &t, const QString &shown, Store store, Same sameAsTyped)
{
    return KeepsBeginningShownAs(t, shown, [&](const QString &beginning) {
        const auto v = store(beginning);
        return v && sameAsTyped(v);
    });
}

// A typed whole number whose value would show as another value or as
// nothing: the number the field keeps as its unset mark (shown as the unset
// value's text, or blank).  Stored, it would come back as unset.  (Other
// texts shown otherwise, such as a command a cell shows as none whatever it
// holds, go with the save as typed.)
std::optional<StoreRefusal> reserved(const QString &typed)
{
    bool whole = false;
    const int n = typed.trimmed().toInt(&whole);
    if (!whole)
        return std::nullopt;
    return StoreRefusal{StoreFault::Reserved, n, n};
}

// The refusal of a typed text whose value shows as nothing: the codec's own
// reason, unless that is a range the number lies in (the number is the
// field's unset mark, not out of range).
StoreRefusal showsNothing(const QString &typed, const StoreRefusal &codecs)
{
    const auto mark = reserved(typed);
    if (!mark || (codecs.fault == StoreFault::Range && (mark->minimum < codecs.minimum || mark->minimum > codecs.maximum)))
        return codecs;
    return *mark;
}

// Whether a blank cell stores `value`.
template <typename Store, typename Value, typename Same>
bool storesBlank(Store store, const Value &value, Same same)
{
    try {
        const auto blank = store(QString());
        return blank && same(*blank, value);
    } catch (...) {
        return false;
    }
}

// What a cleared cell shows: the text of the value its blank stores, when
// that text, typed, stores a value the field holds that shows the same text
// again.  That is the blank's own value, or, where the blank keeps the
// field's unset mark and the sheet shows a default for it (a number, an item
// text), the value that default names; either way the cell shows at once
// what it shows once saved and reopened, and an unchanged save of that text
// stores the value it names.  Else the blank text itself (a value the cell
// shows as nothing, or as a text it cannot take back).
template <typename Store, typename Show, typename Fits>
QString blankShown(const QString &text, Store store, Show show, Fits fits)
{
    try {
        const auto value = store(QString());
        if (!value)
            return text;
        const QString shown = show(*value);
        if (shown.trimmed().isEmpty())
            return text;
        const auto again = store(shown.trimmed());
        return again && fits(*again) && show(*again) == shown ? shown : text;
    } catch (...) {
        return text;
    }
}

} // namespace

StoreVerdict CheckCodecText(const CellRef &cell, const FieldCodec &codec, const QString &text,
                            const db::FieldDef *field)
{
    const QString t = text.trimmed();
    const auto store = [&](const QString &s) { return codec.store(cell, s); };
    if (t.isEmpty())
        return StoreVerdict::kept(blankShown(
            text, store, [&](const QVariant &v) { return codec.show(cell, v); },
            [&](const QVariant &v) { return !unfit(field, v); }));
    std::optional<QVariant> value;
    try {
        value = codec.store(cell, t);
    } catch (...) {
        return StoreVerdict::refuse(codec.refusal(cell, t));
    }
    if (!value)
        return codec.keeps(cell, t) ? StoreVerdict::kept(text) : StoreVerdict::refuse(codec.refusal(cell, t));
    if (const auto why = unfit(field, *value))
        return StoreVerdict::refuse(*why);
    QString shown;
    try {
        shown = codec.show(cell, *value);
    } catch (...) {
        return StoreVerdict::refuse(codec.refusal(cell, t));
    }
    if (shown.trimmed().isEmpty()) {
        // A word that stores what a blank cell stores (the none entry of a
        // list) shows as the blank cell does, at once.
        if (!reserved(t) && storesBlank(store, *value, sameValue))
            return StoreVerdict::kept(QString());
        return StoreVerdict::refuse(showsNothing(t, codec.refusal(cell, t)));
    }
    if (shown == text)
        return StoreVerdict::kept(text);
    // Shown otherwise: cut to fit or without its leading zeros, the cell
    // shows it at once; a number shown as another value (the field's unset
    // mark shows the unset text) is refused; a mask is kept as typed.
    const auto sameAsTyped = [&](const std::optional<QVariant> &v) { return sameValue(*v, *value); };
    switch (shownStores(shown, store, sameAsTyped)) {
    case ShownStores::Same: return StoreVerdict::kept(shown);
    case ShownStores::Other:
        if (const auto why = reserved(t))
            return StoreVerdict::refuse(*why);
        // Cut to fit just after blanks the cell does not show: it shows
        // the cut without them, as the save of the cell's text (trimmed)
        // stores it.
        if (cutAfterBlanks(t, shown, store, sameAsTyped))
            return StoreVerdict::kept(WithoutTrailingBlanks(shown));
        break;
    case ShownStores::Nothing: break;
    }
    return StoreVerdict::kept(text);
}

StoreVerdict CheckRunText(const CellRef &cell, const RunCodec &codec, const QString &text,
                          const std::vector<db::FieldDef> *fields)
{
    const QString t = text.trimmed();
    const auto store = [&](const QString &s) { return codec.store(cell, s); };
    const auto fitsFields = [&](const QVariantList &v) {
        for (qsizetype i = 0; fields && i < v.size() && i < qsizetype(fields->size()); ++i)
            if (unfit(&(*fields)[size_t(i)], v[i]))
                return false;
        return true;
    };
    if (t.isEmpty())
        return StoreVerdict::kept(blankShown(
            text, store, [&](const QVariantList &v) { return ShownRun(cell, codec, v); }, fitsFields));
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
    // A value the run shows as nothing, or as another value, is the run's
    // unset mark (a number at the top of its range, for one): stored, it
    // would come back as unset.
    const QString shown = ShownRun(cell, codec, *values);
    if (shown.trimmed().isEmpty()) {
        if (const auto why = reserved(t))
            return StoreVerdict::refuse(*why);
        return StoreVerdict::kept(storesBlank(store, *values, sameValues) ? QString() : text);
    }
    if (shown == text)
        return StoreVerdict::kept(text);
    const auto sameAsTyped = [&](const std::optional<QVariantList> &v) { return sameValues(*v, *values); };
    switch (shownStores(shown, store, sameAsTyped)) {
    case ShownStores::Same: return StoreVerdict::kept(shown);
    case ShownStores::Other:
        if (const auto why = reserved(t))
            return StoreVerdict::refuse(*why);
        if (cutAfterBlanks(t, shown, store, sameAsTyped))
            return StoreVerdict::kept(WithoutTrailingBlanks(shown));
        break;
    case ShownStores::Nothing: break;
    }
    return StoreVerdict::kept(text);
}

StoreVerdict CheckBlankText(const QString &text, const std::function<std::optional<QVariantList>(const QString &)> &store,
                            const std::function<QString(const QVariantList &)> &show)
{
    return StoreVerdict::kept(blankShown(text, store, show, [](const QVariantList &) { return true; }));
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

QString WithoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

bool KeepsBeginningShownAs(const QString &t, const QString &shown,
                           const std::function<bool(const QString &beginning)> &storesAsTyped)
{
    const QString visible = WithoutTrailingBlanks(shown);
    if (visible.isEmpty() || !t.startsWith(visible))
        return false;
    for (qsizetype k = visible.size() + 1; k < t.size() && t.at(k - 1).isSpace(); ++k) {
        try {
            if (storesAsTyped(t.left(k)))
                return true;
        } catch (...) {
        }
    }
    return false;
}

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
