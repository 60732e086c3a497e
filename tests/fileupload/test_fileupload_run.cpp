// The program-file upload run against the simulator's program-file service:
// the stored-file list, Delete, the upload on the LAN (its own connection)
// and over the serial seam, the write progress and every result code, and
// the failures on the way.
#include "link/linkfixture.h"

#include "exchange-sim/programfileservice.h"
#include "fileupload/filechanges.h"
#include "fileupload/uploadsession.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <unistd.h>
#include <vector>

using namespace dravin;
using namespace dravin::test;
using fileupload::FileUploadSession;
using fileupload::UploadEnd;
using sim::ProgramFileService;

namespace {

class RecordingProgress : public fileupload::UploadProgress {
public:
    int max = -1;
    QList<int> values;
    QStringList lines;
    int hides = 0;
    bool cancelOffered = false;
    int cancelAfterValues = -1;   // Cancel is pressed once this many values were set; -1: never
    void show(const QString &l1, const QString &) override { lines << l1; }
    void hide() override { ++hides; }
    void setLine(const QString &l1) override { lines << l1; }
    void setMax(int m) override { max = m; }
    void setValue(int v) override { values << v; }
    void allowCancel(bool allowed) override { cancelOffered = allowed; }
    bool cancelRequested() const override
    {
        return cancelOffered && cancelAfterValues >= 0 && values.size() >= cancelAfterValues;
    }
};

// A serial channel that takes every message and accepts it: the start
// message and the blocks are kept, the exchange says yes to each and
// reports the file written.
class AcceptingSerialChannel : public fileupload::FileChannel {
public:
    QList<QByteArray> sent;
    bool isLan() const override { return false; }
    bool isOpen() const override { return true; }
    bool send(const QByteArray &message) override
    {
        sent << message;
        return true;
    }
    std::optional<QByteArray> await(fileupload::ReplyKind kind, int, bool) override
    {
        if (kind == fileupload::ReplyKind::Progress)
            return QByteArray::fromHex("FA14000000000CEF00000000");
        return QByteArray::fromHex("FA130000000000E1");
    }
};

class FileUpload : public LinkFixture {
protected:
    ProgramFileService files;
    quint16 filePort = 0;
    RecordingProgress progress;
    int quietMs = 100;

    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The program-file service answers through its own socket, which
        // the clock does not hear of: give it a longer quiet time before
        // virtual time jumps, so a busy machine does not time a reply out.
        auto manual = std::make_unique<link::ManualClock>(quietMs);
        clock = manual.get();
        context.reset();
        context = std::make_unique<link::ScopedLinkContext>(std::move(manual));
        (*context)->lanPorts = {ports.listen, ports.takeover};
        const auto port = files.start(0);
        ASSERT_TRUE(port.has_value());
        filePort = *port;
        files.setFiles({{QStringLiteral("KVX_A.PGM"), 1000, QStringLiteral("2025-01-01")},
                        {QStringLiteral("KVX_B.PGM"), 2000, QStringLiteral("2025-01-02")},
                        {QStringLiteral("LAN_A.PGM"), 3000, QStringLiteral("2025-01-03")},
                        {QStringLiteral("ZVX_A.PGM"), 4000, QStringLiteral("2025-01-04")},
                        {QStringLiteral("PRI_A.PGM"), 5000, QStringLiteral("2025-01-05")}});
    }
    void TearDown() override
    {
        files.stop();
        LinkFixture::TearDown();
    }

    std::unique_ptr<FileUploadSession> session(bool listMode = true, bool onLine = true)
    {
        auto s = std::make_unique<FileUploadSession>(onLine, listMode);
        s->filePort = filePort;
        s->progress = &progress;
        return s;
    }

    // A program file of `size` bytes for `board`, in the temporary folder.
    QString programFile(qint64 size, const char *headerName = "Zentra xxx-KVX", const QString &name = QStringLiteral("KVX_NEW.PGM"))
    {
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        // The header: the name, zero bytes up to its 14 characters.
        const QByteArray head = QByteArray(headerName).leftJustified(14, '\0');
        bytes.replace(0, qMin<qint64>(head.size(), size), head.left(size));
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QStringList messageTexts()
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }
};

TEST_F(FileUpload, ListOfFiveFilesInTwoFrames)
{
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
    EXPECT_EQ(s->FileRxBuffer.size(), 2 * fileupload::kListFrameSize);
    s->DispFileListIntoGrid();
    ASSERT_EQ(s->rows.size(), 5);
    EXPECT_EQ(s->rows[4].name, QStringLiteral("PRI_A.PGM"));
    EXPECT_EQ(s->rows[4].size, 5000u);
    EXPECT_EQ(s->usedSize, 15000u);
    EXPECT_EQ(s->ModelKind, fileupload::Model500);
    EXPECT_TRUE(s->deleteEnabled);
    ASSERT_FALSE(files.messages().isEmpty());
    EXPECT_EQ(files.messages().first(), fileupload::FileListRequest());

    // The list again, split into small chunks by the exchange.
    files.addFault({ProgramFileService::Reply::List, ProgramFileService::FaultKind::Split, 13});
    ASSERT_TRUE(s->RequestFileUploadRefresh());
    s->DispFileListIntoGrid();
    EXPECT_EQ(s->rows.size(), 5);
}

TEST_F(FileUpload, ListFailures)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        int text;
    };
    const Case cases[] = {
        {"no address", [this] { st->IpAddress.clear(); }, 2150},
        {"no listener", [this] { files.stop(); }, 2157},
        {"list refused by silence", [this] {
             files.addFault({ProgramFileService::Reply::List, ProgramFileService::FaultKind::Silence, 0});
         }, 2157},
        {"a reply of no known type, then silence", [this] {
             files.addFault({ProgramFileService::Reply::List, ProgramFileService::FaultKind::Silence, 0});
             files.addFault({ProgramFileService::Reply::List, ProgramFileService::FaultKind::UnknownType, 0});
         }, 2157},
    };
    for (const Case &c : cases) {
        files.start(filePort);
        st->IpAddress = QStringLiteral("127.0.0.1");
        dialogs->messages.clear();
        c.arrange();
        auto s = session();
        EXPECT_FALSE(s->RequestFileUploadConnect()) << c.what;
        EXPECT_EQ(lastMessage(), text(c.text)) << c.what;
    }
}

TEST_F(FileUpload, UnknownReplyRestartsTheWait)
{
    // The unknown reply comes first, then the list: the wait goes on and
    // takes the list.
    files.addFault({ProgramFileService::Reply::List, ProgramFileService::FaultKind::UnknownType, 0});
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
    s->DispFileListIntoGrid();
    EXPECT_EQ(s->rows.size(), 5);
}

