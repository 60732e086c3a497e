#include "exchange-sim/frames.h"

namespace dravin::sim {

quint8 plainByte2(int msgId)
{
    return msgId > 255 ? 0x1F : 0xFF;
}

QByteArray makeMessage(int msgId, quint8 byte2, quint8 phase, int sequence, const QByteArray &data,
                       quint8 control)
{
    QByteArray m(kMessageSize, char(0xFF));
    const int n = qMin<int>(data.size(), kMaxData);
    m[0] = 1;
    m[1] = char(msgId & 0xFF);
    m[2] = char(byte2);
    m[3] = char(phase);
    m[4] = char((sequence >> 8) & 0xFF);
    m[5] = char(sequence & 0xFF);
    m[6] = char(n);
    m[7] = char(control);
    for (int i = 0; i < n; ++i)
        m[kHeaderSize + i] = data.at(i);
    return m;
}

int messageId(const QByteArray &msg)
{
    const int low = byteAt(msg, 1);
    return (byteAt(msg, 2) & 0xF0) == 0x10 ? 256 + low : low;
}

int messageSequence(const QByteArray &msg)
{
    return byteAt(msg, 4) * 256 + byteAt(msg, 5);
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

bool parseHexBytes(const QString &text, QByteArray *out)
{
    QByteArray digits;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
        digits.append(char(c.unicode()));
    }
    if (digits.size() % 2 != 0)
        return false;
    *out = QByteArray::fromHex(digits);
    return true;
}

} // namespace dravin::sim
