// The LAN link: a TCP connection to the exchange's address (IpAddress) on
// port 5000, or on port 5200 when the user takes the exchange over from
// another PC.  Every message is written as its 80 raw bytes; the exchange's
// 80-byte frames arrive in chunks of any size and are gathered here, checked
// against the pending request, acknowledged (every 24th data frame and the
// last one) and, at the last frame, stored into the current program
// database.
#pragma once

#include "link/transport.h"

#include <QByteArray>
#include <QObject>
#include <array>

class QTcpSocket;

namespace dravin::link {

class LinkContext;

class LanLink : public QObject, public LinkTransport {
    Q_OBJECT
public:
    explicit LanLink(LinkContext &context);
    ~LanLink() override;

    bool OpenLink() override;
    void CloseLink() override;
    bool IsConnected() const override;
    bool TxMsgToSystem(const LinkMessage &message, int length) override;
    void SendRequest(const LinkMessage &message, bool logoutOnly) override;

    QTcpSocket &cltSocket() { return *socket_; }
    // The port the socket is connected to (0 when it is not).
    quint16 connectedPort() const;

    // Bytes of an incomplete frame kept for the next arrival.
    int pendingBytes() const { return LanRxBuffer.size(); }
    // The most the socket buffers before reading pauses: with the partial
    // frame kept here, the receive buffer never holds more than this plus 79
    // bytes.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // Acknowledgements sent since the link was opened (tests and the
    // benchmark read them).
    int acknowledgementsSent() const { return acks_; }

private slots:
    void cltSocket_Connect();
    void cltSocket_DataArrival();
    void cltSocket_Close();

private:
    // Handles one complete frame; false when the rest of the batch is dropped.
    bool handleFrame(const uint8_t *frame);
    void sendAcknowledgement();
    bool writeMessage(const LinkMessage &message);
    bool closedDuringWait() const;

    LinkContext &context_;
    QTcpSocket *socket_;
    QByteArray LanRxBuffer;
    std::array<uint8_t, 4> noticeAddress_{};
    bool inArrival_ = false;
    // The tool itself closes the connection: no lost-link report.
    bool closingByTool_ = false;
    // The blocking pause of an arrival is taken once per batch of frames
    // (the frames up to an acknowledgement, or a control answer).
    bool batchPaused_ = false;
    // The store of the pending request's reply has been read ahead.
    bool storePrepared_ = true;
    int acks_ = 0;
};

} // namespace dravin::link
