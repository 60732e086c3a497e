#include "link/seriallink.h"

#include "core/language.h"
#include "core/ownfiletext.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/serialframe.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "transfer/storetable.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace dravin::link {

namespace {

// Blocking pauses and waits of the modem dial.
constexpr int kModemResetPauseMs = 500;
constexpr int kModemCheckMs = 3000;
constexpr int kModemCheckPauseMs = 500;
constexpr int kConnectedShowMs = 2000;

const QString kCommSetup = QStringLiteral("COMMSETUP");

uint8_t u8(const QByteArray &bytes, int i) { return static_cast<uint8_t>(bytes.at(i)); }

} // namespace

QString SerialPortName()
{
    const auto named = settings::get(kCommSetup, QStringLiteral("COMPORTNAME"));
    if (named && !named->trimmed().isEmpty())
        return named->trimmed();
    const int index = app::state().ComPort - 1;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (index >= 0 && index < ports.size())
        return ports.at(index).systemLocation();
    return QStringLiteral("/dev/ttyS%1").arg(qMax(0, index));
}

QString SerialSettingsText(int baudRate) { return QString::number(baudRate) + QStringLiteral(",n,8,1"); }

bool IsDialableNumber(const QString &number)
{
    if (number.isEmpty())
        return false;
    for (const QChar c : number) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'*' && c != u'#' && c != u',' && c != u'W' && c != u'P')
            return false;
    }
    return true;
}

SerialLink::SerialLink(LinkContext &context) : context_(context), port_(new QSerialPort(this))
{
    port_->setReadBufferSize(kSerialReadBufferBytes);
    connect(port_, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { onPortError(e); });
    context_.tmrModem().onTick([this] {
        context_.tmrModem().stop();
        app::state().LinkState = 0;
        modemDialDone_ = true;
    });
}

SerialLink::~SerialLink()
{
    log_.close();
    if (port_->isOpen())
        port_->close();
}

// --- the port -----------------------------------------------------------------

bool SerialLink::openPort()
{
    closePort();
    lost_ = false;
    acks_ = 0;
    bytesIn_ = 0;
    port_->setPortName(SerialPortName());
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    const app::State &st = app::state();
    port_->setBaudRate(st.BaudRate);
    port_->setParity(QSerialPort::NoParity);
    port_->setDataBits(QSerialPort::Data8);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal or an adapter without modem lines refuses these.
    port_->setRequestToSend(true);
    port_->setDataTerminalReady(true);
    port_->clearError();
    const QSerialPort::PinoutSignals pins = port_->pinoutSignals();
    carrierLine_ = port_->error() == QSerialPort::NoError;
    carrierAtStart_ = carrierLine_ && (pins & QSerialPort::DataCarrierDetectSignal);
    port_->clearError();
    port_->clear(QSerialPort::AllDirections);
    return true;
}

void SerialLink::closePort()
{
    receiveEvents_ = false;
    if (!port_->isOpen())
        return;
    // Dropping DTR makes a modem hang up.
    port_->setDataTerminalReady(false);
    port_->close();
}

void SerialLink::onPortError(int error)
{
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
        // The port hung up: the carrier went down or the device went away.
        lost_ = true;
        context_.clock().linkActivity();
        if (port_->isOpen())
            port_->close();
    }
}

bool SerialLink::IsConnected() const { return port_->isOpen() && !lost_; }

bool SerialLink::OpenLink()
{
    app::State &st = app::state();
    st.LinkState = 1;
    // The modem line's port is opened and connected by the dial.
    if (st.LinkKind == 1) {
        if (IsConnected())
            return true;
        st.LinkState = 0;
        return false;
    }
    if (!openPort()) {
        st.LinkState = 0;
        return false;
    }
    return true;
}

void SerialLink::CloseLink() { closePort(); }

void SerialLink::writeBytes(const QByteArray &bytes, bool logged)
{
    if (!port_->isOpen())
        return;
    port_->write(bytes);
    port_->flush();
    context_.clock().linkActivity();
    if (logged)
        log_.write(0, bytes);
}

