#include "fileupload/filechannel.h"

#include "link/clock.h"
#include "link/linkstate.h"

#include <QTcpSocket>

#include <sys/ioctl.h>
#if __has_include(<linux/sockios.h>)
#include <linux/sockios.h>
#endif

namespace dravin::fileupload {

namespace {

SerialFramePort *g_serialPort = nullptr;

uint8_t at(const QByteArray &b, qsizetype i) { return static_cast<uint8_t>(b.at(i)); }

// Runs the link clock's events until `done` holds or the timer ticks.
bool waitUntil(const std::function<bool()> &done, link::LinkTimer &timer)
{
    bool timedOut = false;
    timer.onTick([&] {
        timedOut = true;
        timer.stop();
    });
    timer.start();
    link::Clock &clock = link::linkContext().clock();
    while (!done() && !timedOut)
        clock.runEvents();
    timer.stop();
    timer.onTick({});
    return done();
}

} // namespace

SerialFramePort *serialFramePort() { return g_serialPort; }
void setSerialFramePort(SerialFramePort *port) { g_serialPort = port; }

ReplyGatherer::Event ReplyGatherer::feed(const QByteArray &chunk, std::deque<Reply> &out)
{
    pending_.append(chunk);
    Event last = Event::Incomplete;
    while (!pending_.isEmpty()) {
        if (pending_.size() < 2)
            return pending_.size() > kMaxReplyBytes ? Event::Overflow : last;
        uint8_t type = at(pending_, 1);
        if (type == 0 && !listMode_) {
            pending_[1] = char(FileTypeUpload);
            type = FileTypeUpload;
        }
        if (type == FileTypeUpload || type == FileTypeDelete) {
            if (pending_.size() < kShortReplySize)
                return last;
            out.push_back({ReplyKind::Short, pending_.left(kShortReplySize)});
            pending_.remove(0, kShortReplySize);
            last = Event::Complete;
        } else if (type == FileTypeList) {
            // Whole frames up to the one marked last.
            qsizetype end = -1;
            for (qsizetype f = 0; f + kListFrameSize <= pending_.size(); f += kListFrameSize) {
                if (at(pending_, f + 7) == kCtlLast) {
                    end = f + kListFrameSize;
                    break;
                }
            }
            if (end < 0) {
                if (pending_.size() > kMaxReplyBytes) {
                    pending_.clear();
                    return Event::Overflow;
                }
                return last;
            }
            out.push_back({ReplyKind::List, pending_.left(end)});
            pending_.remove(0, end);
            last = Event::Complete;
        } else if (type == FileTypeProgress) {
            if (!listMode_)
                writeProgressSeen = true;
            qsizetype end = 0;
            while (end + kProgressEntrySize <= pending_.size() && at(pending_, end + 1) == FileTypeProgress)
                end += kProgressEntrySize;
            if (end == 0)
                return last;
            out.push_back({ReplyKind::Progress, pending_.left(end)});
            pending_.remove(0, end);
            last = Event::Complete;
        } else {
            // No reply of this kind: its header is skipped and whatever
            // follows is read as the start of the next reply.
            if (pending_.size() < kFileMsgHeaderSize) {
                pending_.clear();
                return Event::UnknownType;
            }
            pending_.remove(0, kFileMsgHeaderSize);
            last = Event::UnknownType;
        }
    }
    return last;
}

LanFileChannel::LanFileChannel(bool listMode, QObject *parent)
    : QObject(parent), socket_(new QTcpSocket(this)), gatherer_(listMode)
{
    connect(socket_, &QTcpSocket::readyRead, this, &LanFileChannel::sckFile_DataArrival);
    // Blocks follow each other at once: none may wait for the peer's
    // acknowledgement of the one before.
    // The system's send buffer is kept small: what waits for the exchange
    // waits in the socket's own buffer, whose bound the sends keep, rather
    // than megabytes of it in the system's.
    connect(socket_, &QTcpSocket::connected, this, [this] {
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kSystemSendBuffer));
    });
}

