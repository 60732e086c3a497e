// The one way a site file is taken into use, from the on-line transfer:
// each kind of change another program may make to a file of the current
// version or an older one, taken by Link > Download into an existing file
// and by Link > Upload as the user chooses them (the file dialog, the pass
// code, then the run).  A change the open refuses is refused naming its
// table before anything is sent or stored, the file byte for byte as it was
// and nothing left beside it; a file that is taken (a plain index) gets
// from a download of the table what an unchanged file of the same kind
// gets, and sends in an upload what an unchanged file sends, read back by a
// download into a new file.  DRAVIN_WAYIN_ALL=1 adds every older version.
#include "bulkfixture.h"

#include "files/oldersitefile.h"
#include "files/sitefiles.h"
#include "files/wayinchanges.h"
#include "transfer/comparequeries.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <cstdio>
#include <optional>

using namespace dravin;
using namespace dravin::test;
using link::LoadMessage;

namespace {

class WayInOnLine : public BulkFixture {
protected:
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
        // the code refuses is not shown a window, the refusal is said.
        files::FileWindowHooks hooks = files::fileWindowHooks();
        hooks.showPassCodeWindow = [](QWidget *) {
            files::PassCodeForm form;
            if (form.loaded())
                link::TransferPassCodeAccepted(form);   // the file's code taken as typed right
            else
                dialogs::MsgBox(form.refusal(), dialogs::Icon::Critical, dialogs::Buttons::Ok);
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
    // columns read by name, sorted.
    static QStringList rowsByName(const QString &path, const QString &table)
    {
        QStringList names;
        {
            auto templ = db::Database::open(files::TemplatePath(), db::Database::OpenMode::ReadOnly);
            const std::optional<db::TableDef> def = templ->tableDef(table);
            for (const db::FieldDef &f : def->fields)
                names << db::Database::quoteName(f.name);
        }
        QStringList out;
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        auto rs = file->openRecordset(
            QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), db::Database::quoteName(table)));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->value(i).isNull() ? QStringLiteral("\\N") : rs->value(i).toString());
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
    QStringList through(int mode, const QString &path, const QString &table, QString *refusal)
    {
        const QVector<LoadMessage> down = messagesOf(2, table);
        if (mode == 2) {
            *refusal = transferWith(2, path, down);
            return refusal->isEmpty() ? rowsByName(path, table) : QStringList();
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
            readBack = rowsByName(fresh, table);
            QFile::remove(fresh);
        }
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            sim.setStore(it.key(), *it);
        return readBack;
    }
};

TEST_F(WayInOnLine, EachKindOfChangeIsRefusedNamingItsTableOrMovesEveryFieldByItsName)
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
    struct Source {
        QString name;
        std::function<QString(const QString &folder)> make;
        QString table, key, a, b;
    };
    const auto current = [base](const QString &folder) {
        const QString path = QDir(folder).filePath(QStringLiteral("site.qzd"));
        return QFile::copy(base, path) ? path : QString();
    };
    const auto older = [templ](int version) {
        return [templ, version](const QString &folder) { return MakeOlderSiteFile(folder, templ, version); };
    };
    std::vector<Source> sources = {
        {QStringLiteral("current"), current, QStringLiteral("724"), QStringLiteral("port_no"),
         QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")},
        {QStringLiteral("current"), current, QStringLiteral("714"), QStringLiteral("entry_no"),
         QStringLiteral("digit_count"), QStringLiteral("dest_value")},
        // 724, which the version-up reads, and 300, which it rebuilds.
        {QStringLiteral("3.00"), older(300), QStringLiteral("724"), QStringLiteral("port_no"),
         QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")},
        {QStringLiteral("3.00"), older(300), QStringLiteral("300"), QStringLiteral("port_no"), QStringLiteral("f5"),
         QStringLiteral("f6")},
    };
    if (qEnvironmentVariableIntValue("DRAVIN_WAYIN_ALL") == 1) {
        for (const int version : kOlderVersions) {
            if (version == 210 || version == 300)
                continue;
            const QString name = QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
            sources.push_back({name, older(version), QStringLiteral("724"), QStringLiteral("port_no"),
                               QStringLiteral("tenant1_no"), QStringLiteral("tenant2_no")});
            sources.push_back({name, older(version), QStringLiteral("300"), QStringLiteral("port_no"),
                               QStringLiteral("f5"), QStringLiteral("f6")});
        }
    }
    const std::pair<int, const char *> callers[] = {
        {2, "the transfer's download"},
        {1, "the transfer's upload, read back by a download into a new file"},
    };
    // caller: kind: refused, taken
    QMap<QString, QMap<QString, std::pair<int, int>>> counts;
    const QString folder = tmp.filePath(QStringLiteral("wayin"));
    const auto fresh = [&](const Source &source) {
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        return source.make(folder);
    };
    for (const Source &source : sources) {
        for (const auto &[mode, callerName] : callers) {
            // What an unchanged file of the same kind gives through the caller.
            QString refusal;
            const QString unchanged = fresh(source);
            ASSERT_FALSE(unchanged.isEmpty());
            const QStringList want = through(mode, unchanged, source.table, &refusal);
            ASSERT_EQ(refusal, QString()) << source.name.toStdString() << " " << callerName;
            ASSERT_FALSE(want.isEmpty()) << source.name.toStdString() << " " << source.table.toStdString() << " "
                                         << callerName << ": no row to compare";
            for (const Change &c : changesOf(source.table, source.key, source.a, source.b)) {
                SCOPED_TRACE(QStringLiteral("%1 file, %2 in %3, %4")
                                 .arg(source.name, QLatin1String(c.kind), source.table, QLatin1String(callerName))
                                 .toStdString());
                const QString path = fresh(source);
                ASSERT_FALSE(path.isEmpty());
                {
                    auto file = db::Database::open(path);
                    c.make(*file);
                }
                const QByteArray before = FileBytes(path);
                const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                const QStringList got = through(mode, path, source.table, &refusal);
                // Counted by what the caller did, not by what it should do.
                auto &[refused, taken] = counts[QLatin1String(callerName)][QLatin1String(c.kind)];
                ++(refusal.isEmpty() ? taken : refused);
                EXPECT_EQ(st->TransferMode, 0);
                if (c.refused.isEmpty()) {
                    EXPECT_EQ(refusal, QString());
                    EXPECT_EQ(got, want) << "the fields did not go by their columns' names";
                    continue;
                }
                // A table with more columns than its version wrote is of a
                // later version than the file claims, refused as such, named.
                const QString laterVersion = text(32259).arg(source.name) + QStringLiteral("\r\n");
                if (!(refusal.startsWith(laterVersion) && refusal.contains(u'\'' + c.refused + u'\''))) {
                    EXPECT_EQ(refusal, refusalText(c));
                }
                EXPECT_TRUE(FileBytes(path) == before) << "the refused file was changed";
                EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), beside);
            }
        }
    }
    for (auto caller = counts.cbegin(); caller != counts.cend(); ++caller) {
        int refused = 0, taken = 0;
        for (auto kind = caller->cbegin(); kind != caller->cend(); ++kind) {
            std::printf("[ way in  ] %s, %s: %d refused, %d taken\n", qPrintable(caller.key()),
                        qPrintable(kind.key()), kind->first, kind->second);
            refused += kind->first;
            taken += kind->second;
        }
        EXPECT_GT(refused, 0) << caller.key().toStdString() << " refused no file";
        EXPECT_GT(taken, 0) << caller.key().toStdString() << " took no file";
    }
}

} // namespace
