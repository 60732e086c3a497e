// One property over the site files other programs and older releases
// wrote, and over those the tool writes itself.  The domain:
// - every file the tool writes: a new file, a copy by Save As, the file a
//   download into a new file makes, each older version's file as its
//   release wrote it (brought up at the open), the oldest form with its
//   tables as narrow as that release held them, and the same file stamped
//   current by an earlier release without its tables brought up;
// - for each older version, each table its version holds in a form of its
//   own with each of its columns left out in turn, and with a plain index
//   of another program on one of its columns;
// - for each table of the current form, each column declared anew in each
//   way (another name of the same type, another width, no width).
// Each file is opened as File > Open opens it (the check, then the
// version-up or the bring-up of the oldest form).  It is refused naming its
// table, byte for byte as it was and with nothing left beside it (a file
// the tool writes is never refused); or it opens, and then every sheet
// saved with no edit changes no stored row of any table (but where the
// rules of its program make the save write it), and a download of every
// message of the whole site stores every field as it does into a file of
// the template, or stops naming the file's own altered table, whose rows
// it leaves as they were.
//
// By default the domain is sampled: each older table has one of its
// columns left out and each current table one column declared anew in one
// way, turning with the table, and the saves and the download run on the
// first file that opens of each part of the domain, on every sixth after
// it, and on the new file, the file a download makes and the two files of
// the oldest form.  DRAVIN_WHOLE_FILE_DOMAIN=1 runs the whole domain;
// DRAVIN_FILE_DOMAIN_SHARE=k/n runs the k-th of n shares of each part (the
// files whose number in the part is k-1 modulo n, counting the files with a
// column left out and the others each on their own), for runs side by side.
// The three parts are cases of the one property, each run alone; the suite
// runs a part that takes long in shares of its own, each a case (each share
// samples its saves and download from its own first file that opens).
#include "bulkfixture.h"

#include "files/fileinfo.h"
#include "files/oldersitefile.h"
#include "files/redeclarations.h"
#include "files/unchangedsaves.h"

#include "files/sitefiles.h"
#include "files/sitetables.h"
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "transfer/comparequeries.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

using namespace dravin;
using namespace dravin::test;
using link::LoadMessage;

