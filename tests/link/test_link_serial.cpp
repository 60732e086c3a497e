// The serial cable: the frame codec, and the tool's real serial port against
// the exchange simulator's serial side on a pseudo-terminal.
#include "serialfixture.h"
#include "sheet/sheetsite.h"

#include "transfer/fieldcodec.h"

#include <QSerialPort>

using namespace dravin;
using namespace dravin::test;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// The keep-alive of the newer protocol variant.
QByteArray keepAlive() { return hex("01fffff0000100ef") + QByteArray(72, char(0xFF)); }

TEST(SerialFrame, FramesAndTheirBcc)
{
    struct Case {
        const char *name;
        QByteArray message;
        QByteArray frame;
    };
    QByteArray eighty(80, '\0');
    for (int i = 0; i < 80; ++i)
        eighty[i] = char(i);
    uint8_t bcc = 0x00 ^ 0x50;
    for (int i = 0; i < 80; ++i)
        bcc ^= uint8_t(i);
    const Case cases[] = {
        {"keep-alive", keepAlive(), hex("020050") + keepAlive() + hex("4f03")},
        {"empty", QByteArray(), hex("0200000003")},
        {"eighty bytes", eighty, hex("020050") + eighty + QByteArray(1, char(bcc)) + hex("03")},
        {"one byte", hex("7f"), hex("0200017f7e03")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray frame = link::MakeSerialFrame(c.message);
        EXPECT_EQ(frame.toHex(' '), c.frame.toHex(' '));
        EXPECT_EQ(frame.size(), c.message.size() + link::kFrameOverhead);
        EXPECT_TRUE(link::CheckBcc(frame, int(frame.size())));
        EXPECT_EQ(link::CheckSerialFrame(frame, int(frame.size())), link::FrameFault::None);
    }
    // The BCC covers the length bytes: the same data under another length
    // gives another BCC.
    EXPECT_NE(link::MakeBcc(hex("02000141ff03"), 6), link::MakeBcc(hex("02010141ff03"), 6));
}

TEST(SerialFrame, EachCorruptedByteIsFound)
{
    struct Case {
        const char *name;
        int index;
        link::FrameFault fault;
    };
    const Case cases[] = {
        {"STX", 0, link::FrameFault::Stx},
        {"length high", 1, link::FrameFault::Length},
        {"length low", 2, link::FrameFault::Length},
        {"data", 40, link::FrameFault::Bcc},
        {"BCC", 83, link::FrameFault::Bcc},
        {"ETX", 84, link::FrameFault::Etx},
    };
    const QByteArray good = link::MakeSerialFrame(keepAlive());
    ASSERT_EQ(good.size(), 85);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = good;
        bad[c.index] = char(uint8_t(bad.at(c.index)) ^ 0x5A);
        EXPECT_EQ(link::CheckSerialFrame(bad, 85), c.fault);
    }
    // Short data is never read past its end; bytes after the frame are not
    // looked at.
    EXPECT_EQ(link::CheckSerialFrame(good.left(84), 85), link::FrameFault::Short);
    EXPECT_EQ(link::CheckSerialFrame(good + hex("0102030405"), 85), link::FrameFault::None);
}

TEST(DialNumber, OnlyWhatADialStringMayHold)
{
    for (const char *good : {"0312345678", "9,0312345678", "*70#123", "W123P45"})
        EXPECT_TRUE(link::IsDialableNumber(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "031 234", "123;H", "12.34", "ATH0", "123\r\nATZ", "w123"})
        EXPECT_FALSE(link::IsDialableNumber(QString::fromLatin1(bad))) << bad;
}

constexpr int16_t kStationSettings = 54;   // table 300: two records a frame

