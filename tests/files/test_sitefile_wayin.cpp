// The one way a site file is taken into use.  Each kind of change another
// program may make to a file of the current version or an older one goes
// through each check a caller runs: the check before the pass code (File >
// Open, the transfer's pass-code window), the step every caller takes
// after it (BringUpOpenFile: File > Open, the transfer's file, the
// conversion's source), and the check of the conversion's private copy.
// A change that could move, refuse or alter a stored value is refused
// naming its table (or the view or trigger and its table), the file byte
// for byte as it was and nothing left beside it; a change that cannot (a
// plain index, a CHECK removed, a table of another program's own) opens.
#include "files/fileinfo.h"
#include "files/wayinchanges.h"
#include "files/newfile.h"
#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>

using namespace dravin;
using namespace dravin::files;
using dravin::test::Change;
using dravin::test::changesOf;
using dravin::test::refusalText;

namespace {

class WayIn : public test::SiteFolderTest {
public:
    // The file as a caller takes it: the check before the pass code, then
    // the step into use.  Empty when it may be used; else what the user was
    // told.
    QString openAsFileOpen(const QString &path)
    {
        QString why;
        if (!FileIsOwnSystem(path, &why))
            return why;
        return takeIntoUse(path);
    }

    // Only the step into use, which every caller runs (the transfer's file
    // and the conversion's source as File > Open): it refuses what the
    // check before it refuses.
    QString takeIntoUse(const QString &path)
    {
        int16_t version = 0;
        {
            auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
            version = FileVersionOf(*file).value_or(0);
        }
        st->OnLine = false;
        st->DbFilePath = path;
        st->DbVersion = version;
        st->SourceVersion = version;
        st->TransferMode = 0;
        dialogs->messages.clear();
        const bool ok = BringUpOpenFile(version);
        st->ProgramDb.reset();
        if (ok)
            return {};
        EXPECT_EQ(st->DbVersion, kCurrentSchemaVersion) << "a refused file left DbVersion at its version";
        return dialogs->messages.isEmpty() ? QStringLiteral("(refused without a word)") : dialogs->messages.last().text;
    }

    // The conversion's source: the check of its private copy, then (an
    // older file) the step into use on that copy.
    QString openAsConversionSource(const QString &path)
    {
        QTemporaryDir copies;
        const QString copy = copies.filePath(QStringLiteral("source.qzd"));
        SiteFileProblem problem = SiteFileProblem::None;
        QString detail;
        int16_t version = 0;
        {
            auto file = OpenSiteFileCopy(path, copy, &problem, db::kStatementTimeLimitMs, &detail);
            if (!file)
                return SiteFileProblemText(problem, detail);
            version = FileVersionOf(*file).value_or(0);
        }
        return version < kCurrentSchemaVersion ? takeIntoUse(copy) : QString();
    }

