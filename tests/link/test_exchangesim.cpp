// The exchange simulator, driven by a plain TCP client that plays the tool:
// log-in, paced multi-frame replies, uploads, the another-PC notice and the
// take-over, every fault rule, the transcript, and the command line.
#include "exchange-sim/exchangesimulator.h"
#include "exchange-sim/faults.h"
#include "exchange-sim/frames.h"
#include "exchange-sim/programstore.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace dravin;
using dravin::sim::ExchangeSimulator;
using dravin::sim::Fault;
using dravin::sim::FaultKind;

namespace {

// A link message built here byte by byte, rather than through the
// simulator's own helpers.
QByteArray wire(quint8 id, quint8 b2, quint8 phase, int seq, quint8 ctl, const QByteArray &data = {})
{
    QByteArray m(80, char(0xFF));
    m[0] = 1;
    m[1] = char(id);
    m[2] = char(b2);
    m[3] = char(phase);
    m[4] = char(seq >> 8);
    m[5] = char(seq & 0xFF);
    m[6] = char(data.size());
    m[7] = char(ctl);
    for (int i = 0; i < data.size() && i < 72; ++i)
        m[8 + i] = data[i];
    return m;
}

QByteArray logIn() { return wire(0xFE, 0xF1, 0xF0, 1, 0xEF); }
QByteArray logOut() { return wire(0xFE, 0xF0, 0xF0, 1, 0xEF); }
QByteArray request(int id) { return wire(quint8(id & 0xFF), id > 255 ? 0x1F : 0xFF, 0xF0, 1, 0xEF); }
QByteArray ack(int id) { return wire(quint8(id & 0xFF), id > 255 ? 0x1F : 0xFF, 0xF0, 1, 0xE1); }
const QByteArray kLogoutNotice = wire(0xFE, 0xF0, 0xF0, 1, 0xEF);

QByteArray bytes(int n, int start)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char((start + i) & 0xFF);
    return b;
}

QString sourcePath(const QString &rel) { return test::sourceDir() + QLatin1Char('/') + rel; }
const QString kFixture = QStringLiteral("tools/exchange-sim/fixtures/exchange.txt");

int seqOf(const QByteArray &m) { return quint8(m[4]) * 256 + quint8(m[5]); }

// The tool's side of the connection: whatever arrives, with the size and
// time of every read.
class ToolClient {
public:
    explicit ToolClient(quint16 port)
    {
        clock_.start();
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            const QByteArray b = socket_.readAll();
            reads.append(int(b.size()));
            for (qsizetype i = 0; i < b.size(); ++i)
                arrivalMs.append(clock_.elapsed());
            stream += b;
        });
        QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed = true; });
        socket_.connectToHost(QHostAddress::LocalHost, port);
        connected = test::WaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, 3000);
    }

    void send(const QByteArray &m)
    {
        socket_.write(m);
        socket_.flush();
    }
    bool waitForBytes(qsizetype n, int timeoutMs = 3000)
    {
        return test::WaitFor([&] { return stream.size() >= n; }, timeoutMs);
    }
    bool waitForFrames(int n, int timeoutMs = 3000) { return waitForBytes(qsizetype(n) * 80, timeoutMs); }
    void settle(int ms) { test::WaitFor([] { return false; }, ms); }
    QList<QByteArray> frames(qsizetype from = 0) const
    {
        QList<QByteArray> out;
        for (qsizetype off = from; off + 80 <= stream.size(); off += 80)
            out.append(stream.mid(off, 80));
        return out;
    }
    // Logs in and forgets the reply.
    void logInQuietly()
    {
        send(logIn());
        waitForFrames(1);
        clear();
    }
    void clear()
    {
        stream.clear();
        reads.clear();
        arrivalMs.clear();
    }

    bool connected = false;
    bool closed = false;
    QByteArray stream;
    QList<int> reads;
    QList<qint64> arrivalMs;   // per byte

private:
    QTcpSocket socket_;
    QElapsedTimer clock_;
};

class ExchangeSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto p = sim.start(0, 0);
        ASSERT_TRUE(p) << sim.errorString().toStdString();
        ports = *p;
        ASSERT_NE(ports.listen, 0);
        ASSERT_NE(ports.takeover, 0);
    }
    std::unique_ptr<ToolClient> client(bool takeover = false)
    {
        auto c = std::make_unique<ToolClient>(takeover ? ports.takeover : ports.listen);
        EXPECT_TRUE(c->connected);
        return c;
    }

    ExchangeSimulator sim;
    ExchangeSimulator::Ports ports;
};

// ------------------------------------------------------------------ log-in

using ExchangeSimLogin = ExchangeSimTest;

TEST_F(ExchangeSimLogin, ReplyCarriesTheModelCodeAndTheSystemRecord)
{
    const QByteArray record = QByteArray::fromHex("C0 02 00 00 00 05 FF FF 00 FF FF FF");
    struct Case { int model; quint8 byte8; };
    const Case cases[] = {{-1, 192}, {163, 163}, {99, 99}, {200, 200}};
    for (const Case &c : cases) {
        if (c.model >= 0)
            sim.setModelCode(quint8(c.model));
        auto tool = client();
        tool->send(logIn());
        ASSERT_TRUE(tool->waitForFrames(1)) << c.model;
        QByteArray expected = record;
        expected[0] = char(c.byte8);
        EXPECT_EQ(tool->frames().first(), wire(0xFE, 0xF1, 0xF0, 1, 0xEF, expected)) << c.model;
        ASSERT_FALSE(sim.received().isEmpty()) << c.model;
        EXPECT_EQ(sim.loggedInConnection(), sim.received().last().connection);
        tool->send(logOut());
        ASSERT_TRUE(test::WaitFor([&] { return sim.loggedInConnection() == 0; }));
    }
}

