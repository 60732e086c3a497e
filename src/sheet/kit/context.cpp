#include "sheet/kit/context.h"

#include "core/language.h"
#include "platform/dialogs/dialogs.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace dravin::sheet::kit {

namespace {

// Language texts of the failed-save message.
constexpr int16_t kSaveFailedText = 31650;
// "To keep your changes, use Save As ..."
constexpr int16_t kSaveElsewhereText = 32280;
constexpr int16_t kSaveFailedTitle = 31651;

// How many ScopedSaveDropsEdits live.
int g_savesDroppingEdits = 0;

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

QString PortMapQuery()
{
    return QStringLiteral("SELECT port_no, device, tenant1_no, tenant2_no FROM [724]");
}

QByteArrayView StationNumberPart(QByteArrayView stored, int width)
{
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype from = 0;
    qsizetype to = stored.size();
    while (from < to && blank(stored[from]))
        ++from;
    while (to > from && blank(stored[to - 1]))
        --to;
    if (width <= 0)
        return stored.sliced(from, to - from);
    // A lead byte (0xC0 and up) starts a character with the continuation
    // bytes (0x80-0xBF) after it; any other byte is a character of its own.
    qsizetype end = from;
    for (int n = 0; n < width && end < to && stored[end] != '\0'; ++n) {
        const auto lead = static_cast<unsigned char>(stored[end++]);
        if (lead >= 0xC0)
            while (end < to && (static_cast<unsigned char>(stored[end]) & 0xC0) == 0x80)
                ++end;
    }
    return stored.sliced(from, end - from);
}

std::array<int, 2> StationWidths(db::Database &program)
{
    // The connection keeps the table's definition while its schema stands,
    // so a fill reads it from the file once.
    std::array<int, 2> widths{0, 0};
    const db::TableDef *def = program.cachedDef(QStringLiteral("724"));
    if (!def)
        return widths;
    for (const db::FieldDef &f : def->fields) {
        if (f.name == QLatin1String("tenant1_no"))
            widths[0] = f.size;
        else if (f.name == QLatin1String("tenant2_no"))
            widths[1] = f.size;
    }
    return widths;
}

QString StationNumber(const db::RowReader &rows, int column, int width)
{
    if (rows.isNull(column))
        return {};
    return QString::fromUtf8(StationNumberPart(rows.utf8(column), width));
}

namespace {

// Whether `text` is the UTF-8 text `utf8`.  A text of ASCII characters only
// (as station numbers are) is compared character by character, each byte a
// character; any other is decoded as it is compared.
bool sameText(const QString &text, QByteArrayView utf8)
{
    if (text.size() == utf8.size()) {
        const QChar *chars = text.constData();
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x80)
                return QAnyStringView::equal(text, QUtf8StringView(utf8));
            if (chars[i].unicode() != byte)
                return false;
        }
        return true;
    }
    return QAnyStringView::equal(text, QUtf8StringView(utf8));
}

} // namespace

// One row of PortMapQuery as the index takes it: its port (unless Null),
// the port as the lists give it, the device and numbers, and the listing
// it gives, if any.
struct StationIndex::ReadRow {
    bool portNull = false;
    int16_t port = 0;
    bool portAsStored = false;   // the stored port is the whole number `port`
    Port values;
    std::optional<ListedRow> listing;
};

namespace {

// The longest stored number taken as it is stored, without the checks of a
// number stored otherwise.
constexpr qsizetype kPlainNumberLength = 255;

// Whether a stored number reads as itself whichever way the index takes it
// (trimmed, cut to its width, listed): printable ASCII without blanks, no
// longer than its width.  Station numbers stored by the tool are.
bool plainNumber(const QString &text, int width)
{
    if (text.size() > (width > 0 ? std::min<qsizetype>(width, kPlainNumberLength) : kPlainNumberLength))
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; });
}

} // namespace

