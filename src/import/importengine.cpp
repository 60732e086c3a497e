#include "import/importengine.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "platform/codepage/codepage.h"
#include "sheet/layout.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dravin::import {

namespace {

constexpr int kNone = -32768;

QString T(int id) { return app::GetLangText(static_cast<int16_t>(id)); }

// Per program: field count and the fields that must have a column.
struct ProgramFields {
    int16_t program;
    int count;
    QVector<int> required;
};

const QVector<ProgramFields> &Fields()
{
    static const QVector<ProgramFields> fields = {
        {104, 2, {1, 2}}, {105, 5, {1, 2, 5}}, {404, 2, {1, 2}}, {405, 2, {1, 2}},
        {705, 4, {1, 4}}, {707, 2, {1}},       {708, 1, {1}},    {714, 12, {1, 2}},
        {728, 2, {1}},
    };
    return fields;
}

const ProgramFields *FieldsOf(int16_t program)
{
    for (const auto &f : Fields())
        if (f.program == program)
            return &f;
    return nullptr;
}

QString Table(int16_t program) { return db::Database::quoteName(QString::number(program)); }

bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The one port per system kind that a speed-dial destination may name
// besides the ports of the listed device kinds: the pseudo-port of feature 2.
std::optional<int> SpecialPort(int kind)
{
    const std::optional<int> base = app::FeaturePortBase(kind);
    return base ? std::optional<int>(*base + 2) : std::nullopt;
}

// The highest entry number the exchange takes for a numbered list; none
// when every entry is numbered.
std::optional<int> EntryLimit(int16_t program, int kind)
{
    const bool small = Between(kind, 1, 4) || Between(kind, 30, 33);
    const bool large = Between(kind, 5, 8) || Between(kind, 34, 37);
    switch (program) {
    case 707:
        if (small || Between(kind, 9, 16)) return 249;
        if (large) return 449;
        return 29;
    case 708:
        if (small || Between(kind, 9, 16)) return 499;
        if (large) return 999;
        return 199;
    case 714:
        if (small) return 399;
        if (large) return 998;
        if (Between(kind, 9, 16)) return 499;
        if (Between(kind, 17, 21)) return 199;
        return std::nullopt;
    case 728:
        if (small) return 399;
        if (large) return 1499;
        if (Between(kind, 9, 16)) return 349;
        if (Between(kind, 17, 21)) return 199;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool Blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// A text with A-Z turned to a-z and nothing else changed: the letter case
// that SQLite's NOCASE comparison disregards.
QString FoldAscii(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return text;
}

class Run {
public:
    Run(db::Database &program, db::Database &layout, const ImportRequest &request, const AskFunction &ask)
        : db_(program), layout_(layout), rq_(request), ask_(ask)
    {
    }

    ImportOutcome go()
    {
        switch (rq_.program) {
        case 104: case 404: case 405: names(); break;
        case 105: speedDial105(); break;
        case 705: speedDial705(); break;
        case 707: case 708: codes(); break;
        case 714: did714(); break;
        case 728: clip728(); break;
        default: break;
        }
        return out_;
    }

private:
    db::Database &db_;
    db::Database &layout_;
    const ImportRequest &rq_;
    const AskFunction &ask_;
    ImportOutcome out_;
    Answer mode_ = Answer::No;
    QHash<QString, std::pair<int, int>> stations_[2];
    bool built_[2] = {false, false};
    QHash<int, QVector<int>> kinds_;

    bool hasColumn(int field) const { return rq_.columns.value(field - 1, -1) >= 0; }
    QString cell(const QStringList &row, int field) const
    {
        const int c = rq_.columns.value(field - 1, -1);
        return c < 0 ? QString() : row.value(c);
    }
    QString title(int field) const { return rq_.titles.value(field - 1).trimmed(); }

    // A text cut to what its column holds, by bytes in the language's code
    // page as the sheets cut it; an empty text stores Null.
    static QVariant cut(const QString &text, int bytes)
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        return codepage::CutToBytes(t, bytes);
    }

    // The port holding a station number in the chosen tenant's column: the
    // first row of 724 (in table order) whose station number equals the
    // trimmed text, letter case aside as SQLite's NOCASE sees it (A-Z only).
    // 724 does not change during a run, so each tenant's column is read
    // once into a map instead of searched once per row.
    std::optional<std::pair<int, int>> station(const QString &number, int tenant)
    {
        QHash<QString, std::pair<int, int>> &map = stations_[tenant == 0 ? 0 : 1];
        if (!built_[tenant == 0 ? 0 : 1]) {
            const QString column = tenant == 0 ? QStringLiteral("tenant1_no") : QStringLiteral("tenant2_no");
            db::RowReader rows(db_, QStringLiteral("SELECT ") + column + QStringLiteral(", port_no, device FROM [724] WHERE typeof(")
                                        + column + QStringLiteral(") = 'text' ORDER BY rowid"));
            while (rows.next()) {
                const QString key = FoldAscii(rows.value(0).toString());
                if (!map.contains(key))
                    map.insert(key, std::pair{rows.value(1).toInt(), rows.value(2).toInt()});
            }
            built_[tenant == 0 ? 0 : 1] = true;
        }
        const auto it = map.constFind(FoldAscii(number.trimmed()));
        if (it == map.constEnd())
            return std::nullopt;
        return *it;
    }

    // The device kinds the layout lists under `key` (read once per run).
    QVector<int> kinds(int key)
    {
        const auto known = kinds_.constFind(key);
        if (known != kinds_.constEnd())
            return *known;
        auto rs = layout_.openRecordset(QStringLiteral("SELECT * FROM LineType WHERE mmc_no = ?"), {key});
        if (rs->recordCount() == 0)
            throw std::runtime_error(QStringLiteral("The layout database lists no device kinds for %1.")
                                         .arg(key).toStdString());
        rs->moveFirst();
        QVector<int> list;
        const int n = rs->value(1).toInt();
        for (int i = 0; i < n && 2 + i < rs->fieldCount(); ++i)
            if (!rs->value(2 + i).isNull())
                list << rs->value(2 + i).toInt();
        return *kinds_.insert(key, list);
    }

    // Whether the row's station (field 1) names a port of a listed device
    // kind; gives the port.
    std::optional<int> stationOfRow(const QStringList &row, const QVector<int> &accepted)
    {
        const QString text = cell(row, 1);
        if (!IsNumericText(text) || text.trimmed().isEmpty())
            return std::nullopt;
        const auto found = station(text, rq_.tenant);
        if (!found || !accepted.contains(found->second))
            return std::nullopt;
        return found->first;
    }

    // The destination value of a station text (speed dial): none, a port of
    // a listed kind or the kind's special port; nothing on kinds without a
    // special port for a port of another kind (the stored value stays).
    std::optional<int> destination(const QString &text, int tenant)
    {
        if (text.trimmed().isEmpty())
            return kNone;
        const auto found = station(text, tenant);
        if (!found)
            return kNone;
        if (kinds(9).contains(found->second))
            return found->first;
        const auto special = SpecialPort(rq_.systemKind);
        if (!special)
            return std::nullopt;
        return found->first == *special ? found->first : kNone;
    }

    // The question about one stored entry; true when the row may be written.
    bool askEntry(const QString &message)
    {
        mode_ = ask_(message, true);
        return mode_ == Answer::Yes || mode_ == Answer::YesToAll;
    }
    QString entryMessage(const QStringList &row) const
    {
        return title(1) + QStringLiteral(" : ") + cell(row, 1).trimmed();
    }

    // Asks once whether a stored list is replaced; deletes it on yes.
    void replaceQuestion(const QString &where, const QVariantList &params)
    {
        const int stored = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Table(rq_.program) + where, params).toInt();
        if (stored == 0)
            return;
        const Answer a = ask_(T(32403), false);
        if (a == Answer::Yes || a == Answer::YesToAll)
            db_.execute(QStringLiteral("DELETE FROM ") + Table(rq_.program) + where, params);
    }

    // Gives the list's entries their numbers in the order of `orderBy`;
    // entries past the limit get numbers above it, so nothing collides and
    // nothing is lost, and are counted.
    void number(const QString &where, const QVariantList &params, const QString &orderBy)
    {
        const QString table = Table(rq_.program);
        QVector<qint64> ids;
        {
            auto rs = db_.openRecordset(QStringLiteral("SELECT rowid FROM ") + table + where
                                            + QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(", rowid"),
                                        params);
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                ids << rs->value(0).toLongLong();
        }
        if (ids.isEmpty())
            return;
        if (ids.size() > 32767)
            throw std::runtime_error("The list has more entries than an entry number can count.");
        db_.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET entry_no = NULL") + where, params);
        const auto limit = EntryLimit(rq_.program, rq_.systemKind);
        for (int i = 0; i < ids.size(); ++i) {
            db_.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET entry_no = ? WHERE rowid = ?"),
                        {i, ids[i]});
            if (limit && i > *limit)
                ++out_.pastLimit;
        }
    }

