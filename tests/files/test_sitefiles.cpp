// Site files: New, Open and Save As through the file dialog, the new file's
// header row and port and device map, the system-kind check, and the pass
// code of a file.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/newfile.h"
#include "files/passcode.h"
#include "files/passcodeform.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/sitetables.h"
#include "files/versionup.h"
#include "platform/dialogs/scripted.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace dravin;
using namespace dravin::files;
using dialogs::Answer;

namespace {

class SiteFiles : public test::SiteFolderTest {
protected:
    int newWindows = 0;
    int passWindows = 0;
    QString codeForNew = QStringLiteral("ab12");
    QStringList typedCodes;                 // what the pass-code window is given, in order
    std::vector<PassCodeForm::Outcome> outcomes;
    std::unique_ptr<ScopedFileWindowHooks> hooks;
    int endedWith = -1;
    EndProgramHook previousEnd;

    void SetUp() override
    {
        SiteFolderTest::SetUp();
        st->DbVersion = 375;
        FileWindowHooks h;
        h.showNewFileWindow = [this](QWidget *) {
            ++newWindows;
            NewFileForm form;
            form.ok(form.countries().value(form.selectedCountry()), form.systems().value(0), codeForNew, codeForNew);
        };
        h.showPassCodeWindow = [this](QWidget *) {
            ++passWindows;
            PassCodeForm form;
            for (const QString &code : typedCodes) {
                outcomes.push_back(form.ok(code));
                if (outcomes.back() != PassCodeForm::Outcome::Wrong && outcomes.back() != PassCodeForm::Outcome::Empty)
                    break;
            }
        };
        hooks = std::make_unique<ScopedFileWindowHooks>(std::move(h));
        previousEnd = setEndProgramHook([this](int code) { endedWith = code; });
    }

    void TearDown() override
    {
        setEndProgramHook(previousEnd);
        hooks.reset();
        SiteFolderTest::TearDown();
    }

    // A site file made through File New.
    QString makeSite(const QString &name, const QString &code)
    {
        codeForNew = code;
        dialogs->files.push_back(sitePath(name));
        SelectDbFile(FileItemNew);
        return DbFilePathFor(sitePath(name));
    }

    // File > Open of `path` through the file dialog: with `refusal` empty
    // the file opens (its pass-code window shows, no message); else the user
    // is told `refusal` alone and no pass-code window shows.  The file keeps
    // its bytes either way.
    void expectFileOpen(const QString &path, const QString &refusal)
    {
        const QByteArray before = test::FileBytes(path);
        const int windowsBefore = passWindows;
        dialogs->messages.clear();
        dialogs->files.push_back(path);
        SelectDbFile(FileItemOpen);
        EXPECT_EQ(messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        EXPECT_EQ(passWindows, windowsBefore + (refusal.isEmpty() ? 1 : 0));
        EXPECT_EQ(test::FileBytes(path), before);
    }

    // A plain file of the user's, `name` in the sites folder, holding
    // "kept as it was".
    QString userFile(const QString &name)
    {
        const QString path = sitePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept as it was");
        return path;
    }
};

TEST(SiteFileNames, QzdIsAppendedWhenTheFileNameHasNoDot)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/site", "/home/u/site.qzd"},
        {"/home/u/site.old", "/home/u/site.old"},
        {"/home/u/sites.2024/site", "/home/u/sites.2024/site.qzd"},
        {"/home/u/sites.2024/site.qzd", "/home/u/sites.2024/site.qzd"},
        {"site", "site.qzd"},
    };
    for (const auto &[chosen, expected] : cases)
        EXPECT_EQ(DbFilePathFor(QString::fromLatin1(chosen)), QString::fromLatin1(expected)) << chosen;
}

TEST_F(SiteFiles, NewSiteInADottedFolderIsStampedAndMapped)
{
    QDir(sites.path()).mkpath(QStringLiteral("plans.v2"));
    QElapsedTimer timer;
    timer.start();
    const QString path = makeSite(QStringLiteral("plans.v2/site"), QStringLiteral("pq12"));
    std::printf("[ measure  ] File New of a site: %lld ms\n", static_cast<long long>(timer.elapsed()));

    ASSERT_EQ(path, sitePath(QStringLiteral("plans.v2/site.qzd")));
    EXPECT_EQ(newWindows, 1);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << messageTexts().join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo(path).isFile());
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), path);
    EXPECT_EQ(st->DbFilePath, path);
    EXPECT_EQ(st->SourceVersion, 375);
    EXPECT_EQ(st->DbVersion, 375);
    EXPECT_FALSE(st->MmcList.isEmpty());
    // The dialog: a save dialog starting in DB_USER, with the .qzd filter first.
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests[0].title, text(2139));
    EXPECT_EQ(dialogs->fileRequests[0].folder, QDir(folder.path()).filePath(QStringLiteral("DB_USER")));
    EXPECT_TRUE(dialogs->fileRequests[0].filter.startsWith(text(2143)));

    db::Database &file = *st->ProgramDb;
    // Exactly one row in force: kind 38, the chosen country, the code hashed.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM file_info WHERE use = true")).toInt(), 1);
    auto info = file.openRecordset(QStringLiteral("SELECT * FROM file_info WHERE use = true"));
    EXPECT_EQ(info->value(QStringLiteral("System_id")).toInt(), 38);
    EXPECT_EQ(info->value(QStringLiteral("country_id")).toInt(), 1);
    EXPECT_EQ(info->text(QStringLiteral("country_name")), QStringLiteral("United Kingdom"));
    EXPECT_EQ(info->text(QStringLiteral("version_major")), QStringLiteral("3"));
    EXPECT_EQ(info->text(QStringLiteral("version_minor")), QStringLiteral("75"));
    const QString stored = info->text(QStringLiteral("passcode"));
    EXPECT_TRUE(IsPassCodeHash(stored)) << stored.toStdString();
    EXPECT_TRUE(PassCodeMatches(QStringLiteral("pq12"), stored));

    // The port and device map of kind 38: device by port range.
    struct Range { int first, last, device; };
    const Range ranges[] = {
        {0, 63, 255},   {64, 73, 5},     {74, 93, 58},    {94, 99, 65},    {100, 101, 69},
        {102, 103, 92}, {148, 157, 102}, {158, 167, 103},
    };
    int expectedRows = 0;
    for (const Range &r : ranges) {
        expectedRows += r.last - r.first + 1;
        auto rs = file.openRecordset(QStringLiteral("SELECT * FROM 724 WHERE port_no >= ? AND port_no <= ? ORDER BY port_no"),
                                     {r.first, r.last});
        ASSERT_EQ(rs->recordCount(), r.last - r.first + 1) << r.first;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            EXPECT_EQ(rs->value(1).toInt(), r.device) << "port " << rs->value(0).toInt();
            EXPECT_EQ(rs->text(QStringLiteral("tenant1_no")), QString());
            EXPECT_EQ(rs->text(QStringLiteral("tenant2_no")), QString());
        }
    }
    // Feature ports: 168 + id for every feature name of the site (ids 0-39,
    // the four E-LCR features and TCLIP at this version).
    QList<int> features;
    auto fs = file.openRecordset(QStringLiteral("SELECT port_no, device FROM 724 WHERE port_no >= 168 ORDER BY port_no"));
    for (fs->moveFirst(); !fs->eof(); fs->moveNext()) {
        EXPECT_EQ(fs->value(1).toInt(), 104);
        features << fs->value(0).toInt() - 168;
    }
    QList<int> expectedFeatures;
    for (int id = 0; id <= 39; ++id)
        expectedFeatures << id;
    expectedFeatures << 154 << 155 << 156 << 157 << 158;
    EXPECT_EQ(features, expectedFeatures);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM 724")).toInt(), expectedRows + expectedFeatures.size());
    // Kind 38 has no first card map.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM 999")).toInt(), 0);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM 9991")).toInt(), 0);

    // The code itself is nowhere in the file (letters no hex digit has, so
    // that the hashed code's own hex text cannot hold them by chance).
    EXPECT_FALSE(test::FileBytes(path).contains("pq12"));
}