StationIndex::ReadRow StationIndex::readRow(const db::RowReader &rows, const std::array<int, 2> &widths)
{
    ReadRow out;
    // The device as the lists by device kind take it: a whole number.
    // A device the engine holds as a whole number (as the tool stores
    // it) reads as an int, taken as it is; any other value as its
    // number, if whole.
    std::optional<int> device;
    const QVariant deviceValue = rows.value(1);
    if (deviceValue.typeId() == QMetaType::Int) {
        device = deviceValue.toInt();
    } else {
        bool numeric = false;
        const double d = deviceValue.toDouble(&numeric);
        if (!deviceValue.isNull() && numeric && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX)
            device = int(d);
    }

    // Each station number as looked up (trimmed, cut to its width) and
    // as listed (the stored text, trimmed); the one text serves both
    // where they agree, as they do for a number stored plainly.
    std::array<QString, 2> numbers;
    std::array<QString, 2> stored;
    std::array<std::optional<QString>, 2> listed;
    for (int t = 0; t < 2; ++t) {
        const int column = 2 + t;
        const auto at = static_cast<size_t>(t);
        // A number the engine holds as a short text of printable ASCII
        // without blanks (as the tool stores it) is its stored text, its
        // number and its listing alike: it is read once and kept once.
        QVariant value = rows.value(column);
        if (value.isNull())
            continue;
        if (value.typeId() == QMetaType::QString) {
            QString text = std::move(value).toString();
            if (plainNumber(text, widths[at])) {
                if (text.isEmpty()) {
                    stored[at] = QStringLiteral("");   // an empty text, told apart from Null
                    numbers[at] = stored[at];
                    continue;
                }
                numbers[at] = text;
                if (device)
                    listed[at] = text;
                stored[at] = std::move(text);
                continue;
            }
        }
        // The text first: the engine's text of a value of another kind is
        // made by utf8, and read last.
        QString &text = stored[at] = rows.toString(column);
        if (text.isNull())
            text = QStringLiteral("");   // an empty text, told apart from Null
        const QByteArrayView part = StationNumberPart(rows.utf8(column), widths[at]);
        const bool same = sameText(text, part);
        QString &number = numbers[at];
        number = same ? text.trimmed() : QString::fromUtf8(part).trimmed();
        // A number of spaces only is no number in a list.
        if (device && !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; }))
            listed[at] = same ? number : text.trimmed();
    }

    const QVariant portValue = rows.value(0);
    const bool portWhole = portValue.typeId() == QMetaType::Int;
    if (listed[0] || listed[1])
        out.listing =
            ListedRow{portWhole ? portValue.toInt() : rows.toInt(0), *device, deviceValue, std::move(listed)};

    if (portValue.isNull()) {
        out.portNull = true;
        return out;
    }
    Port &p = out.values;
    if (deviceValue.typeId() == QMetaType::Int)
        p.device = static_cast<uint8_t>(*device);
    else
        p.device = deviceValue.isNull() ? 255 : static_cast<uint8_t>(rows.toInt(1));
    p.tenant1 = std::move(numbers[0]);
    p.tenant2 = std::move(numbers[1]);
    p.stored = std::move(stored);
    if (portWhole) {
        out.port = static_cast<int16_t>(portValue.toInt());
        out.portAsStored = portValue.toInt() == out.port;
    } else {
        out.port = static_cast<int16_t>(rows.toInt(0));
        const std::optional<qint64> storedPort = db::wholeNumberOf(portValue);
        out.portAsStored = storedPort && *storedPort == out.port;
    }
    return out;
}

StationIndex::StationIndex(db::Database &program)
{
    if (!program.tableExists(QStringLiteral("724")))
        return;
    const std::array<int, 2> widths = StationWidths(program);
    // Read once, forward only, the values taken without a QVariant in
    // between where they can be: the table has a row per port.
    db::RowReader rows(program, PortMapQuery());
    // Room for the ports of a large layout at once.
    rows_.reserve(256);
    listed_.reserve(256);
    ports_.reserve(256);
    onePerPort_ = true;
    while (rows.next()) {
        ReadRow row = readRow(rows, widths);
        if (row.listing)
            listed_.push_back(std::move(*row.listing));
        if (row.portNull) {
            onePerPort_ = false;
            continue;
        }
        // The first row of a port is the one found by its number.
        const qsizetype known = ports_.size();
        int &first = ports_[row.port];
        if (ports_.size() != known)
            first = static_cast<int>(rows_.size());
        else
            onePerPort_ = false;
        onePerPort_ = onePerPort_ && row.portAsStored;
        rows_.push_back(Row{row.port, std::move(row.values)});
    }
}

