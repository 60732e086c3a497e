// The field codec of table messages: bytes, words by the exchange's sign
// rule, fixed-width texts, and where a run stops when a field fails.
#include "platform/codepage/codepage.h"
#include "platform/db/database.h"
#include "support/testsupport.h"
#include "transfer/fieldcodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::transfer;

namespace {

class FieldCodec : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;

    void SetUp() override
    {
        db = db::Database::create(dir.filePath(QStringLiteral("codec.mdb")));
        test::LoadDbtText(*db, QStringLiteral("table t\n"
                                              "col b1 byte\ncol b2 byte\ncol b3 byte\n"
                                              "col w1 integer\ncol w2 long\ncol name text(8)\n"));
    }

    // A recordset positioned on one row holding `values`.
    std::unique_ptr<db::Recordset> rowOf(const QVariantList &values)
    {
        db->execute(QStringLiteral("DELETE FROM t"));
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM t"));
        rs->addNew();
        for (int i = 0; i < values.size(); ++i)
            rs->setValue(i, values[i]);
        rs->update();
        rs = db->openRecordset(QStringLiteral("SELECT * FROM t"));
        rs->moveFirst();
        return rs;
    }
};

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(FieldCodecWords, SignRuleBothWays)
{
    struct Case {
        int32_t value;
        const char *wire;
    };
    const Case cases[] = {{0, "0000"},      {1000, "03e8"},     {32767, "7fff"}, {-1, "8000"},
                          {-2, "8001"},     {-32767, "fffe"},   {-32768, "ffff"}};
    for (const Case &c : cases) {
        const auto w = WordOnWire(c.value);
        ASSERT_TRUE(w.has_value()) << c.value;
        const QByteArray bytes = hex(c.wire);
        EXPECT_EQ(*w, static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1])))
            << c.value;
        EXPECT_EQ(WordFromWire(bytes[0], bytes[1]), c.value) << c.wire;
    }
    // A value of 32768 to 65535 from a wider column goes out as it is and
    // comes back by the sign rule.
    EXPECT_EQ(*WordOnWire(40000), 40000);
    EXPECT_EQ(WordFromWire(0x9C, 0x40), 32767 - 40000);
    EXPECT_FALSE(WordOnWire(65536).has_value());
    EXPECT_FALSE(WordOnWire(-32769).has_value());
}

TEST_F(FieldCodec, PacksARowAndUnpacksItBack)
{
    auto rs = rowOf({5, QVariant(), 255, -2, 40000, QStringLiteral("AB")});
    QByteArray tx(3 + 4 + 4, '\0');
    EXPECT_EQ(PackByteFields(*rs, tx, 0, 3, 0), 3);
    EXPECT_EQ(PackWordFields(*rs, tx, 3, 2, 3), 2);
    EXPECT_TRUE(PackTextField(rs->text(QStringLiteral("name")), tx, 4, 7));
    EXPECT_EQ(tx, hex("05ffff" "8001" "9c40" "41422020"));

    db->execute(QStringLiteral("DELETE FROM t"));
    auto out = db->openRecordset(QStringLiteral("SELECT * FROM t"));
    out->addNew();
    EXPECT_EQ(UnpackByteFields(*out, tx, 0, 3, 0), 3);
    EXPECT_EQ(UnpackWordFields(*out, tx, 3, 2, 3), 2);
    out->setValue(5, *UnpackTextField(tx, 4, 7));
    out->update();
    out = db->openRecordset(QStringLiteral("SELECT * FROM t"));
    out->moveFirst();
    EXPECT_EQ(out->value(0).toInt(), 5);
    EXPECT_EQ(out->value(1).toInt(), 255);   // Null went out as 255 and stays 255
    EXPECT_EQ(out->value(2).toInt(), 255);
    EXPECT_EQ(out->value(3).toInt(), -2);
    EXPECT_EQ(out->value(4).toInt(), 32767 - 40000);
    EXPECT_EQ(out->value(5).toString(), QStringLiteral("AB"));
}

TEST_F(FieldCodec, NullAndLowestWordGoOutAsFFFF)
{
    auto rs = rowOf({0, 0, 0, QVariant(), -32768});
    QByteArray tx(4, '\0');
    EXPECT_EQ(PackWordFields(*rs, tx, 3, 2, 0), 2);
    EXPECT_EQ(tx, hex("ffffffff"));
}