TEST_F(FileUpload, DeleteKeepsOneMainBoardFile)
{
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect());
    s->DispFileListIntoGrid();
    ASSERT_GE(s->rows.size(), 2);
    s->rows[0].marked = true;   // KVX_A
    s->rows[1].marked = true;   // KVX_B: the last main-board file
    dialogs->answers = {dialogs::Answer::Yes};
    s->DeleteMarked();
    EXPECT_TRUE(s->rows[0].gone);
    EXPECT_FALSE(s->rows[1].gone);
    EXPECT_FALSE(s->rows[1].marked);
    EXPECT_TRUE(messageTexts().contains(QStringLiteral("[KVX_B.PGM] ") + text(2161)));
    EXPECT_EQ(s->usedSize, 14000u);
    EXPECT_EQ(files.files().size(), 4);
    ASSERT_FALSE(files.messages().isEmpty());
    const QByteArray sent = files.messages().last();
    EXPECT_EQ(sent.mid(8), QByteArray("   KVX_A.PGM"));

    // A refused delete leaves the row.
    s->rows[2].marked = true;
    files.addFault({ProgramFileService::Reply::Delete, ProgramFileService::FaultKind::Refuse, 0});
    dialogs->answers = {dialogs::Answer::Yes};
    s->DeleteMarked();
    EXPECT_FALSE(s->rows[2].gone);
    EXPECT_EQ(lastMessage(), text(2166) + QStringLiteral(" [LAN_A.PGM] ") + text(2167));
}

struct LanBlocks {
    qint64 size;
    QVector<int> blocks;
};

TEST_F(FileUpload, LanUploadSendsEveryBlock)
{
    for (const LanBlocks &c : {LanBlocks{2500, {1024, 1024, 452}}, LanBlocks{2048, {1024, 1024}}}) {
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        const QString path = programFile(c.size);
        s->OpenFile(path);
        EXPECT_EQ(s->fileBoard, std::optional<uint8_t>(0));
        EXPECT_EQ(s->Upload(), UploadEnd::Ended) << messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s->sentBlocks, c.blocks);
        EXPECT_EQ(progress.max, c.blocks.size());
        EXPECT_EQ(files.lastUpload(), FileBytes(path));
        EXPECT_TRUE(messageTexts().contains(text(2159))) << messageTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_EQ(dialogs->messages.last().title, text(2261));   // the elapsed times
        const QByteArray start = files.messages().last();
        EXPECT_EQ(start.mid(10, 14), QByteArray("   KVX_NEW.PGM"));
        EXPECT_EQ(start.mid(24, 4), QByteArray::fromHex(QByteArray::number(c.size, 16).rightJustified(8, '0')));
    }
}

TEST_F(FileUpload, OlderFilesAndUploadModes)
{
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect());
    s->DispFileListIntoGrid();
    ASSERT_EQ(s->ModelKind, fileupload::Model500);
    // An older file names its board by the first letters of its file name.
    s->OpenFile(programFile(900, "Morvik PLUS", QStringLiteral("zvx_old.pgm")));
    EXPECT_EQ(s->lblName, QStringLiteral("Zentra 500-ZVX"));
    EXPECT_EQ(s->fileBoard, std::optional<uint8_t>(fileupload::BoardSecond));
    // Only the model 100 takes another mode than upload only.
    s->UploadMode = fileupload::ModeRestartOnly;
    EXPECT_FALSE(s->UploadModeMenuOffered());
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    QByteArray start;
    for (const QByteArray &m : files.messages())
        if (uint8_t(m[1]) == 19)
            start = m;
    ASSERT_EQ(start.size(), fileupload::kStartMessageSize);
    EXPECT_EQ(uint8_t(start[2]), fileupload::BoardSecond);
    EXPECT_EQ(uint8_t(start[3]), fileupload::ModeUploadOnly);

    files.setStorage(1 << 20, QStringLiteral("ZENTRA100"), true);
    auto small = session();
    ASSERT_TRUE(small->RequestFileUploadConnect());
    small->DispFileListIntoGrid();
    EXPECT_TRUE(small->UploadModeMenuOffered());
    EXPECT_TRUE(small->deleteColumnHidden);
    EXPECT_FALSE(small->deleteEnabled);
    small->OpenFile(programFile(900, "Zentra 100-KVX"));
    small->UploadMode = fileupload::ModeUploadRestart;
    EXPECT_EQ(small->Upload(), UploadEnd::Ended);
    ASSERT_FALSE(files.messages().isEmpty());
    EXPECT_EQ(uint8_t(files.messages().last()[3]), fileupload::ModeUploadRestart);
}

// Going on line waits thirty ticks of the another-PC check, each after a
// quiet time: the link's own short one.
class FileUploadOnLine : public FileUpload {
protected:
    FileUploadOnLine() { quietMs = 10; }
};

TEST_F(FileUploadOnLine, UploadLogsOutAndClosesTheFile)
{
    goOnLine();
    ASSERT_TRUE(onLine());
    sim.clearTraffic();
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect());
    s->DispFileListIntoGrid();
    s->OpenFile(programFile(3000));
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    EXPECT_TRUE(WaitFor([&] { return !requests().isEmpty(); }, 2000));
    ASSERT_FALSE(requests().isEmpty());
    EXPECT_EQ(requests().first().id, 254);
    EXPECT_EQ(requests().first().command, 0);
    ASSERT_FALSE(mainWindow.modes.isEmpty());
    EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
}

TEST_F(FileUpload, EveryWriteResultIsReported)
{
    std::vector<int> codes{0, 1, 2, 3, 4, 5, 6, 7, 8, 0xEF};
    for (const int code : codes) {
        dialogs->messages.clear();
        if (code != 0xEF)
            files.addFault({ProgramFileService::Reply::Progress, ProgramFileService::FaultKind::WriteError, code});
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        s->OpenFile(programFile(1500));
        EXPECT_EQ(s->Upload(), UploadEnd::Ended);
        const QString expected = code == 0xEF ? text(2159) : fileupload::WriteErrorText(uint8_t(code));
        EXPECT_FALSE(expected.isEmpty());
        ASSERT_GE(dialogs->messages.size(), 2);
        EXPECT_EQ(dialogs->messages[dialogs->messages.size() - 2].text, expected) << code;
        EXPECT_EQ(dialogs->messages[dialogs->messages.size() - 2].title, text(2160)) << code;
    }
}

TEST_F(FileUpload, DroppedConnectionIsReportedAndTheUploadCanStartAgain)
{
    files.addFault({ProgramFileService::Reply::LastBlock, ProgramFileService::FaultKind::CloseMidData, 1500});
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect());
    s->DispFileListIntoGrid();
    s->OpenFile(programFile(5000));
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    EXPECT_TRUE(messageTexts().contains(text(2155)));
    EXPECT_FALSE(messageTexts().contains(text(2159)));
    EXPECT_EQ(dialogs->messages.last().title, text(2261));   // elapsed times after the failure too

    dialogs->messages.clear();
    auto again = session();
    ASSERT_TRUE(again->RequestFileUploadConnect());
    again->DispFileListIntoGrid();
    again->OpenFile(programFile(5000));
    EXPECT_EQ(again->Upload(), UploadEnd::Ended);
    EXPECT_TRUE(messageTexts().contains(text(2159)));
    EXPECT_EQ(files.lastUpload().size(), 5000);
}

