// The tables with a record layout of their own: which columns a record
// carries at each database version and system kind, the texts and dump
// characters, and how the upload encoder writes records (Null values, texts
// whose Null leaves zeros, a value its field cannot carry).
#include "core/state.h"
#include "platform/db/database.h"
#include "support/testsupport.h"
#include "transfer/encodetable.h"
#include "transfer/tablelayouts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::transfer;

namespace {

class TableLayouts : public ::testing::Test {
protected:
    app::ScopedState st;
    QTemporaryDir dir;

    void SetUp() override
    {
        st->SystemKind = 38;
        st->DbVersion = 375;
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("program.mdb")));
    }

    // A table of `types` ("b" byte, "i" 16-bit, "tN" text of N).
    void makeTable(const QString &name, const QStringList &types)
    {
        QString text = QStringLiteral("table ") + name + QLatin1Char('\n');
        for (int c = 0; c < types.size(); ++c) {
            const QString &t = types[c];
            const QString type = t == QLatin1String("b")   ? QStringLiteral("byte")
                                 : t == QLatin1String("i") ? QStringLiteral("integer")
                                                           : QStringLiteral("text(%1)").arg(t.mid(1));
            text += QStringLiteral("col c%1 %2\n").arg(c).arg(type);
        }
        test::LoadDbtText(*st->ProgramDb, text);
    }
    QStringList repeat(const QString &t, int n) { return QStringList(n, t); }

    // Decodes one record into a new row of `table` and returns the row.
    QVariantList decode(int16_t table, const QByteArray &record, const MsgLayout &layout)
    {
        auto rs = st->ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table));
        rs->addNew();
        const auto runs = FixedLayoutOf(table, layout, CurrentLayoutSite(), Direction::Download);
        EXPECT_TRUE(runs.has_value());
        if (runs)
            DecodeFixedRecord(*rs, record, 0, *runs);
        rs->update();
        auto back = st->ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table));
        back->moveFirst();
        QVariantList row;
        for (int i = 0; i < back->fieldCount(); ++i)
            row << back->value(i);
        return row;
    }

    static MsgLayout layoutOf(int16_t table, int fields, int recordSize, QVector<int> sizes = {})
    {
        MsgLayout l;
        l.mmcNo = table;
        l.fieldCount = fields;
        l.recordSize = recordSize;
        l.fieldSizes = sizes;
        return l;
    }

    // The columns of a row that hold a value.
    static QList<int> setColumns(const QVariantList &row)
    {
        QList<int> out;
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                out << i;
        return out;
    }
    static QList<int> span(int first, int last)
    {
        QList<int> out;
        for (int i = first; i <= last; ++i)
            out << i;
        return out;
    }
};

TEST_F(TableLayouts, RecordsCarryTheColumnsOfTheirVersionAndSystemKind)
{
    struct Case {
        int16_t table;
        int16_t version;
        int16_t kind;
        int recordSize;
        QStringList types;
        QList<int> set;
    };
    QStringList t601 = repeat(QStringLiteral("b"), 6) + repeat(QStringLiteral("i"), 49)
                       + QStringList{QStringLiteral("t11")} + repeat(QStringLiteral("b"), 7) + QStringList{QStringLiteral("i")};
    QStringList t841 = repeat(QStringLiteral("i"), 10) + repeat(QStringLiteral("b"), 6)
                       + QStringList{QStringLiteral("t8"), QStringLiteral("t8")} + repeat(QStringLiteral("b"), 54)
                       + QStringList{QStringLiteral("t64")} + repeat(QStringLiteral("i"), 3) + repeat(QStringLiteral("b"), 2)
                       + repeat(QStringLiteral("i"), 6) + repeat(QStringLiteral("b"), 4);
    QStringList t604 = repeat(QStringLiteral("b"), 2) + repeat(QStringLiteral("i"), 99);
    const Case cases[] = {
        // 841: version 305 carries columns 0-85, 306 all 88.
        {841, 305, 38, 184, t841, span(0, 85)},
        {841, 306, 38, 184, t841, span(0, 87)},
        {841, 299, 38, 184, t841, span(0, 47)},
        // 601: the byte at 117 is column 58 up to 374, column 59 from 375.
        {601, 374, 38, 122, t601, span(0, 58) + QList<int>{61, 62, 63}},
        {601, 375, 38, 122, t601, span(0, 57) + QList<int>{59, 61, 62, 63}},
        // 604 on system kind 17: columns 0-5 only.
        {604, 375, 17, 200, t604, span(0, 5)},
        {604, 375, 38, 200, t604, span(0, 100)},
        // A record shorter than the layout: the runs past its end stay unset.
        {841, 306, 38, 100, t841, span(0, 71)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " v" << c.version << " k" << c.kind << " size " << c.recordSize);
        st->DbVersion = c.version;
        st->SystemKind = c.kind;
        st->ProgramDb->execute(QStringLiteral("DROP TABLE IF EXISTS [%1]").arg(c.table));
        makeTable(QString::number(c.table), c.types);
        const QVariantList row = decode(c.table, QByteArray(c.recordSize, char(0x01)), layoutOf(c.table, 0, c.recordSize));
        EXPECT_EQ(setColumns(row), c.set);
    }
}

