// What a link kind does for the transactions above it.  The LAN link
// (LanLink) is one; the direct serial cable and the modem implement the same
// interface, so the log-in, the requests and the timers do not care which
// link carries them.
#pragma once

#include "link/linkmessage.h"

#include <QByteArray>

namespace dravin::link {

class LinkTransport {
public:
    virtual ~LinkTransport() = default;

    // Opens the link; true when it is ready for the log-in.  Reports its own
    // failures; state().LinkState tells the caller which one it was.
    virtual bool OpenLink() = 0;
    // Closes the link when it is open.
    virtual void CloseLink() = 0;
    // True while messages can be written.
    virtual bool IsConnected() const = 0;

    // Sends one message and, unless it is a log-out, waits for what the
    // exchange answers; state().LinkState holds the outcome.  False when
    // nothing could be sent (or, on a serial link, the frame was never
    // acknowledged).
    virtual bool TxMsgToSystem(const LinkMessage &message, int length) = 0;
    // Reads one reply frame of `frameLength` bytes after a send (serial
    // links); the LAN link receives through its socket events instead.
    virtual bool RxMsgFromSystem(QByteArray &buffer, int frameLength) { return false; }
    // The receiver's opening on a serial link: waits for the exchange's ENQ
    // and answers ACK; true when done.
    virtual bool WaitEnqSendAck() { return false; }

    // The send and wait of one program request.  A log-out (`logoutOnly`)
    // is written without waiting.  Leaves the outcome in LinkState: 1 done,
    // 5 link lost, 0 no reply, or the exchange's answer.  A serial link
    // sends again while the exchange answers busy, up to 15 sends.
    virtual void SendRequest(const LinkMessage &message, bool logoutOnly) = 0;
    // After the log-in message was sent: reads its reply where the link
    // does not deliver it by itself (serial links).
    virtual void ReadLoginReply() {}

    // The link log of serial and modem links; nothing on the LAN.
    virtual void OpenCommLog() {}
    virtual void CloseCommLog() {}
    // The modem dial before a log-in; true when connected.
    virtual bool DialRemoteModem() { return true; }
};

} // namespace dravin::link