    // The first row a query gives, or nothing.  Unlike a row set, nothing
    // is kept or checked beside the statement, which is prepared once and
    // reused from row to row.
    std::optional<QVariantList> firstRow(const QString &sql, const QVariantList &params)
    {
        db::RowReader rows(db_, sql, params);
        if (!rows.next())
            return std::nullopt;
        QVariantList values;
        for (int i = 0; i < rows.fieldCount(); ++i)
            values << rows.value(i);
        return values;
    }

    void names()
    {
        const QVector<int> accepted = kinds(rq_.program);
        const QString table = Table(rq_.program);
        const QString select = QStringLiteral("SELECT name FROM ") + table + QStringLiteral(" WHERE port_no = ?");
        const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (port_no, name) VALUES (?, ?)");
        const QString update = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET name = ? WHERE port_no = ?");
        for (const QStringList &row : rq_.rows) {
            const auto port = stationOfRow(row, accepted);
            if (!port) { ++out_.skipped; continue; }
            const auto rs = firstRow(select, {*port});
            const QVariant name = cut(cell(row, 2), 11);
            if (!rs) {
                db_.execute(insert, {*port, name});
                ++out_.added;
                continue;
            }
            const QVariant stored = rs->value(0);
            if (!Blank(stored)) {
                if (mode_ == Answer::NoToAll) { ++out_.skipped; continue; }
                if (mode_ != Answer::YesToAll && stored.toString().trimmed() != cell(row, 2).trimmed()
                    && !askEntry(entryMessage(row))) {
                    ++out_.skipped;
                    continue;
                }
            }
            db_.execute(update, {name, *port});
            ++out_.edited;
        }
    }

