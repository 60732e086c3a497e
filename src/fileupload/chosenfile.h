// What the upload keeps of the program file chosen with Open, in place of
// its bytes: its path, its length, its header and a digest of each piece of
// 1 MiB, taken in one read when it is chosen.  The transfer reads each piece
// from disk again when it sends it and compares it with its digest, so what
// goes is what was chosen, while the memory held stays the same whatever the
// file's length (a piece at a time and 16 bytes per MiB of file).
//
// Only a plain file stored on disk is read.  The path is looked at before it
// is opened and the file is opened so that nothing blocks (a FIFO, a device
// or a file the kernel makes up as it is read is never read from); what was
// opened is looked at again.  A run (a choice, a check, an upload) opens the
// file once and reads through that one handle; before each read it makes
// sure the path still names that file and that it may still be read, and
// opens the new one when another plain file was put in its place (its bytes
// are then compared like any).
//
// The digest of a piece is two 64-bit outputs of the toolkit's hash-table
// hash (qHashBits), under two seeds drawn at random for each file chosen.
// It sees a change made by accident or by another program; it is not a
// cryptographic digest, and bytes made on purpose to match it are not ruled
// out.  It reads at the speed of memory, where a cryptographic hash would
// take many seconds for a large file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace dravin::fileupload {

// The start message gives the file's length in 32 bits: a longer file
// cannot be announced to the exchange.
inline constexpr qint64 kLargestProgramFile = 0xFFFFFFFF;

class ChosenFile {
public:
    static constexpr qint64 kPieceSize = 1 << 20;

    enum class Outcome {
        Same,         // read whole: it holds what was chosen (or, for choose, it is chosen)
        Changed,      // another length, other bytes, or gone from its path
        Unreadable,   // it is at its path but cannot be opened or read
        TooLarge,     // longer than a start message can announce
        NoMemory,     // a buffer of the read could not be had
        Cancelled,    // the step asked to stop
        // The path names no plain file on disk (directly or through a link):
        Missing,      // nothing (only `inspect` says this; a later read says Changed)
        Folder,       // a folder
        Fifo,         // a FIFO (named pipe)
        Device,       // a character or block device
        Socket,       // a socket
        SystemFile,   // a file the kernel makes up as it is read (/sys, /proc, ...)
        NoSearch,     // a folder on the path may not be searched: the file cannot be reached
    };
    // Called after each piece read with the bytes read so far and the
    // file's length; returning false stops the read (Cancelled).
    using Step = std::function<bool(qint64 done, qint64 total)>;

    ChosenFile() = default;
    ~ChosenFile();
    ChosenFile(ChosenFile &&other) noexcept;
    ChosenFile &operator=(ChosenFile &&other) noexcept;
    ChosenFile(const ChosenFile &) = delete;
    ChosenFile &operator=(const ChosenFile &) = delete;

    // What the path names, without opening it: Same for a plain file on
    // disk (of any length), otherwise why it is none.
    static Outcome inspect(const QString &path);

    // Reads the file at `path` whole and keeps what the checks need.  Any
    // outcome other than Same leaves the file kept before as it was.
    Outcome choose(const QString &path, const Step &step = {});
    void clear();

    bool isChosen() const { return chosen_; }
    const QString &path() const { return path_; }
    qint64 size() const { return size_; }
    // Its first 512 bytes (all of a shorter file).
    const QByteArray &header() const { return header_; }
    qint64 pieceCount() const { return digests_.size(); }

    // Reads the whole file at the path again and compares it with what was
    // chosen.
    Outcome check(const Step &step = {});
    // Reads piece `index` from disk into `out` and compares it with its
    // digest; Same leaves in `out` the piece's bytes as chosen.
    Outcome readPiece(qint64 index, QByteArray &out);
    // The file at the path is still the one piece `index` was last read
    // from, unchanged since (its status is looked at, nothing is read); when
    // it is another, was written since, or its status was too fresh to vouch
    // for it, the piece is read again and compared with its digest.
    Outcome stillHolds(qint64 index);
    // Ends the run: the handle on the file is closed (the next read opens
    // it again).
    void release();
    // How many times the file was opened since it was chosen (for tests).
    int opens() const { return opens_; }

private:
    // Makes sure the handle is on the file the path names now, opening it
    // when there is none or another plain file took its place; Same when
    // it is a plain file of the chosen length.
    Outcome ensureOpen();
    Outcome openHandle(const QString &path);
    // Reads `want` bytes at `from` through the handle into `out`.
    Outcome readAt(qint64 from, qint64 want, char *out);
    using Digest = std::array<quint64, 2>;
    Digest digestOf(QByteArrayView bytes) const;
    // The status of the handle's file: identity and times of last change.
    struct Stamp {
        quint64 dev = 0, ino = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };
    bool stampOfHandle(Stamp &out) const;

    bool chosen_ = false;
    QString path_;
    qint64 size_ = 0;
    QByteArray header_;
    Digest keys_{};
    QVector<Digest> digests_;
    int fd_ = -1;
    int opens_ = 0;
    // The status of the file when the piece `verifiedPiece_` was last
    // found to hold what was chosen (-1: none, or a status too fresh to
    // vouch for it).
    Stamp verified_;
    qint64 verifiedPiece_ = -1;
};

} // namespace dravin::fileupload
