#include "exchange-sim/programfileservice.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <utility>
#include <vector>

namespace dravin::sim {

namespace {

constexpr quint8 kKind = 0xFA;
constexpr quint8 kAck = 0xE1;
constexpr quint8 kRefused = 0xE2;
constexpr quint8 kLast = 0xEF;

quint8 byteAt(const QByteArray &b, int i) { return i < b.size() ? quint8(b.at(i)) : 0; }

quint32 dwordAt(const QByteArray &b, int i)
{
    return (quint32(byteAt(b, i)) << 24) | (quint32(byteAt(b, i + 1)) << 16) | (quint32(byteAt(b, i + 2)) << 8)
           | quint32(byteAt(b, i + 3));
}

void putDword(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

QByteArray header(quint8 type, quint8 dataLength, quint8 control)
{
    QByteArray h(8, '\0');
    h[0] = char(kKind);
    h[1] = char(type);
    h[2] = 0;
    h[3] = 0;
    h[4] = 0;
    h[5] = 1;
    h[6] = char(dataLength);
    h[7] = char(control);
    return h;
}

QByteArray field(const QString &text, int width)
{
    QByteArray b = text.toLatin1().left(width);
    b.append(QByteArray(width - b.size(), char(0xFF)));
    return b;
}

QByteArray progress(quint8 status, quint32 written)
{
    QByteArray e = header(20, 0xFF, status);
    e.append(QByteArray(4, '\0'));
    putDword(e, 8, written);
    return e;
}

using Reply = ProgramFileService::Reply;
using FaultKind = ProgramFileService::FaultKind;

const std::pair<const char *, Reply> kReplies[] = {{"list", Reply::List},
                                                   {"start", Reply::Start},
                                                   {"lastblock", Reply::LastBlock},
                                                   {"progress", Reply::Progress},
                                                   {"delete", Reply::Delete}};
const std::pair<const char *, FaultKind> kKinds[] = {
    {"refuse", FaultKind::Refuse},           {"silence", FaultKind::Silence},
    {"close", FaultKind::Close},             {"writeerror", FaultKind::WriteError},
    {"unknowntype", FaultKind::UnknownType}, {"split", FaultKind::Split},
    {"closemiddata", FaultKind::CloseMidData}, {"overclaim", FaultKind::OverClaim},
    {"progressonly", FaultKind::ProgressOnly}, {"typezero", FaultKind::TypeZero}};

} // namespace

QStringList ProgramFileService::replyNames()
{
    QStringList names;
    for (const auto &[name, r] : kReplies)
        names << QString::fromLatin1(name);
    return names;
}

QStringList ProgramFileService::faultKindNames()
{
    QStringList names;
    for (const auto &[name, k] : kKinds)
        names << QString::fromLatin1(name);
    return names;
}

std::optional<ProgramFileService::Fault> ProgramFileService::parseFault(const QString &text)
{
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto &replies = kReplies;
    const auto &kinds = kKinds;
    Fault f;
    bool reply = false, kind = false;
    for (const auto &[name, r] : replies)
        if (parts[0] == QLatin1String(name)) {
            f.reply = r;
            reply = true;
        }
    for (const auto &[name, k] : kinds)
        if (parts[1] == QLatin1String(name)) {
            f.kind = k;
            kind = true;
        }
    if (!reply || !kind)
        return std::nullopt;
    if (parts.size() == 3) {
        bool ok = false;
        f.value = parts[2].toInt(&ok);
        if (!ok || f.value < 0)
            return std::nullopt;
    }
    return f;
}

struct ProgramFileService::Connection {
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    quint32 dataLeft = 0;       // raw file bytes still to come
    int closeAfter = -1;        // CloseMidData: data bytes until the close
    int id = 0;
    bool paced = false;         // its upload's data is read at the pace
    qint64 allowance = 0;       // paced: data bytes it may still take now
    QTimer *idle = nullptr;     // the drop of a silent connection
};

ProgramFileService::ProgramFileService(QObject *parent) : QObject(parent)
{
    files_ = {{QStringLiteral("KVX_V1.PGM"), 700000, QStringLiteral("2025-03-01 10:00")},
              {QStringLiteral("LAN_V1.PGM"), 200000, QStringLiteral("2025-03-01 10:05")}};
}

ProgramFileService::~ProgramFileService() { stop(); }

std::optional<quint16> ProgramFileService::start(quint16 port)
{
    stop();
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, port)) {
        delete server_;
        server_ = nullptr;
        return std::nullopt;
    }
    connect(server_, &QTcpServer::newConnection, this, &ProgramFileService::onNewConnection);
    applyReceiveBuffer();
    return server_->serverPort();
}

