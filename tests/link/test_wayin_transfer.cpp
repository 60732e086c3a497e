// The one way a site file is taken into use, from the on-line transfer:
// each kind of change another program may make to a file of the current
// version or an older one, taken by Link > Download into an existing file
// and by Link > Upload as the user chooses them (the file dialog, the pass
// code, then the run).  A change the open refuses is refused naming its
// table before anything is sent or stored, the file byte for byte as it was
// and nothing left beside it; a file that is taken (a plain index) gets
// from a download of the table what an unchanged file of the same kind
// gets, and sends in an upload what an unchanged file sends, read back by a
// download into a new file.  DRAVIN_WAYIN_ALL=1 takes every (version, table)
// pair the property knows; else a few, chosen by a printed seed.
#include "bulkfixture.h"

#include "files/oldersitefile.h"
#include "files/fileinfo.h"
#include "files/passcode.h"
#include "files/sitefiles.h"
#include "files/wayinchanges.h"
#include "transfer/comparequeries.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <array>
#include <cstdio>
#include <optional>

using namespace dravin;
using namespace dravin::test;
using link::LoadMessage;

namespace {

class WayInOnLine : public BulkFixture {
protected:
    // Whether the pass code is accepted by the window's own OK; else the
    // form goes straight to the transfer as the code's acceptance.
    bool byTheWindowsOk = true;

    // The messages of `table` in a run of `mode` (1 upload, 2 download).
    QVector<LoadMessage> messagesOf(int mode, const QString &table)
    {
        QVector<LoadMessage> list = mode == 2 ? link::BuildDownloadList(allItems(2))
                                              : link::BuildUploadList(allItems(1));
        list.removeIf([&](const LoadMessage &m) {
            return QString::number(transfer::GetMmcNoOfMsgId(m.msgId)) != table;
        });
        return list;
    }

    // Link > Download into the existing file `path` (mode 2) or Link >
    // Upload from it (mode 1), as the user chooses them; once the file is
    // taken, the run of `list` in place of the selection or comparison
    // window.  Empty when the file was taken and the run went to its end;
    // else what the user was told.
    QString transferWith(int mode, const QString &path, const QVector<LoadMessage> &list)
    {
        if (!onLine())
            goOnLine();
        link::OnLineServices &services = link::onLineServices();
        const auto selectWindow = services.showSelectItemWindow;
        const auto compareWindow = services.showCompareWindow;
        bool taken = false;
        link::BulkRun run;
        const auto runInstead = [&] {
            taken = true;
            RecordingView view;
            run = mode == 2 ? link::RunBulkDownload(list, view) : link::RunBulkUpload(list, view);
            link::FinishBulkTransfer();
        };
        services.showSelectItemWindow = runInstead;
        services.showCompareWindow = runInstead;
        dialogs->messages.clear();
        if (mode == 2)
            dialogs->answers = {dialogs::Answer::No};   // into an existing file
        dialogs->files.push_back(path);
        // The pass-code window as the tool shows it: a file its check before
        // the code refuses is not shown a window, the refusal is said; else
        // the file's code is typed and the window's own OK pressed (which
        // closes the window's connection to the file before the transfer
        // takes it).
        files::FileWindowHooks hooks = files::fileWindowHooks();
        hooks.showPassCodeWindow = [this](QWidget *) {
            files::PassCodeForm form;
            if (!form.loaded()) {
                dialogs::MsgBox(form.refusal(), dialogs::Icon::Critical, dialogs::Buttons::Ok);
                return;
            }
            if (!byTheWindowsOk) {
                // Another caller that takes the code as right, the window's
                // connection to the file still open.
                link::TransferPassCodeAccepted(form);
                return;
            }
            QString stored;
            {
                auto file = db::Database::open(app::state().DbFilePath, db::Database::OpenMode::ReadOnly);
                stored = files::ReadFileFacts(*file).storedPassCode;
            }
            QString typed;
            for (const QString &code : {QStringLiteral("ab12"), QStringLiteral("1234")})
                if (files::PassCodeMatches(code, stored))
                    typed = code;
            EXPECT_FALSE(typed.isEmpty()) << "the file's pass code is none the tests write";
            EXPECT_EQ(form.ok(typed), files::PassCodeForm::Outcome::Accepted);
        };
        files::ScopedFileWindowHooks passCodeWindow(hooks);
        app::mainHooks().LinkCommand(mode == 2 ? 2 : 3);
        services.showSelectItemWindow = selectWindow;
        services.showCompareWindow = compareWindow;
        if (taken)
            return run.finished ? QString() : QStringLiteral("(the run did not end) ") + link::RunReport(run);
        return lastMessage().isEmpty() ? QStringLiteral("(refused without a word)") : lastMessage();
    }