TEST_F(ExchangeSimLogin, FixtureGivesTheStoreAndTheSystemRecord)
{
    QString error;
    ASSERT_TRUE(sim.loadFixture(sourcePath(kFixture), &error)) << error.toStdString();
    EXPECT_EQ(sim.systemRecord(), QByteArray::fromHex("C0 02 00 00 00 05 FF FF 00 FF FF FF"));
    // The start-up messages are all there; 130 and 140 without records.
    for (int id : {144, 145, 118, 163, 18, 130, 140})
        EXPECT_TRUE(sim.hasStore(id)) << id;
    EXPECT_TRUE(sim.store(130).isEmpty());
    EXPECT_EQ(sim.store(118).size(), 286);
    EXPECT_EQ(sim.programStore().recordSize(118), 10);
    // Port 0 is station 201 in tenant 1 and has none in tenant 2.
    EXPECT_EQ(sim.store(118).first(), QByteArray::fromHex("0000 32303120 20202020"));
    EXPECT_EQ(sim.programStore().recordSize(163), 122);
    EXPECT_EQ(sim.store(54).size(), 100);
}

TEST_F(ExchangeSimLogin, RequestsBeforeTheLogInAreRefused)
{
    sim.setStore(60, {bytes(10, 0)});
    auto tool = client();
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(tool->frames().first(), wire(60, 0xFF, 0xF0, 1, 0xE2));
}

TEST_F(ExchangeSimLogin, LogOutNoticeEndsTheSession)
{
    sim.setStore(60, {bytes(10, 0)});
    auto tool = client();
    tool->logInQuietly();
    sim.sendLogoutNotice();
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(tool->frames().first(), kLogoutNotice);
    EXPECT_EQ(sim.loggedInConnection(), 0);
    tool->clear();
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(quint8(tool->frames().first()[7]), 0xE2);
}

// ----------------------------------------------------------------- replies

using ExchangeSimReply = ExchangeSimTest;

TEST_F(ExchangeSimReply, FramesCarryTheRecordsWholeOrInPieces)
{
    struct Case {
        const char *name;
        int id;
        QList<QByteArray> records;
        QList<int> lengths;   // data length of each frame
    };
    const Case cases[] = {
        {"one small record", 61, {bytes(10, 0)}, {10}},
        {"whole records, seven to a frame", 62, QList<QByteArray>(15, bytes(10, 1)), {70, 70, 10}},
        {"long records in pieces", 63, {bytes(122, 0), bytes(122, 5)}, {72, 50, 72, 50}},
        {"records of a frame's size", 64, {bytes(72, 0), bytes(72, 1)}, {72, 72}},
        {"no records: one empty last frame", 65, {}, {0}},
        {"an id above 255", 300, {bytes(20, 0), bytes(20, 9)}, {40}},
    };
    auto tool = client();
    tool->logInQuietly();
    for (const Case &c : cases) {
        sim.setStore(c.id, c.records);
        tool->clear();
        tool->send(request(c.id));
        ASSERT_TRUE(tool->waitForFrames(int(c.lengths.size()))) << c.name;
        const QList<QByteArray> frames = tool->frames();
        ASSERT_EQ(frames.size(), c.lengths.size()) << c.name;
        QByteArray data;
        for (int i = 0; i < frames.size(); ++i) {
            const bool last = i == frames.size() - 1;
            const QByteArray chunk = frames[i].mid(8, c.lengths[i]);
            EXPECT_EQ(frames[i], wire(quint8(c.id & 0xFF), c.id > 255 ? 0x1F : 0xFF, 0xF0, i + 1,
                                      last ? 0xEF : 0xFF, chunk))
                << c.name << " frame " << i + 1;
            data += chunk;
        }
        EXPECT_EQ(data, c.records.isEmpty() ? QByteArray() : c.records.join()) << c.name;
        tool->send(ack(c.id));
    }
}

TEST_F(ExchangeSimReply, UnknownMessageGetsNoData)
{
    auto tool = client();
    tool->logInQuietly();
    tool->send(request(77));
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(tool->frames().first(), wire(77, 0xFF, 0xF0, 1, 0xE0));
    tool->settle(100);
    EXPECT_EQ(tool->stream.size(), 80);
}