class Serial : public SerialFixture {
protected:
    void onLineWithTable300()
    {
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        dialogs->messages.clear();
        st->ProgramDb->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (999, 1)"));
    }
    // An exchange of the older protocol variant, whose system kind the tool
    // takes as its own.
    void olderExchange()
    {
        line->setVariant(sim::SerialExchange::Variant::Older);
        link::onLineServices().checkSystemId = [] { return true; };
        // Its pass code lies in a table this exchange does not hold.
        link::onLineServices().showPassCodeWindow = [] {
            files::PassCodeForm form;
            link::ExchangePassCodeAccepted(form);
        };
    }
    // A program table of several frames goes to the exchange over the
    // cable, each upload frame answered before the next, and comes back.
    // On line with table 301 (message 55) holding 30 ports, several upload
    // frames' worth.
    void onLineWithTable301()
    {
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        // The message layout of a current site, whatever the exchange said.
        st->DbVersion = 375;
        st->SystemKind = 38;
        st->CountryCode = 0;
        QStringList lines;
        for (int port = 0; port < 30; ++port)
            lines << QStringLiteral("%1|%2|1|2|3|4|%3").arg(port).arg(port % 7).arg(200 - port);
        st->ProgramDb->execute(QStringLiteral("DELETE FROM [301]"));
        AddRows(*st->ProgramDb, QStringLiteral("301"), lines.join(u'\n'));
    }
    void uploadComesBackEqual()
    {
        onLineWithTable301();
        if (HasFatalFailure())
            return;
        expectRoundTrip(55, QStringLiteral("301"));
        EXPECT_GT(sentIds().count(55), 2);
        // Every upload answer, and every frame of the going on line and of
        // the reply, had its ACK.
        EXPECT_EQ(line->missedFrameAcks(), 0);
    }
    bool table300Unchanged()
    {
        const auto r = rows(QStringLiteral("300"));
        return r.size() == 1 && r[0][0].toInt() == 999;
    }
};

TEST_F(Serial, LogsInWithTheNewerVariant)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    EXPECT_FALSE(st->OldProtocol);
    EXPECT_TRUE(line->loggedIn());
    ASSERT_FALSE(sentIds().isEmpty());
    EXPECT_EQ(sentIds().first(), 254);
    // The start-up messages were asked for over the cable, each answered.
    EXPECT_TRUE(sentIds().contains(141));
    EXPECT_TRUE(sentIds().contains(144));
    // The system record of the log-in reply is table 20000.
    EXPECT_EQ(rows(QStringLiteral("20000")).size(), 1);
}

TEST_F(Serial, LogsInWithTheOlderVariant)
{
    olderExchange();
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    EXPECT_TRUE(st->OldProtocol);
    // The older start-up messages, each request in the older form.
    EXPECT_TRUE(sentIds().contains(129));
    for (const QByteArray &m : line->messages()) {
        if (sim::messageId(m) == 129) {
            EXPECT_EQ(sim::messageSequence(m), 0);
        }
    }
}

TEST_F(Serial, AReplyOf48FramesIsAcknowledgedAt24AndAtTheEndAndStored)
{
    sim.setStore(kStationSettings, sim.store(kStationSettings).mid(0, 96));
    onLineWithTable300();
    int framesOut = 0;
    QList<int> ackedAfter;
    QObject::connect(line.get(), &sim::SerialExchange::frameSent, line.get(), [&](int) { ++framesOut; });
    QObject::connect(line.get(), &sim::SerialExchange::messageReceived, line.get(), [&](const QByteArray &m) {
        if (sim::messageId(m) == kStationSettings && sim::byteAt(m, 7) == 0xE1)
            ackedAfter << framesOut;
    });
    const int acksBefore = serialLink().acknowledgementsSent();
    EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(st->LinkState, 1);
    EXPECT_EQ(ackedAfter, (QList<int>{24, 48}));
    EXPECT_EQ(serialLink().acknowledgementsSent() - acksBefore, 2);
    EXPECT_TRUE(intRows(QStringLiteral("300")) == storedRows(kStationSettings, 96));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
}