void ProgramFileService::setReadPace(const ReadPace &pace)
{
    pace_ = pace;
    applyReceiveBuffer();
}

void ProgramFileService::applyReceiveBuffer()
{
    // Set on the listening socket, so that the connections it accepts offer
    // no larger window from their first byte.
    if (!server_ || !paced() || pace_.receiveBuffer <= 0)
        return;
    const int bytes = pace_.receiveBuffer;
    ::setsockopt(int(server_->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void ProgramFileService::stop()
{
    for (auto &[id, c] : connections_) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
    connections_.clear();
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

quint16 ProgramFileService::port() const { return server_ ? server_->serverPort() : 0; }

void ProgramFileService::setStorage(quint32 totalSize, const QString &modelName, bool restartFlag)
{
    totalSize_ = totalSize;
    modelName_ = modelName;
    restartFlag_ = restartFlag;
}

void ProgramFileService::onNewConnection()
{
    while (QTcpSocket *s = server_->nextPendingConnection()) {
        const int id = ++connectionCount_;
        auto c = std::make_unique<Connection>();
        c->socket = s;
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Connection *raw = c.get();
        raw->id = id;
        if (paced()) {
            // The socket reads no more from the system than is asked of it.
            raw->paced = true;
            s->setReadBufferSize(4096);
        }
        connections_[id] = std::move(c);
        if (idleDropMs_ > 0) {
            raw->idle = new QTimer(s);
            raw->idle->setSingleShot(true);
            raw->idle->setInterval(idleDropMs_);
            connect(raw->idle, &QTimer::timeout, s, [s] { s->abort(); });
            raw->idle->start();
        }
        connect(s, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(*raw); });
        connect(s, &QTcpSocket::disconnected, this, [this, id] {
            auto it = connections_.find(id);
            if (it != connections_.end()) {
                it->second->socket->deleteLater();
                connections_.erase(it);
            }
        });
    }
}

std::optional<ProgramFileService::Fault> ProgramFileService::takeFault(Reply reply)
{
    for (int i = 0; i < faults_.size(); ++i) {
        if (faults_[i].reply == reply)
            return faults_.takeAt(i);
    }
    return std::nullopt;
}

QList<QByteArray> ProgramFileService::listFrames() const
{
    QList<QByteArray> frames;
    const int count = qMax(1, int((files_.size() + 3) / 4));
    quint32 used = 0;
    for (const StoredFile &f : files_)
        used += f.size;
    for (int n = 0; n < count; ++n) {
        const int entries = qMin(4, int(files_.size()) - n * 4);
        QByteArray frame = header(18, quint8(20 + 36 * qMax(0, entries)), n == count - 1 ? kLast : 0xFF);
        frame.append(QByteArray(164, char(0xFF)));
        putDword(frame, 8, totalSize_);
        putDword(frame, 12, used);
        frame.replace(16, 11, field(modelName_, 11));
        frame[27] = restartFlag_ ? 1 : 0;
        for (int e = 0; e < entries; ++e) {
            const StoredFile &f = files_[n * 4 + e];
            QByteArray entry = field(f.name, 12);
            entry.append(QByteArray(4, '\0'));
            putDword(entry, 12, f.size);
            entry.append(field(f.date, 20));
            frame.replace(28 + e * 36, 36, entry);
        }
        frames << frame;
    }
    return frames;
}

QList<QByteArray> ProgramFileService::finishUpload(std::optional<Fault> *fault)
{
    lastUpload_ = uploadData_;
    QList<QByteArray> out;
    std::optional<Fault> last = takeFault(Reply::LastBlock);
    if (last) {
        *fault = last;
        if (last->kind == FaultKind::Refuse)
            return {header(19, 0xFF, kRefused)};
        if (last->kind == FaultKind::Silence || last->kind == FaultKind::Close)
            return {};
    }
    // The last block is acknowledged, unless the write progress alone
    // answers it.
    if (!last || last->kind != FaultKind::ProgressOnly)
        out << header(last && last->kind == FaultKind::TypeZero ? 0 : 19, 0xFF, kAck);
    std::optional<Fault> p = takeFault(Reply::Progress);
    if (p && (p->kind == FaultKind::WriteError || p->kind == FaultKind::Refuse)) {
        out << progress(quint8(p->value), 0);
        return out;
    }
    if (p && (p->kind == FaultKind::Silence || p->kind == FaultKind::Close)) {
        if (!fault->has_value())
            *fault = p;
        return out;
    }
    for (int i = 1; i <= progressSteps_; ++i)
        out << progress(0x10, quint32(quint64(uploadSize_) * i / (progressSteps_ + 1)));
    out << progress(kLast, uploadSize_);
    files_.erase(std::remove_if(files_.begin(), files_.end(), [this](const StoredFile &f) { return f.name == uploadName_; }),
                 files_.end());
    files_.append({uploadName_, uploadSize_, QStringLiteral("2026-01-01 00:00")});
    return out;
}

QList<QByteArray> ProgramFileService::answerMessage(const QByteArray &m, bool serial, std::optional<Fault> *fault)
{
    messages_ << m;
    const quint8 type = byteAt(m, 1);
    const int block = (byteAt(m, 4) << 8) | byteAt(m, 5);
    auto refusedOr = [&](Reply reply, const QList<QByteArray> &good, quint8 refusedType) -> QList<QByteArray> {
        *fault = takeFault(reply);
        if (*fault && (*fault)->kind == FaultKind::Refuse)
            return {header(refusedType, 0xFF, kRefused)};
        if (*fault && ((*fault)->kind == FaultKind::Silence || (*fault)->kind == FaultKind::Close))
            return {};
        if (*fault && (*fault)->kind == FaultKind::TypeZero && !good.isEmpty()) {
            QList<QByteArray> zero = good;
            zero.first()[1] = 0;
            return zero;
        }
        return good;
    };
    if (type == 18) {
        QList<QByteArray> frames = refusedOr(Reply::List, listFrames(), 18);
        if (*fault && (*fault)->kind == FaultKind::OverClaim && !frames.isEmpty()) {
            QByteArray &last = frames.last();
            last[6] = char(qMin(255, byteAt(last, 6) + 36 * (*fault)->value));
        }
        return frames;
    }
    if (type == 21) {
        const QString name = QString::fromLatin1(m.mid(8, 12)).trimmed();
        const auto it = std::find_if(files_.begin(), files_.end(), [&](const StoredFile &f) { return f.name == name; });
        if (it == files_.end())
            return {header(21, 0xFF, kRefused)};
        QList<QByteArray> answer = refusedOr(Reply::Delete, {header(21, 0xFF, kAck)}, 21);
        if (!answer.isEmpty() && byteAt(answer.first(), 7) == kAck)
            files_.erase(it);
        return answer;
    }
    if (type == 19 && block == 0) {
        uploadName_ = QString::fromLatin1(m.mid(10, 14)).trimmed();
        uploadSize_ = dwordAt(m, 24);
        uploadData_.clear();
        uploadCount_ = 0;
        pauseTaken_ = false;
        pauseLeftMs_ = 0;
        uploadReached(0);
        return refusedOr(Reply::Start, {header(19, 0xFF, kAck)}, 19);
    }
    if (type == 19 && serial) {
        if (keepData_)
            uploadData_.append(m.mid(8));
        uploadCount_ += m.size() - 8;
        uploadReached(uploadCount_);
        if (byteAt(m, 7) == kLast)
            return finishUpload(fault);
        return {};
    }
    return {};
}

void ProgramFileService::uploadReached(qint64 bytes)
{
    if (uploadHook_ && bytes >= uploadHookBytes_)
        std::exchange(uploadHook_, nullptr)();
}

QList<QByteArray> ProgramFileService::answerSerial(const QByteArray &message, bool *dropLine)
{
    std::optional<Fault> fault;
    QList<QByteArray> out = answerMessage(message, true, &fault);
    if (dropLine)
        *dropLine = fault && fault->kind == FaultKind::Close;
    if (fault && fault->kind == FaultKind::UnknownType)
        out.prepend(header(0x33, 0xFF, kAck));
    return out;
}

void ProgramFileService::send(Connection &c, const QList<QByteArray> &replies, const std::optional<Fault> &fault)
{
    QTcpSocket *s = c.socket;
    if (fault && fault->kind == FaultKind::Close) {
        for (const QByteArray &r : replies)
            s->write(r);
        s->flush();
        s->disconnectFromHost();
        return;
    }
    QByteArray all;
    for (const QByteArray &r : replies)
        all += r;
    if (fault && fault->kind == FaultKind::UnknownType) {
        // A reply of no known type goes first, on its own.
        s->write(header(0x33, 0xFF, kAck));
        s->flush();
    }
    if (all.isEmpty())
        return;
    if (fault && fault->kind == FaultKind::Split && fault->value > 0) {
        // Each piece is written and flushed on its own (the tool may still
        // read several at once).
        for (int at = 0; at < all.size(); at += fault->value) {
            s->write(all.mid(at, fault->value));
            s->flush();
        }
        return;
    }
    s->write(all);
}

void ProgramFileService::onReadyRead(Connection &c)
{
    if (c.idle)
        c.idle->start();
    pull(c);
    process(c);
}

void ProgramFileService::pull(Connection &c)
{
    if (c.paced && c.dataLeft > 0) {
        qint64 want = qMin<qint64>(c.allowance, c.dataLeft) - c.buffer.size();
        if (want > 0)
            c.buffer += c.socket->read(want);
        // The socket's own buffer takes from the system no more than may
        // still be read now (at least a byte: 0 would be no limit).  A new
        // limit also lets the socket read again once its buffer was full.
        want = qMax<qint64>(1, qMin<qint64>(c.allowance, c.dataLeft) - c.buffer.size());
        if (c.socket->readBufferSize() == want)
            c.socket->setReadBufferSize(want + 1);
        c.socket->setReadBufferSize(want);
        return;
    }
    if (c.paced)
        c.socket->setReadBufferSize(4096);
    c.buffer += c.socket->readAll();
}

void ProgramFileService::paceTick(int ms)
{
    // The upload under way only (a connection the tool has left may linger
    // until the service hears of it).
    for (const int id : {pacedUpload_}) {
        const auto it = connections_.find(id);
        if (it == connections_.end() || !it->second->paced || it->second->dataLeft == 0)
            continue;
        Connection &c = *it->second;
        if (!pauseTaken_ && pace_.pauseAfter >= 0 && uploadCount_ >= pace_.pauseAfter) {
            pauseTaken_ = true;
            pauseLeftMs_ = pace_.pauseMs;
        }
        if (pauseLeftMs_ > 0) {
            pauseLeftMs_ -= ms;
            continue;
        }
        // What it reads in this time; what it could have read before and
        // did not (nothing had come) is not made up for.
        c.allowance = pace_.bytesPerSecond > 0 ? pace_.bytesPerSecond * ms / 1000 : c.dataLeft;
        // Up to the pause, or to where it stops for good.
        if (!pauseTaken_ && pace_.pauseAfter >= 0)
            c.allowance = qMin(c.allowance, pace_.pauseAfter - uploadCount_);
        if (pace_.stopAfter >= 0)
            c.allowance = qMin(c.allowance, pace_.stopAfter - uploadCount_);
        c.allowance = qMax<qint64>(0, c.allowance);
        pull(c);
        process(c);
    }
}

void ProgramFileService::process(Connection &c)
{
    while (!c.buffer.isEmpty()) {
        if (c.dataLeft > 0) {
            int take = int(qMin<qint64>(c.dataLeft, c.buffer.size()));
            if (c.paced) {
                take = int(qMin<qint64>(take, c.allowance));
                if (take == 0)
                    return;
                c.allowance -= take;
            }
            if (keepData_)
                uploadData_ += c.buffer.left(take);
            c.buffer.remove(0, take);
            c.dataLeft -= take;
            uploadCount_ += take;
            uploadReached(uploadCount_);
            if (c.closeAfter >= 0 && uploadCount_ >= c.closeAfter) {
                c.socket->abort();
                return;
            }
            if (c.dataLeft == 0) {
                std::optional<Fault> fault;
                send(c, finishUpload(&fault), fault);
            }
            continue;
        }
        if (c.buffer.size() < 8)
            return;
        const quint8 type = byteAt(c.buffer, 1);
        const int size = type == 19 ? 48 : type == 21 ? 20 : 8;
        if (byteAt(c.buffer, 0) != kKind) {
            c.buffer.clear();   // not a program-file message
            return;
        }
        if (c.buffer.size() < size)
            return;
        const QByteArray m = c.buffer.left(size);
        c.buffer.remove(0, size);
        std::optional<Fault> fault;
        const QList<QByteArray> replies = answerMessage(m, false, &fault);
        if (type == 19 && !replies.isEmpty() && byteAt(replies.first(), 7) == kAck) {
            c.dataLeft = uploadSize_;
            pacedUpload_ = c.id;
            if (auto mid = takeFault(Reply::LastBlock); mid && mid->kind == FaultKind::CloseMidData)
                c.closeAfter = mid->value;
            else if (mid)
                faults_.prepend(*mid);
            if (c.dataLeft == 0) {
                send(c, replies, fault);
                std::optional<Fault> f2;
                send(c, finishUpload(&f2), f2);
                continue;
            }
        }
        send(c, replies, fault);
        if (fault && fault->kind == FaultKind::Close)
            return;
    }
}

} // namespace dravin::sim