TEST_F(ExchangeSimReply, FiftyFramesArePacedByTheAcknowledgements)
{
    ASSERT_TRUE(sim.loadFixture(sourcePath(kFixture)));
    auto tool = client();
    tool->logInQuietly();
    tool->send(request(54));

    // 24 frames, then nothing until the tool acknowledges the 24th.
    ASSERT_TRUE(tool->waitForFrames(24));
    tool->settle(300);
    EXPECT_EQ(tool->stream.size(), 24 * 80);
    tool->send(ack(54));
    ASSERT_TRUE(tool->waitForFrames(48));
    tool->settle(300);
    EXPECT_EQ(tool->stream.size(), 48 * 80);
    // An acknowledgement of another message does not release the batch.
    tool->send(ack(55));
    tool->settle(200);
    EXPECT_EQ(tool->stream.size(), 48 * 80);
    tool->send(ack(54));
    ASSERT_TRUE(tool->waitForFrames(50));
    tool->settle(200);
    ASSERT_EQ(tool->stream.size(), 50 * 80);

    const QList<QByteArray> frames = tool->frames();
    QByteArray data;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(seqOf(frames[i]), i + 1);
        EXPECT_EQ(quint8(frames[i][6]), 54);   // two records of 27 bytes
        EXPECT_EQ(quint8(frames[i][7]), i == 49 ? 0xEF : 0xFF) << i + 1;
        data += frames[i].mid(8, 54);
    }
    EXPECT_EQ(data, sim.store(54).join());
    tool->send(ack(54));   // the acknowledgement of the last frame
    tool->settle(100);
    EXPECT_EQ(tool->stream.size(), 50 * 80);
}

TEST_F(ExchangeSimReply, BatchesEndAtEvery24thFrameAndAtTheLast)
{
    struct Case { int frames; QList<int> batches; };
    const Case cases[] = {{1, {1}}, {23, {23}}, {24, {24}}, {25, {24, 1}}, {48, {24, 24}}, {49, {24, 24, 1}}};
    auto tool = client();
    tool->logInQuietly();
    for (const Case &c : cases) {
        sim.setStore(70, QList<QByteArray>(c.frames, bytes(72, 0)));   // one record a frame
        tool->clear();
        tool->send(request(70));
        int seen = 0;
        for (int batch : c.batches) {
            seen += batch;
            ASSERT_TRUE(tool->waitForFrames(seen)) << c.frames;
            tool->settle(150);
            ASSERT_EQ(tool->stream.size(), seen * 80) << c.frames << " frames, batch ending " << seen;
            EXPECT_EQ(quint8(tool->frames().last()[7]), seen == c.frames ? 0xEF : 0xFF) << c.frames;
            tool->send(ack(70));
        }
    }
}

TEST_F(ExchangeSimReply, ANewRequestEndsARunningReply)
{
    sim.setStore(60, QList<QByteArray>(30 * 7, bytes(10, 0)));   // 30 frames
    sim.setStore(61, {bytes(5, 1)});
    auto tool = client();
    tool->logInQuietly();
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(24));
    tool->clear();
    tool->send(request(61));
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(tool->frames().first(), wire(61, 0xFF, 0xF0, 1, 0xEF, bytes(5, 1)));
    tool->send(ack(60));   // too late: the reply of 60 was abandoned
    tool->settle(200);
    EXPECT_EQ(tool->stream.size(), 80);
}

// ------------------------------------------------------------------ faults

// Five frames of 72 bytes each; the faults change what the tool receives.
struct FaultCase {
    const char *name;
    const char *rule;
    // The expected stream, from the five frames the reply would have had.
    std::function<QByteArray(const QList<QByteArray> &)> expected;
    bool closed = false;
    int garbage = 0;   // unpredictable bytes at the head of the stream
};
// Test names carry the case's name, not the bytes of the case.
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class ExchangeSimFaults : public ExchangeSimTest, public ::testing::WithParamInterface<FaultCase> {};

QList<QByteArray> fiveFrames()
{
    QList<QByteArray> f;
    for (int i = 0; i < 5; ++i)
        f.append(wire(60, 0xFF, 0xF0, i + 1, i == 4 ? 0xEF : 0xFF, bytes(72, i * 72)));
    return f;
}

QByteArray join(const QList<QByteArray> &f, std::initializer_list<int> order)
{
    QByteArray out;
    for (int i : order)
        out += f[i - 1];
    return out;
}

QByteArray withByte(QByteArray m, int at, quint8 v)
{
    m[at] = char(v);
    return m;
}

TEST_P(ExchangeSimFaults, ChangeTheWireAsTheRuleSays)
{
    const FaultCase &c = GetParam();
    QList<QByteArray> recs;
    for (int i = 0; i < 5; ++i)
        recs.append(bytes(72, i * 72));
    sim.setStore(60, recs);
    const auto rule = sim::parseFault(QString::fromLatin1(c.rule));
    ASSERT_TRUE(rule) << c.name;
    sim.addFault(*rule);

    auto tool = client();
    tool->logInQuietly();
    tool->send(request(60));
    tool->settle(400);

    const QByteArray expected = c.expected(fiveFrames());
    ASSERT_EQ(tool->stream.size(), expected.size() + c.garbage) << c.name;
    EXPECT_EQ(tool->stream.mid(c.garbage), expected) << c.name;
    if (c.closed)
        EXPECT_TRUE(test::WaitFor([&] { return tool->closed; }, 2000)) << c.name;
    else
        EXPECT_FALSE(tool->closed) << c.name;
    EXPECT_TRUE(sim.faults().isEmpty()) << c.name << ": a rule of one use stays";
}

