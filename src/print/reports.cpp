#include "print/reports.h"

#include "core/language.h"
#include "core/linebuilder.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/db/database.h"
#include "platform/preview/document.h"
#include "programs/keyvalue.h"

#include <QFile>
#include <QHash>
#include <QVector>

#include <functional>

#include <optional>
#include <stdexcept>

namespace dravin::print {

namespace {

constexpr int16_t kTextNoData = 2247;
constexpr int16_t kTextTenant = 8000;
constexpr int16_t kTextMember = 8004;
constexpr int16_t kTextDestination = 8177;
constexpr int16_t kTextTrunkName = 8517;
constexpr int16_t kTextTrunkText = 8518;
constexpr int16_t kTextNone = 10000;
constexpr int16_t kTextSpecial = 10001;

const QString kBlank6(6, u' ');
const QString kBlank7(7, u' ');

// The rows of one query, held so that bodies can look rows up by key.  A
// field position the table does not have is a missing column of an older
// file: reading it fails as the database layer's own reads do.
struct Rows {
    QVector<QVariantList> rows;
    QStringList names;
    int width = 0;

    int size() const { return rows.size(); }
    bool empty() const { return rows.isEmpty(); }
    QVariant at(int row, int field) const
    {
        if (field < 0 || field >= width)
            throw db::DbError(3265, QStringLiteral("Item not found in this collection (field %1).").arg(field));
        return rows[row][field];
    }
    // The position of a named column.
    int column(const QString &name) const
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw db::DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(name));
    }
};

Rows Query(db::Database &dbase, const QString &sql, const QVariantList &params = {})
{
    auto rs = dbase.openRecordset(sql, params);
    Rows out;
    out.width = rs->fieldCount();
    out.names = rs->fieldNames();
    for (; !rs->eof(); rs->moveNext()) {
        QVariantList row;
        row.reserve(out.width);
        for (int i = 0; i < out.width; ++i)
            row << rs->value(i);
        out.rows << row;
    }
    return out;
}

bool NullOr255(const QVariant &v) { return v.isNull() || StoredNumber(v) == 255; }
bool NullOrNone(const QVariant &v) { return v.isNull() || StoredNumber(v) == -32768; }
bool Blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
QString Trimmed(const QVariant &v) { return Blank(v) ? QString() : v.toString().trimmed(); }
QString TwoDigits(StoredNumber n) { return n < 10 ? QStringLiteral("0") + n.text() : n.text(); }
bool KindIn(int16_t kind, int from, int to) { return kind >= from && kind <= to; }

// The first pseudo-port of the station groups and of the second range.
int GroupBase(int16_t kind) { return programs::KeyGroupBase(kind); }
int GroupBase2(int16_t kind) { return programs::KeySecondBase(kind); }

// One row of the port and device map.
struct PortRow {
    QVariant device;
    QVariant tenant[2];
};

// Everything a report body works with: the sources, the frame's lookups
// (port map, item texts, header texts of the program) and the line builder
// writing paragraphs.
class Report {
public:
    Report(const ReportSources &src, preview::PreviewDocument &doc, int16_t program)
        : src(src), program(program), out([&doc](const QString &line) { doc.paragraph(line); })
    {
    }

    const ReportSources &src;
    const int16_t program;
    LineBuilder out;
    QHash<qint64, PortRow> ports;   // by the port as stored
    std::unique_ptr<db::Recordset> items;
    std::unique_ptr<db::Recordset> texts;
    Rows table;

    int16_t kind() const { return src.systemKind; }
    QString lang(int16_t id) const { return src.langText ? src.langText(id) : QString(); }
    // The item text of a code; none for a number no text id can be.
    QString itemText(StoredNumber code)
    {
        const std::optional<int16_t> id = code.to<int16_t>();
        return id ? app::GetItemText(*items, *id) : QString();
    }
    QString caption(int id) { return app::GetHeaderLabel(*texts, static_cast<int16_t>(id)); }

