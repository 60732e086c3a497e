#include "exchange-sim/serialside.h"

#include "exchange-sim/frames.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace dravin::sim {

namespace {

constexpr quint8 STX = 0x02;
constexpr quint8 ETX = 0x03;
constexpr quint8 ENQ = 0x05;
constexpr quint8 ACK = 0x06;
constexpr quint8 NAK = 0x15;
constexpr int kTries = 15;
constexpr int kLongestMessage = 1024;   // a longer length is no frame
constexpr int kLongestModemLine = 256;
constexpr quint8 kProgramFileKind = 0xFA;   // first byte of a program-file message

} // namespace

SerialExchange::SerialExchange(ExchangeSimulator &exchange, QObject *parent) : QObject(parent), exchange_(exchange) {}

SerialExchange::~SerialExchange()
{
    delete readNotifier_;
    delete writeNotifier_;
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

bool SerialExchange::open(QString *error)
{
    const auto fail = [error](const QString &what) {
        if (error)
            *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0)
        return fail(QStringLiteral("posix_openpt"));
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        return fail(QStringLiteral("grantpt/unlockpt"));
    const char *name = ptsname(master_);
    if (!name)
        return fail(QStringLiteral("ptsname"));
    path_ = QString::fromLocal8Bit(name);
    // The exchange keeps the line itself open, so that the line stays up
    // while the tool opens and closes its port; this end is never read.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0)
        return fail(QStringLiteral("open ") + path_);
    termios raw{};
    if (tcgetattr(slave_, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read);
    connect(readNotifier_, &QSocketNotifier::activated, this, &SerialExchange::onReadable);
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &SerialExchange::onWritable);
    return true;
}

void SerialExchange::hangUp()
{
    if (master_ < 0)
        return;
    if (modem_ && dataMode_) {
        const QByteArray text("\r\nNO CARRIER\r\n");
        ::write(master_, text.constData(), size_t(text.size()));
    }
    dataMode_ = !modem_;
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    ::close(master_);
    master_ = -1;
    ::close(slave_);
    slave_ = -1;
    queue_.clear();
    garbage_.clear();
    out_.clear();
    loggedIn_ = false;
    toolAckDue_ = false;
    phase_ = Phase::Idle;
}

void SerialExchange::write(const QByteArray &bytes)
{
    if (master_ < 0)
        return;
    out_ += bytes;
    onWritable();
}

void SerialExchange::onWritable()
{
    while (master_ >= 0 && !out_.isEmpty()) {
        const ssize_t n = ::write(master_, out_.constData(), size_t(out_.size()));
        if (n <= 0)
            break;
        out_.remove(0, n);
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(!out_.isEmpty());
}

void SerialExchange::onReadable()
{
    char buffer[512];
    for (;;) {
        if (master_ < 0)
            return;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n && master_ >= 0; ++i)
            take(static_cast<quint8>(buffer[i]));
    }
}

// --- the modem ------------------------------------------------------------------

void SerialExchange::takeModem(uint8_t b)
{
    if (b == '\r' || b == '\n') {
        const QString line = QString::fromLatin1(modemLine_).trimmed().toUpper();
        modemLine_.clear();
        if (!line.isEmpty())
            modemLine(line);
        return;
    }
    if (modemLine_.size() < kLongestModemLine)
        modemLine_.append(char(b));
}

void SerialExchange::modemLine(const QString &line)
{
    modemCommands_ << line;
    emit modemCommandReceived(line);
    if (!line.startsWith(QLatin1String("AT")))
        return;
    switch (modemAnswer_) {
    case ModemAnswer::Silent: return;
    case ModemAnswer::BusyAtCheck: write("\r\nBUSY\r\n"); return;
    case ModemAnswer::ErrorAtCheck: write("\r\nERROR\r\n"); return;
    default: break;
    }
    if (!line.startsWith(QLatin1String("ATD"))) {
        write("\r\nOK\r\n");
        return;
    }
    switch (modemAnswer_) {
    case ModemAnswer::Connect:
        write("\r\nCONNECT 19200\r\n");
        dataMode_ = true;
        phase_ = Phase::Idle;
        break;
    case ModemAnswer::Busy: write("\r\nBUSY\r\n"); break;
    default: break;
    }
}

// --- the serial protocol --------------------------------------------------------

QByteArray SerialExchange::frameOf(const QByteArray &message) const
{
    QByteArray f;
    const int n = int(message.size());
    f.append(char(STX));
    f.append(char((n >> 8) & 0xFF));
    f.append(char(n & 0xFF));
    f.append(message);
    quint8 bcc = 0;
    for (int i = 1; i < f.size(); ++i)
        bcc ^= static_cast<quint8>(f.at(i));
    f.append(char(bcc));
    f.append(char(ETX));
    return f;
}

void SerialExchange::take(uint8_t b)
{
    if (modem_ && !dataMode_) {
        takeModem(b);
        return;
    }
    switch (phase_) {
    case Phase::Idle:
        if (b == ENQ) {
            emit enqReceived();
            if (ignoreEnq_)
                return;
            write(QByteArray(1, char(ACK)));
            frame_.clear();
            phase_ = Phase::Receiving;
        }
        return;
    case Phase::Receiving:
        if (frame_.isEmpty() && b != STX) {
            // The tool asks again: it did not see the ACK.
            if (b == ENQ) {
                emit enqReceived();
                if (!ignoreEnq_)
                    write(QByteArray(1, char(ACK)));
            }
            return;
        }
        frameByte(b);
        return;
    case Phase::AwaitEnqAck:
        if (b == ACK && queue_.front().enqsBefore > 1) {
            // An answer to an upload frame: a second ENQ before the frame.
            --queue_.front().enqsBefore;
            write(QByteArray(1, char(ENQ)));
            return;
        }
        if (b == ACK) {
            QByteArray f = frameOf(queue_.front().message);
            const int sequence = messageSequence(queue_.front().message);
            if (corruptFrame_ > 0 && sequence == corruptFrame_ && corruptIndex_ < f.size()) {
                f[corruptIndex_] = char(static_cast<quint8>(f.at(corruptIndex_)) ^ 0x5A);
                corruptFrame_ = 0;
            }
            write(f);
            phase_ = Phase::AwaitFrameAck;
        } else if (b == NAK) {
            ++naksReceived_;
            sendNext();
        } else if (b == ENQ) {
            // The tool wants to send: what was to go out is dropped.
            queue_.clear();
            phase_ = Phase::Idle;
            take(b);
        }
        return;
    case Phase::AwaitFrameAck:
        if (b == ACK) {
            const Outgoing done = queue_.front();
            queue_.pop_front();
            tries_ = 0;
            ++framesOut_;
            emit frameSent(messageSequence(done.message));
            toolAckDue_ = done.awaitAckAfter;
            phase_ = Phase::Idle;
            if (hangUpAfter_ > 0 && framesOut_ >= hangUpAfter_) {
                hangUpAfter_ = 0;
                hangUp();
                return;
            }
            sendNext();
        } else if (b == NAK) {
            ++naksReceived_;
            sendNext();
        } else if (b == ENQ) {
            ++missedFrameAcks_;
            queue_.clear();
            phase_ = Phase::Idle;
            take(b);
        }
        return;
    }
}

void SerialExchange::frameByte(uint8_t b)
{
    frame_.append(char(b));
    if (frame_.size() < 3)
        return;
    const int n = static_cast<quint8>(frame_.at(1)) * 256 + static_cast<quint8>(frame_.at(2));
    if (n > kLongestMessage) {
        write(QByteArray(1, char(NAK)));
        frame_.clear();
        phase_ = Phase::Idle;
        return;
    }
    if (frame_.size() < n + 5)
        return;
    quint8 bcc = 0;
    for (int i = 1; i < n + 3; ++i)
        bcc ^= static_cast<quint8>(frame_.at(i));
    const bool good = bcc == static_cast<quint8>(frame_.at(n + 3)) && static_cast<quint8>(frame_.at(n + 4)) == ETX;
    const QByteArray message = frame_.mid(3, n);
    frame_.clear();
    phase_ = Phase::Idle;
    if (!good || nakFrames_ > 0) {
        if (good)
            --nakFrames_;
        write(QByteArray(1, char(NAK)));
        return;
    }
    write(QByteArray(1, char(ACK)));
    handleMessage(message);
}

void SerialExchange::handleMessage(const QByteArray &m)
{
    messages_ << m;
    emit messageReceived(m);
    if (m.size() < kHeaderSize)
        return;
    if (files_ && byteAt(m, 0) == kProgramFileKind) {
        // Each answer is a frame of its own; a message without an answer
        // (a data block before the last) was answered by its ACK.
        queue_.clear();
        toolAckDue_ = false;
        tries_ = 0;
        bool dropLine = false;
        const QList<QByteArray> answers = files_->answerSerial(m, &dropLine);
        for (const QByteArray &answer : answers)
            queue_.push_back({answer, false});
        if (dropLine) {
            // The line drops once the answers are out (at once without any).
            if (answers.isEmpty()) {
                hangUp();
                return;
            }
            hangUpAfter_ = framesOut_ + int(answers.size());
        }
        sendNext();
        return;
    }
    const int id = messageId(m);
    const quint8 command = byteAt(m, 2) & 0x0F;
    const quint8 control = byteAt(m, 7);
    const bool newer = variant_ == Variant::Newer;

    if (id == kSystemMsgId) {
        queue_.clear();
        toolAckDue_ = false;
        tries_ = 0;
        if (command == 1) {
            if (otherPcFrame_ == 1) {
                // Another PC holds the exchange: its notice answers the log-in.
                otherPcFrame_ = 0;
                queue_.push_back({otherPcNotice(), false});
                sendNext();
                return;
            }
            loggedIn_ = true;
            const QByteArray reply = newer ? makeMessage(kSystemMsgId, 0xF1, kPhaseControl, 1, exchange_.systemRecord(),
                                                         kCtlLast)
                                           : makeMessage(kSystemMsgId, 0xF1, kPhaseControl, 0, {}, 0x01);
            queue_.push_back({reply, false});
            sendNext();
        } else if (command == 0) {
            loggedIn_ = false;
            phase_ = Phase::Idle;
        }
        return;
    }
    if (id == kKeepAliveMsgId) {
        queue_.clear();
        toolAckDue_ = false;
        tries_ = 0;
        queue_.push_back({makeMessage(id, plainByte2(id), kPhaseControl, newer ? 1 : 0, {}, newer ? kCtlAck : 0x01),
                          false});
        sendNext();
        return;
    }
    if (toolAckDue_ && (control == kCtlAck || control == 0x01)) {
        ++acknowledgements_;
        toolAckDue_ = false;
        sendNext();
        return;
    }
    const quint8 phase = byteAt(m, 3);
    if (phase >= 0xF1 && phase <= 0xF4) {
        takeUploadFrame(m);
        return;
    }
    reply(id);
}

QByteArray SerialExchange::otherPcNotice() const
{
    return makeMessage(kSystemMsgId, otherPcByte2_, kPhaseControl, 1, QByteArray::fromHex("0A010203"), kCtlOtherPc);
}

void SerialExchange::takeUploadFrame(const QByteArray &m)
{
    const int id = messageId(m);
    const int sequence = messageSequence(m);
    const bool newer = variant_ == Variant::Newer;
    queue_.clear();
    toolAckDue_ = false;
    tries_ = 0;
    if (otherPcFrame_ > 0 && sequence == otherPcFrame_) {
        // Another PC holds the exchange: the frame is not taken in, and the
        // notice answers it behind the answer's two handshakes.
        otherPcFrame_ = 0;
        queue_.push_back({otherPcNotice(), false, 2});
        sendNext();
        return;
    }
    if (loggedIn_) {
        if (sequence == 1 || id != uploadId_) {
            upload_ = UploadAssembly{};
            uploadId_ = id;
            lastUploadFrame_.clear();
        }
        // A frame sent again because its answer was lost is taken once.
        if (m != lastUploadFrame_)
            upload_.add(m);
        lastUploadFrame_ = m;
        if (byteAt(m, 7) == kCtlLast || sequence == 0) {
            const QList<QByteArray> records = upload_.records(exchange_.programStore().recordSize(id));
            exchange_.setStore(id, records);
            uploadId_ = -1;
        }
    }
    // The answer: an ENQ handshake, then the reply frame behind a second
    // ENQ, the reply echoing the frame's id and segment bytes.
    const quint8 control = !loggedIn_ ? kCtlRefused : newer ? kCtlAck : quint8(0x01);
    queue_.push_back({makeMessage(id, byteAt(m, 2), kPhaseControl, newer ? 1 : 0, {}, control), false, 2});
    sendNext();
}

void SerialExchange::reply(int msgId)
{
    queue_.clear();
    garbage_.clear();
    toolAckDue_ = false;
    tries_ = 0;
    framesOut_ = 0;
    const bool newer = variant_ == Variant::Newer;
    const quint8 byte2 = plainByte2(msgId);
    if (!loggedIn_ || !exchange_.hasStore(msgId)) {
        const quint8 control = loggedIn_ ? kCtlNoData : kCtlRefused;
        queue_.push_back({makeMessage(msgId, byte2, kPhaseControl, newer ? 1 : 0, {}, control), true});
        sendNext();
        return;
    }
    // Whole records share a frame while they fit; a longer one is split.
    QList<QByteArray> chunks;
    QByteArray current;
    for (const QByteArray &record : exchange_.store(msgId)) {
        if (record.size() > kMaxData) {
            if (!current.isEmpty())
                chunks << current;
            current.clear();
            for (int at = 0; at < record.size(); at += kMaxData)
                chunks << record.mid(at, kMaxData);
            continue;
        }
        if (current.size() + record.size() > kMaxData) {
            chunks << current;
            current.clear();
        }
        current += record;
    }
    if (!current.isEmpty() || chunks.isEmpty())
        chunks << current;
    for (int i = 0; i < chunks.size(); ++i) {
        const bool last = i + 1 == chunks.size();
        const int sequence = last && !newer ? 0 : i + 1;
        QByteArray m = makeMessage(msgId, byte2, kPhaseControl, sequence, chunks[i], last ? kCtlLast : kCtlMore);
        if (otherPcFrame_ > 0 && i + 1 == otherPcFrame_) {
            otherPcFrame_ = 0;
            queue_.push_back({otherPcNotice(), false});
            break;
        }
        if (extraFrame_ > 0 && i + 1 == extraFrame_) {
            extraFrame_ = 0;
            queue_.push_back({extraMessage_, false});
        }
        if (garbageFrame_ > 0 && i + 1 == garbageFrame_) {
            garbageFrame_ = 0;
            garbage_ = QByteArray(garbageBytes_, '\0');
            for (int k = 0; k < garbage_.size(); ++k)
                garbage_[k] = char((k * 37 + 11) & 0xFF);
            break;
        }
        if (overLongFrame_ > 0 && i + 1 == overLongFrame_) {
            overLongFrame_ = 0;
            m += QByteArray(overLongBytes_, char(0x5A));
        }
        if (skipFrame_ > 0 && i + 1 == skipFrame_ && !last) {
            skipFrame_ = 0;
            continue;
        }
        queue_.push_back({m, last || (i + 1) % ExchangeSimulator::kFramesPerAck == 0});
    }
    sendNext();
}

void SerialExchange::sendNext()
{
    if (queue_.empty() && !garbage_.isEmpty() && !toolAckDue_ && phase_ != Phase::Receiving) {
        // The bytes that make no frame end the reply.
        const QByteArray garbage = garbage_;
        garbage_.clear();
        phase_ = Phase::Idle;
        write(garbage);
        return;
    }
    if (queue_.empty() || toolAckDue_ || phase_ == Phase::Receiving) {
        if (phase_ != Phase::Receiving)
            phase_ = Phase::Idle;
        return;
    }
    if (++tries_ > kTries) {
        queue_.clear();
        tries_ = 0;
        phase_ = Phase::Idle;
        return;
    }
    phase_ = Phase::AwaitEnqAck;
    write(QByteArray(1, char(ENQ)));
}

} // namespace dravin::sim
