// The exchange's serial maintenance port, for tests and for running the
// tool without an exchange: a pseudo-terminal whose slave path the tool
// opens as its serial port.  The program store and the system record are
// those of an ExchangeSimulator.
//
// Serial protocol, as the exchange speaks it:
// - every message travels in a frame: STX, the length (two bytes, high
//   first), the message, BCC (XOR of the length bytes and the message), ETX;
// - before a frame its sender writes ENQ and waits for ACK; after the frame
//   the receiver answers ACK, or NAK for a bad frame, and a refused frame is
//   offered again with a new ENQ;
// - a request is answered with numbered 80-byte frames; after every 24th
//   frame and after the last the exchange waits for the tool's
//   acknowledgement message before it goes on;
// - newer variant: the log-in reply has sequence 1 and control 0xEF, a
//   reply's last frame control 0xEF; older variant: the log-in reply has
//   sequence 0 and control 0x01, a reply's last frame sequence 0.
//
// Program-file messages (first byte 0xFA) go to the program-file service
// when one is set (setProgramFileService); its answers go back as frames of
// their own, one after the other, each behind the same handshake.
//
// With the modem in front (setModem), the port first talks to a Hayes
// modem: command lines ended by CR answered "OK"; ATDT dials and, as set,
// answers CONNECT (the line then carries the protocol above), BUSY or
// nothing.  hangUp() drops the carrier: NO CARRIER, then the line closes.
#pragma once

#include "exchange-sim/exchangesimulator.h"
#include "exchange-sim/uploadassembly.h"
#include "exchange-sim/programfileservice.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>

class QSocketNotifier;

namespace dravin::sim {

class SerialExchange : public QObject {
    Q_OBJECT
public:
    enum class Variant { Newer, Older };
    enum class ModemAnswer {
        Connect,       // ATDT gets CONNECT
        Busy,          // ATDT gets BUSY
        NoAnswer,      // ATDT gets nothing
        BusyAtCheck,   // every command gets BUSY
        ErrorAtCheck,  // every command gets ERROR
        Silent,        // no modem on the port: nothing answers
    };

    explicit SerialExchange(ExchangeSimulator &exchange, QObject *parent = nullptr);
    ~SerialExchange() override;

    // Makes the pseudo-terminal; false and an error text when it cannot.
    bool open(QString *error = nullptr);
    // The path the tool opens as its serial port.
    QString portPath() const { return path_; }
    bool isOpen() const { return master_ >= 0; }
    // Closes the line: the tool's port sees a hang-up.  With the modem, NO
    // CARRIER goes out first.
    void hangUp();

    void setVariant(Variant variant) { variant_ = variant; }
    void setModem(bool on) { modem_ = on; dataMode_ = !on; }
    void setModemAnswer(ModemAnswer answer) { modemAnswer_ = answer; }
    // The service that answers program-file messages; nullptr: none (they
    // are then read as any other message).
    void setProgramFileService(ProgramFileService *service) { files_ = service; }
    bool connected() const { return dataMode_; }
    // Faults: ENQ never answered; the next `count` frames of the tool
    // answered NAK; reply frame `frame` (1-based) sent once with byte
    // `index` of the frame changed; the carrier dropped once `frames` reply
    // frames are out.
    void setIgnoreEnq(bool on) { ignoreEnq_ = on; }
    void setNakFrames(int count) { nakFrames_ = count; }
    void setCorruptReplyFrame(int frame, int index) { corruptFrame_ = frame; corruptIndex_ = index; }
    void setHangUpAfterFrames(int frames) { hangUpAfter_ = frames; }
    // Reply frame `sequence` (1-based) is never sent: the reply skips it.
    void setSkipReplyFrame(int sequence) { skipFrame_ = sequence; }
    // Before reply frame `frame` (1-based), `message` goes out in a frame of
    // its own (a frame of another message, a notice); the reply's own
    // frames keep their numbers.
    void setExtraReplyFrame(int frame, const QByteArray &message) { extraFrame_ = frame; extraMessage_ = message; }
    // Reply frame `frame` carries `bytes` more than a message holds, its
    // length field counting them, every time it is offered.
    void setOverLongReplyFrame(int frame, int bytes) { overLongFrame_ = frame; overLongBytes_ = bytes; }
    // In place of reply frame `frame`, `bytes` bytes that make no frame go
    // out (ENQ and STX among them), and the reply ends there.
    void setGarbageInPlaceOfReplyFrame(int frame, int bytes) { garbageFrame_ = frame; garbageBytes_ = bytes; }
    // Once: in place of reply frame `frame` (1-based) of a request (the
    // log-in reply counts as frame 1), or of the answer to the upload frame
    // with sequence `frame`, the notice that another PC holds the exchange
    // goes out (id 254, control 0xEA, byte 2 as given, bytes 8-11 that PC's
    // address), and the reply ends there; the upload frame is not taken in.
    void setOtherPcNotice(int frame, quint8 byte2 = 0xF0) { otherPcFrame_ = frame; otherPcByte2_ = byte2; }
    // The notice as setOtherPcNotice sends it.
    QByteArray otherPcNotice() const;