    void openFrame()
    {
        const Rows map = Query(src.program, QStringLiteral("SELECT * FROM 724"));
        for (int r = 0; r < map.size(); ++r) {
            const QVariant port = map.at(r, 0);
            if (port.isNull() || ports.contains(port.toLongLong()))
                continue;   // the first row of a port is the one a search finds
            ports.insert(port.toLongLong(), PortRow{map.at(r, 1), {map.at(r, 2), map.at(r, 3)}});
        }
        items = src.layout.openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(src.itemTable)), {program});
        texts = src.layout.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {program});
    }

    // The station number of a port in tenant index t as stored; nothing when
    // the port has no row in the map, or the number is Null or blank.
    std::optional<QString> station(const QVariant &port, int t = 0) const
    {
        if (port.isNull())
            return std::nullopt;
        return stationAt(StoredNumber(port), t);
    }
    // The same for a computed port number.
    std::optional<QString> stationAt(StoredNumber port, int t = 0) const
    {
        const std::optional<qint64> key = port.to<qint64>();
        const auto it = key ? ports.constFind(*key) : ports.constEnd();
        if (it == ports.constEnd() || Blank(it->tenant[t]))
            return std::nullopt;
        return it->tenant[t].toString();
    }
    // "(" & station right-aligned in 4 & ") ".
    static QString stationEntry(const QString &st) { return u'(' + padRight(st, 4) + QStringLiteral(") "); }
    QString tenantHeading(int t, const QString &tail = QString()) const
    {
        return u'(' + lang(kTextTenant) + QString::number(t + 1) + tail;
    }

    // Runs the program's report body; false when the program has none.
    bool body();

private:
    // For tenant 0, then 1: the tenant's rows of `table` in `order`.  A
    // tenant without rows gets one line, its heading ("(" & text 8000 &
    // number & `tail`) followed by text 2247; otherwise `each` runs with the
    // rows and the heading, which it writes itself.
    void forEachTenant(const QString &table, const char *order, const QString &tail,
                       const std::function<void(int t, const Rows &rows, const QString &heading)> &each);

    void extensionList();
    void extensionDetails();
    void keyProgramming();
    void trunkList();
    void did714();
    void did7141();
    void pickupGroups();
    void stationGroups(bool small);
    void internalZones();
    void externalZones();
    void holidays();
    void speedDial();
    void authorisationCodes();
    void accountCodes();
    void clipTranslation();

    QString memberOfZone(const Rows &zones, int row, int m, int t, bool twoDigits);
    QString destination714(const QVariant &type, const QVariant &value);
};

void Report::forEachTenant(const QString &table, const char *order, const QString &tail,
                           const std::function<void(int t, const Rows &rows, const QString &heading)> &each)
{
    for (int t = 0; t < 2; ++t) {
        const Rows rows = Query(src.program,
                                QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ? ORDER BY %2").arg(table, QLatin1String(order)),
                                {t});
        const QString heading = tenantHeading(t, tail);
        if (rows.empty())
            out.writeLine(heading + lang(kTextNoData));
        else
            each(t, rows, heading);
    }
}

bool Report::body()
{
    switch (program) {
    case 104: extensionList(); break;
    case 100: extensionDetails(); break;
    case 722: keyProgramming(); break;
    case 404: trunkList(); break;
    case 714: did714(); break;
    case 7141: did7141(); break;
    case 302: pickupGroups(); break;
    case 601: stationGroups(false); break;
    case 6011: stationGroups(true); break;
    case 604: internalZones(); break;
    case 605: externalZones(); break;
    case 512: holidays(); break;
    case 606: speedDial(); break;
    case 707: authorisationCodes(); break;
    case 708: accountCodes(); break;
    case 728: clipTranslation(); break;
    default: return false;
    }
    return true;
}

// ---- Extension reports ----------------------------------------------------

void Report::extensionList()
{
    out.begin(4);
    for (int r = 0; r < table.size(); ++r) {
        const auto st = station(table.at(r, 0));
        if (!st)
            continue;
        out.addEntry(stationEntry(*st) + padLeft(Trimmed(table.at(r, 1)), 15));
    }
    out.writeRestIfNotBlank();
}

