#include "programs/mmc722.h"
#include "programs/mmc700_rules.h"

#include "programs/keyvalue.h"
#include "programs/mmc700_list.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "platform/settings/numeric.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace dravin::programs {

using sheet::kit::RangeContext;
using sheet::kit::Try;

namespace {

constexpr int kNoFeature = 255;
constexpr int kNoValue = -32768;

// Where the two programs keep their columns.
struct KeyTable {
    QString name;
    QString owner;
    int featurePos;
    int valuePos;
};

KeyTable keyTable(int16_t mmc)
{
    if (mmc == 722)
        return {QStringLiteral("722"), QStringLiteral("port_no"), 2, 3};
    return {QStringLiteral("723"), QStringLiteral("keyset"), 3, 2};
}

const sheet::KeyOwnerList &ownerList(const RangeContext &ctx)
{
    return ctx.mmc() == 722 ? ctx.env.keyStations : ctx.env.keysets;
}

const sheet::KeyOwnerEntry *chosenOwner(const RangeContext &ctx)
{
    const sheet::KeyOwnerList &list = ownerList(ctx);
    const int g = ctx.group();
    if (g < 0 || g >= static_cast<int>(list.size()) || ctx.env.cboGroup.listCount() == 0)
        return nullptr;
    return &list[static_cast<size_t>(g)];
}

// The key feature names of pseudo-program 7223 (ids below 320) that apply
// to the site: the first applicable name of each id, and the first
// applicable id of each name (compared without regard to case).
struct FeatureNames {
    QHash<int, QString> nameOf;
    QHash<QString, int> idOf;

    void read(db::Database &layout)
    {
        auto rs = layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE (mmc_no = 7223 and id < 320)"));
        for (; !rs->eof(); rs->moveNext()) {
            if (!sheet::kit::RowApplies(*rs))
                continue;
            const int id = rs->value(1).toInt();
            const QString name = rs->value(2).toString().trimmed();
            if (!nameOf.contains(id))
                nameOf.insert(id, name);
            if (!idOf.contains(name.toUpper()))
                idOf.insert(name.toUpper(), id);
        }
    }
    // The byte code of a name; 255 for a name without an applicable row and
    // for an id that does not fit the byte column.
    int codeOf(const QString &name) const
    {
        const int id = idOf.value(name.toUpper(), kNoFeature);
        return id >= 0 && id <= 255 ? id : kNoFeature;
    }
};

struct StoredKey {
    QVariant feature;
    QVariant value;
};

QHash<int, StoredKey> storedKeys(RangeContext &ctx, const KeyTable &t, int16_t owner)
{
    QHash<int, StoredKey> keys;
    auto rs = ctx.program.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(db::Database::quoteName(t.name), t.owner), {owner});
    for (; !rs->eof(); rs->moveNext()) {
        const int key = rs->value(1).toInt();
        if (!keys.contains(key))
            keys.insert(key, {rs->value(t.featurePos), rs->value(t.valuePos)});
    }
    return keys;
}

bool noFeature(const QVariant &f) { return f.isNull() || f.toInt() == kNoFeature; }
bool noValue(const QVariant &v) { return v.isNull() || v.toInt() == kNoValue; }

// The two cells a stored key shows; a value that cannot be shown is empty.
std::pair<QString, QString> shownKey(const KeyValueSources &src, const FeatureNames &names, const StoredKey &k)
{
    if (noFeature(k.feature))
        return {};
    const int code = k.feature.toInt();
    QString value;
    if (!noValue(k.value))
        Try([&] { value = KeyValueToText(src, static_cast<uint8_t>(code), static_cast<int16_t>(k.value.toInt())); });
    return {names.nameOf.value(code), value};
}

int keyOfRow(const grid::SheetGrid &g, int r) { return static_cast<int>(NumericValue(g.textMatrix(r, 0))) - 1; }

} // namespace