    // What came from the tool.
    QList<QByteArray> messages() const { return messages_; }
    QStringList modemCommands() const { return modemCommands_; }
    int naksReceived() const { return naksReceived_; }
    // Reply frames the tool never acknowledged: its next ENQ came where
    // its ACK to the frame was due.
    int missedFrameAcks() const { return missedFrameAcks_; }
    // Acknowledgement messages of replies received.
    int acknowledgements() const { return acknowledgements_; }
    bool loggedIn() const { return loggedIn_; }

signals:
    void enqReceived();
    void messageReceived(const QByteArray &message);
    void frameSent(int sequence);
    void modemCommandReceived(const QString &command);

private:
    enum class Phase { Idle, Receiving, AwaitEnqAck, AwaitFrameAck };
    struct Outgoing {
        QByteArray message;
        bool awaitAckAfter = false;   // the tool's acknowledgement follows
        int enqsBefore = 1;           // ENQ handshakes before the frame
    };

    void onReadable();
    void onWritable();
    void take(uint8_t b);
    void takeModem(uint8_t b);
    void modemLine(const QString &line);
    void frameByte(uint8_t b);
    void handleMessage(const QByteArray &m);
    void reply(int msgId);
    void takeUploadFrame(const QByteArray &m);
    void sendNext();
    void write(const QByteArray &bytes);
    QByteArray frameOf(const QByteArray &message) const;

    ExchangeSimulator &exchange_;
    ProgramFileService *files_ = nullptr;
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
    QByteArray out_;

    Variant variant_ = Variant::Newer;
    bool modem_ = false;
    bool dataMode_ = true;
    ModemAnswer modemAnswer_ = ModemAnswer::Connect;
    QByteArray modemLine_;

    Phase phase_ = Phase::Idle;
    QByteArray frame_;            // a frame being received
    std::deque<Outgoing> queue_;  // messages to send
    int tries_ = 0;
    bool toolAckDue_ = false;   // the tool's acknowledgement message is awaited
    UploadAssembly upload_;     // the table being uploaded
    int uploadId_ = -1;
    QByteArray lastUploadFrame_;
    bool loggedIn_ = false;
    int framesOut_ = 0;

    bool ignoreEnq_ = false;
    int nakFrames_ = 0;
    int corruptFrame_ = 0;
    int corruptIndex_ = 0;
    int hangUpAfter_ = 0;
    int skipFrame_ = 0;
    int extraFrame_ = 0;
    QByteArray extraMessage_;
    int overLongFrame_ = 0;
    int overLongBytes_ = 0;
    int garbageFrame_ = 0;
    int garbageBytes_ = 0;
    int otherPcFrame_ = 0;
    quint8 otherPcByte2_ = 0xF0;
    QByteArray garbage_;   // goes out when the reply's frames before it are out
    int missedFrameAcks_ = 0;

    QList<QByteArray> messages_;
    QStringList modemCommands_;
    int naksReceived_ = 0;
    int acknowledgements_ = 0;
};

} // namespace dravin::sim
