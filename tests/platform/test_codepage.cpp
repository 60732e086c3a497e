#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

namespace codepage = dravin::codepage;

namespace {

constexpr int kEnglish = 0;
constexpr int kKorean = 1;
constexpr int kRussian = 10;

// The code page is process-wide; every test starts and ends on English.
class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { codepage::SetLanguage(kEnglish); }
    void TearDown() override { codepage::SetLanguage(kEnglish); }
};

TEST_F(CodePageTest, CodePageOfEachLanguage)
{
    const std::pair<int, const char *> cases[] = {
        {0, "CP1252"}, {1, "CP949"}, {2, "CP1252"}, {9, "CP1252"},
        {10, "CP1251"}, {11, "CP1252"}, {-1, "CP1252"},
    };
    for (const auto &[index, name] : cases)
        EXPECT_STREQ(codepage::CodePageForLanguage(index), name) << index;

    codepage::SetLanguage(kKorean);
    EXPECT_STREQ(codepage::Current(), "CP949");
}

struct EncodeCase {
    int language;
    const char16_t *text;
    const char *bytes;
    bool whole;   // every character has bytes of its own: no '?' stands in
};

// Encode puts '?' for a character the code page lacks; EncodeExactly gives
// the same bytes only when it had no need to.
TEST_F(CodePageTest, EncodeAndByteLength)
{
    const EncodeCase cases[] = {
        {kEnglish, u"abc", "abc", true},
        {kEnglish, u"a?b", "a?b", true},                       // a question mark of the text
        {kEnglish, u"\u00e9\u20ac", "\xE9\x80", true},         // é €
        {kEnglish, u"\uac00", "?", false},                     // a Hangul syllable
        {kEnglish, u"a\U0001F600b", "a?b", false},             // one '?' for a surrogate pair
        {kEnglish, u"\u00e4\u00f6\u20ac\u65e5", "\xE4\xF6\x80?", false},   // äö€日
        {kEnglish, u"\u0081\u009d", "\x81\x9D", true},         // unassigned bytes, back as they came
        {kEnglish, u"\u0080", "?", false},                     // 0x80 is the euro sign
        {kEnglish, u"a\xd800" u"b", "a?b", false},             // an unpaired surrogate
        {kKorean, u"\uac00", "\xB0\xA1", true},                // 가: two bytes
        {kKorean, u"a\uac00\ub098b", "a\xB0\xA1\xB3\xAA" "b", true},
        {kKorean, u"\u6f22\u5b57\u00df", "\xF9\xD3\xED\xAE\xA9\xAC", true},          // 漢字ß
        {kKorean, u"\u6f22\u5b57\u00df\u00e9", "\xF9\xD3\xED\xAE\xA9\xAC?", false},  // é is not
        {kRussian, u"\u0416\u0430", "\xC6\xE0", true},         // Жа
        {kRussian, u"\u20ac\u00e9", "\x88?", false},           // € in cp1251, é is not
        {kRussian, u"\u0098", "\x98", true},                   // unassigned in cp1251
    };
    for (const auto &c : cases) {
        codepage::SetLanguage(c.language);
        const QString text = QString::fromUtf16(c.text);
        const QByteArray expected(c.bytes);
        EXPECT_EQ(codepage::Encode(text), expected) << text.toStdString();
        EXPECT_EQ(codepage::ByteLength(text), expected.size()) << text.toStdString();
        EXPECT_EQ(codepage::EncodeExactly(text), c.whole ? std::optional(expected) : std::nullopt)
            << text.toStdString();
    }
}

TEST_F(CodePageTest, AsciiIsItsOwnBytesInEveryCodePage)
{
    // ASCII texts are encoded, measured and cut without a converter; the
    // converter must agree that each code page holds them as their own bytes.
    QByteArray ascii;
    for (int b = 1; b < 0x80; ++b)
        ascii.append(static_cast<char>(b));
    const QString text = QString::fromLatin1(ascii);
    for (const int language : {kEnglish, kKorean, kRussian}) {
        codepage::SetLanguage(language);
        EXPECT_EQ(codepage::Decode(ascii), text) << language;
        EXPECT_EQ(codepage::Encode(text), ascii) << language;
        EXPECT_EQ(codepage::ByteLength(text), ascii.size()) << language;
        EXPECT_EQ(codepage::CutToBytes(text, 11), text.left(11)) << language;
        // An ASCII character before a double-byte one counts one byte.
        EXPECT_EQ(codepage::CutToBytes(QString::fromUtf16(u"ab\uac00cd"), 3).size(), language == kKorean ? 2 : 3)
            << language;
    }
}