    void runShare(int share, int shares);
};

// The kinds of change run in shares (the k-th of every `shares` kinds), one
// test each, so that each ends in a small part of a test's time limit.
void WayIn::runShare(int share, int shares)
{
    const QString templ = TemplatePath();
    const QString base = sitePath(QStringLiteral("base.qzd"));
    ASSERT_TRUE(BuildNewFile(base, QStringLiteral("Korea"), QStringLiteral("1234")).has_value());
    {
        auto file = db::Database::open(base);
        file->execute(QStringLiteral("INSERT OR REPLACE INTO [724] (port_no, device, tenant1_no, tenant2_no) "
                                     "VALUES (40, 8, '102', '103'), (41, 8, '104', '105')"));
        file->execute(QStringLiteral("INSERT OR REPLACE INTO [714] (entry_no, tenant_no, digit_count, dest_value) "
                                     "VALUES (40, 0, 15, 29), (41, 0, 15, 30)"));
    }
    // The files: each kind of change on a current file (724 and 714) and
    // on a file of 3.00 (724, which the version-up reads, and 300, which it
    // rebuilds: a column renamed at its version's width would lose its
    // values there unless the check of its form compares names); then
    // further (version, table) pairs, every one with DRAVIN_WAYIN_ALL=1.
    const int current = kCurrentSchemaVersion;
    const std::vector<test::WayInPair> pairs = test::wayInPairs(
        {{current, QStringLiteral("724"), QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")},
         {current, QStringLiteral("714"), QStringLiteral("digit_count"), QStringLiteral("dest_value")},
         {300, QStringLiteral("724"), QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")},
         {300, QStringLiteral("300"), QStringLiteral("f5"), QStringLiteral("f6")}},
        3, 1);
    const auto make = [&](int version, const QString &folder) {
        if (version != current)
            return test::MakeOlderSiteFile(folder, templ, version);
        const QString path = QDir(folder).filePath(QStringLiteral("site.qzd"));
        return QFile::copy(base, path) ? path : QString();
    };
    using Caller = QString (WayIn::*)(const QString &);
    const std::pair<const char *, Caller> callers[] = {
        {"File > Open", &WayIn::openAsFileOpen},
        {"the step into use alone (the transfer's file, the conversion's source)", &WayIn::takeIntoUse},
        {"the conversion's copy of its source", &WayIn::openAsConversionSource},
    };
    // caller: kind: refused, opened, skipped
    test::WayInCounts counts;
    const QString folder = sitePath(QStringLiteral("wayin"));
    const auto fresh = [&](int version) {
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        return make(version, folder);
    };
    // The kinds refused and the kinds taken are each dealt out in turn over
    // every file, not from the first share at each file, so that each share
    // holds some of both and a kind slow to make or to check falls to
    // another share on each file.
    std::array<int, 2> dealt{0, 0};
    for (const test::WayInPair &pair : pairs) {
        const QString name = test::versionName(pair.version);
        test::TableShape shape;
        {
            const QString path = fresh(pair.version);
            ASSERT_FALSE(path.isEmpty());
            auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
            shape = test::shapeOf(*file, pair.version, pair.table, pair.a, pair.b);
        }
        const std::vector<Change> changes = changesOf(shape);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            if (dealt[changes[i].refused.isEmpty() ? 1 : 0]++ % shares != share)
                continue;
            const Change &c = changes[i];
            const QString why = shape.whole.isEmpty() ? shape.skipped.value(QLatin1String(c.kind)) : shape.whole;
            if (!why.isEmpty()) {
                std::printf("[ way in ] skipped: %s file, %s in %s: %s\n", qPrintable(name), c.kind,
                            qPrintable(pair.table), qPrintable(why));
                for (const auto &[callerName, caller] : callers)
                    ++counts[QLatin1String(callerName)][QLatin1String(c.kind)][2];
                continue;
            }
            for (const auto &[callerName, caller] : callers) {
                SCOPED_TRACE(QStringLiteral("%1 file, %2 in %3, %4")
                                 .arg(name, QLatin1String(c.kind), pair.table, QLatin1String(callerName))
                                 .toStdString());
                const QString path = fresh(pair.version);
                ASSERT_FALSE(path.isEmpty());
                {
                    auto file = db::Database::open(path);
                    c.make(*file);
                }
                const QByteArray before = test::FileBytes(path);
                const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                const QString refusal = (this->*caller)(path);
                // Counted by what the caller did, not by what it should do.
                ++counts[QLatin1String(callerName)][QLatin1String(c.kind)][refusal.isEmpty() ? 1 : 0];
                if (c.refused.isEmpty() || (c.mayOpen && refusal.isEmpty())) {
                    EXPECT_EQ(refusal, QString());
                    continue;
                }
                test::expectRefused(c, refusal, text(32259).arg(name) + QStringLiteral("\r\n"), path, before, folder,
                                    beside);
            }
        }
    }
    test::reportWayInCounts(counts, "[ way in ]", "opened");
}

// Each kind is made and checked three times (once a caller) on a file of
// its own, so the opens' property runs in twice the usual shares.
constexpr int kOpenShares = 2 * test::kWayInShares;

class WayInShares : public WayIn, public ::testing::WithParamInterface<int> {};

TEST_P(WayInShares, EachKindOfChangeIsRefusedNamingItsTableByEveryCallerOrOpens)
{
    runShare(GetParam(), kOpenShares);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WayInShares, ::testing::Range(0, kOpenShares), test::ShareNames(kOpenShares));

} // namespace

namespace {

// A site file named through a link: the names beside it, its lock and its
// recovery are those of the file the link leads to, as the engine takes
// them.  A file of the user's under the target's journal name refuses each
// way in, naming it, and keeps its bytes; without it the file opens through
// the link, locked under the target's name.
TEST_F(WayIn, ThroughALinkTheFilesBesideTheTargetAreTheOnesLookedAt)
{
    const QString target = sitePath(QStringLiteral("s.qzd"));
    ASSERT_TRUE(BuildNewFile(target, QStringLiteral("Korea"), QStringLiteral("1234")).has_value());
    const QString link = sitePath(QStringLiteral("ls.qzd"));
    ASSERT_TRUE(QFile::link(QStringLiteral("s.qzd"), link));
    const QString journal = db::JournalPathOf(target);
    const QByteArray notes("the user's notes, kept beside the site\n");
    const QByteArray siteBytes = test::FileBytes(target);
    const QString refusal = SiteFileProblemText(SiteFileProblem::ForeignCompanion, journal);

    const auto ways = currentFileWaysIn();
    for (const auto &[what, way] : ways) {
        SCOPED_TRACE(what);
        {
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(notes);
        }
        for (const QString &name : {link, target})
            EXPECT_EQ(way(name), refusal) << name.toStdString();
        EXPECT_EQ(test::FileBytes(journal), notes);
        EXPECT_EQ(test::FileBytes(target), siteBytes);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        ASSERT_TRUE(QFile::remove(journal));
    }
    // Without it the file opens through the link, its lock beside the target.
    auto file = OpenSiteFile(link);
    ASSERT_TRUE(file);
    EXPECT_TRUE(QFileInfo::exists(LockPathOf(target)));
    EXPECT_FALSE(QFileInfo::exists(LockPathOf(link)));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