LanFileChannel::~LanFileChannel() = default;

bool LanFileChannel::connectTo(const QString &address, quint16 port, int timeoutMs)
{
    close();
    clearReplies();
    written_ = taken_ = mostBuffered_ = readingSpan_ = 0;
    stalled_ = false;
    socket_->connectToHost(address, port);
    link::Clock &clock = link::linkContext().clock();
    auto timer = clock.createTimer(timeoutMs);
    const bool connected = waitUntil([this] { return socket_->state() == QAbstractSocket::ConnectedState
                                                     || socket_->state() == QAbstractSocket::UnconnectedState; },
                                     *timer)
                           && socket_->state() == QAbstractSocket::ConnectedState;
    lastTakenAt_ = clock.now();
    return connected;
}

bool LanFileChannel::isOpen() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void LanFileChannel::close()
{
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        socket_->abort();
    }
}

bool LanFileChannel::send(const QByteArray &message)
{
    if (!isOpen() || stalled_)
        return false;
    // An empty queue is no stall: the time without taking counts from the
    // bytes written now.
    lookAtQueue(false);
    const bool written = socket_->write(message) == message.size();
    if (written)
        written_ += message.size();
    socket_->flush();
    mostBuffered_ = qMax(mostBuffered_, socket_->bytesToWrite());
    link::linkContext().clock().linkActivity();
    if (!written)
        return false;
    // The blocks of a file follow each other with no reply between them, so
    // what the exchange has not taken yet waits in the socket's buffer and
    // the system's.  Past a bound of the socket's own buffer the send waits
    // for the exchange to take some of it, so that the memory an upload
    // holds does not grow with the file.  What is measured is what the
    // exchange takes (what is still queued for it shrinks), not what the
    // system makes room for: an exchange that takes anything, however
    // slowly, is waited for; one that takes nothing for kStallMs is given
    // up on.
    lookAtQueue(false);
    if (socket_->bytesToWrite() > kMostUnsentBytes)
        waitWhileTaken([this] { return socket_->bytesToWrite() <= kMostUnsentBytes / 2; });
    return isOpen() && !stalled_ && socket_->bytesToWrite() <= kMostUnsentBytes;
}

bool LanFileChannel::drain()
{
    // An answer means the exchange has taken what it needed; a lost
    // connection ends the wait, and the wait for the answer then says so.
    waitWhileTaken([this] { return queuedBytes() == 0 || !replies_.empty() || gatherer_.pendingBytes() > 0; });
    return !stalled_;
}

qint64 LanFileChannel::queuedBytes() const
{
    qint64 queued = socket_->bytesToWrite();
#ifdef SIOCOUTQ
    // The bytes the system holds that the exchange has not acknowledged.
    int held = 0;
    const qintptr fd = socket_->socketDescriptor();
    if (fd != -1 && ::ioctl(int(fd), SIOCOUTQ, &held) == 0 && held > 0)
        queued += held;
#endif
    return queued;
}

bool LanFileChannel::lookAtQueue(bool judge)
{
    if (stalled_)
        return false;
    const qint64 now = link::linkContext().clock().now();
    const qint64 queued = queuedBytes();
    const qint64 taken = written_ - queued;
    if (taken > taken_) {
        // The exchange's system takes what its program has made room for,
        // in bursts when its buffers fill: its program may still be reading
        // what came in the last burst for as long as bursts have come apart
        // (the longest time between two, at most kStallMs).
        readingSpan_ = qMax(readingSpan_, qMin<qint64>(now - lastTakenAt_, kStallMs));
        lastTakenAt_ = now;
    } else if (queued == 0) {
        lastTakenAt_ = now;
    }
    taken_ = qMax(taken_, taken);
    if (judge && now - lastTakenAt_ >= kStallMs + readingSpan_)
        stalled_ = true;
    return !stalled_;
}