TEST_F(CodePageTest, DecodeReversesEncode)
{
    const std::pair<int, const char16_t *> cases[] = {
        {kEnglish, u"Caf\u00e9 \u20ac5"},
        {kKorean, u"\uc804\ud654 123"},
        {kRussian, u"\u0422\u0435\u043b\u0435\u0444\u043e\u043d"},
    };
    for (const auto &[language, text] : cases) {
        codepage::SetLanguage(language);
        const QString original = QString::fromUtf16(text);
        EXPECT_EQ(codepage::Decode(codepage::Encode(original)), original);
    }
}

TEST_F(CodePageTest, EveryByteOfASingleByteCodePageComesBack)
{
    // The bytes cp1252 and cp1251 leave unassigned stand for the C1 control
    // characters of their values, and go back to the same bytes.
    for (const int language : {kEnglish, kRussian}) {
        codepage::SetLanguage(language);
        QByteArray all;
        for (int b = 1; b <= 0xFF; ++b)
            all.append(static_cast<char>(b));
        const QString text = codepage::Decode(all);
        EXPECT_EQ(text.size(), all.size()) << language;
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << language;
        EXPECT_EQ(codepage::Encode(text), all) << language;
        EXPECT_EQ(codepage::ByteLength(text), all.size()) << language;
    }
    codepage::SetLanguage(kEnglish);
    EXPECT_EQ(codepage::Decode(QByteArray("a\x81\x8D\x8F\x90\x9D" "b")),
              QString::fromUtf16(u"a\u0081\u008d\u008f\u0090\u009db"));
    // Other C1 controls are no character of cp1252 (0x80 is the euro sign).
    EXPECT_EQ(codepage::Encode(QString::fromUtf16(u"\u0080\u0098")), QByteArray("??"));
}

TEST_F(CodePageTest, DecodeReplacesBytesThatAreNoCharacter)
{
    // A byte cp949 has no character for, and a lone lead byte at the end.
    codepage::SetLanguage(kKorean);
    EXPECT_EQ(codepage::Decode(QByteArray("a\xFF" "b")), QString::fromUtf16(u"a\ufffdb"));
    EXPECT_EQ(codepage::Decode(QByteArray("a\xB0")), QString::fromUtf16(u"a\ufffd"));
}

struct CutCase {
    int language;
    const char16_t *text;
    int maxBytes;
    const char16_t *expected;
};

TEST_F(CodePageTest, CutToBytesNeverSplitsACharacter)
{
    const CutCase cases[] = {
        {kKorean, u"a\uac00\ub098", 1, u"a"},
        {kKorean, u"a\uac00\ub098", 2, u"a"},              // 가 would need bytes 2 and 3
        {kKorean, u"a\uac00\ub098", 3, u"a\uac00"},
        {kKorean, u"a\uac00\ub098", 5, u"a\uac00\ub098"},
        {kKorean, u"a\uac00\ub098", 50, u"a\uac00\ub098"},
        {kKorean, u"\uac00", 1, u""},
        {kKorean, u"abc", 0, u""},
        {kKorean, u"abc", -3, u""},
        {kRussian, u"\u041f\u0440\u0438\u0432\u0435\u0442", 3, u"\u041f\u0440\u0438"},
        {kEnglish, u"a\U0001F600b", 2, u"a\U0001F600"},   // the pair is one byte, '?'
        {kEnglish, u"a\U0001F600b", 1, u"a"},
    };
    for (const auto &c : cases) {
        codepage::SetLanguage(c.language);
        const QString text = QString::fromUtf16(c.text);
        const QString cut = codepage::CutToBytes(text, c.maxBytes);
        EXPECT_EQ(cut, QString::fromUtf16(c.expected)) << text.toStdString() << " / " << c.maxBytes;
        EXPECT_LE(codepage::ByteLength(cut), std::max(c.maxBytes, 0));
    }
}

} // namespace
