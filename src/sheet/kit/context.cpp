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

namespace {

// The longest stored number taken as it is stored, without the checks of a
// number stored otherwise.
constexpr qsizetype kPlainNumberLength = 255;

// Whether a stored text reads as itself whichever way the index takes it
// (trimmed, cut to its width, listed): printable ASCII without blanks, no
// longer than its width.  Station numbers stored by the tool are.  Each
// byte of such a text is one character.
bool plainNumber(QByteArrayView utf8, int width)
{
    if (utf8.size() > (width > 0 ? std::min<qsizetype>(width, kPlainNumberLength) : kPlainNumberLength))
        return false;
    return std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return c > ' ' && c < 0x7F; });
}

// The ports from 0 up to this many are found through a table by port
// rather than a hash: every layout's ports lie there.
constexpr int kPortsInTable = 4096;

} // namespace

int &StationIndex::firstRowSlot(int16_t port)
{
    if (port >= 0 && port < kPortsInTable) {
        const auto at = static_cast<size_t>(port);
        if (at >= firstRowByPort_.size())
            firstRowByPort_.resize(std::min<size_t>(std::max(at + 1, firstRowByPort_.size() * 2), kPortsInTable), -1);
        return firstRowByPort_[at];
    }
    auto it = firstRowOther_.find(port);
    if (it == firstRowOther_.end())
        it = firstRowOther_.insert(port, -1);
    return *it;
}

const QString *StationIndex::storedAs(size_t row, size_t tenant, QByteArrayView text) const
{
    if (row >= rows_.size())
        return nullptr;
    const QString &stored = rows_[row].values.stored[tenant];
    if (stored.size() != text.size())
        return nullptr;
    const QChar *chars = stored.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (chars[i].unicode() != static_cast<unsigned char>(text[i]))
            return nullptr;
    return &stored;
}

StationIndex::StationIndex(db::Database &program, const StationIndex *before)
{
    // One read of the file for the table's definition and its rows.
    const db::ReadTransaction read(&program);
    if (!program.tableExists(QStringLiteral("724")))
        return;
    const std::array<int, 2> widths = StationWidths(program);
    // Read once, forward only, each value taken from the engine as it
    // holds it: the port, the device and a station number stored as the
    // tool stores them (a whole number, a short text of printable ASCII)
    // without a conversion, any other value through the reader's values.
    db::RowReader rows(program, PortMapQuery());
    // The rows and their list take their room at once, as many as the
    // table holds: the engine counts them from its pages without reading
    // them, in the same read, which costs far less than growing the room
    // (and moving every row made so far) as the rows come.
    const auto count = static_cast<size_t>(std::max<qlonglong>(
        0, program.scalar(QStringLiteral("SELECT COUNT(*) FROM [724]")).toLongLong()));
    rows_.reserve(count);
    listed_.reserve(count);
    firstRowByPort_.reserve(std::min<size_t>(count, kPortsInTable));
    onePerPort_ = true;
    Port unported;
    while (rows.next()) {
        // The port: as find takes it (cut to 16 bits) and as the lists
        // give it (a Null port as 0), and whether it is stored as the
        // whole number find takes.
        int listedPort = 0;
        int16_t port = 0;
        bool portAsStored = false;
        bool portNull = false;
        if (const std::optional<int> whole = rows.intValue(0)) {
            listedPort = *whole;
            port = static_cast<int16_t>(*whole);
            portAsStored = *whole == port;
        } else if (!(portNull = rows.isNull(0))) {
            listedPort = rows.toInt(0);
            port = static_cast<int16_t>(listedPort);
            const std::optional<qint64> storedPort = db::wholeNumberOf(rows.value(0));
            portAsStored = storedPort && *storedPort == port;
        }
        // A row with a port is made in place at the end of the rows; one
        // without is made aside and kept only when it is listed.
        const auto rowAt = static_cast<int>(rows_.size());
        Port *made = &unported;
        if (portNull) {
            unported = Port();
        } else {
            Row &row = rows_.emplace_back();
            row.port = port;
            made = &row.values;
        }
        Port &values = *made;

        // The device as the lists by device kind take it: a whole number.
        // A device the engine holds as a whole number is taken as it is;
        // any other value as its number, if whole.
        std::optional<int> device = rows.intValue(1);
        QVariant deviceValue;
        if (device) {
            values.device = static_cast<uint8_t>(*device);
        } else {
            deviceValue = rows.value(1);
            bool numeric = false;
            const double d = deviceValue.toDouble(&numeric);
            if (!deviceValue.isNull() && numeric && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX)
                device = int(d);
            values.device = deviceValue.isNull() ? 255 : static_cast<uint8_t>(rows.toInt(1));
        }

        // Each station number as stored, as looked up (trimmed, cut to its
        // width) and whether it is listed (neither Null nor spaces only,
        // under a whole device).  A plain number is all three alike: it is
        // made a text once and looked up as stored.
        uint8_t tenants = 0;
        for (int t = 0; t < 2; ++t) {
            const int column = 2 + t;
            const auto at = static_cast<size_t>(t);
            QString &stored = values.stored[at];
            if (const std::optional<QByteArrayView> storedText = rows.storedText(column)) {
                const QByteArrayView text = *storedText;
                if (plainNumber(text, widths[at])) {
                    if (text.isEmpty()) {
                        stored = QStringLiteral("");   // an empty text, told apart from Null
                        continue;
                    }
                    // Most numbers stand as the index made before holds
                    // them: their text is shared rather than made again.
                    const QString *same = before ? before->storedAs(static_cast<size_t>(rowAt), at, text) : nullptr;
                    stored = same ? *same : QString::fromLatin1(text);
                    if (device)
                        tenants |= uint8_t(1u << t);
                    continue;
                }
            } else if (rows.isNull(column)) {
                continue;
            }
            // The text first: the engine's text of a value of another kind
            // is made by utf8, and read last.
            stored = rows.toString(column);
            if (stored.isNull())
                stored = QStringLiteral("");   // an empty text, told apart from Null
            const QByteArrayView part = StationNumberPart(rows.utf8(column), widths[at]);
            QString number = sameText(stored, part) ? stored.trimmed() : QString::fromUtf8(part).trimmed();
            if (number.isNull() != stored.isNull() || number != stored) {
                if (!values.numbers_)
                    values.numbers_ = std::make_unique<std::array<QString, 2>>();
                (*values.numbers_)[at] = std::move(number);
                values.ownNumbers_ |= uint8_t(1u << t);
            }
            // A number of spaces only is no number in a list.
            if (device && !std::all_of(stored.cbegin(), stored.cend(), [](QChar c) { return c == u' '; }))
                tenants |= uint8_t(1u << t);
        }

        if (tenants) {
            int deviceAt = -1;
            if (deviceValue.isValid()) {
                deviceAt = static_cast<int>(deviceValues_.size());
                deviceValues_.push_back(std::move(deviceValue));
            }
            const int source = portNull ? -1 - static_cast<int>(unported_.size()) : rowAt;
            listed_.push_back(ListedRow{listedPort, *device, source, deviceAt, tenants});
        }
        if (portNull) {
            onePerPort_ = false;
            if (tenants)
                unported_.push_back(std::move(unported));
            continue;
        }
        // The first row of a port is the one found by its number.
        int &first = firstRowSlot(port);
        if (first < 0)
            first = rowAt;
        else
            onePerPort_ = false;
        onePerPort_ = onePerPort_ && portAsStored;
    }
}

