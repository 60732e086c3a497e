// The memory and trace dump on line: the request of a page, the page as
// table 9901 and as 64 rows of 16 bytes, DumpData.txt page by page, and the
// paging limits.
#include "linkfixture.h"

#include "link/tracedump.h"

using namespace dravin;
using namespace dravin::test;

namespace {

// A dump page as the exchange sends it: 32 records of the record's address
// (8 characters) and 32 bytes as 64 hex characters; the last two bytes are
// empty (0xFF).
QList<QByteArray> dumpPage(uint32_t address)
{
    QList<QByteArray> records;
    for (int k = 0; k < 32; ++k) {
        QByteArray r = QByteArray::number(address + 32 * k, 16).toUpper().rightJustified(8, '0');
        for (int i = 0; i < 32; ++i)
            r += QByteArray::number((k * 32 + i) & 0xFF, 16).toUpper().rightJustified(2, '0');
        if (k == 31)
            r.replace(68, 4, QByteArray(4, char(0xFF)));
        records << r;
    }
    return records;
}

class TraceDumpOnLine : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        ASSERT_GE(st->DbVersion, 300);
        sim.clearTraffic();
        sim.setStore(link::MsgMemoryDump, dumpPage(0x1000));
    }

    QStringList fileLines(const QString &path)
    {
        const QByteArray bytes = FileBytes(path);
        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QByteArray lastRequest()
    {
        for (auto it = sim.received().crbegin(); it != sim.received().crend(); ++it)
            if (sim::messageId(it->message) == link::MsgMemoryDump && sim::byteAt(it->message, 7) != 0xE1)
                return it->message;
        return {};
    }
};

TEST_F(TraceDumpOnLine, PageOfAddress1000)
{
    const QString path = tmp.filePath(QStringLiteral("DumpData.txt"));
    link::TraceDump dump(path);
    ASSERT_TRUE(dump.Start(QStringLiteral(" 1000 ")));
    // A page lies before 00001000.
    EXPECT_TRUE(dump.previousEnabled);

    // The request: message 237 with the address as 8 characters.
    const QByteArray request = lastRequest();
    ASSERT_EQ(request.size(), 80);
    EXPECT_EQ(sim::byteAt(request, 6), 8);
    EXPECT_EQ(request.mid(8, 8), QByteArray("00001000"));
    EXPECT_EQ(dump.DumpAddress, QStringLiteral("00001000"));

    // The page as table 9901: 32 records.
    EXPECT_EQ(rows(QStringLiteral("9901")).size(), 32);

    // 64 rows below the header row: 65 grid rows.
    ASSERT_EQ(dump.rows.size(), 64);
    EXPECT_EQ(dump.rows[0].address, QStringLiteral("00001000"));
    EXPECT_EQ(dump.rows[0].cells[0], QStringLiteral("00"));
    EXPECT_EQ(dump.rows[1].address, QStringLiteral("00001010"));
    EXPECT_EQ(dump.rows[1].cells[15], QStringLiteral("1F"));
    EXPECT_EQ(dump.rows[63].address, QStringLiteral("000013F0"));
    EXPECT_EQ(dump.rows[63].cells[14], QStringLiteral("  "));   // bytes the exchange left empty

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3 + 64);
    EXPECT_EQ(lines[0], QString(89, QLatin1Char('-')));
    // The heading names the page's first and last byte.
    EXPECT_EQ(lines[1], QStringLiteral("Memory Dump : 00001000 ~ 000013FF"));
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(lines[3], QStringLiteral("00001000 : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
    EXPECT_EQ(lines[66], QStringLiteral("000013F0 : F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD  "));

    // Next: the following page, appended to the file.
    EXPECT_TRUE(dump.Next());
    EXPECT_EQ(lastRequest().mid(8, 8), QByteArray("00001400"));
    EXPECT_TRUE(dump.previousEnabled);
    EXPECT_EQ(fileLines(path).size(), 2 * 67);

    // A page not saved leaves the file as it was.
    dump.saveToFile = false;
    EXPECT_TRUE(dump.Previous());
    EXPECT_EQ(lastRequest().mid(8, 8), QByteArray("00001000"));
    EXPECT_EQ(fileLines(path).size(), 2 * 67);

    // The trace dump starts at 00000000 whatever the box holds, on a page
    // with none before it.
    dump.TraceMode = true;
    dump.saveToFile = true;
    ASSERT_TRUE(dump.previousEnabled);
    EXPECT_TRUE(dump.Start(QStringLiteral("1234")));
    EXPECT_EQ(lastRequest().mid(8, 8), QByteArray("00000000"));
    EXPECT_FALSE(dump.previousEnabled);
    EXPECT_EQ(fileLines(path)[2 * 67 + 1], QStringLiteral("Trace Dump : 00000000 ~ 000003FF"));
    // Next, then Previous back to the first page turns Previous off again.
    EXPECT_TRUE(dump.Next());
    EXPECT_TRUE(dump.previousEnabled);
    EXPECT_TRUE(dump.Previous());
    EXPECT_EQ(lastRequest().mid(8, 8), QByteArray("00000000"));
    EXPECT_FALSE(dump.previousEnabled);
}

TEST_F(TraceDumpOnLine, EmptyAddressRequestsNothing)
{
    link::TraceDump dump(tmp.filePath(QStringLiteral("DumpData.txt")));
    EXPECT_FALSE(dump.Start(QStringLiteral("   ")));
    EXPECT_EQ(lastMessage(), text(2306) + text(2324));
    EXPECT_TRUE(lastRequest().isEmpty());
    EXPECT_FALSE(dump.nextEnabled);
}

TEST_F(TraceDumpOnLine, FailedRequestKeepsThePage)
{
    link::TraceDump dump(tmp.filePath(QStringLiteral("DumpData.txt")));
    ASSERT_TRUE(dump.Start(QStringLiteral("1000")));
    sim.removeStore(link::MsgMemoryDump);
    dialogs->messages.clear();
    EXPECT_FALSE(dump.Next());
    EXPECT_EQ(dump.rows.size(), 64);
    // The exchange's empty reply is said, with the address asked for.
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(text(32053))) << dialogs->messages[0].text.toStdString();
    EXPECT_TRUE(dialogs->messages[0].text.endsWith(dump.DumpAddress));
}

