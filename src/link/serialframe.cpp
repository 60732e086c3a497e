#include "link/serialframe.h"

namespace dravin::link {

QByteArray MakeSerialFrame(const QByteArray &message)
{
    const int n = static_cast<int>(qMin<qsizetype>(message.size(), 0xFFFF));
    QByteArray frame;
    frame.reserve(n + kFrameOverhead);
    frame.append(char(kStx));
    frame.append(char((n >> 8) & 0xFF));
    frame.append(char(n & 0xFF));
    frame.append(message.constData(), n);
    frame.append(char(0));
    frame.append(char(kEtx));
    frame[n + 3] = char(MakeBcc(frame, n + kFrameOverhead));
    return frame;
}

uint8_t MakeBcc(const QByteArray &frame, int count)
{
    uint8_t bcc = 0;
    const int end = qMin<int>(count - 3, static_cast<int>(frame.size()) - 1);
    for (int i = 1; i <= end; ++i)
        bcc ^= static_cast<uint8_t>(frame.at(i));
    return bcc;
}

bool CheckBcc(const QByteArray &frame, int count)
{
    if (count < kFrameOverhead || frame.size() < count)
        return false;
    return MakeBcc(frame, count) == static_cast<uint8_t>(frame.at(count - 2));
}

FrameFault CheckSerialFrame(const QByteArray &bytes, int frameLength)
{
    if (frameLength < kFrameOverhead || bytes.size() < frameLength)
        return FrameFault::Short;
    const auto at = [&bytes](int i) { return static_cast<uint8_t>(bytes.at(i)); };
    if (at(0) != kStx)
        return FrameFault::Stx;
    if (at(1) * 256 + at(2) != frameLength - kFrameOverhead)
        return FrameFault::Length;
    if (!CheckBcc(bytes, frameLength))
        return FrameFault::Bcc;
    if (at(frameLength - 1) != kEtx)
        return FrameFault::Etx;
    return FrameFault::None;
}

} // namespace dravin::link