std::vector<StationIndex::Listed> StationIndex::listed(int device, int16_t tenant) const
{
    std::vector<Listed> out;
    if (tenant != 0 && tenant != 1)
        return out;
    const auto at = static_cast<size_t>(tenant);
    for (const ListedRow &r : listed_) {
        if (r.device != device || !(r.tenants & (1u << tenant)))
            continue;
        const Port &values = r.source >= 0 ? rows_[static_cast<size_t>(r.source)].values
                                           : unported_[static_cast<size_t>(-1 - r.source)];
        out.push_back(Listed{r.port, values.stored[at].trimmed(),
                             r.deviceValue < 0 ? QVariant(r.device) : deviceValues_[static_cast<size_t>(r.deviceValue)]});
    }
    return out;
}

const StationIndex::Port *StationIndex::find(int16_t port) const
{
    int row = -1;
    if (port >= 0 && static_cast<size_t>(port) < firstRowByPort_.size()) {
        row = firstRowByPort_[static_cast<size_t>(port)];
    } else if (port < 0 || port >= kPortsInTable) {
        const auto it = firstRowOther_.constFind(port);
        row = it == firstRowOther_.constEnd() ? -1 : *it;
    }
    return row < 0 ? nullptr : &rows_[static_cast<size_t>(row)].values;
}

QString StationIndex::stationOf(int16_t port, int16_t tenant, bool requireDevice) const
{
    const Port *p = find(port);
    if (!p || (tenant != 0 && tenant != 1))
        return {};
    if (requireDevice && p->device == 255)
        return {};
    return p->number(static_cast<size_t>(tenant));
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
            for (size_t t = 0; t < 2; ++t)
                if (const QString &number = r->values.number(t); !number.isEmpty())
                    (*byStation_)[t].insert(lowerKey(number), r->port);
        }
    }
    const QHash<QString, int16_t> &first = (*byStation_)[static_cast<size_t>(tenant)];
    const auto it = first.constFind(key);
    if (it == first.constEnd())
        return std::nullopt;
    return *it;
}

std::shared_ptr<const StationIndex> StationsOf(db::Database &program)
{
    return program.kept<StationIndex>(QStringLiteral("stations of 724"), {QStringLiteral("724")},
                                      [&program](const StationIndex *before) {
                                          return std::make_shared<const StationIndex>(program, before);
                                      });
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
    // Every fill opens them: the texts are put together without a format.
    auto open = [&](const QString &table) {
        s.SqlText = QLatin1String("SELECT * FROM ") + table + QLatin1String(" WHERE mmc_no =") + QString::number(mmc);
        return layout.openRecordset(
            QLatin1String("SELECT * FROM ") + db::Database::quoteName(table) + QLatin1String(" WHERE mmc_no = ?"), {mmc});
    };
    Try([&] { t.items = open(s.ItemTable); });
    Try([&] { t.defaults = open(s.DefaultTable); });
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
        // The save's changes are counted: until it has changed something,
        // it may take what was kept of the file.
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