TEST_F(Serial, AnOlderVariantReplyEndsWithSequenceZero)
{
    olderExchange();
    onLineWithTable300();
    int acks = 0;
    QObject::connect(line.get(), &sim::SerialExchange::messageReceived, line.get(), [&](const QByteArray &m) {
        if (sim::messageId(m) == kStationSettings && sim::byteAt(m, 7) == 0x01 && sim::messageSequence(m) == 0)
            ++acks;
    });
    EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
    // 50 frames: acknowledged after the 24th, the 48th and the last (whose
    // sequence is 0 and whose data is taken too).
    EXPECT_EQ(acks, 3);
    // Every record arrived, in order, the last frame's among them.
    QByteArray expected;
    for (const QByteArray &r : sim.store(kStationSettings))
        expected += r;
    EXPECT_EQ(st->RxDataLength, expected.size());
    EXPECT_EQ(st->RxData.toHex(), expected.toHex());
}

TEST_F(Serial, ACorruptedReplyFrameIsRefusedAndSentAgain)
{
    // Byte positions of the 85-byte frame: STX, the length, the BCC, ETX.
    for (int index : {0, 1, 2, 83, 84}) {
        SCOPED_TRACE(index);
        onLineWithTable300();
        const int naks = line->naksReceived();
        line->setCorruptReplyFrame(3, index);
        EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(line->naksReceived() - naks, 1);
        EXPECT_TRUE(intRows(QStringLiteral("300")) == storedRows(kStationSettings, 100));
        link::DisconnectFromSystem();
    }
}

// Every acknowledgement the tool owes reaches the line before its next
// send: the ACK to each reply frame, the acknowledgement messages of a
// reply, and the ACK to each upload answer.
TEST_F(Serial, EveryAcknowledgementReachesTheExchange)
{
    onLineWithTable300();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int acks = line->acknowledgements();
        EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(line->acknowledgements() - acks, 3);   // 50 frames: after the 24th, the 48th and the last
    }
    EXPECT_TRUE(intRows(QStringLiteral("300")) == storedRows(kStationSettings, 100));
    EXPECT_EQ(line->missedFrameAcks(), 0);
}

// A reply that skips a frame is no whole table: the request fails, saying
// that the reply was incomplete (the exchange did answer), and the table
// keeps its rows.
TEST_F(Serial, AReplyWithAMissingFrameIsNeverStored)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older variant" : "newer variant");
        if (older)
            olderExchange();
        onLineWithTable300();
        line->setSkipReplyFrame(5);
        EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(st->LinkState, 0);
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages[0].text, text(30050));
        EXPECT_EQ(dialogs->messages[0].title, text(2228));
        EXPECT_NE(text(30050), text(2309));
        EXPECT_TRUE(table300Unchanged());
        // The line is sound afterwards: the next request is whole.
        dialogs->messages.clear();
        EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
        int bytes = 0;
        for (const QByteArray &r : sim.store(kStationSettings))
            bytes += int(r.size());
        EXPECT_EQ(st->RxDataLength, bytes);
        link::DisconnectFromSystem();
    }
}

// A frame of another message in the middle of a reply is not part of it:
// not even a last frame of that message ends the reply, which is stored
// whole.  In place of one of the reply's frames it leaves the reply
// incomplete, and nothing is stored.
TEST_F(Serial, AFrameOfAnotherMessageNeverEndsAReply)
{
    constexpr int kOther = 55;
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older variant" : "newer variant");
        if (older)
            olderExchange();
        onLineWithTable300();
        // The last frame of another message's reply: the older variant ends
        // a reply with sequence 0, the newer with control 0xEF.
        const QByteArray foreign = sim::makeMessage(kOther, sim::plainByte2(kOther), sim::kPhaseControl, older ? 0 : 10,
                                                    QByteArray(8, '\x01'), sim::kCtlLast);
        line->setExtraReplyFrame(10, foreign);
        EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString())) << lastMessage().toStdString();
        EXPECT_EQ(st->LinkState, 1);
        QByteArray whole;
        for (const QByteArray &r : sim.store(kStationSettings))
            whole += r;
        EXPECT_EQ(st->RxDataLength, whole.size());
        EXPECT_EQ(st->RxData.toHex(), whole.toHex());
        EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();

        const auto stored = intRows(QStringLiteral("300"));
        line->setExtraReplyFrame(10, foreign);
        line->setSkipReplyFrame(10);
        EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(st->LinkState, 0);
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages[0].text, text(30050));
        EXPECT_TRUE(intRows(QStringLiteral("300")) == stored);
        link::DisconnectFromSystem();
    }
}