const FaultCase kFaultCases[] = {
    {"drop", "drop:msg=60,frame=3", [](const auto &f) { return join(f, {1, 2, 4, 5}); }},
    {"duplicate", "duplicate:frame=2", [](const auto &f) { return join(f, {1, 2, 2, 3, 4, 5}); }},
    {"reorder", "reorder:msg=60,frame=2", [](const auto &f) { return join(f, {1, 3, 2, 4, 5}); }},
    {"wrong id", "wrong-id:frame=2",
     [](const auto &f) { return f[0] + withByte(f[1], 1, 61) + join(f, {3, 4, 5}); }},
    {"wrong id given", "wrong-id:frame=2,value=7",
     [](const auto &f) { return f[0] + withByte(f[1], 1, 7) + join(f, {3, 4, 5}); }},
    {"wrong sequence", "wrong-seq:frame=2",
     [](const auto &f) { return f[0] + withByte(f[1], 5, 3) + join(f, {3, 4, 5}); }},
    {"data length above 72", "over-length:frame=1",
     [](const auto &f) { return withByte(f[0], 6, 73) + join(f, {2, 3, 4, 5}); }},
    {"data length given", "over-length:frame=5,value=200",
     [](const auto &f) { return join(f, {1, 2, 3, 4}) + withByte(f[4], 6, 200); }},
    {"garbage", "garbage:frame=1,value=7", [](const auto &f) { return join(f, {1, 2, 3, 4, 5}); }, false, 7},
    {"silence", "silence:frame=3", [](const auto &f) { return join(f, {1, 2}); }},
    {"close mid-reply", "close:frame=3", [](const auto &f) { return join(f, {1, 2}); }, true},
    {"refused", "refuse", [](const auto &) { return wire(60, 0xFF, 0xF0, 1, 0xE2); }},
    {"busy", "busy", [](const auto &) { return wire(60, 0xFF, 0xF0, 1, 0xE3); }},
    {"no data", "no-data", [](const auto &) { return wire(60, 0xFF, 0xF0, 1, 0xE0); }},
    {"refused after two frames", "refuse:frame=3",
     [](const auto &f) { return join(f, {1, 2}) + wire(60, 0xFF, 0xF0, 3, 0xE2); }},
    {"log-out notice mid-reply", "logout:frame=2", [](const auto &f) { return f[0] + kLogoutNotice; }},
    // Nobody else holds the exchange: the notice names no address.
    {"another-PC notice mid-reply", "other-pc:frame=2",
     [](const auto &f) { return f[0] + wire(0xFE, 0xF0, 0xF0, 1, 0xEA, QByteArray(4, '\0')); }},
    {"another-PC notice as a log-in reply would carry it", "other-pc:value=1",
     [](const auto &) { return wire(0xFE, 0xF1, 0xF0, 1, 0xEA, QByteArray(4, '\0')); }},
    {"every frame dropped", "drop:frame=all", [](const auto &) { return QByteArray(); }},
};

INSTANTIATE_TEST_SUITE_P(ExchangeSim, ExchangeSimFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

using ExchangeSimFaultUse = ExchangeSimTest;

TEST_F(ExchangeSimFaultUse, RuleOfAnotherMessageStays)
{
    sim.setStore(60, {bytes(10, 0)});
    sim.addFault(*sim::parseFault(QStringLiteral("drop:msg=61")));
    auto tool = client();
    tool->logInQuietly();
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(1));
    ASSERT_EQ(sim.faults().size(), 1);
    EXPECT_EQ(sim.faults().first().msgId, 61);
    EXPECT_EQ(tool->frames().first(), wire(60, 0xFF, 0xF0, 1, 0xEF, bytes(10, 0)));
}

TEST_F(ExchangeSimFaultUse, TimesCountsTransactionsAndAnyLeavesTheLogInAlone)
{
    sim.setStore(60, {bytes(10, 0)});
    sim.addFault(*sim::parseFault(QStringLiteral("busy:times=2")));
    auto tool = client();
    tool->send(logIn());   // "any" does not hit the log-in
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(quint8(tool->frames().first()[7]), 0xEF);
    const quint8 controls[] = {0xE3, 0xE3, 0xEF};
    for (quint8 ctl : controls) {
        tool->clear();
        tool->send(request(60));
        ASSERT_TRUE(tool->waitForFrames(1));
        EXPECT_EQ(quint8(tool->frames().first()[7]), ctl);
        tool->send(ack(60));
    }
    EXPECT_TRUE(sim.faults().isEmpty());
}

TEST_F(ExchangeSimFaultUse, LogInAnswersFollowTheRulesOfMessage254)
{
    struct Case { const char *rule; quint8 control; bool loggedIn; };
    const Case cases[] = {
        {"refuse:msg=254", 0xE2, false},
        {"no-data:msg=254", 0xE0, true},
        {"busy:msg=254", 0xE3, true},
    };
    for (const Case &c : cases) {
        sim.setFaults({*sim::parseFault(QString::fromLatin1(c.rule))});
        auto tool = client();
        tool->send(logIn());
        ASSERT_TRUE(tool->waitForFrames(1)) << c.rule;
        EXPECT_EQ(tool->frames().first(), wire(0xFE, 0xF1, 0xF0, 1, c.control)) << c.rule;
        EXPECT_EQ(sim.loggedInConnection() != 0, c.loggedIn) << c.rule;
        tool->send(logOut());
        ASSERT_TRUE(test::WaitFor([&] { return sim.loggedInConnection() == 0; })) << c.rule;
    }
}