TEST_F(FileUpload, ChecksBeforeAnythingIsSent)
{
    struct Case {
        const char *what;
        const char *header;
        const char *listModel;
        UploadEnd end;
        int text;
    };
    const Case cases[] = {
        {"no board named", "Zentra 500-ABC", "ZENTRA500", UploadEnd::Refused, 2168},
        {"a 500 file on the 100", "Zentra 500-KVX", "ZENTRA100", UploadEnd::Refused, 9171},
        {"a 100 file on the 500", "Zentra 100-KVX", "ZENTRA500", UploadEnd::Refused, 2169},
        {"start refused", "Zentra 500-KVX", "ZENTRA500", UploadEnd::NotStarted, 2155},
    };
    for (const Case &c : cases) {
        dialogs->messages.clear();
        files.setStorage(1 << 20, QString::fromLatin1(c.listModel), false);
        if (c.end == UploadEnd::NotStarted)
            files.addFault({ProgramFileService::Reply::Start, ProgramFileService::FaultKind::Refuse, 0});
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        s->OpenFile(programFile(600, c.header));
        const int before = files.messages().size();
        EXPECT_EQ(s->Upload(), c.end) << c.what;
        EXPECT_EQ(lastMessage(), text(c.text)) << c.what;
        EXPECT_EQ(files.messages().size(), before + (c.end == UploadEnd::NotStarted ? 1 : 0)) << c.what;
        EXPECT_EQ(files.lastUpload().size(), 0) << c.what;
    }
}

// A chosen file that is missing, a folder or empty is refused for what it
// is, not as a file of another model; nothing is sent.
// On the LAN the exchange may answer the last block with its write progress
// at once, or with an acknowledgement of type 0 (which the list mode does not
// read) and then its progress: the progress ends the wait for the answer at
// once, and the run shows it to its end.
TEST_F(FileUpload, WriteProgressAnswersTheLastBlock)
{
    for (const auto answer : {ProgramFileService::FaultKind::ProgressOnly, ProgramFileService::FaultKind::TypeZero}) {
        SCOPED_TRACE(int(answer));
        dialogs->messages.clear();
        progress.lines.clear();
        files.addFault({ProgramFileService::Reply::LastBlock, answer, 0});
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        s->OpenFile(programFile(2500));
        const qint64 before = clock->now();
        EXPECT_EQ(s->Upload(), UploadEnd::Ended);
        EXPECT_LT(clock->now() - before, 60 * 1000);
        EXPECT_EQ(files.lastUpload().size(), 2500);
        ASSERT_EQ(messageTexts().size(), 2) << messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text(2159));
        EXPECT_EQ(dialogs->messages[0].title, text(2160));
        EXPECT_EQ(dialogs->messages[1].title, text(2261));
        // The reports of the bytes written were shown on the way.
        EXPECT_TRUE(progress.lines.contains(text(9172) + QStringLiteral("     [833/2500]")))
            << progress.lines.join(QLatin1Char('|')).toStdString();
    }
}

// A file whose length changes after its checks, while the start message is
// on its way, is not sent at all: the exchange would take as many bytes as
// the start message announced.  Grown by 5,000 bytes or shrunk.
TEST_F(FileUpload, AFileThatChangesAfterItsChecksIsNotSent)
{
    for (const qint64 size : {6500, 1000}) {
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        s->OpenFile(programFile(1500));
        ASSERT_FALSE(s->RefuseUpload().has_value()) << messageTexts().join(QLatin1Char('|')).toStdString();
        programFile(size);
        EXPECT_EQ(s->SendUpload(), UploadEnd::Ended);
        EXPECT_TRUE(s->sentBlocks.isEmpty()) << size;
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_EQ(dialogs->messages.first().text, text(32753)) << messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(messageTexts().contains(text(2159))) << size;
        EXPECT_FALSE(messageTexts().contains(text(2155))) << size;
    }
    EXPECT_TRUE(files.lastUpload().isEmpty());
}

// A file that changes on disk after it was opened, in any way and at any
// moment up to the end of the transfer, is refused with the reason before
// anything goes, or stops the run, which never says it was written; what
// went is what was opened.
TEST_F(FileUpload, AFileChangedAfterItWasOpenedIsNeverCalledWritten)
{
    for (const auto &[change, what] : kFileChanges) {
        for (const auto &[moment, when] : kChangeMoments) {
            SCOPED_TRACE(std::string(what) + ", " + when);
            dialogs->messages.clear();
            auto s = session();
            ASSERT_TRUE(s->RequestFileUploadConnect());
            s->DispFileListIntoGrid();
            const QString path = programFile(5000, "Zentra 500-KVX");
            const QByteArray chosen = FileBytes(path);
            s->OpenFile(path);
            ArrangeChange(files, path, change, moment, fileupload::kLanBlockSize);
            const int before = int(files.messages().size());
            const UploadEnd end = s->Upload();
            ExpectStoppedForChange(moment, end, *dialogs, files, before, chosen);
        }
    }
}

// The controls of the matrix above: a file touched on disk at any of its
// moments in a way that leaves the bytes chosen (its time, the same bytes
// written again, an identical copy or a link to one put in its place) goes
// whole and is called written.
TEST_F(FileUpload, AFileTouchedButNotChangedStillUploads)
{
    for (const auto &[control, what] : kNoChanges) {
        for (const auto &[moment, when] : kChangeMoments) {
            SCOPED_TRACE(std::string(what) + ", " + when);
            dialogs->messages.clear();
            QFile::remove(tmp.filePath(QStringLiteral("KVX_NEW.PGM")));
            auto s = session();
            ASSERT_TRUE(s->RequestFileUploadConnect());
            s->DispFileListIntoGrid();
            const QString path = programFile(5000, "Zentra 500-KVX");
            const QByteArray chosen = FileBytes(path);
            ASSERT_TRUE(s->OpenFile(path));
            ArrangeAt(files, moment, fileupload::kLanBlockSize,
                      [path, control = control] { TouchProgramFile(path, control); });
            ExpectUploadedDespiteTouch(s->Upload(), *dialogs, files, chosen);
        }
    }
}

// A file the exchange could not take (longer than the start message's 32
// bits announce) or that cannot be read is refused when it is chosen, in
// its own words; the file chosen before stays chosen.
TEST_F(FileUpload, AFileThatCannotBeTakenIsRefusedWhenChosen)
{
    const QString before = programFile(5000, "Zentra 500-KVX");
    const QString huge = tmp.filePath(QStringLiteral("KVX_HUGE.PGM"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Zentra 500-KVX"));
        // Sparse: one byte past what 32 bits count.
        ASSERT_TRUE(f.resize(fileupload::kLargestProgramFile + 1));
    }
    const QString locked = programFile(3000, "Zentra 500-KVX", QStringLiteral("KVX_LOCK.PGM"));
    struct Case {
        const char *what;
        QString path;
        int text;
    };
    const Case cases[] = {
        {"over 4 GiB", huge, 32762},
        {"unreadable", locked, 32763},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        ASSERT_TRUE(s->OpenFile(before));
        std::optional<UnreadableFile> lock;
        if (c.text == 32763) {
            lock.emplace(c.path);
            if (!lock->works) {
                ADD_FAILURE() << "mode 000 does not stop this process reading the file";
                continue;
            }
        }
        EXPECT_FALSE(s->OpenFile(c.path));
        EXPECT_EQ(messageTexts(), QStringList{text(c.text)});
        if (!dialogs->messages.isEmpty()) {
            EXPECT_EQ(dialogs->messages.last().title, text(2154));
        }
        EXPECT_EQ(s->lblPath, before);
        EXPECT_EQ(s->UploadFileSize, 5000);
    }
}

// A file made unreadable after it was chosen, before Upload, while the
// start reply is awaited or during the transfer, is refused or stops the
// run saying that it cannot be read, never that it changed or was written.
TEST_F(FileUpload, AFileUnreadableAfterItWasChosenIsRefusedForThat)
{
    for (const auto &[moment, when] : kChangeMoments) {
        SCOPED_TRACE(when);
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        const QString path = programFile(5000, "Zentra 500-KVX");
        const QByteArray chosen = FileBytes(path);
        ASSERT_TRUE(s->OpenFile(path));
        std::optional<UnreadableFile> lock;
        ArrangeAt(files, moment, fileupload::kLanBlockSize, [&lock, path] { lock.emplace(path); });
        const int before = int(files.messages().size());
        const UploadEnd end = s->Upload();
        ASSERT_TRUE(lock.has_value());
        if (!lock->works) {
            ADD_FAILURE() << "mode 000 does not stop this process reading the file";
            continue;
        }
        ExpectStoppedForChange(moment, end, *dialogs, files, before, chosen, 32763);
    }
}

// A change found during the transfer (at the next block, or by the check
// of the whole file after the last) ends the connection to the exchange
// before the message that says so waits for the user, as a lost connection
// ends a transfer: the exchange is not left waiting on an open connection.
// Lets the program-file service hear of closed connections, ending as soon
// as it has none left; the number still open.
int OpenConnectionsOnceSettled(const sim::ProgramFileService &files)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (files.openConnections() == 0)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    return files.openConnections();
}