bool LanFileChannel::waitWhileTaken(const std::function<bool()> &done)
{
    // The exchange's taking raises no event of its own: the wait looks at
    // the queue on a timer of the link clock, and ends at once on any event
    // that completes it.
    link::Clock &clock = link::linkContext().clock();
    auto look = clock.createTimer(kLookMs);
    look->onTick([this] { lookAtQueue(true); });
    look->start();
    // What fell due while the blocks went runs before the queue is judged.
    while (!done() && isOpen() && !stalled_) {
        clock.runEvents();
        lookAtQueue(true);
    }
    look->stop();
    look->onTick({});
    return done();
}

void LanFileChannel::clearReplies()
{
    replies_.clear();
    gatherer_.clear();
}

void LanFileChannel::sckFile_DataArrival()
{
    link::linkContext().clock().linkActivity();
    const QByteArray chunk = socket_->readAll();
    const ReplyGatherer::Event e = gatherer_.feed(chunk, replies_);
    // Something arrived: a wait bounded by the reply timer starts it again
    // (also for a reply of an unknown type, which completes nothing).
    if (waitTimer_ && e != ReplyGatherer::Event::Complete)
        waitTimer_->start();
}

std::optional<Reply> LanFileChannel::take(ReplyKind kind, ReplyKind orKind)
{
    for (auto it = replies_.begin(); it != replies_.end(); ++it) {
        if (it->kind == kind || it->kind == orKind) {
            Reply r = std::move(*it);
            replies_.erase(it);
            return r;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> LanFileChannel::await(ReplyKind kind, int timeoutMs, bool restartOnArrival)
{
    if (auto r = awaitEither(kind, kind, timeoutMs, restartOnArrival))
        return std::move(r->bytes);
    return std::nullopt;
}

std::optional<Reply> LanFileChannel::awaitEither(ReplyKind kind, ReplyKind orKind, int timeoutMs,
                                                 bool restartOnArrival)
{
    if (auto r = take(kind, orKind))
        return r;
    auto timer = link::linkContext().clock().createTimer(timeoutMs);
    if (restartOnArrival)
        waitTimer_ = timer.get();
    std::optional<Reply> got;
    // A lost connection ends the wait at once.
    waitUntil([&] {
        if (!got)
            got = take(kind, orKind);
        return got.has_value() || socket_->state() == QAbstractSocket::UnconnectedState;
    }, *timer);
    waitTimer_ = nullptr;
    return got;
}

std::optional<QByteArray> SerialFileChannel::await(ReplyKind kind, int timeoutMs, bool)
{
    link::Clock &clock = link::linkContext().clock();
    const qint64 deadline = clock.now() + timeoutMs;
    const int frameLength = kind == ReplyKind::Short      ? kShortReplySize + kSerialFrameExtra
                            : kind == ReplyKind::Progress ? kProgressEntrySize + kSerialFrameExtra
                                                          : kListFrameSize + kSerialFrameExtra;
    QByteArray list;
    while (clock.now() < deadline) {
        // A line that has dropped brings no reply: the frame read would fail
        // at once, again and again, until the deadline.
        if (!port_.lineUp())
            return std::nullopt;
        // Other events run between two frames; the frame read itself waits.
        clock.letEventsRun();
        QByteArray message;
        if (!port_.RxMsgFromSystem(message, frameLength))
            continue;
        if (message.size() < kFileMsgHeaderSize)
            continue;
        const uint8_t type = at(message, 1);
        if (type == FileTypeProgress)
            seen_ = true;
        switch (kind) {
        case ReplyKind::Short:
            return message.left(kShortReplySize);
        case ReplyKind::Progress:
            if (type != FileTypeProgress)
                return message.left(kShortReplySize);   // read as a refusal by its control
            return message.left(kProgressEntrySize);
        case ReplyKind::List:
            if (type != FileTypeList)
                continue;
            if (list.size() + kListFrameSize > kMaxReplyBytes)
                return std::nullopt;
            list.append(message.left(kListFrameSize).leftJustified(kListFrameSize, '\0'));
            if (at(message, 7) == kCtlLast)
                return list;
            break;
        }
    }
    return std::nullopt;
}

} // namespace dravin::fileupload
