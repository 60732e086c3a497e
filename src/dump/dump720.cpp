// Dump of programs 720-729 and 7261.
#include "dump/dump7xx.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/state.h"
#include "programs/keyvalue.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

namespace dravin::dump {

using namespace x7;

namespace {

int Kind() { return app::state().SystemKind; }

bool Applies(const db::Recordset &rs)
{
    return app::IsValidForSystem(Trimmed(rs.value(QStringLiteral("country"))), Trimmed(rs.value(QStringLiteral("System"))),
                                 Trimmed(rs.value(QStringLiteral("Version"))));
}

// The keys' feature names: the last applicable item_info row of each id.
QHash<int, QString> KeyNames(Frame &f)
{
    QHash<int, QString> names;
    auto rs = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223"));
    for (; !rs->eof(); rs->moveNext())
        if (Applies(*rs))
            names.insert(rs->value(QStringLiteral("id")).toInt(), Trimmed(rs->value(2)));
    return names;
}

// The key entries of one port or keyset, three a line after one blank; the
// last line is written even when it holds the blank alone.
// `positions` are the rows of `keys` to write, in order.
void KeyLines(Frame &f, db::Recordset &keys, const QVector<int> &positions, int codeField, int valueField,
              int valueWidth, const QHash<int, QString> &names)
{
    const programs::KeyValueSources src{f.ctx.layout, f.ctx.program, static_cast<int16_t>(Kind())};
    LineBuilder lines([&f](const QString &text) { f.line(text); });
    lines.begin(3, QStringLiteral(" "));
    for (int position : positions) {
        keys.moveTo(position);
        const QVariant code = keys.value(codeField);
        if (IsUnset(code))
            continue;
        const StoredNumber key(keys.value(1));
        const QVariant value = keys.value(valueField);
        QString valueText;
        // A code no byte holds, or a value no 16 bits hold, is none the key
        // sheets show either.
        const std::optional<uint8_t> feature = StoredNumber(code).to<uint8_t>();
        const std::optional<int16_t> held = StoredNumber(value).to<int16_t>();
        if (!NoKey(value) && feature && held) {
            try {
                valueText = programs::KeyValueToText(src, *feature, *held);
            } catch (const std::exception &) {
                // A value the key sheets cannot show (a port without a
                // station) is left empty.
            }
        }
        lines.addEntry((key < 9 ? QStringLiteral("0") : QString()) + (key + 1).text() + QStringLiteral("(")
                       + padLeft(TextById(names, code), 11) + padLeft(valueText, valueWidth) + QStringLiteral(")")
                       + Blanks(5));
    }
    lines.writePending();
}

void Write722(Frame &f)
{
    const QHash<int, QString> names = KeyNames(f);
    // The table's rows (read once for the block) by port, ascending, each
    // port's in key order; a Null key first, as SQLite orders it.  A row
    // without a port stands for port 0 in the list, and has none of its keys.
    std::map<qint64, QVector<std::pair<qint64, int>>> byPort;
    db::Recordset &rows = f.rows;
    const int portField = rows.fieldIndex(QStringLiteral("port_no"));
    const int keyField = rows.fieldIndex(QStringLiteral("key_no"));
    if (portField < 0 || keyField < 0)
        throw db::DbError(3265, QStringLiteral("Table 722 lacks port_no or key_no."));
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.moveTo(i);
        const QVariant port = rows.value(portField);
        if (port.isNull()) {
            byPort[0];
            continue;
        }
        const QVariant key = rows.value(keyField);
        byPort[port.toLongLong()].append({key.isNull() ? std::numeric_limits<qint64>::min() : key.toLongLong(), i});
    }
    for (auto &[p, keyed] : byPort) {
        // A port the map lacks has no device and writes nothing.
        const DumpContext::StoredPort *stored = f.ctx.storedPort(p);
        if (!stored || IsUnset(stored->device) || Trimmed(stored->tenant1).isEmpty())
            continue;
        f.line(QStringLiteral("(") + padRight(stored->tenant1.toString(), 4) + QStringLiteral(") "));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QVector<int> positions;
        positions.reserve(keyed.size());
        for (const auto &k : keyed)
            positions.append(k.second);
        KeyLines(f, rows, positions, 2, 3, 7, names);
    }
}

void Write723(Frame &f)
{
    const QHash<int, QString> names = KeyNames(f);
    auto sets = f.ctx.layout.openRecordset(QStringLiteral(
        "SELECT * FROM item_info WHERE (mmc_no = 7223 and (id >= 320 and id <= 340)) ORDER BY id"));
    for (; !sets->eof(); sets->moveNext()) {
        if (!Applies(*sets))
            continue;
        const int keyset = sets->value(QStringLiteral("id")).toInt() - 320;
        auto keys = Query(f, QStringLiteral("SELECT * FROM 723 WHERE keyset = ? ORDER BY key_no"), {keyset});
        const QString heading = QStringLiteral("(") + Trimmed(sets->value(2)) + QStringLiteral(") ");
        if (keys->recordCount() == 0) {
            f.line(heading + f.lang(2247));
            continue;
        }
        f.line(heading);
        QVector<int> positions(keys->recordCount());
        std::iota(positions.begin(), positions.end(), 0);
        KeyLines(f, *keys, positions, 3, 2, 5, names);
    }
}

void Write724(Frame &f)
{
    QHash<int, QString> pseudo;
    auto names = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 724"));
    for (; !names->eof(); names->moveNext()) {
        const int id = names->value(QStringLiteral("id")).toInt();
        if (!pseudo.contains(id))
            pseudo.insert(id, Trimmed(names->value(2)));
    }
    QHash<int, QString> devices;
    auto dev = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define"));
    for (; !dev->eof(); dev->moveNext()) {
        const int id = dev->value(QStringLiteral("device_id")).toInt();
        if (!devices.contains(id))
            devices.insert(id, Trimmed(dev->value(1)));
    }
    const int kind = Kind();
    const int base = app::FeaturePortBase(kind).value_or(-1);
    // A model without a port_info group matches no row.
    auto ranges = f.ctx.layout.openRecordset(
        QStringLiteral("SELECT * FROM port_info WHERE (syskind = ? and cabinet >= 200) ORDER BY cabinet"),
        {app::PortInfoKindMap(kind).value_or(-1)});
    for (; !ranges->eof(); ranges->moveNext()) {
        const QString heading = QStringLiteral("(") + Trimmed(ranges->value(7)) + QStringLiteral(")");
        auto ports = Query(f, QStringLiteral("SELECT * FROM 724 WHERE port_no >= ? and port_no <= ? ORDER BY port_no"),
                           {ranges->value(4).toInt(), ranges->value(5).toInt()});
        if (ports->recordCount() == 0) {
            f.line(heading + f.lang(2247));
            continue;
        }
        f.line(heading);
        for (; !ports->eof(); ports->moveNext()) {
            const QVariant device = ports->value(1);
            if (IsUnset(device))
                continue;
            const int port = ports->value(0).toInt();
            const QString name = StoredNumber(device) == 104 ? pseudo.value(port - base) : TextById(devices, device);
            auto tenant = [&](int k) -> QString {
                const QString st = Trimmed(ports->value(2 + k));
                return f.lang(8000) + QString::number(k + 1) + QStringLiteral(" : ") + (st.isEmpty() ? f.none() : st);
            };
            f.line(QStringLiteral(" (") + padLeft(QString::number(port), 4) + QStringLiteral(")") + padLeft(name, 17)
                   + padLeft(tenant(0), 20) + tenant(1));
        }
    }
}

// 725, 726, 729 and 7261 keep one row per tenant in the program's table:
// heading and text 2247 when the tenant has none, else heading and `body`.
template <typename Body>
void EachTenantRow(Frame &f, Body body)
{
    for (int t = 0; t <= 1; ++t) {
        if (!f.rows.findFirst(QStringLiteral("tenant_no = ?"), {t})) {
            f.line(TenantHeading(f, t) + f.lang(2247));
            continue;
        }
        f.line(TenantHeading(f, t));
        body(t);
    }
}

void Write725(Frame &f)
{
    const int n = Kind() == 17 || Kind() == 18 ? 15 : 23;
    EachTenantRow(f, [&](int) {
        QString line;
        for (int i = 1; i <= n; ++i) {
            const QVariant v = f.at(i);
            QString value;
            if (i == 2 || i == 14 || i == 21 || i == 22)
                value = Number(v);
            else if (i == 12)
                value = Trimmed(v);
            else if (i == 20)
                value = f.code(v, 10);
            else
                value = f.code(v);
            line += padLeft(padLeft(f.label(i + 1), 19) + QStringLiteral(": ") + value, 37);
            if (i % 2 == 0) {
                f.line(line);
                line.clear();
            }
        }
        if (!line.isEmpty())
            f.line(line);
    });
}

// A labelled text entry of 726 and 7261: label padded to 13, ": ", the text.
QString TextEntry(Frame &f, int label, const QVariant &v)
{
    return padLeft(padLeft(f.label(label), 13) + QStringLiteral(": ") + Trimmed(v), 19);
}

// Block 1 of 726 and 7261: labels 2c+1, codes or texts, two 35-wide entries a line.
void CodeBlock(Frame &f, int last, int firstText)
{
    QString line;
    for (int c = 1; c <= last; ++c) {
        const QString value = c >= firstText ? Trimmed(f.at(c)) : f.code(f.at(c));
        line += padLeft(padLeft(f.label(2 * c + 1), 18) + QStringLiteral(": ") + value, 35);
        if (c % 2 == 0) {
            f.line(line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        f.line(line);
}

// A text block: `start` then entries of columns first..last; a line is
// written after each column of the given parity, continued after 16 blanks.
void TextBlock(Frame &f, QString line, int first, int last, int breakParity)
{
    for (int c = first; c <= last; ++c) {
        line += TextEntry(f, 2 * c + 2, f.at(c));
        if (c % 2 == breakParity) {
            f.line(line);
            line = Blanks(16);
        }
    }
    if (!line.isEmpty())
        f.line(line);
}

void Write726(Frame &f)
{
    EachTenantRow(f, [&](int) {
        CodeBlock(f, 7, 6);
        TextBlock(f, QStringLiteral("(") + f.label(17) + QStringLiteral(")") + Blanks(5), 8, 16, 1);
        TextBlock(f, QStringLiteral("(") + f.label(35) + QStringLiteral(") "), 17, 22, 0);
    });
}

void Write7261(Frame &f)
{
    EachTenantRow(f, [&](int) {
        CodeBlock(f, 6, 5);
        TextBlock(f, QStringLiteral("(") + f.label(15) + QStringLiteral(")") + Blanks(5), 7, 15, 1);
        TextBlock(f, QStringLiteral("(") + f.label(33) + QStringLiteral(") "), 16, 21, 0);
    });
}

// The label of a card position of 727; empty where the site has none.
QString Position727(Frame &f, StoredNumber i)
{
    const int kind = Kind();
    const QString slot = f.lang(227);
    const QString card = f.lang(228);
    // The fixed names of the first places, by place.
    auto fixedName = [&i](std::initializer_list<const char *> names) {
        return i >= 0 && i < qint64(names.size()) ? QString::fromLatin1(names.begin()[*i.to<int>()]) : QString();
    };
    if (i > 10)
        return i <= 20 ? slot + QStringLiteral("2-") + card + (i - 10).text()
                       : slot + QStringLiteral("3-") + card + (i - 20).text();
    if (kind >= 9 && kind <= 16) {
        if (i >= 0 && i <= 2)
            return fixedName({"ROM", "Option ZYQ", "MISC"});
        if (i == 10)
            return QStringLiteral("LAN");
        return QStringLiteral("Expansion ") + (i - 2).text();
    }
    if (kind == 17 || kind == 18)
        return fixedName({"ROM ", "Quillo400(AP)", "Quillo400(SP)"});
    if (kind >= 19 && kind <= 29)
        return fixedName({"BASE 1", "BASE 2", "BASE 3", "MISC", "Exp. Slot", "Opt. Slot"});
    return slot + QStringLiteral("1-") + card + (i == 0 ? StoredNumber(12) : i).text();
}

// Two digits after "0" below 10; `unset` for Null or 255.
QString Part727(const QVariant &v, const QString &unset)
{
    return IsUnset(v) ? unset : TwoDigits(StoredNumber(v));
}

void Write727(Frame &f)
{
    const int kind = Kind();
    // A model without a card family matches no card_define row, not even
    // one whose family is stored as 0.
    const int family = app::CardFamily(kind);
    auto cards = f.ctx.layout.openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = ?"),
                                            {family == 0 ? -1 : family});
    auto rs = Query(f, QStringLiteral("SELECT * FROM 727 ORDER BY [index]"));
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant index = rs->value(0);
        if (IsUnset(index))
            continue;
        const QVariant card = rs->value(1);
        // A card id without an applicable card_define row shows text 10000.
        QString name = f.none();
        if (!IsUnset(card)) {
            const qint64 c = card.toLongLong();
            const bool small = kind >= 17 && kind <= 29;
            if (small && (c == 38 || c == 39 || c == 100 || c == 101)) {
                name = c == 38 ? QStringLiteral("AA") : c == 39 ? QStringLiteral("ROM") : c == 100 ? QStringLiteral("Quillo400-AP")
                                                                                                   : QStringLiteral("Quillo400-SP");
            } else {
                for (bool found = cards->findFirst(QStringLiteral("card_id = ?"), {c}); found;
                     found = cards->findNext(QStringLiteral("card_id = ?"), {c})) {
                    if (Applies(*cards)) {
                        name = cards->value(1).toString();
                        break;
                    }
                }
            }
        }
        const QString build = Trimmed(rs->value(7));
        const QVariant year = rs->value(2);
        const QString version = (build.isEmpty() ? QStringLiteral("?") : build)
                                + Part727(rs->value(5), QStringLiteral("??")) + QStringLiteral(".")
                                + Part727(rs->value(6), QStringLiteral("??"));
        const QString date =
            (IsUnset(year) ? QStringLiteral("????") : NumberText(year, StoredNumber(year) < 80 ? 2000 : 1900))
            + QStringLiteral("-") + Part727(rs->value(3), QStringLiteral("??")) + QStringLiteral("-")
            + Part727(rs->value(4), QStringLiteral("??"));
        f.line(padLeft(Position727(f, StoredNumber(index)), 16) + QStringLiteral(": ") + padLeft(name, 13)
               + padLeft(version, 8) + date);
    }
}

void Write728(Frame &f)
{
    auto rs = Query(f, QStringLiteral("SELECT * FROM 728 ORDER BY entry_no"));
    for (; !rs->eof(); rs->moveNext()) {
        if (NoKey(rs->value(0)))
            continue;
        f.line(Numbered(StoredNumber(rs->value(0)), 4) + padLeft(f.label(1) + QStringLiteral(": ") + Trimmed(rs->value(1)), 32)
               + f.label(2) + QStringLiteral(": ") + Trimmed(rs->value(2)));
    }
}

void Write729(Frame &f)
{
    EachTenantRow(f, [&](int t) {
        for (int r = 0; r <= 7; ++r) {
            const QString rate = f.label(0) + QStringLiteral(" ") + QString::number(r + 1) + QStringLiteral(" : ");
            if (!f.rows.findFirst(QStringLiteral("tenant_no = ? and rate = ?"), {t, r})) {
                f.line(rate + f.lang(2247));
                continue;
            }
            auto v = [&](int n) { return NoKey(f.at(n)) ? QStringLiteral("0") : NumberText(f.at(n)); };
            f.line(rate + f.label(11) + QStringLiteral(" : ") + v(6));
            f.line(Blanks(14) + padLeft(QStringLiteral("1st ") + f.label(7) + QStringLiteral(" : ") + v(2), 28)
                   + QStringLiteral("1st ") + f.label(8) + QStringLiteral(" : ") + v(3));
            f.line(Blanks(14) + padLeft(QStringLiteral("2nd ") + f.label(7) + QStringLiteral(" : ") + v(4), 28)
                   + QStringLiteral("2nd ") + f.label(8) + QStringLiteral(" : ") + v(5));
        }
    });
}

} // namespace

void WriteDataOfMmc_720(Frame &f)
{
    switch (f.mmc) {
    case 722: Write722(f); break;
    case 723: Write723(f); break;
    case 724: Write724(f); break;
    case 725: Write725(f); break;
    case 726: Write726(f); break;
    case 727: Write727(f); break;
    case 728: Write728(f); break;
    case 729: Write729(f); break;
    case 7261: Write7261(f); break;
    default:
        // 720 and 721 have no lines.
        break;
    }
}

} // namespace dravin::dump
