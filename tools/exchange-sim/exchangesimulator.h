// The maintenance side of an exchange on a LAN link, for tests and for
// running the tool without an exchange.  It listens on 127.0.0.1 only, on
// the normal port and on the take-over port, and answers the tool's 80-byte
// link messages:
//
// - the log-in (id 254, command 1) with the system information record, its
//   byte 0 the model code; a log-in while another PC holds the exchange gets
//   control 0xEA, unless it comes through the take-over port;
// - a request with the message's records in numbered frames (control 0xFF,
//   the last 0xEF), sent in batches of 24: the next batch goes out when the
//   tool has acknowledged the previous one (control 0xE1); an id the store
//   does not hold gets control 0xE0;
// - every upload frame with an acknowledgement, and the uploaded records
//   replace the message's records at the last frame;
// - a connection to the normal port while another PC holds the exchange gets
//   the another-PC notice (id 254, control 0xEA, bytes 8-11 that PC's
//   address); a log-in or log-out through the take-over port logs the holder
//   out with the exchange's log-out notice.
//
// Faults (faults.h) change what goes out; a transcript file records every
// message both ways, one line each, beginning with the message's bytes in hex.
#pragma once

#include "exchange-sim/faults.h"
#include "exchange-sim/programstore.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace dravin::sim {

class ExchangeSimulator : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 5000;
    static constexpr quint16 kDefaultTakeoverPort = 5200;
    static constexpr quint8 kDefaultModelCode = 192;
    static constexpr int kFramesPerAck = 24;

    struct Ports {
        quint16 listen = 0;
        quint16 takeover = 0;
    };
    // One message as it crossed the link, with the connection (numbered from
    // 1 in the order they were accepted) and the local port it came through.
    struct Traffic {
        int connection = 0;
        quint16 port = 0;
        QByteArray message;
    };

    explicit ExchangeSimulator(QObject *parent = nullptr);
    ~ExchangeSimulator() override;

    // Listens on 127.0.0.1; a port of 0 takes a free one.  Returns the bound
    // ports, or nullopt (see errorString) when either cannot be bound.
    std::optional<Ports> start(quint16 listenPort = kDefaultPort, quint16 takeoverPort = kDefaultTakeoverPort);
    // Closes the listeners and every connection.
    void stop();
    bool isRunning() const;
    Ports ports() const { return ports_; }
    QString errorString() const { return error_; }

    // The model code sent in byte 8 of the log-in reply.
    void setModelCode(quint8 code) { modelCode_ = code; }
    quint8 modelCode() const { return modelCode_; }
    // The system information record (1-72 bytes); byte 0 goes out as the
    // model code.
    void setSystemRecord(const QByteArray &record);
    // The record as the log-in reply carries it.
    QByteArray systemRecord() const;

    // Replaces the store (and the system record when the fixture has one).
    bool loadFixture(const QString &path, QString *error = nullptr);
    void setStore(int msgId, const QList<QByteArray> &records) { store_.set(msgId, records); }
    void removeStore(int msgId) { store_.remove(msgId); }
    bool hasStore(int msgId) const { return store_.has(msgId); }
    QList<QByteArray> store(int msgId) const { return store_.records(msgId); }
    const ProgramStore &programStore() const { return store_; }

    void setFaults(const QList<Fault> &faults) { faults_ = faults; }
    void addFault(const Fault &fault) { faults_.append(fault); }
    // The rules not used up yet.
    QList<Fault> faults() const { return faults_; }

    // Starts a new transcript file (truncated); an empty path ends it.
    bool setTranscriptPath(const QString &path);
    QString transcriptPath() const { return transcript_.fileName(); }

    // Seed of the random chunk sizes and garbage bytes.
    void setRandomSeed(quint32 seed) { random_.seed(seed); }

    // Pretends that a PC at this IPv4 address holds the exchange, until a
    // take-over; nullopt clears it.
    void setOtherPc(const std::optional<QHostAddress> &address) { otherPc_ = address; }
    // Sends the exchange's log-out notice to every logged-in connection.
    void sendLogoutNotice();

    // The connection that is logged in, or 0.
    int loggedInConnection() const;
    int openConnections() const { return int(connections_.size()); }
    QList<Traffic> received() const { return received_; }
    QList<Traffic> sent() const { return sent_; }
    void clearTraffic();

signals:
    void connectionOpened(int connection, quint16 localPort);
    void connectionClosed(int connection);
    void messageReceived(int connection, const QByteArray &message);
    // A message once its last byte has been written.
    void messageSent(int connection, const QByteArray &message);
    void loggedIn(int connection);
    void loggedOut(int connection);
    void uploadStored(int msgId, int phase, int records);

private:
    struct Connection;
    struct ActiveFault {
        Fault fault;
        bool used = false;
    };
    struct Answer {   // where a control answer in place of a frame goes
        int msgId = 0;
        quint8 byte2 = 0xFF;
        int sequence = 1;
    };

    void onNewConnection(QTcpServer *server);
    void onReadyRead(int id);
    void onDisconnected(int id);
    Connection *connection(int id) const;

    void handleMessage(Connection &c, const QByteArray &m);
    void handleLogin(Connection &c);
    void handleLogout(Connection &c);
    void handleRequest(Connection &c, const QByteArray &m);
    void handleAck(Connection &c, const QByteArray &m);
    void handleUploadFrame(Connection &c, const QByteArray &m);

    bool holdsExchange(const Connection &c) const;   // another PC holds it
    QByteArray holderAddress(const Connection &c) const;
    void takeOver(Connection &c);
    void logOut(Connection &c, const QString &why);

    QList<ActiveFault> takeFaults(int msgId);
    void sendNextBatch(Connection &c);
    // Queues frame n of a transaction with the faults that hit it; false when
    // the transaction ends with it (silence, close, a control answer, log-out).
    bool queueFrame(Connection &c, QByteArray frame, int n, QList<ActiveFault> &faults, const Answer &answer,
                    const QString &what);
    void queueWrite(Connection &c, const QByteArray &frame, const QString &what, int splitDelayMs = -1);
    void queueControl(Connection &c, const Answer &answer, quint8 control, const QString &what);
    void pump(Connection &c);

    QString tag(const Connection &c, bool toTool) const;
    void note(const Connection &c, const QString &text);
    void writeTranscript(const QString &line);

    QTcpServer *listener_ = nullptr;
    QTcpServer *takeoverListener_ = nullptr;
    Ports ports_;
    QString error_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    int nextConnection_ = 1;

    quint8 modelCode_ = kDefaultModelCode;
    QByteArray systemRecord_;
    ProgramStore store_;
    QList<Fault> faults_;
    std::optional<QHostAddress> otherPc_;
    QRandomGenerator random_{1};
    QFile transcript_;
    QList<Traffic> received_;
    QList<Traffic> sent_;
};

} // namespace dravin::sim