TEST(FieldCodecTexts, PaddingTrimmingAndWidth)
{
    struct Case {
        const char *text;
        const char *wire;   // nullptr: nothing written
    };
    const Case cases[] = {
        // What does not fit for its blanks is a row of the site-fault table
        // (tests/files/test_sitefile_guards.cpp).
        {"AB", "41422020"}, {"", "20202020"}, {" AB", "20414220"}, {"ABCDE", nullptr},
    };
    for (const Case &c : cases) {
        QByteArray tx(4, '\0');
        const bool written = PackTextField(QString::fromLatin1(c.text), tx, 4, 0);
        EXPECT_EQ(written, c.wire != nullptr) << c.text;
        EXPECT_EQ(tx, c.wire ? hex(c.wire) : QByteArray(4, '\0')) << c.text;
    }
    EXPECT_EQ(*UnpackTextField(hex("4142ffff"), 4, 0), QStringLiteral("AB"));
    EXPECT_EQ(*UnpackTextField(hex("ffffffff"), 4, 0), QString());
    EXPECT_EQ(*UnpackTextField(hex("20414220"), 4, 0), QStringLiteral("AB"));
    // Only spaces are trimmed: a zero byte stays a character.
    EXPECT_EQ(UnpackTextField(hex("41004220"), 4, 0)->size(), 3);
    // Nothing is read outside the buffer.
    EXPECT_FALSE(UnpackTextField(hex("4142"), 4, 0).has_value());
    QByteArray small(3, '\0');
    EXPECT_FALSE(PackTextField(QStringLiteral("AB"), small, 4, 0));
    EXPECT_EQ(small, QByteArray(3, '\0'));
}

// A character the code page in force lacks has no bytes on the wire: the
// field is not written rather than written with a '?' in its place.
TEST(FieldCodecTexts, ATextWithACharacterTheCodePageLacksWritesNothing)
{
    struct Case {
        int language;
        const char16_t *text;
        const char *wire;   // nullptr: nothing written
    };
    const Case cases[] = {
        {0, u"\u00e4\u00f6\u20ac", "e4f68020"},            // äö€
        {0, u"\u00e4\u00f6\u20ac\u65e5", nullptr},        // 日
        {0, u"a?", "613f2020"},
        {1, u"\uac00\ub098", "b0a1b3aa"},                   // 가나
        {1, u"\u00df\u00e9", nullptr},                      // cp949 has ß, not é
    };
    for (const Case &c : cases) {
        codepage::SetLanguage(c.language);
        const QString text = QString::fromUtf16(c.text);
        QByteArray tx(4, '\0');
        EXPECT_EQ(PackTextField(text, tx, 4, 0), c.wire != nullptr) << text.toStdString();
        EXPECT_EQ(tx, c.wire ? hex(c.wire) : QByteArray(4, '\0')) << text.toStdString();
    }
    codepage::SetLanguage(0);
}

TEST_F(FieldCodec, ARunStopsAtTheFirstFieldThatFails)
{
    // Packing: the third byte (300) does not fit: the first two are written,
    // the rest of the run keeps its zero bytes.
    db->execute(QStringLiteral("DROP TABLE t"));
    test::LoadDbtText(*db, QStringLiteral("table t\ncol a integer\ncol b integer\ncol c integer\ncol d integer\n"));
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM t"));
    rs->addNew();
    rs->setValue(0, 1);
    rs->setValue(1, 2);
    rs->setValue(2, 300);
    rs->setValue(3, 4);
    rs->update();
    rs = db->openRecordset(QStringLiteral("SELECT * FROM t"));
    rs->moveFirst();
    QByteArray tx(4, '\0');
    EXPECT_EQ(PackByteFields(*rs, tx, 0, 4, 0), 2);
    EXPECT_EQ(tx, hex("01020000"));
    // A field the table lacks, and a position past the buffer, stop too.
    EXPECT_EQ(PackByteFields(*rs, tx, 3, 2, 0), 1);
    EXPECT_EQ(PackByteFields(*rs, tx, 0, 2, 3), 1);

    // Unpacking: a word the byte column cannot take stops the run; the
    // fields before it are set, the ones after it keep their default.
    db->execute(QStringLiteral("DROP TABLE t"));
    test::LoadDbtText(*db, QStringLiteral("table t\ncol a integer\ncol b byte\ncol c integer\n"));
    auto out = db->openRecordset(QStringLiteral("SELECT * FROM t"));
    out->addNew();
    EXPECT_EQ(UnpackWordFields(*out, hex("00070100000a"), 0, 3, 0), 1);
    out->update();
    out = db->openRecordset(QStringLiteral("SELECT * FROM t"));
    out->moveFirst();
    EXPECT_EQ(out->value(0).toInt(), 7);
    EXPECT_TRUE(out->value(1).isNull());
    EXPECT_TRUE(out->value(2).isNull());
}

} // namespace
