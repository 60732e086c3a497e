// Sub-program tables built from their parents: the field mappings, the
// packed fields, the check-list blocks and the sub-program without mapping.
#include "support/testsupport.h"

#include "convert/convrun.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::convert;

namespace {

QString cols(int count, const QString &type = QStringLiteral("integer"))
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("col f%1 %2\n").arg(i).arg(type);
    return out;
}

class SubTables : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConvRun run;
    std::unique_ptr<db::Database> layout;

    void SetUp() override
    {
        run.ConvSourceDb = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("s.db")));
        run.ConvTargetDb = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("t.db")));
        layout = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("l.db")));
        test::LoadDbtText(*layout, QStringLiteral("table conv_db\ncol mmc_no integer\ncol first byte\ncol last byte\n"
                                                  "col flags text(255)\nrows\n1021|0|0|1\nend\n"));
        run.SheetInfoDb = layout.get();
        test::LoadDbtText(*run.ConvSourceDb,
                          QStringLiteral("table 102\n%1rows\n1|1|2|3|4|5|6|7|8|9|10|11|12|13|5\n"
                                         "2|1|2|3|4|5|6|7|8|9|10|11|12|13|6\n3|1|2|3|4|5|6|7|8|9|10|11|12|13|7\n"
                                         "4|1|2|3|4|5|6|7|8|9|10|11|12|13|9\n5|1|2|3|4|5|6|7|8|9|10|11|12|13|\\N\nend\n"
                                         "table 834\n%2rows\n0|1|2|3|4|5|6|7|8|9|10|11|12|13|2565|-32767|16|17|18|19|20|21|22|"
                                         "23|24|25\nend\n"
                                         "table 832\n%3rows\n0|77|2|3|4|5|6|7|8|9\nend\n"
                                         "table 103\ncol port_no integer\ncol reserved integer\ncol Reserved2 integer\n"
                                         "col code integer\nrows\nend\n"
                                         "table 314\ncol port_no integer\nrows\n1\nend\n")
                              .arg(cols(15), cols(26), cols(10)));
        test::LoadDbtText(*run.ConvTargetDb,
                          QStringLiteral("table 1021\n%1key f0\nrows\n9|9|9|9|9|9|9|9|9|9|9\nend\n"
                                         "table 8341\n%2rows\nend\ntable 8321\n%3rows\nend\n"
                                         "table 1031\ncol port_no integer\ncol reserved integer\ncol Reserved2 integer\n"
                                         "col code integer\nrows\n1|1|1|1\nend\n"
                                         "table 3141\ncol port_no integer\nrows\n42\nend\n")
                              .arg(cols(11), cols(18), cols(10)));
        run.ConvPortMap = {{1, 3, 101, -1, 0}};
    }

    QVector<QVariantList> rows(const QString &table)
    {
        QVector<QVariantList> out;
        db::RowReader r(*run.ConvTargetDb, QStringLiteral("SELECT * FROM [%1]").arg(table));
        while (r.next()) {
            QVariantList row;
            for (int i = 0; i < r.fieldCount(); ++i)
                row << r.value(i);
            out << row;
        }
        return out;
    }
};

TEST_F(SubTables, ForwardCodesMappingAndRenumbering)
{
    ConvertToSubTable(run, ConvMmcEntry{1021, 0}, 0, false);
    const auto got = rows(QStringLiteral("1021"));
    ASSERT_EQ(got.size(), 5); // the target's own row is gone
    const QVariantList expectFirst = {101, 1, QVariant(), 2, QVariant(), 3, QVariant(), 5, QVariant(), 4, 6};
    EXPECT_EQ(got[0], expectFirst);
    QVariantList codes, keys;
    for (const auto &r : got)
        codes << r[10], keys << r[0];
    EXPECT_EQ(codes, (QVariantList{6, 0, 5, 9, QVariant()}));
    EXPECT_EQ(keys, (QVariantList{101, 102, 103, 104, 5}));
    EXPECT_EQ(run.ConvLog, QStringLiteral("1021\r\n      - Changed the database structure.\r\n"
                                          "        So [External Forward] doesn't conversion and deleted.\r\n"));
    EXPECT_TRUE(run.Failures.isEmpty()) << run.Failures.join(u'\n').toStdString();
}

TEST_F(SubTables, PackedAndConstantFields)
{
    ConvertToSubTable(run, ConvMmcEntry{8341, 0}, 0, false);
    ConvertToSubTable(run, ConvMmcEntry{8321, 0}, 0, false);
    const auto p = rows(QStringLiteral("8341"));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0][14].toInt(), 10);
    EXPECT_EQ(p[0][15].toInt(), 5);
    EXPECT_EQ(p[0][16].toInt(), 128); // -32767 is 0x8001: its upper byte, not a sign
    EXPECT_EQ(p[0][17].toInt(), 1);
    EXPECT_EQ(p[0][0].toInt(), 2);
    EXPECT_EQ(p[0][6].toInt(), 25);
    EXPECT_TRUE(p[0][11].isNull());
    const auto z = rows(QStringLiteral("8321"));
    ASSERT_EQ(z.size(), 1);
    EXPECT_EQ(z[0], (QVariantList{0, 0, 2, 5, 3, 4, 6, 7, 8, 9}));
    EXPECT_TRUE(run.ConvLog.startsWith(QStringLiteral("8341\r\n      - Changed the database structure.\r\n"
                                                      "        So you must check about the value of each field\r\n"
                                                      "        before upload to system.\r\n")));
    EXPECT_FALSE(run.ConvLog.contains(QStringLiteral("8321")));
}

TEST_F(SubTables, EmptyParentAndUnknownMapping)
{
    ConvertToSubTable(run, ConvMmcEntry{1031, 0}, 0, false);
    EXPECT_TRUE(rows(QStringLiteral("1031")).isEmpty());
    EXPECT_TRUE(run.ConvLog.isEmpty());

    ConvertToSubTable(run, ConvMmcEntry{3141, 0}, 0, false);
    EXPECT_EQ(rows(QStringLiteral("3141")), (QVector<QVariantList>{{42}}));
    EXPECT_EQ(run.ConvLog, QStringLiteral("3141\r\n      - Changed the database structure.\r\n"
                                          "       So this MMC doesn't conversion..\r\n"));
}

TEST_F(SubTables, ReservedFieldsAreLeftOut)
{
    run.ConvSourceDb->execute(QStringLiteral("INSERT INTO [103] VALUES (1, 5, 6, 7)"));
    ConvertToSubTable(run, ConvMmcEntry{1031, 0}, 0, false);
    EXPECT_EQ(rows(QStringLiteral("1031")), (QVector<QVariantList>{{1, QVariant(), 6, 7}}));
}

} // namespace
