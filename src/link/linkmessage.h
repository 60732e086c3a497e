// The unit the tool and the exchange exchange: an 80-byte LinkMessage, an
// 8-byte header followed by 72 data bytes (0xFF behind the data).
//
//   0 kind (1)          4-5 sequence, big-endian
//   1 message id        6   data length (0..72)
//   2 command/segment   7   FrameControl
//   3 phase (0xF0 in requests; 0xF1..0xF4 in upload frames)
//
// A message id of 256 to 511 is carried as id - 256 in byte 1 with the high
// nibble 1 in byte 2.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace dravin::link {

inline constexpr int kMessageSize = 80;
inline constexpr int kHeaderSize = 8;
inline constexpr int kMaxDataLength = kMessageSize - kHeaderSize;   // 72
// The tool acknowledges every this many frames of a reply, and its last.
inline constexpr int kAckEvery = 24;

using LinkMessage = std::array<uint8_t, kMessageSize>;

// Byte 7 of a message.
enum FrameControl : uint8_t {
    CtlLast = 0xEF,       // a single request (newer variant), or the last frame
    CtlMore = 0xFF,       // a request (older variant), or a frame that is not the last
    CtlAck = 0xE1,        // acknowledgement
    CtlNoData = 0xE0,     // the exchange has no data for the message
    CtlRefused = 0xE2,    // request or log-in refused
    CtlBusy = 0xE3,       // the exchange is busy; the request may be repeated
    CtlAnotherPc = 0xEA,  // with id 254: another PC is logged in
    CtlOldAck = 0x01,     // older variant: acknowledgement on a serial link
};

// The message ids the link itself uses.
enum LinkMsgIds : int16_t {
    MsgMemoryDump = 237,
    MsgSystem = 254,      // log-in (command 1), log-out (command 0), notices
    MsgKeepAlive = 255,
};

// Byte 2 commands of requests.
enum LinkCommandNibble : uint8_t { CmdLogout = 0, CmdLogin = 1, CmdRequest = 255 };

// The header fields of a received frame.
struct LinkMessageHeader {
    uint8_t kind = 0;
    uint8_t msgId = 0;
    uint8_t command = 0;
    uint8_t phase = 0;
    uint16_t sequence = 0;
    uint8_t dataLength = 0;
    uint8_t control = 0;

    static LinkMessageHeader of(const uint8_t *frame);
};

// Fills all 80 bytes of a request, acknowledgement, keep-alive, log-in or
// log-out message: kind 1, the id, command 0xF (0x1F above 255), phase 0xF0,
// the sequence, data length and control, and 0xFF in every data byte.
void MakeRequestHeader(LinkMessage &message, int16_t msgId, int16_t sequence, uint8_t dataLength, uint8_t control);
// Fills bytes 0 to 7 of an upload frame and leaves the data alone.  Segment
// 255 means the record is not split.
void MakeUploadHeader(LinkMessage &message, int16_t msgId, uint8_t segment, uint8_t phase, int16_t sequence,
                      uint8_t dataLength, uint8_t control);
// Sets the command nibble of byte 2.
void SetCommandNibble(LinkMessage &message, uint8_t command);

// True when a received frame belongs to the requested message.  The command
// byte takes no part; -1 (no request pending) matches nothing.
bool IsSameMsgId(uint8_t idByte, uint8_t commandByte, int16_t requestedMsgId);
// The message id a received frame carries.
int16_t ReceivedMsgId(uint8_t idByte, uint8_t commandByte);
// True when a received frame is the exchange's notice that another PC is
// logged in to it (id 254, control 0xEA), whatever its command nibble.
inline bool IsAnotherPcNotice(const uint8_t *frame) { return frame[1] == MsgSystem && frame[7] == CtlAnotherPc; }

// Sequence and control of requests, log-outs and keep-alives in the protocol
// variant in force (state().OldProtocol): 0 and 0xFF in the older, 1 and
// 0xEF in the newer.
int16_t RequestSequence();
uint8_t RequestControl();

QByteArray ToBytes(const LinkMessage &message);

} // namespace dravin::link