    void speedDial105()
    {
        const QVector<int> accepted = kinds(105);
        for (const QStringList &row : rq_.rows) {
            const auto port = stationOfRow(row, accepted);
            if (!port) { ++out_.skipped; continue; }
            int limit = 9;
            {
                const auto blocks = firstRow(QStringLiteral("SELECT blocks FROM [606] WHERE port_no = ?"), {*port});
                if (blocks) {
                    const QVariant b = blocks->value(0);
                    const qint64 count = b.toLongLong();
                    if (!b.isNull() && count != 255 && count > 0) {
                        // The largest speed number is a 16-bit number: a
                        // count it cannot hold ends the run as an error.
                        if (count * 10 - 1 > 32767)
                            throw std::runtime_error(QStringLiteral("Port %1 has %2 speed-dial blocks in 606, more than a speed number can count.")
                                                         .arg(*port).arg(count).toStdString());
                        limit = static_cast<int>(count) * 10 - 1;
                    }
                }
            }
            // An empty or non-numeric speed cell is no entry of the station.
            const QString speedText = cell(row, 2).trimmed();
            static const QRegularExpression startsWithDigit(QStringLiteral("^[+-]?[0-9]"));
            if (!startsWithDigit.match(speedText).hasMatch()) { ++out_.skipped; continue; }
            const double speedValue = LeadingNumber(speedText);
            if (speedValue < 0 || speedValue > limit) { ++out_.skipped; continue; }
            const int speed = static_cast<int>(speedValue);

            const auto rs = firstRow(QStringLiteral("SELECT name, digits FROM [105] WHERE port_no = ? AND spd_no = ?"), {*port, speed});
            const bool exists = rs.has_value();
            if (exists) {
                if (mode_ == Answer::NoToAll) { ++out_.skipped; continue; }
                if (mode_ != Answer::YesToAll) {
                    const QVariant storedName = rs->value(0), storedDigits = rs->value(1);
                    bool differs = false;
                    if (!Blank(storedName)) {
                        if (hasColumn(3) && storedName.toString().trimmed() != cell(row, 3).trimmed())
                            differs = true;
                        else if (!Blank(storedDigits) && storedDigits.toString().trimmed() != cell(row, 5).trimmed())
                            differs = true;
                    }
                    const QString message = entryMessage(row) + title(2) + QStringLiteral(" : ") + speedText;
                    if (differs && !askEntry(message)) { ++out_.skipped; continue; }
                }
            }
            std::optional<int> dest;
            if (hasColumn(4))
                dest = destination(cell(row, 4), rq_.tenant);
            else if (!exists)
                dest = kNone;
            const QVariant digits = cut(cell(row, 5), 24);
            if (!exists) {
                db_.execute(QStringLiteral("INSERT INTO [105] (port_no, list_len, spd_no, name, dest, digits) VALUES (?, ?, ?, ?, ?, ?)"),
                            {*port, limit + 1, speed, hasColumn(3) ? cut(cell(row, 3), 11) : QVariant(),
                             dest ? QVariant(*dest) : QVariant(kNone), digits});
                ++out_.added;
                continue;
            }
            QStringList sets{QStringLiteral("digits = ?")};
            QVariantList params{digits};
            if (hasColumn(3)) { sets << QStringLiteral("name = ?"); params << cut(cell(row, 3), 11); }
            if (dest) { sets << QStringLiteral("dest = ?"); params << *dest; }
            params << *port << speed;
            db_.execute(QStringLiteral("UPDATE [105] SET ") + sets.join(QStringLiteral(", "))
                            + QStringLiteral(" WHERE port_no = ? AND spd_no = ?"), params);
            ++out_.edited;
        }
    }