TEST_F(FileUpload, AChangeFoundDuringTheTransferEndsTheConnectionFirst)
{
    for (const FileChange change : {FileChange::LastBytes, FileChange::OtherModel}) {
        SCOPED_TRACE(int(change));
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        const QString path = programFile(5000, "Zentra 500-KVX");
        ASSERT_TRUE(s->OpenFile(path));
        ArrangeChange(files, path, change, ChangeMoment::MidTransfer, fileupload::kLanBlockSize);
        std::optional<int> openAtMessage;
        dialogs->onMessage = [&](const dialogs::MessageRequest &) {
            if (openAtMessage)
                return;
            openAtMessage = OpenConnectionsOnceSettled(files);
        };
        EXPECT_EQ(s->Upload(), UploadEnd::Ended);
        dialogs->onMessage = nullptr;
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_EQ(dialogs->messages.first().text, text(32753));
        EXPECT_EQ(openAtMessage, 0);
    }
}

// A long read of the chosen file (when it is chosen, and when Upload checks
// it) shows how far it is and offers Cancel: cancelled when chosen, the
// file chosen before stays; cancelled at Upload, nothing goes and nothing
// is said.  Read to its end, the file goes as chosen.
TEST_F(FileUpload, ALongReadShowsItsProgressAndMayBeCancelled)
{
    const QString small = programFile(5000, "Zentra 500-KVX");
    const QString big = programFile(9 * (1 << 20) + 700, "Zentra 500-KVX", QStringLiteral("KVX_BIG.PGM"));
    const QString reading = text(32765);

    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect());
    s->DispFileListIntoGrid();
    ASSERT_TRUE(s->OpenFile(small));
    EXPECT_FALSE(progress.lines.contains(reading)) << "a short read shows no progress";

    progress.cancelAfterValues = 3;
    EXPECT_FALSE(s->OpenFile(big));
    EXPECT_TRUE(progress.lines.contains(reading));
    EXPECT_EQ(s->lblPath, small);
    EXPECT_TRUE(messageTexts().isEmpty());

    progress.cancelAfterValues = -1;
    progress.values.clear();
    ASSERT_TRUE(s->OpenFile(big));
    EXPECT_EQ(s->lblPath, big);
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_EQ(progress.values.last(), 100);
    EXPECT_FALSE(progress.cancelOffered) << "Cancel was left offered";

    progress.values.clear();
    progress.cancelAfterValues = 2;
    const int before = int(files.messages().size());
    EXPECT_EQ(s->Upload(), UploadEnd::Refused);
    EXPECT_EQ(files.messages().size(), before);
    EXPECT_TRUE(messageTexts().isEmpty());

    progress.cancelAfterValues = -1;
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    EXPECT_EQ(files.lastUpload(), FileBytes(big));
    EXPECT_TRUE(messageTexts().contains(text(2159)));
}

// The transfer reads the file a piece of 1 MiB at a time: serial blocks of
// 240 bytes that straddle two pieces, and the short last block, carry the
// file's bytes in order.
TEST_F(FileUpload, SerialBlocksAcrossPiecesCarryTheFileInOrder)
{
    app::state().LinkKind = 2;   // the main link is not serial: no log-out goes on it
    const QString path = programFile(2 * (1 << 20) + 1000, "Zentra 500-KVX");
    auto s = session(true, true);
    auto channel = std::make_unique<AcceptingSerialChannel>();
    AcceptingSerialChannel &seen = *channel;
    s->setChannel(std::move(channel));
    ASSERT_TRUE(s->OpenFile(path));
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    ASSERT_GT(seen.sent.size(), 1);
    QByteArray carried;
    for (const QByteArray &block : seen.sent.mid(1))
        carried += block.mid(8);
    EXPECT_EQ(carried, FileBytes(path));
    EXPECT_EQ(seen.sent.size() - 1, (2 * (1 << 20) + 1000 + 239) / 240);
    EXPECT_EQ(messageTexts().value(0), text(2159));
}

TEST_F(FileUpload, AFileThatIsNoProgramFileIsRefusedForWhatItIs)
{
    QFile(tmp.filePath(QStringLiteral("EMPTY.PGM"))).open(QIODevice::WriteOnly);
    QDir(tmp.path()).mkdir(QStringLiteral("FOLDER.PGM"));
    struct Case {
        const char *what;
        QString path;
        int text;
    };
    const Case cases[] = {
        {"missing", tmp.filePath(QStringLiteral("GONE.PGM")), 2130},
        {"empty", tmp.filePath(QStringLiteral("EMPTY.PGM")), 32750},
        {"a folder", tmp.filePath(QStringLiteral("FOLDER.PGM")), 32751},
    };
    for (const Case &c : cases) {
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        s->OpenFile(c.path);
        const int before = files.messages().size();
        EXPECT_EQ(s->Upload(), UploadEnd::Refused) << c.what;
        EXPECT_EQ(messageTexts(), QStringList{text(c.text)}) << c.what;
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_EQ(dialogs->messages.last().title, text(2154)) << c.what;
        EXPECT_EQ(files.messages().size(), before) << c.what;
    }
}

// Removes whatever stands at `path`: a file, a link, a FIFO or an empty
// folder (writing a fresh program file there must not open a FIFO or a
// device).
void ClearPath(const QString &path)
{
    const QByteArray raw = QFile::encodeName(path);
    if (::unlink(raw.constData()) != 0)
        ::rmdir(raw.constData());
}