namespace {

// A key's feature is a name of the site's feature list; its value is a text
// the row's feature reads (a station, a sub-feature, a number, ...).
std::optional<sheet::kit::StoreVerdict> storeKey(RangeContext &ctx, int row, int col, const QString &text)
{
    using sheet::kit::StoreFault;
    using sheet::kit::StoreVerdict;
    const grid::SheetGrid &g = ctx.grid;
    if (row < g.fixedRows() || row >= g.rows() || (col != 1 && col != 2))
        return std::nullopt;
    const QString t = text.trimmed();
    const QString none = app::GetLangText(10000).trimmed();
    if (t.isEmpty() || t == none)
        return StoreVerdict::kept(text);
    FeatureNames names;
    try {
        names.read(ctx.layout);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (col == 1) {
        const int code = names.codeOf(t);
        if (code == kNoFeature)
            return StoreVerdict::refuse({StoreFault::NotInList});
        return StoreVerdict::kept(names.nameOf.value(code) == t ? text : names.nameOf.value(code));
    }
    const QString name = g.textMatrix(row, 1).trimmed();
    const int code = name.isEmpty() || name == none ? kNoFeature : names.codeOf(name);
    if (code == kNoFeature)
        return StoreVerdict::refuse({});
    const KeyValueSources src{ctx.layout, ctx.program, ctx.state.SystemKind};
    const KeyTable table = keyTable(ctx.mmc());
    const list700::Cell value = list700::ValueCell(
        2, table.valuePos,
        [&src, code](RangeContext &, const QVariant &v) {
            return noValue(v) ? QString() : KeyValueToText(src, static_cast<uint8_t>(code), static_cast<int16_t>(v.toInt()));
        },
        [&src, code](RangeContext &, const QString &typed) -> std::optional<QVariant> {
            const int16_t v = TextToKeyValue(src, static_cast<uint8_t>(code), typed);
            if (v == kNoValue)
                return std::nullopt;
            return v;
        },
        KeyValueClassOf(static_cast<uint8_t>(code), ctx.state.SystemKind) == KeyValueClass::Plain
            ? sheet::kit::StoreRefusal{StoreFault::Range, -32767, 32767}
            : sheet::kit::StoreRefusal{StoreFault::NotInList});
    return list700::CheckCell(ctx, table.name, value, {}, text);
}

const bool stores722 = sheet::kit::RegisterCellStore(722, storeKey);
const bool stores723 = sheet::kit::RegisterCellStore(723, storeKey);
const bool rules722 = sheet::kit::RegisterProgramRules(722, rules700::Rules722());
const bool rules723 = sheet::kit::RegisterProgramRules(723, rules700::Rules723());

} // namespace

void LoadKeys(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const sheet::KeyOwnerEntry *owner = chosenOwner(ctx);
    if (!owner)
        return;
    const KeyTable t = keyTable(ctx.mmc());
    const KeyValueSources src{ctx.layout, ctx.program, ctx.state.SystemKind};
    FeatureNames names;
    QHash<int, StoredKey> keys;
    Try([&] { names.read(ctx.layout); });
    Try([&] { keys = storedKeys(ctx, t, owner->id); });
    Try([&] { g.setRows(owner->extra + 1); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        Try([&] { g.setRowHeight(r, 350); });
        const auto it = keys.constFind(keyOfRow(g, r));
        if (it == keys.constEnd())
            continue;
        const std::pair<QString, QString> shown = shownKey(src, names, *it);
        Try([&] { g.setTextMatrix(r, 1, shown.first); });
        Try([&] { g.setTextMatrix(r, 2, shown.second); });
    }
    Try([&] { g.setRowHeightMin(0); });
    auto hide = [&g](int from, int to) {
        for (int r = from; r <= to && r < g.rows(); ++r)
            Try([&] { g.setRowHeight(r, 0); });
    };
    if (owner->kind == 49) {
        hide(29, 30);
    } else if (owner->kind == 50) {
        hide(11, 20);
        hide(29, 30);
    }
}

// Every key row of the sheet is written, programmed or not, with key_no from
// the key number of column 0; rows of the owner beyond the sheet's keys go.
// A key whose two cells still show what its stored row shows keeps the
// stored row as it is, so that a feature that does not apply to this site,
// or a value the site cannot show, survives a save of an unchanged sheet.
void SaveKeys(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const sheet::KeyOwnerEntry *owner = chosenOwner(ctx);
    if (!owner)
        return;
    const KeyTable t = keyTable(ctx.mmc());
    const KeyValueSources src{ctx.layout, ctx.program, ctx.state.SystemKind};
    FeatureNames names;
    names.read(ctx.layout);
    const QHash<int, StoredKey> stored = storedKeys(ctx, t, owner->id);
    const QString none = app::GetLangText(10000).trimmed();
    const QString table = db::Database::quoteName(t.name);

    sheet::kit::KeyedTable rows(ctx.program, t.name, {t.owner, QStringLiteral("key_no")},
                                QStringLiteral("%1 = ?").arg(t.owner), {owner->id});
    QSet<int> written;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int key = keyOfRow(g, r);
        const QString name = g.textMatrix(r, 1).trimmed();
        const QString valueText = g.textMatrix(r, 2).trimmed();
        int feature = kNoFeature;
        int value = kNoValue;
        const auto old = stored.constFind(key);
        if (old != stored.constEnd() && shownKey(src, names, *old) == std::pair{g.textMatrix(r, 1), g.textMatrix(r, 2)}) {
            feature = noFeature(old->feature) ? kNoFeature : old->feature.toInt();
            value = old->value.isNull() ? kNoValue : old->value.toInt();
        } else if (!name.isEmpty() && name != none) {
            feature = names.codeOf(name);
            if (!valueText.isEmpty() && valueText != none)
                Try([&] { value = TextToKeyValue(src, static_cast<uint8_t>(feature), valueText); });
        }
        rows.editOrAdd({owner->id, key});
        rows.rs().setValue(t.featurePos, feature);
        rows.rs().setValue(t.valuePos, value);
        rows.update();
        written.insert(key);
    }
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        if (!written.contains(it.key()))
            ctx.program.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND key_no = ?").arg(table, t.owner),
                                {owner->id, it.key()});