    // The site's speed-dial entry count, read where the 705 sheet reads it.
    int entryCount705()
    {
        const int key = Between(rq_.systemKind, 30, 38) ? 9999 : 999;
        const auto rs = firstRow(QStringLiteral("SELECT blocks FROM [606] WHERE port_no = ?"), {key});
        if (!rs)
            return 200;
        const QVariant v = rs->value(0);
        const qint64 count = v.toLongLong();
        if (v.isNull() || count == 255 || count == kNone || count < 0)
            return 200;
        // The highest speed-dial number, 499 + the entry count, is a 16-bit
        // number: a count it cannot hold ends the run as an error, before
        // any row is written.
        if (499 + 10 * count > 32767)
            throw std::runtime_error(QStringLiteral("606 gives the site %1 speed-dial blocks, more than a speed-dial number can count.")
                                         .arg(count).toStdString());
        return static_cast<int>(10 * count);
    }

    void speedDial705()
    {
        const int count = entryCount705();
        for (const QStringList &row : rq_.rows) {
            const QString key = cell(row, 1);
            if (!IsNumericText(key) || key.trimmed().isEmpty()) { ++out_.skipped; continue; }
            // The range is checked before the value becomes an integer: a
            // key such as 1e10 lies outside it and is skipped.
            const double value = LeadingNumber(key);
            if (!(value >= 500 && value <= 499 + count) || value != std::floor(value)) { ++out_.skipped; continue; }
            const int n = static_cast<int>(value);
            const auto rs = firstRow(QStringLiteral("SELECT long_text, short_text, rowid FROM [705] WHERE spd_no = ? ORDER BY rowid"), {n});
            const bool exists = rs.has_value();
            qint64 rowid = 0;
            if (exists) {
                rowid = rs->value(2).toLongLong();
                if (mode_ == Answer::NoToAll) { ++out_.skipped; continue; }
                if (mode_ != Answer::YesToAll) {
                    const QVariant dial = rs->value(0), name = rs->value(1);
                    bool differs = false;
                    if (!Blank(dial)) {
                        if (dial.toString().trimmed() != cell(row, 4).trimmed())
                            differs = true;
                        else if (!Blank(name) && hasColumn(2) && name.toString().trimmed() != cell(row, 2).trimmed())
                            differs = true;
                    }
                    if (differs && !askEntry(entryMessage(row))) { ++out_.skipped; continue; }
                }
            }
            // Destinations of the site's speed dial are stations of tenant 1.
            std::optional<int> dest;
            if (hasColumn(3))
                dest = destination(cell(row, 3), 0);
            const QVariant dial = cut(cell(row, 4), 24);
            if (!exists) {
                db_.execute(QStringLiteral("INSERT INTO [705] (spd_count, spd_no, dest_port, long_text, short_text) VALUES (?, ?, ?, ?, ?)"),
                            {count, n, dest ? QVariant(*dest) : QVariant(kNone), dial,
                             hasColumn(2) ? cut(cell(row, 2), 11) : QVariant()});
                ++out_.added;
                continue;
            }
            QStringList sets{QStringLiteral("long_text = ?")};
            QVariantList params{dial};
            if (hasColumn(2)) { sets << QStringLiteral("short_text = ?"); params << cut(cell(row, 2), 11); }
            if (dest) { sets << QStringLiteral("dest_port = ?"); params << *dest; }
            params << rowid;
            db_.execute(QStringLiteral("UPDATE [705] SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"), params);
            ++out_.edited;
        }
    }

