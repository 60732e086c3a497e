// The program-file upload on the direct serial cable, end to end: the
// tool's own serial port against the simulator's serial side, whose
// program-file messages go to its program-file service.  Every message and
// answer crosses the pseudo-terminal in a frame behind the ENQ/ACK
// handshake.
#include "link/serialfixture.h"

#include "exchange-sim/programfileservice.h"
#include "fileupload/filechanges.h"
#include "fileupload/linkframeport.h"
#include "fileupload/uploadsession.h"

#include <QDir>

#include <optional>
#include <unistd.h>

using namespace dravin;
using namespace dravin::test;
using fileupload::FileUploadSession;
using fileupload::UploadEnd;

namespace {

class FileUploadSerial : public SerialFixture {
protected:
    sim::ProgramFileService files;
    fileupload::LinkSerialFramePort port;

    void SetUp() override
    {
        SerialFixture::SetUp();
        if (HasFatalFailure())
            return;
        files.setFiles({{QStringLiteral("KVX_A.PGM"), 1000, QStringLiteral("2025-01-01")},
                        {QStringLiteral("KVX_B.PGM"), 2000, QStringLiteral("2025-01-02")},
                        {QStringLiteral("LAN_A.PGM"), 3000, QStringLiteral("2025-01-03")},
                        {QStringLiteral("ZVX_A.PGM"), 4000, QStringLiteral("2025-01-04")},
                        {QStringLiteral("PRI_A.PGM"), 5000, QStringLiteral("2025-01-05")}});
        line->setProgramFileService(&files);
        fileupload::setSerialFramePort(&port);
    }
    void TearDown() override
    {
        fileupload::setSerialFramePort(nullptr);
        SerialFixture::TearDown();
    }

    // A program file of `size` bytes for the main processor board, at
    // `name` in the temporary folder.
    QString programFile(qint64 size, const QString &name = QStringLiteral("KVX_NEW.PGM"))
    {
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        const QByteArray head = QByteArray("Zentra xxx-KVX").leftJustified(14, '\0');
        bytes.replace(0, qMin<qint64>(head.size(), size), head.left(size));
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // The serial data blocks the exchange received (type 19, block above 0).
    QList<QByteArray> blocksReceived() const
    {
        QList<QByteArray> blocks;
        for (const QByteArray &m : line->messages())
            if (m.size() >= 8 && uint8_t(m[0]) == 0xFA && uint8_t(m[1]) == 19 && (uint8_t(m[4]) << 8 | uint8_t(m[5])) > 0)
                blocks << m;
        return blocks;
    }
};

TEST_F(FileUploadSerial, ListArrivesAndASmallFileGoesInNumberedBlocks)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();

    struct Case {
        const char *name;
        qint64 size;
        int blocks;
        int lastBlockData;
        int listed;   // files stored before the upload: the earlier upload is listed too
    };
    const Case cases[] = {
        {"a part block at the end", 500, 3, 20, 5},
        {"an exact multiple of the block size", 480, 2, 240, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(blocksReceived().size());
        auto s = std::make_unique<FileUploadSession>(true, true);
        ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
        // The stored files in two list frames, each its own serial frame.
        EXPECT_EQ(s->FileRxBuffer.size(), 2 * fileupload::kListFrameSize);
        s->DispFileListIntoGrid();
        ASSERT_EQ(s->rows.size(), c.listed);
        EXPECT_EQ(s->rows[0].name, QStringLiteral("KVX_A.PGM"));
        EXPECT_EQ(s->rows[4].name, QStringLiteral("PRI_A.PGM"));
        EXPECT_EQ(s->rows[4].size, 5000u);
        if (c.listed > 5) {
            EXPECT_EQ(s->rows[5].name, QStringLiteral("KVX_NEW.PGM"));
        }

        EXPECT_TRUE(line->messages().contains(fileupload::FileListRequest()));

        const QString path = programFile(c.size);
        s->OpenFile(path);
        EXPECT_EQ(s->Upload(), UploadEnd::Ended) << lastMessage().toStdString();
        const QList<QByteArray> blocks = blocksReceived().mid(before);
        ASSERT_EQ(blocks.size(), c.blocks);
        for (int n = 1; n <= c.blocks; ++n) {
            SCOPED_TRACE(n);
            const QByteArray &b = blocks[n - 1];
            EXPECT_EQ((uint8_t(b[4]) << 8) | uint8_t(b[5]), n);
            EXPECT_EQ(uint8_t(b[7]), n == c.blocks ? 0xEF : 0xFF);
            EXPECT_EQ(b.size() - 8, n == c.blocks ? c.lastBlockData : 240);
        }
        EXPECT_EQ(files.lastUpload(), FileBytes(path));
        EXPECT_EQ(int(s->sentBlocks.size()), c.blocks);
    }
}

// A file that changes on disk after it was opened, in any way and at any
// moment up to the end of the transfer, is refused with the reason before
// anything goes, or stops the run, which never says it was written; what
// went is what was opened.
TEST_F(FileUploadSerial, AFileChangedAfterItWasOpenedIsNeverCalledWritten)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    for (const auto &[change, what] : kFileChanges) {
        for (const auto &[moment, when] : kChangeMoments) {
            SCOPED_TRACE(std::string(what) + ", " + when);
            auto s = std::make_unique<FileUploadSession>(true, true);
            ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
            s->DispFileListIntoGrid();
            const QString path = programFile(2500);
            const QByteArray chosen = FileBytes(path);
            s->OpenFile(path);
            ArrangeChange(files, path, change, moment, 2 * fileupload::kSerialBlockSize);
            dialogs->messages.clear();
            const int before = int(files.messages().size());
            const UploadEnd end = s->Upload();
            ExpectStoppedForChange(moment, end, *dialogs, files, before, chosen);
            // A change of bytes not yet sent, or of the file's length or
            // identity, stops the transfer at the next block; another
            // header lies in the blocks already sent and is found at the
            // end.
            if (moment == ChangeMoment::MidTransfer && change != FileChange::OtherModel) {
                EXPECT_LT(files.uploadReceived().size(), chosen.size());
            }
        }
    }
}

// The chosen file replaced by something that is no plain file on disk
// (a FIFO, a device, a folder, a file of /sys, a link to each, or put out of
// reach) at any of its moments: the run never blocks on it, and refuses it
// or stops in its words, never saying the file was written.
TEST_F(FileUploadSerial, AFileReplacedByAnotherKindStopsInItsWords)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("chosen")));
    const QString path = tmp.filePath(QStringLiteral("chosen/KVX_NEW.PGM"));
    const auto clear = [&path] {
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            ::rmdir(QFile::encodeName(path).constData());
    };
    for (const NotAFileCase &c : kNotAFiles) {
        for (const auto &[moment, when] : kChangeMoments) {
            SCOPED_TRACE(std::string(c.what) + ", " + when);
            auto s = std::make_unique<FileUploadSession>(true, true);
            ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
            s->DispFileListIntoGrid();
            clear();
            programFile(2500, QStringLiteral("chosen/KVX_NEW.PGM"));
            const QByteArray chosen = FileBytes(path);
            ASSERT_TRUE(s->OpenFile(path));
            std::optional<UnsearchableFolder> noSearch;
            ArrangeAt(files, moment, 2 * fileupload::kSerialBlockSize,
                      [&, kind = c.kind] { PutNotAFile(path, kind, noSearch); });
            dialogs->messages.clear();
            const int before = int(files.messages().size());
            const UploadEnd end = s->Upload();
            noSearch.reset();
            ExpectStoppedForChange(moment, end, *dialogs, files, before, chosen, c.text);
            if (moment == ChangeMoment::MidTransfer) {
                EXPECT_LT(files.uploadReceived().size(), chosen.size());
            }
            clear();
        }
    }
}