    // The rows of `table` in the file, each as the values of the template's
    // columns read by name (but those `leftOut`), sorted; with `nullAsEmpty`
    // a Null reads as empty text.
    static QStringList rowsByName(const QString &path, const QString &table, const QStringList &leftOut = {},
                                  bool nullAsEmpty = false)
    {
        QStringList names;
        {
            auto templ = db::Database::open(files::TemplatePath(), db::Database::OpenMode::ReadOnly);
            const std::optional<db::TableDef> def = templ->tableDef(table);
            for (const db::FieldDef &f : def->fields)
                if (!leftOut.contains(f.name, Qt::CaseInsensitive))
                    names << db::Database::quoteName(f.name);
        }
        QStringList out;
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        auto rs = file->openRecordset(
            QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), db::Database::quoteName(table)));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->value(i).isNull() && !nullAsEmpty ? QStringLiteral("\\N") : rs->value(i).toString());
            out << cells.join(u'|');
        }
        out.sort();
        return out;
    }

    // What the file at `path` gives through `mode`: after a download, the
    // table's rows in it; after an upload, the table's rows a download of
    // what the exchange then holds stores into a new file (the exchange
    // gets its own records back after).  Empty with `refusal` set when the
    // file was not taken.
    QStringList through(int mode, const QString &path, const QString &table, QString *refusal,
                        const QStringList &leftOut = {}, bool nullAsEmpty = false)
    {
        const QVector<LoadMessage> down = messagesOf(2, table);
        if (mode == 2) {
            *refusal = transferWith(2, path, down);
            return refusal->isEmpty() ? rowsByName(path, table, leftOut, nullAsEmpty) : QStringList();
        }
        QMap<int, QList<QByteArray>> held;
        for (const LoadMessage &m : down)
            held[m.msgId] = sim.store(m.msgId);
        *refusal = transferWith(1, path, messagesOf(1, table));
        QStringList readBack;
        if (refusal->isEmpty()) {
            const QString fresh = newSite(QStringLiteral("readback"));
            st->ProgramDb.reset();
            const link::BulkRun run = downloadInto(fresh, down);
            EXPECT_TRUE(run.finished) << link::RunReport(run).toStdString();
            // The tool is on line with its work database again.
            link::ReopenWorkDb();
            readBack = rowsByName(fresh, table, leftOut, nullAsEmpty);
            QFile::remove(fresh);
        }
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            sim.setStore(it.key(), *it);
        return readBack;
    }

public:
    void runShare(int share, int shares);
};