    void codes()
    {
        const bool auth = rq_.program == 707;
        const QString table = Table(rq_.program);
        const QString codeColumn = auth ? QStringLiteral("auth_code") : QStringLiteral("code");
        const int k = rq_.systemKind;
        const int longest = !auth ? 12 : (Between(k, 5, 8) || Between(k, 34, 37) ? 10 : 4);
        const QString where = QStringLiteral(" WHERE tenant_no = ?");
        const QVariantList tenant{rq_.tenant};
        replaceQuestion(where, tenant);
        for (const QStringList &row : rq_.rows) {
            const QString text = cell(row, 1);
            const QString code = text.trimmed();
            if (!IsNumericText(text) || code.isEmpty()) { ++out_.skipped; continue; }
            // An authorisation code has at least four digits: a shorter one
            // would leave (or make) an entry without a code.
            if (auth && code.size() < 4) { ++out_.skipped; continue; }
            const QString stored = code.left(longest);
            const auto rs = firstRow(QStringLiteral("SELECT rowid FROM ") + table + where + QStringLiteral(" AND ")
                                            + codeColumn + QStringLiteral(" = ? ORDER BY rowid"),
                                        {rq_.tenant, stored});
            std::optional<int> level;
            if (auth && hasColumn(2)) {
                const QString c = cell(row, 2).trimmed();
                const double v = c.isEmpty() ? 0 : LeadingNumber(c);
                level = v > 30 || v < 1 ? 0 : static_cast<int>(v) - 1;
            }
            if (!rs) {
                if (auth)
                    db_.execute(QStringLiteral("INSERT INTO [707] (tenant_no, auth_code, auth_level) VALUES (?, ?, ?)"),
                                {rq_.tenant, stored, level.value_or(0)});
                else
                    db_.execute(QStringLiteral("INSERT INTO [708] (tenant_no, code) VALUES (?, ?)"), {rq_.tenant, stored});
                ++out_.added;
                continue;
            }
            const qint64 rowid = rs->value(0).toLongLong();
            if (level)
                db_.execute(QStringLiteral("UPDATE [707] SET auth_level = ? WHERE rowid = ?"), {*level, rowid});
            ++out_.edited;
        }
        number(where, tenant, codeColumn);
    }