TEST_F(SiteFiles, NewOrSaveAsOverAnExistingNameAsksFirst)
{
    const QString other = makeSite(QStringLiteral("other"), QStringLiteral("cd34"));
    const QString open = makeSite(QStringLiteral("open"), QStringLiteral("ab12"));
    const QByteArray before = test::FileBytes(other);
    struct Case { int16_t item; Answer answer; bool replaced; int newWindow; };
    const Case cases[] = {
        {FileItemNew, Answer::No, false, 0},
        {FileItemSaveAs, Answer::No, false, 0},
        {FileItemSaveAs, Answer::Yes, true, 0},
    };
    for (const Case &c : cases) {
        dialogs->messages.clear();
        newWindows = 0;
        dialogs->files.push_back(sitePath(QStringLiteral("other")));
        dialogs->answers.push_back(c.answer);
        SelectDbFile(c.item);
        ASSERT_EQ(dialogs->messages.size(), 1) << c.item;
        const auto &asked = dialogs->messages[0];
        // The question names the file it would replace, folder and name,
        // and says it is a site file.
        EXPECT_EQ(asked.text, text(2110) + u'\n' + other + u'\n' + text(32332));
        EXPECT_EQ(asked.title, text(2111));
        EXPECT_EQ(asked.buttons, dialogs::Buttons::YesNo);
        EXPECT_EQ(dialogs::defaultAnswer(asked), Answer::No);
        EXPECT_EQ(newWindows, c.newWindow);
        const QByteArray now = test::FileBytes(other);
        EXPECT_EQ(now == before, !c.replaced) << c.item;
    }
    // Save As replaced it with a copy of the open file, under its code, and
    // the tool goes on in the copy.
    EXPECT_EQ(st->ProgramDb->path(), other);
    EXPECT_EQ(st->DbFilePath, other);
    auto info = st->ProgramDb->openRecordset(QStringLiteral("SELECT passcode FROM file_info WHERE use = true"));
    EXPECT_TRUE(PassCodeMatches(QStringLiteral("ab12"), info->text(QStringLiteral("passcode"))));
    ASSERT_FALSE(dialogs->fileRequests.isEmpty());
    EXPECT_EQ(dialogs->fileRequests.last().title, text(2142));
    EXPECT_TRUE(dialogs->fileRequests.last().save);
    EXPECT_TRUE(QFileInfo(open).isFile());
}

// Save As writes a copy of the open file under the chosen name, its tables
// whole, and the tool goes on in the copy; the open file is left as it was.
// Under its own name it says that this is the open file and writes nothing;
// a copy that cannot be written says so
// and leaves the open file in use and no half file behind.
TEST_F(SiteFiles, SaveAsWritesACopyOfTheOpenFileAndGoesOnInIt)
{
    const QString open = makeSite(QStringLiteral("open"), QStringLiteral("ab12"));
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [104]"));
    for (int port = 10; port < 74; ++port)
        st->ProgramDb->execute(QStringLiteral("INSERT INTO [104] VALUES (?, ?)"),
                               {port, QStringLiteral("Name %1").arg(port)});
    const auto rowsOf = [](db::Database &file) {
        QStringList rows;
        auto rs = file.openRecordset(QStringLiteral("SELECT * FROM [104] ORDER BY 1"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            rows << rs->value(0).toString() + u'|' + rs->value(1).toString();
        return rows;
    };
    const QStringList names = rowsOf(*st->ProgramDb);
    ASSERT_EQ(names.size(), 64);

    // A new name: no question, the copy holds the open file's rows.
    dialogs->messages.clear();
    newWindows = 0;
    const QString copy = sitePath(QStringLiteral("copy.qzd"));
    dialogs->files.push_back(sitePath(QStringLiteral("copy")));
    SelectDbFile(FileItemSaveAs);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(newWindows, 0);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), copy);
    EXPECT_EQ(st->DbFilePath, copy);
    EXPECT_EQ(rowsOf(*st->ProgramDb), names);
    {
        auto original = db::Database::open(open, db::Database::OpenMode::ReadOnly);
        EXPECT_EQ(rowsOf(*original), names);
    }
    // Nothing but the two files and the lock of the one in use.
    EXPECT_EQ(QDir(sites.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("copy.qzd"), QStringLiteral("copy.qzd.lock"), QStringLiteral("open.qzd")}));

    // Under its own name: nothing written, and the user is told that this
    // is the open file.
    const QByteArray kept = test::FileBytes(copy);
    dialogs->files.push_back(copy);
    SelectDbFile(FileItemSaveAs);
    EXPECT_EQ(messageTexts(), QStringList{text(32297)});
    dialogs->messages.clear();
    EXPECT_EQ(test::FileBytes(copy), kept);
    EXPECT_EQ(st->ProgramDb->path(), copy);

    // A copy that cannot be written (its folder is not there): said, with
    // why, the copy stays in use, and nothing is left of the attempt.
    dialogs->files.push_back(sitePath(QStringLiteral("gone/elsewhere.qzd")));
    SelectDbFile(FileItemSaveAs);
    EXPECT_EQ(messageTexts(), QStringList{sitePath(QStringLiteral("gone/elsewhere.qzd")) + u'\n' + text(32313)});
    EXPECT_EQ(st->ProgramDb->path(), copy);
    EXPECT_EQ(st->DbFilePath, copy);
    EXPECT_FALSE(QFileInfo::exists(sitePath(QStringLiteral("gone"))));
}

