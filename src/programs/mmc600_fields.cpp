#include "programs/mmc600_fields.h"

#include "sheet/kit/codecs.h"

#include "core/language.h"

namespace dravin::programs::f600 {

using namespace sheet::kit;

QString at(const grid::SheetGrid &g, int row, int col)
{
    QString t;
    Try([&] { t = g.textMatrix(row, col).trimmed(); });
    return t;
}

void put(RangeContext &ctx, int row, int col, const QString &text)
{
    Try([&] { ctx.grid.setTextMatrix(row, col, text); });
}

bool isUnset(const QVariant &v, std::initializer_list<int> unset)
{
    if (v.isNull())
        return true;
    for (int u : unset)
        if (v.toLongLong() == u)
            return true;
    return false;
}

QString itemText(RangeContext &ctx, int id)
{
    QString t;
    if (ctx.items)
        Try([&] { t = app::GetItemText(*ctx.items, static_cast<int16_t>(id)); });
    return t;
}

// The code of an item text (its id minus the offset); nullopt for a text no
// applicable item of the program carries or a code outside 0..hi.
std::optional<int> itemCode(RangeContext &ctx, const QString &text, int offset, int hi)
{
    if (!ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text.trimmed()}))
        return std::nullopt;
    const int code = ctx.items->value(1).toInt() - offset;
    if (code < 0 || code > hi)
        return std::nullopt;
    return code;
}

QString defaultText(RangeContext &ctx, int fieldIndex, int option)
{
    QString t;
    if (ctx.defaults)
        Try([&] {
            t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(fieldIndex), 1, static_cast<int16_t>(option),
                                    false);
        });
    return t;
}

QString station(RangeContext &ctx, const QVariant &port, int16_t tenant, bool requireDevice)
{
    if (port.isNull() || port.toInt() == kNone || port.toInt() < -32768 || port.toInt() > 32767)
        return {};
    return ctx.stations().stationOf(static_cast<int16_t>(port.toInt()), tenant, requireDevice);
}

std::optional<int> portOf(RangeContext &ctx, const QString &text, int16_t tenant)
{
    const auto p = ctx.stations().portOf(text, tenant);
    if (!p)
        return std::nullopt;
    return int(*p);
}

// Shows field `field` of the record `rs` is on (none: Null) in a cell by its
// rule; a value that cannot be read or shown leaves the cell empty.
void showField(RangeContext &ctx, int row, int col, const FieldRule &rule, db::Recordset *rs, int field)
{
    QString t;
    try {
        t = rule.show(rs ? rs->value(field) : QVariant());
    } catch (...) {
    }
    put(ctx, row, col, t);
}

// Writes field `pos` of the row being edited or added.  A cell of an
// existing row that still shows what its stored value shows keeps that
// value, so a sheet saved unchanged leaves its rows as they were.
void putField(db::Recordset &rs, bool existing, int pos, const QString &text, const FieldRule &rule)
{
    if (pos < 0 || pos >= rs.fieldCount())
        return;
    if (existing) {
        QString shown;
        bool ok = true;
        try {
            shown = rule.show(rs.value(pos));
        } catch (...) {
            ok = false;
        }
        if (ok && shown.trimmed() == text)
            return;
    }
    if (const auto v = rule.store(text))
        rs.setValue(pos, *v);
}

// A byte-sized number; unset (Null, 255) shows `unsetText`; blank stores
// `blank` (255, unset, unless the program gives a blank cell its own value).
FieldRule numberRule(QString unsetText, int shift, int hi, int blank)
{
    return {[unsetText, shift](const QVariant &v) {
                return isUnset(v, {255}) ? unsetText : QString::number(v.toLongLong() + shift);
            },
            [shift, hi, blank](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty())
                    return QVariant(blank);
                const auto n = ReadNumber(t, shift, hi + shift);
                if (!n)
                    return std::nullopt;
                return QVariant(*n - shift);
            },
            {StoreFault::Range, shift, hi + shift}};
}

// A byte-sized item code shown as the item text of code + offset; unset
// shows `unsetText`; blank stores 255; an unknown text keeps the code.
FieldRule itemRule(RangeContext &ctx, int offset, QString unsetText)
{
    return {[&ctx, offset, unsetText](const QVariant &v) {
                return isUnset(v, {255}) ? unsetText : ItemCodeText(ctx, v, offset);
            },
            [&ctx, offset](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty())
                    return QVariant(255);
                const auto c = itemCode(ctx, t, offset);
                if (!c)
                    return std::nullopt;
                return QVariant(*c);
            },
            {StoreFault::NotInList}};
}

std::unique_ptr<KeyedTable> openKeyed(RangeContext &ctx, const QString &table, const QString &key, bool byTenant)
{
    if (byTenant)
        return std::make_unique<KeyedTable>(ctx.program, table, QStringList{key}, QStringLiteral("tenant_no = ?"),
                                            QVariantList{ctx.tenant()});
    return std::make_unique<KeyedTable>(ctx.program, table, QStringList{key});
}

// Starts editing the key's row of the tenant, or adds it with the tenant.
bool editOrAddForTenant(RangeContext &ctx, KeyedTable &t, int key)
{
    const bool existing = t.editOrAdd({key});
    if (!existing)
        t.rs().setValue(QStringLiteral("tenant_no"), ctx.tenant());
    return existing;
}

bool kind17or18(int16_t k) { return k == 17 || k == 18; }

namespace {

class RuleCodec final : public FieldCodec {
public:
    explicit RuleCodec(const FieldRule &rule) : rule_(rule) {}
    QString show(const CellRef &, const QVariant &stored) const override { return rule_.show(stored); }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        return rule_.store(text.trimmed());
    }
    bool fits(db::FieldType) const override { return true; }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (rule_.refused.fault == StoreFault::Range && !ReadNumber(text, INT32_MIN, INT32_MAX))
            return {};
        return rule_.refused;
    }

private:
    const FieldRule &rule_;
};

} // namespace

std::optional<StoreVerdict> checkRule(RangeContext &ctx, const QString &table, int pos, int col, const FieldRule &rule,
                                      const QString &text)
{
    const RuleCodec codec(rule);
    return CheckTextAt(ctx, col, table, pos, &codec, nullptr, text);
}

} // namespace dravin::programs::f600
