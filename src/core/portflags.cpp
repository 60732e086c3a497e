#include "core/portflags.h"

#include "core/state.h"
#include "platform/db/database.h"

#include <algorithm>

namespace dravin::app {

namespace {

constexpr int kBitsPerField = 8;

// Field counts by range of system kinds, for the three program columns.
struct KindRange {
    int16_t first;
    int16_t last;
    int16_t withPortBlocks;   // programs 304 and 433
    int16_t program3141;
    int16_t otherPrograms;
};

constexpr KindRange kFieldCounts[] = {
    {1, 4, 25, 0, 33},
    {5, 8, 75, 0, 108},
    {9, 16, 15, 0, 20},
    {17, 18, 2, 0, 2},
    {19, 21, 5, 0, 5},
    {30, 33, 24, 81, 33},
    {34, 37, 74, 186, 108},
};

// Unpacks the fields `firstField` to `firstField + count - 1` of the current
// row into one flag of the matrix rows, field firstField giving rows 0 to 7.
void unpack(const db::Recordset &rs, PortFlagMatrix &matrix, int firstField, int count,
            uint8_t PortFlagRow::*flag)
{
    for (int k = 0; k < count; ++k) {
        const QVariant value = rs.value(firstField + k);
        const int bits = value.isNull() ? 0 : value.toInt();
        for (int j = 0; j < kBitsPerField; ++j)
            matrix[static_cast<size_t>(k * kBitsPerField + j)].*flag = (bits >> j) & 1 ? 1 : 0;
    }
}

} // namespace

int16_t FlagFieldCount(int16_t mmc, int16_t systemKind)
{
    for (const KindRange &range : kFieldCounts) {
        if (systemKind < range.first || systemKind > range.last)
            continue;
        if (mmc == 304 || mmc == 433)
            return range.withPortBlocks;
        if (mmc == 3141)
            return range.program3141;
        return range.otherPrograms;
    }
    return 0;
}

int16_t GroupFlagFieldCount(int16_t mmc, int16_t systemKind, size_t ports)
{
    if (const int16_t n = FlagFieldCount(mmc, systemKind); n > 0)
        return n;
    // The flag fields of a block in the program's table.
    const size_t widest = mmc == 314 ? 108 : 75;
    return static_cast<int16_t>(std::min(widest, (ports + kBitsPerField - 1) / kBitsPerField));
}

void LoadFlagBits(PortFlagMatrix &matrix, int16_t mmc, int16_t port)
{
    LoadFlagBits(matrix, mmc, port, FlagFieldCount(mmc, state().SystemKind));
}

void LoadFlagBits(PortFlagMatrix &matrix, int16_t mmc, int16_t port, int16_t fieldCount)
{
    const int n = fieldCount;
    if (n <= 0)
        return;
    db::Database *database = state().ProgramDb.get();
    if (!database || !database->isOpen())
        throw db::DbError(0, QStringLiteral("No program database is open."));

    // The table name comes from the program number, the port is bound.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE port_no = ?").arg(mmc);
    state().SqlText = sql;
    const auto rs = database->openRecordset(sql, {port});
    if (rs->eof())
        return;
    rs->moveFirst();

    const size_t needed = static_cast<size_t>(n) * kBitsPerField;
    if (matrix.size() < needed)
        matrix.resize(needed);

    if (port == PortListRecord) {
        // Only the first block lists ports, also for program 304.
        unpack(*rs, matrix, 1, n, &PortFlagRow::listed);
        return;
    }
    unpack(*rs, matrix, 1, n, &PortFlagRow::flag1);
    if (mmc == 304)
        unpack(*rs, matrix, n + 1, n, &PortFlagRow::flag2);
}

uint8_t PackFlagBits(const PortFlagMatrix &matrix, int16_t i, uint8_t column)
{
    if (column != 1 && column != 2)
        return 0;
    const auto flag = column == 1 ? &PortFlagRow::flag1 : &PortFlagRow::flag2;
    int byte = 0;
    for (int j = 0; j < kBitsPerField; ++j) {
        const long row = (long{i} - 1) * kBitsPerField + j;
        if (row < 0 || static_cast<size_t>(row) >= matrix.size())
            continue;
        if (matrix[static_cast<size_t>(row)].*flag)
            byte |= 1 << j;
    }
    return static_cast<uint8_t>(byte);
}

QString AddHexAddress(const QString &text, int16_t n)
{
    uint32_t address = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        uint32_t digit = 0;   // any other character reads as 0
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        address = address * 16 + digit;
    }
    address += static_cast<uint32_t>(int32_t{n} * 16);
    return QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace dravin::app
