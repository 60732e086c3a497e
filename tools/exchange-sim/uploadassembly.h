// The records of one uploaded table, gathered frame by frame.  A frame's
// segment byte says whether its data are whole records (0xFF, or 0x1F for
// ids above 255) or one piece of a longer record (piece 0 ends the record).
#pragma once

#include <QByteArray>
#include <QList>

namespace dravin::sim {

class UploadAssembly {
public:
    // Takes the data bytes of one upload frame (the whole 80-byte message).
    void add(const QByteArray &message);
    // The records received, whole ones cut at `recordSize` (the size of the
    // stored table's records; 0 when unknown).
    QList<QByteArray> records(int recordSize) const;

private:
    QByteArray whole_;
    QByteArray piece_;
    QList<QByteArray> pieced_;
};

} // namespace dravin::sim