// A path that names no plain file on disk, chosen with Open: nothing is
// opened that could block (a FIFO without a writer, a device) and each is
// refused in its own words, at Open, or at Upload for a folder, which Open
// takes as it is; the file chosen before stays, and nothing goes to the
// exchange.
TEST_F(FileUpload, APathThatNamesNoPlainFileIsRefusedInItsWords)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("chosen")));
    const QString path = tmp.filePath(QStringLiteral("chosen/KVX_NEW.PGM"));
    struct Case {
        const char *what;
        std::function<bool(std::optional<UnsearchableFolder> &)> put;
        int text;
    };
    std::vector<Case> cases;
    for (const NotAFileCase &c : kNotAFiles)
        cases.push_back({c.what, [&path, kind = c.kind](auto &noSearch) { return PutNotAFile(path, kind, noSearch); },
                         c.text});
    const QString device = QStringLiteral("/dev/zero");
    const QString systemFile = SystemFilePath();
    ASSERT_FALSE(systemFile.isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        const QString before = programFile(5000, "Zentra 500-KVX", QStringLiteral("KVX_BEFORE.PGM"));
        ASSERT_TRUE(s->OpenFile(before));
        ClearPath(path);
        programFile(3000, "Zentra 500-KVX", QStringLiteral("chosen/KVX_NEW.PGM"));
        std::optional<UnsearchableFolder> noSearch;
        if (!c.put(noSearch))
            continue;
        const int sentBefore = int(files.messages().size());
        const bool takenAsItIs = c.text == 32751;
        EXPECT_EQ(s->OpenFile(path), takenAsItIs);
        if (takenAsItIs) {
            EXPECT_EQ(s->Upload(), UploadEnd::Refused);
        } else {
            EXPECT_EQ(s->lblPath, before);
        }
        EXPECT_EQ(messageTexts(), QStringList{text(c.text)});
        EXPECT_EQ(files.messages().size(), sentBefore);
        noSearch.reset();
        ClearPath(path);
    }
    // Chosen by their own paths.
    for (const auto &[chosen, why] : {std::pair{device, 32757}, std::pair{systemFile, 32759}}) {
        SCOPED_TRACE(chosen.toStdString());
        dialogs->messages.clear();
        auto s = session();
        EXPECT_FALSE(s->OpenFile(chosen));
        EXPECT_EQ(messageTexts(), QStringList{text(why)});
    }
}

// The chosen file replaced by something that is no plain file on disk
// between Open and Upload, while the start reply is awaited, or during the
// transfer: the run never blocks on it, refuses it or stops in its words,
// never says the file was written, and has let go of the exchange's
// connection before the message waits for the user.
TEST_F(FileUpload, AFileReplacedByAnotherKindStopsInItsWords)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("chosen")));
    const QString path = tmp.filePath(QStringLiteral("chosen/KVX_NEW.PGM"));
    for (const NotAFileCase &c : kNotAFiles) {
        for (const auto &[moment, when] : kChangeMoments) {
            SCOPED_TRACE(std::string(c.what) + ", " + when);
            dialogs->messages.clear();
            auto s = session();
            ASSERT_TRUE(s->RequestFileUploadConnect());
            s->DispFileListIntoGrid();
            ClearPath(path);
            programFile(5000, "Zentra 500-KVX", QStringLiteral("chosen/KVX_NEW.PGM"));
            const QByteArray chosen = FileBytes(path);
            ASSERT_TRUE(s->OpenFile(path));
            std::optional<UnsearchableFolder> noSearch;
            ArrangeAt(files, moment, fileupload::kLanBlockSize,
                      [&, kind = c.kind] { PutNotAFile(path, kind, noSearch); });
            std::optional<int> openAtMessage;
            dialogs->onMessage = [&](const dialogs::MessageRequest &) {
                if (!openAtMessage)
                    openAtMessage = OpenConnectionsOnceSettled(files);
            };
            const int before = int(files.messages().size());
            const UploadEnd end = s->Upload();
            dialogs->onMessage = nullptr;
            noSearch.reset();
            ExpectStoppedForChange(moment, end, *dialogs, files, before, chosen, c.text);
            if (moment != ChangeMoment::BeforeUpload) {
                EXPECT_EQ(openAtMessage, 0);
            }
            ClearPath(path);
        }
    }
}

// A run opens the file once and reads every piece and every check of a
// block through that one handle; another plain file put in its place is
// opened once more, and its bytes compared.
TEST_F(FileUpload, ARunOpensTheFileOnce)
{
    const QString path = programFile(3 * (1 << 20) + 100, "Zentra 500-KVX");
    fileupload::ChosenFile chosen;
    ASSERT_EQ(chosen.choose(path), fileupload::ChosenFile::Outcome::Same);
    EXPECT_EQ(chosen.opens(), 1);
    QByteArray piece;
    for (qint64 i = 0; i < chosen.pieceCount(); ++i) {
        ASSERT_EQ(chosen.readPiece(i, piece), fileupload::ChosenFile::Outcome::Same);
        for (int block = 0; block < 50; ++block)
            ASSERT_EQ(chosen.stillHolds(i), fileupload::ChosenFile::Outcome::Same);
    }
    EXPECT_EQ(chosen.opens(), 2);   // the choice, then this run
    ASSERT_EQ(chosen.check(), fileupload::ChosenFile::Outcome::Same);
    EXPECT_EQ(chosen.opens(), 2);
    TouchProgramFile(path, NoChange::IdenticalCopy);
    EXPECT_EQ(chosen.stillHolds(chosen.pieceCount() - 1), fileupload::ChosenFile::Outcome::Same);
    EXPECT_EQ(chosen.opens(), 3);
    ChangeProgramFile(path, FileChange::RenamedOver);
    EXPECT_EQ(chosen.stillHolds(chosen.pieceCount() - 1), fileupload::ChosenFile::Outcome::Changed);
}

// A list frame that claims more files than it holds: the files it holds
// are listed, none is made up, and the user hears that the list is damaged.
TEST_F(FileUpload, AListThatClaimsMoreThanItHoldsIsDamaged)
{
    files.addFault({ProgramFileService::Reply::List, ProgramFileService::FaultKind::OverClaim, 2});
    auto s = session();
    ASSERT_TRUE(s->RequestFileUploadConnect()) << lastMessage().toStdString();
    s->DispFileListIntoGrid();
    ASSERT_EQ(s->rows.size(), 5);
    for (const fileupload::ListedFile &r : s->rows)
        EXPECT_FALSE(r.name.isEmpty());
    EXPECT_EQ(s->usedSize, 15000u);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(lastMessage(), text(32752));
    EXPECT_EQ(dialogs->messages.last().title, text(2158));
}

TEST_F(FileUpload, UploadWithoutListNeedsAnAddress)
{
    // Opened without a list, the upload connects by itself: an empty
    // address is said before the failure.
    st->IpAddress.clear();
    auto s = session(false, true);
    s->OpenFile(programFile(800));
    EXPECT_EQ(s->Upload(), UploadEnd::NotStarted);
    EXPECT_EQ(messageTexts(), (QStringList{text(2150), text(2155)}));
    EXPECT_EQ(files.connections(), 0);

    // With the address it connects, and the upload can go.
    st->IpAddress = QStringLiteral("127.0.0.1");
    dialogs->messages.clear();
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    EXPECT_TRUE(messageTexts().contains(text(2159)));
    EXPECT_EQ(files.lastUpload().size(), 800);
}

TEST_F(FileUpload, OfflineUploadAsksForThePause)
{
    auto s = session(false, false);
    s->OpenFile(programFile(2100));
    dialogs->inputs = {QStringLiteral("0")};
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    EXPECT_EQ(dialogs->inputPrompts, QStringList{QStringLiteral("Input Delay Time ( 0 ~ 255 )")});
    EXPECT_EQ(clock->sleptMs(), 0);
    EXPECT_TRUE(WaitFor([&] { return files.lastUpload().size() == 2100; }, 2000));
    EXPECT_TRUE(messageTexts().contains(text(2159)));
}