int SerialLink::readOneByte()
{
    if (!port_->isOpen() || port_->bytesAvailable() <= 0)
        return -1;
    char c = 0;
    if (port_->read(&c, 1) != 1)
        return -1;
    ++bytesIn_;
    context_.clock().linkActivity();
    log_.write(1, QByteArray(1, c));
    return static_cast<uint8_t>(c);
}

void SerialLink::letEventsRun()
{
    // Pending events only: this is no wait, and the link's time stands.
    context_.clock().letEventsRun();
}

void SerialLink::waitUntil(const std::function<bool()> &done)
{
    app::state().ReplyDone = false;
    context_.WaitForReply([this, &done] { return lost_ || done(); });
}

// --- the handshake ------------------------------------------------------------

bool SerialLink::SendEnq()
{
    LinkTimer &timer = context_.tmrMsgWait();
    timer.setInterval(kReplyWaitSerialMs);
    for (int attempt = 0; attempt < kSerialTries && !lost_; ++attempt) {
        timer.start();
        writeBytes(QByteArray(1, char(kEnq)), true);
        if (awaitAckOrNak() == kAck)
            return true;
        letEventsRun();
    }
    return false;
}

bool SerialLink::SendFrameWaitAck(const QByteArray &frame)
{
    LinkTimer &timer = context_.tmrMsgWait();
    timer.setInterval(kReplyWaitSerialMs);
    writeBytes(frame, false);
    // The frame leaving the port is a wait of its own, on the reply timer.
    app::state().ReplyDone = false;
    timer.start();
    context_.WaitForReply([this] { return lost_ || !port_->isOpen() || port_->bytesToWrite() == 0; });
    log_.write(0, frame);
    timer.start();
    return awaitAckOrNak() == kAck;
}

int SerialLink::awaitAckOrNak()
{
    // Other bytes are read, logged and dropped; the wait goes on.
    int answer = -1;
    waitUntil([this, &answer] {
        for (int b = readOneByte(); b >= 0; b = readOneByte()) {
            if (b == kAck || b == kNak) {
                answer = b;
                return true;
            }
        }
        return false;
    });
    context_.tmrMsgWait().stop();
    return answer;
}

bool SerialLink::WaitEnqSendAck()
{
    LinkTimer &timer = context_.tmrMsgWait();
    timer.setInterval(kReplyWaitSerialMs);
    timer.start();
    bool enq = false;
    waitUntil([this, &enq] {
        for (int b = readOneByte(); b >= 0; b = readOneByte()) {
            if (b == kEnq) {
                enq = true;
                return true;
            }
        }
        return false;
    });
    timer.stop();
    if (enq)
        writeBytes(QByteArray(1, char(kAck)), true);
    return enq;
}

bool SerialLink::TxBytesToSystem(const QByteArray &message)
{
    app::State &st = app::state();
    const QByteArray frame = MakeSerialFrame(message);
    for (int attempt = 0; attempt < kSerialTries && IsConnected(); ++attempt) {
        letEventsRun();
        if (!IsConnected())
            break;
        // What is still to be read belongs to no transaction.  Output is
        // left alone: an acknowledgement just written must reach the line.
        port_->clear(QSerialPort::Input);
        if (!SendEnq())
            break;
        if (SendFrameWaitAck(frame)) {
            st.LinkState = 1;
            return true;
        }
    }
    st.LinkState = 0;
    return false;
}

bool SerialLink::TxMsgToSystem(const LinkMessage &message, int length)
{
    const int n = qBound(0, length, kMessageSize);
    return TxBytesToSystem(QByteArray(reinterpret_cast<const char *>(message.data()), n));
}

bool SerialLink::RxMsgFromSystem(QByteArray &buffer, int frameLength)
{
    if (WaitEnqSendAck()) {
        LinkTimer &timer = context_.tmrMsgWait();
        timer.setInterval(kReplyWaitSerialMs);
        timer.start();
        waitUntil([this, frameLength] { return port_->isOpen() && port_->bytesAvailable() >= frameLength; });
        timer.stop();
        if (!lost_ && port_->isOpen() && port_->bytesAvailable() >= frameLength) {
            // Everything there is read; only the frame's own bytes are checked.
            const QByteArray bytes = port_->read(qMax<qint64>(frameLength, port_->bytesAvailable()));
            bytesIn_ += bytes.size();
            context_.clock().linkActivity();
            log_.write(1, bytes);
            const bool good = CheckSerialFrame(bytes, frameLength) == FrameFault::None;
            writeBytes(QByteArray(1, char(good ? kAck : kNak)), true);
            if (good)
                buffer = bytes.mid(3, frameLength - kFrameOverhead);
            return good;
        }
    }
    if (port_->isOpen() && !lost_) {
        bytesIn_ += port_->bytesAvailable();
        port_->clear(QSerialPort::Input);
        writeBytes(QByteArray(1, char(kNak)), true);
    }
    return false;
}