TEST_F(SiteFiles, CancelledDialogClearsTheTransferAndChangesNothing)
{
    st->TransferMode = 2;
    st->DbFilePath = QStringLiteral("/somewhere/open.qzd");
    SelectDbFile(FileItemOpen);
    EXPECT_EQ(st->TransferMode, 0);
    EXPECT_EQ(st->DbFilePath, QStringLiteral("/somewhere/open.qzd"));
    EXPECT_EQ(newWindows + passWindows, 0);
}

TEST_F(SiteFiles, OpenOfAMissingNameOffersToCreateIt)
{
    for (Answer answer : {Answer::No, Answer::Yes}) {
        dialogs->messages.clear();
        dialogs->files.push_back(sitePath(QStringLiteral("fresh")));
        dialogs->answers.push_back(answer);
        SelectDbFile(FileItemOpen);
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages[0].text, text(2130) + u'\n' + text(2131));
        EXPECT_EQ(dialogs->messages[0].title, text(2132));
    }
    EXPECT_EQ(newWindows, 1);
    EXPECT_TRUE(QFileInfo(sitePath(QStringLiteral("fresh.qzd"))).isFile());
    ASSERT_FALSE(dialogs->fileRequests.isEmpty());
    EXPECT_FALSE(dialogs->fileRequests[0].save);
}

