#include "link/commlog.h"

#include "link/linkmessage.h"
#include "link/linksystem.h"
#include "link/serialframe.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"
#include "transfer/storetable.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dravin::link {

namespace {

constexpr int kBytesPerLine = 32;
const QByteArray kCrLf("\r\n");

} // namespace

QByteArray CommLogHeader(const CommLogLink &link, const QDate &date)
{
    const QByteArray rule = QByteArray(77, '-') + kCrLf;
    QString text;
    if (link.linkKind == 1)
        text = link.kindText + QStringLiteral(" : ") + link.remoteTelNo;
    else
        text = link.kindText + QStringLiteral(" : COM ") + QString::number(link.comPort) + QStringLiteral(" - ")
               + QString::number(link.baudRate) + QStringLiteral(".8.None.1");
    QByteArray out = rule;
    out += "1, Link ==> " + text.toLocal8Bit() + kCrLf;
    out += "2, Date ==> " + date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + kCrLf;
    out += rule;
    out += kCrLf;
    return out;
}

QByteArray CommLogBlock(uint8_t direction, const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    if (bytes.isEmpty())
        return out;
    out.reserve(4 + bytes.size() * 3 + (bytes.size() / kBytesPerLine + 1) * 6);
    out += direction == 0 ? "S : " : "R : ";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % kBytesPerLine == 0)
            out += "    ";
        const auto b = static_cast<uint8_t>(bytes.at(i));
        out += digits[b >> 4];
        out += digits[b & 0x0F];
        out += ' ';
        if ((i + 1) % kBytesPerLine == 0 || i + 1 == bytes.size())
            out += kCrLf;
    }
    return out;
}

bool IsPassCodeMessage(int16_t msgId)
{
    // The layout names the table a message fills; a message without a
    // layout is judged by its id.
    int16_t table = msgId;
    if (const auto layout = transfer::FindMsgLayout(msgId))
        table = layout->mmcNo;
    // Pass codes of stations (101), tenants (201) and the exchange (801),
    // authorisation codes (707) and codes and PINs (716).
    return table == 101 || table == 201 || table == 801 || table == 707 || table == 716 || msgId == 201 ||
           msgId == 801;
}

QByteArray MaskedBlockForLog(const QByteArray &bytes, const std::function<bool(int16_t)> &isPassCodeMessage)
{
    // A frame: STX, two length bytes, the message from position 3.
    constexpr int kAt = 3;
    if (bytes.size() < kAt + kHeaderSize || static_cast<uint8_t>(bytes.at(0)) != kStx)
        return bytes;
    const int length = static_cast<uint8_t>(bytes.at(1)) * 256 + static_cast<uint8_t>(bytes.at(2));
    const int n = static_cast<int>(qMin<qsizetype>(length, bytes.size() - kAt));
    if (n < kHeaderSize)
        return bytes;
    const QByteArray message = bytes.mid(kAt, n);
    const auto idByte = static_cast<uint8_t>(message.at(1));
    const auto command = static_cast<uint8_t>(message.at(2));
    QByteArray masked = bytes;
    if (idByte == MsgSystem) {
        masked.replace(kAt, n, MaskedForLog(message));
        return masked;
    }
    if (!(isPassCodeMessage ? isPassCodeMessage : IsPassCodeMessage)(ReceivedMsgId(idByte, command)))
        return bytes;
    const int data = qMin(n - kHeaderSize, kMaxDataLength);
    for (int i = 0; i < data; ++i)
        masked[kAt + kHeaderSize + i] = '*';
    return masked;
}

CommLog::~CommLog() { close(); }

bool CommLog::open(const QString &path, const CommLogLink &link, const QDate &date)
{
    close();
    error_.clear();
    const auto fail = [this](int error) {
        error_ = system::SystemErrorText(error);
        return false;
    };
    // The new log is made beside the name, readable by its owner alone from
    // the moment it is made (it shows the traffic with the exchange), and
    // takes the name by one rename once its header is written: a link under
    // the name gives way to it and the file the link led to stays, and the
    // old log stays when the new one cannot be begun (a full disk).  A part
    // that a killed tool left goes at the next start or write in the folder
    // (system::RemoveStaleParts).
    const QString folder = QFileInfo(path).absolutePath();
    system::RemoveStaleParts(folder);
    QByteArray part;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        part = QFile::encodeName(system::PartPathIn(folder));
        fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);
    system::PartMade(QFile::decodeName(part));
    const auto dropPart = [&](int error) {
        ::close(fd);
        ::unlink(part.constData());
        return fail(error);
    };
    const QByteArray header = CommLogHeader(link, date);
    for (qsizetype done = 0; done < header.size();) {
        const ssize_t n = ::write(fd, header.constData() + done, size_t(header.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return dropPart(n < 0 ? errno : EIO);
        done += n;
    }
    if (::rename(part.constData(), QFile::encodeName(path).constData()) != 0)
        return dropPart(errno);
    file_.setFileName(path);
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error_ = file_.errorString();
        return false;
    }
    passCodeMessages_.clear();
    return true;
}

void CommLog::close()
{
    if (file_.isOpen())
        file_.close();
}

void CommLog::write(uint8_t direction, const QByteArray &bytes)
{
    if (!file_.isOpen() || bytes.isEmpty())
        return;
    // The look-up of a message's table is made once per id while the log is
    // open.
    const auto isPassCode = [this](int16_t msgId) {
        auto it = passCodeMessages_.constFind(msgId);
        if (it == passCodeMessages_.constEnd())
            it = passCodeMessages_.insert(msgId, IsPassCodeMessage(msgId));
        return *it;
    };
    file_.write(CommLogBlock(direction, MaskedBlockForLog(bytes, isPassCode)));
}

QString CommLogPath()
{
    const QString folder = system::programFolder();
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable())
        return QDir(folder).filePath(QStringLiteral("CommLog.log"));
    QDir user(system::writableFolder());
    user.mkpath(QStringLiteral("."));
    return user.filePath(QStringLiteral("CommLog.log"));
}

} // namespace dravin::link
