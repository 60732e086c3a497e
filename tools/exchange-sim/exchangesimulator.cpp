#include "exchange-sim/exchangesimulator.h"

#include "exchange-sim/frames.h"
#include "exchange-sim/uploadassembly.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>

namespace dravin::sim {

namespace {

// The record a log-in reply carries unless a fixture or a test gives one:
// model code, software version 2.00, country 0, pass code 0, 5 lock-out
// ticks, no second version pair, base station type 0, and three bytes that
// the tool does not keep.
const QByteArray kDefaultSystemRecord =
    QByteArray::fromHex("C0 02 00 00 00 05 FF FF 00 FF FF FF");

QString hex2(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// id, sequence, length and control of a message, for the transcript.
QString headerText(const QByteArray &m)
{
    return QStringLiteral("id %1 seq %2 len %3 ctl %4")
        .arg(messageId(m))
        .arg(messageSequence(m))
        .arg(byteAt(m, 6))
        .arg(hex2(byteAt(m, 7)));
}

bool isControlKind(FaultKind k)
{
    return k == FaultKind::Refuse || k == FaultKind::Busy || k == FaultKind::NoData;
}

quint8 controlOf(FaultKind k)
{
    switch (k) {
    case FaultKind::Refuse: return kCtlRefused;
    case FaultKind::Busy: return kCtlBusy;
    default: return kCtlNoData;
    }
}

QString controlName(quint8 control)
{
    switch (control) {
    case kCtlNoData: return QStringLiteral("no data (E0)");
    case kCtlAck: return QStringLiteral("acknowledgement (E1)");
    case kCtlRefused: return QStringLiteral("refused (E2)");
    case kCtlBusy: return QStringLiteral("busy (E3)");
    default: return QStringLiteral("control %1").arg(hex2(control));
    }
}

// The frames of a reply: records that fit a frame travel whole, as many as
// fit; a longer record goes in 72-byte pieces of its own.  A message without
// records is one empty last frame.
QList<QByteArray> replyFrames(int msgId, const QList<QByteArray> &records)
{
    QList<QByteArray> chunks;
    QByteArray current;
    for (const QByteArray &rec : records) {
        if (rec.size() <= kMaxData) {
            if (current.size() + rec.size() > kMaxData) {
                chunks.append(current);
                current.clear();
            }
            current += rec;
            continue;
        }
        if (!current.isEmpty()) {
            chunks.append(current);
            current.clear();
        }
        for (qsizetype off = 0; off < rec.size(); off += kMaxData)
            chunks.append(rec.mid(off, kMaxData));
    }
    if (!current.isEmpty() || chunks.isEmpty())
        chunks.append(current);

    QList<QByteArray> frames;
    for (int i = 0; i < chunks.size(); ++i) {
        const bool last = i == chunks.size() - 1;
        frames.append(makeMessage(msgId, plainByte2(msgId), kPhaseControl, i + 1, chunks[i],
                                  last ? kCtlLast : kCtlMore));
    }
    return frames;
}

} // namespace

struct ExchangeSimulator::Connection {
    struct Action {
        enum Kind { Write, Delay, Close } kind = Write;
        QByteArray bytes;
        int ms = 0;
        QString line;        // transcript line written with the bytes
        QByteArray message;  // reported as sent once these bytes are out
    };
    struct Reply {
        bool active = false;
        int msgId = -1;
        QList<QByteArray> frames;
        int next = 0;           // index of the next frame to send
        bool awaitingAck = false;
        QList<ActiveFault> faults;
    };
    struct Upload {
        bool active = false;
        int msgId = -1;
        int phase = 0;
        int lastSequence = -1;
        int accepted = 0;       // frames taken in
        QByteArray lastFrame;   // the last frame taken in
        bool answerSpoilt = false;   // a fault kept its answer from the tool
        UploadAssembly records;
        QList<ActiveFault> faults;
    };