StationIndex::StationIndex(const StationIndex &other)
    : rows_(other.rows_), ports_(other.ports_), listed_(other.listed_), onePerPort_(other.onePerPort_)
{
}

std::shared_ptr<const StationIndex> StationIndex::withPortsReadAgain(db::Database &program,
                                                                     const std::vector<int16_t> &ports) const
{
    // Only where each port has one row: a row read again is then the one
    // row of its port, found by its number, and keeps its place.
    if (!onePerPort_)
        return nullptr;
    auto next = std::shared_ptr<StationIndex>(new StationIndex(*this));
    const std::array<int, 2> widths = StationWidths(program);
    for (const int16_t port : ports) {
        const auto at = ports_.constFind(port);
        if (at == ports_.constEnd())
            return nullptr;
        db::RowReader rows(program, PortMapQuery() + QStringLiteral(" WHERE port_no = ?"), {int(port)});
        if (!rows.next())
            return nullptr;
        ReadRow row = readRow(rows, widths);
        if (rows.next() || row.portNull || row.port != port || !row.portAsStored)
            return nullptr;
        next->rows_[static_cast<size_t>(*at)].values = std::move(row.values);
        // The port's listing, in its row's place in table order: the
        // listings are in the order of the rows they come from.
        std::vector<ListedRow> &listed = next->listed_;
        const auto rowOf = [&](const ListedRow &l) { return ports_.value(static_cast<int16_t>(l.port)); };
        auto place = std::lower_bound(listed.begin(), listed.end(), *at,
                                      [&](const ListedRow &l, int rowIndex) { return rowOf(l) < rowIndex; });
        if (place != listed.end() && rowOf(*place) == *at)
            place = listed.erase(place);
        if (row.listing)
            listed.insert(place, std::move(*row.listing));
    }
    return next;
}

std::vector<StationIndex::Listed> StationIndex::listed(int device, int16_t tenant) const
{
    std::vector<Listed> out;
    if (tenant != 0 && tenant != 1)
        return out;
    for (const ListedRow &r : listed_) {
        const std::optional<QString> &station = r.station[static_cast<size_t>(tenant)];
        if (r.device == device && station)
            out.push_back(Listed{r.port, *station, r.deviceValue});
    }
    return out;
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

QString StationIndexKey() { return QStringLiteral("stations of 724"); }

std::shared_ptr<const StationIndex> StationsOf(db::Database &program)
{
    return program.kept<StationIndex>(StationIndexKey(),
                                      [&program] { return std::make_shared<const StationIndex>(program); });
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
        stations_ = StationsOf(program);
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
    // A copy elsewhere keeps the changes: Save As makes one off line, of a
    // sheet that is still there.  On line the program database is the
    // tool's work file and Save As is not offered, so it is not advised.
    bool elsewhere = false;
    try {
        db::Transaction trans(program);
        // The save's changes are counted: it may start from what was kept
        // of the file and keep what it brought up to date.
        program.watchChanges();
        saver();
        trans.commit();
        return true;
    } catch (const db::DbError &e) {
        failure = app::DbErrorText(e);
        const db::ErrorCause cause = db::CauseOf(e);
        elsewhere = !app::state().OnLine && g_savesDroppingEdits == 0
                    && (cause == db::ErrorCause::ReadOnly || cause == db::ErrorCause::DiskFull);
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

ScopedSaveDropsEdits::ScopedSaveDropsEdits() { ++g_savesDroppingEdits; }
ScopedSaveDropsEdits::~ScopedSaveDropsEdits() { --g_savesDroppingEdits; }

} // namespace dravin::sheet::kit
