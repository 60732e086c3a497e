// Whole numbers as the tables store them: read whole from a field value,
// summed and multiplied without wrapping, written in decimal across the
// whole range the sums reach, and narrowed only when they fit.
#include "core/storednumber.h"

#include <gtest/gtest.h>

#include <limits>

using namespace dravin;

namespace {

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

TEST(StoredNumber, SumsAndProductsAreWrittenExactly)
{
    struct Case {
        StoredNumber number;
        const char *text;
    };
    const Case cases[] = {
        {StoredNumber(0), "0"},
        {StoredNumber(-1), "-1"},
        {StoredNumber(2147483647) + 1, "2147483648"},
        {StoredNumber(-2147483648LL) - 1, "-2147483649"},
        {StoredNumber(kMax), "9223372036854775807"},
        {StoredNumber(kMax) + 1, "9223372036854775808"},
        {StoredNumber(kMin), "-9223372036854775808"},
        {StoredNumber(kMin) - 1, "-9223372036854775809"},
        {StoredNumber(kMax) * 10, "92233720368547758070"},
        {StoredNumber(kMin) * 10, "-92233720368547758080"},
        {StoredNumber(kMax) + StoredNumber(kMax) + 2, "18446744073709551616"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.number.text().toStdString(), c.text);
}

TEST(StoredNumber, AFieldValueIsReadWhole)
{
    EXPECT_EQ(StoredNumber(QVariant(qlonglong(2147483648LL))).text(), QStringLiteral("2147483648"));
    EXPECT_EQ(StoredNumber(QVariant(kMin)), kMin);
    EXPECT_EQ(StoredNumber(QVariant(255)), 255);
    EXPECT_EQ(StoredNumber(QVariant()), 0);
    EXPECT_EQ(StoredNumber(QVariant(QStringLiteral("12"))), 12);
    EXPECT_EQ(StoredNumber(QVariant(QStringLiteral("x"))), 0);
}

TEST(StoredNumber, NarrowsOnlyWhatFits)
{
    EXPECT_EQ(StoredNumber(32767).to<int16_t>(), std::optional<int16_t>(32767));
    EXPECT_EQ(StoredNumber(-32768).to<int16_t>(), std::optional<int16_t>(-32768));
    EXPECT_EQ(StoredNumber(32768).to<int16_t>(), std::nullopt);
    EXPECT_EQ((StoredNumber(65536) + 20).to<int16_t>(), std::nullopt);
    EXPECT_EQ(StoredNumber(-1).to<char16_t>(), std::nullopt);
    EXPECT_EQ((StoredNumber(kMax) + 1).to<qint64>(), std::nullopt);
    EXPECT_EQ((StoredNumber(kMax) + 1).to<quint64>(), std::optional<quint64>(quint64(kMax) + 1));
    EXPECT_TRUE(StoredNumber(kMax) + 1 > kMax);
    EXPECT_TRUE(StoredNumber(kMin) - 1 < kMin);
}

} // namespace
