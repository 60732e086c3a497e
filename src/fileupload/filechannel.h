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
    // Forgets replies and partial bytes not taken yet.
    virtual void clearReplies() {}
    // A write-progress reply arrived since the last clear (outside list mode).
    virtual bool writeProgressSeen() const { return false; }
    virtual void clearWriteProgressSeen() {}
};

class LanFileChannel : public QObject, public FileChannel {
    Q_OBJECT
public:
    explicit LanFileChannel(bool listMode, QObject *parent = nullptr);
    ~LanFileChannel() override;
    bool isLan() const override { return true; }
    bool connectTo(const QString &address, quint16 port, int timeoutMs) override;
    bool isOpen() const override;
    void close() override;
    bool send(const QByteArray &message) override;
    std::optional<QByteArray> await(ReplyKind kind, int timeoutMs, bool restartOnArrival = true) override;
    std::optional<Reply> awaitEither(ReplyKind kind, ReplyKind orKind, int timeoutMs,
                                     bool restartOnArrival = true) override;
    void clearReplies() override;
    bool writeProgressSeen() const override { return gatherer_.writeProgressSeen; }
    void clearWriteProgressSeen() override { gatherer_.writeProgressSeen = false; }
    void setListMode(bool listMode) { gatherer_.setListMode(listMode); }

    QTcpSocket &sckFile() { return *socket_; }

private:
    void sckFile_DataArrival();
    // The first reply gathered of either kind, taken off the queue.
    std::optional<Reply> take(ReplyKind kind, ReplyKind orKind);

    // What may wait unsent in the socket's buffer before a send waits for
    // the exchange to take it, and how long nothing may move meanwhile.
    static constexpr qint64 kMostUnsentBytes = 256 * 1024;
    static constexpr int kDrainWaitMs = 60000;

    QTcpSocket *socket_;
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