// A reply that came but could not be read ends with a message that says
// so, not with the time-out of an exchange that never answered, and
// nothing of it is stored.  The line is sound afterwards.
TEST_F(Serial, AReplyThatCannotBeReadSaysSo)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a frame 20 bytes over its length", [&] { line->setOverLongReplyFrame(5, 20); }},
        {"a flood of garbage in place of frame 5", [&] { line->setGarbageInPlaceOfReplyFrame(5, 1000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        onLineWithTable300();
        c.arrange();
        EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(st->LinkState, 0);
        ASSERT_EQ(dialogs->messages.size(), 1) << lastMessage().toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text(30051));
        EXPECT_EQ(dialogs->messages[0].title, text(2228));
        EXPECT_TRUE(table300Unchanged());
        EXPECT_TRUE(st->OnLine);
        dialogs->messages.clear();
        EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString())) << lastMessage().toStdString();
        EXPECT_TRUE(intRows(QStringLiteral("300")) == storedRows(kStationSettings, 100));
        link::DisconnectFromSystem();
    }
}

// The notice that another PC holds the exchange, in place of the reply or
// inside it, whatever its command nibble: the request ends at once with its
// own message, as on the LAN; nothing of the table is stored, the tool stays
// on line, and the line is sound afterwards.
TEST_F(Serial, TheAnotherPcNoticeEndsARequestAndSaysWhy)
{
    struct Case {
        const char *what;
        int frame;
        quint8 byte2;
    };
    const Case cases[] = {
        {"0xF0 in place of the reply", 1, 0xF0},
        {"0xF1 in place of the reply", 1, 0xF1},
        {"0xF0 in place of frame 30", 30, 0xF0},
        {"0xF1 in place of frame 30", 30, 0xF1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        onLineWithTable300();
        line->setOtherPcNotice(c.frame, c.byte2);
        const int acknowledged = line->acknowledgements();
        EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(st->LinkState, 7);
        ASSERT_EQ(dialogs->messages.size(), 1) << lastMessage().toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text(32755));
        EXPECT_EQ(dialogs->messages[0].title, text(2228));
        EXPECT_TRUE(table300Unchanged());
        EXPECT_TRUE(st->OnLine);
        // The frames before the notice were acknowledged in their turn
        // (after the 24th), the notice itself is not.
        EXPECT_EQ(line->acknowledgements() - acknowledged, c.frame > 24 ? 1 : 0);
        dialogs->messages.clear();
        EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString())) << lastMessage().toStdString();
        EXPECT_TRUE(intRows(QStringLiteral("300")) == storedRows(kStationSettings, 100));
        link::DisconnectFromSystem();
    }
}

// The notice in answer to the log-in, whatever its command nibble: not
// logged in, and the user hears why.
TEST_F(Serial, ALogInAnsweredByTheAnotherPcNoticeSaysWhy)
{
    for (const quint8 byte2 : {quint8(0xF1), quint8(0xF0)}) {
        SCOPED_TRACE(byte2);
        dialogs->messages.clear();
        line->setOtherPcNotice(1, byte2);
        goOnLine();
        EXPECT_FALSE(st->OnLine);
        EXPECT_EQ(st->LinkState, 7);
        ASSERT_EQ(dialogs->messages.size(), 1) << lastMessage().toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text(32755));
        EXPECT_EQ(dialogs->messages[0].title, text(2228));
        EXPECT_FALSE(serialLink().IsConnected());
    }
}

