#include "fileupload/filemessages.h"

#include <QtEndian>
#include <cmath>

namespace dravin::fileupload {

namespace {

uint8_t byteAt(const QByteArray &b, qsizetype i) { return i < b.size() ? static_cast<uint8_t>(b.at(i)) : 0; }

uint32_t dwordAt(const QByteArray &b, qsizetype i)
{
    return (uint32_t(byteAt(b, i)) << 24) | (uint32_t(byteAt(b, i + 1)) << 16) | (uint32_t(byteAt(b, i + 2)) << 8)
           | uint32_t(byteAt(b, i + 3));
}

void putDword(QByteArray &b, int at, uint32_t v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// Bytes of a reply field as a trimmed text; 0xFF (and 0) bytes read as
// spaces.
QString replyText(const QByteArray &b, qsizetype from, int length)
{
    QString out;
    for (qsizetype i = from; i < from + length && i < b.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(b.at(i));
        out += (c == 0xFF || c == 0) ? QLatin1Char(' ') : QChar(c);
    }
    return out.trimmed();
}

// The non-zero bytes of a header field, as characters.
QString nonZeroText(const QByteArray &b, int from, int length)
{
    QString out;
    for (int i = from; i < from + length; ++i)
        if (const uint8_t c = byteAt(b, i))
            out += QChar(c);
    return out;
}

// Ten header bytes for the start message: outer spaces removed, then
// right-aligned to ten again.
QByteArray alignedField(const QByteArray &bytes)
{
    qsizetype first = 0, last = bytes.size();
    while (first < last && bytes.at(first) == ' ')
        ++first;
    while (last > first && bytes.at(last - 1) == ' ')
        --last;
    return RightAligned(bytes.mid(first, last - first), 10);
}

} // namespace

QByteArray RightAligned(const QByteArray &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return QByteArray(width - text.size(), ' ') + text;
}

QByteArray MakeFileMsgHeader(uint8_t type, uint8_t boardKind, uint8_t mode, uint16_t blockNumber, uint8_t control)
{
    QByteArray h(kFileMsgHeaderSize, '\0');
    h[0] = char(kFileMsgKind);
    h[1] = char(type);
    h[2] = char(boardKind);
    h[3] = char(mode);
    h[4] = char(blockNumber >> 8);
    h[5] = char(blockNumber & 0xFF);
    h[6] = char(0xFF);
    h[7] = char(control);
    return h;
}

QByteArray FileListRequest() { return MakeFileMsgHeader(FileTypeList, 0xFF, 0xFF, 1, kCtlLast); }

ProgramFileHeader ReadProgramFileHeader(const QByteArray &fileStart)
{
    QByteArray h = fileStart.left(kProgramHeaderSize);
    h.append(QByteArray(kProgramHeaderSize - h.size(), '\0'));
    ProgramFileHeader out;
    out.name = nonZeroText(h, 0, 14);
    out.versionBytes = h.mid(16, 10);
    out.dateBytes = h.mid(32, 10);
    out.version = nonZeroText(h, 16, 10);
    out.date = nonZeroText(h, 32, 10);
    out.byte64 = byteAt(h, 64);
    out.byte65 = byteAt(h, 65);
    return out;
}

QByteArray MakeStartMessage(uint8_t boardKind, uint8_t mode, const ProgramFileHeader &header,
                            const QString &fileName, uint32_t fileSize)
{
    QByteArray m = MakeFileMsgHeader(FileTypeUpload, boardKind, mode, 0, kCtlMore);
    m[4] = 0;
    m[5] = 0;
    m.append(char(header.byte64));
    m.append(char(header.byte65));
    m.append(RightAligned(fileName.toLatin1(), 14));
    QByteArray size(4, '\0');
    putDword(size, 0, fileSize);
    m.append(size);
    m.append(alignedField(header.versionBytes));
    m.append(alignedField(header.dateBytes));
    Q_ASSERT(m.size() == kStartMessageSize);
    return m;
}

bool StartMessageCanName(const QString &fileName)
{
    for (const QChar c : QStringView(fileName).left(14))
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

QByteArray MakeDeleteMessage(uint8_t boardKind, const QString &storedName)
{
    QByteArray m = MakeFileMsgHeader(FileTypeDelete, boardKind, 0xFF, 1, kCtlLast);
    m.append(RightAligned(storedName.trimmed().toLatin1(), 12));
    return m;
}

int BlockCount(qint64 fileSize, int blockSize)
{
    if (fileSize <= 0 || blockSize <= 0)
        return 0;
    return static_cast<int>((fileSize + blockSize - 1) / blockSize);
}

BlockSpan BlockAt(qint64 fileSize, int blockSize, int number)
{
    BlockSpan s;
    const int count = BlockCount(fileSize, blockSize);
    if (number < 1 || number > count)
        return s;
    s.offset = qint64(number - 1) * blockSize;
    s.length = static_cast<int>(qMin<qint64>(blockSize, fileSize - s.offset));
    s.last = number == count;
    return s;
}

QByteArray MakeSerialDataBlock(uint8_t boardKind, uint16_t blockNumber, const QByteArray &data, bool last)
{
    return MakeFileMsgHeader(FileTypeUpload, boardKind, 0xFF, blockNumber, last ? kCtlLast : kCtlMore)
           + data.left(kSerialBlockSize);
}

bool ReplyAccepted(const QByteArray &reply)
{
    if (reply.size() < kFileMsgHeaderSize)
        return false;
    const uint8_t control = byteAt(reply, 7);
    return control == 0xE1 || control == 0x01;
}

uint8_t ModelKindOfName(const QString &upperName)
{
    if (upperName == QLatin1String("ZENTRA500"))
        return Model500;
    if (upperName == QLatin1String("ZENTRA100"))
        return Model100;
    if (upperName == QLatin1String("ZENTRA500P"))
        return Model500P;
    return ModelNone;
}

FileList ParseFileList(const QByteArray &buffer)
{
    FileList list;
    list.totalSize = dwordAt(buffer, 8);
    list.usedSize = dwordAt(buffer, 12);
    list.modelName = replyText(buffer, 16, 11).toUpper();
    list.modelKind = ModelKindOfName(list.modelName);
    list.restartOffered = byteAt(buffer, 27) != 0;
    const qsizetype frames = qMin<qsizetype>((buffer.size() + kListFrameSize - 1) / kListFrameSize, kMaxListFrames);
    for (qsizetype f = 0; f < frames; ++f) {
        const qsizetype base = f * kListFrameSize;
        const int dataLength = byteAt(buffer, base + 6);
        const int claimed = qMax(0, (dataLength - 20) / kListEntrySize);
        int held = 0;
        for (; held < qMin(claimed, kListEntriesPerFrame); ++held) {
            const qsizetype at = base + 28 + qsizetype(held) * kListEntrySize;
            if (at + kListEntrySize > buffer.size())
                break;
            const QByteArray slot = buffer.mid(at, kListEntrySize);
            if (slot.count(char(0xFF)) == slot.size())
                break;
            list.files.append({replyText(buffer, at, 12), dwordAt(buffer, at + 12), replyText(buffer, at + 16, 20)});
        }
        if (held < claimed)
            list.damaged = true;
    }
    return list;
}

QVector<WriteProgress> ParseWriteProgress(const QByteArray &buffer)
{
    QVector<WriteProgress> out;
    for (qsizetype at = 0; at + kProgressEntrySize <= buffer.size(); at += kProgressEntrySize)
        out.append({byteAt(buffer, at + 7), dwordAt(buffer, at + 8)});
    return out;
}

QString BoardFileName(int modelIndex, int boardKind)
{
    static const char *const boards[] = {"KVX", "LAN", "ZVX", "PRI"};
    if (boardKind < 0 || boardKind >= BoardCount)
        return {};
    switch (modelIndex) {
    case 0: return QStringLiteral("Zentra xxx-") + QLatin1String(boards[boardKind]);
    case 1: return QStringLiteral("Zentra 500-") + QLatin1String(boards[boardKind]);
    case 2: return QStringLiteral("Zentra 100-") + QLatin1String(boards[boardKind]);
    default: return {};
    }
}

std::optional<uint8_t> BoardKindOfName(const QString &headerName)
{
    const QString tail = headerName.trimmed().right(3);
    if (tail.size() < 3)
        return std::nullopt;
    for (int kind = 0; kind < BoardCount; ++kind)
        if (BoardFileName(1, kind).right(3) == tail)
            return static_cast<uint8_t>(kind);
    return std::nullopt;
}

std::optional<QString> OlderFileBoardName(const QString &fileName, uint8_t modelKind)
{
    const QString prefix = fileName.left(3).toUpper();
    static const char *const boards[] = {"KVX", "LAN", "ZVX", "PRI"};
    for (int kind = 0; kind < BoardCount; ++kind)
        if (prefix == QLatin1String(boards[kind]))
            return BoardFileName(modelKind, kind);
    return std::nullopt;
}

uint8_t CheckNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v >= 0.0 && v <= 255.0))
        return 40;
    return static_cast<uint8_t>(std::lround(v));
}

} // namespace dravin::fileupload