void Report::extensionDetails()
{
    const Rows t100 = Query(src.program, QStringLiteral("SELECT * FROM 100 ORDER BY port_no"));
    const Rows t301 = Query(src.program, QStringLiteral("SELECT * FROM 301 ORDER BY port_no"));
    if (t100.empty() && t301.empty()) {
        out.writeLine(lang(kTextNoData));
        return;
    }
    auto index = [](const Rows &rows) {
        QHash<qint64, int> at;
        for (int r = 0; r < rows.size(); ++r)
            if (!rows.at(r, 0).isNull() && !at.contains(rows.at(r, 0).toLongLong()))
                at.insert(rows.at(r, 0).toLongLong(), r);
        return at;
    };
    const QHash<qint64, int> at100 = index(t100), at301 = index(t301);
    const Rows &list = t100.empty() ? t301 : t100;
    const QString label = caption(2);
    for (int r = 0; r < list.size(); ++r) {
        const QVariant port = list.at(r, 0);
        const auto st = station(port);
        if (!st)
            continue;
        QString line = stationEntry(*st) + label + QStringLiteral(" : ");
        StoredNumber code = 0;
        if (const auto it = at100.constFind(port.toLongLong()); it != at100.constEnd() && !NullOr255(t100.at(*it, 1)))
            code = StoredNumber(t100.at(*it, 1));
        line += padLeft(itemText(code), 17);
        const auto row301 = at301.constFind(port.toLongLong());
        for (int i = 1; i <= 6; ++i) {
            QString entry = QStringLiteral("RP") + QString::number(i) + u':';
            if (row301 == at301.constEnd() || NullOr255(t301.at(*row301, i)))
                entry += QStringLiteral("01");
            else
                entry += TwoDigits(StoredNumber(t301.at(*row301, i)) + 1);
            line += padLeft(entry, 9);
        }
        out.writeLine(line);
    }
}

