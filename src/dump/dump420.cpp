// Dump of programs 420-499 and the sub-programs 4251 and 4261.
#include "dump/layouts.h"

#include "core/state.h"

#include <map>

namespace dravin::dump {

namespace {

const QString kSep = QStringLiteral(" : ");

// 420: per tenant a line with the tenant's port and three lines of settings.
void Write420(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        const QString tag = TenantHeading(f, t);
        if (!f.findRow(QStringLiteral("tenant_no"), t)) {
            f.line(tag + f.lang(2247));
            continue;
        }
        const QVariant port = FieldAt(f, 0);
        if (IsNoPort(port)) {
            f.line(tag + f.label(0) + kSep + f.none());
        } else {
            const QString st = f.portField(port, t);
            if (st.isEmpty()) {
                f.line(tag + f.lang(2247));
                continue;
            }
            f.line(tag + f.label(0) + kSep + st);
        }
        for (int j = 0; j < 2; ++j) {
            const QVariant code = FieldAt(f, 3 * j + 3);
            f.line(Blanks(10) + padLeft(f.label(3 * j + 1) + kSep + Trimmed(FieldAt(f, 3 * j + 2)), 20)
                   + padLeft(f.label(3 * j + 2) + kSep + (IsUnset(code) ? f.none() : f.itemOf(code)), 20)
                   + padLeft(f.label(3 * j + 3) + kSep + NumberOr(FieldAt(f, 3 * j + 4)), 20));
        }
        f.line(Blanks(10) + f.label(7) + kSep + Trimmed(FieldAt(f, 8)));
    }
}

// One labelled line of the 425/4251/430 family: how its field is shown and
// what an unset field shows.
struct LineRule {
    enum Kind { Code, Number, NumberPlusOne, LowHalf, HighHalf };
    Kind kind;
    int offset = 0;        // added to the code (Code, LowHalf, HighHalf)
    int unsetId = -1;      // item text shown when unset; -1: the literal
    const char *unsetText = "";
};

struct FamilyLayout {
    int firstLine, lastLine, lastLineSmall; // lines k; on kinds 17 and 18
    int secondLabel;                        // second label of line k: k + this
    int fieldOf;                            // field of line k: k - this (the
                                            // high half: that of line k - 1)
    std::map<int, LineRule> rules;          // lines not listed: Number, blank
};

FamilyLayout Family(int mmc)
{
    using R = LineRule;
    if (mmc == 425)
        return {3, 25, 5, 26, 2,
                {{3, {R::Code, 0, 0}}, {4, {R::Code, 2, 5}}, {5, {R::Code, 9, 10}}, {6, {R::Code, 19, 24}},
                 {7, {R::Number, 0, -1, "10"}}, {9, {R::Number, 0, -1, "20"}}, {10, {R::Number, 0, -1, "30"}},
                 {11, {R::Number, 0, -1, "100"}}, {14, {R::Number, 0, -1, "40"}}, {15, {R::Number, 0, -1, "20"}},
                 {16, {R::Number, 0, -1, "4"}}, {23, {R::NumberPlusOne}}, {24, {R::LowHalf, 30, 32}},
                 {25, {R::HighHalf, 40, 41}}}};
    if (mmc == 4251)
        return {3, 23, 3, 24, 2,
                {{3, {R::Code, 0, 0}}, {4, {R::Code, 0, 0}}, {5, {R::Code, 10, 15}}, {6, {R::Number, 0, -1, "10"}},
                 {8, {R::Number, 0, -1, "20"}}, {9, {R::Number, 0, -1, "30"}}, {10, {R::Number, 0, -1, "100"}},
                 {13, {R::Number, 0, -1, "40"}}, {14, {R::Number, 0, -1, "20"}}, {15, {R::Number, 0, -1, "4"}},
                 {22, {R::LowHalf, 20, 21}}, {23, {R::HighHalf, 30, 31}}}};
    return {2, 26, 26, 27, 1,
            {{2, {R::Code, 0, 0}}, {3, {R::Code, 5, 6}}, {4, {R::Code, 10, 11}}, {5, {R::Code, 15, 20}},
             {6, {R::Number, 0, -1, "23"}}, {7, {R::Number, 0, -1, "10"}}, {9, {R::Number, 0, -1, "20"}},
             {10, {R::Number, 0, -1, "30"}}, {11, {R::Number, 0, -1, "100"}}, {14, {R::Number, 0, -1, "40"}},
             {15, {R::Number, 0, -1, "20"}}, {16, {R::Number, 0, -1, "4"}}, {23, {R::NumberPlusOne}},
             {24, {R::Code, 25, 26}}, {25, {R::LowHalf, 30, 32}}, {26, {R::HighHalf, 40, 41}}}};
}

QString RuleValue(Frame &f, const LineRule &rule, const QVariant &v)
{
    if (IsUnset(v))
        return rule.unsetId >= 0 ? f.item(rule.unsetId) : QString::fromLatin1(rule.unsetText);
    const StoredNumber n(v);
    const qint64 bits = v.toLongLong();
    switch (rule.kind) {
    case LineRule::Code:
        return f.item(n + rule.offset);
    case LineRule::NumberPlusOne:
        return (n + 1).text();
    case LineRule::LowHalf:
        return f.item((bits & 15) + rule.offset);
    case LineRule::HighHalf:
        return f.item(((bits & 240) / 16) + rule.offset);
    case LineRule::Number:
        break;
    }
    return n.text();
}

// One labelled line of a family as the site shows it: its head (the indent,
// the two labels padded to 15, ": "), its rule and the field it shows.
struct FamilyLine {
    QString head;
    LineRule rule;
    int field;
};

// The lines of `layout`, made once per program.
QVector<FamilyLine> FamilyLines(Frame &f, const FamilyLayout &layout, int indent)
{
    QVector<FamilyLine> lines;
    const int last = SmallSystem() ? layout.lastLineSmall : layout.lastLine;
    const LineRule plain{LineRule::Number};
    for (int k = layout.firstLine; k <= last; ++k) {
        const auto it = layout.rules.find(k);
        const LineRule &rule = it == layout.rules.end() ? plain : it->second;
        // The high half reads the same byte as the low half on the line before.
        const int field = k - layout.fieldOf - (rule.kind == LineRule::HighHalf ? 1 : 0);
        lines.append({Blanks(indent) + padLeft(f.label(k) + QStringLiteral(" ") + f.label(k + layout.secondLabel), 15)
                          + QStringLiteral(": "),
                      rule, field});
    }
    return lines;
}

void WriteFamilyLines(Frame &f, const QVector<FamilyLine> &lines, db::Recordset &rs)
{
    for (const FamilyLine &line : lines)
        f.line(line.head + RuleValue(f, line.rule, FieldAt(rs, line.field)));
}

StoredNumber PortAt(db::Recordset &rs, int position)
{
    rs.moveTo(position);
    return StoredNumber(rs.value(0));
}

// The pair label of a pair's rows; empty when the first port has no station.
QString PairHead(Frame &f, db::Recordset &rs, const PortPair &pair)
{
    const QString first = f.stationOf(PortAt(rs, pair.first));
    if (first.isEmpty())
        return {};
    const QString second = pair.second >= 0 ? f.stationOf(PortAt(rs, pair.second)) : QString();
    return PairLabel(f, first, second);
}

// 425 and 4251: a head line per port pair, then the labelled lines from the
// pair's second row (its only row when the partner is missing).
void WritePairFamily(Frame &f)
{
    const QVector<FamilyLine> lines = FamilyLines(f, Family(f.mmc), 12);
    for (const PortPair &pair : PairsByPort(f.rows, RowsInPortOrder(f))) {
        const QString head = PairHead(f, f.rows, pair);
        if (head.isEmpty())
            continue;
        f.line(head);
        f.rows.moveTo(pair.second >= 0 ? pair.second : pair.first);
        WriteFamilyLines(f, lines, f.rows);
    }
}

void Write430(Frame &f)
{
    const QVector<FamilyLine> lines = FamilyLines(f, Family(430), 7);
    for (int pos : RowsInPortOrder(f)) {
        const std::optional<int16_t> port = PortOf(PortAt(f.rows, pos));
        if (!port || f.station(*port).isEmpty())
            continue;
        f.line(f.prefix(f.storedStation(*port)));
        WriteFamilyLines(f, lines, f.rows);
    }
}

// 426 and 4261: per port pair the numbered entries, each with its caption and
// three detail lines, or a caption marked missing.
void WriteEntryPairs(Frame &f)
{
    const bool is426 = f.mmc == 426;
    // Rows by port and entry; each (port, entry) is looked up in a table
    // built once instead of a search per entry.
    const QVector<int> order = f.sortedBy(f.sortedBy(RowsInPortOrder(f), QStringLiteral("entry_no")),
                                          QStringLiteral("port_no"));
    const int entryColumn = f.rows.fieldIndex(QStringLiteral("entry_no"));
    QHash<std::pair<qint64, qint64>, int> rowOf;
    QVector<StoredNumber> heads;
    for (int pos : order) {
        const StoredNumber port = PortAt(f.rows, pos);
        const QVariant entry = FieldAt(f.rows, entryColumn);
        const std::pair<qint64, qint64> key{f.rows.value(0).toLongLong(), entry.toLongLong()};
        if (!entry.isNull() && !rowOf.contains(key))
            rowOf.insert(key, pos);
        if (heads.isEmpty() || (port != heads.last() && port != heads.last() + 1))
            heads.append(port);
    }
    db::Recordset *rs = &f.rows;
    const int lastEntry = app::state().CountryCode == 1 ? 1 : 7;
    const QString indent = Blanks(12);
    auto captioned = [&](int label) -> QString { return padLeft(f.label(label), 9) + QStringLiteral(": "); };
    auto member426 = [&](const QVariant &v) -> QString {
        const QString st = f.portField(v);
        return (st.isEmpty() ? f.none() : padLeft(st, 4)) + Blanks(2);
    };
    for (const StoredNumber p : heads) {
        const QString first = f.stationOf(p);
        if (first.isEmpty())
            continue;
        // A port with a station is a 16-bit number: its key is that number.
        const qint64 key = *p.to<qint64>();
        QString prefix = PairLabel(f, first, f.stationOf(p + 1));
        for (int e = 0; e <= lastEntry; ++e) {
            const QString caption = f.label(301) + kSep + QString::number(e + 1);
            const auto found = rowOf.constFind({key, e});
            if (found == rowOf.constEnd()) {
                f.line(prefix + caption + QStringLiteral("  ==>  ") + f.lang(2247));
            } else {
                rs->moveTo(*found);
                f.line(prefix + caption);
                if (is426) {
                    f.line(padLeft(indent + f.label(4) + kSep + Trimmed(FieldAt(*rs, 2)), 45) + f.label(5) + kSep
                           + Trimmed(FieldAt(*rs, 3)));
                    QString members = indent + f.lang(8610) + QStringLiteral(": ");
                    for (int j = 1; j <= 6; ++j)
                        members += QStringLiteral("(%1)").arg(j) + member426(FieldAt(*rs, j + 4));
                    f.line(members);
                    f.line(padLeft(indent + f.label(18) + QStringLiteral(": ") + f.code(FieldAt(*rs, 4), 20), 45)
                           + f.label(19) + QStringLiteral(": ") + f.code(FieldAt(*rs, 17), 30, 1));
                } else {
                    f.line(indent + captioned(3) + padLeft(Trimmed(FieldAt(*rs, 2)), 22));
                    f.line(indent + captioned(5) + padLeft(f.portField(FieldAt(*rs, 5)), 22) + captioned(6)
                           + padLeft(f.portField(FieldAt(*rs, 6)), 22));
                    f.line(indent + captioned(7) + padLeft(f.code(FieldAt(*rs, 4), 0, 1), 22) + captioned(8)
                           + f.code(FieldAt(*rs, 7), 10, 1));
                }
            }
            if (!is426)
                prefix = indent;
        }
    }
}

// 427: port pairs with a value, two a line; a pair without a station still
// takes its place in the count.
void Write427(Frame &f)
{
    QString pending;
    int counter = 1;
    for (const PortPair &pair : PairsByPort(f.rows, RowsInPortOrder(f))) {
        const QString head = PairHead(f, f.rows, pair);
        if (!head.isEmpty()) {
            f.rows.moveTo(pair.second >= 0 ? pair.second : pair.first);
            pending += head + padLeft(f.code(FieldAt(f, 1), 0, 1), 15);
        }
        // A passed-over pair still ends a line: the entries before it keep
        // their lines.
        if (counter % 2 == 0 && !pending.isEmpty()) {
            f.line(pending);
            pending.clear();
        }
        ++counter;
    }
    if (!pending.isEmpty())
        f.line(pending);
}

// 428: per tenant the member of each port, five a line.
void Write428(Frame &f)
{
    for (int t = 0; t < 2; ++t) {
        const QString heading = QStringLiteral("(Tenant%1)").arg(t + 1);
        auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM 428 WHERE tenant_no = ?"), {t});
        if (rs->recordCount() == 0) {
            f.line(heading + f.lang(2247));
            continue;
        }
        f.line(heading);
        LineBuilder lines([&](const QString &l) { f.line(l); });
        lines.begin(5);
        for (int i = 0; i < rs->recordCount(); ++i) {
            const QString st = f.stationOf(PortAt(*rs, i), t);
            if (st.isEmpty())
                continue;
            lines.addEntry(bracketed(st, 4) + padLeft(StationOrNone(f, FieldAt(*rs, 1), t), 7));
        }
        lines.writeRestIfNotBlank();
    }
}

void Write429(Frame &f)
{
    auto rs = ProgramQuery(f, QStringLiteral("SELECT * FROM 429 ORDER BY cabinet_no,slot_no"));
    auto place = [&](const QVariant &v) { return IsUnset(v) ? f.none() : NumberText(v, 1); };
    for (int i = 0; i < rs->recordCount(); ++i) {
        rs->moveTo(i);
        f.line(QStringLiteral("(") + f.label(0) + QStringLiteral(") ") + padLeft(place(FieldAt(*rs, 0)), 6)
               + QStringLiteral("(") + f.label(1) + QStringLiteral(") ") + padLeft(place(FieldAt(*rs, 1)), 6)
               + QStringLiteral("(") + f.label(3) + QStringLiteral(") ") + f.code(FieldAt(*rs, 2)));
    }
}

void Write436(Frame &f)
{
    f.eachStationRow([&](const QString &st) {
        auto item = [&](int j) {
            return padLeft(padLeft(f.label(j + 1), 13) + QStringLiteral(": ") + f.code(FieldAt(f, j)), 20);
        };
        f.line(f.prefix(st) + item(1) + item(2) + item(3));
        f.line(Blanks(7) + item(4) + item(5) + item(6));
        const QString third = Blanks(7) + item(7);
        if (!third.trimmed().isEmpty())
            f.line(third);
    });
}

} // namespace

