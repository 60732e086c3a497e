// The direct serial cable (LinkKind 0) and the modem line (LinkKind 1) on
// one serial port.  Every message travels in a serial frame (serialframe.h)
// behind the ENQ/ACK handshake; the waits are polls of the port inside the
// link's wait loop, ended by the reply timer (2 s a step), so they run on
// the link's clock.  Every byte put on or taken from the port goes to the
// link log (commlog.h).
//
// The modem line begins with a dial (DialRemoteModem): Hayes commands to
// the local modem, then the number, then the wait for the carrier.  A port
// that reports the carrier-detect line is watched on that line; a port that
// cannot (a pseudo-terminal, some adapters) takes the modem's CONNECT as the
// carrier coming up and the port's hang-up as the carrier going down.
#pragma once

#include "link/commlog.h"
#include "link/transport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QSerialPort;

namespace dravin::link {

class LinkContext;

// How many times a handshake step or a frame is tried, and how many frames
// in a row may fail before a reply is given up.
inline constexpr int kSerialTries = 15;
// Bytes the port buffers before reading pauses.
inline constexpr qint64 kSerialReadBufferBytes = 64 * 1024;

// The device of the serial port: the setting COMMSETUP\COMPORTNAME when it
// is set, otherwise the ComPort-th port of the machine (QSerialPortInfo),
// otherwise ttyS of ComPort - 1.
QString SerialPortName();
// "19200,n,8,1": the speed of the link and no parity, 8 data bits, 1 stop.
QString SerialSettingsText(int baudRate);

// True when `number` holds only what a dial string may hold: digits, '*',
// '#', ',', 'W' and 'P' (a comma pauses, W waits for the dial tone, P
// dials by pulses).  An empty number is not one.
bool IsDialableNumber(const QString &number);

class SerialLink : public QObject, public LinkTransport {
    Q_OBJECT
public:
    explicit SerialLink(LinkContext &context);
    ~SerialLink() override;

    bool OpenLink() override;
    void CloseLink() override;
    bool IsConnected() const override;
    bool TxMsgToSystem(const LinkMessage &message, int length) override;
    bool RxMsgFromSystem(QByteArray &buffer, int frameLength) override;
    void SendRequest(const LinkMessage &message, bool logoutOnly) override;
    void ReadLoginReply() override;
    void OpenCommLog() override;
    void CloseCommLog() override;
    bool DialRemoteModem() override { return DialRemoteModem(false, QString()); }

    // The dial of the modem line.  In test mode the typed number is dialled
    // and the phone book is not consulted.
    bool DialRemoteModem(bool testMode, const QString &typedNumber);

    // Sends a message of any length in one frame; true when acknowledged.
    bool TxBytesToSystem(const QByteArray &message);
    // The steps of the handshake.
    bool SendEnq();
    bool SendFrameWaitAck(const QByteArray &frame);
    bool WaitEnqSendAck() override;
    // Reads a reply of numbered frames of `msgId` (254: the log-in reply,
    // which also decides the protocol variant); the outcome is LinkState.
    void RxMmcDataBySio(int16_t msgId);

    QSerialPort &sioSocket() { return *port_; }
    CommLog &commLog() { return log_; }
    // The port hung up (carrier lost, device gone) since it was opened.
    bool linkLost() const { return lost_; }
    // Acknowledgement messages sent since the port was opened.
    int acknowledgementsSent() const { return acks_; }
    // Bytes that came from the port since it was opened, read or dropped.
    qint64 bytesReceived() const { return bytesIn_; }
    // The modem's answers collected during the current modem wait.
    QString modemResponse() const { return modemResponse_; }

private:
    bool openPort();
    void closePort();
    void writeBytes(const QByteArray &bytes, bool logged);
    void writeModemCommand(const QString &command);
    // Lets events run until `done` holds, the reply timer ends the wait or
    // the port hangs up.
    void waitUntil(const std::function<bool()> &done);
    void letEventsRun();
    // Reads one byte and logs it; -1 when none is there.
    int readOneByte();
    // Waits on the running reply timer for ACK or NAK: the byte, or -1.
    int awaitAckOrNak();
    void sendAcknowledgement(const LinkMessage &ack);
    void onReadyRead();
    void onPortError(int error);
    bool carrierUp();
    bool failDial(const QString &text, const QString &title);
    void stopModemWait(int linkState);

    LinkContext &context_;
    QSerialPort *port_;
    CommLog log_;
    bool lost_ = false;
    int acks_ = 0;
    qint64 bytesIn_ = 0;

    // Modem waits: receive events deliver the modem's answers.
    bool receiveEvents_ = false;
    bool modemDialDone_ = false;
    bool carrierLine_ = false;   // the port reports the carrier-detect line
    bool carrierAtStart_ = false;
    QString modemResponse_;
    QByteArray dialText_;
};

} // namespace dravin::link
