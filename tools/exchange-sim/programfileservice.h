// The exchange's program-file service, for the program-file upload: on the
// LAN its own listener on 127.0.0.1 (port 5003 unless told otherwise), and
// the same service for messages that arrive in serial frames (answerSerial,
// which the serial side of the simulator calls with each framed message).
//
// It keeps a list of stored program files and answers:
// - the list request (type 18) with list frames of at most four entries,
//   the last marked 0xEF;
// - the start message (type 19, block 0) with an acknowledgement; then on
//   the LAN the file's bytes arrive raw, on serial in numbered blocks whose
//   last is marked 0xEF; the last block is acknowledged, followed by
//   write-progress reports and the final one (status 0xEF), and the file is
//   listed from then on;
// - the delete message (type 21) with an acknowledgement (a refusal when no
//   such file is stored).
// Faults replace one reply each: a refusal (control 0xE2), silence, a closed
// connection, a write error code, a reply of an unknown type, or the reply
// split into small chunks.  Two further kinds answer the last block as an
// exchange may: with its write progress alone, or with an acknowledgement
// whose type byte is 0.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace dravin::sim {

class ProgramFileService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 5003;

    struct StoredFile {
        QString name;
        quint32 size = 0;
        QString date;
    };

    // Which reply a fault replaces.
    enum class Reply { List, Start, LastBlock, Progress, Delete };
    enum class FaultKind {
        Refuse,       // control 0xE2 (on Progress: write error code `value`)
        Silence,      // nothing is sent
        Close,        // the connection is closed (serial: the line drops)
        WriteError,   // Progress: the first report carries error code `value`
        UnknownType,  // a reply of type 0x33 goes out first, then the real one
        Split,        // the reply goes out in pieces of `value` bytes, each flushed
        CloseMidData, // LAN: the connection closes after `value` data bytes
        OverClaim,    // List: the last frame's data length claims `value` entries more than it holds
        ProgressOnly, // LastBlock: no acknowledgement; the write progress alone answers the last block
        TypeZero,     // the acknowledgement goes out with type byte 0 (LastBlock: the progress follows it)
    };
    struct Fault {
        Reply reply = Reply::Start;
        FaultKind kind = FaultKind::Refuse;
        int value = 0;
    };

    // A fault from its text form "reply:kind[:value]", replies list, start,
    // lastblock, progress, delete; kinds refuse, silence, close, writeerror,
    // unknowntype, split, closemiddata, overclaim, progressonly, typezero.
    // nullopt when it is not one.
    static std::optional<Fault> parseFault(const QString &text);
    // The names of the replies and of the kinds in the text form.
    static QStringList replyNames();
    static QStringList faultKindNames();

    explicit ProgramFileService(QObject *parent = nullptr);
    ~ProgramFileService() override;

    // Listens on 127.0.0.1; 0 takes a free port.  nullopt when it cannot.
    std::optional<quint16> start(quint16 port = kDefaultPort);
    void stop();
    quint16 port() const;

    void setStorage(quint32 totalSize, const QString &modelName, bool restartFlag);
    void setFiles(const QList<StoredFile> &files) { files_ = files; }
    QList<StoredFile> files() const { return files_; }
    // Write-progress reports before the final one.
    void setProgressSteps(int steps) { progressSteps_ = steps; }
    // A connection on which nothing arrives for `ms` milliseconds is closed,
    // as the exchange drops a silent connection (after 90 s); 0: never.
    void setIdleDropMs(int ms) { idleDropMs_ = ms; }
    void addFault(const Fault &fault) { faults_.append(fault); }
    // How the data of a LAN upload is read, as an exchange that writes to
    // slow storage reads it: at `bytesPerSecond` (0: as fast as it comes);
    // once `pauseAfter` bytes are in, nothing for `pauseMs`; once
    // `stopAfter` bytes are in, nothing more at all, the connection left
    // open (-1: never).  What is not read waits in the system's buffers, as
    // it does at a slow exchange.  The pace moves on only by paceTick.
    struct ReadPace {
        qint64 bytesPerSecond = 0;
        qint64 pauseAfter = -1;
        int pauseMs = 0;
        qint64 stopAfter = -1;
        // The system's receive buffer of the connections (0: its own),
        // kept small so that what is not read stays with the tool.
        int receiveBuffer = 16 * 1024;
    };
    // Applies to the connections made from now on.
    void setReadPace(const ReadPace &pace);
    // Moves the pace on by `ms` milliseconds: each paced upload reads what
    // its pace allows in that time (a test calls it on its own clock).
    void paceTick(int ms);
    // Runs `action` once, during the next upload: as soon as `bytes` of its
    // data have arrived (0: when its start message arrives), before the
    // service answers what arrived.
    void whenUploadReaches(quint32 bytes, std::function<void()> action)
    {
        uploadHookBytes_ = bytes;
        uploadHook_ = std::move(action);
    }

    // The answers to one message that came in a serial frame (the data
    // blocks included), in order.  `dropLine` tells whether a Close fault
    // hit them: the serial line then drops once they are out.
    QList<QByteArray> answerSerial(const QByteArray &message, bool *dropLine = nullptr);

    // What arrived: every message (start, list, delete, serial blocks) and,
    // per LAN upload, the file's bytes.
    QList<QByteArray> messages() const { return messages_; }
    QByteArray lastUpload() const { return lastUpload_; }
    // The data of the upload under way (or of the last one) as far as it
    // arrived, on either link.
    QByteArray uploadReceived() const { return uploadData_; }
    // The number of data bytes of the upload under way (or of the last one)
    // that arrived.
    qint64 uploadCount() const { return uploadCount_; }
    // Keeps the data that arrives (the default), or only counts it, for
    // uploads larger than the memory to spare.
    void setKeepData(bool keep) { keepData_ = keep; }
    int connections() const { return connectionCount_; }
    // Connections open now (the tool has not closed them, as far as the
    // service has heard).
    int openConnections() const { return int(connections_.size()); }

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection &c);
    QList<QByteArray> answerMessage(const QByteArray &message, bool serial, std::optional<Fault> *fault);
    QList<QByteArray> finishUpload(std::optional<Fault> *fault);
    std::optional<Fault> takeFault(Reply reply);
    QList<QByteArray> listFrames() const;
    void send(Connection &c, const QList<QByteArray> &replies, const std::optional<Fault> &fault);
    void uploadReached(qint64 bytes);
    void applyReceiveBuffer();
    bool paced() const { return pace_.bytesPerSecond > 0 || pace_.stopAfter >= 0; }
    // Reads from the connection's socket: all there is, or in the data of a
    // paced upload no more than the pace allows.
    void pull(Connection &c);
    // Answers and takes what the connection's buffer holds.
    void process(Connection &c);

    QTcpServer *server_ = nullptr;
    std::map<int, std::unique_ptr<Connection>> connections_;
    int connectionCount_ = 0;
    quint32 totalSize_ = 4 * 1024 * 1024;
    QString modelName_ = QStringLiteral("ZENTRA500");
    bool restartFlag_ = false;
    QList<StoredFile> files_;
    int progressSteps_ = 2;
    int idleDropMs_ = 0;
    QList<Fault> faults_;
    QList<QByteArray> messages_;
    // The upload in progress.
    QString uploadName_;
    quint32 uploadSize_ = 0;
    QByteArray uploadData_;
    qint64 uploadCount_ = 0;
    bool keepData_ = true;
    QByteArray lastUpload_;
    quint32 uploadHookBytes_ = 0;
    std::function<void()> uploadHook_;
    ReadPace pace_;
    // The pause of the paced upload under way: taken (it comes once per
    // upload) and the milliseconds of it left.
    int pacedUpload_ = 0;   // the connection of the upload under way
    bool pauseTaken_ = false;
    qint64 pauseLeftMs_ = 0;
};

} // namespace dravin::sim
