// The program-file upload on the tool's own clock (Qt timers, real pauses)
// against a program-file service on a thread of its own: nothing the
// service does wakes the test's thread, as an exchange on another machine
// would not, and nothing else happens there.  The service drops a
// connection that stays silent for 10 s, as the exchange does after 90 s.
#include "exchange-sim/programfileservice.h"
#include "fileupload/uploadsession.h"
#include "link/clock.h"
#include "link/linkstate.h"
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using fileupload::FileUploadSession;
using fileupload::UploadEnd;
using sim::ProgramFileService;

namespace {

constexpr int kDropMs = 10000;

// The service, made, run and destroyed on its own thread.
class ServiceThread {
public:
    ServiceThread()
    {
        thread_.start();
        service_ = new ProgramFileService;
        service_->moveToThread(&thread_);
        run([this](ProgramFileService &s) {
            s.setIdleDropMs(kDropMs);
            port_ = s.start(0).value_or(0);
        });
    }
    ~ServiceThread()
    {
        QMetaObject::invokeMethod(service_, [this] { delete service_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    void run(const std::function<void(ProgramFileService &)> &work)
    {
        QMetaObject::invokeMethod(service_, [&] { work(*service_); }, Qt::BlockingQueuedConnection);
    }
    quint16 port() const { return port_; }

private:
    QThread thread_;
    ProgramFileService *service_ = nullptr;
    quint16 port_ = 0;
};

class FileUploadRealClock : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    link::ScopedLinkContext context{std::make_unique<link::SystemClock>()};
    QTemporaryDir tmp;
    ServiceThread service;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        ASSERT_FALSE(text(2159).isEmpty());
        ASSERT_NE(service.port(), 0);
        st->LinkKind = 2;
        st->IpAddress = QStringLiteral("127.0.0.1");
    }

    void TearDown() override { app::CloseSharedDatabases(); }

    // A session with the service's list, the file of `size` bytes opened.
    std::unique_ptr<FileUploadSession> sessionWithFile(qint64 size)
    {
        auto s = std::make_unique<FileUploadSession>(true, true);
        s->filePort = service.port();
        EXPECT_TRUE(s->RequestFileUploadConnect());
        s->DispFileListIntoGrid();
        QByteArray bytes(size, '\x5A');
        bytes.replace(0, 14, QByteArray("Zentra xxx-KVX"));
        const QString path = tmp.filePath(QStringLiteral("KVX_NEW.PGM"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        s->OpenFile(path);
        return s;
    }

    QStringList messageTexts()
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }
    static QString text(int id) { return app::GetLangText(static_cast<int16_t>(id)); }
};

// Five blocks with nothing else going on go one after the other, each after
// its pause: the upload ends in a small part of the time the exchange
// waits before it drops a silent connection.
TEST_F(FileUploadRealClock, BlocksFollowEachOtherAtThePaceOfTheirPauses)
{
    auto s = sessionWithFile(4 * fileupload::kLanBlockSize + 300);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    const qint64 ms = elapsed.elapsed();
    EXPECT_EQ(s->sentBlocks.size(), 5);
    EXPECT_TRUE(messageTexts().contains(text(2159))) << messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(messageTexts().contains(text(2155))) << messageTexts().join(u'|').toStdString();
    EXPECT_GE(ms, 5 * s->times.onLinePauseMs);
    EXPECT_LT(ms, kDropMs / 2);
}

// An exchange that never answers the last block: the wait for that answer
// ends on its own timer, and the upload is reported as failed.
TEST_F(FileUploadRealClock, ASilentLastBlockEndsOnItsReplyTimer)
{
    service.run([](ProgramFileService &s) {
        s.addFault({ProgramFileService::Reply::LastBlock, ProgramFileService::FaultKind::Silence, 0});
    });
    auto s = sessionWithFile(700);
    s->times.writeWaitSeconds = 1;   // the reply timer: one second more, 2 s
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(s->Upload(), UploadEnd::Ended);
    const qint64 ms = elapsed.elapsed();
    EXPECT_TRUE(messageTexts().contains(text(2155))) << messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(messageTexts().contains(text(2159)));
    EXPECT_GE(ms, 2000);
    EXPECT_LT(ms, kDropMs / 2 + 2000);
}

} // namespace