// The serial seam: frames go to the simulator's service as they would
// through the serial transport, and its answers come back frame by frame.
class SimSerialPort : public fileupload::SerialFramePort {
public:
    explicit SimSerialPort(ProgramFileService &service) : service_(service) {}
    QList<QByteArray> sent;
    bool answering = true;
    bool TxMsgToSystem(const QByteArray &message) override
    {
        sent << message;
        if (answering)
            for (const QByteArray &a : service_.answerSerial(message))
                pending_.push_back(a);
        return true;
    }
    bool RxMsgFromSystem(QByteArray &message, int frameLength) override
    {
        if (pending_.empty()) {
            link::linkContext().clock().sleep(2000);   // the frame wait ends without a frame
            return false;
        }
        message = pending_.front().leftJustified(frameLength - fileupload::kSerialFrameExtra, '\0');
        pending_.pop_front();
        return true;
    }

private:
    ProgramFileService &service_;
    std::deque<QByteArray> pending_;
};

TEST_F(FileUpload, SerialUploadNumbersAndMarksItsBlocks)
{
    st->LinkKind = 0;
    SimSerialPort port(files);
    fileupload::setSerialFramePort(&port);
    for (const qint64 size : {qint64(2500), qint64(2400)}) {
        port.sent.clear();
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        EXPECT_GE(s->rows.size(), 5);
        const QString path = programFile(size);
        s->OpenFile(path);
        EXPECT_EQ(s->Upload(), UploadEnd::Ended);
        // The list request, the start message, the log-out goes on the main link, then the blocks.
        QList<QByteArray> blocks;
        for (const QByteArray &m : port.sent)
            if (uint8_t(m[1]) == 19 && (uint8_t(m[4]) << 8 | uint8_t(m[5])) > 0)
                blocks << m;
        const int count = int((size + 239) / 240);
        ASSERT_EQ(blocks.size(), count) << size;
        for (int n = 1; n <= count; ++n) {
            EXPECT_EQ((uint8_t(blocks[n - 1][4]) << 8) | uint8_t(blocks[n - 1][5]), n);
            EXPECT_EQ(uint8_t(blocks[n - 1][7]), n == count ? 0xEF : 0xFF);
        }
        EXPECT_EQ(blocks.last().size() - 8, size - 240 * (count - 1));
        EXPECT_EQ(files.lastUpload(), FileBytes(path));
        EXPECT_TRUE(messageTexts().contains(text(2159)));
    }
    fileupload::setSerialFramePort(nullptr);
}

TEST_F(FileUpload, SerialStartWaitIsBounded)
{
    st->LinkKind = 0;
    SimSerialPort port(files);
    fileupload::setSerialFramePort(&port);
    auto s = session(false, true);   // no list: the window opened without one
    s->OpenFile(programFile(700));
    port.answering = false;
    const qint64 before = clock->now();
    EXPECT_EQ(s->Upload(), UploadEnd::NotStarted);
    EXPECT_LE(clock->now() - before, 10000);
    EXPECT_EQ(lastMessage(), text(2155));
    fileupload::setSerialFramePort(nullptr);
}

TEST_F(FileUpload, SerialListThatNeverEndsOpensWithoutList)
{
    st->LinkKind = 0;
    SimSerialPort port(files);
    port.answering = false;
    fileupload::setSerialFramePort(&port);
    auto s = session();
    EXPECT_TRUE(s->RequestFileUploadConnect());
    EXPECT_EQ(s->FileListMode, 0);
    fileupload::setSerialFramePort(nullptr);

    // No serial port at all: the list cannot be read.
    auto none = session();
    EXPECT_FALSE(none->RequestFileUploadConnect());
    EXPECT_EQ(lastMessage(), text(2157));
}

} // namespace

namespace {

// A program file of `size` bytes that holds only its header on disk (the
// rest reads as zero bytes): the limits of the links lie at sizes that would
// be slow to write.
QString SparseProgramFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("Zentra xxx-KVX").leftJustified(qMin<qint64>(size, fileupload::kProgramHeaderSize), 'h'));
    EXPECT_TRUE(f.resize(size));
    return path;
}

// The block numbers of the serial data blocks among `sent`, in order.
std::vector<int> SerialBlockNumbers(const QList<QByteArray> &sent)
{
    std::vector<int> numbers;
    for (const QByteArray &m : sent)
        if (m.size() >= 8 && uint8_t(m[1]) == 19 && uint8_t(m[3]) == 0xFF)
            numbers.push_back(uint8_t(m[4]) << 8 | uint8_t(m[5]));
    return numbers;
}

} // namespace