namespace {

// One file of the domain.
struct DomainFile {
    DomainFile(int part, QString what, QString table, std::function<QString(const QString &)> make,
               bool always = false)
        : part(part), what(std::move(what)), table(std::move(table)), make(std::move(make)), always(always)
    {
    }
    int part = 0;              // index into kParts
    QString what;              // for the failure messages
    QString table;             // the table altered (a refusal must name it); empty: the file must open
    // Makes the file in the (empty) folder; its path, or empty when it
    // could not be made.  May throw db::DbError.
    std::function<QString(const QString &folder)> make;
    // Saved and downloaded into in the sample too.
    bool always = false;
    // An older file with a column left out: its version and the column.
    int version = 0;
    QString leftOut;
};

// The rows of `table` in the file at `path`, in stored order, of the
// columns the table has in the file at `columnsOf` but `without`.
// "(no table)" when the file lacks the table.  Throws db::DbError when it
// lacks one of the columns.
QStringList rowsByName(const QString &path, const QString &table, const QString &columnsOf, const QString &without)
{
    QStringList names;
    {
        auto file = db::Database::open(columnsOf, db::Database::OpenMode::ReadOnly);
        db::RowReader r(*file, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (r.next())
            if (r.toString(0).compare(without, Qt::CaseInsensitive) != 0)
                names << db::Database::quoteName(r.toString(0));
    }
    auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    if (!file->tableExists(table))
        return {QStringLiteral("(no table)")};
    QStringList out;
    db::RowReader r(*file, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                               .arg(names.join(u','), db::Database::quoteName(table)));
    while (r.next()) {
        QStringList cells;
        for (int i = 0; i < names.size(); ++i)
            cells << (r.value(i).isNull() ? QStringLiteral("\\N") : r.value(i).toString());
        out << cells.join(u'|');
    }
    return out;
}

const char *const kParts[] = {"written by the tool", "older, a column left out", "current, a column declared anew"};

// What the domain gave, part by part.
struct Counts {
    int built = 0, refused = 0, opened = 0, saved = 0, downloaded = 0, stopped = 0;
    int changedByRule = 0, rowsAdded = 0, tablesCompared = 0;
};

// One case of the property: a part of the domain, or a share of it.
struct DomainCase {
    int part;
    int share;    // 0-based
    int shares;
};

class SiteFileDomain : public BulkFixture, public ::testing::WithParamInterface<DomainCase> {
protected:
    // File > Open of the file at `path` off line, as the main window runs
    // it: the check, then the version-up of an older file or the bring-up
    // of a current file whose tables are still those of the oldest form.
    // Empty when it opens; else what the user was told.
    QString openAsTheUserDoes(const QString &path)
    {
        const bool wasOnLine = st->OnLine;
        st->OnLine = false;
        st->ProgramDb.reset();
        dialogs->messages.clear();
        QString why;
        bool opens = files::FileIsOwnSystem(path, &why);
        if (opens) {
            int16_t version = 0;
            {
                auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
                version = files::FileVersionOf(*file).value_or(0);
            }
            st->DbFilePath = path;
            st->DbVersion = version;
            st->SourceVersion = version;
            st->TransferMode = 0;
            opens = files::BringUpOpenFile(version);
            if (!opens)
                why = dialogs->messages.isEmpty() ? QStringLiteral("(refused without a word)")
                                                  : dialogs->messages.last().text;
        }
        st->ProgramDb.reset();
        st->OnLine = wasOnLine;
        return opens ? QString() : why;
    }
};

TEST_P(SiteFileDomain, EachFileIsRefusedNamingItsTableOrOpensKeepsItsRowsAndStoresEveryField)
{
    const int part = GetParam().part;
    const bool whole = qEnvironmentVariableIntValue("DRAVIN_WHOLE_FILE_DOMAIN") == 1;
    int share = GetParam().share, shares = GetParam().shares;
    const QStringList chosenShare = qEnvironmentVariable("DRAVIN_FILE_DOMAIN_SHARE").split(u'/');
    if (const QStringList &s = chosenShare; s.size() == 2) {
        // A share of the run's own: the suite's cases of a part split into
        // shares run the part's first share whole and leave the others.
        if (share > 0)
            GTEST_SKIP() << "DRAVIN_FILE_DOMAIN_SHARE names the share of this part";
        share = s[0].toInt() - 1;
        shares = s[1].toInt();
        ASSERT_TRUE(shares >= 1 && share >= 0 && share < shares) << "DRAVIN_FILE_DOMAIN_SHARE is k/n, 1 <= k <= n";
    }
    const QString templ = files::TemplatePath();

    // The exchange holds a populated site, which fills the fields the older
    // forms lacked too; the file of the template's declarations that takes
    // the whole site's messages gives what every other file must store.
    ASSERT_TRUE(giveTheExchangeAPopulatedSite()) << lastMessage().toStdString();
    const QVector<LoadMessage> list = link::BuildDownloadList(allItems(2));
    QHash<QString, QVector<int>> messagesOf;   // the messages of each table, by index
    for (int j = 0; j < list.size(); ++j)
        if (const int16_t table = transfer::GetMmcNoOfMsgId(list[j].msgId); table != 0)
            messagesOf[QString::number(table)].append(j);
    const QString plain = newSite(QStringLiteral("plain"));
    st->ProgramDb.reset();
    const link::BulkRun plainRun = downloadInto(plain, list);
    ASSERT_TRUE(plainRun.finished && plainRun.error.isEmpty()) << link::RunReport(plainRun).toStdString();
    QMap<QString, QStringList> wanted;   // the rows of each table a message filled
    for (auto it = messagesOf.cbegin(); it != messagesOf.cend(); ++it)
        for (const int j : *it)
            if (plainRun.outcomes.value(j) == link::MessageOutcome::Done) {
                wanted.insert(it.key(), tableRows(plain, it.key()));
                break;
            }
    ASSERT_GT(wanted.size(), 100);

    // The current form's base: a new file that holds what every sheet
    // writes, so that an unedited save adds nothing to it.
    const QString base = tmp.filePath(QStringLiteral("base.qzd"));
    {
        SheetSite site{38};
        const std::vector<int16_t> sheets = TreePrograms(site.layout(), [](int) { return true; });
        ASSERT_TRUE(BuildSettledSite(site, base, sheets));
    }

    // The domain.
    std::vector<DomainFile> domain;
    const auto copyOf = [](const QString &from) {
        return [from](const QString &folder) {
            const QString path = QDir(folder).filePath(QStringLiteral("site.qzd"));
            return QFile::copy(from, path) ? path : QString();
        };
    };
    domain.push_back({0, QStringLiteral("a new file"), {}, [](const QString &folder) {
                          const QString path = QDir(folder).filePath(QStringLiteral("new.qzd"));
                          return files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")) ? path
                                                                                                        : QString();
                      }, true});
    domain.push_back({0, QStringLiteral("a copy by Save As"), {}, [&](const QString &folder) {
                          SheetSite site{38};
                          site.st->DbFilePath = base;
                          site.st->ProgramDb = files::OpenSiteFile(base);
                          const QString path = QDir(folder).filePath(QStringLiteral("copy.qzd"));
                          site.dialogs->files.push_back(path);
                          files::SelectDbFile(files::FileItemSaveAs);
                          site.st->ProgramDb.reset();
                          return site.dialogs->messages.isEmpty() && QFile::exists(path) ? path : QString();
                      }});
    domain.push_back({0, QStringLiteral("the file a download into a new file makes"), {}, copyOf(plain), true});
    for (const int version : kOlderVersions)
        domain.push_back({0, QStringLiteral("the file of %1 as its release wrote it").arg(version), {},
                          [&templ, version](const QString &folder) {
                              return version == 210 ? MakeOldestSiteFile(folder, templ)
                                                    : MakeOlderSiteFile(folder, templ, version);
                          },
                          version == 210});
    domain.push_back({0, QStringLiteral("the oldest form stamped current"), {}, [&templ](const QString &folder) {
                          const QString path = MakeOldestSiteFile(folder, templ);
                          if (!path.isEmpty()) {
                              auto file = db::Database::open(path);
                              file->execute(QStringLiteral("UPDATE file_info SET version_major = '3', "
                                                           "version_minor = '75'"));
                          }
                          return path;
                      },
                      true});

    int turn = 0;
    QSet<int> indexedOf;   // the versions with a table given a plain index
    for (const int version : kOlderVersions) {
        const QHash<QString, files::versionup::TableForm> forms = files::versionup::FormsOfVersion(int16_t(version));
        ASSERT_FALSE(forms.isEmpty()) << version;
        const QVector<db::TextTable> fixture =
            db::parseDbtFile(sourceDir() + QStringLiteral("/tests/files/fixtures/schema_v%1.dbt").arg(version));
        ASSERT_FALSE(fixture.isEmpty()) << version;
        for (const db::TextTable &t : fixture) {
            if (!forms.contains(t.def.name))
                continue;
            const int width = int(t.def.fields.size());
            for (int column = 0; column < width; ++column) {
                if (!whole && column != turn % width)
                    continue;
                DomainFile leftOut(1,
                                  QStringLiteral("%1: table %2 without its column %3 (%4)")
                                      .arg(version)
                                      .arg(t.def.name)
                                      .arg(column)
                                      .arg(t.def.fields[column].name),
                                  t.def.name, [&templ, version, table = t.def.name, column](const QString &folder) {
                                      const QString path = version == 210 ? MakeOldestSiteFile(folder, templ)
                                                                          : MakeOlderSiteFile(folder, templ, version);
                                      if (!path.isEmpty()) {
                                          auto file = db::Database::open(path);
                                          LeaveColumnOut(*file, table, column);
                                      }
                                      return path;
                                  });
                leftOut.version = version;
                leftOut.leftOut = t.def.fields[column].name;
                domain.push_back(leftOut);
            }
            // The same table with a plain index of another program on one
            // of its columns: it changes nothing that is stored or refused,
            // so the file opens and keeps every value in the column of its
            // name.
            // The sample takes one table of the oldest version, of a middle
            // one and of the newest older one, one for each of the suite's
            // shares of the part (each file that opens is brought up with its
            // version's file, saved and downloaded into: the suite's time).
            const int indexed = turn % width;
            if (!whole && (indexedOf.contains(version) || (version != kOlderVersions[0] && version != kOlderVersions[4]
                                                           && version != std::end(kOlderVersions)[-1]))) {
                ++turn;
                continue;
            }
            indexedOf.insert(version);
            DomainFile withIndex(1,
                                 QStringLiteral("%1: table %2 with a plain index on its column %3")
                                     .arg(version)
                                     .arg(t.def.name, t.def.fields[indexed].name),
                                 t.def.name, [&templ, version, table = t.def.name, name = t.def.fields[indexed].name](
                                                 const QString &folder) {
                                     const QString path = version == 210 ? MakeOldestSiteFile(folder, templ)
                                                                         : MakeOlderSiteFile(folder, templ, version);
                                     if (!path.isEmpty()) {
                                         auto file = db::Database::open(path);
                                         file->execute(QStringLiteral("CREATE INDEX other_ix ON %1 (%2)")
                                                           .arg(db::Database::quoteName(table),
                                                                db::Database::quoteName(name)));
                                     }
                                     return path;
                                 });
            withIndex.version = version;
            domain.push_back(withIndex);
            ++turn;
        }
    }

    {
        auto file = db::Database::open(templ, db::Database::OpenMode::ReadOnly);
        turn = 0;
        for (const QString &table : file->tableNames()) {
            QVector<std::pair<QString, QString>> columns;   // name, declared
            db::RowReader r(*file, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
            while (r.next())
                columns.append({r.toString(0), r.toString(1)});
            for (int c = 0; c < columns.size(); ++c) {
                if (!whole && c != turn % columns.size())
                    continue;
                const std::vector<Redeclaration> ways = RedeclarationsOf(columns[c].second);
                for (size_t w = 0; w < ways.size(); ++w) {
                    if (!whole && w != size_t(turn / columns.size()) % ways.size())
                        continue;
                    const Redeclaration how = ways[w];
                    const QString name = columns[c].first;
                    domain.push_back({2,
                                      QStringLiteral("%1.%2 %3 -> %4 (%5)")
                                          .arg(table, name, columns[c].second, how.declared, QLatin1String(how.way)),
                                      table, [&base, table, name, how](const QString &folder) {
                                          const QString path = QDir(folder).filePath(QStringLiteral("site.qzd"));
                                          if (!QFile::copy(base, path))
                                              return QString();
                                          auto file = db::Database::open(path);
                                          RedeclareColumns(*file, table, {{name, how.declared}});
                                          return path;
                                      }});
                }
            }
            ++turn;
        }
    }

    // Each file of the domain (of this share).
    Counts count;
    QHash<int, QString> broughtUp;   // each older version's file without a gap, brought up
    const QString folder = tmp.filePath(QStringLiteral("domain"));
    // The files of the part are dealt to the shares in turn, those with a
    // column left out apart from the others (which must open), so that each
    // share has files of both kinds where the part has enough.
    size_t ofPart = 0, leftOutDealt = 0, othersDealt = 0;
    for (const DomainFile &f : domain) {
        if (f.part != part)
            continue;
        ++ofPart;
        if (int((f.leftOut.isEmpty() ? othersDealt++ : leftOutDealt++) % size_t(shares)) != share)
            continue;
        SCOPED_TRACE(f.what.toStdString());
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QString path;
        try {
            path = f.make(folder);
        } catch (const db::DbError &e) {
            ADD_FAILURE() << "could not make the file: " << e.text().toStdString();
            continue;
        }
        if (path.isEmpty()) {
            ADD_FAILURE() << "could not make the file";
            continue;
        }
        ++count.built;
        const QByteArray before = FileBytes(path);
        const QStringList inFolder = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        const QString refusal = openAsTheUserDoes(path);
        if (!refusal.isEmpty()) {
            ++count.refused;
            if (f.table.isEmpty()) {
                ADD_FAILURE() << "a file the tool writes is refused: " << refusal.toStdString();
            } else {
                EXPECT_EQ(refusal.toStdString(), (app::GetLangText(32288) + u'\n' + f.table).toStdString());
            }
            EXPECT_TRUE(FileBytes(path) == before) << "the refused file was changed";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), inFolder);
            continue;
        }
        ++count.opened;

        // What the open made of the file.  A file of the current form is
        // only read.  An older file with a column left out that opens keeps
        // every value in the column of its name: each of its tables is as
        // the same version's file without the gap is once brought up, the
        // column left out aside.
        if (f.part == 2) {
            EXPECT_TRUE(FileBytes(path) == before) << "the open of a file of the current form wrote it";
        } else if (f.part == 1) {
            if (!broughtUp.contains(f.version)) {
                const QString at = tmp.filePath(QStringLiteral("brought%1").arg(f.version));
                ASSERT_TRUE(QDir().mkpath(at));
                const QString gapless = f.version == 210 ? MakeOldestSiteFile(at, templ)
                                                       : MakeOlderSiteFile(at, templ, f.version);
                ASSERT_FALSE(gapless.isEmpty());
                ASSERT_EQ(openAsTheUserDoes(gapless), QString());
                broughtUp.insert(f.version, gapless);
            }
            const QString gapless = broughtUp.value(f.version);
            auto file = db::Database::open(gapless, db::Database::OpenMode::ReadOnly);
            for (const QString &table : file->tableNames()) {
                const QString without = table == f.table ? f.leftOut : QString();
                try {
                    EXPECT_EQ(rowsByName(path, table, gapless, without), rowsByName(gapless, table, gapless, without))
                        << "table " << table.toStdString();
                } catch (const db::DbError &e) {
                    ADD_FAILURE() << "table " << table.toStdString() << ": " << e.text().toStdString();
                }
            }
        }
        if (!whole && (count.opened - 1) % 6 != 0 && !f.always)
            continue;

        // Every sheet saved with no edit.
        {
            SheetSite site{38};
            site.st->DbFilePath = path;
            site.st->ProgramDb = files::OpenSiteFile(path);
            const std::vector<int16_t> sheets = TreePrograms(site.layout(), [](int) { return true; });
            ASSERT_GT(sheets.size(), 100u);
            const UneditedSaves saves = SaveEverySheetKeepingStoredRows(site, sheets);
            site.st->ProgramDb.reset();
            ++count.saved;
            count.changedByRule += saves.changedByRule;
            count.rowsAdded += saves.added;
        }

        // A download of every message of the whole site.
        const QStringList ownRows = f.table.isEmpty() ? QStringList() : tableRows(path, f.table);
        const link::BulkRun run = downloadInto(path, list);
        int last = int(list.size()) - 1;   // the last message the run went through
        if (run.finished && run.error.isEmpty()) {
            ++count.downloaded;
            EXPECT_EQ(run.outcomes, plainRun.outcomes);
        } else {
            ++count.stopped;
            EXPECT_FALSE(f.table.isEmpty()) << "a download into a file the tool writes stopped: "
                                            << link::RunReport(run).toStdString();
            EXPECT_EQ(run.error, app::GetLangText(32298).arg(f.table)) << link::RunReport(run).toStdString();
            if (!f.table.isEmpty()) {
                EXPECT_EQ(tableRows(path, f.table), ownRows) << "the table the run named was changed";
            }
            last = run.stoppedAt - 1;
            for (int j = 0; j <= last; ++j)
                EXPECT_EQ(run.outcomes.value(j), plainRun.outcomes.value(j)) << "message " << j;
        }
        // Each table whose messages the run went through, field for field.
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const QVector<int> &of = messagesOf[it.key()];
            if (of.isEmpty() || of.last() > last)
                continue;
            EXPECT_EQ(tableRows(path, it.key()), it.value()) << "table " << it.key().toStdString();
            ++count.tablesCompared;
        }
    }