// The controls of the matrix above: a file touched in a way that leaves
// the bytes chosen, at any of its moments, goes whole and is called written.
TEST_F(FileUploadSerial, AFileTouchedButNotChangedStillUploads)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    for (const auto &[control, what] : kNoChanges) {
        for (const auto &[moment, when] : kChangeMoments) {
            SCOPED_TRACE(std::string(what) + ", " + when);
            QFile::remove(tmp.filePath(QStringLiteral("KVX_NEW.PGM")));
            auto s = std::make_unique<FileUploadSession>(true, true);
            ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
            s->DispFileListIntoGrid();
            const QString path = programFile(2500);
            const QByteArray chosen = FileBytes(path);
            ASSERT_TRUE(s->OpenFile(path));
            ArrangeAt(files, moment, 2 * fileupload::kSerialBlockSize,
                      [path, control = control] { TouchProgramFile(path, control); });
            dialogs->messages.clear();
            ExpectUploadedDespiteTouch(s->Upload(), *dialogs, files, chosen);
        }
    }
}

// The link's serial port, watched for frame reads made once the line has
// dropped.  Each such read fails at once with no time passing: a wait that
// goes on reading then spins until its deadline.  After a few of them the
// watch moves the clock past any deadline, so that such a wait still ends
// and the test can tell.
class DropWatch : public fileupload::SerialFramePort {
public:
    DropWatch(fileupload::SerialFramePort &port, link::ManualClock &clock) : port_(port), clock_(clock) {}
    bool TxMsgToSystem(const QByteArray &message) override { return port_.TxMsgToSystem(message); }
    bool RxMsgFromSystem(QByteArray &message, int frameLength) override
    {
        if (!port_.lineUp() && ++readsAfterDrop == kSpinning)
            clock_.advance(kFarAhead);
        return port_.RxMsgFromSystem(message, frameLength);
    }
    bool lineUp() const override { return port_.lineUp(); }
    int readsAfterDrop = 0;

private:
    static constexpr int kSpinning = 100;
    static constexpr qint64 kFarAhead = 3600 * 1000;
    fileupload::SerialFramePort &port_;
    link::ManualClock &clock_;
};

// The exchange answers the last block, then the line drops while the write
// progress is awaited (301 s): the wait ends at once, with no reply, and the
// run says that the file could not be uploaded.
TEST_F(FileUploadSerial, ALineThatDropsEndsTheWaitAtOnce)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    DropWatch watch(port, *clock);
    fileupload::setSerialFramePort(&watch);
    files.addFault({sim::ProgramFileService::Reply::Progress, sim::ProgramFileService::FaultKind::Close, 0});
    auto s = std::make_unique<FileUploadSession>(true, true);
    ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
    s->DispFileListIntoGrid();
    s->OpenFile(programFile(500));
    dialogs->messages.clear();
    const qint64 before = clock->now();
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    ASSERT_TRUE(serialLink().linkLost());
    EXPECT_EQ(watch.readsAfterDrop, 0);
    EXPECT_LT(clock->now() - before, (s->times.writeWaitSeconds + 1) * 1000);
    EXPECT_FALSE(s->channel()->isOpen());
    QStringList shown;
    for (const auto &m : dialogs->messages)
        shown << m.text;
    EXPECT_TRUE(shown.contains(text(2155))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(text(2159)));
}

} // namespace
