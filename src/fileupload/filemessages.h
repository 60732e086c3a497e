// The program-file messages: the tool's own message kind (first byte 0xFA)
// for listing, uploading and deleting the program files stored on the
// exchange's boards.  Everything here is bytes in, bytes out: the header of
// every message, the list request, the start message that describes a file,
// the data blocks, the delete message, and the readers of the exchange's
// file list and write-progress replies.  Every length the exchange sends is
// clamped to what the reply holds.
//
//   FileMsgHeader: 0 kind 0xFA, 1 type, 2 board kind, 3 mode,
//                  4-5 block number (big-endian), 6 data length, 7 control
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace dravin::fileupload {

inline constexpr uint8_t kFileMsgKind = 0xFA;

enum FileMsgType : uint8_t {
    FileTypeList = 18,
    FileTypeUpload = 19,
    FileTypeProgress = 20,
    FileTypeDelete = 21,
};

inline constexpr uint8_t kCtlLast = 0xEF;
inline constexpr uint8_t kCtlMore = 0xFF;

inline constexpr int kFileMsgHeaderSize = 8;
inline constexpr int kStartMessageSize = 48;
inline constexpr int kDeleteMessageSize = 20;
inline constexpr int kShortReplySize = 8;
inline constexpr int kListFrameSize = 172;
inline constexpr int kListEntrySize = 36;
inline constexpr int kListEntriesPerFrame = 4;
inline constexpr int kProgressEntrySize = 12;
inline constexpr int kProgramHeaderSize = 512;
inline constexpr int kLanBlockSize = 1024;
inline constexpr int kSerialBlockSize = 240;
// Serial frames around a message: STX, two length bytes, BCC, ETX.
inline constexpr int kSerialFrameExtra = 5;
// The most list frames a reply may hold; more is not a file list.
inline constexpr int kMaxListFrames = 173;
// The most bytes one gathered reply may hold.
inline constexpr int kMaxReplyBytes = kMaxListFrames * kListFrameSize;

// Board kinds, byte 2: the board a program file is written to.
enum BoardKinds : uint8_t { BoardMain = 0, BoardLan = 1, BoardSecond = 2, BoardPri = 3, BoardCount = 4 };

// Upload modes, byte 3 of the start message.
enum UploadModes : uint8_t { ModeUploadRestart = 1, ModeUploadOnly = 2, ModeRestartOnly = 3 };

// Model kinds the exchange names in its file list.
enum ModelKinds : uint8_t { ModelNone = 0, Model500 = 1, Model100 = 2, Model500P = 3 };

// An 8-byte header: 0xFA, type, board, mode, block number, 0xFF, control.
QByteArray MakeFileMsgHeader(uint8_t type, uint8_t boardKind, uint8_t mode, uint16_t blockNumber, uint8_t control);

// The file-list request: FA 12 FF FF 00 01 FF EF.
QByteArray FileListRequest();

// The fields the tool reads of a program file's 512-byte header (a shorter
// file reads as if padded with zero bytes).
struct ProgramFileHeader {
    QString name;            // bytes 0-13 without their zero bytes
    QByteArray versionBytes; // bytes 16-25
    QByteArray dateBytes;    // bytes 32-41
    QString version;         // non-zero characters of the version bytes
    QString date;            // likewise of the date bytes
    uint8_t byte64 = 0;
    uint8_t byte65 = 0;
};
ProgramFileHeader ReadProgramFileHeader(const QByteArray &fileStart);

// The 48-byte start message of an upload.  `fileName` is the name on disk
// without folder (right-aligned to 14 characters, a longer one cut).
QByteArray MakeStartMessage(uint8_t boardKind, uint8_t mode, const ProgramFileHeader &header,
                            const QString &fileName, uint32_t fileSize);

// The 20-byte delete message of a stored file (name right-aligned to 12).
QByteArray MakeDeleteMessage(uint8_t boardKind, const QString &storedName);

// How a file of `fileSize` bytes is cut into blocks of `blockSize`: the
// block count rounds up, so a file of an exact multiple of the block size
// ends with a whole block, and that block is the last one.
int BlockCount(qint64 fileSize, int blockSize);
// The byte range of block `number` (from 1): offset and length.
struct BlockSpan {
    qint64 offset = 0;
    int length = 0;
    bool last = false;
};
BlockSpan BlockAt(qint64 fileSize, int blockSize, int number);

// Serial blocks carry their number in 16 bits, and number 0 is the start
// message: an upload numbers at most 65,535 blocks, so a serial link
// carries a file of at most 65,535 blocks of 240 bytes.
inline constexpr int kLastSerialBlock = 0xFFFF;
inline constexpr qint64 kLargestSerialFile = qint64(kLastSerialBlock) * kSerialBlockSize;

// The start message holds the first 14 characters of the file's name, one
// byte each (a longer name is cut): false when one of them has no code of
// one byte, so the exchange would store the file under another name.
bool StartMessageCanName(const QString &fileName);

// A serial data block: the header (type 19, board, 0xFF, block number,
// 0xFF, control 0xFF or 0xEF for the last) and at most 240 data bytes.
QByteArray MakeSerialDataBlock(uint8_t boardKind, uint16_t blockNumber, const QByteArray &data, bool last);

// A short reply (or any reply header) is accepted when its control is 0xE1
// or 0x01.
bool ReplyAccepted(const QByteArray &reply);

// The stored-file list as the exchange sends it, frames joined.
struct StoredFile {
    QString name;
    uint32_t size = 0;
    QString date;
};
struct FileList {
    uint32_t totalSize = 0;
    uint32_t usedSize = 0;
    QString modelName;        // trimmed, upper-cased
    uint8_t modelKind = ModelNone;   // ModelNone when the name is none of the three
    bool restartOffered = false;
    QVector<StoredFile> files;
    // A frame claimed more entries than it holds: the list shows what the
    // frames hold, and it is not the whole list.
    bool damaged = false;
};
// Reads the 172-byte frames of `buffer`.  A frame's data length claims its
// entries; the entries read are those the frame holds, up to the claim: at
// most four, each whole within the buffer, and none where the exchange's
// filler (a slot of 0xFF bytes) stands.  A claim beyond them marks the list
// damaged.
FileList ParseFileList(const QByteArray &buffer);
// The model kind of a model name (trimmed and upper-cased by the caller).
uint8_t ModelKindOfName(const QString &upperName);

// One write-progress report.
struct WriteProgress {
    uint8_t status = 0;       // 0xEF finished, 0-8 an error code, else writing
    uint32_t written = 0;
};
inline constexpr uint8_t kWriteFinished = 0xEF;
inline constexpr uint8_t kLastWriteError = 8;
// Every whole 12-byte entry of `buffer`, in order.
QVector<WriteProgress> ParseWriteProgress(const QByteArray &buffer);

// The names of the board files by model index (0 any, 1 the 500, 2 the 100,
// 3 none) and board kind.
QString BoardFileName(int modelIndex, int boardKind);
// The board a header name is for: the board whose name ends with the same
// three characters; nullopt for no board.
std::optional<uint8_t> BoardKindOfName(const QString &headerName);
// The header name shown for an older file ("Morvik PLUS"), from the first
// three letters of its file name; nullopt when they name no board.
std::optional<QString> OlderFileBoardName(const QString &fileName, uint8_t modelKind);
inline const QString kOlderHeaderName = QStringLiteral("Morvik PLUS");

// The block pause typed off line: 0-255, rounded; anything else gives 40.
uint8_t CheckNumber(const QString &text);

// "ab" right-aligned with spaces to `width` bytes; a longer text gives its
// first `width` characters.  One byte per character.
QByteArray RightAligned(const QByteArray &text, int width);

} // namespace dravin::fileupload