    const Counts &c = count;
    std::printf("[ file domain ] %s: %d files built, %d refused naming their table, %d opened; %d of them "
                "saved sheet by sheet (%d stored rows changed by their programs' rules, %d rows added) and "
                "given the whole site: %d stored every field, %d stopped naming their table; %d tables "
                "compared (%zu files in this part%s%s)\n",
                kParts[part], c.built, c.refused, c.opened, c.saved, c.changedByRule, c.rowsAdded, c.downloaded,
                c.stopped, c.tablesCompared, ofPart,
                shares > 1 ? qPrintable(QStringLiteral(", share %1 of %2").arg(share + 1).arg(shares)) : "",
                whole ? "" : "; a sample: DRAVIN_WHOLE_FILE_DOMAIN=1 for all");
    // The part had files, and each part had what it is there for: files the
    // tool writes saved and downloaded into, older and re-declared files
    // refused, re-declared files that open saved and downloaded into.  The
    // suite's shares of a part are each held to it; a share of a run's own
    // choosing may be too small to be.
    if (chosenShare.size() != 2) {
        EXPECT_GT(c.built, 0);
        EXPECT_GT(c.opened, 0) << kParts[part] << ": no file of this part opened, so nothing was checked of an open";
        if (part != 1) {
            EXPECT_GT(c.saved, 0);
        }
        if (part != 0) {
            EXPECT_GT(c.refused, 0);
        }
    }
}

std::string partName(const ::testing::TestParamInfo<DomainCase> &info)
{
    static const char *const names[] = {"WrittenByTheTool", "OlderWithAColumnLeftOut", "CurrentWithAColumnDeclaredAnew"};
    const DomainCase &c = info.param;
    std::string name = names[c.part];
    if (c.shares > 1)
        name += "_" + std::to_string(c.share + 1) + "of" + std::to_string(c.shares);
    return name;
}

// The part of older files takes the longest (each file that opens is
// brought up, saved sheet by sheet and downloaded into): three shares.
INSTANTIATE_TEST_SUITE_P(Parts, SiteFileDomain,
                         ::testing::Values(DomainCase{0, 0, 1}, DomainCase{1, 0, 3}, DomainCase{1, 1, 3},
                                           DomainCase{1, 2, 3}, DomainCase{2, 0, 1}),
                         partName);

} // namespace
