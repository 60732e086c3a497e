#include "link/commlog.h"

#include "link/linkmessage.h"
#include "link/linksystem.h"
#include "link/serialframe.h"
#include "platform/system/paths.h"
#include "transfer/storetable.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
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
    // The old log goes (a link under the name goes itself, the file it led
    // to stays), and the new one is made under the name, never through a
    // link that took its place since.  It shows the traffic with the
    // exchange: its owner alone reads it, from the moment it is made.
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    file_.setFileName(path);
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    passCodeMessages_.clear();
    file_.write(CommLogHeader(link, date));
    file_.flush();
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
