// The exchange's number forms, dial codes, destinations, byte cutting and the
// port and station look-ups in table 724.
#include "core/numformat.h"
#include "core/portmap_lookup.h"
#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

TEST(SignRule, HeldValuesRoundTripOverTheWholeRange)
{
    struct Case { int32_t unsignedValue; int16_t held; };
    const Case cases[] = {
        {0, 0}, {100, 100}, {32767, 32767},
        {32768, -1}, {32769, -2}, {40959, -8192}, {65534, -32767}, {65535, -32768},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LongToWord(c.unsignedValue), c.held) << c.unsignedValue;
        EXPECT_EQ(WordToLong(c.held), c.unsignedValue) << c.held;
    }
    // Every held value reads back to itself; it is not the two's complement.
    for (int32_t s = -32768; s <= 32767; ++s) {
        const int32_t u = WordToLong(static_cast<int16_t>(s));
        ASSERT_GE(u, 0);
        ASSERT_LE(u, 65535);
        ASSERT_EQ(LongToWord(u), s);
    }
}

TEST(SignRule, OutOfRangeConversionsAreOverflowErrors)
{
    EXPECT_EQ(LongToWord(-5), -5);            // negative values pass unchanged
    EXPECT_EQ(LongToWord(-32768), -32768);
    EXPECT_THROW(LongToWord(65536), NumberOverflow);
    EXPECT_THROW(LongToWord(-32769), NumberOverflow);

    const std::pair<int16_t, int> bytes[] = {{-1, 255}, {-128, 128}, {-256, 0}, {0, 0}, {200, 200}, {255, 255}};
    for (const auto &[v, b] : bytes)
        EXPECT_EQ(IntToByte(v), b) << v;
    EXPECT_THROW(IntToByte(256), NumberOverflow);
    EXPECT_THROW(IntToByte(-257), NumberOverflow);

    const std::pair<double, int32_t> longs[] = {
        {4294967295.0, -1}, {2147483648.0, INT32_MIN}, {2147483647.0, INT32_MAX}, {0.0, 0},
        {-5.0, -5}, {12.4, 12}, {12.6, 13},
    };
    for (const auto &[x, v] : longs)
        EXPECT_EQ(DoubleToLong(x), v) << x;
    EXPECT_THROW(DoubleToLong(4294967296.0 + 2147483648.0), NumberOverflow);
    EXPECT_THROW(DoubleToLong(-2147483649.0), NumberOverflow);
}

TEST(DialCode, PackedCodesRoundTrip)
{
    struct Case { const char *text; int16_t held; };
    const Case cases[] = {
        {"", -32768}, {"0", 4095}, {"1", 8191}, {"9", -8192}, {"12", 4863},
        {"2580", 9600}, {"0000", 0}, {"9999", -6554}, {"*#", -11264},
        {"5678", 22136}, {"*123", -8484}, {"#", -16384}, {"1*2#", 6699},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(TextToDialCode(text), std::optional<int16_t>(c.held)) << c.text;
        EXPECT_EQ(DialCodeToText(c.held), text) << c.held;
    }
}

TEST(DialCode, EmptyPlacesAndOddCharacters)
{
    // Nibbles 12 to 15 are empty places wherever they stand.
    const std::pair<int32_t, const char *> reads[] = {
        {0x1F2F, "12"}, {0xCDEF, ""}, {0xC1D2, "12"}, {0xFFF3, "3"}, {0xABCD, "*#"},
    };
    for (const auto &[u, text] : reads)
        EXPECT_EQ(DialCodeToText(LongToWord(u)), QString::fromLatin1(text)) << std::hex << u;

    // A character that is no digit, star or hash is the digit 0.
    EXPECT_EQ(TextToDialCode(QStringLiteral("1A")), std::optional<int16_t>(4351));
    EXPECT_EQ(DialCodeToText(4351), QStringLiteral("10"));
    EXPECT_EQ(TextToDialCode(QStringLiteral(" -")), TextToDialCode(QStringLiteral("00")));
}

TEST(DialCode, TooLongForFourPlacesGivesNoValue)
{
    for (const char *text : {"12345", "00000", "*#*#*", "1234 "}) {
        const auto code = TextToDialCode(QString::fromLatin1(text));
        EXPECT_FALSE(code.has_value()) << text;
    }
    // Four zeros stay a real code, distinct from the too-long case.
    EXPECT_EQ(TextToDialCode(QStringLiteral("0000")), std::optional<int16_t>(0));
}

TEST(Destination, KindsOfHeldValues)
{
    struct Case { int16_t held; DestinationKind withCodes; DestinationKind withoutCodes; };
    const Case cases[] = {
        {-32768, DestinationKind::None, DestinationKind::None},
        {2000, DestinationKind::Special, DestinationKind::Special},
        {0, DestinationKind::Port, DestinationKind::Port},
        {25, DestinationKind::Port, DestinationKind::Port},
        {4095, DestinationKind::Port, DestinationKind::Port},      // the dial code "0" reads as a port
        {4096, DestinationKind::Port, DestinationKind::Port},
        {4097, DestinationKind::DialCode, DestinationKind::Port},
        {22136, DestinationKind::DialCode, DestinationKind::Port},
        {-1, DestinationKind::DialCode, DestinationKind::Port},
        {-8484, DestinationKind::DialCode, DestinationKind::Port},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DestinationKindOf(c.held), c.withCodes) << c.held;
        EXPECT_EQ(DestinationKindOf(c.held, false), c.withoutCodes) << c.held;
    }
}