// The kinds of change run in shares (the k-th of every `shares` kinds), one
// test each, so that each ends in a small part of a test's time limit.
void WayInOnLine::runShare(int share, int shares)
{
    // The exchange holds a populated site, so that each table's download
    // and upload carries records.
    ASSERT_TRUE(giveTheExchangeAPopulatedSite()) << lastMessage().toStdString();
    const QString templ = files::TemplatePath();
    const QString base = newSite(QStringLiteral("base"));
    {
        auto file = db::Database::open(base);
        file->execute(QStringLiteral("INSERT OR REPLACE INTO [724] (port_no, device, tenant1_no, tenant2_no) "
                                     "VALUES (40, 8, '102', '103'), (41, 8, '104', '105')"));
        file->execute(QStringLiteral("INSERT OR REPLACE INTO [714] (entry_no, tenant_no, digit_count, dest_value) "
                                     "VALUES (40, 0, 15, 29), (41, 0, 15, 30)"));
    }
    // Each kind of change on a current file (724 and 714) and on a file of
    // 3.00 (724, which the version-up reads, and 300, which it rebuilds);
    // then further (version, table) pairs, every one with DRAVIN_WAYIN_ALL=1.
    const int current = files::kCurrentSchemaVersion;
    const std::vector<WayInPair> pairs = wayInPairs(
        {{current, QStringLiteral("724"), QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")},
         {current, QStringLiteral("714"), QStringLiteral("digit_count"), QStringLiteral("dest_value")},
         {300, QStringLiteral("724"), QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")},
         {300, QStringLiteral("300"), QStringLiteral("f5"), QStringLiteral("f6")}},
        2, 2);
    const std::pair<int, const char *> callers[] = {
        {2, "the transfer's download"},
        {1, "the transfer's upload, read back by a download into a new file"},
    };
    // caller: kind: refused, taken, skipped
    WayInCounts counts;
    const QString folder = tmp.filePath(QStringLiteral("wayin"));
    const auto fresh = [&](int version) {
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        if (version != current)
            return MakeOlderSiteFile(folder, templ, version);
        const QString path = QDir(folder).filePath(QStringLiteral("site.qzd"));
        return QFile::copy(base, path) ? path : QString();
    };
    const auto skip = [&](const char *callerName, const char *kind, const QString &what, const QString &why) {
        std::printf("[ way in  ] skipped: %s, %s, %s: %s\n", callerName, kind, qPrintable(what), qPrintable(why));
        ++counts[QLatin1String(callerName)][QLatin1String(kind)][2];
    };
    for (const WayInPair &pair : pairs) {
        const QString name = versionName(pair.version);
        const QString what = QStringLiteral("%1 file, %2").arg(name, pair.table);
        TableShape shape;
        {
            const QString path = fresh(pair.version);
            ASSERT_FALSE(path.isEmpty());
            auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
            shape = shapeOf(*file, pair.version, pair.table, pair.a, pair.b);
        }
        const std::vector<Change> changes = changesOf(shape);
        for (const auto &[mode, callerName] : callers) {
            QString whole = shape.whole;
            if (whole.isEmpty() && messagesOf(2, pair.table).isEmpty())
                whole = QStringLiteral("no message carries the table");
            // What an unchanged file of the same kind gives through the caller.
            QString refusal;
            QStringList want;
            if (whole.isEmpty()) {
                const QString unchanged = fresh(pair.version);
                ASSERT_FALSE(unchanged.isEmpty());
                want = through(mode, unchanged, pair.table, &refusal);
                ASSERT_EQ(refusal, QString()) << what.toStdString() << " " << callerName;
                if (want.isEmpty())
                    whole = QStringLiteral("the exchange holds no record of the table");
            }
            for (std::size_t i = 0; i < changes.size(); ++i) {
                if (!inShare(changes, i, share, shares))
                    continue;
                const Change &c = changes[i];
                const QString why = whole.isEmpty() ? shape.skipped.value(QLatin1String(c.kind)) : whole;
                if (!why.isEmpty()) {
                    skip(callerName, c.kind, what, why);
                    continue;
                }
                SCOPED_TRACE(QStringLiteral("%1 file, %2 in %3, %4")
                                 .arg(name, QLatin1String(c.kind), pair.table, QLatin1String(callerName))
                                 .toStdString());
                const QString path = fresh(pair.version);
                ASSERT_FALSE(path.isEmpty());
                {
                    auto file = db::Database::open(path);
                    c.make(*file);
                }
                const QByteArray before = FileBytes(path);
                const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                const QStringList got = through(mode, path, pair.table, &refusal);
                // Counted by what the caller did, not by what it should do.
                ++counts[QLatin1String(callerName)][QLatin1String(c.kind)][refusal.isEmpty() ? 1 : 0];
                EXPECT_EQ(st->TransferMode, 0);
                if (c.mayOpen && refusal.isEmpty()) {
                    // The version-up made the table the file lacked: a
                    // download fills it as it fills the unchanged file's,
                    // an upload sends the rows it was made with.
                    if (mode == 2) {
                        EXPECT_EQ(got, want) << "the fields did not go by their columns' names";
                    }
                    continue;
                }
                if (c.refused.isEmpty()) {
                    EXPECT_EQ(refusal, QString());
                    EXPECT_EQ(got, want) << "the fields did not go by their columns' names";
                    continue;
                }
                expectRefused(c, refusal, text(32259).arg(name) + QStringLiteral("\r\n"), path, before, folder,
                              beside);
            }
        }
    }
    reportWayInCounts(counts, "[ way in  ]", "taken");
}

class WayInOnLineShares : public WayInOnLine, public ::testing::WithParamInterface<int> {};

TEST_P(WayInOnLineShares, EachKindOfChangeIsRefusedNamingItsTableOrMovesEveryFieldByItsName)
{
    runShare(GetParam(), test::kWayInShares);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WayInOnLineShares, ::testing::Range(0, test::kWayInShares),
                         test::ShareNames(test::kWayInShares));

// Site files as each release writes them, made from the tables of their
// version's own form (never a copy of this build's template), through Link
// > Download into the file and Link > Upload from it, in rollback mode and
// in WAL mode as another program leaves it when it closes cleanly: each is
// taken; a download of 724 stores in it what it stores in a current file,
// every field under its column's name; an upload sends every row the file
// holds, read back by a download into a new file; and nothing is left
// beside the file.  The code is typed into the pass-code window and its
// OK pressed, as the user does.
class OwnFormOnLine : public WayInOnLine, public ::testing::WithParamInterface<test::ReleaseForm> {};

TEST_P(OwnFormOnLine, EachVersionsFileIsTakenByTheDownloadAndTheUploadWithEveryRow)
{
    const int version = GetParam().version;
    const QString name = versionName(version);
    ASSERT_TRUE(giveTheExchangeAPopulatedSite()) << lastMessage().toStdString();
    const QString table = QStringLiteral("724");
    const QString folder = tmp.filePath(QStringLiteral("ownform"));
    const auto fresh = [&](int v, bool wal) {
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = v == 210 ? MakeOldestSiteFile(folder, QString())
                             : v == files::kCurrentSchemaVersion ? MakeCurrentSiteFile(folder)
                                                                 : MakeOlderSiteFile(folder, v, GetParam().rows);
        if (path.isEmpty())
            return path;
        auto file = db::Database::open(path);
        // The site's row is of the exchange's system kind.
        file->execute(QStringLiteral("UPDATE file_info SET System_id = ? WHERE System_id = 38"), {st->SystemKind});
        if (wal) {
            EXPECT_EQ(file->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        }
        return path;
    };
    const auto beside = [&](const QString &path) {
        const QFileInfo info(path);
        QStringList names = info.dir().entryList({info.fileName() + u'*'}, QDir::Files | QDir::Hidden);
        names.removeAll(info.fileName());
        return names;
    };
    QString refusal;
    // What a download of the table stores in a current file.
    const QStringList want = through(2, fresh(files::kCurrentSchemaVersion, false), table, &refusal);
    ASSERT_EQ(refusal, QString());
    ASSERT_FALSE(want.isEmpty());
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 file%2").arg(name, wal ? QStringLiteral(" in WAL mode") : QString()).toStdString());
        {
            const QString path = fresh(version, wal);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(through(2, path, table, &refusal), want) << "the download into the file";
            EXPECT_EQ(refusal, QString()) << "the download into the file";
            EXPECT_EQ(beside(path), QStringList());
        }
        {
            const QString path = fresh(version, wal);
            ASSERT_FALSE(path.isEmpty());
            // Every row the file held (as it holds it once taken) went, each
            // field the message carries under its column's name: the
            // device is the exchange's own (the card in the slot), and an
            // empty station number reads back as empty text.
            const QStringList leftOut = {QStringLiteral("device")};
            const QStringList sent = through(1, path, table, &refusal, leftOut, true);
            EXPECT_EQ(refusal, QString()) << "the upload from the file";
            EXPECT_FALSE(sent.isEmpty());
            for (const QString &row : rowsByName(path, table, leftOut, true))
                EXPECT_TRUE(sent.contains(row)) << "not sent: " << row.toStdString();
            EXPECT_EQ(beside(path), QStringList());
        }
    }
}

// A file in WAL mode another program closed cleanly, its code accepted by
// the pass-code window's OK or handed to the transfer by another caller
// with the window's connection to the file still open: the transfer closes
// that connection before it takes the file, and the download stores in it
// what it stores in the file in rollback mode, leaving nothing beside it.
TEST_F(WayInOnLine, AFileInWalModeIsTakenWhoeverAcceptsItsCode)
{
    ASSERT_TRUE(giveTheExchangeAPopulatedSite()) << lastMessage().toStdString();
    const QString table = QStringLiteral("724");
    const QString folder = tmp.filePath(QStringLiteral("walcallers"));
    const auto fresh = [&](bool wal) {
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = MakeCurrentSiteFile(folder);
        if (wal && !path.isEmpty()) {
            auto file = db::Database::open(path);
            EXPECT_EQ(file->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        }
        return path;
    };
    QString refusal;
    const QStringList want = through(2, fresh(false), table, &refusal);
    ASSERT_EQ(refusal, QString());
    ASSERT_FALSE(want.isEmpty());
    for (const bool windowsOk : {true, false}) {
        SCOPED_TRACE(windowsOk ? "the window's OK" : "another caller");
        byTheWindowsOk = windowsOk;
        const QString path = fresh(true);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(through(2, path, table, &refusal), want);
        EXPECT_EQ(refusal, QString());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site.qzd")});
    }
    byTheWindowsOk = true;
}

INSTANTIATE_TEST_SUITE_P(Versions, OwnFormOnLine, ::testing::ValuesIn(test::EveryReleaseForm()),
                         test::ReleaseFormName);

} // namespace