TEST_F(TableLayouts, TextsAndDumpCharacters)
{
    // Port 37, the text "201 " and four blanks.
    makeTable(QStringLiteral("724"), {QStringLiteral("i"), QStringLiteral("b"), QStringLiteral("t4"), QStringLiteral("t4")});
    QVariantList row = decode(724, QByteArray::fromHex("0025") + "201     ", layoutOf(724, 4, 10));
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0].toInt(), 37);
    EXPECT_EQ(row[2].toString(), QStringLiteral("201"));
    EXPECT_EQ(row[3].toString(), QString());
    EXPECT_FALSE(row[3].isNull());

    // A dump page whose characters are all 255: spaces.
    makeTable(QStringLiteral("9901"), QStringList{QStringLiteral("t8")} + repeat(QStringLiteral("t1"), 64));
    row = decode(9901, QByteArray("00001000") + QByteArray(64, char(0xFF)), layoutOf(9901, 65, 72));
    ASSERT_EQ(row.size(), 65);
    EXPECT_EQ(row[0].toString(), QStringLiteral("00001000"));
    for (int c = 1; c <= 64; ++c)
        ASSERT_EQ(row[c].toString(), QStringLiteral(" ")) << c;

    // 834 below version 206 has no layout of its own.
    st->DbVersion = 205;
    EXPECT_FALSE(FixedLayoutOf(834, layoutOf(834, 28, 72), CurrentLayoutSite(), Direction::Download).has_value());
    // 724, 850 and the dump pages go by the generic rule on upload.
    for (int16_t t : {724, 850, 990, 9901})
        EXPECT_FALSE(FixedLayoutOf(t, layoutOf(t, 4, 10), CurrentLayoutSite(), Direction::Upload).has_value()) << t;
}

TEST_F(TableLayouts, TheEncoderWritesNullsByTheirKindAndRefusesWhatDoesNotFit)
{
    // Generic sizes 1, 2, 4 and a record of Nulls: FF, FF FF, four blanks.
    makeTable(QStringLiteral("500"), {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("t4")});
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [500] VALUES (NULL, NULL, NULL)"));
    auto out = EncodeTableForUpload(layoutOf(500, 3, 7, {1, 2, 4}));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data, QByteArray::fromHex("ffffff20202020"));
    // Size 0 for column 1: columns 0 and 2 follow each other.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [500]"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [500] VALUES (5, 9, 'AB')"));
    out = EncodeTableForUpload(layoutOf(500, 3, 5, {1, 0, 4}));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data, QByteArray::fromHex("05") + "AB  ");
    // Only spaces are trimmed: a tab at either end is a character of the text.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [500]"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [500] VALUES (5, 9, ' A\t ')"));
    out = EncodeTableForUpload(layoutOf(500, 3, 5, {1, 0, 4}));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data, QByteArray::fromHex("05") + "A\t  ");

    // Table 726: column 6 is a one-character text, column 5 a byte.
    makeTable(QStringLiteral("726"), repeat(QStringLiteral("b"), 6) + QStringList{QStringLiteral("t1")});
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [726] VALUES (0,0,0,0,0,7,'A')"));
    out = EncodeTableForUpload(layoutOf(726, 7, 7, {1, 1, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data, QByteArray::fromHex("00000000000741"));

    // 840: a Null name leaves 16 zero bytes at offset 12.
    makeTable(QStringLiteral("840"), QStringList{QStringLiteral("i")} + repeat(QStringLiteral("b"), 10)
                                         + QStringList{QStringLiteral("t16"), QStringLiteral("t8")});
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [840] (c0, c12) VALUES (1, 'X')"));
    out = EncodeTableForUpload(layoutOf(840, 41, 64));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data.mid(12, 16), QByteArray(16, '\0'));
    EXPECT_EQ(out->data.mid(28, 8), QByteArray("X       "));

    // 601 at 305: byte 118 column 61, 119 column 62, bytes 120-121 column
    // 63; at 300 none of them.
    QStringList t601 = repeat(QStringLiteral("b"), 6) + repeat(QStringLiteral("i"), 49)
                       + QStringList{QStringLiteral("t11")} + repeat(QStringLiteral("b"), 7) + QStringList{QStringLiteral("i")};
    makeTable(QStringLiteral("601"), t601);
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [601] (c0, c61, c62, c63) VALUES (1, 3, 4, 258)"));
    st->DbVersion = 305;
    out = EncodeTableForUpload(layoutOf(601, 64, 122));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data.mid(118, 4), QByteArray::fromHex("03040102"));
    st->DbVersion = 300;
    out = EncodeTableForUpload(layoutOf(601, 64, 122));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->data.mid(118, 4), QByteArray::fromHex("00000000"));

    // A text longer than its field: refused, naming row and column.
    makeTable(QStringLiteral("502"), {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("t8")});
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [502] VALUES (1, 2, 'A')"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [502] VALUES (2, 3, 'ABCDE')"));
    out = EncodeTableForUpload(layoutOf(502, 3, 7, {1, 2, 4}));
    ASSERT_TRUE(out.has_value());
    ASSERT_TRUE(out->refusal.has_value());
    EXPECT_EQ(out->refusal->table, 502);
    EXPECT_EQ(out->refusal->row, 2);
    EXPECT_EQ(out->refusal->field, 2);
}

} // namespace
