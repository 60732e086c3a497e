#include "exchange-sim/uploadassembly.h"

#include "exchange-sim/frames.h"

namespace dravin::sim {

void UploadAssembly::add(const QByteArray &m)
{
    const int id = messageId(m);
    const quint8 segment = byteAt(m, 2);
    const QByteArray data = m.mid(kHeaderSize, qMin<int>(byteAt(m, 6), kMaxData));
    const bool whole = id > 255 ? segment == 0x1F : segment == 0xFF;
    if (whole) {
        whole_ += data;
        return;
    }
    piece_ += data;
    if ((segment & 0x0F) == 0) {
        pieced_.append(piece_);
        piece_.clear();
    }
}

QList<QByteArray> UploadAssembly::records(int recordSize) const
{
    QList<QByteArray> out = pieced_;
    if (whole_.isEmpty())
        return out;
    int size = recordSize;
    if (size <= 0 && !pieced_.isEmpty())
        size = int(pieced_.first().size());
    if (size > 0 && whole_.size() % size == 0) {
        for (qsizetype off = 0; off < whole_.size(); off += size)
            out.append(whole_.mid(off, size));
    } else {
        out.append(whole_);
    }
    return out;
}

} // namespace dravin::sim