TEST_F(SiteFiles, OpenRefusesAnotherSystemKindOrADamagedFileAndLeavesItAlone)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();

    auto variant = [&](const QString &name, const std::function<void(db::Database &)> &change) {
        const QString path = sitePath(name);
        QFile::copy(good, path);
        auto d = db::Database::open(path);
        change(*d);
        return path;
    };
    const QString otherKind = variant(QStringLiteral("kind37.qzd"), [](db::Database &d) {
        d.execute(QStringLiteral("UPDATE file_info SET System_id = 37 WHERE use = true"));
    });
    const QString noKind = variant(QStringLiteral("nokind.qzd"), [](db::Database &d) {
        d.execute(QStringLiteral("UPDATE file_info SET System_id = NULL WHERE use = true"));
    });
    const QString noRowInForce = variant(QStringLiteral("norow.qzd"), [](db::Database &d) {
        d.execute(QStringLiteral("UPDATE file_info SET use = false"));
    });
    // An old 10-column form is read at column 0, not at System_id.
    const QString oldForm = variant(QStringLiteral("old.qzd"), [](db::Database &d) {
        d.execute(QStringLiteral("CREATE TABLE fi2 AS SELECT System_id AS sys, version_major, version_minor, "
                                 "version_tail, country_id, country_name, country_mask, 38 AS System_id, passcode, "
                                 "use FROM file_info"));
        d.execute(QStringLiteral("UPDATE fi2 SET sys = 37"));
        d.execute(QStringLiteral("DROP TABLE file_info"));
        d.execute(QStringLiteral("ALTER TABLE fi2 RENAME TO file_info"));
    });
    // A damaged file: its second half overwritten.
    const QString damaged = sitePath(QStringLiteral("damaged.qzd"));
    {
        QByteArray bytes = test::FileBytes(good);
        for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(0xA5);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString notADatabase = sitePath(QStringLiteral("notes.qzd"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3 is what this is not\n");
    }

    // Each refusal says its real reason: another kind is text 9337, a
    // damaged or foreign file says what is wrong with it.
    const std::pair<QString, QString> refusals[] = {
        {otherKind, text(9337)},    {noKind, text(9337)},    {noRowInForce, text(9337)},
        {oldForm, text(9337)},      {damaged, text(32255)},  {notADatabase, text(32254)},
    };
    for (const auto &[path, reason] : refusals) {
        dialogs->messages.clear();
        const QByteArray before = test::FileBytes(path);
        dialogs->files.push_back(path);
        SelectDbFile(FileItemOpen);
        ASSERT_EQ(dialogs->messages.size(), 1) << path.toStdString();
        EXPECT_EQ(dialogs->messages[0].text, reason) << path.toStdString();
        EXPECT_EQ(dialogs->messages[0].icon, dialogs::Icon::Critical);
        EXPECT_EQ(passWindows, 0);
        EXPECT_FALSE(st->ProgramDb);
        EXPECT_EQ(test::FileBytes(path), before) << path.toStdString();
    }
    // The sound file of kind 38 goes on to its pass code.
    EXPECT_TRUE(FileIsOwnSystem(good));
}

// A file whose tables are not those the tool reads and writes is refused at
// Open, naming the first such table, before its pass code is asked and
// with its bytes as they were: a table without a column, with its columns
// in another order or with one more, a file_info with a column more, and a
// file that holds only file_info and the port map.
TEST_F(SiteFiles, OpenRefusesAFileWhoseTablesLackOrReorderColumns)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();

    QStringList templateTables;
    {
        auto templ = db::Database::open(TemplatePath(), db::Database::OpenMode::ReadOnly);
        templateTables = templ->tableNames();
    }
    templateTables.removeAll(QStringLiteral("file_info"));
    templateTables.removeAll(QStringLiteral("724"));
    std::sort(templateTables.begin(), templateTables.end());

    const struct {
        const char *name;
        std::function<void(db::Database &)> change;
        QString table;   // the table the refusal names
    } cases[] = {
        {"lacks.qzd",
         [](db::Database &d) { test::RebuildTable(d, QStringLiteral("707"), [](db::TableDef &t) { t.fields.removeLast(); }); },
         QStringLiteral("707")},
        {"reordered.qzd",
         [](db::Database &d) {
             test::RebuildTable(d, QStringLiteral("724"), [](db::TableDef &t) { t.fields.swapItemsAt(2, 3); });
         },
         QStringLiteral("724")},
        {"onemore.qzd", [](db::Database &d) { d.execute(QStringLiteral("ALTER TABLE [841] ADD COLUMN extra byte")); },
         QStringLiteral("841")},
        {"fileinfo.qzd", [](db::Database &d) { d.execute(QStringLiteral("ALTER TABLE file_info ADD COLUMN extra text")); },
         QStringLiteral("file_info")},
        // Declarations the sheets read: the width a station number is shown
        // cut to, the range a port number is refused outside of.
        {"narrower.qzd",
         [](db::Database &d) {
             test::RedeclareColumns(d, QStringLiteral("724"), {{QStringLiteral("tenant1_no"), QStringLiteral("TEXT(1)")},
                                                               {QStringLiteral("tenant2_no"), QStringLiteral("TEXT(1)")}});
         },
         QStringLiteral("724")},
        {"wider.qzd",
         [](db::Database &d) {
             test::RedeclareColumns(d, QStringLiteral("724"), {{QStringLiteral("tenant2_no"), QStringLiteral("TEXT(40)")}});
         },
         QStringLiteral("724")},
        {"nowidth.qzd",
         [](db::Database &d) {
             test::RedeclareColumns(d, QStringLiteral("724"), {{QStringLiteral("tenant1_no"), QStringLiteral("TEXT")}});
         },
         QStringLiteral("724")},
        {"byteport.qzd",
         [](db::Database &d) {
             test::RedeclareColumns(d, QStringLiteral("724"), {{QStringLiteral("port_no"), QStringLiteral("BYTE")}});
         },
         QStringLiteral("724")},
        {"longdevice.qzd",
         [](db::Database &d) {
             test::RedeclareColumns(d, QStringLiteral("724"), {{QStringLiteral("device"), QStringLiteral("LONG")}});
         },
         QStringLiteral("724")},
        {"two.qzd",
         [](db::Database &d) {
             for (const QString &t : d.tableNames())
                 if (t != QLatin1String("file_info") && t != QLatin1String("724"))
                     d.dropTable(t);
         },
         templateTables.value(0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = sitePath(QLatin1String(c.name));
        QFile::copy(good, path);
        {
            auto d = db::Database::open(path);
            c.change(*d);
        }
        const QByteArray before = test::FileBytes(path);
        dialogs->messages.clear();
        dialogs->files.push_back(path);
        SelectDbFile(FileItemOpen);
        EXPECT_EQ(messageTexts(), QStringList{text(32288) + u'\n' + c.table});
        EXPECT_EQ(passWindows, 0);
        EXPECT_FALSE(st->ProgramDb);
        EXPECT_EQ(test::FileBytes(path), before);
    }
    // The file they were made from opens, and so does one whose columns
    // are declared under other names of the same types and widths.
    EXPECT_TRUE(FileIsOwnSystem(good));
    const QString renamed = sitePath(QStringLiteral("renamed.qzd"));
    QFile::copy(good, renamed);
    {
        auto d = db::Database::open(renamed);
        test::RedeclareColumns(*d, QStringLiteral("724"), {{QStringLiteral("tenant1_no"), QStringLiteral("VARCHAR(4)")},
                                                           {QStringLiteral("tenant2_no"), QStringLiteral("char (4)")}});
    }
    QString why;
    EXPECT_TRUE(FileIsOwnSystem(renamed, &why)) << why.toStdString();
}

// The columns of the current form of file_info, "name TYPE" each.
QStringList CurrentFileInfo()
{
    return {
        QStringLiteral("version_head TEXT(10)"), QStringLiteral("version_major TEXT(5)"),
        QStringLiteral("version_minor TEXT(2)"), QStringLiteral("version_tail TEXT(10)"),
        QStringLiteral("country_id BYTE"),       QStringLiteral("country_name TEXT(50)"),
        QStringLiteral("country_mask TEXT(64)"), QStringLiteral("system_name TEXT(50)"),
        QStringLiteral("System_id BYTE"),        QStringLiteral("passcode TEXT(128)"),
        QStringLiteral("use BIT"),
    };
}

// Remakes file_info of the site file at `path` with `columns` ("name TYPE",
// in order) and its row in force alone, the values taken by name (System:
// the system's name).
void ReshapeFileInfo(const QString &path, const QStringList &columns)
{
    auto d = db::Database::open(path);
    d->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db::Transaction trans(*d);
    d->execute(QStringLiteral("DELETE FROM file_info WHERE use <> -1"));
    d->execute(QStringLiteral("ALTER TABLE file_info RENAME TO file_info_old"));
    d->execute(QStringLiteral("CREATE TABLE file_info (%1)").arg(columns.join(QLatin1String(", "))));
    const auto old = d->tableDef(QStringLiteral("file_info_old"));
    QStringList names, values;
    for (const QString &column : columns) {
        const QString name = column.section(u' ', 0, 0);
        names << name;
        const bool had = std::any_of(old->fields.begin(), old->fields.end(),
                                     [&](const db::FieldDef &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
        values << (had                               ? name
                   : name == QLatin1String("System") ? QStringLiteral("'Vardon 12'")
                   : name == QLatin1String("sys")    ? QStringLiteral("System_id")
                                                     : QStringLiteral("NULL"));
    }
    d->execute(QStringLiteral("INSERT INTO file_info (%1) SELECT %2 FROM file_info_old")
                   .arg(names.join(QLatin1String(", ")), values.join(QLatin1String(", "))));
    d->execute(QStringLiteral("DROP TABLE file_info_old"));
    trans.commit();
}

// The forms of file_info the tool's releases wrote open at File > Open, the
// site's own row first: the current form; the form of ten columns, the
// system kind first (as System_id or under a name of its own); any other
// number of columns with System_id, among them the older forms with the
// system's name (nine columns without a row in force, twelve with one).
// The current form with any one of its columns left out, with a column of
// another name or in another order is none of them: refused naming
// file_info, the file as it was.
TEST_F(SiteFiles, EveryFormOfFileInfoOpensAndNoOtherDoes)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();
    const QStringList current = CurrentFileInfo();
    const QString system = QStringLiteral("System TEXT(16)");
    auto without = [&](const QStringList &columns, const QStringList &names) {
        QStringList out;
        for (const QString &c : columns)
            if (!names.contains(c.section(u' ', 0, 0)))
                out << c;
        return out;
    };
    const QStringList ten = QStringList{QStringLiteral("System_id BYTE")}
                            + without(current, {QStringLiteral("version_head"), QStringLiteral("System_id")});
    struct Case {
        QString name;
        QStringList columns;
        bool opens;
    };
    QVector<Case> cases = {
        {QStringLiteral("current"), current, true},
        {QStringLiteral("ten, System_id first"), ten, true},
        {QStringLiteral("ten, the kind first under its own name"),
         QStringList{QStringLiteral("sys BYTE")} + ten.mid(1, 6) + QStringList{QStringLiteral("System_id BYTE")}
             + ten.mid(8),
         true},
        {QStringLiteral("twelve: the current and System"), current + QStringList{system}, true},
        {QStringLiteral("nine, without a row in force"),
         without(current, {QStringLiteral("country_id"), QStringLiteral("country_mask"), QStringLiteral("use")})
             + QStringList{system},
         true},
        {QStringLiteral("eight"), without(current, {QStringLiteral("country_id"), QStringLiteral("country_mask"),
                                                   QStringLiteral("use")}),
         true},
        {QStringLiteral("thirteen"), current + QStringList{system, QStringLiteral("extra TEXT(5)")}, false},
        {QStringLiteral("twelve with another column"), current + QStringList{QStringLiteral("extra TEXT(16)")}, false},
        {QStringLiteral("ten with another column"),
         ten.mid(0, 9) + QStringList{QStringLiteral("extra BIT")}, false},
        {QStringLiteral("nine without System_id"), without(current, {QStringLiteral("System_id"), QStringLiteral("use")}),
         false},
        {QStringLiteral("current reordered"), QStringList{current[1], current[0]} + current.mid(2), false},
    };
    // A column of the middle left out leaves ten columns, the first not the
    // system kind.
    for (const QString &c : current)
        cases.append({QStringLiteral("current without ") + c, without(current, {c.section(u' ', 0, 0)}), false});

    // The template's tables as the check reads them, file_info of each form.
    const SchemaTables wanted = *TemplateTables();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TableColumns have = wanted.columns;
        ColumnShapes &info = have[QStringLiteral("file_info")];
        info.clear();
        for (const QString &column : c.columns)
            info.append({column.section(u' ', 0, 0).toLower(), ColumnTypeOf(column.section(u' ', 1))});
        EXPECT_EQ(TableUnlikeTemplate(have, wanted.columns), c.opens ? QString() : QStringLiteral("file_info"));
        const QString path = sitePath(QStringLiteral("form.qzd"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        ReshapeFileInfo(path, c.columns);
        expectFileOpen(path, c.opens ? QString() : text(32288) + QStringLiteral("\nfile_info"));
    }
}

// The row in force of file_info is the first whose use is true: -1 as this
// tool writes it, or any other value but 0 (another program may write 1).
// A file with none is not of the system kind.  In the current form and in
// the form of ten columns.
TEST_F(SiteFiles, AnyTrueUseMarksTheRowInForce)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();
    const QStringList current = CurrentFileInfo();
    // The form of ten columns: the system kind first, no version_head.
    QStringList ten = current.mid(1);
    ten.removeAll(QStringLiteral("System_id BYTE"));
    ten.prepend(QStringLiteral("System_id BYTE"));
    ASSERT_EQ(ten.size(), 10);
    const struct {
        const char *use;
        bool opens;
    } uses[] = {{"-1", true}, {"1", true}, {"2", true}, {"0", false}, {"NULL", false}};
    for (const QStringList &form : {current, ten}) {
        for (const auto &u : uses) {
            SCOPED_TRACE(testing::Message() << form.size() << " columns, use " << u.use);
            const QString path = sitePath(QStringLiteral("use.qzd"));
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(good, path));
            ReshapeFileInfo(path, form);
            db::Database::open(path)->execute(QStringLiteral("UPDATE file_info SET use = %1").arg(QLatin1String(u.use)));
            const int windowsBefore = passWindows;
            dialogs->messages.clear();
            dialogs->files.push_back(path);
            SelectDbFile(FileItemOpen);
            EXPECT_EQ(messageTexts(), u.opens ? QStringList() : QStringList{text(9337)});
            EXPECT_EQ(passWindows, windowsBefore + (u.opens ? 1 : 0));
        }
    }
}

// The check against the template makes no exception for the oldest form
// of file_info (no row in force): the version-up gives a file of the
// oldest version every table of the template before it is checked, so a
// file whose tables are still as they were before the steps, or narrower,
// is named by it whatever the form of its file_info.  File > Open takes a
// file of the current version whose tables unlike the template are each
// as the oldest form wrote it (an earlier release stamped it without
// bringing them up): it is brought up whole once its pass code is given.
// Any other table unlike the template is refused naming it.  Each case
// named by both checks alone, and the first two through File > Open, the
// file as it was.
TEST_F(SiteFiles, TheCheckMakesNoExceptionForTheOldestForm)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();
    const SchemaTables wanted = *TemplateTables();
    // file_info: the current form, the oldest (nine columns, no row in
    // force) and the form of twelve (the current and System).
    const QStringList current = CurrentFileInfo();
    const QStringList twelve = current + QStringList{QStringLiteral("System TEXT(16)")};
    QStringList oldest = twelve;
    oldest.removeAt(10);   // use
    oldest.removeAt(6);    // country_mask
    oldest.removeAt(4);    // country_id
    const auto first = [&](const QString &table, int n) { return wanted.columns.value(table).mid(0, n); };

    const struct {
        const char *name;
        QStringList fileInfo;
        std::function<void(TableColumns &)> change;
        QString refused;            // the table the template's check names, or empty
        QString refusedAtOpen;      // the table File > Open names, or empty: opens
        bool throughOpen = false;   // also at File > Open, with 300 cut to its first 19 columns
    } cases[] = {
        {"oldest, 300 as before the steps", oldest,
         [&](TableColumns &t) { t[QStringLiteral("300")] = first(QStringLiteral("300"), 19); }, QStringLiteral("300"),
         QString(), true},
        {"current, 300 as before the steps", current,
         [&](TableColumns &t) { t[QStringLiteral("300")] = first(QStringLiteral("300"), 19); }, QStringLiteral("300"),
         QString(), true},
        {"oldest, 300 narrower still", oldest,
         [&](TableColumns &t) { t[QStringLiteral("300")] = first(QStringLiteral("300"), 1); }, QStringLiteral("300"),
         QStringLiteral("300")},
        {"oldest, the steps' tables as before them", oldest,
         [&](TableColumns &t) {
             const QHash<QString, int> &before = TablesBeforeTheSteps();
             for (auto it = before.begin(); it != before.end(); ++it) {
                 if (it.value() > 0)
                     t[it.key()] = first(it.key(), it.value());
                 else
                     t.remove(it.key());
             }
         },
         QStringLiteral("300"), QString()},
        {"oldest, 300 wider than before the steps", oldest,
         [&](TableColumns &t) { t[QStringLiteral("300")] = first(QStringLiteral("300"), 20); }, QStringLiteral("300"),
         QStringLiteral("300")},
        {"oldest, 300 as before the steps with another type", oldest,
         [&](TableColumns &t) {
             t[QStringLiteral("300")] = first(QStringLiteral("300"), 19);
             t[QStringLiteral("300")][0].type = ColumnTypeOf(QStringLiteral("TEXT"));
         },
         QStringLiteral("300"), QStringLiteral("300")},
        {"oldest, 707 without its last column", oldest,
         [&](TableColumns &t) { t[QStringLiteral("707")].removeLast(); }, QStringLiteral("707"),
         QStringLiteral("707")},
        {"oldest, without 707", oldest, [&](TableColumns &t) { t.remove(QStringLiteral("707")); },
         QStringLiteral("707"), QStringLiteral("707")},
        {"oldest, 8051 without its last column", oldest,
         [&](TableColumns &t) { t[QStringLiteral("8051")].removeLast(); }, QStringLiteral("8051"),
         QStringLiteral("8051")},
        {"twelve, 300 as before the steps", twelve,
         [&](TableColumns &t) { t[QStringLiteral("300")] = first(QStringLiteral("300"), 19); }, QStringLiteral("300"),
         QString()},
        {"oldest, without 8362", oldest, [&](TableColumns &t) { t.remove(QStringLiteral("8362")); },
         QStringLiteral("8362"), QString()},
        {"twelve, without 8362", twelve, [&](TableColumns &t) { t.remove(QStringLiteral("8362")); },
         QStringLiteral("8362"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TableColumns have = wanted.columns;
        ColumnShapes &info = have[QStringLiteral("file_info")];
        info.clear();
        for (const QString &column : c.fileInfo)
            info.append({column.section(u' ', 0, 0).toLower(), ColumnTypeOf(column.section(u' ', 1))});
        c.change(have);
        EXPECT_EQ(TableUnlikeTemplate(have, wanted.columns), c.refused);
        EXPECT_EQ(TableUnlikeTemplateOrTheOldestForm(have, wanted.columns), c.refusedAtOpen);
        if (!c.throughOpen)
            continue;
        const QString path = sitePath(QStringLiteral("older.qzd"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        ReshapeFileInfo(path, c.fileInfo);
        {
            auto d = db::Database::open(path);
            test::RebuildTable(*d, QStringLiteral("300"), [](db::TableDef &t) { t.fields.resize(19); });
        }
        expectFileOpen(path, c.refusedAtOpen.isEmpty() ? QString() : text(32288) + u'\n' + c.refusedAtOpen);
    }
}

// A file whose table declares a key column (or the first column of a table
// without a key) with a type of another affinity than the template's, as
// another program may have made it, compares and stores that column's
// values otherwise ('4' >= '24' between texts): it is refused naming the
// table, for every key column of every table and each type (TEXT, NUMERIC,
// INTEGER, REAL, BLOB, none), before its pass code, the file as it was.  A
// column the template declares as a text of a width declared TEXT, a text
// of no width, is refused as well (the sheets show and check it by that
// width); one the template declares as a text of no width opens.
TEST_F(SiteFiles, KeyColumnsOfAnotherDeclaredTypeAreRefusedNamingTheTable)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();
    const SchemaTables wanted = *TemplateTables();

    // The key columns of each table (its first column when it has no key),
    // by position.
    struct KeyColumn {
        int position;
        QString name;
        QString declared;
    };
    QMap<QString, QVector<KeyColumn>> keys;
    {
        auto templ = db::Database::open(TemplatePath(), db::Database::OpenMode::ReadOnly);
        for (const QString &table : templ->tableNames()) {
            if (table == QLatin1String("file_info"))
                continue;
            QVector<KeyColumn> columns, first;
            db::RowReader r(*templ, QStringLiteral("SELECT cid, name, pk, type FROM pragma_table_info(?) ORDER BY pk"),
                            {table});
            while (r.next()) {
                const KeyColumn k{r.toString(0).toInt(), r.toString(1), r.toString(3)};
                if (r.toString(2).toInt() > 0)
                    columns << k;
                else if (k.position == 0)
                    first << k;
            }
            keys.insert(table, columns.isEmpty() ? first : columns);
        }
    }
    ASSERT_GT(keys.size(), 200);

    for (const QString &type : {QStringLiteral("TEXT"), QStringLiteral("NUMERIC"), QStringLiteral("INTEGER"),
                                QStringLiteral("REAL"), QStringLiteral("BLOB"), QString()}) {
        SCOPED_TRACE(type.isEmpty() ? std::string("no type") : type.toStdString());
        // A file with every key column of every table declared so.
        const QString path = sitePath(QStringLiteral("keys.qzd"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        {
            auto d = db::Database::open(path);
            d->execute(QStringLiteral("PRAGMA synchronous = OFF"));
            db::Transaction trans(*d);
            for (auto it = keys.begin(); it != keys.end(); ++it) {
                QHash<QString, QString> types;
                for (const KeyColumn &k : *it)
                    types.insert(k.name, type);
                test::RedeclareColumns(*d, it.key(), types);
            }
            trans.commit();
        }
        TableColumns have;
        {
            auto d = db::Database::open(path, db::Database::OpenMode::ReadOnly);
            have = ReadSchemaTables(*d, QStringLiteral("main"), &wanted).columns;
        }
        // Each key column on its own, in a file otherwise as the template.
        QString firstRefused;
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            const QString table = it.key().toLower();
            for (const KeyColumn &k : *it) {
                SCOPED_TRACE(QStringLiteral("%1.%2").arg(it.key(), k.name).toStdString());
                TableColumns mixed = wanted.columns;
                ASSERT_LT(k.position, have.value(table).size());
                mixed[table][k.position] = have.value(table)[k.position];
                const bool opens = ColumnTypeOf(type) == ColumnTypeOf(k.declared);
                EXPECT_EQ(TableUnlikeTemplate(mixed, wanted.columns), opens ? QString() : table);
                if (!opens && (firstRefused.isEmpty() || table < firstRefused))
                    firstRefused = table;
            }
        }
        // The whole file at File > Open: refused, naming the first such table.
        expectFileOpen(path, text(32288) + u'\n' + firstRefused);
    }

    // The file of the report: entry_no of 728 declared as text.
    const QString path = sitePath(QStringLiteral("728.qzd"));
    ASSERT_TRUE(QFile::copy(good, path));
    {
        auto d = db::Database::open(path);
        test::RedeclareColumns(*d, QStringLiteral("728"), {{QStringLiteral("entry_no"), QStringLiteral("TEXT")}});
    }
    dialogs->messages.clear();
    dialogs->files.push_back(path);
    SelectDbFile(FileItemOpen);
    EXPECT_EQ(messageTexts(), QStringList{text(32288) + QStringLiteral("\n728")});
}

// Another spelling of a column's type and width is the same column: the
// names the engine knows for a text of a width (NVARCHAR(4), CHARACTER(4),
// ...), SMALLINT for a 16-bit whole number, TINYINT for a byte, and a
// default written as a text that is the same number.  Each such file opens
// through File > Open, its bytes as they were.  A name that stores other
// values is refused naming the table: MEMO is a text of no width to the
// tool, but the engine keeps a text that looks like a number in it as that
// number (a station number "0123" would read back as 123); so are another
// width, another range and a default of another value.
TEST_F(SiteFiles, OtherSpellingsOfATypeAndWidthAreTheSameColumn)
{
    const QString good = makeSite(QStringLiteral("good"), QStringLiteral("ab12"));
    st->ProgramDb.reset();
    const struct {
        const char *table;
        const char *column;
        const char *declared;
        bool opens;
    } cases[] = {
        {"724", "port_no", "SMALLINT", true},
        {"724", "device", "TINYINT", true},
        {"724", "tenant1_no", "NVARCHAR(4)", true},
        {"724", "tenant1_no", "CHARACTER(4)", true},
        {"724", "tenant1_no", "NCHAR (4)", true},
        {"724", "tenant1_no", "VARYING CHARACTER(4)", true},
        {"724", "tenant1_no", "NATIVE CHARACTER(4)", true},
        {"718", "station_port", "SHORT DEFAULT '-32768'", true},
        {"718", "station_port", "SMALLINT DEFAULT '-32768'", true},
        {"718", "station_port", "SHORT DEFAULT -32767", false},
        {"724", "tenant1_no", "NVARCHAR(5)", false},
        {"724", "tenant1_no", "NVARCHAR", false},
        {"724", "device", "SMALLINT", false},
        {"724", "port_no", "TINYINT", false},
        {"719", "entry_text", "MEMO", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 %3").arg(QLatin1String(c.table), QLatin1String(c.column),
                                                    QLatin1String(c.declared)).toStdString());
        const QString path = sitePath(QStringLiteral("spelled.qzd"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        {
            auto d = db::Database::open(path);
            test::RedeclareColumns(*d, QLatin1String(c.table), {{QLatin1String(c.column), QLatin1String(c.declared)}});
        }
        expectFileOpen(path,
                       c.opens ? QString() : SiteFileProblemText(SiteFileProblem::TablesUnlike, QLatin1String(c.table)));
    }
}

TEST_F(SiteFiles, TwoWrongCodesThenTheRightOneOpenTheFile)
{
    const QString path = makeSite(QStringLiteral("site"), QStringLiteral("Ab12"));
    // Another file is open while the site's code is asked.
    const QString other = makeSite(QStringLiteral("other"), QStringLiteral("zz99"));
    st->CountryCode = 7;
    const QByteArray before = test::FileBytes(path);

    typedCodes = {QString(), QStringLiteral("ab12"), QStringLiteral("Ab1"), QStringLiteral("Ab12")};
    dialogs->messages.clear();
    dialogs->files.push_back(sitePath(QStringLiteral("site")));
    SelectDbFile(FileItemOpen);
    ASSERT_EQ(passWindows, 1);
    const std::vector<PassCodeForm::Outcome> expected = {PassCodeForm::Outcome::Empty, PassCodeForm::Outcome::Wrong,
                                                         PassCodeForm::Outcome::Wrong, PassCodeForm::Outcome::Accepted};
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(messageTexts(), (QStringList{text(2220), text(2226), text(2226)}));
    EXPECT_EQ(endedWith, -1);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), path);
    EXPECT_FALSE(st->ProgramDb->readOnly());
    EXPECT_EQ(st->DbFilePath, path);
    EXPECT_EQ(st->CountryCode, 1);
    EXPECT_EQ(st->SystemKind, 38);
    EXPECT_EQ(st->SourceVersion, 375);
    EXPECT_EQ(test::FileBytes(path), before);
    Q_UNUSED(other);
}

TEST_F(SiteFiles, TheThirdWrongCodeEndsTheTool)
{
    const QString path = makeSite(QStringLiteral("site"), QStringLiteral("ab12"));
    st->ProgramDb.reset();
    const QByteArray before = test::FileBytes(path);
    typedCodes = {QStringLiteral("0000"), QStringLiteral("1111"), QStringLiteral("2222")};
    dialogs->messages.clear();
    dialogs->files.push_back(path);
    SelectDbFile(FileItemOpen);
    ASSERT_FALSE(outcomes.empty()) << "the pass-code window never showed";
    EXPECT_EQ(outcomes.back(), PassCodeForm::Outcome::Ended);
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(messageTexts(), (QStringList{text(2226), text(2226), text(2203)}));
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().title, text(2201));
    EXPECT_FALSE(st->ProgramDb);
    EXPECT_FALSE(st->SheetInfoDb);
    EXPECT_EQ(test::FileBytes(path), before);
}

TEST_F(SiteFiles, CancelledPassCodeKeepsTheOpenFile)
{
    const QString site = makeSite(QStringLiteral("site"), QStringLiteral("ab12"));
    const QString open = makeSite(QStringLiteral("open"), QStringLiteral("zz99"));
    FileWindowHooks h;
    h.showPassCodeWindow = [this](QWidget *) {
        PassCodeForm form;
        dialogs->answers.push_back(Answer::Yes);
        EXPECT_TRUE(form.cancel());
    };
    ScopedFileWindowHooks cancelling(std::move(h));
    dialogs->files.push_back(site);
    SelectDbFile(FileItemOpen);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), open);
    EXPECT_EQ(st->DbFilePath, open);
}

TEST_F(SiteFiles, AdminUserIsTurnedBackWithoutPrograms)
{
    const QString path = makeSite(QStringLiteral("site"), QStringLiteral("ab12"));
    // A new file offers the ADMIN mode its default programs: none are left.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [802]"));
    st->ProgramDb.reset();
    st->UserMode = app::ADMIN;
    typedCodes = {QStringLiteral("ab12")};
    dialogs->messages.clear();
    dialogs->files.push_back(path);
    SelectDbFile(FileItemOpen);
    EXPECT_EQ(outcomes, std::vector<PassCodeForm::Outcome>{PassCodeForm::Outcome::TurnedBack});
    EXPECT_EQ(messageTexts(), QStringList{text(9331) + u'\n' + text(9332)});
    EXPECT_FALSE(st->ProgramDb);
}

TEST_F(SiteFiles, PassCodeChecksOfTheNewFileWindow)
{
    struct Case { const char *password; const char *confirm; NewFileForm::Outcome outcome; int message; };
    const Case cases[] = {
        {"", "", NewFileForm::Outcome::PassCodeLength, 2202},
        {"abc", "abc", NewFileForm::Outcome::PassCodeLength, 2202},
        {"abcd", "abce", NewFileForm::Outcome::ConfirmDiffers, 2204},
        // Two letters between two spaces are four characters; the file keeps the two.
        {" ab ", "ab", NewFileForm::Outcome::Created, 0},
    };
    st->DbFilePath = sitePath(QStringLiteral("spaced.qzd"));
    for (const Case &c : cases) {
        dialogs->messages.clear();
        NewFileForm form;
        EXPECT_EQ(form.ok(QStringLiteral("Korea"), form.systems().value(0), QString::fromLatin1(c.password),
                          QString::fromLatin1(c.confirm)),
                  c.outcome)
            << c.password;
        if (c.message)
            EXPECT_EQ(messageTexts(), QStringList{text(c.message)});
        else
            EXPECT_TRUE(dialogs->messages.isEmpty());
    }
    EXPECT_EQ(st->CountryCode, 0);
    const FileFacts facts = ReadFileFacts(*st->ProgramDb);
    EXPECT_EQ(facts.country, 0);
    // The code is its text without the blanks, when it is stored and when it
    // is typed again.
    EXPECT_TRUE(PassCodeMatches(QStringLiteral("ab"), facts.storedPassCode));
    EXPECT_TRUE(PassCodeMatches(QStringLiteral(" ab "), facts.storedPassCode));
}

TEST_F(SiteFiles, CountryListIsSortedWithTheDefaultChosen)
{
    NewFileForm form;
    QStringList sorted = form.countries();
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(form.countries(), sorted);
    EXPECT_TRUE(form.countries().contains(QStringLiteral("Korea")));
    EXPECT_EQ(form.countries().value(form.selectedCountry()), QStringLiteral("United Kingdom"));
    EXPECT_EQ(form.systems(), QStringList{QStringLiteral("Vardon 12")});
    EXPECT_TRUE(form.listsEnabled());
    form.countryChosen(QStringLiteral(" Germany "));
    EXPECT_EQ(st->CountryCode, 3);
    EXPECT_EQ(form.systems(), QStringList{QStringLiteral("Vardon 12")});
}

TEST_F(SiteFiles, AFailedNewLeavesTheOpenFileAndTheNameAlone)
{
    const QString open = makeSite(QStringLiteral("open"), QStringLiteral("zz99"));
    const QString existing = userFile(QStringLiteral("existing.qzd"));
    QFile::remove(TemplatePath());
    dialogs->messages.clear();
    dialogs->files.push_back(existing);
    dialogs->answers.push_back(Answer::Yes);
    SelectDbFile(FileItemNew);
    // The message names the file and says why: the template that could not
    // be read, in the system's words.
    const QString failed = text(9338) + u'\n' + existing + u'\n' + QDir::toNativeSeparators(TemplatePath())
        + QStringLiteral(": ");
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts[0], text(2110) + u'\n' + existing);
    EXPECT_TRUE(texts[1].startsWith(failed) && texts[1].size() > failed.size()) << texts[1].toStdString();
    EXPECT_EQ(test::FileBytes(existing), QByteArray("kept as it was"));
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), open);
    EXPECT_EQ(st->DbFilePath, open);
    // Nothing is left beside the name; the open file keeps its lock.
    EXPECT_EQ(QDir(sites.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("existing.qzd"), QStringLiteral("open.qzd"), QStringLiteral("open.qzd.lock")}));
}