// --- replies ------------------------------------------------------------------

void SerialLink::sendAcknowledgement(const LinkMessage &ack)
{
    if (TxMsgToSystem(ack, kMessageSize))
        ++acks_;
}

void SerialLink::RxMmcDataBySio(int16_t msgId)
{
    app::State &st = app::state();
    LinkMessage ack;
    if (st.OldProtocol)
        MakeRequestHeader(ack, msgId, 0, 0, CtlOldAck);
    else
        MakeRequestHeader(ack, msgId, 1, 0, CtlAck);

    int failures = 0;
    // Bytes came during the failures in a row: the exchange answered, but
    // nothing of it could be read as a frame.
    bool failedOnBytes = false;
    int32_t received = 0;
    int lastSequence = 0;
    // A frame the exchange numbered past the next one means frames were
    // skipped: the reply is read to its end but is not a whole table.
    bool gap = false;
    QByteArray message;
    const auto take = [&](const QByteArray &m) {
        const int n = qMin<int>(u8(m, 6), kMaxDataLength);
        if (n <= 0)
            return;
        if (received == 0)
            st.RxData.clear();
        st.RxData.append(m.constData() + kHeaderSize, n);
        received += n;
        st.RxDataLength = received;
    };

    for (;;) {
        if (lost_) {
            st.LinkState = 5;
            return;
        }
        if (failures >= kSerialTries) {
            st.LinkState = 0;
            context_.replyUnreadable = failedOnBytes;
            return;
        }
        letEventsRun();
        const qint64 bytesBefore = bytesIn_;
        if (!RxMsgFromSystem(message, kReplyFrameLength)) {
            failedOnBytes = failedOnBytes || bytesIn_ > bytesBefore;
            ++failures;
            continue;
        }
        failures = 0;
        failedOnBytes = false;
        const int sequence = u8(message, 4) * 256 + u8(message, 5);
        const uint8_t control = u8(message, 7);
        const uint8_t id = u8(message, 1);

        if (id == MsgSystem) {
            if (msgId == MsgSystem) {
                if ((u8(message, 2) & 0x0F) == CmdLogin)
                    st.OldProtocol = !(sequence == 1 && (control & 0xF0) == 0xE0);
                RxSystemMsg(reinterpret_cast<const uint8_t *>(message.constData()));
                return;
            }
            // A system message in the middle of a table's reply ends it, and
            // nothing of the table is stored.  The exchange's log-out ends
            // the session as always; the another-PC notice, whose command
            // may read as a log-out, says that another PC holds the exchange
            // (LinkState 7) and ends nothing but the reply.  Whatever else it
            // was, the reply asked for could not be read.
            RxSystemMsg(reinterpret_cast<const uint8_t *>(message.constData()));
            if (st.LinkState == 1) {
                st.LinkState = 0;
                context_.replyUnreadable = true;
            }
            return;
        }
        // Only a frame of the message asked for is part of its reply: a
        // frame of another message is skipped, even one that ends a reply,
        // and is not acknowledged (the acknowledgement names the message
        // asked for, whose reply has not reached that frame).
        if (!IsSameMsgId(id, u8(message, 2), msgId))
            continue;
        const bool last = st.OldProtocol ? sequence == 0 : (control & 0xF0) == 0xE0;
        if (last)
            break;
        if (sequence == lastSequence + 1) {
            take(message);
            ++lastSequence;
        } else if (sequence > lastSequence + 1) {
            gap = true;
        }
        if (sequence % kAckEvery == 0)
            sendAcknowledgement(ack);
        if (LinkProgressMax() > context_.progressValue + 0.1)
            AdvanceLinkProgress(0.1);
        else
            SetLinkProgress(LinkProgressMax());
    }

    sendAcknowledgement(ack);
    const int sequence = u8(message, 4) * 256 + u8(message, 5);
    const uint8_t control = u8(message, 7);
    if (sequence == 0 || sequence == lastSequence + 1)
        take(message);
    else if (sequence > lastSequence + 1)
        gap = true;
    SetLinkProgress(LinkProgressMax());
    if (lost_) {
        st.LinkState = 5;
        return;
    }
    if (control == CtlNoData || control == 0) {
        st.LinkState = 4;
        return;
    }
    // A refusal or a busy exchange is not a reply: the request reports it
    // (and repeats a busy one) instead of storing what came before.
    if (control == CtlRefused || control == CtlBusy) {
        st.LinkState = control == CtlRefused ? 2 : 6;
        return;
    }
    // A reply with a missing frame fails the request; nothing is stored.
    if (gap) {
        st.LinkState = 0;
        context_.replyIncomplete = true;
        return;
    }
    st.LinkState = 1;
    if (received > 0 && transfer::StoreRxMmcData(msgId, received) == transfer::StoreOutcome::Failed)
        st.LinkState = 0;
}