TEST_F(ExchangeSimFaultUse, SplitFramesArriveInSeveralReads)
{
    sim.setRandomSeed(7);
    sim.setStore(60, {bytes(72, 0), bytes(72, 1)});
    sim.addFault(*sim::parseFault(QStringLiteral("split:frame=all")));
    auto tool = client();
    tool->logInQuietly();
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(2));
    EXPECT_EQ(tool->stream, wire(60, 0xFF, 0xF0, 1, 0xFF, bytes(72, 0)) + wire(60, 0xFF, 0xF0, 2, 0xEF, bytes(72, 1)));
    EXPECT_GE(tool->reads.size(), 3);   // chunks of at most 39 bytes, some read together
    bool partial = false;
    for (int n : tool->reads)
        partial = partial || n % 80 != 0;
    EXPECT_TRUE(partial);
}

TEST_F(ExchangeSimFaultUse, SilenceWithADelaySendsTheRestLate)
{
    sim.setStore(60, QList<QByteArray>(3, bytes(72, 0)));
    sim.addFault(*sim::parseFault(QStringLiteral("silence:frame=2,value=400")));
    auto tool = client();
    tool->logInQuietly();
    QElapsedTimer t;
    t.start();
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(1));
    ASSERT_TRUE(tool->waitForFrames(3, 3000));
    EXPECT_LT(tool->arrivalMs[79] - tool->arrivalMs[0], 200);       // frame 1 whole and at once
    EXPECT_GE(tool->arrivalMs[80] - tool->arrivalMs[79], 300);      // frame 2 after the pause
}