// File > New that fails while the new file is made, after its name was
// accepted (a full disk, a write the medium refuses): the user is told
// which file could not be made and why, in the words a failed save gives
// or the system's own; the file of that name, the open file and the folder
// stay as they were.
TEST_F(SiteFiles, AFailedNewSaysWhyNamingTheFile)
{
    const QString open = makeSite(QStringLiteral("open"), QStringLiteral("zz99"));
    const QString existing = userFile(QStringLiteral("existing.qzd"));
    const struct {
        const char *what;
        std::function<void(db::Database &)> fault;
        QString why;
    } cases[] = {
        // The engine's errors of a write that the disk or the medium
        // refuses, as it throws them.
        {"a full disk",
         [](db::Database &) { throw db::DbError(13, QStringLiteral("database or disk is full")); },
         text(32278)},
        {"a write the medium refuses",
         [](db::Database &) { throw db::DbError(778, QStringLiteral("disk I/O error")); },
         QStringLiteral("disk I/O error")},
    };
    const QStringList folderBefore = QDir(sites.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetNewFileFillHook(c.fault);
        dialogs->messages.clear();
        dialogs->files.push_back(existing);
        dialogs->answers.push_back(Answer::Yes);
        newWindows = 0;
        SelectDbFile(FileItemNew);
        SetNewFileFillHook({});
        EXPECT_EQ(newWindows, 1);
        EXPECT_EQ(messageTexts(),
                  (QStringList{text(2110) + u'\n' + existing, text(9338) + u'\n' + existing + u'\n' + c.why}));
        EXPECT_EQ(test::FileBytes(existing), QByteArray("kept as it was"));
        ASSERT_TRUE(st->ProgramDb);
        EXPECT_EQ(st->ProgramDb->path(), open);
        EXPECT_EQ(st->DbFilePath, open);
        EXPECT_EQ(QDir(sites.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), folderBefore);
    }
}

