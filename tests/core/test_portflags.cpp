// The port flag matrix: field counts, unpacking a port's record and packing
// it back; and the dump address arithmetic.
#include "core/portflags.h"
#include "core/state.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

TEST(PortFlags, FieldCountByProgramAndSystemKind)
{
    struct Case { int16_t mmc; int16_t kind; int16_t n; };
    const Case cases[] = {
        {304, 1, 25}, {433, 4, 25}, {304, 5, 75}, {433, 8, 75}, {304, 9, 15}, {304, 16, 15},
        {304, 17, 2}, {304, 18, 2}, {433, 19, 5}, {304, 21, 5}, {304, 30, 24}, {433, 33, 24},
        {304, 34, 74}, {304, 37, 74},
        {3141, 1, 0}, {3141, 21, 0}, {3141, 30, 81}, {3141, 37, 186},
        {314, 1, 33}, {314, 5, 108}, {314, 9, 20}, {314, 17, 2}, {314, 19, 5}, {314, 30, 33}, {314, 34, 108},
        // Kinds outside the table keep no flag fields.
        {304, 0, 0}, {304, 22, 0}, {314, 29, 0}, {304, 38, 0}, {314, 38, 0}, {3141, 38, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FlagFieldCount(c.mmc, c.kind), c.n) << c.mmc << " on kind " << c.kind;
}

// System kind 17 gives two flag fields a block.  Table 304 carries two
// blocks (f1-f2, f3-f4), table 314 one.
class FlagBits : public ::testing::Test {
protected:
    void SetUp() override
    {
        st->SystemKind = 17;
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("site.mdb")));
        test::LoadDbtText(*st->ProgramDb, QStringLiteral(
            "table 304\n"
            "col port_no integer\ncol f1 byte\ncol f2 byte\ncol f3 byte\ncol f4 byte\n"
            "key port_no\n"
            "rows\n"
            "1|133|\\N|0|255\n"
            "2000|5|\\N|255|255\n"
            "end\n"
            "table 314\n"
            "col port_no integer\ncol f1 byte\ncol f2 byte\ncol extra byte\n"
            "key port_no\n"
            "rows\n"
            "4|\\N|96|255\n"
            "end\n"));
    }

    // Every flag of every row set, so that a load shows what it cleared.
    static PortFlagMatrix allSet(size_t rows)
    {
        return PortFlagMatrix(rows, PortFlagRow{1, 1, 1});
    }

    static std::vector<int> column(const PortFlagMatrix &m, uint8_t PortFlagRow::*flag)
    {
        std::vector<int> out;
        for (const PortFlagRow &row : m)
            out.push_back(row.*flag);
        return out;
    }

    QTemporaryDir dir;
    ScopedState st;
};

TEST_F(FlagBits, PortRecordOfProgram304FillsBothBlocks)
{
    PortFlagMatrix m = allSet(16);
    LoadFlagBits(m, 304, 1);
    // 133 = bits 0, 2, 7; the Null field clears its eight rows.
    EXPECT_EQ(column(m, &PortFlagRow::flag1), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(column(m, &PortFlagRow::flag2), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(column(m, &PortFlagRow::listed), std::vector<int>(16, 1));

    // Packing gives back the stored bytes, a Null field as 0.
    const std::tuple<int16_t, uint8_t, int> packed[] = {
        {1, 1, 133}, {2, 1, 0}, {1, 2, 0}, {2, 2, 255}, {1, 3, 0}, {1, 0, 0},
    };
    for (const auto &[i, col, byte] : packed)
        EXPECT_EQ(PackFlagBits(m, i, col), byte) << "field " << i << " column " << int(col);
}

TEST_F(FlagBits, PortListRecordFillsOnlyListed)
{
    PortFlagMatrix m = allSet(16);
    LoadFlagBits(m, 304, PortListRecord);
    EXPECT_EQ(column(m, &PortFlagRow::listed), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(column(m, &PortFlagRow::flag1), std::vector<int>(16, 1));
    EXPECT_EQ(column(m, &PortFlagRow::flag2), std::vector<int>(16, 1));
}

TEST_F(FlagBits, OneBlockProgramLeavesTheSecondFlag)
{
    PortFlagMatrix m = allSet(16);
    LoadFlagBits(m, 314, 4);
    // 96 = bits 5 and 6 of the second field; the column after the block is not read.
    EXPECT_EQ(column(m, &PortFlagRow::flag1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(column(m, &PortFlagRow::flag2), std::vector<int>(16, 1));
}

TEST_F(FlagBits, NothingChangesWithoutARecordOrFlagFields)
{
    const PortFlagMatrix before = allSet(16);
    PortFlagMatrix m = before;
    LoadFlagBits(m, 304, 2);            // no record for port 2
    EXPECT_EQ(m, before);

    st->SystemKind = 38;                // no flag fields on this kind
    LoadFlagBits(m, 304, 1);
    EXPECT_EQ(m, before);
}

TEST_F(FlagBits, ShortMatrixGrowsSoNoFlagIsLost)
{
    PortFlagMatrix m(3);
    LoadFlagBits(m, 304, 1);
    ASSERT_EQ(m.size(), 16u);
    EXPECT_EQ(PackFlagBits(m, 1, 1), 133);
    EXPECT_EQ(PackFlagBits(m, 2, 2), 255);

    // Rows outside the matrix add nothing when packing.
    PortFlagMatrix shortOne(4, PortFlagRow{0, 1, 0});
    EXPECT_EQ(PackFlagBits(shortOne, 1, 1), 15);
    EXPECT_EQ(PackFlagBits(shortOne, 2, 1), 0);
    EXPECT_EQ(PackFlagBits(shortOne, 0, 1), 0);
}

TEST_F(FlagBits, MissingTableReachesTheCaller)
{
    PortFlagMatrix m(16);
    EXPECT_THROW(LoadFlagBits(m, 433, 1), db::DbError);
}

TEST(DumpAddress, NextRowAddress)
{
    struct Case { const char *text; int16_t n; const char *address; };
    const Case cases[] = {
        {"1ff0", 1, "00002000"},
        {"12AB", 0, "000012AB"},
        {"", 1, "00000010"},
        {"abcdef", 1, "00ABCDFF"},
        {"FF", 1, "0000010F"},
        {"1g", 0, "00000010"},             // a character that is no hex digit reads as 0
        {"7FFFFFF0", 1, "80000000"},
        {"FFFFFFF0", 1, "00000000"},       // 32-bit addresses wrap
        {"123456789", 0, "23456789"},
        {"0", -1, "FFFFFFF0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddHexAddress(QString::fromLatin1(c.text), c.n), QString::fromLatin1(c.address))
            << c.text << " + " << c.n;
}

} // namespace
