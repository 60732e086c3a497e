#include "dump/frame.h"
#include "core/declaredcolumns.h"

#include "core/language.h"
#include "core/state.h"

#include <algorithm>

namespace dravin::dump {

DumpContext::DumpContext(db::Database &program_, db::Database &layout_)
    : program(program_), layout(layout_)
{
}

const sheet::kit::StationIndex &DumpContext::stations()
{
    if (!stations_)
        stations_ = sheet::kit::StationsOf(program);
    return *stations_;
}

QString DumpContext::storedStation(int16_t port, int tenant)
{
    if (tenant != 0 && tenant != 1)
        return {};
    const PortEntry *entry = shownEntry(port);
    return entry ? entry->shown[tenant] : QString();
}

bool DumpContext::hasPortMap()
{
    if (!has724_)
        has724_ = program.tableExists(QStringLiteral("724"));
    return *has724_;
}

const DumpContext::PortEntry *DumpContext::shownEntry(int16_t port)
{
    return hasPortMap() ? portEntry(port) : nullptr;
}

const DumpContext::StoredPort *DumpContext::storedPort(StoredNumber port)
{
    const PortEntry *entry = portEntry(port);
    return entry ? &entry->stored : nullptr;
}

const DumpContext::PortEntry *DumpContext::portEntry(StoredNumber port)
{
    const std::optional<qint64> key = port.to<qint64>();
    if (!key)
        return nullptr;
    if (!storedPorts_) {
        auto ports = std::make_unique<QHash<qint64, PortEntry>>();
        auto rs = program.openRecordset(app::DeclaredSelect(program, QStringLiteral("724")));
        ports->reserve(rs->recordCount());
        // A blank station shows as none; one with text keeps its blanks.
        auto shown = [](const QVariant &value) {
            const QString text = value.toString();
            return text.trimmed().isEmpty() ? QString() : text;
        };
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant p = rs->value(0);
            if (!p.isNull() && !ports->contains(p.toLongLong())) {
                PortEntry entry;
                entry.stored = StoredPort{rs->value(1), rs->value(2), rs->value(3)};
                entry.shown[0] = shown(entry.stored.tenant1);
                entry.shown[1] = shown(entry.stored.tenant2);
                for (int t = 0; t < 2; ++t)
                    if (!entry.shown[t].isEmpty())
                        entry.prefix[t] = prefix(entry.shown[t]);
                ports->insert(p.toLongLong(), std::move(entry));
            }
        }
        storedPorts_ = std::move(ports);
    }
    const auto it = storedPorts_->constFind(*key);
    return it == storedPorts_->constEnd() ? nullptr : &*it;
}

const QString &DumpContext::prefix(const QString &station)
{
    // The same text as the row's station (not only equal to it).
    if (!station.isEmpty() && station.constData() == rowStation_.constData() && station.size() == rowStation_.size())
        return rowPrefix_;
    auto it = prefixes_.constFind(station);
    if (it == prefixes_.constEnd())
        it = prefixes_.insert(station, bracketed(station, 4) + QLatin1Char(' '));
    return *it;
}

Frame::Frame(DumpContext &ctx_, db::Recordset &rows_, int16_t mmc_, QString &out)
    : ctx(ctx_), rows(rows_), mmc(mmc_), out_(out),
      lines_([this](const QString &text) {
          out_ += text;
          out_ += QStringLiteral("\r\n");
      })
{
    if (rows.recordCount() > 0)
        rows.moveFirst();
}

Frame::~Frame() = default;

// A program without texts of its own shows empty labels and items.
db::Recordset *Frame::items()
{
    if (!itemsRead_) {
        itemsRead_ = true;
        try {
            items_ = ctx.layout.openRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(app::state().ItemTable)),
                {mmc});
        } catch (const db::DbError &) {
        }
    }
    return items_.get();
}

db::Recordset *Frame::labels()
{
    if (!labelsRead_) {
        labelsRead_ = true;
        try {
            labels_ = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {mmc});
        } catch (const db::DbError &) {
        }
    }
    return labels_.get();
}

QString Frame::label(StoredNumber id)
{
    return labelCache_.get(id, [this](int16_t n) {
        db::Recordset *texts = labels();
        return texts ? app::GetHeaderLabel(*texts, n) : QString();
    });
}

QString Frame::item(StoredNumber id)
{
    return itemCache_.get(id, [this](int16_t n) {
        db::Recordset *texts = items();
        return texts ? app::GetItemText(*texts, n) : QString();
    });
}

QString Frame::lang(StoredNumber id)
{
    return langCache_.get(id, [](int16_t n) { return app::GetLangText(n); });
}

QString Frame::code(const QVariant &value, int offset, int defaultCode)
{
    return item((IsUnset(value) ? StoredNumber(defaultCode) : StoredNumber(value)) + offset);
}

QString Frame::station(int16_t port, int tenant) const
{
    return ctx.stations().stationOf(port, static_cast<int16_t>(tenant));
}

QString Frame::storedStation(int16_t port, int tenant) const
{
    return ctx.storedStation(port, tenant);
}