// The limits of the fields of the frames, each on the link it limits, one
// under, at and one over: a serial block's 16-bit number (65,535 blocks of
// 240 bytes; block 0 is the start message), the start message's 32-bit
// length (on either link) and its 14 characters of the name, one byte each.
// A file within them goes whole, numbered 1, 2, 3 ... to its last block; one
// beyond them is refused in its own words when it is chosen, and nothing is
// sent.  The sizes of the length field are only chosen, not sent (4 GiB).
// A file refused for its length is refused before it is read (a read of
// 4 GiB would take many seconds and show its progress).
TEST_F(FileUpload, AFileTheLinkCannotNumberIsRefusedBeforeAnythingIsSent)
{
    using fileupload::kLargestProgramFile;
    using fileupload::kLargestSerialFile;
    ASSERT_EQ(kLargestSerialFile, 65535 * 240);
    enum class Link { Serial, Lan };
    enum class Expect { SentWhole, Chosen, Refused };
    struct Case {
        const char *what;
        Link link;
        qint64 size;
        QString name;
        Expect expect;
        int text;                 // the refusal's text
        QByteArray nameField;     // start message bytes 10-23, when sent or chosen
    };
    const QString n14 = QStringLiteral("KVX_NEW_AB.PGM");
    const Case cases[] = {
        {"serial, one byte under 65,535 blocks", Link::Serial, kLargestSerialFile - 1, n14, Expect::SentWhole, 0, {}},
        {"serial, 65,535 whole blocks", Link::Serial, kLargestSerialFile, n14, Expect::SentWhole, 0, {}},
        {"serial, one byte into block 65,536", Link::Serial, kLargestSerialFile + 1, n14, Expect::Refused, 32745, {}},
        {"serial, at the length field", Link::Serial, kLargestProgramFile, n14, Expect::Refused, 32745, {}},
        {"serial, over the length field", Link::Serial, kLargestProgramFile + 1, n14, Expect::Refused, 32762, {}},
        {"LAN, one byte more than a serial link carries", Link::Lan, kLargestSerialFile + 1, n14, Expect::SentWhole, 0, {}},
        {"LAN, one under the length field", Link::Lan, kLargestProgramFile - 1, n14, Expect::Chosen, 0, {}},
        {"LAN, at the length field", Link::Lan, kLargestProgramFile, n14, Expect::Chosen, 0, {}},
        {"LAN, one over the length field", Link::Lan, kLargestProgramFile + 1, n14, Expect::Refused, 32762, {}},
        {"name of 13 characters", Link::Lan, 3000, QStringLiteral("KVX_NEW_A.PGM"), Expect::SentWhole, 0,
         QByteArray(" KVX_NEW_A.PGM")},
        {"name of 14 characters", Link::Lan, 3000, n14, Expect::SentWhole, 0, QByteArray("KVX_NEW_AB.PGM")},
        {"name of 15 characters: its first 14 go", Link::Serial, 3000, QStringLiteral("KVX_NEW_ABC.PGM"),
         Expect::SentWhole, 0, QByteArray("KVX_NEW_ABC.PG")},
        {"name of one-byte letters", Link::Lan, 3000, QStringLiteral("KVX_NEWÅÉ.PGM"), Expect::SentWhole, 0,
         QByteArray(" KVX_NEW\xC5\xC9.PGM")},
        {"a letter of more than one byte in the 14th place", Link::Serial, 3000, QStringLiteral("KVX_NEW_AB.PGЖ"),
         Expect::Refused, 32746, {}},
        {"a letter of more than one byte past the 14th", Link::Lan, 3000, QStringLiteral("KVX_NEW_AB.PGMЖ"),
         Expect::SentWhole, 0, QByteArray("KVX_NEW_AB.PGM")},
    };
    SimSerialPort port(files);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        st->LinkKind = c.link == Link::Lan ? 2 : 0;
        fileupload::setSerialFramePort(c.link == Link::Lan ? nullptr : &port);
        port.sent.clear();
        dialogs->messages.clear();
        auto s = session();
        ASSERT_TRUE(s->RequestFileUploadConnect()) << messageTexts().join(u'|').toStdString();
        s->DispFileListIntoGrid();
        const QString before = programFile(600, "Zentra xxx-KVX", QStringLiteral("KVX_BEFORE.PGM"));
        ASSERT_TRUE(s->OpenFile(before));
        const QString path = SparseProgramFile(tmp, c.name, c.size);
        const int sentBefore = int(files.messages().size());
        progress.lines.clear();
        const bool taken = s->OpenFile(path);
        if (c.expect == Expect::Refused) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(messageTexts(), QStringList{text(c.text)});
            EXPECT_FALSE(progress.lines.contains(text(32765))) << "read before it was refused";
            EXPECT_EQ(s->lblPath, before) << "the file chosen before stays";
            EXPECT_EQ(files.messages().size(), sentBefore);
            QFile::remove(path);
            continue;
        }
        ASSERT_TRUE(taken) << messageTexts().join(u'|').toStdString();
        EXPECT_EQ(s->StartMessage.mid(24, 4), QByteArray::fromHex(QByteArray::number(c.size, 16).rightJustified(8, '0')));
        if (!c.nameField.isEmpty()) {
            EXPECT_EQ(s->StartMessage.mid(10, 14), c.nameField);
        }
        if (c.expect == Expect::Chosen) {
            EXPECT_TRUE(messageTexts().isEmpty());
            QFile::remove(path);
            continue;
        }
        EXPECT_EQ(s->Upload(), UploadEnd::Ended);
        EXPECT_TRUE(messageTexts().contains(text(2159))) << messageTexts().join(u'|').toStdString();
        EXPECT_EQ(files.lastUpload().size(), c.size);
        EXPECT_TRUE(files.lastUpload() == FileBytes(path));
        if (c.link == Link::Serial) {
            const std::vector<int> numbers = SerialBlockNumbers(port.sent);
            const int count = int((c.size + 239) / 240);
            ASSERT_EQ(int(numbers.size()), count);
            int wrong = 0;
            for (int n = 1; n <= count; ++n)
                wrong += numbers[n - 1] != n;
            EXPECT_EQ(wrong, 0) << "blocks out of their numbers";
            EXPECT_EQ(numbers.back(), count);
        }
        QFile::remove(path);
        port.sent.clear();
    }
    fileupload::setSerialFramePort(nullptr);
}

// A file chosen on the LAN that a serial link cannot number, uploaded once
// the link is serial: refused by Upload and by the run itself (which the
// window starts after its own checks) in the same words, on its length
// without reading it again; nothing is sent and no block number wraps.
TEST_F(FileUpload, AFileChosenForTheLanIsRefusedOnASerialLink)
{
    const QString path = SparseProgramFile(tmp, QStringLiteral("KVX_BIG.PGM"), fileupload::kLargestSerialFile + 1);
    SimSerialPort port(files);
    for (const bool throughUpload : {true, false}) {
        SCOPED_TRACE(throughUpload ? "Upload" : "the run alone");
        st->LinkKind = 2;
        auto s = session(false, true);
        ASSERT_TRUE(s->OpenFile(path));
        st->LinkKind = 0;
        fileupload::setSerialFramePort(&port);
        port.sent.clear();
        dialogs->messages.clear();
        progress.lines.clear();
        const int before = int(files.messages().size());
        EXPECT_EQ(throughUpload ? s->Upload() : s->SendUpload(), UploadEnd::Refused);
        EXPECT_EQ(messageTexts(), QStringList{text(32745)});
        EXPECT_FALSE(progress.lines.contains(text(32765))) << "read again before it was refused";
        EXPECT_TRUE(port.sent.isEmpty());
        EXPECT_EQ(files.messages().size(), before);
        fileupload::setSerialFramePort(nullptr);
    }
}

namespace {

// The link clock of the paced tests: the exchange is another machine, so
// it reads on while the tool sleeps between its blocks (when no event of
// the tool runs).
class ExchangeClock : public link::ManualClock {
public:
    using ManualClock::ManualClock;
    std::function<void()> onTime;
    void sleep(int ms) override
    {
        ManualClock::sleep(ms);
        if (onTime)
            onTime();
    }
};

// How an exchange reads the upload, and whether the file goes whole.
struct PacedCase {
    const char *what;
    ProgramFileService::ReadPace pace;
    qint64 size;
    bool written;
};

constexpr qint64 kKiB = 1024;

// The exchange reads the upload at its pace on the link clock: for every
// second of it the service reads what its pace allows, and the time it
// last took anything is kept.
class FileUploadPaced : public FileUpload {
protected:
    FileUploadPaced() { quietMs = 20; }

    ExchangeClock *exchangeClock = nullptr;
    std::unique_ptr<link::LinkTimer> paceTimer;
    qint64 pacedTo = 0;
    qint64 lastCount = 0;
    qint64 lastTakenAt = 0;

    void SetUp() override
    {
        FileUpload::SetUp();
        if (HasFatalFailure())
            return;
        auto paced = std::make_unique<ExchangeClock>(quietMs);
        exchangeClock = paced.get();
        clock = paced.get();
        context.reset();
        context = std::make_unique<link::ScopedLinkContext>(std::move(paced));
        (*context)->lanPorts = {ports.listen, ports.takeover};
    }
    void catchUp()
    {
        while (clock->now() - pacedTo >= 1000) {
            pacedTo += 1000;
            files.paceTick(1000);
            if (files.uploadCount() != lastCount) {
                lastCount = files.uploadCount();
                lastTakenAt = pacedTo;
            }
        }
    }
    void pace(const ProgramFileService::ReadPace &p)
    {
        files.setReadPace(p);
        pacedTo = clock->now();
        lastCount = 0;
        exchangeClock->onTime = [this] { catchUp(); };
        paceTimer = clock->createTimer(1000);
        paceTimer->onTick([this] { catchUp(); });
        paceTimer->start();
    }
    void TearDown() override
    {
        paceTimer.reset();
        if (exchangeClock)
            exchangeClock->onTime = nullptr;
        FileUpload::TearDown();
    }
    void runPaced(const PacedCase &c);
};

} // namespace

