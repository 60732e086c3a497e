// Upload of one program table to the exchange: the table is read and
// encoded (transfer/encodetable.h), cut into 80-byte upload frames, and the
// frames are sent one by one over the link in use, each accepted by the
// exchange before the next goes out.
//
// Upload frame: 01, the message id (ids 256-511 less 256), the segment byte,
// the phase byte, the sequence (high byte first), the data length (0-72),
// the control (0xFF, the last frame 0xEF; the older variant marks the last
// frame by sequence 0 and control 0xFF), the data, 0xFF up to byte 79.  A
// record of at most 72 bytes is never split (segment 0xFF, 0x1F above id
// 255); a longer record goes in pieces numbered downwards to 0.
#pragma once

#include "link/linkmessage.h"
#include "transfer/encodetable.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

namespace dravin::link {

// Phase bytes of an upload.
inline constexpr uint8_t kPhaseSheetSave = 0xF1;
inline constexpr uint8_t kPhaseListHead = 0xF2;
inline constexpr uint8_t kPhaseListMiddle = 0xF3;
inline constexpr uint8_t kPhaseListEnd = 0xF4;

// The frames of a table of `data` (records of `recordSize` bytes), in order.
QVector<LinkMessage> BuildUploadFrames(int16_t msgId, uint8_t phase, int recordSize, const QByteArray &data,
                                       bool oldProtocol);
// The number of frames the progress bar counts on.
int ExpectedUploadFrames(int recordSize, int dataLength);

// The message of an upload the exchange refused: the refusal, then the
// program of message `msgId` as the program list names it.
QString UploadRefusedText(int16_t msgId);

// Sends the table's frames until the last is accepted or one is not.
// LinkState 1 when every frame was accepted.
void TxMmcDataFrames(int16_t msgId, uint8_t phase, int recordSize, const QByteArray &data);
// One frame, up to 15 tries; true when the exchange accepted it.  After a
// failure the progress window is hidden and the user told.
bool TxUploadFrame(const LinkMessage &frame);

// Sends the program table of message `msgId` from the current program
// database.  LinkState 1 when it was sent whole.  A table with no record
// sends nothing and leaves LinkState as it was.  A table that cannot be
// encoded, or a message without a layout, sends nothing, says why and
// leaves LinkState 0.  On success the progress window stays up for the
// caller to hide.
void UploadMmcData(int16_t msgId, uint8_t phase);

// The table of a message read and encoded for its upload.  A run that sends
// many tables prepares them all before its first frame, so that a table that
// cannot be sent stops it with nothing sent, and then sends the very bytes
// it checked.
struct PreparedUpload {
    bool hasLayout = false;
    // std::nullopt: the table holds no record to send.
    std::optional<transfer::EncodedTable> encoded;
    // No layout, a table that cannot be read, or a value that its field
    // cannot carry: nothing of it can be sent.
    bool refused() const { return !hasLayout || (encoded && (encoded->unreadable || encoded->refusal)); }
};
// Reads and encodes the table of message `msgId` from the current program
// database, as UploadMmcData does.
PreparedUpload PrepareUpload(int16_t msgId);
// Tells the user why a refused table is not sent (program, row and field of
// a value its field cannot carry) and sets LinkState 0.
void TellUploadRefused(int16_t msgId, const PreparedUpload &prepared);
// UploadMmcData with the table prepared already.
void UploadPrepared(int16_t msgId, uint8_t phase, const PreparedUpload &prepared);

// What the upload asks of the windows: the group selector's index on the
// active sheet (table 997 sends the records of that group only); -1 when
// there is no active sheet, and when not installed.
struct UploadServices {
    std::function<int()> activeGroupIndex;
};
UploadServices &uploadServices();

} // namespace dravin::link
