#include "platform/settings/numeric.h"
#include "platform/settings/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace dravin;
namespace settings = dravin::settings;

namespace {

const QString kFormdef = QString::fromLatin1(settings::kKeyPath) + QStringLiteral("FORMDEF");

// Each test works on its own settings file in a fresh folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = settings::filePath();
        path = dir.filePath(QStringLiteral("dravin.ini"));
        settings::setFilePath(path);
    }
    void TearDown() override { settings::setFilePath(previous); }

    // Writes the file as a person with a text editor would.
    void writeFile(const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray fileContent()
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    QString previous;
};

TEST_F(SettingsTest, MissingDiffersFromEmpty)
{
    EXPECT_FALSE(settings::GetRegString(kFormdef, "APPRUN").has_value()) << "no file at all";

    settings::SetRegString(kFormdef, "IMPORT_FILE_PATH", "");
    EXPECT_FALSE(settings::GetRegString(kFormdef, "APPRUN").has_value()) << "section exists, value absent";
    const auto empty = settings::GetRegString(kFormdef, "IMPORT_FILE_PATH");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    settings::SetRegString(kFormdef, "APPRUN", "1");
    EXPECT_EQ(settings::GetRegString(kFormdef, "APPRUN"), QStringLiteral("1"));
    EXPECT_EQ(settings::get("FORMDEF", "APPRUN"), QStringLiteral("1")) << "shorthand, same value";

    settings::remove("FORMDEF", "APPRUN");
    EXPECT_FALSE(settings::get("FORMDEF", "APPRUN").has_value());
    EXPECT_FALSE(settings::get("OPTION", "IMPORT_FILE_PATH").has_value()) << "sections are apart";
}

TEST_F(SettingsTest, KeyPathElsewhereIsNeitherReadNorWritten)
{
    settings::set("FORMDEF", "APPRUN", "1");
    EXPECT_FALSE(settings::GetRegString("SOFTWARE\\Other\\FORMDEF", "APPRUN").has_value());
    settings::SetRegString("SOFTWARE\\Other\\FORMDEF", "APPRUN", "2");
    EXPECT_EQ(settings::get("FORMDEF", "APPRUN"), QStringLiteral("1"));
}

