#include "link/linkmessage.h"

#include "core/state.h"

namespace dravin::link {

LinkMessageHeader LinkMessageHeader::of(const uint8_t *frame)
{
    LinkMessageHeader h;
    h.kind = frame[0];
    h.msgId = frame[1];
    h.command = frame[2];
    h.phase = frame[3];
    h.sequence = static_cast<uint16_t>(frame[4] << 8 | frame[5]);
    h.dataLength = frame[6];
    h.control = frame[7];
    return h;
}

namespace {

void putIdAndSequence(LinkMessage &m, int16_t msgId, int16_t sequence)
{
    m[0] = 1;
    m[1] = static_cast<uint8_t>(msgId > 255 ? msgId - 256 : msgId);
    m[4] = static_cast<uint8_t>((sequence & 0xFF00) >> 8);
    m[5] = static_cast<uint8_t>(sequence & 0xFF);
}

} // namespace

void MakeRequestHeader(LinkMessage &message, int16_t msgId, int16_t sequence, uint8_t dataLength, uint8_t control)
{
    putIdAndSequence(message, msgId, sequence);
    message[2] = msgId > 255 ? 0x1F : 0xFF;
    message[3] = 0xF0;
    message[6] = dataLength;
    message[7] = control;
    for (int i = kHeaderSize; i < kMessageSize; ++i)
        message[i] = 0xFF;
}

void MakeUploadHeader(LinkMessage &message, int16_t msgId, uint8_t segment, uint8_t phase, int16_t sequence,
                      uint8_t dataLength, uint8_t control)
{
    putIdAndSequence(message, msgId, sequence);
    if (msgId > 255)
        message[2] = segment == 255 ? 0x1F : static_cast<uint8_t>(0x10 + segment);
    else
        message[2] = segment;
    message[3] = phase;
    message[6] = dataLength;
    message[7] = control;
}

void SetCommandNibble(LinkMessage &message, uint8_t command)
{
    message[2] = static_cast<uint8_t>((message[2] & 0xF0) | (command & 0x0F));
}

bool IsSameMsgId(uint8_t idByte, uint8_t, int16_t requestedMsgId)
{
    if (requestedMsgId < 0)
        return false;
    if (requestedMsgId > 255)
        return idByte + 256 == requestedMsgId;
    return idByte == requestedMsgId;
}

int16_t ReceivedMsgId(uint8_t idByte, uint8_t commandByte)
{
    if (commandByte == 0xFF)
        return idByte;
    return static_cast<int16_t>(256 * (commandByte >> 4) + idByte);
}

int16_t RequestSequence() { return app::state().OldProtocol ? 0 : 1; }

uint8_t RequestControl() { return app::state().OldProtocol ? CtlMore : CtlLast; }

QByteArray ToBytes(const LinkMessage &message)
{
    return QByteArray(reinterpret_cast<const char *>(message.data()), kMessageSize);
}

} // namespace dravin::link
