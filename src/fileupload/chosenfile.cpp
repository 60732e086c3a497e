#include "fileupload/chosenfile.h"

#include "fileupload/filemessages.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <new>

namespace dravin::fileupload {

ChosenFile::Digest ChosenFile::digestOf(QByteArrayView bytes) const
{
    return {quint64(qHashBits(bytes.data(), size_t(bytes.size()), size_t(keys_[0]))),
            quint64(qHashBits(bytes.data(), size_t(bytes.size()), size_t(keys_[1])))};
}

void ChosenFile::clear() { *this = ChosenFile(); }

ChosenFile::Outcome ChosenFile::choose(const QString &path, const Step &step)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QFileInfo::exists(path) ? Outcome::Unreadable : Outcome::Changed;
        const qint64 size = file.size();
        if (size > kLargestProgramFile)
            return Outcome::TooLarge;
        ChosenFile taken;
        taken.path_ = path;
        taken.size_ = size;
        taken.keys_ = {QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
        taken.digests_.reserve((size + kPieceSize - 1) / kPieceSize);
        QByteArray piece(qMin(size, kPieceSize), Qt::Uninitialized);
        for (qint64 at = 0; at < size;) {
            const qint64 want = qMin(kPieceSize, size - at);
            const qint64 got = file.read(piece.data(), want);
            if (got < 0)
                return Outcome::Unreadable;
            if (got != want)
                return Outcome::Changed;   // cut short while it was read
            const QByteArrayView bytes(piece.constData(), got);
            if (at == 0)
                taken.header_ = bytes.first(qMin<qint64>(got, kProgramHeaderSize)).toByteArray();
            taken.digests_.append(taken.digestOf(bytes));
            at += got;
            if (step && !step(at, size))
                return Outcome::Cancelled;
        }
        // Bytes written behind the length read would go unannounced.
        if (file.size() != size || !file.atEnd())
            return Outcome::Changed;
        taken.chosen_ = true;
        *this = std::move(taken);
        return Outcome::Same;
    } catch (const std::bad_alloc &) {
        return Outcome::NoMemory;
    }
}

ChosenFile::Outcome ChosenFile::open(QFile &file) const
{
    if (!chosen_)
        return Outcome::Changed;
    file.setFileName(path_);
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path_) ? Outcome::Unreadable : Outcome::Changed;
    return file.size() == size_ ? Outcome::Same : Outcome::Changed;
}

ChosenFile::Outcome ChosenFile::readPiece(qint64 index, QByteArray &out) const
{
    try {
        QFile file;
        if (const Outcome o = open(file); o != Outcome::Same)
            return o;
        if (index < 0 || index >= digests_.size())
            return Outcome::Changed;
        const qint64 from = index * kPieceSize;
        const qint64 want = qMin(kPieceSize, size_ - from);
        out.resize(want);
        if (!file.seek(from))
            return Outcome::Unreadable;
        const qint64 got = file.read(out.data(), want);
        if (got < 0)
            return Outcome::Unreadable;
        if (got != want || digestOf(out) != digests_[index])
            return Outcome::Changed;
        return Outcome::Same;
    } catch (const std::bad_alloc &) {
        return Outcome::NoMemory;
    }
}

ChosenFile::Outcome ChosenFile::check(const Step &step) const
{
    QByteArray piece;
    for (qint64 index = 0; index < digests_.size(); ++index) {
        if (const Outcome o = readPiece(index, piece); o != Outcome::Same)
            return o;
        if (step && !step(qMin(size_, (index + 1) * kPieceSize), size_))
            return Outcome::Cancelled;
    }
    // An empty file has no piece to read: its length and readability still
    // count.
    if (digests_.isEmpty()) {
        QFile file;
        return open(file);
    }
    return Outcome::Same;
}

ChosenFile::Outcome ChosenFile::holds(qint64 from, QByteArrayView bytes) const
{
    try {
        QFile file;
        if (const Outcome o = open(file); o != Outcome::Same)
            return o;
        if (!file.seek(from))
            return Outcome::Unreadable;
        QByteArray read(bytes.size(), Qt::Uninitialized);
        const qint64 got = file.read(read.data(), bytes.size());
        if (got < 0)
            return Outcome::Unreadable;
        return got == bytes.size() && QByteArrayView(read) == bytes ? Outcome::Same : Outcome::Changed;
    } catch (const std::bad_alloc &) {
        return Outcome::NoMemory;
    }
}

} // namespace dravin::fileupload
