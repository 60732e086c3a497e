// Sub-program tables of the newer models, built from their parent tables of
// the older models by a fixed field mapping.
#include "convert/convrun.h"

#include <QHash>

namespace dravin::convert {

namespace {

enum class Take {
    Copy,          // the source field as it is
    Zero,          // the 16-bit value 0
    High,          // upper byte of the source field
    Low,           // lower byte of the source field
    ForwardCode,   // 1021's forward code: 5 -> 6, 6 -> 0, 7 -> 5, others as they are
};

struct Move {
    int target;
    int source;
    Take take = Take::Copy;
};

enum class Shape {
    Listed,        // the moves below
    SameButReserved,   // every field by position, except fields named "reserved"
    Same,          // every field by position
    NoMapping,     // nothing is known of the table: skipped with a check-list line
};

struct SubTable {
    Shape shape;
    std::vector<Move> moves;
    QStringList notes;     // check-list lines after the first
};

std::vector<Move> span(int target, int source, int count)
{
    std::vector<Move> out;
    for (int i = 0; i < count; ++i)
        out.push_back({target + i, source + i});
    return out;
}

std::vector<Move> join(std::initializer_list<std::vector<Move>> parts)
{
    std::vector<Move> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const QHash<int, SubTable> &subTables()
{
    static const QHash<int, SubTable> tables = [] {
        const QString mustInput = QStringLiteral("before upload to system.");
        const QStringList checkEach = {QStringLiteral("So you must check about the value of each field"), mustInput};
        QHash<int, SubTable> t;
        t[1021] = {Shape::Listed,
                   {{0, 0}, {1, 1}, {3, 2}, {5, 3}, {7, 5}, {9, 4}, {10, 14, Take::ForwardCode}},
                   {QStringLiteral("So [External Forward] doesn't conversion and deleted.")}};
        for (int n : {1031, 1081, 1151, 2021, 8071, 8201})
            t[n] = {Shape::SameButReserved, {}, {}};
        t[8202] = {Shape::SameButReserved, {},
                   {QStringLiteral("So You must input value of the [Signal G/W],[IP Type] fields "), mustInput}};
        t[8301] = {Shape::Same, {},
                   {QStringLiteral("So You must input value of the [IP Type],[Public IP] fields "), mustInput}};
        t[8311] = {Shape::Listed, join({span(0, 0, 15), {{15, 17}}}),
                   {QStringLiteral("So [FAX Count],[CLIP Table],[VOIP Mode] items are deleted and "),
                    QStringLiteral("you must input value of the [Reset],[Public IP] fields "), mustInput}};
        t[8321] = {Shape::Listed, join({{{0, 0}, {1, 0, Take::Zero}, {2, 2}, {3, 5}, {4, 3}, {5, 4}}, span(6, 6, 4)}),
                   {}};
        t[8341] = {Shape::Listed,
                   {{0, 2}, {1, 1}, {2, 4}, {3, 6}, {4, 7}, {5, 8}, {6, 25}, {7, 9}, {8, 19}, {9, 20}, {10, 21},
                    {13, 23}, {14, 14, Take::High}, {15, 14, Take::Low}, {16, 15, Take::High}, {17, 15, Take::Low}},
                   checkEach};
        t[8351] = {Shape::Listed,
                   join({span(0, 0, 8), {{9, 8}}, span(12, 10, 4), {{16, 16}, {17, 19}, {19, 17}, {24, 18}}}),
                   checkEach};
        t[8361] = {Shape::Listed,
                   join({{{0, 2}, {2, 3}, {3, 20}}, span(4, 4, 5), span(9, 12, 4), span(13, 9, 3), {{16, 17}, {17, 21}}}),
                   checkEach};
        t[3141] = {Shape::NoMapping, {}, {}};
        return t;
    }();
    return tables;
}

QVariant taken(const QVariant &v, Take take)
{
    switch (take) {
    case Take::Copy:
        return v;
    case Take::Zero:
        return 0;
    case Take::High:
        // The byte itself, never its sign: a packed value of 0x8000 and up
        // gives 128-255.
        return v.isNull() ? QVariant() : QVariant((v.toInt() >> 8) & 0xFF);
    case Take::Low:
        return v.isNull() ? QVariant() : QVariant(v.toInt() & 0xFF);
    case Take::ForwardCode:
        if (v.isNull())
            return v;
        switch (v.toInt()) {
        case 5: return 6;
        case 6: return 0;
        case 7: return 5;
        default: return v;
        }
    }
    return v;
}

} // namespace

bool IsSubTable(int mmcNo) { return subTables().contains(mmcNo); }

void ConvertToSubTable(ConvRun &run, const ConvMmcEntry &entry, int16_t movedBase, bool moveFlag)
{
    const int n = entry.MmcNo;
    const auto found = subTables().constFind(n);
    if (found == subTables().constEnd())
        return;
    const SubTable &map = *found;
    const QString table = QString::number(n);
    const QString parent = QString::number((n + 5) / 10);
    if (!run.ConvTargetDb->tableExists(table))
        return;

    if (map.shape == Shape::NoMapping) {
        // What the older table's fields mean for this one is not known, so
        // nothing is guessed: the table stays as the template has it.
        if (run.ConvSourceDb->tableExists(parent)
            && run.ConvSourceDb->scalar(QStringLiteral("SELECT count(*) FROM [%1]").arg(parent)).toInt() > 0)
            WriteProgramBlock(run, entry,
                              {QStringLiteral("- Changed the database structure."),
                               QStringLiteral("       So this MMC doesn't conversion..")});
        return;
    }

    int added = -1;
    run.attempt(table, [&] {
        run.ConvTargetDb->execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        if (!run.ConvSourceDb->tableExists(parent))
            return;
        db::RowReader src(*run.ConvSourceDb, QStringLiteral("SELECT * FROM [%1]").arg(parent));
        const auto def = run.ConvTargetDb->tableDef(table);
        const int targetFields = def ? int(def->fields.size()) : 0;
        std::vector<Move> moves = map.moves;
        if (map.shape != Shape::Listed) {
            for (int f = 0; f < src.fieldCount(); ++f)
                if (map.shape == Shape::Same || src.fieldNames()[f] != QStringLiteral("reserved"))
                    moves.push_back({f, f});
        }
        auto out = db::Recordset::forAppend(*run.ConvTargetDb, table);
        added = 0;
        int row = 0;
        while (src.next()) {
            ++row;
            const bool ok = run.attempt(QStringLiteral("%1 row %2").arg(table).arg(row), [&] {
                out->addNew();
                for (const Move &m : moves) {
                    if (m.target >= targetFields || (m.take != Take::Zero && m.source >= src.fieldCount()))
                        continue;
                    out->setValue(m.target, taken(m.take == Take::Zero ? QVariant() : src.value(m.source), m.take));
                }
                out->update();
            });
            if (out->editMode() != db::Recordset::EditMode::None)
                out->cancelUpdate();
            if (ok)
                ++added;
        }
        if (row > 0 && !map.notes.isEmpty()) {
            QStringList lines{QStringLiteral("- Changed the database structure.")};
            for (const QString &note : map.notes)
                lines << QStringLiteral("        ") + note;
            WriteProgramBlock(run, entry, lines);
        }
    });
    run.attempt(table, [&] { RenumberPortFields(run, entry, movedBase, moveFlag); });
}

} // namespace dravin::convert