    void did714()
    {
        const QString where = QStringLiteral(" WHERE tenant_no = ?");
        const QVariantList tenant{rq_.tenant};
        replaceQuestion(where, tenant);
        static const QRegularExpression digits(QStringLiteral("^[0-9*#]+$"));
        for (const QStringList &row : rq_.rows) {
            const QString text = cell(row, 1).trimmed();
            if (text.isEmpty() || !digits.match(text).hasMatch()) { ++out_.skipped; continue; }
            const QString stored = text.left(16);
            const auto rs = firstRow(QStringLiteral("SELECT rowid FROM [714] WHERE tenant_no = ? AND incom_digit = ? ORDER BY rowid"),
                                        {rq_.tenant, stored});
            const bool exists = rs.has_value();
            qint64 rowid = 0;
            if (exists) {
                rowid = rs->value(0).toLongLong();
            } else {
                db_.execute(QStringLiteral("INSERT INTO [714] (tenant_no, incom_digit) VALUES (?, ?)"), {rq_.tenant, stored});
                rowid = db_.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            }
            // Every field the mapping gives a column is written; a field
            // without one keeps the stored value (a new entry its default).
            QStringList sets;
            QVariantList params;
            auto set = [&](const QString &column, const QVariant &value) {
                sets << column + QStringLiteral(" = ?");
                params << value;
            };
            for (int d = 1; d <= 6; ++d) {
                if (!hasColumn(d + 1))
                    continue;
                const auto [value, kind] = didDestination(cell(row, d + 1));
                set(QStringLiteral("dest_port%1").arg(d), value);
                set(QStringLiteral("dest_kind%1").arg(d), kind);
            }
            if (hasColumn(8)) set(QStringLiteral("entry_text"), cut(cell(row, 8), 11));
            if (hasColumn(9)) set(QStringLiteral("item_code"), cell(row, 9).trimmed().toUpper() == QLatin1String("Y") ? 1 : 0);
            if (hasColumn(10)) set(QStringLiteral("dest_value"), specialDestination(cell(row, 10)));
            if (hasColumn(11)) set(QStringLiteral("digit_count"), wholeNumber(cell(row, 11), 0));
            if (hasColumn(12)) set(QStringLiteral("entry_param1"), wholeNumber(cell(row, 12), 1));
            if (!exists) {
                if (!hasColumn(9)) set(QStringLiteral("item_code"), 0);
                if (!hasColumn(11)) set(QStringLiteral("digit_count"), 0);
                if (!hasColumn(12)) set(QStringLiteral("entry_param1"), 1);
            }
            if (!sets.isEmpty()) {
                params << rowid;
                db_.execute(QStringLiteral("UPDATE [714] SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"), params);
            }
            exists ? ++out_.edited : ++out_.added;
        }
        number(where, tenant, QStringLiteral("incom_digit"));
    }

    static QVariant wholeNumber(const QString &text, int blank)
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return blank;
        const double v = LeadingNumber(t);
        if (v < -32768 || v > 32767)
            throw std::runtime_error(QStringLiteral("The number %1 does not fit its field.").arg(t).toStdString());
        return static_cast<int>(v);
    }

    std::pair<int, int> didDestination(const QString &text)
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return {kNone, 0};
        const auto found = station(t, rq_.tenant);
        if (!found)
            return {kNone, t.toUpper() == QLatin1String("B") ? 4 : 0};
        const auto [port, device] = *found;
        const std::optional<int> stationGroups = app::StationGroupPortBase(rq_.systemKind);
        const std::optional<int> trunkGroups = app::TrunkGroupPortBase(rq_.systemKind);
        if (device == 101) return {port, 9};
        if (device == 102) return stationGroups ? std::pair{port - *stationGroups, 2} : std::pair{kNone, 0};
        if (device == 103) return trunkGroups ? std::pair{port - *trunkGroups, 3} : std::pair{kNone, 0};
        if (kinds(714).contains(device)) return {port, 1};
        return {kNone, 0};
    }

    int specialDestination(const QString &text)
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return kNone;
        // The special destination's text matches in any letter case.
        if (!rq_.specialText.isEmpty() && t.compare(rq_.specialText.trimmed(), Qt::CaseInsensitive) == 0)
            return 2000;
        const auto found = station(t, rq_.tenant);
        return found && found->second == 15 ? found->first : kNone;
    }

    void clip728()
    {
        replaceQuestion(QString(), {});
        for (const QStringList &row : rq_.rows) {
            const QString text = cell(row, 1);
            const QString numberText = text.trimmed();
            if (!IsNumericText(text) || numberText.isEmpty()) { ++out_.skipped; continue; }
            const QString stored = numberText.left(14);
            const auto rs = firstRow(QStringLiteral("SELECT rowid FROM [728] WHERE number = ? ORDER BY rowid"), {stored});
            if (!rs) {
                db_.execute(QStringLiteral("INSERT INTO [728] (number, name) VALUES (?, ?)"),
                            {stored, hasColumn(2) ? cut(cell(row, 2), 16) : QVariant()});
                ++out_.added;
                continue;
            }
            if (hasColumn(2))
                db_.execute(QStringLiteral("UPDATE [728] SET name = ? WHERE rowid = ?"), {cut(cell(row, 2), 16), rs->value(0).toLongLong()});
            ++out_.edited;
        }
        number(QString(), {}, QStringLiteral("number"));
    }
};

} // namespace

