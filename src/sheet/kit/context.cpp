#include "sheet/kit/context.h"

#include "core/language.h"
#include "platform/dialogs/dialogs.h"

#include <vector>

namespace dravin::sheet::kit {

namespace {

// Language texts of the failed-save message.
constexpr int16_t kSaveFailedText = 31650;
// "To keep your changes, use Save As ..."
constexpr int16_t kSaveElsewhereText = 32280;
constexpr int16_t kSaveFailedTitle = 31651;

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

bool RowApplies(const db::Recordset &rs) { return app::RowAppliesToSite(rs); }

bool FindApplicable(db::Recordset &rs, const QString &criteria, const QVariantList &params)
{
    if (rs.recordCount() == 0)
        return false;
    for (bool found = rs.findFirst(criteria, params); found; found = rs.findNext(criteria, params))
        if (RowApplies(rs))
            return true;
    return false;
}

QString PortMapQuery(db::Database &program)
{
    // The connection keeps the table's definition while its schema stands,
    // so a fill reads it from the file once.
    const db::TableDef *def = program.cachedDef(QStringLiteral("724"));
    auto station = [def](const QString &name) {
        int width = 0;
        if (def)
            for (const db::FieldDef &f : def->fields)
                if (f.name == name)
                    width = f.size;
        const QString quoted = db::Database::quoteName(name);
        const QString trimmed = QStringLiteral("trim(%1, char(32, 9, 10, 11, 12, 13))").arg(quoted);
        return width > 0 ? QStringLiteral("substr(%1, 1, %2) AS %3").arg(trimmed).arg(width).arg(quoted)
                         : QStringLiteral("%1 AS %2").arg(trimmed, quoted);
    };
    return QStringLiteral("SELECT port_no, device, %1, %2 FROM [724]")
        .arg(station(QStringLiteral("tenant1_no")), station(QStringLiteral("tenant2_no")));
}

StationIndex::StationIndex(db::Database &program)
{
    if (!program.tableExists(QStringLiteral("724")))
        return;
    // Read once, forward only, the values taken without a QVariant in
    // between: the table has a row per port.
    db::RowReader rows(program, PortMapQuery(program));
    rows_.reserve(1024);
    ports_.reserve(1024);
    auto number = [&rows](int column) { return rows.isNull(column) ? QString() : rows.toString(column).trimmed(); };
    while (rows.next()) {
        if (rows.isNull(0))
            continue;
        const auto port = static_cast<int16_t>(rows.toInt(0));
        Port p;
        p.device = rows.isNull(1) ? 255 : static_cast<uint8_t>(rows.toInt(1));
        p.tenant1 = number(2);
        p.tenant2 = number(3);
        // The first row of a port is the one found by its number.
        if (!ports_.contains(port))
            ports_.insert(port, static_cast<int>(rows_.size()));
        rows_.push_back(Row{port, std::move(p)});
    }
}

const StationIndex::Port *StationIndex::find(int16_t port) const
{
    const auto it = ports_.constFind(port);
    return it == ports_.constEnd() ? nullptr : &rows_[static_cast<size_t>(*it)].values;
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
    // Most sheets only show stations by port: the index by station number
    // is made at the first look-up that needs it.
    if (!byStation_) {
        byStation_ = std::make_unique<std::array<QHash<QString, int16_t>, 2>>();
        for (QHash<QString, int16_t> &first : *byStation_)
            first.reserve(static_cast<qsizetype>(rows_.size()));
        // From the last row up, so that the first row of a number is kept.
        for (auto r = rows_.rbegin(); r != rows_.rend(); ++r) {
            const QString *numbers[2] = {&r->values.tenant1, &r->values.tenant2};
            for (int t = 0; t < 2; ++t)
                if (!numbers[t]->isEmpty())
                    (*byStation_)[static_cast<size_t>(t)].insert(lowerKey(*numbers[t]), r->port);
        }
    }
    const QHash<QString, int16_t> &first = (*byStation_)[static_cast<size_t>(tenant)];
    const auto it = first.constFind(key);
    if (it == first.constEnd())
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

QString RangeContext::itemText(int16_t id)
{
    if (!items)
        return {};
    if (itemTextsOf_ != items) {
        itemTexts_.clear();
        itemTextsOf_ = items;
    }
    if (const auto it = itemTexts_.constFind(id); it != itemTexts_.constEnd())
        return *it;
    const QString text = app::GetItemText(*items, id);
    itemTexts_.insert(id, text);
    return text;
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
    bool elsewhere = false;   // a copy elsewhere keeps the changes
    try {
        db::Transaction trans(program);
        saver();
        trans.commit();
        return true;
    } catch (const db::DbError &e) {
        failure = app::DbErrorText(e);
        const db::ErrorCause cause = db::CauseOf(e);
        elsewhere = cause == db::ErrorCause::ReadOnly || cause == db::ErrorCause::DiskFull;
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
    if (elsewhere)
        text += u'\n' + app::GetLangText(kSaveElsewhereText);
    dialogs::MsgBox(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(kSaveFailedTitle));
    return false;
}

} // namespace dravin::sheet::kit
