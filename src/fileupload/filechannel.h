// How program-file messages travel and how the exchange's replies are
// gathered.  On the LAN the window has a TCP connection of its own to the
// exchange's port 5003: messages are written raw and the replies arrive in
// chunks of any size.  On a serial or modem link each message goes in a
// serial frame over the main link's port (SerialFramePort, the seam the
// serial transport fills) and each reply is read as one frame.
//
// Every wait is a loop over the link clock's events (link::Clock), so the
// main window's timers and sockets run meanwhile and tests use virtual time.
#pragma once

#include "fileupload/filemessages.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace dravin::link {
class LinkTimer;
}

namespace dravin::fileupload {

// The replies a wait takes.
enum class ReplyKind {
    Short,      // type 19 or 21: a header whose control says yes or no
    List,       // type 18: list frames up to the one marked 0xEF
    Progress,   // type 20: one or more write-progress entries
};

struct Reply {
    ReplyKind kind = ReplyKind::Short;
    QByteArray bytes;
};

// Gathers LAN replies from a stream of chunks.  A reply of type 0 reads as
// type 19 outside list mode.  Whole replies are cut off the front of the
// stream (bytes that follow a reply start the next one, so a short reply
// and the progress reports behind it in one chunk are both kept).  A reply
// of a type none of 18 to 21 completes nothing: its 8-byte header is
// skipped and the caller hears of it (it restarts its wait's timer).  The gathered bytes never
// exceed kMaxReplyBytes: a stream that grows past it without completing a
// reply is dropped as garbage.
class ReplyGatherer {
public:
    enum class Event { Incomplete, Complete, UnknownType, Overflow };

    explicit ReplyGatherer(bool listMode = false) : listMode_(listMode) {}
    void setListMode(bool listMode) { listMode_ = listMode; }

    // Adds a chunk; the replies completed by it go to `out`.  Returns the
    // last event the chunk caused.
    Event feed(const QByteArray &chunk, std::deque<Reply> &out);
    void clear() { pending_.clear(); }
    // Bytes of an incomplete reply.
    qsizetype pendingBytes() const { return pending_.size(); }
    // A write-progress reply arrived outside list mode.
    bool writeProgressSeen = false;

private:
    bool listMode_;
    QByteArray pending_;
};

// The serial seam: what the serial transport offers the program-file
// upload.  TxMsgToSystem frames one message (length + 5 bytes, ENQ/ACK
// before and ACK after) and is true when the exchange acknowledged it;
// RxMsgFromSystem waits up to 2 s for one frame of `frameLength` bytes,
// answers ACK or NAK by its BCC and copies its message (frameLength - 5
// bytes) into `message`.  lineUp is false once the line has dropped (the
// port hung up) or while no serial link carries program files: nothing can
// be sent or read then, and both calls fail at once.
class SerialFramePort {
public:
    virtual ~SerialFramePort() = default;
    virtual bool TxMsgToSystem(const QByteArray &message) = 0;
    virtual bool RxMsgFromSystem(QByteArray &message, int frameLength) = 0;
    virtual bool lineUp() const { return true; }
};
// The serial port in force for program files; nullptr until the serial
// transport installs one (then a serial or modem link cannot carry them).
SerialFramePort *serialFramePort();
void setSerialFramePort(SerialFramePort *port);

class FileChannel {
public:
    virtual ~FileChannel() = default;
    virtual bool isLan() const = 0;
    // LAN: (re)connects to address:port, waiting at most `timeoutMs`.
    virtual bool connectTo(const QString &address, quint16 port, int timeoutMs) { return true; }
    // True while messages can be written.
    virtual bool isOpen() const = 0;
    virtual void close() {}
    // Writes one message; false when it could not be written (LAN: not
    // connected) or was not acknowledged (serial).
    virtual bool send(const QByteArray &message) = 0;
    // Waits at most `timeoutMs` for a reply of that kind.  On the LAN every
    // arriving chunk restarts the wait when `restartOnArrival` (the reply
    // timer of list, start and delete waits); the write waits count from
    // their start.
    virtual std::optional<QByteArray> await(ReplyKind kind, int timeoutMs, bool restartOnArrival = true) = 0;
    // Waits like await() for the first reply of either kind and takes it.
    // A channel that reads each reply as a frame of one length (serial)
    // reads it as `kind`.
    virtual std::optional<Reply> awaitEither(ReplyKind kind, ReplyKind orKind, int timeoutMs,
                                             bool restartOnArrival = true)
    {
        (void)orKind;
        if (auto bytes = await(kind, timeoutMs, restartOnArrival))
            return Reply{kind, std::move(*bytes)};
        return std::nullopt;
    }
    // Waits until the exchange has taken everything written, or has
    // answered; false when it stopped taking it (stalled()).  A channel
    // whose sends the exchange acknowledges one by one (serial) has nothing
    // left to wait for.
    virtual bool drain() { return true; }
    // The last send or drain gave up because the exchange took nothing of
    // what was queued for it for kStallMs.
    virtual bool stalled() const { return false; }
    // Forgets replies and partial bytes not taken yet.
    virtual void clearReplies() {}
    // A write-progress reply arrived since the last clear (outside list mode).
    virtual bool writeProgressSeen() const { return false; }
    virtual void clearWriteProgressSeen() {}
};

// An exchange that takes nothing of what is queued for it for this long,
// counted from when its program may have read the last of what its system
// took (LanFileChannel::readingSpan), is given up on; one that takes
// anything, however slowly, is not.
inline constexpr int kStallMs = 60000;

class LanFileChannel : public QObject, public FileChannel {
    Q_OBJECT
public:
    // What may wait unsent in the socket's own buffer before a send waits
    // for the exchange to take some of it.
    static constexpr qint64 kMostUnsentBytes = 256 * 1024;
    // The system's send buffer of the connection.
    static constexpr qint64 kSystemSendBuffer = 64 * 1024;
    // How often a wait looks at what is still queued for the exchange.
    static constexpr int kLookMs = 1000;