void SerialLink::ReadLoginReply() { RxMmcDataBySio(MsgSystem); }

void SerialLink::SendRequest(const LinkMessage &message, bool logoutOnly)
{
    app::State &st = app::state();
    // A busy exchange is asked again, up to 15 sends in all.
    for (int send = 0; send < kSerialTries; ++send) {
        if (!IsConnected()) {
            st.LinkState = 5;
            break;
        }
        if (!TxMsgToSystem(message, kMessageSize)) {
            if (lost_)
                st.LinkState = 5;
            break;
        }
        if (logoutOnly)
            break;
        RxMmcDataBySio(st.RequestedMsgId);
        if (st.LinkState != 6)
            break;
    }
    st.ReplyDone = true;
}

// --- the link log ---------------------------------------------------------------

void SerialLink::OpenCommLog()
{
    const app::State &st = app::state();
    CommLogLink link;
    link.linkKind = st.LinkKind;
    link.kindText = app::GetLangText(st.LinkKind == 1 ? 6045 : 6044);
    link.comPort = st.ComPort;
    link.baudRate = st.BaudRate;
    link.remoteTelNo = st.RemoteTelNo;
    // The link goes on without its log when the log cannot be written; the
    // user is told which file and why.
    const QString path = CommLogPath();
    if (!log_.open(path, link))
        dialogs::MsgBox(app::OwnFileNotWrittenText(path, log_.errorString()), dialogs::Icon::Warning,
                        dialogs::Buttons::Ok);
}

void SerialLink::CloseCommLog() { log_.close(); }

// --- the modem ------------------------------------------------------------------

void SerialLink::writeModemCommand(const QString &command)
{
    // Modem commands are not link traffic: they stay out of the link log.
    writeBytes(command.toLatin1() + "\r\n", false);
}

void SerialLink::stopModemWait(int linkState)
{
    context_.tmrModem().stop();
    modemDialDone_ = true;
    app::state().LinkState = linkState;
    receiveEvents_ = false;
}

void SerialLink::onReadyRead()
{
    context_.clock().linkActivity();
    if (!receiveEvents_)
        return;
    modemResponse_ += QString::fromLocal8Bit(port_->readAll());
    if (modemResponse_.contains(QLatin1String("CONNECT")) || modemResponse_.contains(QLatin1String("OK"))) {
        stopModemWait(1);
    } else if (modemResponse_.contains(QLatin1String("BUSY"))) {
        stopModemWait(0);
        dialogs::MsgBox(QStringLiteral("Busy..."), dialogs::Icon::None, dialogs::Buttons::Ok);
    }
}

bool SerialLink::carrierUp()
{
    if (!port_->isOpen())
        return false;
    if (carrierLine_) {
        const bool up = port_->pinoutSignals() & QSerialPort::DataCarrierDetectSignal;
        return up != carrierAtStart_;
    }
    // No carrier line: the modem's CONNECT says the call stands.
    dialText_ += port_->readAll();
    if (dialText_.size() > 256)
        dialText_ = dialText_.right(256);
    return dialText_.contains("CONNECT");
}

