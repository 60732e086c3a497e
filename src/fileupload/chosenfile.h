// What the upload keeps of the program file chosen with Open, in place of
// its bytes: its path, its length, its header and a digest of each piece of
// 1 MiB, taken in one read when it is chosen.  The transfer reads each piece
// from disk again when it sends it and compares it with its digest, so what
// goes is what was chosen, while the memory held stays the same whatever the
// file's length (a piece at a time and 16 bytes per MiB of file).
//
// The digest of a piece is 128 bits: the piece hashed under two 64-bit keys
// drawn afresh for each file chosen, so other bytes cannot be made to match
// without the keys, and an accidental match is out of reach.  It reads at
// the speed of memory, where a cryptographic hash would take many seconds
// for a large file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

class QFile;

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
    };
    // Called after each piece read with the bytes read so far and the
    // file's length; returning false stops the read (Cancelled).
    using Step = std::function<bool(qint64 done, qint64 total)>;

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
    Outcome check(const Step &step = {}) const;
    // Reads piece `index` from disk into `out` and compares it with its
    // digest; Same leaves in `out` the piece's bytes as chosen.
    Outcome readPiece(qint64 index, QByteArray &out) const;
    // The file at the path still has its chosen length and holds `bytes`
    // at `from` (bytes already known to be the chosen ones).
    Outcome holds(qint64 from, QByteArrayView bytes) const;

private:
    // Opens the path afresh (another file put in its place is the one
    // read); Same when it opened and has the chosen length.
    Outcome open(QFile &file) const;
    using Digest = std::array<quint64, 2>;
    Digest digestOf(QByteArrayView bytes) const;

    bool chosen_ = false;
    QString path_;
    qint64 size_ = 0;
    QByteArray header_;
    Digest keys_{};
    QVector<Digest> digests_;
};

} // namespace dravin::fileupload