void WriteDataOfMmc_420(Frame &f)
{
    switch (f.mmc) {
    case 420:
        Write420(f);
        break;
    case 421: {
        const int pieces = SmallSystem() ? 2 : 6;
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st);
            for (int j = 1; j <= pieces; ++j) {
                const QVariant v = FieldAt(f, j);
                line += padLeft(QStringLiteral("(%1)").arg(j) + (IsUnset(v) ? QStringLiteral("1")
                                                                             : NumberText(v, 1)),
                                8);
            }
            f.line(line);
        });
        break;
    }
    case 422:
        f.eachStationRow([&](const QString &st) {
            QString line = f.prefix(st);
            for (int j = 1; j <= 8; ++j)
                line += padLeft(QStringLiteral("(%1)").arg(j) + f.code(FieldAt(f, j)), 8);
            f.line(line);
        });
        break;
    case 425:
    case 4251:
        WritePairFamily(f);
        break;
    case 430:
        Write430(f);
        break;
    case 426:
    case 4261:
        WriteEntryPairs(f);
        break;
    case 427:
        Write427(f);
        break;
    case 428:
        Write428(f);
        break;
    case 429:
        Write429(f);
        break;
    case 434:
        f.eachStationRow([&](const QString &st) { f.entry(padLeft(f.prefix(st) + NumberOr(FieldAt(f, 1)), 10), 7); });
        f.endEntries();
        break;
    case 435:
        f.eachStationRow(
            [&](const QString &st) { f.entry(padLeft(f.prefix(st) + f.code(FieldAt(f, 1), 0, 4), 14), 5); });
        f.endEntries();
        break;
    case 437:
        f.eachStationRow([&](const QString &st) { f.entry(padLeft(f.prefix(st) + Trimmed(FieldAt(f, 1)), 14), 5); });
        f.endEntries();
        break;
    case 436:
        Write436(f);
        break;
    default:
        // 423, 424, 431-433 and 438-499 have no lines.
        break;
    }
}

} // namespace dravin::dump
