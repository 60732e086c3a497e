// The link log: its block format, and the log of a log-in and a download
// over the serial cable, pass codes masked.
#include "serialfixture.h"

#include "link/commlog.h"

#include <QFile>
#include <QRegularExpression>

using namespace dravin;
using namespace dravin::test;

namespace {

TEST(CommLogFormat, BlocksOfBytes)
{
    struct Case {
        const char *name;
        uint8_t direction;
        QByteArray bytes;
        QByteArray text;
    };
    const QByteArray line32 = QByteArray(32, char(0x11));
    const QByteArray hex32 = QByteArray("11 ").repeated(32);
    const Case cases[] = {
        {"an ENQ sent", 0, QByteArray(1, char(0x05)), "S : 05 \r\n"},
        {"an ACK received", 1, QByteArray(1, char(0x06)), "R : 06 \r\n"},
        {"any direction but 0 is received", 7, QByteArray::fromHex("0aff"), "R : 0A FF \r\n"},
        {"nothing", 0, QByteArray(), ""},
        {"one full line", 0, line32, "S : " + hex32 + "\r\n"},
        {"two full lines", 0, line32 + line32, "S : " + hex32 + "\r\n    " + hex32 + "\r\n"},
        {"a byte more", 1, line32 + line32 + QByteArray(1, char(0x20)),
         "R : " + hex32 + "\r\n    " + hex32 + "\r\n    20 \r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(link::CommLogBlock(c.direction, c.bytes), c.text);
    }
}

TEST(CommLogFormat, HeaderOfEachLinkKind)
{
    link::CommLogLink direct{0, QStringLiteral("Direct"), 1, 19200, QString()};
    const QByteArray rule = QByteArray(77, '-') + "\r\n";
    EXPECT_EQ(link::CommLogHeader(direct, QDate(2026, 3, 4)),
              rule + "1, Link ==> Direct : COM 1 - 19200.8.None.1\r\n2, Date ==> 2026-03-04\r\n" + rule + "\r\n");
    link::CommLogLink modem{1, QStringLiteral("Modem"), 2, 9600, QStringLiteral("0312345678")};
    EXPECT_TRUE(link::CommLogHeader(modem, QDate(2026, 3, 4)).contains("1, Link ==> Modem : 0312345678\r\n"));
}

TEST(CommLogFormat, PassCodeTablesAreMasked)
{
    // A reply frame of a pass-code table: its data bytes become '*'.
    QByteArray message = QByteArray::fromHex("01c9fff0000104ff") + QByteArray::fromHex("31323334") + QByteArray(68, char(0xFF));
    const QByteArray frame = link::MakeSerialFrame(message);
    const QByteArray masked = link::MaskedBlockForLog(frame, [](int16_t id) { return id == 201; });
    EXPECT_EQ(masked.mid(0, 11), frame.mid(0, 11));
    EXPECT_EQ(masked.mid(11, 4), QByteArray("****"));
    EXPECT_EQ(masked.right(2), frame.right(2));
    // Any other message is logged as it is.
    EXPECT_EQ(link::MaskedBlockForLog(frame, [](int16_t) { return false; }), frame);
}

// The bytes of one logged block, read back from its lines.
QByteArray bytesOf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += QByteArray::fromHex(l.mid(4).toLatin1());
    return out;
}

class CommLogOnLine : public SerialFixture {};

TEST_F(CommLogOnLine, ALogInAndADownloadLineByLine)
{
    // The pass code is field 4 of the system record.
    sim.setSystemRecord(QByteArray::fromHex("c002000037050000ff00ffff"));
    passCode = QStringLiteral("55");
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    ASSERT_TRUE(link::RequestMmcData(54, 255, QString()));
    link::DisconnectFromSystem();

    QFile file(link::CommLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    ASSERT_TRUE(all.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(all).split(QStringLiteral("\r\n"));
    lines.removeLast();

    const QString rule(77, QLatin1Char('-'));
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], QStringLiteral("1, Link ==> %1 : COM 1 - 19200.8.None.1").arg(text(6044)));
    EXPECT_EQ(lines[2], QStringLiteral("2, Date ==> ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(lines[3], rule);
    EXPECT_EQ(lines[4], QString());

    // The log-in: ENQ, ACK, the frame in three lines, ACK.
    const QString ff = QStringLiteral("FF ");
    const QStringList login = {
        QStringLiteral("S : 05 "),
        QStringLiteral("R : 06 "),
        QStringLiteral("S : 02 00 50 01 FE F1 F0 00 01 00 EF ") + ff.repeated(21),
        QStringLiteral("    ") + ff.repeated(32),
        QStringLiteral("    ") + ff.repeated(19) + QStringLiteral("40 03 "),
        QStringLiteral("R : 06 "),
        // The reply: the exchange's ENQ, the tool's ACK, the frame, ACK.
        QStringLiteral("R : 05 "),
        QStringLiteral("S : 06 "),
    };
    EXPECT_EQ(lines.mid(5, login.size()), login);
    const QStringList reply = lines.mid(5 + login.size(), 3);
    ASSERT_TRUE(reply[0].startsWith(QStringLiteral("R : 02 00 50 01 FE F1 F0 00 01 0C EF C0 02 00 00 ")));
    const QByteArray replyFrame = bytesOf(reply);
    ASSERT_EQ(replyFrame.size(), 85);
    // The pass code (0x37) is masked; the rest is what the exchange sent.
    EXPECT_EQ(replyFrame.at(3 + 8 + 4), '*');
    EXPECT_FALSE(all.contains("C0 02 00 00 37"));
    EXPECT_EQ(lines[5 + login.size() + 3], QStringLiteral("S : 06 "));

    // Every line of the log is a block line of the format.
    const QRegularExpression first(QStringLiteral("^[SR] : ([0-9A-F]{2} ){1,32}$"));
    const QRegularExpression next(QStringLiteral("^    ([0-9A-F]{2} ){1,32}$"));
    int frames = 0;
    for (int i = 5; i < lines.size(); ++i) {
        const bool isFirst = first.match(lines[i]).hasMatch();
        EXPECT_TRUE(isFirst || next.match(lines[i]).hasMatch()) << i << ": " << lines[i].toStdString();
        frames += lines[i].startsWith(QStringLiteral("R : 02 00 50 01 36 ")) ? 1 : 0;
    }
    // The 50 frames of message 54 were logged, one block each.
    EXPECT_EQ(frames, 50);
}

TEST_F(CommLogOnLine, GoingOnLineAgainLeavesOnlyTheNewLog)
{
    goOnLine();
    ASSERT_TRUE(onLine());
    link::DisconnectFromSystem();
    QFile first(link::CommLogPath());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const qint64 size = first.size();
    first.close();
    goOnLine();
    ASSERT_TRUE(onLine());
    link::DisconnectFromSystem();
    QFile second(link::CommLogPath());
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll().count(QByteArray(77, '-')), 2);
    EXPECT_EQ(second.size(), size);
}

} // namespace
