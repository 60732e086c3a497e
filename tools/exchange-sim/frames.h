// The 80-byte link message as the exchange sees it: an 8-byte header and 72
// data bytes, every byte behind the data 0xFF.  Written apart from the tool's
// own link code so that the simulator is a second reading of the protocol.
//
// Header bytes: 0 kind (1), 1 message id (id - 256 above 255), 2 command or
// segment byte, 3 phase (0xF0, upload phases 0xF1-0xF4), 4-5 sequence
// (big-endian), 6 data length, 7 control.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace dravin::sim {

inline constexpr int kMessageSize = 80;
inline constexpr int kHeaderSize = 8;
inline constexpr int kMaxData = 72;

inline constexpr int kSystemMsgId = 254;     // log-in, log-out and their notices
inline constexpr int kKeepAliveMsgId = 255;

inline constexpr quint8 kPhaseControl = 0xF0;   // requests, answers, log-in, log-out

// Control byte values (byte 7).
inline constexpr quint8 kCtlNoData = 0xE0;
inline constexpr quint8 kCtlAck = 0xE1;
inline constexpr quint8 kCtlRefused = 0xE2;
inline constexpr quint8 kCtlBusy = 0xE3;
inline constexpr quint8 kCtlOtherPc = 0xEA;
inline constexpr quint8 kCtlLast = 0xEF;    // single message, or last frame
inline constexpr quint8 kCtlMore = 0xFF;    // a frame that is not the last

// Byte 2 of a whole-message frame for `msgId`: 0xFF up to 255, 0x1F above.
quint8 plainByte2(int msgId);

// A full 80-byte message; data beyond 72 bytes is cut, the rest is 0xFF.
QByteArray makeMessage(int msgId, quint8 byte2, quint8 phase, int sequence, const QByteArray &data,
                       quint8 control);

// Fields of a received message (which must hold at least the 8 header bytes).
// The id carries 256 when the high nibble of byte 2 is 1 (ids 256-511).
int messageId(const QByteArray &msg);
int messageSequence(const QByteArray &msg);
inline quint8 byteAt(const QByteArray &msg, int i) { return static_cast<quint8>(msg.at(i)); }

// "01 FE F1 ..." : two-digit upper-case hex separated by blanks.
QString hexBytes(const QByteArray &bytes);
// Parses hex digits, ignoring blanks; false on an odd number of digits or a
// character that is neither a digit nor a blank.
bool parseHexBytes(const QString &text, QByteArray *out);

} // namespace dravin::sim
