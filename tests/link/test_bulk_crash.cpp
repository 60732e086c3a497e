// Crash trials of the bulk download: a tool process downloading a whole
// populated site into a site file is killed at random moments.  Afterwards
// the file passes the integrity check and each of its tables holds either
// the rows it had before the download or the downloaded ones, never a mix.
//
// DRAVIN_CRASH_TRIALS sets the number of trials (12 by default).
#include "bulkfixture.h"

#include "platform/db/safety.h"
#include "support/shares.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using namespace dravin;
using namespace dravin::test;

namespace {

int trials()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("DRAVIN_CRASH_TRIALS", &ok);
    return ok && n > 0 ? n : 12;
}

// Every table of a file with its rows as text, in stored order.
QMap<QString, QStringList> contents(const QString &path)
{
    QMap<QString, QStringList> out;
    auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    for (const QString &t : file->tableNames()) {
        QStringList &rows = out[t];
        db::RowReader r(*file, QStringLiteral("SELECT * FROM ") + db::Database::quoteName(t) + QStringLiteral(" ORDER BY rowid"));
        while (r.next()) {
            QStringList cells;
            for (int i = 0; i < r.fieldCount(); ++i)
                cells << (r.value(i).isNull() ? QStringLiteral("\\N") : r.value(i).toString());
            rows << cells.join(u'|');
        }
    }
    return out;
}

class BulkCrash : public BulkFixture {
protected:
    QRandomGenerator random{20261213};

    // The simulator's store written as a fixture file, for the child's own
    // simulator.
    QString writeFixture()
    {
        const QString path = tmp.filePath(QStringLiteral("populated.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sysinfo " + sim.systemRecord().toHex(' ') + '\n');
        for (int id : sim.programStore().ids()) {
            const QList<QByteArray> records = sim.store(id);
            if (records.isEmpty())
                f.write(QByteArray::number(id) + '\n');
            // A fixture line holds at most 255 bytes; the reply carries the
            // records' bytes one after another, so a longer one goes in
            // pieces of a frame's length.  A record that fits on a line is
            // written once, whole: a piece of it written again would be
            // sent as more records.
            for (const QByteArray &r : records) {
                const qsizetype piece = r.size() > 255 ? 72 : r.size();
                for (qsizetype at = 0; at < r.size(); at += piece)
                    f.write(QByteArray::number(id) + ' ' + r.mid(at, piece).toHex(' ') + '\n');
            }
        }
        return path;
    }

    // Runs the child on `site`; kills it `killAfterMs` after it said ready
    // (never when negative).  True when it was killed while running;
    // `downloadMs` is the time from ready to its end.
    bool runChild(const QString &fixture, const QString &site, int killAfterMs, qint64 *downloadMs = nullptr)
    {
        QProcess child;
        child.setProgram(QStringLiteral(DRAVIN_DOWNLOAD_CHILD));
        child.setArguments({fixture, site});
        // The child's own temporary folders go inside this test's folder:
        // a killed child cannot remove them, the test's folder removes them.
        const QString childTmp = tmp.filePath(QStringLiteral("child-tmp"));
        QDir().mkpath(childTmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), childTmp);
        child.setProcessEnvironment(env);
        child.start();
        EXPECT_TRUE(child.waitForStarted(30000));
        EXPECT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
        QElapsedTimer timer;
        timer.start();
        const bool finished = child.waitForFinished(killAfterMs >= 0 ? killAfterMs : 120000);
        if (downloadMs)
            *downloadMs = timer.elapsed();
        if (!finished && killAfterMs >= 0) {
            child.kill();   // SIGKILL, to this child's own pid
            child.waitForFinished(30000);
            return true;
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        return false;
    }
};

// The trials run in two shares, a test each, with draws of their own, so
// that neither runs long.
constexpr int kShares = 2;

class BulkCrashShares : public BulkCrash, public ::testing::WithParamInterface<int> {};

TEST_P(BulkCrashShares, AKilledDownloadLeavesEachTableOldOrNew)
{
    const int share = GetParam();
    random.seed(20261213 + share);
    const int shareTrials = (trials() + kShares - 1 - share) / kShares;
    // The exchange holds a populated site.
    const QString source = newSite(QStringLiteral("source"));
    {
        auto file = files::OpenSiteFile(source);
        populate(*file);
    }
    const auto upItems = allItems(1);
    beginTransfer(1, source);
    RecordingView upView;
    ASSERT_TRUE(link::RunBulkUpload(link::BuildUploadList(upItems), upView).finished);
    link::FinishBulkTransfer();
    const QString fixture = writeFixture();

    // The file before the download, and after a whole one.
    const QString old = newSite(QStringLiteral("old"));
    st->ProgramDb.reset();
    const QByteArray oldBytes = FileBytes(old);
    const QMap<QString, QStringList> before = contents(old);
    const QString whole = tmp.filePath(QStringLiteral("whole.qzd"));
    ASSERT_TRUE(QFile::copy(old, whole));
    qint64 runMs = 0;
    runChild(fixture, whole, -1, &runMs);
    const QMap<QString, QStringList> after = contents(whole);
    int changed = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        changed += before.value(it.key()) != *it;
    ASSERT_GT(changed, 50) << "the download changes too few tables to tell a mix";

    const QString site = tmp.filePath(QStringLiteral("site.qzd"));
    int killedRunning = 0, leftOld = 0, leftNew = 0;
    for (int trial = 0; trial < shareTrials; ++trial) {
        SCOPED_TRACE(trial);
        QFile::remove(site);
        {
            QFile f(site);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldBytes);
        }
        killedRunning += runChild(fixture, site, int(random.bounded(int(runMs) + 1)));

        // The open check as File Open runs it rolls back what the crash left.
        files::SiteFileProblem problem = files::SiteFileProblem::None;
        auto check = files::OpenSiteFileForCheck(site, &problem);
        ASSERT_TRUE(check) << "problem " << int(problem);
        EXPECT_TRUE(check->integrityOk());
        check.reset();
        EXPECT_FALSE(db::HasJournal(site));

        const QMap<QString, QStringList> now = contents(site);
        EXPECT_EQ(now.keys(), after.keys());
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const bool isOld = *it == before.value(it.key());
            const bool isNew = *it == after.value(it.key());
            EXPECT_TRUE(isOld || isNew) << "table " << it.key().toStdString() << " holds a mix";
            if (!isOld && isNew)
                ++leftNew;
            else if (isOld && !isNew)
                ++leftOld;
        }
    }
    std::printf("[ measure  ] whole download %lld ms; killed while running %d of %d; tables left old %d, new %d\n",
                static_cast<long long>(runMs), killedRunning, shareTrials, leftOld, leftNew);
}

INSTANTIATE_TEST_SUITE_P(Trials, BulkCrashShares, ::testing::Range(0, kShares), ShareNames(kShares));

} // namespace
