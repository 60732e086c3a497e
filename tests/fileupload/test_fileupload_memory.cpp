// The memory the program-file upload holds, measured in a tool process of
// its own (dravin-upload-child) that chooses one file and uploads it to the
// program-file service of this process: a large file costs no more memory
// than a small one, and choosing one where the address space is capped, as
// on a machine short of memory, ends in a normal run or a message, never in
// an abort.  The large files are sparse: they take no room on disk.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "exchange-sim/programfileservice.h"
#include "fileupload/chosenfile.h"
#include "fileupload/filemessages.h"
#include "support/testsupport.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dravin;

namespace {

struct ChildRun {
    bool finished = false;     // it exited by itself (no crash, no time-out)
    int exitCode = -1;
    long peakKiB = -1;         // the peak resident memory over the run, above what it held before
    bool taken = false;        // the file was chosen
    QStringList messages;
    QString errors;
};

// Runs the child on `path`; with a `port`, the child uploads to the service
// listening there, whose replies need this process's events to run.
ChildRun RunChild(const QString &path, quint16 port, int headroomMiB)
{
    QProcess child;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(240000, &loop, &QEventLoop::quit);
    child.start(QStringLiteral(DRAVIN_UPLOAD_CHILD),
                {path, QString::number(port), QString::number(headroomMiB)});
    loop.exec();
    ChildRun run;
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.finished = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.errors = QString::fromUtf8(child.readAllStandardError());
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() >= 2) {
        run.peakKiB = lines[0].toLong();
        run.taken = lines[1] == QLatin1String("1");
        run.messages = lines.mid(2);
    }
    return run;
}

// A program file for the main board of `size` bytes: its header, then
// zeros that take no room on disk.
QString SparseProgramFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("Zentra xxx-KVX").leftJustified(fileupload::kProgramHeaderSize, 'h'));
    EXPECT_TRUE(f.resize(size));
    return path;
}

class FileUploadMemory : public ::testing::Test {
protected:
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    QTemporaryDir tmp;
    sim::ProgramFileService files;
    quint16 port = 0;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        const auto p = files.start(0);
        ASSERT_TRUE(p.has_value());
        port = *p;
    }
    void TearDown() override
    {
        files.stop();
        app::CloseSharedDatabases();
    }
};

// Choosing a sparse file of 1 GiB where the address space has 256 MiB to
// spare: the file is taken, in a normal run; and one over 4 GiB is refused
// in its own words.
TEST_F(FileUploadMemory, ChoosingALargeFileWithTheAddressSpaceCappedEndsNormally)
{
    struct Case {
        const char *what;
        qint64 size;
        bool taken;
        QStringList messages;
    };
    const Case cases[] = {
        {"1 GiB", qint64(1) << 30, true, {}},
        {"over 4 GiB", fileupload::kLargestProgramFile + 1, false, {app::GetLangText(32762)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = SparseProgramFile(tmp, QStringLiteral("KVX_BIG.PGM"), c.size);
        const ChildRun run = RunChild(path, 0, 256);
        ASSERT_TRUE(run.finished) << "the child did not end by itself: " << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.taken, c.taken);
        EXPECT_EQ(run.messages, c.messages);
        QFile::remove(path);
    }
}

// Choosing and uploading a sparse file of 1 GiB raises the tool's peak
// resident memory no more than a few MiB above what a file of 64 KiB does.
// The exchange drops the large upload once 8 MiB of it arrived, which ends
// the run with its message: the choice, the check at Upload and the first
// pieces sent are what is measured.
TEST_F(FileUploadMemory, ALargeFileCostsNoMoreMemoryThanASmallOne)
{
    const QString small = SparseProgramFile(tmp, QStringLiteral("KVX_SMALL.PGM"), 64 * 1024);
    const ChildRun smallRun = RunChild(small, port, 0);
    ASSERT_TRUE(smallRun.finished) << smallRun.errors.toStdString();
    ASSERT_EQ(smallRun.exitCode, 0) << smallRun.errors.toStdString();
    EXPECT_TRUE(smallRun.messages.contains(app::GetLangText(2159))) << smallRun.messages.join(u'|').toStdString();
    EXPECT_EQ(files.lastUpload(), test::FileBytes(small));

    const QString large = SparseProgramFile(tmp, QStringLiteral("KVX_LARGE.PGM"), qint64(1) << 30);
    files.addFault({sim::ProgramFileService::Reply::LastBlock, sim::ProgramFileService::FaultKind::CloseMidData,
                    8 << 20});
    const ChildRun largeRun = RunChild(large, port, 0);
    ASSERT_TRUE(largeRun.finished) << largeRun.errors.toStdString();
    ASSERT_EQ(largeRun.exitCode, 0) << largeRun.errors.toStdString();
    EXPECT_TRUE(largeRun.taken);
    EXPECT_GE(files.uploadReceived().size(), 4 << 20) << "the upload did not get under way";
    std::printf("[ measure  ] peak memory grown: 64 KiB file %ld KiB, 1 GiB file %ld KiB\n", smallRun.peakKiB,
                largeRun.peakKiB);
    EXPECT_LE(largeRun.peakKiB, smallRun.peakKiB + 8 * 1024);
}

} // namespace