QString Frame::portField(const QVariant &value, int tenant) const
{
    const std::optional<int16_t> port = PortOf(value);
    return port ? station(*port, tenant) : QString();
}

QString Frame::stationOf(StoredNumber port, int tenant) const
{
    const std::optional<int16_t> p = PortOf(port);
    return p ? station(*p, tenant) : QString();
}

void Frame::eachStationRow(const std::function<void(const QString &)> &row)
{
    if (ctx.hasPortMap())
        eachStationRow(rows, row);
}

void Frame::eachStationRow(db::Recordset &over, const std::function<void(const QString &)> &row)
{
    const int count = over.recordCount();
    for (int i = 0; i < count; ++i) {
        over.moveTo(i);
        const std::optional<int16_t> port = PortOf(over.value(0));
        const DumpContext::PortEntry *entry = port ? ctx.portEntry(*port) : nullptr;
        if (!entry || entry->shown[0].isEmpty())
            continue;
        ctx.rowStation_ = entry->shown[0];
        ctx.rowPrefix_ = entry->prefix[0];
        row(entry->shown[0]);
    }
    ctx.rowStation_.clear();
    ctx.rowPrefix_.clear();
}

std::map<int16_t, QVector<int>> Frame::rowsByPort()
{
    std::map<int16_t, QVector<int>> ports;
    const int count = rows.recordCount();
    for (int i = 0; i < count; ++i) {
        rows.moveTo(i);
        // A number no port can be has no station: it is left out.
        if (const std::optional<int16_t> port = PortOf(rows.value(0)))
            ports[*port].append(i);
    }
    return ports;
}

QVector<int> Frame::sortedBy(QVector<int> positions, const QString &field)
{
    const int column = rows.fieldIndex(field);
    if (column < 0)
        return positions;
    auto key = [&](int pos) {
        rows.moveTo(pos);
        return StoredNumber(rows.value(column));
    };
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return key(a) < key(b); });
    return positions;
}

bool Frame::findRow(const QString &field, StoredNumber value, const QVector<int> &positions)
{
    return findRow({{field, value}}, positions);
}

bool Frame::findRow(const QVector<std::pair<QString, StoredNumber>> &match, const QVector<int> &positions)
{
    QVector<int> columns;
    for (const auto &m : match) {
        const int c = rows.fieldIndex(m.first);
        if (c < 0)
            return false;
        columns.append(c);
    }
    auto matches = [&](int pos) {
        rows.moveTo(pos);
        for (int k = 0; k < match.size(); ++k) {
            const QVariant v = rows.value(columns[k]);
            if (v.isNull() || StoredNumber(v) != match[k].second)
                return false;
        }
        return true;
    };
    if (positions.isEmpty()) {
        for (int i = 0; i < rows.recordCount(); ++i)
            if (matches(i))
                return true;
    } else {
        for (int pos : positions)
            if (matches(pos))
                return true;
    }
    return false;
}

void Frame::line(const QString &text)
{
    lines_.writeLine(text);
}

void Frame::text(const QString &text)
{
    out_ += text;
}

void Frame::entry(const QString &e, int perLine)
{
    if (!listStarted_) {
        lines_.begin(perLine);
        listStarted_ = true;
    }
    lines_.addEntry(e);
}

void Frame::endEntries()
{
    lines_.writeRestIfNotBlank();
}

bool SmallSystem()
{
    const int kind = app::state().SystemKind;
    return kind == 17 || kind == 18;
}

bool ItemApplies(const db::Recordset &items)
{
    const app::State &s = app::state();
    const QString country = Trimmed(items.value(3));
    const QString system = Trimmed(items.value(4));
    const int cpos = s.CountryCode;
    const int spos = s.SystemKind - 1;
    return cpos >= 0 && cpos < country.size() && country[cpos] == u'1' && spos >= 0 && spos < system.size()
           && system[spos] == u'1';
}

const QVector<QString> &Frame::pairedCodeHeads()
{
    if (!pairedHeads_) {
        QVector<QString> heads(rows.fieldCount());
        for (int m = 1; m < heads.size(); ++m) {
            const QString first = label(2 * m + 2);
            if (!first.isEmpty())
                heads[m] = padLeft(first + QStringLiteral("_") + label(2 * m + 3), 20) + QStringLiteral(" : ");
        }
        pairedHeads_ = std::move(heads);
    }
    return *pairedHeads_;
}

void WritePairedCodes(Frame &f)
{
    QString buffer;
    const QVector<QString> &heads = f.pairedCodeHeads();
    const int last = f.rows.fieldCount() - 1;
    for (int m = 1; m <= last; ++m) {
        if (heads[m].isEmpty())
            continue;
        const QString item = heads[m] + f.code(f.at(m));
        if (m % 2 == 1) {
            // An entry still pending is written before its line is reused.
            if (!buffer.isEmpty())
                f.line(buffer);
            buffer = Blanks(7) + item;
        } else {
            f.line(padLeft(buffer, 40) + item);
            buffer.clear();
        }
    }
    if (!buffer.isEmpty())
        f.line(buffer);
}

} // namespace dravin::dump
