// The link log CommLog.log: every byte the serial handshake and framing put
// on or took from the port, as hexadecimal text, one block per write or
// read.  It is made afresh each time the tool goes on line over a serial or
// modem link and closed by the log-out; the LAN link has none.
//
// The exchange's pass code and the tenants' pass codes never reach the file:
// the log-in reply's pass code and the data bytes of the pass-code tables
// (201 and 801) are written as '*'.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

namespace dravin::link {

// What the second header line names.
struct CommLogLink {
    uint8_t linkKind = 0;       // 0 direct serial, 1 modem
    QString kindText;           // the language text of the link kind
    int comPort = 1;
    int baudRate = 19200;
    QString remoteTelNo;
};

// The five header lines, CR LF ended.
QByteArray CommLogHeader(const CommLogLink &link, const QDate &date);
// One block: "S : " (direction 0) or "R : " (any other), the bytes in
// upper-case hex each followed by a blank, 32 to a line, the next lines
// indented by four blanks.  Empty for no bytes.
QByteArray CommLogBlock(uint8_t direction, const QByteArray &bytes);

// True when the records of `msgId` hold pass codes (tables 201 and 801),
// authorisation codes (707) or codes and PINs (716).
bool IsPassCodeMessage(int16_t msgId);
// A copy of logged bytes with the pass codes of any serial frame they begin
// with replaced by '*' (see the file comment).
// `isPassCodeMessage` stands in for IsPassCodeMessage when given.
QByteArray MaskedBlockForLog(const QByteArray &bytes, const std::function<bool(int16_t)> &isPassCodeMessage = {});

class CommLog {
public:
    ~CommLog();
    // Starts the log at `path` afresh, readable by its owner alone, with the
    // header: it replaces what stood there (a link there is replaced, not
    // the file it leads to).  False, with the system's reason in
    // errorString() and the old log kept, when it cannot be written.
    bool open(const QString &path, const CommLogLink &link, const QDate &date = QDate::currentDate());
    QString errorString() const { return error_; }
    void close();
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    // Appends one block, masked; nothing while the log is closed.
    void write(uint8_t direction, const QByteArray &bytes);

private:
    QFile file_;
    QString error_;
    QHash<int16_t, bool> passCodeMessages_;
};

// Where the tool keeps CommLog.log: the program's folder, or the user's
// data folder when the program's folder is not writable.
QString CommLogPath();

} // namespace dravin::link
