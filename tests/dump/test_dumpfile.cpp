// The dump file: its header, the routing of numbers to writers, the blocks
// of empty and missing tables, a block whose writer fails, and the file
// written whole (replaced only by a run that ends well).
#include "dumpsite.h"
#include "dump/dump8xx.h"

#include <QDateTime>

using namespace dravin;
using namespace dravin::test;

namespace {

const char *kLang = R"(
table lang_table
col lang_id integer
col english memo
key lang_id
rows
221|123456789012345
8164|Country
9204|A label over fifteen
9205|Date
2247|No data.
10000|None
32200|No table.
32201|Failed:
end
)";

const char *kFileInfoRows = R"(
rows
W|9|99|x|0|Elsewhere|1|Other|1|\N|0
V|2|10|\N|0|Größe|1|Zentra|38|\N|-1
end
)";

const char *kPrograms = R"(
table 104
col port_no integer
col name text(20)
rows
0|Ünal
end

table 103
col port_no integer
col code byte
rows
end

table 115
col port_no integer
col msg_no byte
col p1 text(8)
col p2 text(8)
col p3 text(8)
col p4 text(8)
col p5 text(8)
rows
0|3||||| 
end
)";

class DumpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.layoutText(QString::fromUtf8(kLang));
        site.programText(QString::fromUtf8(kFileInfoTable) + QString::fromUtf8(kFileInfoRows));
        site.programText(QString::fromUtf8(kOnePortMap) + QString::fromUtf8(kPrograms));
    }
    QString path(const QString &name) const { return site.dir.filePath(name); }
    DumpSite site;
};

TEST_F(DumpFileTest, HeaderTakesTheRowInUseAndPadsLabelsToFifteen)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString dashes(77, u'-');
    EXPECT_EQ(Unix(dump::FileInfoHeader(site.program(), when)).split(u'\n'),
              (QStringList{dashes,
                           QStringLiteral("1, 123456789012345[Zentra]"),
                           QStringLiteral("2, Country        [Größe]"),
                           // A Null text after the version leaves three blanks.
                           QStringLiteral("3, A label over fifteen[V2.10   ]"),
                           QStringLiteral("4, Date           [2026-03-04    05-06-07]"),
                           dashes, QString(), QString()}));
}

TEST_F(DumpFileTest, HeaderWithoutRowInUseShowsEmptyValues)
{
    site.program().execute(QStringLiteral("UPDATE file_info SET use = 0"));
    const QStringList lines = Unix(dump::FileInfoHeader(site.program(), QDateTime::currentDateTime())).split(u'\n');
    EXPECT_EQ(lines[1], QStringLiteral("1, 123456789012345[]"));
    EXPECT_EQ(lines[3], QStringLiteral("3, A label over fifteen[]"));
}

// Every form of file_info a release wrote gives the header of its row in
// force by the columns' names: the ten-column form holds the system kind
// where the others hold the text before the version, and the forms without
// a use column take their first row.
TEST_F(DumpFileTest, HeaderReadsEveryFormOfFileInfoByName)
{
    const struct {
        const char *form;
        QStringList columns;   // as FileInfoTable takes them
        const char *rows;
        const char *version;   // line 3's value
    } cases[] = {
        {"ten columns",
         {"System_id", "version_major", "version_minor", "version_tail", "country_id", "country_name", "country_mask",
          "system_name", "passcode text(4)", "use"},
         R"(rows
1|3|75|B|0|Other|1|Elsewhere|\N|0
38|3|75|B|0|Größe|1|Zentra|1234|-1
end
)", "3.75   B"},
        {"nine columns",
         {"version_head", "version_major", "version_minor", "version_tail", "country_name", "system_name", "System_id",
          "passcode text(4)", "System text(16)"},
         R"(rows
V|3|75|A|Größe|Zentra|38|1234|Vardon
W|9|99|x|Other|Elsewhere|1|\N|Other
end
)", "V3.75   A"},
        {"eight columns",
         {"system_name", "version_major", "version_minor", "country_name", "System_id", "passcode text(4)",
          "version_tail", "version_head"},
         R"(rows
Zentra|3|75|Größe|38|1234|A|V
Elsewhere|9|99|Other|1|\N|x|W
end
)", "V3.75   A"},
    };
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        site.program().dropTable(QStringLiteral("file_info"));
        site.programText(FileInfoTable(c.columns) + QString::fromUtf8(c.rows));
        const QStringList lines = Unix(dump::FileInfoHeader(site.program(), when)).split(u'\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[1], QStringLiteral("1, 123456789012345[Zentra]"));
        EXPECT_EQ(lines[2], QStringLiteral("2, Country        [Größe]"));
        EXPECT_EQ(lines[3], QStringLiteral("3, A label over fifteen[%1]").arg(QLatin1String(c.version)));
    }
}

