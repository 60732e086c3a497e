#include "transfer/tablelayouts.h"

#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "transfer/fieldcodec.h"

#include <QHash>
#include <climits>

namespace dravin::transfer {

namespace {

enum class KindRule { Any, Only17And18, Not17And18 };

// One run of a fixed layout with the site it exists at.
struct FixedRun {
    int16_t table;
    int offset;
    int bytes;
    int firstColumn;
    RunKind kind;
    int minVersion = INT_MIN;
    int maxVersion = INT_MAX;
    KindRule kinds = KindRule::Any;
};

constexpr RunKind B = RunKind::Byte;
constexpr RunKind W = RunKind::Word;
constexpr RunKind T = RunKind::Text;
constexpr RunKind C = RunKind::Character;

// The fixed layouts, run by run in record order.
const FixedRun kFixedRuns[] = {
    // Station groups, two forms by version.
    {601, 0, 6, 0, B}, {601, 6, 98, 6, W}, {601, 104, 11, 55, T}, {601, 115, 1, 56, B},
    {601, 116, 1, 57, B, 106}, {601, 117, 1, 58, B, 106, 374}, {601, 117, 1, 59, B, 375},
    {601, 118, 1, 61, B, 304}, {601, 119, 1, 62, B, 305}, {601, 120, 2, 63, W, 305},
    {6000, 0, 6, 0, B}, {6000, 6, 98, 6, W}, {6000, 104, 11, 55, T}, {6000, 115, 1, 56, B},
    {6000, 116, 1, 57, B, 106}, {6000, 117, 1, 58, B, 122},
    {603, 0, 1, 0, B}, {603, 1, 1, 1, B}, {603, 2, 198, 2, W}, {603, 200, 1, 101, B}, {603, 201, 1, 102, B},
    {604, 0, 1, 0, B}, {604, 1, 1, 1, B},
    {604, 2, 8, 2, W, INT_MIN, INT_MAX, KindRule::Only17And18},
    {604, 2, 198, 2, W, INT_MIN, INT_MAX, KindRule::Not17And18},
    // Port and device map: column 1 (device) is not in the message.
    {724, 0, 2, 0, W}, {724, 2, 4, 2, T}, {724, 6, 4, 3, T},
    {758, 0, 196, 0, W}, {758, 196, 12, 98, B},
    // From version 206 on; below it the table follows the generic rule.
    {834, 0, 2, 0, B, 206}, {834, 2, 4, 2, T, 206}, {834, 6, 6, 3, B, 206}, {834, 12, 16, 9, T, 206},
    {834, 28, 4, 10, B, 206}, {834, 32, 8, 14, W, 206}, {834, 40, 6, 18, B, 206}, {834, 46, 2, 24, W, 206},
    {834, 48, 24, 25, B, 206},
    {840, 0, 2, 0, W}, {840, 2, 10, 1, B}, {840, 12, 16, 11, T}, {840, 28, 8, 12, T},
    {840, 36, 12, 13, B, INT_MIN, 205}, {840, 36, 28, 13, B, 206},
    {841, 0, 20, 0, W}, {841, 20, 6, 10, B}, {841, 26, 8, 16, T}, {841, 34, 8, 17, T},
    {841, 42, 30, 18, B, INT_MIN, 299}, {841, 42, 54, 18, B, 300}, {841, 96, 64, 72, T, 300},
    {841, 160, 6, 73, W, 300}, {841, 166, 2, 76, B, 300}, {841, 168, 12, 78, W, 305},
    {841, 180, 2, 84, B, 305, 305}, {841, 180, 4, 84, B, 306},
    {8411, 0, 20, 0, W}, {8411, 20, 6, 10, B}, {8411, 26, 8, 16, T}, {8411, 34, 8, 17, T}, {8411, 42, 54, 18, B},
    {8411, 96, 64, 72, T}, {8411, 160, 6, 73, W}, {8411, 166, 2, 76, B}, {8411, 168, 12, 78, W},
    {8411, 180, 12, 84, B}, {8411, 192, 24, 96, W}, {8411, 216, 4, 108, B},
    {849, 0, 2, 0, W}, {849, 2, 2, 1, B},
    {864, 0, 18, 0, B}, {864, 18, 2, 18, W}, {864, 20, 162, 19, B},
    {899, 0, 50, 0, B},
    {997, 0, 10, 0, B}, {997, 10, 4, 10, W}, {997, 14, 128, 12, B},
    {8301, 0, 22, 0, B}, {8301, 22, 2, 22, W, 300}, {8301, 24, 44, 23, B, 300},
    {8351, 0, 10, 0, B}, {8351, 10, 6, 10, W}, {8351, 16, 17, 13, B, INT_MIN, 202}, {8351, 16, 14, 13, B, 203},
    {8351, 30, 8, 27, W, 203}, {8351, 38, 10, 31, B, 203},
    {8361, 0, 8, 0, B}, {8361, 8, 34, 8, T}, {8361, 42, 4, 9, B}, {8361, 46, 34, 13, T}, {8361, 80, 18, 14, T},
    {8361, 98, 2, 15, W}, {8361, 100, 28, 16, B},
    {8362, 0, 128, 0, B},
    // Dump pages: the address text, then 64 characters.
    {990, 0, 6, 0, T}, {990, 6, 64, 1, C},
    {9901, 0, 8, 0, T}, {9901, 8, 64, 1, C},
};

// Records of plain bytes, and of a word followed by bytes.
const int16_t kAllBytes[] = {805, 823, 837, 845, 850, 8051, 8391, 8455, 8471};
const int16_t kWordThenBytes[] = {304, 314, 433, 3041};
// Tables with a fixed layout on download that go by the generic rule on upload.
const int16_t kGenericOnUpload[] = {724, 850, 990, 9901};
// Text-field tables.
const int16_t kTextFieldTables[] = {219, 420, 726, 7261, 727};

template <typename Array>
bool among(const Array &a, int16_t table)
{
    for (int16_t t : a)
        if (t == table)
            return true;
    return false;
}

bool exists(const FixedRun &r, const LayoutSite &site)
{
    if (site.dbVersion < r.minVersion || site.dbVersion > r.maxVersion)
        return false;
    const bool kind1718 = site.systemKind == 17 || site.systemKind == 18;
    switch (r.kinds) {
    case KindRule::Only17And18: return kind1718;
    case KindRule::Not17And18: return !kind1718;
    default: return true;
    }
}

const QHash<int16_t, QVector<FixedRun>> &fixedByTable()
{
    static const QHash<int16_t, QVector<FixedRun>> byTable = [] {
        QHash<int16_t, QVector<FixedRun>> built;
        for (const FixedRun &r : kFixedRuns)
            built[r.table].append(r);
        return built;
    }();
    return byTable;
}

void setText(db::Recordset &row, int column, const QString &text)
{
    if (column >= row.fieldCount())
        return;
    try {
        row.setValue(column, text);
    } catch (const db::DbError &) {
    }
}

} // namespace

LayoutSite CurrentLayoutSite()
{
    const app::State &st = app::state();
    return {st.DbVersion, st.SystemKind};
}

std::optional<QVector<LayoutRun>> FixedLayoutOf(int16_t table, const MsgLayout &layout, const LayoutSite &site,
                                                Direction direction)
{
    if (direction == Direction::Upload && among(kGenericOnUpload, table))
        return std::nullopt;
    QVector<LayoutRun> runs;
    const int n = layout.fieldCount;
    if (among(kAllBytes, table)) {
        if (n > 0)
            runs.append({0, n, 0, RunKind::Byte});
        return runs;
    }
    if (among(kWordThenBytes, table)) {
        if (n > 0)
            runs.append({0, 2, 0, RunKind::Word});
        if (n > 1)
            runs.append({2, n - 1, 1, RunKind::Byte});
        return runs;
    }
    const auto it = fixedByTable().constFind(table);
    if (it == fixedByTable().constEnd())
        return std::nullopt;
    // Version 205 and below: the table has no fixed layout yet.
    if (table == 834 && site.dbVersion < 206)
        return std::nullopt;
    for (const FixedRun &r : *it) {
        if (!exists(r, site))
            continue;
        LayoutRun run{r.offset, r.bytes, r.firstColumn, r.kind};
        run.ffIsSpace = table == 9901;
        runs.append(run);
    }
    return runs;
}

QVector<LayoutRun> RecordRunsOf(int16_t table, const MsgLayout &layout, const LayoutSite &site, Direction direction)
{
    if (auto fixed = FixedLayoutOf(table, layout, site, direction))
        return *fixed;
    const QSet<int> texts = TextFieldsOf(table, layout);
    QVector<LayoutRun> runs;
    int offset = 0;
    for (int c = 0; c < layout.fieldCount; ++c) {
        const int size = layout.fieldSize(c);
        if (size <= 0)
            continue;
        RunKind kind = RunKind::Text;
        if (size == 1 && !texts.contains(c))
            kind = RunKind::Byte;
        else if (size == 2 && !texts.contains(c))
            kind = RunKind::Word;
        runs.append({offset, size, c, kind});
        offset += size;
    }
    return runs;
}

QSet<int> TextFieldsOf(int16_t table, const MsgLayout &layout)
{
    QSet<int> fields;
    const auto range = [&fields](int first, int last) {
        for (int f = first; f <= last; ++f)
            fields.insert(f);
    };
    switch (table) {
    case 219:
    case 420:
        for (int f = table == 420 ? 1 : 0; f < layout.fieldCount; ++f)
            if (layout.fieldSize(f) == 2)
                fields.insert(f);
        break;
    case 726: range(6, 22); break;
    case 7261: range(5, 21); break;
    case 727: fields.insert(7); break;
    default: break;
    }
    return fields;
}

QVector<int16_t> TablesWithOwnLayout()
{
    QVector<int16_t> tables = fixedByTable().keys().toVector();
    for (int16_t t : kAllBytes)
        tables << t;
    for (int16_t t : kWordThenBytes)
        tables << t;
    for (int16_t t : kTextFieldTables)
        tables << t;
    return tables;
}

void DecodeFixedRecord(db::Recordset &row, const QByteArray &rx, int32_t start, const QVector<LayoutRun> &runs)
{
    for (const LayoutRun &run : runs) {
        const int32_t at = start + run.offset;
        if (at < 0 || qint64(at) + run.bytes > rx.size())
            return;   // past the data: this run and the later ones stay unset
        switch (run.kind) {
        case RunKind::Byte: UnpackByteFields(row, rx, run.firstColumn, run.columns(), at); break;
        case RunKind::Word: UnpackWordFields(row, rx, run.firstColumn, run.columns(), at); break;
        case RunKind::Text:
            if (const auto text = UnpackTextField(rx, run.bytes, at))
                setText(row, run.firstColumn, *text);
            break;
        case RunKind::Character:
            for (int i = 0; i < run.bytes; ++i) {
                const uint8_t b = static_cast<uint8_t>(rx.at(at + i));
                setText(row, run.firstColumn + i,
                        b == 0xFF && run.ffIsSpace ? QStringLiteral(" ") : codepage::Decode(QByteArray(1, char(b))));
            }
            break;
        }
    }
}

} // namespace dravin::transfer