TEST_F(ExchangeSimFaultUse, FaultTextsParse)
{
    struct Case { const char *text; FaultKind kind; int msg; int frame; int times; int value; };
    const Case good[] = {
        {"drop", FaultKind::Drop, Fault::kAnyMessage, 1, 1, Fault::kDefaultValue},
        {"Duplicate:msg=118,frame=24", FaultKind::Duplicate, 118, 24, 1, Fault::kDefaultValue},
        {"split: frame=all, times=always, value=3", FaultKind::Split, Fault::kAnyMessage, Fault::kAllFrames,
         Fault::kAlways, 3},
        {"no-data:msg=any,times=4", FaultKind::NoData, Fault::kAnyMessage, 1, 4, Fault::kDefaultValue},
        {"over-length:value=255", FaultKind::OverLength, Fault::kAnyMessage, 1, 1, 255},
        {"wrong-seq:msg=300", FaultKind::WrongSeq, 300, 1, 1, Fault::kDefaultValue},
    };
    for (const Case &c : good) {
        QString error;
        const auto f = sim::parseFault(QString::fromLatin1(c.text), &error);
        ASSERT_TRUE(f) << c.text << ": " << error.toStdString();
        EXPECT_EQ(f->kind, c.kind) << c.text;
        EXPECT_EQ(f->msgId, c.msg) << c.text;
        EXPECT_EQ(f->frame, c.frame) << c.text;
        EXPECT_EQ(f->times, c.times) << c.text;
        EXPECT_EQ(f->value, c.value) << c.text;
        // The text form reads back to the same rule.
        const auto again = sim::parseFault(sim::faultText(*f));
        ASSERT_TRUE(again) << c.text;
        EXPECT_EQ(sim::faultText(*again), sim::faultText(*f)) << c.text;
    }
    const char *bad[] = {"", "explode", "drop:frame=0", "drop:msg=512", "drop:frame", "drop:colour=red",
                         "drop:times=0", "garbage:value=-1", "drop:msg=12x"};
    for (const char *text : bad) {
        QString error;
        EXPECT_FALSE(sim::parseFault(QString::fromLatin1(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }

    QString error;
    const auto script = sim::parseFaultScript(QStringLiteral("# faults\n\ndrop:frame=2  # lose one\nclose:msg=118\n"),
                                              &error);
    ASSERT_TRUE(script) << error.toStdString();
    ASSERT_EQ(script->size(), 2);
    EXPECT_EQ(script->at(1).kind, FaultKind::Close);
    EXPECT_FALSE(sim::parseFaultScript(QStringLiteral("drop\nnonsense\n"), &error));
    EXPECT_NE(error.indexOf(QStringLiteral("line 2")), -1) << error.toStdString();
}

TEST_F(ExchangeSimFaultUse, FixtureTextsParse)
{
    QString error;
    const auto fx = sim::parseFixture(QStringLiteral("# c\nsysinfo 01 02\n60 0A0B 0c\n60 FF # two\n61\n300 00\n"), &error);
    ASSERT_TRUE(fx) << error.toStdString();
    EXPECT_EQ(fx->systemRecord, QByteArray::fromHex("0102"));
    EXPECT_EQ(fx->store.records(60), (QList<QByteArray>{QByteArray::fromHex("0A0B0C"), QByteArray::fromHex("FF")}));
    EXPECT_TRUE(fx->store.has(61));
    EXPECT_TRUE(fx->store.records(61).isEmpty());
    EXPECT_EQ(fx->store.records(300).size(), 1);
    EXPECT_EQ(fx->store.recordSize(60), 0);   // sizes differ

    struct Bad { const char *text; const char *line; };
    const Bad bad[] = {
        {"60 0A0\n", "line 1"},
        {"\n60 ZZ\n", "line 2"},
        {"x 00\n", "line 1"},
        {"512 00\n", "line 1"},
        {"254 00\n", "line 1"},
        {"255\n", "line 1"},
        {"sysinfo\n", "line 1"},
    };
    for (const Bad &b : bad) {
        EXPECT_FALSE(sim::parseFixture(QString::fromLatin1(b.text), &error)) << b.text;
        EXPECT_TRUE(error.startsWith(QLatin1String(b.line))) << b.text << " gave " << error.toStdString();
    }
    const QString tooLong = QStringLiteral("60 ") + QString(256 * 2, u'0');
    EXPECT_FALSE(sim::parseFixture(tooLong, &error));
    EXPECT_FALSE(sim::loadFixtureFile(QStringLiteral("/nonexistent/fixture.txt"), &error));
}

// ----------------------------------------------------------------- uploads

using ExchangeSimUpload = ExchangeSimTest;

TEST_F(ExchangeSimUpload, FramesAreAcknowledgedAndReplaceTheRecords)
{
    struct Frame { quint8 b2; int seq; quint8 ctl; QByteArray data; };
    struct Case {
        const char *name;
        int id;
        QList<QByteArray> before;   // the store before the upload
        QList<Frame> frames;
        QList<QByteArray> after;
    };
    const QByteArray d50 = bytes(50, 0), d120 = bytes(120, 0), d200 = bytes(200, 3);
    const Case cases[] = {
        {"one frame, records of a known size", 120, {bytes(10, 9)}, {{0xFF, 1, 0xEF, d50}},
         {d50.mid(0, 10), d50.mid(10, 10), d50.mid(20, 10), d50.mid(30, 10), d50.mid(40, 10)}},
        {"one frame, size unknown: one record", 121, {}, {{0xFF, 1, 0xEF, d50}}, {d50}},
        {"two frames of whole records", 122, {bytes(12, 0)},
         {{0xFF, 1, 0xFF, d120.left(72)}, {0xFF, 2, 0xEF, d120.mid(72)}},
         [&] {
             QList<QByteArray> r;
             for (int i = 0; i < 10; ++i)
                 r.append(d120.mid(i * 12, 12));
             return r;
         }()},
        {"records of 100 bytes in pieces", 123, {},
         {{1, 1, 0xFF, d200.mid(0, 72)}, {0, 2, 0xFF, d200.mid(72, 28)}, {1, 3, 0xFF, d200.mid(100, 72)},
          {0, 4, 0xEF, d200.mid(172, 28)}},
         {d200.left(100), d200.mid(100)}},
        {"an id above 255 in pieces", 300, {},
         {{0x11, 1, 0xFF, d200.mid(0, 72)}, {0x10, 2, 0xFF, d200.mid(72, 28)}, {0x11, 3, 0xFF, d200.mid(100, 72)},
          {0x10, 4, 0xEF, d200.mid(172, 28)}},
         {d200.left(100), d200.mid(100)}},
        {"older variant: the last frame has sequence 0", 124, {bytes(12, 0)},
         {{0xFF, 1, 0xFF, d120.left(72)}, {0xFF, 0, 0xFF, d120.mid(72)}},
         [&] {
             QList<QByteArray> r;
             for (int i = 0; i < 10; ++i)
                 r.append(d120.mid(i * 12, 12));
             return r;
         }()},
        {"an empty table", 125, {bytes(4, 0)}, {{0xFF, 1, 0xEF, {}}}, {}},
    };

    auto tool = client();
    tool->logInQuietly();
    for (const Case &c : cases) {
        sim.setStore(c.id, c.before);
        int stored = 0;
        int phase = 0;
        const auto conn = QObject::connect(&sim, &ExchangeSimulator::uploadStored, [&](int id, int ph, int n) {
            if (id == c.id) {
                stored = n;
                phase = ph;
            }
        });
        for (int i = 0; i < c.frames.size(); ++i) {
            const Frame &f = c.frames[i];
            tool->clear();
            tool->send(wire(quint8(c.id & 0xFF), f.b2, 0xF3, f.seq, f.ctl, f.data));
            ASSERT_TRUE(tool->waitForFrames(1)) << c.name << " frame " << i + 1;
            EXPECT_EQ(tool->frames().first(), wire(quint8(c.id & 0xFF), f.b2, 0xF0, 1, 0xE1))
                << c.name << " frame " << i + 1;
        }
        QObject::disconnect(conn);
        EXPECT_EQ(sim.store(c.id), c.after) << c.name;
        EXPECT_EQ(stored, c.after.size()) << c.name;
        EXPECT_EQ(phase, 0xF3) << c.name;
    }

    // A request now returns what was uploaded.
    tool->clear();
    tool->send(request(123));
    ASSERT_TRUE(tool->waitForFrames(4));
    QByteArray data;
    for (const QByteArray &f : tool->frames())
        data += f.mid(8, quint8(f[6]));
    EXPECT_EQ(data, d200);
}

TEST_F(ExchangeSimUpload, RefusedOrUnansweredFramesAreTakenOnceWhenRepeated)
{
    struct Case { const char *rule; quint8 firstAnswer; };   // 0: no answer at all
    const Case cases[] = {{"refuse:frame=2", 0xE2}, {"busy:frame=2", 0xE3}, {"drop:frame=2", 0}};
    const QByteArray d = bytes(144, 0);
    for (const Case &c : cases) {
        sim.setStore(130, {bytes(12, 0)});
        sim.setFaults({*sim::parseFault(QString::fromLatin1(c.rule))});
        auto tool = client();
        tool->logInQuietly();
        const QByteArray f1 = wire(130, 0xFF, 0xF2, 1, 0xFF, d.left(72));
        const QByteArray f2 = wire(130, 0xFF, 0xF2, 2, 0xEF, d.mid(72));
        tool->send(f1);
        ASSERT_TRUE(tool->waitForFrames(1)) << c.rule;
        tool->clear();
        tool->send(f2);
        tool->settle(200);
        if (c.firstAnswer)
            EXPECT_EQ(tool->stream, wire(130, 0xFF, 0xF0, 1, c.firstAnswer)) << c.rule;
        else
            EXPECT_TRUE(tool->stream.isEmpty()) << c.rule;
        tool->clear();
        tool->send(f2);   // the tool's next try
        ASSERT_TRUE(tool->waitForFrames(1)) << c.rule;
        EXPECT_EQ(tool->frames().first(), wire(130, 0xFF, 0xF0, 1, 0xE1)) << c.rule;
        ASSERT_EQ(sim.store(130).size(), 12) << c.rule;
        EXPECT_EQ(sim.store(130).join(), d) << c.rule;
        tool->send(logOut());
        ASSERT_TRUE(test::WaitFor([&] { return sim.loggedInConnection() == 0; })) << c.rule;
    }
}

TEST_F(ExchangeSimUpload, AFrameOutOfOrderIsRefused)
{
    auto tool = client();
    tool->logInQuietly();
    tool->send(wire(120, 0xFF, 0xF1, 1, 0xFF, bytes(72, 0)));
    ASSERT_TRUE(tool->waitForFrames(1));
    tool->clear();
    tool->send(wire(120, 0xFF, 0xF1, 3, 0xEF, bytes(72, 0)));
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(tool->frames().first(), wire(120, 0xFF, 0xF0, 1, 0xE2));
    EXPECT_FALSE(sim.hasStore(120));
}

// ------------------------------------------------- another PC, take-over

using ExchangeSimTakeover = ExchangeSimTest;

TEST_F(ExchangeSimTakeover, SecondPcIsToldAndTheTakeOverPortFreesTheExchange)
{
    auto first = client();
    first->logInQuietly();

    // On the normal port: the notice at once, with the holder's address.
    auto second = client();
    ASSERT_TRUE(second->waitForFrames(1));
    const QByteArray notice = wire(0xFE, 0xF0, 0xF0, 1, 0xEA, QByteArray::fromHex("7F000001"));
    EXPECT_EQ(second->frames().first(), notice);
    second->clear();
    second->send(logIn());
    ASSERT_TRUE(second->waitForFrames(1));
    EXPECT_EQ(second->frames().first(), wire(0xFE, 0xF1, 0xF0, 1, 0xEA, QByteArray::fromHex("7F000001")));

    // Through the take-over port: no notice; its log-out logs the holder out.
    auto third = client(true);
    third->settle(200);
    EXPECT_TRUE(third->stream.isEmpty());
    third->send(logOut());
    ASSERT_TRUE(first->waitForFrames(1));
    EXPECT_EQ(first->frames().first(), kLogoutNotice);
    third->send(logIn());
    ASSERT_TRUE(third->waitForFrames(1));
    EXPECT_EQ(quint8(third->frames().first()[7]), 0xEF);
    ASSERT_FALSE(sim.received().isEmpty());
    EXPECT_EQ(sim.loggedInConnection(), sim.received().last().connection);
    EXPECT_EQ(sim.received().last().port, ports.takeover);
}

TEST_F(ExchangeSimTakeover, PretendedOtherPcUntilTakenOver)
{
    sim.setOtherPc(QHostAddress(QStringLiteral("10.1.2.3")));
    auto tool = client();
    ASSERT_TRUE(tool->waitForFrames(1));
    EXPECT_EQ(tool->frames().first(), wire(0xFE, 0xF0, 0xF0, 1, 0xEA, QByteArray::fromHex("0A010203")));

    // A log-in through the take-over port takes over by itself.
    auto takeover = client(true);
    takeover->send(logIn());
    ASSERT_TRUE(takeover->waitForFrames(1));
    EXPECT_EQ(quint8(takeover->frames().first()[7]), 0xEF);
    takeover->send(logOut());
    ASSERT_TRUE(test::WaitFor([&] { return sim.loggedInConnection() == 0; }));

    auto later = client();
    later->settle(200);
    EXPECT_TRUE(later->stream.isEmpty());
}

// -------------------------------------------------------------- transcript

using ExchangeSimTranscript = ExchangeSimTest;

TEST_F(ExchangeSimTranscript, StartsWithTheToolsFirstMessageAndDecodesEachLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("transcript.txt"));
    ASSERT_TRUE(sim.setTranscriptPath(path));
    sim.setStore(60, {bytes(10, 0)});
    sim.addFault(*sim::parseFault(QStringLiteral("drop:msg=61")));
    auto tool = client();
    tool->send(logIn());
    ASSERT_TRUE(tool->waitForFrames(1));
    tool->send(request(60));
    ASSERT_TRUE(tool->waitForFrames(2));
    tool->send(ack(60));
    tool->send(request(61));
    ASSERT_TRUE(test::WaitFor([&] { return sim.received().size() == 4; }));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QString first = QStringLiteral("01 FE F1 F0 00 01 00 EF");
    for (int i = 0; i < 72; ++i)
        first += QStringLiteral(" FF");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(first + QStringLiteral("  # "))) << lines.first().toStdString();
    EXPECT_NE(lines.first().indexOf(QStringLiteral("tool>sim log-in")), -1);

    // Message lines: the bytes of what crossed the link, in order, each with
    // its direction.
    QList<QByteArray> tool2sim, sim2tool;
    for (const QString &line : lines) {
        if (line.startsWith(u'#'))
            continue;
        const qsizetype mark = line.indexOf(QStringLiteral("  # "));
        ASSERT_NE(mark, -1) << line.toStdString();
        QByteArray b;
        ASSERT_TRUE(sim::parseHexBytes(line.left(mark), &b)) << line.toStdString();
        (line.indexOf(QStringLiteral(" tool>sim "), mark) != -1 ? tool2sim : sim2tool).append(b);
    }
    EXPECT_EQ(tool2sim, (QList<QByteArray>{logIn(), request(60), ack(60), request(61)}));
    ASSERT_EQ(sim2tool.size(), 2);
    EXPECT_EQ(sim2tool[1], wire(60, 0xFF, 0xF0, 1, 0xEF, bytes(10, 0)));
    // The dropped answer to 61 is noted, not shown as sent.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(u'#'));
    EXPECT_NE(lines.last().indexOf(QStringLiteral("drop")), -1) << lines.last().toStdString();
}

// ---------------------------------------------------------------- program

using ExchangeSimProgram = ExchangeSimTest;

TEST_F(ExchangeSimProgram, StartFailsOnAPortInUse)
{
    ExchangeSimulator other;
    EXPECT_FALSE(other.start(ports.listen, 0));
    EXPECT_FALSE(other.errorString().isEmpty());
    EXPECT_FALSE(other.isRunning());
}

TEST_F(ExchangeSimProgram, CommandLineRunsTheSimulator)
{
    QTemporaryDir dir;
    const QString transcript = dir.filePath(QStringLiteral("t.txt"));
    QProcess process;
    process.start(QStringLiteral(DRAVIN_BINARY_DIR "/exchange-sim"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--takeover-port"), QStringLiteral("0"),
                   QStringLiteral("--model"), QStringLiteral("163"), QStringLiteral("--fixture"), sourcePath(kFixture),
                   QStringLiteral("--transcript"), transcript, QStringLiteral("--fault"),
                   QStringLiteral("refuse:msg=144")});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(test::WaitFor([&] { return process.canReadLine(); }, 5000));
    const QString line = QString::fromLatin1(process.readLine()).trimmed();
    const QStringList words = line.split(u' ');
    ASSERT_EQ(words.size(), 7) << line.toStdString();
    const quint16 port = quint16(words[3].toUInt());
    ASSERT_NE(port, 0) << line.toStdString();

    {
        ToolClient tool(port);
        ASSERT_TRUE(tool.connected);
        tool.send(logIn());
        ASSERT_TRUE(tool.waitForFrames(1));
        EXPECT_EQ(quint8(tool.frames().first()[8]), 163);
        tool.clear();
        tool.send(request(144));
        ASSERT_TRUE(tool.waitForFrames(1));
        EXPECT_EQ(tool.frames().first(), wire(144, 0xFF, 0xF0, 1, 0xE2));
        tool.clear();
        tool.send(request(130));
        ASSERT_TRUE(tool.waitForFrames(1));
        EXPECT_EQ(tool.frames().first(), wire(130, 0xFF, 0xF0, 1, 0xEF));
    }
    QFile file(transcript);
    ASSERT_TRUE(test::WaitFor([&] { return QFileInfo(transcript).size() > 0; }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().startsWith("01 FE F1 F0 00 01 00 EF FF"));

    process.kill();
    process.waitForFinished(5000);

    // Bad switches end it at once with a message.
    const QStringList badRuns[] = {
        {QStringLiteral("--fault"), QStringLiteral("explode")},
        {QStringLiteral("--model"), QStringLiteral("300")},
        {QStringLiteral("--fixture"), dir.filePath(QStringLiteral("missing.txt"))},
    };
    for (const QStringList &args : badRuns) {
        QProcess bad;
        bad.start(QStringLiteral(DRAVIN_BINARY_DIR "/exchange-sim"),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--takeover-port"),
                              QStringLiteral("0")} + args);
        ASSERT_TRUE(bad.waitForFinished(5000)) << args.join(u' ').toStdString();
        EXPECT_NE(bad.exitCode(), 0) << args.join(u' ').toStdString();
        EXPECT_FALSE(bad.readAllStandardError().isEmpty()) << args.join(u' ').toStdString();
    }
}

} // namespace