TEST(DumpRouting, NumbersReachTheWriterOfTheirRange)
{
    const std::pair<int16_t, const char *> cases[] = {
        {100, "WriteDataOfMmc_100"}, {1021, "WriteDataOfMmc_100"}, {1031, "WriteDataOfMmc_100"},
        {1081, "WriteDataOfMmc_900"}, {1082, "WriteDataOfMmc_900"}, {1151, "WriteDataOfMmc_110"},
        {199, "WriteDataOfMmc_120"}, {2021, "WriteDataOfMmc_200"}, {2101, "WriteDataOfMmc_210"},
        {309, "WriteDataOfMmc_300"}, {399, "WriteDataOfMmc_310"}, {4261, "WriteDataOfMmc_420"},
        {6011, "WriteDataOfMmc_600"}, {7141, "WriteDataOfMmc_710"}, {8361, "WriteDataOfMmc_8311"},
        {8480, "WriteDataOfMmc_840"}, {8511, "WriteDataOfMmc_850"}, {902, "WriteDataOfMmc_900"},
        {999, "WriteDataOfMmc_900"},
    };
    for (const auto &[mmc, name] : cases)
        EXPECT_EQ(dump::WriterNameFor(mmc), QString::fromLatin1(name)) << mmc;
    // The writers up to 699 are built; a range without one has no line.
    EXPECT_NE(dump::WriterFor(399), nullptr);
    EXPECT_NE(dump::WriterFor(400), nullptr);
    EXPECT_NE(dump::WriterFor(6031), nullptr);
    EXPECT_NE(dump::WriterFor(699), nullptr);
    EXPECT_EQ(dump::WriterFor(999), &dump::WriteDataOfMmc_900);
    EXPECT_EQ(dump::WriterFor(8455), &dump::WriteDataOfMmc_900);
    EXPECT_EQ(dump::WriterFor(8511), &dump::WriteDataOfMmc_850);
}

TEST_F(DumpFileTest, EmptyMissingAndFailingTablesKeepTheRunGoing)
{
    // 103 is empty, 106 has no table, 115 needs table 715, which is missing.
    const QString text = Unix(site.blocks({103, 106, 115, 104}));
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("[ MMC 103 ]"), QStringLiteral("No data."), QString()}));
    EXPECT_EQ(lines.mid(3, 4),
              (QStringList{QStringLiteral("[ MMC 106 ]"), QStringLiteral("No table."), QString(), QString()}));
    EXPECT_EQ(lines[7], QStringLiteral("[ MMC 115 ]"));
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Failed: "))) << lines[8].toStdString();
    EXPECT_EQ(lines.mid(9, 4), (QStringList{QString(), QString(), QStringLiteral("[ MMC 104 ]"),
                                            QStringLiteral("( 201) Ünal             ")}));
}

TEST_F(DumpFileTest, RunReplacesTheOldFileWholeInUtf8WithCrLf)
{
    const QString file = path(QStringLiteral("Database.txt"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    QString error;
    ASSERT_TRUE(dump::OpenPrintFile(file, &error)) << error.toStdString();
    ASSERT_TRUE(dump::WriteForEachMMC(104, QStringLiteral("104 Name"), &error));
    ASSERT_TRUE(dump::WriteForEachMMC(103, QStringLiteral("103 Empty"), &error));
    ASSERT_TRUE(dump::ClosePrintFile(&error)) << error.toStdString();

    const QByteArray bytes = FileBytes(file);
    EXPECT_FALSE(bytes.contains('x'));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    const QString text = QString::fromUtf8(bytes);
    EXPECT_TRUE(text.startsWith(QString(77, u'-') + QStringLiteral("\r\n1, ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[ 104 Name ]\r\n( 201) Ünal             \r\n\r\n\r\n"
                                             "[ 103 Empty ]\r\nNo data.\r\n\r\n")))
        << text.toStdString();
}

TEST_F(DumpFileTest, StoppedRunLeavesTheOldFileAsItWas)
{
    const QString file = path(QStringLiteral("Database.txt"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old dump");
    }
    ASSERT_TRUE(dump::OpenPrintFile(file));
    ASSERT_TRUE(dump::WriteForEachMMC(104, QStringLiteral("104")));
    dump::DiscardPrintFile();
    EXPECT_EQ(FileBytes(file), QByteArray("old dump"));
    EXPECT_EQ(QDir(site.dir.path()).entryList({QStringLiteral("Database.txt*")}, QDir::Files).size(), 1);
}

TEST_F(DumpFileTest, FileThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    // A plain file stands where the folder should be.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString file = path(QStringLiteral("plain/Database.txt"));
    QString error;
    EXPECT_FALSE(dump::OpenPrintFile(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(dump::WriteForEachMMC(104, QStringLiteral("104")));
    EXPECT_FALSE(dump::ClosePrintFile());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