void Report::keyProgramming()
{
    const Rows names = Query(src.layout, QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223"));
    const int cCountry = names.column(QStringLiteral("country"));
    const int cSystem = names.column(QStringLiteral("System"));
    const int cVersion = names.column(QStringLiteral("Version"));
    // The feature name of a code: the last applicable row of that id.
    auto featureName = [&](StoredNumber code) {
        QString name;
        for (int r = 0; r < names.size(); ++r)
            if (!names.at(r, 1).isNull() && StoredNumber(names.at(r, 1)) == code &&
                app::IsValidForSystem(names.at(r, cCountry).toString().trimmed(),
                                      names.at(r, cSystem).toString().trimmed(),
                                      names.at(r, cVersion).toString().trimmed()))
                name = names.at(r, 2).toString().trimmed();
        return name;
    };

    const Rows keys = Query(src.program, QStringLiteral("SELECT * FROM 722 ORDER BY port_no,key_no"));
    QVector<qint64> portList;
    for (int r = 0; r < keys.size(); ++r) {
        const qint64 port = keys.at(r, 0).toLongLong();
        if (portList.isEmpty() || portList.last() != port)
            portList << port;
    }
    const programs::KeyValueSources values{src.layout, src.program, src.systemKind};
    for (const qint64 port : portList) {
        const auto it = ports.constFind(port);
        if (it == ports.constEnd() || NullOr255(it->device))
            continue;
        const auto st = stationAt(port);
        if (!st)
            continue;
        out.writeLine(stationEntry(*st));
        out.begin(3, QStringLiteral(" "));
        const Rows own = Query(src.program, QStringLiteral("SELECT * FROM 722 WHERE port_no = ? ORDER BY key_no"), {port});
        for (int r = 0; r < own.size(); ++r) {
            const QVariant code = own.at(r, 2);
            if (NullOr255(code))
                continue;
            const StoredNumber key(own.at(r, 1));
            QString entry = (key < 9 ? QStringLiteral("0") + (key + 1).text() : (key + 1).text()) + u'(';
            entry += padLeft(featureName(StoredNumber(code)), 11);
            QString value;
            const std::optional<uint8_t> feature = StoredNumber(code).to<uint8_t>();
            const std::optional<int16_t> held = StoredNumber(own.at(r, 3)).to<int16_t>();
            if (!NullOrNone(own.at(r, 3))) {
                // A value the key sheet could not show either (a port without
                // a station number, a number no field of the sheet holds) is
                // left blank rather than ending the report.
                try {
                    if (feature && held)
                        value = programs::KeyValueToText(values, *feature, *held);
                } catch (const db::DbError &) {
                    throw;
                } catch (const std::exception &) {
                    value.clear();
                }
            }
            entry += padLeft(value, 7) + u')' + QString(5, u' ');
            out.addEntry(entry);
        }
        // The rest is written even when it is only the opening blank.
        out.writePending();
    }
}

// ---- Trunk reports ----------------------------------------------------------

void Report::trunkList()
{
    const Rows t404 = Query(src.program, QStringLiteral("SELECT * FROM 404 ORDER BY port_no"));
    const Rows t405 = Query(src.program, QStringLiteral("SELECT * FROM 405 ORDER BY port_no"));
    if (t404.empty() && t405.empty()) {
        out.writeLine(lang(kTextNoData));
        return;
    }
    auto textOf = [](const Rows &rows, StoredNumber port) {
        for (int r = 0; r < rows.size(); ++r)
            if (!rows.at(r, 0).isNull() && StoredNumber(rows.at(r, 0)) == port)
                return Trimmed(rows.at(r, 1));
        return QString();
    };
    const Rows &list = t404.empty() ? t405 : t404;
    for (int r = 0; r < list.size(); ++r) {
        const QVariant port = list.at(r, 0);
        const auto st = station(port);
        if (!st)
            continue;
        out.writeLine(stationEntry(*st) + lang(kTextTrunkName) + QStringLiteral(" : ") +
                      padLeft(textOf(t404, StoredNumber(port)), 20) + lang(kTextTrunkText) + QStringLiteral(" : ") +
                      textOf(t405, StoredNumber(port)));
    }
}

QString Report::destination714(const QVariant &type, const QVariant &value)
{
    const StoredNumber k = type.isNull() ? StoredNumber(0) : StoredNumber(type);
    if (k == 0 || k == 255)
        return lang(kTextNone);
    if (k == 4)
        return QStringLiteral("B");
    if (value.isNull())
        return lang(kTextNone);
    StoredNumber port(value);
    if (k == 2 || k == 3) {
        // A system kind without pseudo-ports has no port to show.
        const int base = k == 2 ? GroupBase(kind()) : GroupBase2(kind());
        if (base < 0)
            return lang(kTextNone);
        port = port + base;
    }
    const auto st = stationAt(port);
    return st ? st->trimmed() : lang(kTextNone);
}

void Report::did714()
{
    forEachTenant(QStringLiteral("714"), "entry_no", QStringLiteral(")"), [&](int, const Rows &rows, const QString &heading) {
        out.writeLine(heading);
        for (int r = 0; r < rows.size(); ++r) {
            if (NullOrNone(rows.at(r, 0)))
                continue;
            out.writeLine(u'(' + padLeft(NumberText(rows.at(r, 0), 1), 3) + QStringLiteral(") ") +
                          padLeft(caption(1) + QStringLiteral(" : ") + Trimmed(rows.at(r, 3)), 37) + caption(14) +
                          QStringLiteral(" : ") + Trimmed(rows.at(r, 18)));

            const QVariant count = rows.at(r, 2);
            const QVariant dest = rows.at(r, 4);
            QString destText;
            if (NullOrNone(dest))
                destText = lang(kTextNone);
            else if (StoredNumber(dest) == 2000)
                destText = lang(kTextSpecial);
            else if (const auto st = station(dest))
                destText = st->trimmed();
            else
                destText = lang(kTextNone);
            const QVariant item = rows.at(r, 17);
            const QVariant last = rows.at(r, 19);
            out.writeLine(kBlank6 +
                          padLeft(caption(17) + QStringLiteral(": ") + (NullOr255(count) ? QString() : count.toString()), 17) +
                          padLeft(caption(16) + QStringLiteral(": ") + destText, 17) +
                          padLeft(caption(15) + QStringLiteral(": ") + itemText(NullOr255(item) ? 19 : StoredNumber(item) + 19), 17) +
                          caption(18) + QStringLiteral(": ") + (NullOr255(last) ? QString() : last.toString()));

            QString line = kBlank6;
            for (int j = 1; j <= 6; ++j) {
                line += lang(kTextDestination) + QString::number(j) + u'(' +
                        padLeft(destination714(rows.at(r, 10 + j), rows.at(r, 4 + j)), 4) + u')' + kBlank6;
                if (j == 3 || j == 6) {
                    out.writeLine(line);
                    line = kBlank6;
                }
            }
        }
    });
}

void Report::did7141()
{
    auto destination = [this](const QVariant &v) {
        if (NullOrNone(v))
            return QString();
        if (StoredNumber(v) == 137)
            return QStringLiteral("B");
        return station(v).value_or(QString());
    };
    forEachTenant(QStringLiteral("7141"), "entry_no", QStringLiteral(") "), [&](int, const Rows &rows, const QString &heading) {
        out.writeLine(heading);
        for (int r = 0; r < rows.size(); ++r) {
            if (NullOrNone(rows.at(r, 0)))
                continue;
            out.writeLine(u'(' + padRight(NumberText(rows.at(r, 0), 1), 3) + QStringLiteral(") ") +
                          padLeft(caption(1) + QStringLiteral(": ") + Trimmed(rows.at(r, 3)), 37) + caption(4) +
                          QStringLiteral(": ") + Trimmed(rows.at(r, 7)));
            const QVariant count = rows.at(r, 2);
            const QVariant item = rows.at(r, 6);
            out.writeLine(kBlank6 + padLeft(caption(2) + QStringLiteral(": ") + destination(rows.at(r, 4)), 15) +
                          padLeft(caption(3) + QStringLiteral(": ") + destination(rows.at(r, 5)), 15) +
                          padLeft(caption(6) + QStringLiteral(": ") + (NullOr255(count) ? QString() : count.toString()), 15) +
                          padLeft(caption(5) + QStringLiteral(": ") + itemText(NullOr255(item) ? 0 : StoredNumber(item)), 15));
        }
    });
}

// ---- Group reports ------------------------------------------------------------

void Report::pickupGroups()
{
    out.begin(6);
    for (int r = 0; r < table.size(); ++r) {
        const auto st = station(table.at(r, 0));
        if (!st)
            continue;
        const QVariant g = table.at(r, 1);
        out.addEntry(stationEntry(*st) + padLeft(NullOrNone(g) ? lang(kTextNone) : NumberText(g, 1), 7));
    }
    out.writeRest();
}

void Report::stationGroups(bool small)
{
    const QString name = small ? QStringLiteral("6011") : QStringLiteral("601");
    int places = 16;
    if (!small) {
        if (KindIn(kind(), 1, 4) || KindIn(kind(), 9, 16) || KindIn(kind(), 30, 33))
            places = 32;
        else if (KindIn(kind(), 5, 8) || KindIn(kind(), 34, 37))
            places = 48;
    } else {
        places = 8;
    }
    const int base = small ? 32 : GroupBase(kind());
    const int nameField = small ? 15 : 55;
    const QString label8004 = kBlank7 + padLeft(lang(kTextMember), 11) + QStringLiteral(": ");
    auto label = [this](int k) { return padLeft(caption(k), 11); };

    forEachTenant(name, "grp_no", QStringLiteral(")"), [&](int t, const Rows &groups, const QString &heading) {
        out.writeLine(heading);
        for (int r = 0; r < groups.size(); ++r) {
            // A system kind without station groups has no own port to find.
            if (base < 0 || groups.at(r, 1).isNull())
                continue;
            const auto own = stationAt(StoredNumber(groups.at(r, 1)) + base, t);
            if (!own)
                continue;
            auto valueOr = [&](int field, const QString &unset) {
                const QVariant v = groups.at(r, field);
                return NullOr255(v) ? unset : v.toString();
            };
            auto itemOf = [&](int field, int offset) {
                const QVariant v = groups.at(r, field);
                return itemText(NullOr255(v) ? offset : StoredNumber(v) + offset);
            };
            QString valueE = lang(kTextNone);
            if (!NullOrNone(groups.at(r, 6)))
                if (const auto st = station(groups.at(r, 6), t))
                    valueE = st->trimmed();

            out.writeLine(u'(' + padLeft(own->trimmed(), 4) + QStringLiteral(") ") + label(2) + QStringLiteral(": ") +
                          Trimmed(groups.at(r, nameField)));
            out.writeLine(kBlank7 + label(3) + QStringLiteral(": ") + padLeft(itemOf(2, 0), 22) + padLeft(caption(5), 15) +
                          QStringLiteral(": ") + valueOr(4, QStringLiteral("0")));
            out.writeLine(kBlank7 + label(4) + QStringLiteral(": ") + padLeft(itemOf(3, 10), 22) + padLeft(caption(6), 15) +
                          QStringLiteral(": ") + valueOr(5, QStringLiteral("35")));
            if (small) {
                out.writeLine(kBlank7 + label(7) + QStringLiteral(": ") + padLeft(valueE, 22));
            } else {
                out.writeLine(kBlank7 + label(7) + QStringLiteral(": ") + padLeft(valueE, 22) + padLeft(caption(8), 15) +
                              QStringLiteral(": ") + valueOr(56, QStringLiteral("0")));
                out.writeLine(kBlank7 + label(9) + QStringLiteral(": ") + padLeft(itemOf(57, 20), 22) +
                              padLeft(caption(10), 15) + QStringLiteral(": ") + itemOf(58, 20));
            }

            out.begin(5, QString(20, u' '), label8004);
            for (int k = 1; k <= places; ++k) {
                const QVariant member = groups.at(r, 6 + k);
                QString x = lang(kTextNone);
                if (!NullOrNone(member))
                    if (const auto st = station(member, t))
                        x = padLeft(st->trimmed(), 4);
                out.addEntry(padLeft((small ? QString::number(k) : TwoDigits(k)) + u'(' + x + u')', 11));
            }
            out.writePending();
        }
    });
}

// ---- Page zone reports ----------------------------------------------------------

QString Report::memberOfZone(const Rows &zones, int row, int m, int t, bool twoDigits)
{
    const QString label = twoDigits ? TwoDigits(m) : QString::number(m);
    const QVariant v = zones.at(row, m + 1);
    QString x = lang(kTextNone);
    if (!NullOrNone(v))
        if (const auto st = station(v, t))
            x = padLeft(st->trimmed(), 4);
    return padLeft(label + u'(' + x + u')', 11);
}

namespace {

int FindZone(const Rows &zones, int t, int z)
{
    for (int r = 0; r < zones.size(); ++r)
        if (!zones.at(r, 0).isNull() && !zones.at(r, 1).isNull() && StoredNumber(zones.at(r, 0)) == t &&
            StoredNumber(zones.at(r, 1)) == z)
            return r;
    return -1;
}

} // namespace

void Report::internalZones()
{
    const bool small = kind() == 17 || kind() == 18;
    const bool middle = KindIn(kind(), 19, 29);
    const int n = small ? 4 : middle ? 12 : 99;
    const QString first = lang(kTextMember) + QStringLiteral(" : ");
    for (int t = 0; t < 2; ++t) {
        for (int z = 0; z <= 4; ++z) {
            const int r = FindZone(table, t, z);
            const QString part = z < 4 ? QStringLiteral(" : ") + QString::number(z + 1)
                                       : (small || middle ? QStringLiteral(" : *") : QStringLiteral(" : 0"));
            out.writeLine(tenantHeading(t, QStringLiteral(") ")) + caption(1) + part);
            if (r < 0) {
                out.writeLine(lang(kTextNoData));
                continue;
            }
            out.begin(6, QString(9, u' '), first);
            for (int m = 1; m <= n; ++m)
                out.addEntry(memberOfZone(table, r, m, t, true));
            out.writePending();
        }
    }
}

void Report::externalZones()
{
    const bool oneZone = KindIn(kind(), 17, 29);
    const QString first = lang(kTextMember) + QStringLiteral(" : ");
    for (int t = 0; t < 2; ++t) {
        const int lastZone = oneZone ? 5 : 8;
        for (int z = 5; z <= lastZone; ++z) {
            const int r = FindZone(table, t, z);
            out.writeLine(tenantHeading(t, QStringLiteral(") ")) + caption(1) + QStringLiteral(" : ") + QString::number(z));
            if (r < 0) {
                out.writeLine(lang(kTextNoData));
                continue;
            }
            if (oneZone) {
                out.writeLine(first + memberOfZone(table, r, 1, t, false) + memberOfZone(table, r, 2, t, false));
                continue;
            }
            out.begin(4, QString(9, u' '), first);
            for (int m = 1; m <= 8; ++m)
                out.addEntry(memberOfZone(table, r, m, t, false));
            out.writePending();
        }
    }
}

// ---- Table reports -----------------------------------------------------------------

void Report::holidays()
{
    const int n = KindIn(kind(), 5, 8) || KindIn(kind(), 34, 37) ? 60 : 20;
    forEachTenant(QStringLiteral("512"), "entry_no", QStringLiteral(") "), [&](int, const Rows &rows, const QString &heading) {
        QString line = heading;
        auto find = [&](int entry) {
            for (int r = 0; r < rows.size(); ++r)
                if (!rows.at(r, 1).isNull() && StoredNumber(rows.at(r, 1)) == entry)
                    return r;
            return -1;
        };
        if (kind() != 17 && kind() != 18) {
            line += caption(301) + QStringLiteral(" : ");
            const int special = find(200);
            if (special < 0) {
                line += lang(kTextNone);
            } else {
                // A tenant without dates stores 255 (or nothing): its sheet
                // shows 1 for the selector, and so does the report.
                const QVariant v = rows.at(special, 2);
                line += NullOr255(v) ? QStringLiteral("1") : NumberText(v, 1);
            }
        }
        out.writeLine(line);
        out.begin(7);
        for (int k = 1; k <= n; ++k) {
            QString entry = TwoDigits(k) + QStringLiteral(": ");
            const int r = find(k - 1);
            if (r >= 0 && !NullOr255(rows.at(r, 2)) && !NullOr255(rows.at(r, 3)))
                entry += TwoDigits(StoredNumber(rows.at(r, 2))) + u'-' + TwoDigits(StoredNumber(rows.at(r, 3)));
            out.addEntry(padLeft(entry, 12));
        }
        out.writeRest();
    });
}

void Report::speedDial()
{
    // The selector row where the 606 sheet keeps it: 9999 on kinds 30 to 38.
    const int selector = KindIn(kind(), 30, 38) ? 9999 : 999;
    int sel = -1;
    for (int r = 0; r < table.size() && sel < 0; ++r)
        if (!table.at(r, 0).isNull() && StoredNumber(table.at(r, 0)) == selector)
            sel = r;
    const QString head = caption(301);
    if (sel < 0 || NullOr255(table.at(sel, 1)))
        out.writeLine(head + QStringLiteral(" = 200"));
    else
        out.writeLine(head + QStringLiteral(" = ") + (StoredNumber(table.at(sel, 1)) * 10).text());

    out.begin(6);
    for (int r = 0; r < table.size(); ++r) {
        const QVariant port = table.at(r, 0);
        if (!port.isNull() && StoredNumber(port) == selector)
            continue;
        const auto st = station(port);
        if (!st)
            continue;
        const QVariant v = table.at(r, 1);
        out.addEntry(stationEntry(*st) + padLeft(NullOr255(v) ? QStringLiteral("10") : (StoredNumber(v) * 10).text(), 5));
    }
    out.writeRest();
}

void Report::authorisationCodes()
{
    forEachTenant(QStringLiteral("707"), "entry_no", QStringLiteral(") "), [&](int, const Rows &rows, const QString &heading) {
        out.writeLine(heading);
        for (int r = 0; r < rows.size(); ++r) {
            if (NullOrNone(rows.at(r, 0)))
                continue;
            const QVariant cls = rows.at(r, 3);
            out.writeLine(u'(' + padLeft(NumberText(rows.at(r, 0), 1), 3) + QStringLiteral(") ") + caption(1) +
                          QStringLiteral(" : ") + padLeft(Trimmed(rows.at(r, 2)), 15) + caption(2) + QStringLiteral(" : ") +
                          (NullOr255(cls) ? QStringLiteral("1") : NumberText(cls, 1)));
        }
    });
}

void Report::accountCodes()
{
    forEachTenant(QStringLiteral("708"), "entry_no", QStringLiteral(") "), [&](int, const Rows &rows, const QString &heading) {
        out.writeLine(heading);
        out.begin(4);
        for (int r = 0; r < rows.size(); ++r) {
            if (NullOrNone(rows.at(r, 0)) || Blank(rows.at(r, 2)))
                continue;
            out.addEntry(u'(' + padLeft(NumberText(rows.at(r, 0), 1), 3) + QStringLiteral(") ") +
                         padLeft(Trimmed(rows.at(r, 2)), 17));
        }
        out.writeRest();
    });
}

void Report::clipTranslation()
{
    const Rows rows = Query(src.program, QStringLiteral("SELECT * FROM 728 ORDER BY entry_no"));
    for (int r = 0; r < rows.size(); ++r) {
        if (NullOrNone(rows.at(r, 0)) || Blank(rows.at(r, 1)))
            continue;
        out.writeLine(u'(' + padLeft(rows.at(r, 0).toString(), 4) + QStringLiteral(") ") +
                      padLeft(caption(1) + QStringLiteral(": ") + Trimmed(rows.at(r, 1)), 32) + caption(2) +
                      QStringLiteral(": ") + Trimmed(rows.at(r, 2)));
    }
}

} // namespace

