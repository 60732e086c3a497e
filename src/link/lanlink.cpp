#include "link/lanlink.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/request.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/storetable.h"

#include <QTcpSocket>

namespace dravin::link {

namespace {

// Blocking pauses of the LAN link.
constexpr int kPauseBeforeConnectMs = 500;
constexpr int kPauseAfterTakeoverMs = 3000;
constexpr int kPauseAtArrivalMs = 10;
// An acknowledgement after every this many data frames (and the last).
// Most bytes taken from the socket at one time.
constexpr qint64 kReadChunk = 16 * 1024;

} // namespace

LanLink::LanLink(LinkContext &context) : context_(context), socket_(new QTcpSocket(this))
{
    socket_->setReadBufferSize(kReadBufferBytes);
    connect(socket_, &QTcpSocket::connected, this, &LanLink::cltSocket_Connect);
    connect(socket_, &QTcpSocket::readyRead, this, &LanLink::cltSocket_DataArrival);
    connect(socket_, &QTcpSocket::disconnected, this, &LanLink::cltSocket_Close);
}

LanLink::~LanLink()
{
    closingByTool_ = true;
    socket_->abort();
}

namespace {

// Marks the closes the tool makes itself for the time of one call.
class ToolClose {
public:
    explicit ToolClose(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~ToolClose() { flag_ = was_; }

private:
    bool &flag_;
    bool was_;
};

} // namespace

bool LanLink::IsConnected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

quint16 LanLink::connectedPort() const { return IsConnected() ? socket_->peerPort() : 0; }

bool LanLink::closedDuringWait() const { return socket_->state() == QAbstractSocket::UnconnectedState; }

bool LanLink::writeMessage(const LinkMessage &message)
{
    if (!IsConnected())
        return false;
    const QByteArray bytes = ToBytes(message);
    if (socket_->write(bytes) != bytes.size())
        return false;
    socket_->flush();
    // What the exchange writes next is a new batch.
    batchPaused_ = false;
    context_.clock().linkActivity();
    return true;
}

bool LanLink::OpenLink()
{
    ToolClose closing(closingByTool_);
    app::State &st = app::state();
    st.LinkState = 1;
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    LanRxBuffer.clear();
    acks_ = 0;
    if (st.IpAddress.trimmed().isEmpty()) {
        app::HideDispMsg();
        dialogs::MsgBox(app::GetLangText(2150), dialogs::Icon::Warning, dialogs::Buttons::Ok, app::GetLangText(2024));
        return false;
    }

    quint16 port = context_.lanPorts.normal;
    for (;;) {
        context_.clock().sleep(kPauseBeforeConnectMs);
        context_.clock().linkActivity();
        socket_->connectToHost(st.IpAddress.trimmed(), port);
        context_.tmrMsgWait().start();
        st.ReplyDone = false;
        context_.WaitForReply();
        if (st.LinkState == 0) {
            socket_->abort();
            app::HideDispMsg();
            dialogs::MsgBox(app::GetLangText(2227) + QLatin1Char('\n') + app::GetLangText(9191),
                            dialogs::Icon::Warning, dialogs::Buttons::Ok, app::GetLangText(2228));
            return false;
        }
        if (port == context_.lanPorts.takeover) {
            // The other PC's session is ended; the log-in follows on this
            // connection.
            RequestMmcData(MsgSystem, CmdLogout, QString());
            context_.clock().sleep(kPauseAfterTakeoverMs);
            return true;
        }

        // The exchange has three seconds to say that another PC holds it.
        st.ReplyDone = false;
        st.LinkState = 1;
        context_.tmrLAN().start();
        context_.WaitForReply();
        context_.tmrLAN().stop();
        if (st.LinkState != 7)
            return true;

        const QString question = QStringLiteral("Another user is using Vardon Manager.(%1.%2.%3.%4)\nDo you want to continue?")
                                     .arg(noticeAddress_[0])
                                     .arg(noticeAddress_[1])
                                     .arg(noticeAddress_[2])
                                     .arg(noticeAddress_[3]);
        if (dialogs::MsgBox(question, dialogs::Icon::Question, dialogs::Buttons::YesNo) != dialogs::Answer::Yes) {
            app::HideDispMsg();
            return false;
        }
        socket_->abort();
        LanRxBuffer.clear();
        port = context_.lanPorts.takeover;
    }
}

void LanLink::CloseLink()
{
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        return;
    ToolClose closing(closingByTool_);
    // What was written (a log-out) still goes out before the connection ends.
    socket_->flush();
    socket_->disconnectFromHost();
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    LanRxBuffer.clear();
}

bool LanLink::TxMsgToSystem(const LinkMessage &message, int)
{
    app::State &st = app::state();
    const bool logout = message[1] == MsgSystem && (message[2] & 0x0F) == CmdLogout;
    // A second transaction inside a wait would take over the wait's reply.
    if (!logout && context_.TransactionRunning())
        return false;
    if (!writeMessage(message))
        return false;
    if (logout)
        return false;
    context_.tmrMsgWait().setInterval(kReplyWaitLanMs);
    context_.tmrMsgWait().start();
    st.ReplyDone = false;
    context_.WaitForReply([this] { return closedDuringWait(); });
    if (!st.ReplyDone)
        st.LinkState = 5;
    context_.tmrMsgWait().stop();
    return true;
}

void LanLink::SendRequest(const LinkMessage &message, bool logoutOnly)
{
    app::State &st = app::state();
    if (!writeMessage(message)) {
        st.LinkState = 5;
        return;
    }
    if (logoutOnly) {
        context_.clock().letEventsRun();
        return;
    }
    storePrepared_ = false;
    context_.tmrMsgWait().start();
    st.ReplyDone = false;
    st.LinkState = 1;
    context_.WaitForReply([this] { return closedDuringWait(); });
    if (!st.ReplyDone)
        st.LinkState = 5;
    context_.tmrMsgWait().stop();
}

void LanLink::cltSocket_Connect()
{
    context_.clock().linkActivity();
    // Small messages that wait for each other: an acknowledgement followed
    // at once by the next request must not be held back for the peer's
    // delayed acknowledgement.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    context_.tmrMsgWait().stop();
    app::State &st = app::state();
    st.LinkState = 1;
    st.ReplyDone = true;
}

void LanLink::sendAcknowledgement()
{
    LinkMessage ack;
    MakeRequestHeader(ack, app::state().RequestedMsgId, 1, 0, CtlAck);
    if (writeMessage(ack))
        ++acks_;
}

void LanLink::cltSocket_DataArrival()
{
    // A message box shown from a handler below runs its own event loop; what
    // arrives meanwhile is read by the outer call when it is done.
    if (inArrival_)
        return;
    inArrival_ = true;
    app::State &st = app::state();
    while (socket_->bytesAvailable() > 0) {
        context_.clock().linkActivity();
        // The reply timer starts again at every arrival.  The pause that lets
        // the rest of a batch come is taken once per batch: an exchange that
        // writes its batch in several pieces costs no more than one that
        // writes it at once.
        context_.tmrMsgWait().stop();
        if (!batchPaused_) {
            batchPaused_ = true;
            context_.clock().beginPause();
            context_.runPauseWork();
            if (!storePrepared_) {
                // What the store of this reply will look up is read while
                // the pause lasts anyway.
                storePrepared_ = true;
                transfer::PrepareStore(st.RequestedMsgId);
            }
            context_.clock().sleep(kPauseAtArrivalMs);
        }
        context_.tmrMsgWait().start();
        context_.tmrLAN().stop();

        // A new transaction starts with an empty buffer.
        if (!st.LanRxPending)
            LanRxBuffer.clear();
        LanRxBuffer += socket_->read(kReadChunk);

        const qsizetype whole = LanRxBuffer.size() / kMessageSize * kMessageSize;
        bool dropRest = false;
        for (qsizetype at = 0; at < whole && !dropRest; at += kMessageSize)
            dropRest = !handleFrame(reinterpret_cast<const uint8_t *>(LanRxBuffer.constData() + at));
        if (dropRest)
            LanRxBuffer.clear();
        else
            LanRxBuffer.remove(0, whole);
        st.LanRxPending = !LanRxBuffer.isEmpty();
        // The transaction has its outcome: the reply timer must not turn it
        // into a time-out before the waiting code reads it.
        if (st.ReplyDone)
            context_.tmrMsgWait().stop();
        if (!IsConnected())
            break;
    }
    inArrival_ = false;
}

void LanLink::cltSocket_Close()
{
    if (closingByTool_)
        return;
    LanRxBuffer.clear();
    app::state().LanRxPending = false;
    // A wait in progress sees the closed socket itself, ends with LinkState 5
    // and its caller reports the lost link.
    if (context_.TransactionRunning() || !app::state().OnLine)
        return;
    app::HideDispMsg();
    dialogs::MsgBox(app::GetLangText(2227) + QLatin1Char('\n') + app::GetLangText(9191), dialogs::Icon::Warning,
                    dialogs::Buttons::Ok, app::GetLangText(2228));
    LinkLost();
}

bool LanLink::handleFrame(const uint8_t *frame)
{
    app::State &st = app::state();
    const LinkMessageHeader h = LinkMessageHeader::of(frame);

    if (h.msgId == MsgSystem) {
        const uint8_t command = frame[2] & 0x0F;
        // The another-PC notice, whatever its command nibble, ends whatever
        // waits: the connect's wait, a log-in, a request or an upload frame.
        // Nothing of a reply it interrupts is stored.
        if (IsAnotherPcNotice(frame)) {
            st.LinkState = 7;
            for (int i = 0; i < 4; ++i)
                noticeAddress_[i] = frame[kHeaderSize + i];
            st.ReplyDone = true;
            return false;
        }
        // The exchange's log-out notice ends whatever waits, as a failure
        // (LinkState 3); the log-in reply ends the log-in.  The rest of the
        // batch is dropped.
        if (command == CmdLogout || (command == CmdLogin && context_.loginPending)) {
            RxSystemMsg(frame);
            st.ReplyDone = true;
            return false;
        }
        // Any other system frame belongs to nothing that waits: it is
        // skipped, and the frames behind it are read as usual.
        return true;
    }

    // Only the next frame of the pending request counts.  A sequence above
    // 32767 or a data length the frame cannot hold is outside the format:
    // the frame is not read.
    if (h.sequence > 32767 || h.sequence != st.RxFrameCount + 1 || !IsSameMsgId(h.msgId, h.command, st.RequestedMsgId))
        return true;
    switch (h.control) {
    case CtlNoData: st.LinkState = 4; st.ReplyDone = true; return true;
    case CtlAck: st.LinkState = 1; st.ReplyDone = true; return true;
    case CtlRefused: st.LinkState = 2; st.ReplyDone = true; return true;
    case CtlBusy: st.LinkState = 6; st.ReplyDone = true; return true;
    default: break;
    }
    if (h.dataLength > kMaxDataLength)
        return true;

    if (h.dataLength > 0) {
        if (st.RxDataLength == 0)
            st.RxData.clear();
        st.RxData.append(reinterpret_cast<const char *>(frame + kHeaderSize), h.dataLength);
        st.RxDataLength += h.dataLength;
    }
    ++st.RxFrameCount;

    if (h.control == CtlLast) {
        sendAcknowledgement();
        SetLinkProgress(LinkProgressMax());
        st.LinkState = 1;
        // Stored under the id that was asked for, while it is still asked for.
        if (st.RxDataLength > 0
            && transfer::StoreRxMmcData(st.RequestedMsgId, st.RxDataLength) == transfer::StoreOutcome::Failed)
            st.LinkState = 0;
        st.ReplyDone = true;
        return true;
    }
    if (st.RxFrameCount % kAckEvery == 0)
        sendAcknowledgement();
    AdvanceLinkProgress(0.1);
    return true;
}

} // namespace dravin::link