TEST_F(SiteFiles, CreateDbFromTemplateNeverWritesTheTemplate)
{
    const QByteArray before = test::FileBytes(TemplatePath());
    EXPECT_FALSE(CreateDbFromTemplate(TemplatePath()));
    EXPECT_EQ(test::FileBytes(TemplatePath()), before);
    const QString work = QDir(folder.dbDir()).filePath(QStringLiteral("workdb.mdb"));
    ASSERT_TRUE(CreateDbFromTemplate(work));
    EXPECT_EQ(st->ProgramDb->path(), work);
    EXPECT_EQ(test::FileBytes(work), before);
}

TEST(PassCodes, HashesAreSaltedAndLegacyCodesStillMatch)
{
    const QString a = MakePassCodeHash(QStringLiteral("ab12"));
    const QString b = MakePassCodeHash(QStringLiteral("ab12"));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("ab12")));
    EXPECT_LE(a.size(), 128);
    struct Case { QString typed; QString stored; bool matches; };
    const Case cases[] = {
        {QStringLiteral("ab12"), a, true},
        {QStringLiteral("ab12"), b, true},
        {QStringLiteral("AB12"), a, false},
        {QStringLiteral(" ab12 "), a, true},   // blanks around a code are not part of it
        {QStringLiteral("    "), MakePassCodeHash(QString()), false},
        {QString(), a, false},
        {QStringLiteral("ab12"), QStringLiteral("ab12 "), true},   // plain code of an older file, trimmed
        {QStringLiteral("ab1"), QStringLiteral("ab12"), false},
        {QStringLiteral("x"), QString(), false},
        {QString(), QStringLiteral("   "), false},
        {QStringLiteral("ab12"), QStringLiteral("pbkdf2$1$zz$00"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PassCodeMatches(c.typed, c.stored), c.matches)
            << c.typed.toStdString() << " / " << c.stored.toStdString();
}

TEST(PassCodes, SystemFamilies)
{
    const std::tuple<int, int, bool> cases[] = {
        {1, 4, true}, {4, 5, false}, {17, 18, true}, {21, 20, false}, {30, 33, true},
        {34, 33, false}, {38, 38, true}, {38, 37, false}, {25, 25, false},
    };
    for (const auto &[exchange, file, match] : cases)
        EXPECT_EQ(SystemFamilyMatch(exchange, file), match) << exchange << "/" << file;
}

} // namespace