class ByteCut : public ::testing::Test {
protected:
    void TearDown() override { codepage::SetLanguage(0); }
};

TEST_F(ByteCut, NeverSplitsADoubleByteCharacter)
{
    struct Case { int language; const char16_t *text; uint8_t max; const char16_t *expected; };
    const Case cases[] = {
        {0, u"abcdef", 4, u"abcd"},
        {0, u"abc", 3, u"abc"},
        {0, u"abc", 0, u""},
        {0, u"", 5, u""},
        {1, u"\uac00\ub098b", 3, u"\uac00"},           // 가나b: the second syllable would need bytes 3-4
        {1, u"\uac00\ub098b", 4, u"\uac00\ub098"},
        {1, u"a\uac00", 2, u"a"},
        {1, u"a\uac00", 3, u"a\uac00"},
        {1, u"abc", 255, u"abc"},
    };
    for (const Case &c : cases) {
        codepage::SetLanguage(c.language);
        EXPECT_EQ(CutByByteLength(QString::fromUtf16(c.text), c.max), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString() << " to " << int(c.max);
    }
}

// A small port and device map: port 5 stores numbers but has no device, port
// 7 has only a tenant-2 number, 201 stands on ports 9 and 10, and a station
// number carries an apostrophe.
class PortMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("site.mdb")));
        // The table as every program database declares it, with rows of our own.
        const QByteArray declaration =
            test::FileBytes(test::dataDir() + QStringLiteral("/template/724.dbt"));
        ASSERT_FALSE(declaration.isEmpty());
        test::LoadDbtText(*st->ProgramDb, QString::fromUtf8(declaration) + QStringLiteral(
            "\nappend 724\n"
            "rows\n"
            "0|1|200|300\n"
            "3|1| 21 |\\N\n"
            "5|255|205|305\n"
            "7|1|   |201\n"
            "9|1|201|309\n"
            "10|1|201|310\n"
            "11|1|O'N|\n"
            "12|\\N|212|312\n"
            "-32768|1|999|\n"
            "end\n"));
    }

    QTemporaryDir dir;
    ScopedState st;
};

TEST_F(PortMap, StationNumberByPort)
{
    struct Case { uint8_t which; int16_t port; const char *number; };
    const Case cases[] = {
        {0, 0, "200"}, {1, 0, "300"}, {2, 0, "200"},
        {0, 3, "21"}, {1, 3, ""}, {2, 3, "21"},
        {0, 7, ""}, {1, 7, "201"}, {2, 7, "201"},
        {0, 5, "205"},                 // the device does not matter here
        {0, 4, ""}, {2, 4, ""},        // not in the map
        {3, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetStationNoByPort(c.which, c.port), QString::fromLatin1(c.number))
            << int(c.which) << " " << c.port;
}

TEST_F(PortMap, StationNumberOfPortInTenant)
{
    struct Case { int16_t port; const char *tenant; const char *number; };
    const Case cases[] = {
        {0, "", "200"}, {0, "1", "200"}, {0, "2", "300"}, {0, " 2", "300"},
        {3, "", "21"}, {3, "2", ""},
        {7, "1", ""}, {7, "2", "201"},
        {5, "1", ""},                  // no device: nothing even with a number stored
        {12, "1", ""},                 // an unknown device likewise
        {4, "1", ""}, {-32768, "1", ""},
        {0, "3", ""}, {0, "0", ""},    // no station column for these
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTenantNoOfPort(c.port, QString::fromLatin1(c.tenant)), QString::fromLatin1(c.number))
            << c.port << " tenant '" << c.tenant << "'";
}

TEST_F(PortMap, PortOfStationNumber)
{
    struct Case { const char *number; const char *tenant; int16_t port; };
    const Case cases[] = {
        {"200", "", 0}, {"200", "1", 0}, {"300", "2", 0}, {"300", "1", -32768},
        {"201", "1", 9},               // on two ports: the first row
        {"201", "2", 7},
        {"O'N", "1", 11},           // an apostrophe is only a character of the number
        {"o'n", "", 11},            // station texts compare without regard to case
        {"999", "1", -32768},          // the row holds no port
        {"", "1", -32768}, {"777", "1", -32768},
        {"200", "3", -32768}, {"200", "1' OR '1'='1", -32768},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPortOfTenantNo(QString::fromLatin1(c.number), QString::fromLatin1(c.tenant)), c.port)
            << c.number << " tenant '" << c.tenant << "'";
}

TEST(PortMapErrors, MissingTableOrDatabase)
{
    ScopedState st;
    EXPECT_THROW(GetStationNoByPort(0, 1), db::DbError);
    EXPECT_EQ(GetTenantNoOfPort(1, QString()), QString());
    EXPECT_EQ(GetPortOfTenantNo(QStringLiteral("201"), QString()), NoPort);

    QTemporaryDir dir;
    st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("empty.mdb")));
    EXPECT_THROW(GetStationNoByPort(0, 1), db::DbError);
    EXPECT_EQ(GetTenantNoOfPort(1, QString()), QString());
    EXPECT_EQ(GetPortOfTenantNo(QStringLiteral("201"), QString()), NoPort);
}

} // namespace