    explicit LanFileChannel(bool listMode, QObject *parent = nullptr);
    ~LanFileChannel() override;
    bool isLan() const override { return true; }
    bool connectTo(const QString &address, quint16 port, int timeoutMs) override;
    bool isOpen() const override;
    void close() override;
    bool send(const QByteArray &message) override;
    bool drain() override;
    bool stalled() const override { return stalled_; }
    std::optional<QByteArray> await(ReplyKind kind, int timeoutMs, bool restartOnArrival = true) override;
    std::optional<Reply> awaitEither(ReplyKind kind, ReplyKind orKind, int timeoutMs,
                                     bool restartOnArrival = true) override;
    void clearReplies() override;
    bool writeProgressSeen() const override { return gatherer_.writeProgressSeen; }
    void clearWriteProgressSeen() override { gatherer_.writeProgressSeen = false; }
    void setListMode(bool listMode) { gatherer_.setListMode(listMode); }

    QTcpSocket &sckFile() { return *socket_; }
    // The bytes written that the exchange has not taken yet: those in the
    // socket's own buffer and those the system still holds for it (not
    // yet acknowledged by the exchange).
    qint64 queuedBytes() const;
    // The most bytes the socket's own buffer held since the connection was
    // made (what the upload holds in memory for the exchange).
    qint64 mostBuffered() const { return mostBuffered_; }
    // When (link clock) the exchange was last seen to take anything.
    qint64 lastTakenAt() const { return lastTakenAt_; }
    // How long the exchange's program may still be reading what its system
    // last took: the longest time between two of its takings seen on the
    // connection (at most kStallMs).  The exchange is given up on kStallMs
    // after that.
    qint64 readingSpan() const { return readingSpan_; }

private:
    void sckFile_DataArrival();
    // Notes whether the exchange took anything since the last look; when
    // `judge`, a look kStallMs after its program may have read the last of
    // what it took (readingSpan) marks the channel stalled.  False once
    // stalled.
    bool lookAtQueue(bool judge);
    // Runs the link clock's events until `done` holds, the connection is
    // lost, or the exchange stalls (false, stalled_ set).
    bool waitWhileTaken(const std::function<bool()> &done);
    // The first reply gathered of either kind, taken off the queue.
    std::optional<Reply> take(ReplyKind kind, ReplyKind orKind);

    QTcpSocket *socket_;
    // What the exchange has taken of the connection's bytes so far, and
    // when (link clock) that last grew.
    qint64 written_ = 0;
    qint64 taken_ = 0;
    qint64 lastTakenAt_ = 0;
    qint64 readingSpan_ = 0;
    qint64 mostBuffered_ = 0;
    bool stalled_ = false;
    ReplyGatherer gatherer_;
    std::deque<Reply> replies_;
    link::LinkTimer *waitTimer_ = nullptr;   // the wait in progress, restarted by arrivals
};

class SerialFileChannel : public FileChannel {
public:
    explicit SerialFileChannel(SerialFramePort &port) : port_(port) {}
    bool isLan() const override { return false; }
    // False once the line has dropped.
    bool isOpen() const override { return port_.lineUp(); }
    bool send(const QByteArray &message) override { return port_.TxMsgToSystem(message); }
    // Short replies are frames of 13 bytes, progress entries of 17, list
    // frames of 177 (frames of another type are skipped); the wait is
    // bounded by `timeoutMs` on the link clock, and ends at once, with no
    // reply, when the line drops.
    std::optional<QByteArray> await(ReplyKind kind, int timeoutMs, bool restartOnArrival = true) override;
    bool writeProgressSeen() const override { return seen_; }
    void clearWriteProgressSeen() override { seen_ = false; }

private:
    SerialFramePort &port_;
    bool seen_ = false;
};

} // namespace dravin::fileupload