bool SerialLink::failDial(const QString &text, const QString &title)
{
    app::HideDispMsg();
    context_.tmrModem().stop();
    receiveEvents_ = false;
    CloseLink();
    dialogs::MsgBox(text, dialogs::Icon::Information, dialogs::Buttons::Ok, title);
    return false;
}

bool SerialLink::DialRemoteModem(bool testMode, const QString &typedNumber)
{
    app::State &st = app::state();
    LinkTimer &tmrModem = context_.tmrModem();
    app::ShowDispMsg(app::GetLangText(6021), app::GetLangText(6020));

    const bool opened = openPort();
    if (opened) {
        writeModemCommand(QStringLiteral("ATZ0"));
        context_.clock().sleep(kModemResetPauseMs);
        writeModemCommand(QStringLiteral("ATQ0V1E0"));
        // The modem check: its OK (or a carrier change) within 3 s.
        tmrModem.setInterval(kModemCheckMs);
        tmrModem.start();
        st.LinkState = 1;
        modemDialDone_ = false;
        modemResponse_.clear();
        receiveEvents_ = true;
        onReadyRead();
        waitUntil([this] {
            if (!modemDialDone_ && carrierLine_ && carrierUp())
                stopModemWait(1);
            return modemDialDone_;
        });
        tmrModem.stop();
        receiveEvents_ = false;
    }
    if (!opened || st.LinkState == 0 || lost_)
        return failDial(app::GetLangText(2248), app::GetLangText(2249));
    context_.clock().sleep(kModemCheckPauseMs);

    QString number;
    QString caption;
    if (testMode) {
        number = typedNumber.trimmed();
        caption = number + QStringLiteral(" : ") + QStringLiteral("Testing MODEM Link .....");
    } else {
        number = st.RemoteTelNo;
        if (number.trimmed().isEmpty())
            return failDial(app::GetLangText(2144), QString());
        QString name, shown;
        bool found = false;
        if (st.LinkDb) {
            try {
                auto rs = st.LinkDb->openRecordset(QStringLiteral("SELECT * FROM comm_info WHERE kind = 2 and port = ?"),
                                                   {number});
                if (rs->recordCount() > 0) {
                    rs->moveFirst();
                    found = true;
                    name = rs->value(QStringLiteral("address")).toString().trimmed();
                    shown = rs->value(QStringLiteral("port")).toString().trimmed();
                }
            } catch (const db::DbError &) {
                found = false;
            }
        }
        if (!found)
            return failDial(app::GetLangText(2144), QString());
        caption = name + QStringLiteral(" : ") + shown;
        number = number.trimmed();
    }
    // Only what a dial string may hold reaches the modem.
    if (!IsDialableNumber(number))
        return failDial(QStringLiteral("The telephone number \"%1\" cannot be dialled: it may hold only digits, *, #, "
                                       "commas, W and P.")
                            .arg(number),
                        QStringLiteral("Failed Link"));

    app::ShowDispMsg(caption, app::GetLangText(9207) + QStringLiteral("...."));
    if (app::DispMsgWindow *form = app::DispMsgForm())
        form->setCancelVisible(true);
    dialText_.clear();
    writeModemCommand(QStringLiteral("ATDT") + number);

    tmrModem.setInterval(kModemDialMs);
    tmrModem.start();
    modemResponse_.clear();
    modemDialDone_ = false;
    st.CancelRequest = false;
    st.LinkState = 1;
    waitUntil([this, &st] {
        if (!modemDialDone_ && carrierUp())
            stopModemWait(1);
        return modemDialDone_ || st.CancelRequest;
    });
    if (st.CancelRequest && !(modemDialDone_ && st.LinkState == 1)) {
        tmrModem.stop();
        return failDial(QStringLiteral("Canceled connection to remote MODEM."), QStringLiteral("Canceled Link"));
    }
    tmrModem.stop();
    receiveEvents_ = false;
    if (st.LinkState == 1 && !lost_) {
        app::ShowDispMsg(caption, QStringLiteral("Connected to remote MODEM !!!"));
        context_.clock().sleep(kConnectedShowMs);
        app::HideDispMsg();
        return true;
    }
    return failDial(QStringLiteral("Failed connection to remote MODEM."), QStringLiteral("Failed Link"));
}

} // namespace dravin::link
