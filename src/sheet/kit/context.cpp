#include "sheet/kit/context.h"

#include "core/language.h"
#include "platform/dialogs/dialogs.h"

#include <vector>

namespace dravin::sheet::kit {

namespace {

// Language texts of the failed-save message.
constexpr int16_t kSaveFailedText = 31650;
constexpr int16_t kSaveFailedTitle = 31651;

QString trimmedOrEmpty(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A station number in lower case; a number of digits (the usual one) is its
// own lower case and is not copied, and other plain ASCII is lowered here.
QString lowerKey(const QString &text)
{
    bool upper = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toLower();
        upper = upper || (c >= u'A' && c <= u'Z');
    }
    if (!upper)
        return text;
    QString lower(text.size(), Qt::Uninitialized);
    QChar *out = lower.data();
    for (const QChar c : text)
        *out++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    return lower;
}

} // namespace

namespace {

// Positions of the three mask columns in a row set's columns.  Row sets of
// the same query share one list of column names, so the positions are
// found once per list; each list remembered is held, so that its address
// stays its own while it is remembered.
struct MaskColumns {
    QStringList names;
    int country = -1;
    int system = -1;
    int version = -1;
};

const MaskColumns &maskColumnsOf(const db::Recordset &rs)
{
    thread_local std::vector<MaskColumns> known;
    const QStringList &names = rs.fieldNames();
    for (const MaskColumns &m : known)
        if (m.names.constData() == names.constData() && m.names.size() == names.size())
            return m;
    if (known.size() >= 32)
        known.clear();
    known.push_back(MaskColumns{names, rs.fieldIndex(QStringLiteral("country")), rs.fieldIndex(QStringLiteral("System")),
                                rs.fieldIndex(QStringLiteral("Version"))});
    return known.back();
}

// The text of a mask without surrounding blanks; a stored text that has
// none is used as it is, without a copy.
QString maskText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(v.constData());
        if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
            return text;
        return text.trimmed();
    }
    return v.toString().trimmed();
}

} // namespace

bool RowApplies(const db::Recordset &rs)
{
    const MaskColumns &cols = maskColumnsOf(rs);
    // A missing column is refused as asking for it by name refuses it.
    const QVariant c = cols.country >= 0 ? rs.value(cols.country) : rs.value(QStringLiteral("country"));
    const QVariant y = cols.system >= 0 ? rs.value(cols.system) : rs.value(QStringLiteral("System"));
    const QVariant v = cols.version >= 0 ? rs.value(cols.version) : rs.value(QStringLiteral("Version"));
    if (c.isNull() || y.isNull() || v.isNull())
        return false;
    return app::IsValidForSystem(maskText(c), maskText(y), maskText(v));
}

bool FindApplicable(db::Recordset &rs, const QString &criteria, const QVariantList &params)
{
    if (rs.recordCount() == 0)
        return false;
    for (bool found = rs.findFirst(criteria, params); found; found = rs.findNext(criteria, params))
        if (RowApplies(rs))
            return true;
    return false;
}

StationIndex::StationIndex(db::Database &program)
{
    if (!program.tableExists(QStringLiteral("724")))
        return;
    // Read once, forward only: nothing of the table is kept but the index.
    db::RowReader rows(program, QStringLiteral("SELECT * FROM [724]"));
    ports_.reserve(1024);
    for (QHash<QString, int16_t> &first : first_)
        first.reserve(1024);
    while (rows.next()) {
        const QVariant portV = rows.value(0);
        if (portV.isNull())
            continue;
        const auto port = static_cast<int16_t>(portV.toInt());
        Port p;
        const QVariant dev = rows.value(1);
        p.device = dev.isNull() ? 255 : static_cast<uint8_t>(dev.toInt());
        p.tenant1 = trimmedOrEmpty(rows.value(2));
        p.tenant2 = trimmedOrEmpty(rows.value(3));
        const QString *numbers[2] = {&p.tenant1, &p.tenant2};
        for (int t = 0; t < 2; ++t) {
            if (numbers[t]->isEmpty())
                continue;
            const QString key = lowerKey(*numbers[t]);
            if (!first_[t].contains(key))
                first_[t].insert(key, port);
        }
        if (!ports_.contains(port))
            ports_.insert(port, std::move(p));
    }
}

const StationIndex::Port *StationIndex::find(int16_t port) const
{
    const auto it = ports_.constFind(port);
    return it == ports_.constEnd() ? nullptr : &*it;
}

QString StationIndex::stationOf(int16_t port, int16_t tenant, bool requireDevice) const
{
    const Port *p = find(port);
    if (!p || (tenant != 0 && tenant != 1))
        return {};
    if (requireDevice && p->device == 255)
        return {};
    return tenant == 0 ? p->tenant1 : p->tenant2;
}

std::optional<int16_t> StationIndex::portOf(const QString &station, int16_t tenant) const
{
    if (tenant != 0 && tenant != 1)
        return std::nullopt;
    const QString key = lowerKey(station.trimmed());
    if (key.isEmpty())
        return std::nullopt;
    const auto it = first_[tenant].constFind(key);
    if (it == first_[tenant].constEnd())
        return std::nullopt;
    return *it;
}

RangeContext::RangeContext(SheetEnv &env_, SheetSelection &sel_, db::Database &program_, db::Database &layout_,
                           db::Recordset *items_, db::Recordset *defaults_)
    : env(env_), sel(sel_), grid(*env_.grdForm), program(program_), layout(layout_), items(items_),
      defaults(defaults_), state(app::state())
{
}

const StationIndex &RangeContext::stations()
{
    if (!stations_)
        stations_ = std::make_unique<StationIndex>(program);
    return *stations_;
}

ProgramTexts OpenProgramTexts(db::Database &layout, int16_t mmc)
{
    app::State &s = app::state();
    ProgramTexts t;
    Try([&] {
        s.SqlText = QStringLiteral("SELECT * FROM %1 WHERE mmc_no =%2").arg(s.ItemTable).arg(mmc);
        t.items = layout.openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(s.ItemTable)), {mmc});
    });
    Try([&] {
        s.SqlText = QStringLiteral("SELECT * FROM %1 WHERE mmc_no =%2").arg(s.DefaultTable).arg(mmc);
        t.defaults = layout.openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(s.DefaultTable)), {mmc});
    });
    return t;
}

bool RunSave(db::Database &program, int16_t mmc, const std::function<void()> &saver)
{
    QString failure;
    try {
        db::Transaction trans(program);
        saver();
        trans.commit();
        return true;
    } catch (const db::DbError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The transaction guard has rolled every write of the save back.
    QString text = app::GetLangText(kSaveFailedText);
    if (text.isEmpty())
        text = QStringLiteral("The sheet could not be saved; the database was left as it was.");
    text += QStringLiteral("\n\nMMC %1: %2").arg(mmc).arg(failure);
    dialogs::MsgBox(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(kSaveFailedTitle));
    return false;
}

} // namespace dravin::sheet::kit
