// The serial form of a link message on a direct cable or a modem line, and
// the single bytes of the handshake around it.
//
//   STX | length high | length low | message bytes | BCC | ETX
//
// The BCC is the exclusive OR of the two length bytes and every message
// byte.  Before each frame the sender asks with ENQ and the receiver answers
// ACK; after the frame the receiver answers ACK (good) or NAK (bad, or not
// complete in time).
#pragma once

#include <QByteArray>
#include <cstdint>

namespace dravin::link {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kEnq = 0x05;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;

// STX, two length bytes, BCC and ETX around the message.
inline constexpr int kFrameOverhead = 5;
// The frame of an 80-byte message: what every reply frame is.
inline constexpr int kReplyFrameLength = 85;

// The frame of `message` (at most 65535 bytes).
QByteArray MakeSerialFrame(const QByteArray &message);
// The BCC of a frame of `count` bytes: XOR of positions 1 to count - 3.
uint8_t MakeBcc(const QByteArray &frame, int count);
// True when the byte at count - 2 is the BCC of the first `count` bytes.
bool CheckBcc(const QByteArray &frame, int count);

// What is wrong with a received frame, checked in the order of its bytes.
enum class FrameFault { None, Short, Stx, Length, Bcc, Etx };
// Checks the first `frameLength` bytes of `bytes` as a frame of that length:
// its STX, its length bytes (frameLength - 5), its BCC and its ETX.  Nothing
// beyond frameLength is read.
FrameFault CheckSerialFrame(const QByteArray &bytes, int frameLength);

} // namespace dravin::link