ReportSources CurrentReportSources()
{
    app::State &s = app::state();
    if (!s.ProgramDb || !s.SheetInfoDb)
        throw std::runtime_error("no database open");
    return ReportSources{*s.ProgramDb, *s.SheetInfoDb, s.SystemKind, s.ItemTable,
                         [](int16_t id) { return app::GetLangText(id); }};
}

QString ReportTitle(const ReportSources &src, uint8_t group, uint8_t report)
{
    auto lang = [&](int id) { return src.langText ? src.langText(static_cast<int16_t>(id)) : QString(); };
    return lang(500 + group) + QStringLiteral(" -> ") + lang(504 + report);
}

QString ReportForEachMMC(preview::PreviewDocument &doc, const ReportSources &src, int16_t program, uint8_t group,
                         uint8_t report, const QDate &today)
{
    // The caller applies the standard setting and its page set-up first.
    doc.setHeader(ReportTitle(src, group, report));
    doc.setFooter(preview::StandardFooter(today));
    doc.startDoc();
    QString error;
    try {
        db::ReadTransaction read(&src.program);
        Report rpt(src, doc, program);
        rpt.openFrame();
        bool runBody = true;
        if (program != 404 && program != 100) {
            rpt.table = Query(src.program, QStringLiteral("SELECT * FROM %1").arg(program));
            if (rpt.table.empty()) {
                rpt.out.writeLine(rpt.lang(kTextNoData));
                runBody = false;
            }
        }
        // A body whose rows all name ports without a station number (or
        // without a device) writes nothing; an empty page would look like a
        // failure, so the report says that it has no data.
        if (runBody && rpt.body() && rpt.out.linesWritten() == 0)
            rpt.out.writeLine(rpt.lang(kTextNoData));
    } catch (const db::DbError &e) {
        error = app::DbErrorText(e);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Columns are aligned with blanks: a line wider than the page turns it
    // or makes the font smaller rather than breaking.
    doc.fitWidestLine();
    doc.endDoc();
    return error;
}

void ComposeLogDocument(preview::PreviewDocument &doc, const QString &title, const QString &text, const QDate &today)
{
    doc.setHeader(title);
    doc.setFooter(preview::StandardFooter(today));
    doc.startDoc();
    doc.paragraph(text);
    doc.endDoc();
}

bool ReadLogFile(const QString &path, QString &text, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace dravin::print