TEST(TraceDump, AddressesAndPagingLimits)
{
    EXPECT_EQ(link::DumpStartAddress(QStringLiteral("1A")), std::optional<QString>(QStringLiteral("0000001A")));
    EXPECT_EQ(link::DumpStartAddress(QStringLiteral("123456789")), std::optional<QString>(QStringLiteral("12345678")));
    EXPECT_EQ(link::DumpStartAddress(QStringLiteral("  ")), std::nullopt);
    EXPECT_TRUE(link::IsHexText(QStringLiteral("09afAF")));
    EXPECT_FALSE(link::IsHexText(QStringLiteral("12G4")));

    struct Case {
        const char *from;
        bool next;
        bool trace;
        const char *to;
        bool disableNext;
        bool disablePrevious;
    };
    const Case cases[] = {
        {"00000400", false, false, "00000000", false, true},
        {"00000800", false, false, "00000400", false, false},
        {"043FEC00", true, false, "043FF000", true, false},
        {"043FE800", true, false, "043FEC00", false, false},
        {"043F0400", false, true, "043F0000", false, true},
        {"00000400", false, true, "00000000", false, true},
        {"00000000", false, true, "FFFFFC00", false, true},
        {"0000ab00", true, false, "0000AF00", false, false},
    };
    for (const Case &c : cases) {
        const link::PageStep s = link::GetAddressFromReference(QString::fromLatin1(c.from), c.next, c.trace);
        EXPECT_EQ(s.address, QString::fromLatin1(c.to)) << c.from;
        EXPECT_EQ(s.disableNext, c.disableNext) << c.from;
        EXPECT_EQ(s.disablePrevious, c.disablePrevious) << c.from;
    }
}

} // namespace