const QVector<int16_t> &ImportPrograms()
{
    static const QVector<int16_t> list = {104, 105, 404, 405, 705, 707, 708, 714, 728};
    return list;
}

int FieldCount(int16_t program)
{
    const auto *f = FieldsOf(program);
    return f ? f->count : 0;
}

QVector<int> RequiredFields(int16_t program)
{
    const auto *f = FieldsOf(program);
    return f ? f->required : QVector<int>{};
}

bool UsesTenant(int16_t program) { return program != 705 && program != 728; }

QStringList FieldTitles(int16_t program, db::Database &layoutDb)
{
    QStringList titles;
    auto texts = layoutDb.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {program});
    auto header = [&](int id) { return sheet::GetHeaderText(*texts, static_cast<int16_t>(id)); };
    switch (program) {
    case 104: case 404: case 405: case 707: case 728:
        titles << header(1) << header(2);
        break;
    case 105:
        titles << T(8001) << header(0) << header(1) << header(2) << header(3);
        break;
    case 705:
        titles << header(0) << header(1) << header(2) << header(3);
        break;
    case 708:
        titles << header(1);
        break;
    case 714:
        titles << header(1);
        for (int d = 1; d <= 6; ++d)
            titles << header(21) + QString::number(d);
        for (int id = 14; id <= 18; ++id)
            titles << header(id);
        break;
    default:
        break;
    }
    return titles;
}

std::optional<MappingRefusal> CheckMapping(int16_t program, const QStringList &typed, const QStringList &titles,
                                           int fileColumns, QVector<int> *columns)
{
    const int n = FieldCount(program);
    for (int field : RequiredFields(program)) {
        if (typed.value(field - 1).trimmed().isEmpty())
            return MappingRefusal{T(2174) + titles.value(field - 1) + T(2175), T(2024), false, field, false};
    }
    QVector<int> map(n, -1);
    for (int m = 1; m <= n; ++m) {
        const QString text = typed.value(m - 1).trimmed();
        if (text.isEmpty())
            continue;
        const double v = LeadingNumber(text);
        if (v > fileColumns || v < 1)
            return MappingRefusal{T(2176) + titles.value(m - 1) + T(2177) + QStringLiteral("\r\n") + T(2178)
                                      + QString::number(fileColumns) + T(2179),
                                  T(2024), true, m, true};
        map[m - 1] = static_cast<int>(v) - 1;
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (map[a] >= 0 && map[a] == map[b])
                return MappingRefusal{QStringLiteral("[") + T(291) + QStringLiteral("]  ") + T(9185), T(9186), true, b + 1, false};
    if (columns)
        *columns = map;
    return std::nullopt;
}

void TakeMappedCells(ImportRequest &request, const spreadsheet::CellBlock &cells)
{
    QVector<int> used;          // the columns read, in the order fields name them first
    QHash<int, int> placeOf;    // column -> its place in a row taken
    for (int &column : request.columns) {
        if (column < 0)
            continue;
        auto it = placeOf.constFind(column);
        if (it == placeOf.constEnd()) {
            it = placeOf.insert(column, int(used.size()));
            used << column;
        }
        column = it.value();
    }
    request.rows.clear();
    request.rows.reserve(cells.rows());
    for (int r = 0; r < cells.rows(); ++r) {
        QStringList row;
        row.reserve(used.size());
        for (const int column : std::as_const(used))
            row << cells.text(r, column);
        request.rows << row;
    }
}

ImportOutcome ImportToTable(db::Database &programDb, db::Database &layoutDb, const ImportRequest &request,
                            const AskFunction &ask)
{
    if (!FieldsOf(request.program))
        return {};
    db::Transaction transaction(programDb);
    Run run(programDb, layoutDb, request, ask);
    const ImportOutcome outcome = run.go();
    transaction.commit();
    return outcome;
}

bool IsNumericText(const QString &text)
{
    // Nearly every cell a station or code comes from holds plain digits,
    // which need no pattern.
    if (!text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return true;
    // A number as a user types it: a sign, digits with group separators and
    // a decimal point, an exponent; blanks around it.
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(([0-9]{1,3}(,[0-9]{3})+|[0-9]+)(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    return re.match(text).hasMatch();
}

double LeadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace dravin::import