// Runs one paced upload.  An exchange that takes the file, however slowly
// and with pauses shorter than the limit, is waited for as long as it reads
// and the file goes whole; the bytes the tool holds for it stay bounded
// whatever the file's length.  One that stops reading for good is given up
// on 60 s after its program last read anything, neither sooner nor much
// later: the connection is closed first, then one message says so.
void FileUploadPaced::runPaced(const PacedCase &c)
{
    SCOPED_TRACE(c.what);
    dialogs->messages.clear();
    pace(c.pace);
    auto s = session();
    // What the exchange's own system may hold for its program (the system
    // doubles the receive buffer asked for) takes its program this long to
    // read at its pace: nothing the tool can see of it.
    const qint64 heldMs = 2 * qint64(c.pace.receiveBuffer) * 1000 / c.pace.bytesPerSecond;
    // The answer to the last block is awaited once the exchange has taken
    // it, however slowly.  The wait for it is held here to what the
    // exchange's program still has to read then, and a little more: a wait
    // started while the tool's own system still held blocks for the
    // exchange would run out.
    s->times.writeWaitSeconds = int(heldMs / 1000) + 2;
    ASSERT_TRUE(s->RequestFileUploadConnect());
    s->DispFileListIntoGrid();
    const QString path = programFile(c.size, "Zentra 500-KVX");
    ASSERT_TRUE(s->OpenFile(path));
    // Whether the tool's connection was still open when the first
    // message was shown (the exchange, which stopped reading, does not
    // hear of the close before it reads again).
    std::optional<bool> openAtMessage;
    qint64 messageAt = -1;
    dialogs->onMessage = [&](const dialogs::MessageRequest &) {
        if (openAtMessage)
            return;
        messageAt = clock->now();
        openAtMessage = s->channel()->isOpen();
    };
    const qint64 started = clock->now();
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    dialogs->onMessage = nullptr;
    const auto *lan = dynamic_cast<fileupload::LanFileChannel *>(s->channel());
    ASSERT_NE(lan, nullptr);
    EXPECT_LE(lan->mostBuffered(), fileupload::LanFileChannel::kMostUnsentBytes + fileupload::kLanBlockSize);
    std::printf("[ measure  ] %s: %lld s on the link clock, %lld KiB taken, at most %lld KiB held\n", c.what,
                (clock->now() - started) / 1000, files.uploadCount() / kKiB, lan->mostBuffered() / kKiB);
    if (c.written) {
        EXPECT_TRUE(messageTexts().contains(text(2159))) << messageTexts().join(u'|').toStdString();
        EXPECT_FALSE(messageTexts().contains(text(32747))) << messageTexts().join(u'|').toStdString();
        EXPECT_FALSE(messageTexts().contains(text(2155))) << messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(files.lastUpload() == FileBytes(path));
        return;
    }
    // One message says why (the elapsed times follow it), said once the
    // connection is closed.
    ASSERT_GE(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages.first().text, text(32747));
    EXPECT_EQ(dialogs->messages.first().title, text(2156));
    EXPECT_EQ(messageTexts().count(text(32747)), 1);
    EXPECT_FALSE(messageTexts().contains(text(2155))) << messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(messageTexts().contains(text(2159)));
    EXPECT_EQ(openAtMessage, false);
    EXPECT_EQ(files.uploadCount(), c.pace.stopAfter);
    // Measured against the exchange's program's own last read (its pace is
    // read in whole seconds, the tool looks once a second): never before
    // 60 s of it reading nothing.  The tool sees what the exchange's system
    // takes, in bursts as its program makes room (and a last few bytes its
    // system may still take once the program stopped): it waits 60 s after
    // the program may have read the last burst (as long as the bursts came
    // apart), and not longer, from the program's last read or the system's
    // last taking, whichever came later.  The system acknowledges its last
    // bytes at the times of its own timers, which this test's link clock
    // stretches to many seconds (it jumps on whenever the machine is quiet):
    // against the program's last read alone the give-up is bounded by twice
    // the limit.
    const qint64 span = lan->readingSpan();
    const qint64 look = fileupload::LanFileChannel::kLookMs;
    EXPECT_GE(messageAt - lastTakenAt, fileupload::kStallMs - look);
    EXPECT_LE(messageAt - lastTakenAt, 2 * fileupload::kStallMs);
    EXPECT_LE(messageAt - qMax(lastTakenAt, lan->lastTakenAt()), fileupload::kStallMs + span + 2 * look);
    EXPECT_GE(messageAt - lan->lastTakenAt(), fileupload::kStallMs + span);
    EXPECT_LE(messageAt - lan->lastTakenAt(), fileupload::kStallMs + span + look);
    std::printf("[ measure  ] given up %lld ms after the exchange's program last read, %lld ms after the tool "
                "last saw anything taken, its bursts %lld ms apart\n",
                messageAt - lastTakenAt, messageAt - lan->lastTakenAt(), span);
}

// Exchanges of 10 to 60 KiB/s, one of them pausing for 45 s on the way and
// one stopping for good.
TEST_F(FileUploadPaced, ASlowExchangeIsWaitedForAndAStoppedOneGivenUpInTime)
{
    const PacedCase cases[] = {
        {"10 KiB/s", {10 * kKiB, -1, 0, -1}, 2 << 20, true},
        {"60 KiB/s", {60 * kKiB, -1, 0, -1}, 4 << 20, true},
        {"30 KiB/s, pausing 45 s", {30 * kKiB, 1 << 20, 45000, -1}, 3 << 20, true},
        {"30 KiB/s, then nothing more", {30 * kKiB, -1, 0, 1 << 20}, 3 << 20, false},
    };
    for (const PacedCase &c : cases)
        runPaced(c);
}

// Exchanges that read a few KiB a second fill every buffer on the way, so
// that the system of the exchange takes the file in bursts, as its program
// frees room.  One reading steadily is never given up, however long the
// file (larger than all the buffers together).
TEST_F(FileUploadPaced, AnExchangeReadingAFewKiBASecondSteadilyIsWaitedFor)
{
    const PacedCase cases[] = {
        {"2 KiB/s", {2 * kKiB, -1, 0, -1}, 768 * kKiB, true},
        {"5 KiB/s", {5 * kKiB, -1, 0, -1}, 1 << 20, true},
    };
    for (const PacedCase &c : cases)
        runPaced(c);
}

// A pause shorter than the limit is waited out; a stop is given up on in
// time, also once the whole file is with the systems.
TEST_F(FileUploadPaced, AnExchangeReadingAFewKiBASecondIsGivenUpOnlyOnceItStops)
{
    const PacedCase cases[] = {
        {"2 KiB/s, pausing 50 s", {2 * kKiB, 400 * kKiB, 50000, -1}, 768 * kKiB, true},
        {"2 KiB/s, then nothing more", {2 * kKiB, -1, 0, 512 * kKiB}, 768 * kKiB, false},
        // Once the file is all with the systems, only what the exchange's
        // system has not acknowledged tells that it is not taken.
        {"2 KiB/s, a file the systems hold, then nothing more", {2 * kKiB, -1, 0, 96 * kKiB}, 160 * kKiB, false},
    };
    for (const PacedCase &c : cases)
        runPaced(c);
}