    if (ctx.mmc() == 723)
        CopyKeysetToPorts(ctx, ctx.group());
}

void CopyKeysetToPorts(RangeContext &ctx, int16_t index)
{
    const sheet::KeyOwnerList &list = ctx.env.keysets;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    const sheet::KeyOwnerEntry &entry = list[static_cast<size_t>(index)];

    struct Key {
        int key;
        QVariant feature;
        QVariant value;
    };
    std::vector<Key> keys;
    QSet<int> keyNumbers;
    {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 723 WHERE keyset = ?"), {entry.id});
        for (; !rs->eof(); rs->moveNext()) {
            keys.push_back({rs->value(1).toInt(), rs->value(3), rs->value(2)});
            keyNumbers.insert(rs->value(1).toInt());
        }
    }

    // The device kinds whose ports take the keyset: its own kind for the
    // consoles and door sets, else every device type with as many keys.
    std::vector<int> kinds;
    if (entry.kind == 26 || entry.kind == 39 || entry.kind == 49 || entry.kind == 50) {
        kinds.push_back(entry.kind);
    } else {
        auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define ORDER BY device_id"));
        for (; !rs->eof(); rs->moveNext()) {
            const int device = rs->value(0).toInt();
            if (rs->value(QStringLiteral("port")).isNull() || rs->value(QStringLiteral("port")).toInt() != entry.extra)
                continue;
            if (sheet::kit::RowApplies(*rs) && (kinds.empty() || kinds.back() != device))
                kinds.push_back(device);
        }
    }

    for (int kind : kinds) {
        std::vector<int16_t> ports;
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT port_no FROM 724 WHERE device = ? ORDER BY port_no"), {kind});
        for (; !rs->eof(); rs->moveNext())
            ports.push_back(static_cast<int16_t>(rs->value(0).toInt()));
        for (int16_t port : ports) {
            sheet::kit::KeyedTable rows(ctx.program, QStringLiteral("722"), {QStringLiteral("port_no"), QStringLiteral("key_no")},
                                        QStringLiteral("port_no = ?"), {port});
            // The keyset's records are copied as stored.
            for (const Key &k : keys) {
                rows.editOrAdd({port, k.key});
                rows.rs().setStoredValue(2, k.feature);
                rows.rs().setStoredValue(3, k.value);
                rows.update();
            }
            auto old = ctx.program.openRecordset(QStringLiteral("SELECT key_no FROM 722 WHERE port_no = ?"), {port});
            QSet<int> gone;
            for (; !old->eof(); old->moveNext())
                if (!keyNumbers.contains(old->value(0).toInt()))
                    gone.insert(old->value(0).toInt());
            for (int key : gone)
                ctx.program.execute(QStringLiteral("DELETE FROM 722 WHERE port_no = ? AND key_no = ?"), {port, key});
        }
    }
}

} // namespace dravin::programs