// The notice in answer to an upload frame: the frame is not tried again,
// and the user hears why once.
TEST_F(Serial, AnUploadThatAnotherPcKeepsOutSaysWhy)
{
    onLineWithTable301();
    if (HasFatalFailure())
        return;
    dialogs->messages.clear();
    const auto before = sim.store(55);
    line->setOtherPcNotice(2, 0xF0);
    link::UploadMmcData(55, link::kPhaseSheetSave);
    EXPECT_EQ(st->LinkState, 7);
    EXPECT_EQ(sentIds().count(55), 2);
    EXPECT_EQ(sim.store(55), before);
    ASSERT_EQ(dialogs->messages.size(), 1) << lastMessage().toStdString();
    EXPECT_EQ(dialogs->messages[0].text, text(32755));
    EXPECT_TRUE(st->OnLine);
}

TEST_F(Serial, AnUnansweredEnqIsTried15Times2sApartThenFails)
{
    onLineWithTable300();
    QList<qint64> enqAt;
    QObject::connect(line.get(), &sim::SerialExchange::enqReceived, line.get(), [&] { enqAt << clock->now(); });
    line->setIgnoreEnq(true);
    EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(st->LinkState, 0);
    ASSERT_EQ(enqAt.size(), 15) << ::testing::PrintToString(enqAt);
    for (int i = 1; i < enqAt.size(); ++i)
        EXPECT_EQ(enqAt[i] - enqAt[i - 1], 2000) << i;
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(2309));
    EXPECT_TRUE(table300Unchanged());
}

TEST_F(Serial, AFrameRefusedEveryTimeFailsAfter15Attempts)
{
    onLineWithTable300();
    int enqs = 0;
    QObject::connect(line.get(), &sim::SerialExchange::enqReceived, line.get(), [&] { ++enqs; });
    line->setNakFrames(1000);
    EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(st->LinkState, 0);
    EXPECT_EQ(enqs, 15);
    EXPECT_TRUE(table300Unchanged());
}

TEST_F(Serial, AKeepAliveIsAnswered)
{
    onLineWithTable300();
    link::LinkMessage message;
    link::MakeRequestHeader(message, link::MsgKeepAlive, 1, 0, link::CtlLast);
    link::LinkTransport &transport = link::linkContext().transport();
    ASSERT_TRUE(transport.TxMsgToSystem(message, link::kMessageSize));
    QByteArray reply;
    EXPECT_TRUE(transport.RxMsgFromSystem(reply, link::kReplyFrameLength));
    ASSERT_EQ(reply.size(), 80);
    EXPECT_EQ(uint8_t(reply.at(1)), 255);
}

} // namespace

TEST_F(Serial, AnUploadedTableComesBackEqual)
{
    uploadComesBackEqual();
}

TEST_F(Serial, AnUploadedTableComesBackEqualWithTheOlderVariant)
{
    olderExchange();
    uploadComesBackEqual();
}

// The older variant's start-up messages fill the tables the pass-code
// window reads: 103 the timers, 121 the software versions of the system and
// its boards.
TEST_F(Serial, TheOlderStartupFillsTheTimersAndSoftwareVersions)
{
    olderExchange();
    sim.setStore(103, {QByteArray::fromHex("0133001e05")});
    sim.setStore(121, {QByteArray::fromHex("0003180c1f0201") + QByteArray("A")});
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    EXPECT_TRUE(sentIds().contains(103));
    EXPECT_TRUE(sentIds().contains(121));
    EXPECT_EQ(intRows(QStringLiteral("501")), (QList<QVariantList>{{1, 51, 30, 5}}));
    EXPECT_EQ(rows(QStringLiteral("727")),
              (QList<QVariantList>{{0, 3, 24, 12, 31, 2, 1, QStringLiteral("A")}}));
}
