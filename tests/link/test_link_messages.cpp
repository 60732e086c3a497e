// The link's message builders, the id comparison of received frames and
// the map of model codes.
#include "core/state.h"
#include "link/linkmessage.h"
#include "link/linksystem.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::link;

namespace {

QByteArray header(const LinkMessage &m) { return ToBytes(m).left(kHeaderSize); }

TEST(LinkMessages, RequestHeaders)
{
    app::ScopedState st;
    struct Case {
        int16_t id;
        int16_t sequence;
        uint8_t command;
        const char *header;
    };
    const Case cases[] = {
        {254, 1, CmdLogin, "01fef1f00001" "00ef"},    // the log-in
        {255, 1, CmdRequest, "01fffff00001" "00ef"},  // the keep-alive keeps byte 2
        {256, 1, CmdRequest, "01001ff00001" "00ef"},
        {300, 300, CmdRequest, "012c1ff0012c" "00ef"},
        {120, 1, CmdRequest, "0178fff00001" "00ef"},
        {254, 1, CmdLogout, "01fef0f00001" "00ef"},
    };
    for (const Case &c : cases) {
        LinkMessage m;
        m.fill(0);
        MakeRequestHeader(m, c.id, c.sequence, 0, CtlLast);
        SetCommandNibble(m, c.command);
        EXPECT_EQ(header(m), QByteArray::fromHex(c.header)) << c.id;
        EXPECT_EQ(ToBytes(m).mid(kHeaderSize), QByteArray(kMaxDataLength, char(0xFF))) << c.id;
    }
}

TEST(LinkMessages, UploadHeadersLeaveTheDataAlone)
{
    struct Case {
        int16_t id;
        uint8_t segment;
        const char *header;
    };
    const Case cases[] = {{300, 3, "012c13f10002" "48ff"}, {300, 255, "012c1ff10002" "48ff"},
                          {120, 3, "017803f10002" "48ff"}, {120, 255, "0178fff10002" "48ff"}};
    for (const Case &c : cases) {
        LinkMessage m;
        m.fill(0x55);
        MakeUploadHeader(m, c.id, c.segment, 0xF1, 2, 72, CtlMore);
        EXPECT_EQ(header(m), QByteArray::fromHex(c.header)) << c.id << " " << int(c.segment);
        EXPECT_EQ(ToBytes(m).mid(kHeaderSize), QByteArray(kMaxDataLength, char(0x55)));
    }
}

TEST(LinkMessages, ProtocolVariantSetsSequenceAndControl)
{
    app::ScopedState st;
    EXPECT_EQ(RequestSequence(), 1);
    EXPECT_EQ(RequestControl(), CtlLast);
    st->OldProtocol = true;
    EXPECT_EQ(RequestSequence(), 0);
    EXPECT_EQ(RequestControl(), CtlMore);
}

TEST(LinkMessages, ReceivedFramesAreMatchedByIdOnly)
{
    EXPECT_TRUE(IsSameMsgId(0, 0x1F, 256));
    EXPECT_TRUE(IsSameMsgId(0, 0x00, 256));   // byte 2 takes no part
    EXPECT_FALSE(IsSameMsgId(0, 0xFF, 0 + 512));
    EXPECT_TRUE(IsSameMsgId(255, 0xFF, 255));
    EXPECT_TRUE(IsSameMsgId(44, 0x2F, 300));
    EXPECT_FALSE(IsSameMsgId(44, 0xFF, 44 + 1));
    for (int id = 0; id < 256; ++id)
        EXPECT_FALSE(IsSameMsgId(static_cast<uint8_t>(id), 0xFF, -1));

    EXPECT_EQ(ReceivedMsgId(120, 0xFF), 120);
    EXPECT_EQ(ReceivedMsgId(44, 0x1F), 300);
    EXPECT_EQ(ReceivedMsgId(44, 0x2F), 556);
}

TEST(LinkMessages, ModelCodesMapToSystemKinds)
{
    const std::pair<int, int> cases[] = {{16, 1},   {19, 4},   {35, 8},   {48, 9},   {67, 16},  {80, 17},
                                         {96, 18},  {99, 33},  {112, 19}, {115, 37}, {128, 20}, {144, 21},
                                         {160, 30}, {163, 33}, {176, 34}, {179, 37}, {192, 38}, {200, 200},
                                         {0, 0},    {20, 20},  {255, 255}};
    for (const auto &[code, kind] : cases)
        EXPECT_EQ(ModelCodeMap(static_cast<uint8_t>(code)), kind) << code;
}

TEST(LinkMessages, StartupMessagesByUserModeAndVariant)
{
    EXPECT_EQ(StartupMessages(app::ADMIN, false), (QVector<int16_t>{135, 96, 103, 121}));
    EXPECT_EQ(StartupMessages(app::ADMIN, true), (QVector<int16_t>{135, 96, 103, 121}));
    EXPECT_EQ(StartupMessages(app::SUPER, true), (QVector<int16_t>{135, 129, 103, 121}));
    EXPECT_EQ(StartupMessages(app::SUPER, false), (QVector<int16_t>{141}));
}

TEST(LinkMessages, ThePassCodeOfALogInReplyIsMaskedForLogs)
{
    app::ScopedState st;   // no layout database: every byte after field 3 is masked
    QByteArray reply = QByteArray::fromHex("01fef1f00001" "0cef" "c0020000070500ff00ffffff");
    reply += QByteArray(kMaxDataLength - 12, char(0xFF));
    const QByteArray masked = MaskedForLog(reply);
    EXPECT_EQ(masked.left(kHeaderSize + 4), reply.left(kHeaderSize + 4));
    EXPECT_EQ(masked.mid(kHeaderSize + 4, 8), QByteArray(8, '*'));
    EXPECT_EQ(masked.mid(kHeaderSize + 12), reply.mid(kHeaderSize + 12));
    // Anything else goes to a log as it is.
    QByteArray request = reply;
    request[2] = char(0xFF);
    EXPECT_EQ(MaskedForLog(request), request);
}

} // namespace