    int id = 0;
    quint16 port = 0;
    QPointer<QTcpSocket> socket;
    QTimer *timer = nullptr;     // the delays of the send queue
    QByteArray rx;
    bool loggedIn = false;
    bool closed = false;
    std::deque<Action> queue;
    bool delaying = false;
    Reply reply;
    Upload upload;
};

ExchangeSimulator::ExchangeSimulator(QObject *parent)
    : QObject(parent), systemRecord_(kDefaultSystemRecord)
{
}

ExchangeSimulator::~ExchangeSimulator()
{
    stop();
}

std::optional<ExchangeSimulator::Ports> ExchangeSimulator::start(quint16 listenPort, quint16 takeoverPort)
{
    stop();
    auto *listener = new QTcpServer(this);
    auto *takeover = new QTcpServer(this);
    if (!listener->listen(QHostAddress::LocalHost, listenPort)) {
        error_ = QStringLiteral("port %1: %2").arg(listenPort).arg(listener->errorString());
        delete listener;
        delete takeover;
        return std::nullopt;
    }
    if (!takeover->listen(QHostAddress::LocalHost, takeoverPort)) {
        error_ = QStringLiteral("take-over port %1: %2").arg(takeoverPort).arg(takeover->errorString());
        delete listener;
        delete takeover;
        return std::nullopt;
    }
    listener_ = listener;
    takeoverListener_ = takeover;
    connect(listener_, &QTcpServer::newConnection, this, [this] { onNewConnection(listener_); });
    connect(takeoverListener_, &QTcpServer::newConnection, this, [this] { onNewConnection(takeoverListener_); });
    ports_ = {listener_->serverPort(), takeoverListener_->serverPort()};
    error_.clear();
    return ports_;
}

void ExchangeSimulator::stop()
{
    for (auto &[id, c] : connections_) {
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            c->socket->deleteLater();
        }
    }
    connections_.clear();
    delete listener_;
    delete takeoverListener_;
    listener_ = nullptr;
    takeoverListener_ = nullptr;
    ports_ = {};
}

bool ExchangeSimulator::isRunning() const
{
    return listener_ && listener_->isListening();
}

void ExchangeSimulator::setSystemRecord(const QByteArray &record)
{
    systemRecord_ = record.left(kMaxData);
}

QByteArray ExchangeSimulator::systemRecord() const
{
    QByteArray r = systemRecord_.isEmpty() ? QByteArray(1, char(0xFF)) : systemRecord_;
    r[0] = char(modelCode_);
    return r;
}

bool ExchangeSimulator::loadFixture(const QString &path, QString *error)
{
    auto fx = loadFixtureFile(path, error);
    if (!fx)
        return false;
    store_ = fx->store;
    if (fx->systemRecord)
        setSystemRecord(*fx->systemRecord);
    return true;
}

bool ExchangeSimulator::setTranscriptPath(const QString &path)
{
    transcript_.close();
    transcript_.setFileName(path);
    if (path.isEmpty())
        return true;
    return transcript_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

int ExchangeSimulator::loggedInConnection() const
{
    for (const auto &[id, c] : connections_)
        if (c->loggedIn && !c->closed)
            return id;
    return 0;
}

void ExchangeSimulator::clearTraffic()
{
    received_.clear();
    sent_.clear();
}

ExchangeSimulator::Connection *ExchangeSimulator::connection(int id) const
{
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- sockets

void ExchangeSimulator::onNewConnection(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->id = nextConnection_++;
        c->port = server->serverPort();
        c->socket = socket;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        c->timer = new QTimer(socket);
        c->timer->setSingleShot(true);
        const int id = c->id;
        connect(c->timer, &QTimer::timeout, this, [this, id] {
            if (Connection *conn = connection(id)) {
                conn->delaying = false;
                pump(*conn);
            }
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { onReadyRead(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { onDisconnected(id); });
        Connection &ref = *c;
        connections_[id] = std::move(c);
        emit connectionOpened(id, ref.port);

        // Right after the connect the exchange says when another PC holds it.
        if (ref.port == ports_.listen && holdsExchange(ref)) {
            const QByteArray address = holderAddress(ref);
            queueWrite(ref, makeMessage(kSystemMsgId, 0xF0, kPhaseControl, 1, address, kCtlOtherPc),
                       QStringLiteral("another PC logged in (%1)")
                           .arg(QStringLiteral("%1.%2.%3.%4")
                                    .arg(byteAt(address, 0))
                                    .arg(byteAt(address, 1))
                                    .arg(byteAt(address, 2))
                                    .arg(byteAt(address, 3))));
        }
    }
}

void ExchangeSimulator::onReadyRead(int id)
{
    Connection *c = connection(id);
    if (!c || !c->socket)
        return;
    c->rx += c->socket->readAll();
    while (c->rx.size() >= kMessageSize && !c->closed) {
        const QByteArray m = c->rx.left(kMessageSize);
        c->rx.remove(0, kMessageSize);
        received_.append({c->id, c->port, m});
        emit messageReceived(c->id, m);
        handleMessage(*c, m);
    }
}

void ExchangeSimulator::onDisconnected(int id)
{
    Connection *c = connection(id);
    if (!c)
        return;
    if (!c->closed) {
        QString text = QStringLiteral("closed by the tool");
        if (!c->rx.isEmpty())
            text += QStringLiteral("; %1 bytes of an unfinished message: %2").arg(c->rx.size()).arg(hexBytes(c->rx));
        note(*c, text);
    }
    c->closed = true;
    if (c->loggedIn) {
        c->loggedIn = false;
        emit loggedOut(id);
    }
    if (c->socket)
        c->socket->deleteLater();
    // The connection may still be on the call stack (a close queued by a
    // fault); it goes once the stack has unwound.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (connections_.erase(id))
                emit connectionClosed(id);
        },
        Qt::QueuedConnection);
}

// --------------------------------------------------------------- messages

void ExchangeSimulator::handleMessage(Connection &c, const QByteArray &m)
{
    const int id = messageId(m);
    const quint8 command = byteAt(m, 2);
    const quint8 phase = byteAt(m, 3);
    const quint8 control = byteAt(m, 7);
    const QString line = hexBytes(m) + QStringLiteral("  # ") + tag(c, false) + QLatin1Char(' ');

    if (byteAt(m, 0) != 1) {
        writeTranscript(line + QStringLiteral("not a link message (kind %1), ignored").arg(hex2(byteAt(m, 0))));
        return;
    }
    if (phase >= 0xF1 && phase <= 0xF4) {
        const bool last = control == kCtlLast || messageSequence(m) == 0;
        writeTranscript(line + QStringLiteral("upload phase %1 segment %2%3; %4")
                                   .arg(hex2(phase), hex2(command),
                                        last ? QStringLiteral(" (last)") : QString(), headerText(m)));
        handleUploadFrame(c, m);
        return;
    }
    if (phase != kPhaseControl) {
        writeTranscript(line + QStringLiteral("unknown phase %1, ignored; %2").arg(hex2(phase), headerText(m)));
        return;
    }
    if (control == kCtlAck) {
        writeTranscript(line + QStringLiteral("acknowledgement; ") + headerText(m));
        handleAck(c, m);
        return;
    }
    if (control != kCtlLast && control != kCtlMore) {
        writeTranscript(line + QStringLiteral("unexpected control, ignored; ") + headerText(m));
        return;
    }
    if (id == kSystemMsgId) {
        switch (command & 0x0F) {
        case 1:
            writeTranscript(line + QStringLiteral("log-in; ") + headerText(m));
            handleLogin(c);
            return;
        case 0:
            writeTranscript(line + QStringLiteral("log-out; ") + headerText(m));
            handleLogout(c);
            return;
        default:
            writeTranscript(line + QStringLiteral("system message with command %1, ignored; %2")
                                       .arg(command & 0x0F)
                                       .arg(headerText(m)));
            return;
        }
    }
    QString what = id == kKeepAliveMsgId ? QStringLiteral("keep-alive") : QStringLiteral("request");
    if (byteAt(m, 6) > 0)
        what += QStringLiteral(" with data \"%1\"")
                    .arg(QString::fromLatin1(m.mid(kHeaderSize, qMin<int>(byteAt(m, 6), kMaxData))));
    writeTranscript(line + what + QStringLiteral("; ") + headerText(m));
    handleRequest(c, m);
}

void ExchangeSimulator::handleLogin(Connection &c)
{
    c.reply = {};
    c.upload = {};
    QList<ActiveFault> faults = takeFaults(kSystemMsgId);
    const Answer answer{kSystemMsgId, 0xF1, 1};

    if (holdsExchange(c)) {
        if (c.port != ports_.takeover) {
            const QByteArray address = holderAddress(c);
            queueFrame(c, makeMessage(kSystemMsgId, 0xF1, kPhaseControl, 1, address, kCtlOtherPc), 1, faults, answer,
                       QStringLiteral("log-in reply: another PC logged in"));
            return;
        }
        takeOver(c);
    }
    bool refused = false;
    for (const ActiveFault &af : faults)
        refused = refused
                  || ((af.fault.kind == FaultKind::Refuse || af.fault.kind == FaultKind::OtherPc) && af.fault.hitsFrame(1));
    if (!refused && !c.loggedIn) {
        c.loggedIn = true;
        emit loggedIn(c.id);
    }
    queueFrame(c, makeMessage(kSystemMsgId, 0xF1, kPhaseControl, 1, systemRecord(), kCtlLast), 1, faults, answer,
               QStringLiteral("log-in reply, model code %1").arg(modelCode_));
}

void ExchangeSimulator::handleLogout(Connection &c)
{
    c.reply = {};
    // Through the take-over port the log-out is the tool's request to free
    // the exchange from the PC that holds it.
    if (c.port == ports_.takeover && holdsExchange(c))
        takeOver(c);
    if (c.loggedIn) {
        c.loggedIn = false;
        emit loggedOut(c.id);
    }
}

void ExchangeSimulator::handleRequest(Connection &c, const QByteArray &m)
{
    const int id = messageId(m);
    c.reply = {};   // a new request ends a reply still running
    QList<ActiveFault> faults = takeFaults(id);
    const Answer answer{id, plainByte2(id), 1};

    if (!c.loggedIn) {
        queueControl(c, answer, kCtlRefused, QStringLiteral("refused (E2): not logged in"));
        return;
    }
    if (id == kKeepAliveMsgId) {
        queueFrame(c, makeMessage(id, plainByte2(id), kPhaseControl, 1, {}, kCtlAck), 1, faults, answer,
                   QStringLiteral("keep-alive answer"));
        return;
    }
    if (!store_.has(id)) {
        queueFrame(c, makeMessage(id, plainByte2(id), kPhaseControl, 1, {}, kCtlNoData), 1, faults, answer,
                   controlName(kCtlNoData));
        return;
    }
    c.reply.active = true;
    c.reply.msgId = id;
    c.reply.frames = replyFrames(id, store_.records(id));
    c.reply.faults = faults;
    sendNextBatch(c);
}

void ExchangeSimulator::handleAck(Connection &c, const QByteArray &m)
{
    Connection::Reply &r = c.reply;
    if (!r.active || !r.awaitingAck) {
        note(c, QStringLiteral("acknowledgement while no reply waits for one"));
        return;
    }
    if (messageId(m) != r.msgId) {
        note(c, QStringLiteral("acknowledgement of id %1 ignored: the reply of id %2 waits").arg(messageId(m)).arg(r.msgId));
        return;
    }
    r.awaitingAck = false;
    if (r.next >= r.frames.size()) {
        r.active = false;   // the acknowledgement of the last frame
        return;
    }
    sendNextBatch(c);
}

void ExchangeSimulator::sendNextBatch(Connection &c)
{
    Connection::Reply &r = c.reply;
    const int total = int(r.frames.size());
    const int end = qMin(total, (r.next / kFramesPerAck + 1) * kFramesPerAck);
    for (int i = r.next; i < end; ++i) {
        const int n = i + 1;
        bool reorder = false;
        for (ActiveFault &af : r.faults) {
            if (!af.used && af.fault.kind == FaultKind::Reorder && af.fault.hitsFrame(n)) {
                reorder = n < end;   // the frame needs a later one of its batch
                if (af.fault.frame != Fault::kAllFrames)
                    af.used = true;
            }
        }
        bool goOn = true;
        const auto what = [total](int k) { return QStringLiteral("reply frame %1/%2").arg(k).arg(total); };
        if (reorder) {
            goOn = queueFrame(c, r.frames[i + 1], n + 1, r.faults, {r.msgId, plainByte2(r.msgId), n + 1},
                              what(n + 1) + QStringLiteral(" [reordered]"))
                   && queueFrame(c, r.frames[i], n, r.faults, {r.msgId, plainByte2(r.msgId), n},
                                 what(n) + QStringLiteral(" [reordered]"));
            ++i;
        } else {
            goOn = queueFrame(c, r.frames[i], n, r.faults, {r.msgId, plainByte2(r.msgId), n}, what(n));
        }
        if (!goOn) {
            r = {};
            return;
        }
    }
    r.next = end;
    r.awaitingAck = true;
}

void ExchangeSimulator::handleUploadFrame(Connection &c, const QByteArray &m)
{
    const int id = messageId(m);
    const quint8 segment = byteAt(m, 2);
    const int sequence = messageSequence(m);
    const bool last = byteAt(m, 7) == kCtlLast || sequence == 0;
    Connection::Upload &u = c.upload;
    Answer answer{id, segment, 1};

    if (!c.loggedIn) {
        queueControl(c, answer, kCtlRefused, QStringLiteral("refused (E2): not logged in"));
        return;
    }
    if (u.answerSpoilt && m == u.lastFrame && u.msgId == id) {
        // The tool repeats a frame whose answer it did not get: taken in
        // already, so it is only acknowledged again.
        u.answerSpoilt = false;
        queueWrite(c, makeMessage(id, segment, kPhaseControl, 1, {}, kCtlAck),
                   QStringLiteral("acknowledgement of a repeated upload frame"));
        return;
    }
    const bool continues = u.active && u.msgId == id && (sequence == u.lastSequence + 1 || sequence == 0);
    if (sequence == 1 || (sequence == 0 && !continues)) {
        u = {};
        u.active = true;
        u.msgId = id;
        u.phase = byteAt(m, 3);
        u.faults = takeFaults(id);
    } else if (!continues) {
        queueControl(c, answer, kCtlRefused,
                     QStringLiteral("refused (E2): upload frame out of order (sequence %1)").arg(sequence));
        return;
    }

    const int n = u.accepted + 1;
    bool refusedByFault = false;
    for (const ActiveFault &af : u.faults)
        refusedByFault = refusedByFault
                         || (!af.used && (isControlKind(af.fault.kind) || af.fault.kind == FaultKind::OtherPc)
                             && af.fault.hitsFrame(n));
    const QByteArray ack = makeMessage(id, segment, kPhaseControl, 1, {}, kCtlAck);
    if (refusedByFault) {
        // Not taken in: the tool sends the same frame again.
        queueFrame(c, ack, n, u.faults, answer, QStringLiteral("answer to upload frame %1").arg(n));
        return;
    }

    u.records.add(m);
    u.accepted = n;
    u.lastSequence = sequence;
    u.lastFrame = m;
    u.answerSpoilt = false;
    for (const ActiveFault &af : u.faults) {
        const FaultKind k = af.fault.kind;
        if (!af.used && af.fault.hitsFrame(n) && k != FaultKind::Split && k != FaultKind::Duplicate
            && k != FaultKind::Reorder)
            u.answerSpoilt = true;
    }

    if (last) {
        const QList<QByteArray> records = u.records.records(store_.recordSize(id));
        store_.set(id, records);
        u.active = false;
        note(c, QStringLiteral("upload of id %1 stored: %2 records").arg(id).arg(records.size()));
        emit uploadStored(id, u.phase, int(records.size()));
    }
    queueFrame(c, ack, n, u.faults, answer, QStringLiteral("acknowledgement of upload frame %1").arg(n));
}

// ------------------------------------------------------------ the holder

bool ExchangeSimulator::holdsExchange(const Connection &c) const
{
    if (otherPc_)
        return true;
    for (const auto &[id, other] : connections_)
        if (id != c.id && other->loggedIn && !other->closed)
            return true;
    return false;
}

QByteArray ExchangeSimulator::holderAddress(const Connection &c) const
{
    QHostAddress address = otherPc_ ? *otherPc_ : QHostAddress();
    if (!otherPc_) {
        for (const auto &[id, other] : connections_)
            if (id != c.id && other->loggedIn && other->socket)
                address = other->socket->peerAddress();
    }
    bool ok = false;
    const quint32 v = address.toIPv4Address(&ok);
    QByteArray bytes(4, 0);
    if (ok) {
        bytes[0] = char(v >> 24);
        bytes[1] = char(v >> 16);
        bytes[2] = char(v >> 8);
        bytes[3] = char(v);
    }
    return bytes;
}

void ExchangeSimulator::takeOver(Connection &c)
{
    if (otherPc_) {
        note(c, QStringLiteral("take-over: the other PC is logged out"));
        otherPc_.reset();
    }
    for (auto &[id, other] : connections_)
        if (id != c.id && other->loggedIn && !other->closed)
            logOut(*other, QStringLiteral("log-out notice (taken over by connection %1)").arg(c.id));
}

void ExchangeSimulator::logOut(Connection &c, const QString &why)
{
    c.reply = {};
    c.upload = {};
    queueWrite(c, makeMessage(kSystemMsgId, 0xF0, kPhaseControl, 1, {}, kCtlLast), why);
    if (c.loggedIn) {
        c.loggedIn = false;
        emit loggedOut(c.id);
    }
}

void ExchangeSimulator::sendLogoutNotice()
{
    for (auto &[id, c] : connections_)
        if (c->loggedIn && !c->closed)
            logOut(*c, QStringLiteral("log-out notice"));
}

// ----------------------------------------------------------------- faults

QList<ExchangeSimulator::ActiveFault> ExchangeSimulator::takeFaults(int msgId)
{
    QList<ActiveFault> hit;
    for (qsizetype i = 0; i < faults_.size();) {
        Fault &f = faults_[i];
        const bool matches = f.msgId == msgId
                             || (f.msgId == Fault::kAnyMessage && msgId != kSystemMsgId && msgId != kKeepAliveMsgId);
        if (!matches) {
            ++i;
            continue;
        }
        hit.append({f, false});
        if (f.times != Fault::kAlways && --f.times == 0)
            faults_.removeAt(i);
        else
            ++i;
    }
    return hit;
}

bool ExchangeSimulator::queueFrame(Connection &c, QByteArray frame, int n, QList<ActiveFault> &faults,
                                   const Answer &answer, const QString &what)
{
    QList<const Fault *> hits;
    for (ActiveFault &af : faults) {
        if (af.used || af.fault.kind == FaultKind::Reorder || !af.fault.hitsFrame(n))
            continue;
        hits.append(&af.fault);
        if (af.fault.frame != Fault::kAllFrames)
            af.used = true;
    }
    const auto hit = [&hits](FaultKind k) -> const Fault * {
        for (const Fault *f : hits)
            if (f->kind == k)
                return f;
        return nullptr;
    };

    if (const Fault *f = hit(FaultKind::Silence)) {
        if (f->value < 0) {
            note(c, QStringLiteral("fault silence: %1 and the rest are not sent").arg(what));
            return false;
        }
        note(c, QStringLiteral("fault silence: %1 ms before %2").arg(f->value).arg(what));
        c.queue.push_back({Connection::Action::Delay, {}, f->value, {}, {}});
    }
    if (hit(FaultKind::Close)) {
        c.queue.push_back({Connection::Action::Close, {}, 0,
                           QStringLiteral("# %1 fault close: the connection is closed in place of %2")
                               .arg(tag(c, true), what),
                           {}});
        pump(c);
        return false;
    }
    for (const Fault *f : hits) {
        if (isControlKind(f->kind)) {
            queueControl(c, {answer.msgId, answer.byte2, answer.sequence}, controlOf(f->kind),
                         controlName(controlOf(f->kind)) + QStringLiteral(" in place of ") + what);
            return false;
        }
    }
    if (hit(FaultKind::Logout)) {
        logOut(c, QStringLiteral("log-out notice in place of ") + what);
        return false;
    }
    if (const Fault *f = hit(FaultKind::OtherPc)) {
        const quint8 command = quint8(f->value < 0 ? 0 : f->value & 0x0F);
        queueWrite(c, makeMessage(kSystemMsgId, quint8(0xF0 | command), kPhaseControl, 1, holderAddress(c), kCtlOtherPc),
                   QStringLiteral("fault other-pc: another PC logged in, in place of %1").arg(what));
        return false;
    }
    if (const Fault *f = hit(FaultKind::Garbage)) {
        QByteArray junk(f->value < 0 ? 5 : f->value, 0);
        for (char &b : junk)
            b = char(random_.bounded(256));
        c.queue.push_back({Connection::Action::Write, junk, 0,
                           hexBytes(junk) + QStringLiteral("  # %1 fault garbage: %2 bytes before %3")
                                                .arg(tag(c, true))
                                                .arg(junk.size())
                                                .arg(what),
                           {}});
    }
    if (const Fault *f = hit(FaultKind::Stray)) {
        const quint8 command = quint8(f->value < 0 ? 1 : f->value & 0x0F);
        queueWrite(c, makeMessage(kSystemMsgId, quint8(0xF0 | command), kPhaseControl, 1, QByteArray(9, char(0x20)), kCtlLast),
                   QStringLiteral("fault stray: a system message before %1").arg(what));
    }
    if (hit(FaultKind::Drop)) {
        note(c, QStringLiteral("fault drop: %1 is not sent (%2)").arg(what, headerText(frame)));
        pump(c);
        return true;
    }

    QString label = what;
    if (const Fault *f = hit(FaultKind::WrongId)) {
        int b = f->value >= 0 ? f->value : (byteAt(frame, 1) + 1) & 0xFF;
        frame[1] = char(b);
        label += QStringLiteral(" [wrong id]");
    }
    if (const Fault *f = hit(FaultKind::WrongSeq)) {
        const int s = f->value >= 0 ? f->value : messageSequence(frame) + 1;
        frame[4] = char((s >> 8) & 0xFF);
        frame[5] = char(s & 0xFF);
        label += QStringLiteral(" [wrong sequence]");
    }
    if (const Fault *f = hit(FaultKind::OverLength)) {
        frame[6] = char(f->value >= 0 ? f->value : kMaxData + 1);
        label += QStringLiteral(" [data length above 72]");
    }
    int splitDelay = -1;
    if (const Fault *f = hit(FaultKind::Split))
        splitDelay = f->value >= 0 ? f->value : 5;
    queueWrite(c, frame, label, splitDelay);
    if (hit(FaultKind::Duplicate))
        queueWrite(c, frame, label + QStringLiteral(" [duplicate]"), splitDelay);
    return true;
}

// ---------------------------------------------------------- sending queue

void ExchangeSimulator::queueWrite(Connection &c, const QByteArray &frame, const QString &what, int splitDelayMs)
{
    // The transcript line is made only when there is a transcript: a reply
    // of thousands of frames would otherwise spend its time on text no one
    // reads.
    const bool transcribing = transcript_.isOpen();
    QString line;
    if (transcribing) {
        line = hexBytes(frame) + QStringLiteral("  # ") + tag(c, true) + QLatin1Char(' ') + what;
        if (frame.size() == kMessageSize)
            line += QStringLiteral("; ") + headerText(frame);
    }
    if (splitDelayMs < 0) {
        c.queue.push_back({Connection::Action::Write, frame, 0, line, frame});
        pump(c);
        return;
    }
    // Chunks of 1 to 39 bytes, so that every frame takes at least three reads.
    QList<QByteArray> chunks;
    for (qsizetype off = 0; off < frame.size();) {
        const int size = qMin<int>(1 + int(random_.bounded(39)), int(frame.size() - off));
        chunks.append(frame.mid(off, size));
        off += size;
    }
    if (transcribing)
        line += QStringLiteral(" [split into %1 chunks]").arg(chunks.size());
    for (int i = 0; i < chunks.size(); ++i) {
        if (i > 0)
            c.queue.push_back({Connection::Action::Delay, {}, splitDelayMs, {}, {}});
        const bool lastChunk = i == chunks.size() - 1;
        c.queue.push_back({Connection::Action::Write, chunks[i], 0, i == 0 ? line : QString(),
                           lastChunk ? frame : QByteArray()});
    }
    pump(c);
}

void ExchangeSimulator::queueControl(Connection &c, const Answer &answer, quint8 control, const QString &what)
{
    queueWrite(c, makeMessage(answer.msgId, answer.byte2, kPhaseControl, answer.sequence, {}, control), what);
}

void ExchangeSimulator::pump(Connection &c)
{
    while (!c.delaying && !c.queue.empty() && !c.closed) {
        const Connection::Action a = c.queue.front();
        c.queue.pop_front();
        switch (a.kind) {
        case Connection::Action::Delay:
            c.delaying = true;
            c.timer->start(a.ms);
            return;
        case Connection::Action::Close:
            writeTranscript(a.line);
            c.queue.clear();
            c.closed = true;
            if (c.loggedIn) {
                c.loggedIn = false;
                emit loggedOut(c.id);
            }
            if (c.socket)
                c.socket->disconnectFromHost();   // what was written still goes out first
            return;
        case Connection::Action::Write:
            if (!a.line.isEmpty())
                writeTranscript(a.line);
            if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState)
                c.socket->write(a.bytes);
            if (!a.message.isEmpty()) {
                sent_.append({c.id, c.port, a.message});
                emit messageSent(c.id, a.message);
            }
            break;
        }
    }
}

// ------------------------------------------------------------- transcript

QString ExchangeSimulator::tag(const Connection &c, bool toTool) const
{
    return QStringLiteral("c%1:%2 %3").arg(c.id).arg(c.port).arg(toTool ? QStringLiteral("sim>tool")
                                                                        : QStringLiteral("tool>sim"));
}

void ExchangeSimulator::note(const Connection &c, const QString &text)
{
    writeTranscript(QStringLiteral("# c%1:%2 %3").arg(c.id).arg(c.port).arg(text));
}

void ExchangeSimulator::writeTranscript(const QString &line)
{
    if (!transcript_.isOpen())
        return;
    transcript_.write(line.toUtf8());
    transcript_.write("\n");
    transcript_.flush();
}

} // namespace dravin::sim