TEST_F(SettingsTest, NamesMatchWithoutRegardToCase)
{
    writeFile("[COMMSETUP]\nIP_Addr=10.0.0.7\n[option]\nFixedBack=-2147483633\n");
    EXPECT_EQ(settings::get("COMMSETUP", "IP_ADDR"), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(settings::get("COMMSETUP", "ip_addr"), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(settings::get("OPTION", "FIXEDBACK"), QStringLiteral("-2147483633"));

    // A write under any spelling replaces the one value, stored upper-case.
    settings::set("COMMSETUP", "Ip_Addr", "10.0.0.8");
    EXPECT_EQ(settings::get("COMMSETUP", "IP_ADDR"), QStringLiteral("10.0.0.8"));
    const QByteArray content = fileContent();
    EXPECT_TRUE(content.contains("IP_ADDR=10.0.0.8")) << content.constData();
    EXPECT_FALSE(content.contains("IP_Addr")) << content.constData();
}

TEST_F(SettingsTest, ValueOfAnotherTypeReadsMissing)
{
    writeFile("[FORMDEF]\n"
              "NUMBER=5\n"
              "QUOTED=\"a,b\"\n"
              "LIST=a,b\n"
              "BINARY=@ByteArray(xy)\n"
              "INTEGER=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
              "SIZE=@Size(1 2)\n");
    // Text as written by hand is a string, even when it looks like a number.
    EXPECT_EQ(settings::get("FORMDEF", "NUMBER"), QStringLiteral("5"));
    EXPECT_EQ(settings::get("FORMDEF", "QUOTED"), QStringLiteral("a,b"));
    for (const char *name : {"LIST", "BINARY", "INTEGER", "SIZE"})
        EXPECT_FALSE(settings::get("FORMDEF", name).has_value()) << name;
}

TEST_F(SettingsTest, EmbeddedNulReadsAsThePartBeforeIt)
{
    settings::set("COMMSETUP", "RMTTELNO", QString::fromUtf16(u"0123\u00004567", 9));
    EXPECT_EQ(settings::get("COMMSETUP", "RMTTELNO"), QStringLiteral("0123"));
    settings::set("COMMSETUP", "RMTTELNO", QString(QChar(u'\0')));
    EXPECT_EQ(settings::get("COMMSETUP", "RMTTELNO"), QString());
}

TEST_F(SettingsTest, TextsComeBackAsWritten)
{
    // Characters the INI format gives a meaning of its own.
    const QString texts[] = {
        QStringLiteral("C:\\Import\\a,b.xls"), QStringLiteral("x=y;z # not a comment"),
        QStringLiteral("  blanks  "),          QStringLiteral("\"quoted\""),
        QStringLiteral("@Variant(0)"),         QStringLiteral("Привет 전화"),
    };
    for (const QString &text : texts) {
        settings::set("FORMDEF", "IMPORT_FILE_PATH", text);
        EXPECT_EQ(settings::get("FORMDEF", "IMPORT_FILE_PATH"), text);
    }
}

TEST_F(SettingsTest, WritesAreOnDiskAtOnceAndOthersWritesAreSeen)
{
    settings::set("COMMSETUP", "BAUDRATE", "9600");
    EXPECT_TRUE(fileContent().contains("BAUDRATE=9600")) << fileContent().constData();

    // The file replaced behind this process's back, as another instance or
    // an editor would.
    writeFile("[COMMSETUP]\nBAUDRATE=19200\nCOMPORT=3\n");
    EXPECT_EQ(settings::get("COMMSETUP", "BAUDRATE"), QStringLiteral("19200"));
    EXPECT_EQ(settings::get("COMMSETUP", "COMPORT"), QStringLiteral("3"));
}

TEST_F(SettingsTest, FileLocationFollowsOverrideThenEnvironment)
{
    const QByteArray saved = qgetenv("DRAVIN_SETTINGS");
    const QString fromEnv = dir.filePath(QStringLiteral("env.ini"));
    qputenv("DRAVIN_SETTINGS", fromEnv.toUtf8());

    EXPECT_EQ(settings::filePath(), path) << "setFilePath wins";
    settings::setFilePath({});
    EXPECT_EQ(settings::filePath(), fromEnv);
    qunsetenv("DRAVIN_SETTINGS");
    EXPECT_TRUE(settings::filePath().endsWith(QStringLiteral("/Dravin/dravin.ini")));

    if (!saved.isNull())
        qputenv("DRAVIN_SETTINGS", saved);
}

struct NumericCase {
    const char *text;
    double value;
};

TEST(NumericValue, ReadsTheNumberAtTheStart)
{
    const NumericCase cases[] = {
        {"9600 baud", 9600}, {" 1", 1},   {"\t 12", 12}, {"abc", 0},    {"", 0},
        {"2.6", 2.6},        {"-5", -5},  {"+7", 7},     {".5", 0.5},   {"1.", 1},
        {"1.5.2", 1.5},      {"1,5", 1},  {"-", 0},      {".", 0},      {"0x10", 0},      {"1e3", 1000},  {"2E-1x", 0.2},  {"7e", 7},
        {"1 2", 1},          {"b12", 0},  {"007", 7},    {"-0.25x", -0.25},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NumericValue(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

struct RoundedCase {
    const char *text;
    int64_t min;
    int64_t max;
    int64_t expected;
};

TEST(NumericValue, RoundsAndClampsIntoTheTarget)
{
    constexpr int64_t i64min = std::numeric_limits<int64_t>::min();
    constexpr int64_t i64max = std::numeric_limits<int64_t>::max();
    const RoundedCase cases[] = {
        {"2.6", -32768, 32767, 3},
        {"2.4", -32768, 32767, 2},
        {"-2.6", -32768, 32767, -3},
        {"2.5", -32768, 32767, 3},
        {"-2.5", -32768, 32767, -3},
        {"32767", -32768, 32767, 32767},
        {"70000", -32768, 32767, 32767},
        {"-70000", -32768, 32767, -32768},
        {"-1", 0, 255, 0},
        {"19200", INT32_MIN, INT32_MAX, 19200},
        {"-2147483633", INT32_MIN, INT32_MAX, -2147483633},
        {"99999999999999999999999999", i64min, i64max, i64max},
        {"-99999999999999999999999999", i64min, i64max, i64min},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumericValueRounded(QString::fromUtf8(c.text), c.min, c.max), c.expected)
            << '"' << c.text << '"';

    // Too many digits for a double still clamps instead of overflowing.
    EXPECT_EQ(NumericValueRounded(QString(400, u'9'), i64min, i64max), i64max);
}

TEST(AppendDecimal, WritesWhatQStringNumberWrites)
{
    const qint64 cases[] = {0, 7, -1, 10, -10, 255, 32767, -32768, 1234567890,
                            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (const qint64 n : cases) {
        QString out = QStringLiteral("x=");
        AppendDecimal(out, n);
        EXPECT_EQ(out, QStringLiteral("x=") + QString::number(n)) << n;
    }
}

TEST(NumericValue, BooleanText)
{
    const std::pair<const char *, bool> cases[] = {
        {"True", true}, {"true", true}, {" False ", false}, {"FALSE", false},
        {"1", true},    {"0", false},   {"-1", true},       {"0.0", false},
        {"0.4", true},  {"abc", false}, {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(BooleanValue(QString::fromUtf8(text)), expected) << '"' << text << '"';
}

} // namespace
