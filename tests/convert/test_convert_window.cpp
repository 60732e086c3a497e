// The conversion window: the choices a source kind gives, the card-move
// grid, the pass code and its cancel, the run with its messages and the
// check-list viewer.
#include "support/testsupport.h"
#include "files/oldersitefile.h"

#include "app/frmConvDb.h"
#include "core/language.h"
#include "platform/db/safety.h"
#include "core/state.h"
#include "files/writetarget.h"
#include "files/fileinfo.h"
#include "convert/convrun.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/dialogs/scripted.h"
#include "print/windows/frmReport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QRadioButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace dravin;
using app::frmConvDb;

namespace {

class ConvWindow : public ::testing::Test {
protected:
    app::ScopedState st;
    test::ScopedProgramFolder folder;
    dialogs::ScopedScriptedDialogs script;
    QTemporaryDir sites;

    void SetUp() override
    {
        st->SheetInfoDb = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("SheetInfo.mdb")));
        st->LangDb = db::Database::open(QDir(folder.dbDir()).filePath(QStringLiteral("LangTable.mdb")));
        st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    }
    void TearDown() override { st->LangRecordset.reset(); }

    // A site file of `kind` behind the pass code 1234, its cabinet 0 slots
    // 8-11 holding `cards` (255: empty).
    QString site(const QString &name, int kind, const QList<int> &cards = {255, 255, 255, 255})
    {
        const QString path = QDir(sites.path()).filePath(name);
        auto db = files::CopyTemplate(path);
        const int stampAs = kind == 20 ? 38 : kind;
        EXPECT_TRUE(files::StampFileInfo(*db, int16_t(stampAs), 1, QStringLiteral("Land"), QStringLiteral("1234")));
        if (kind != stampAs)
            db->execute(QStringLiteral("UPDATE file_info SET System_id = ? WHERE use = -1"), {kind});
        db->execute(QStringLiteral("DELETE FROM [999]"));
        for (int slot = 0; slot < 12; ++slot)
            db->execute(QStringLiteral("INSERT INTO [999] VALUES (0, ?, ?)"),
                        {slot, slot >= 8 ? cards[slot - 8] : (slot == 2 ? 255 : 31)});
        return path;
    }

    void open(frmConvDb &w, const QString &path, const QString &code = QStringLiteral("1234"))
    {
        script->files.push_back(path);
        w.cmdSource_Click();
        w.txtPassword->setText(code);
        w.cmdButtons_Click(0);
    }

    QStringList messageTexts()
    {
        QStringList out;
        for (const auto &m : script->messages)
            out << m.text;
        return out;
    }
};

TEST_F(ConvWindow, ChoicesBySourceKind)
{
    const struct {
        int kind;
        int option;                 // chosen option, -1: none
        QList<int> enabled;
        int target;
        bool edition;
        bool cardFrame;
        QString message;
    } cases[] = {
        {33, 5, {5}, 37, false, true, {}},
        {31, 5, {5}, 35, false, true, {}},
        {2, 2, {2, 3, 4, 5}, 2, true, false, {}},
        {6, 3, {3, 5}, 6, true, false, {}},
        {10, 0, {0, 1}, 10, true, false, {}},
        {20, -1, {}, 0, false, false, QStringLiteral("This system cannot be converted.")},
        {38, -1, {}, 0, false, false, QStringLiteral("This system cannot be converted.")},
    };
    for (const auto &c : cases) {
        frmConvDb w;
        script->messages.clear();
        open(w, site(QStringLiteral("k%1.qzd").arg(c.kind), c.kind, {40, 255, 255, 255}));
        auto &ch = w.choices();
        EXPECT_EQ(messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.kind;
        EXPECT_EQ(ch.ChosenOption(), c.option) << c.kind;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(w.optSystem[i]->isEnabled() && ch.HasSource(), c.enabled.contains(i)) << c.kind << " option " << i;
        EXPECT_EQ(ch.TargetKind(), c.target) << c.kind;
        EXPECT_EQ(w.cboSystem->isEnabled(), c.edition) << c.kind;
        EXPECT_EQ(w.fraMove->isVisibleTo(&w), c.cardFrame) << c.kind;
        EXPECT_EQ(ch.HasSource(), c.message.isEmpty()) << c.kind;
    }
}

TEST_F(ConvWindow, TargetChoiceOfAnMSource)
{
    frmConvDb w;
    open(w, site(QStringLiteral("m.qzd"), 2));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Database Conversion From [Zentra500M_Enhanced] To [Zentra500M_Enhanced]"));
    const struct {
        int option;
        int target;
        bool frame;
        bool edition;
    } steps[] = {{3, 6, true, true}, {4, 33, false, false}, {5, 37, true, false}, {2, 2, false, true}};
    for (const auto &s : steps) {
        w.optSystem_Click(s.option);
        EXPECT_EQ(w.choices().TargetKind(), s.target) << s.option;
        EXPECT_EQ(w.fraMove->isVisibleTo(&w), s.frame) << s.option;
        EXPECT_EQ(w.cboSystem->isEnabled(), s.edition) << s.option;
    }
    w.cboSystem_Click(3);
    EXPECT_EQ(w.choices().TargetKind(), 4);
}

TEST_F(ConvWindow, PassCodeAndCancelKeepTheAcceptedSource)
{
    frmConvDb w;
    const QString a = site(QStringLiteral("a.qzd"), 2);
    const QString b = site(QStringLiteral("b.qzd"), 6);
    open(w, a);
    ASSERT_TRUE(w.choices().HasSource());
    open(w, b, QStringLiteral("9999"));
    EXPECT_EQ(messageTexts().value(0), QStringLiteral("The passcode is wrong."));
    w.cmdButtons_Click(1);                   // Cancel
    EXPECT_EQ(w.choices().SourceFile(), a);
    EXPECT_EQ(w.choices().SourceKind(), 2);
    EXPECT_EQ(w.lblSource->text(), QDir::toNativeSeparators(a));
    script->files.push_back(QDir(sites.path()).filePath(QStringLiteral("missing")));
    w.cmdSource_Click();
    ASSERT_FALSE(messageTexts().isEmpty());
    EXPECT_EQ(messageTexts().last(), QStringLiteral("The source file does not exist."));
    // A pipe is no source: refused at once, saying so.
    const QString pipe = QDir(sites.path()).filePath(QStringLiteral("pipe.qzd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    script->files.push_back(pipe);
    w.cmdSource_Click();
    ASSERT_FALSE(messageTexts().isEmpty());
    EXPECT_EQ(messageTexts().last(),
              app::GetLangText(convert::kTextSourceRefused) + u'\n' + app::GetLangText(32263));
    EXPECT_EQ(w.choices().PendingSource(), QString());
    EXPECT_EQ(w.choices().SourceFile(), a);
}

TEST_F(ConvWindow, CardGridOfAnMSource)
{
    frmConvDb w;
    open(w, site(QStringLiteral("m.qzd"), 1, {40, 37, 41, 23}));
    w.optSystem_Click(3);
    const auto cell = [&](int r, int c) { return w.grdCard->item(r, c)->text(); };
    EXPECT_EQ(cell(0, 2), QStringLiteral("MISC"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("Cabinet2-Slot9"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("1st slot of ZVX Card Configuration"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("3rd slot of KVX Card Configuration"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("None"));    // a card the layout does not list
    EXPECT_EQ(w.grdCard->cellWidget(3, 3), nullptr);
    const auto &m = w.choices().CardMoves();
    EXPECT_EQ((std::vector<int>{m[0].CardId, m[0].TargetCabinet, m[0].TargetSlot}), (std::vector<int>{40, 1, 8}));
    EXPECT_EQ((std::vector<int>{m[1].CardId, m[1].TargetCabinet, m[1].TargetSlot}), (std::vector<int>{37, 0, 9}));
    EXPECT_EQ(m[3].TargetSlot, 255);

    auto *pick = qobject_cast<QComboBox *>(w.grdCard->cellWidget(0, 3));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->count(), 3);
    w.ChooseCardTarget(0, 1);                 // MISC to the 3rd slot of KVX
    ASSERT_FALSE(w.choices().CardMoves().empty());
    EXPECT_EQ(w.choices().CardMoves()[0].TargetSlot, 8);
    w.ChooseCardTarget(2, 1);                 // LAN to the same place: refused
    ASSERT_FALSE(messageTexts().isEmpty());
    EXPECT_EQ(messageTexts().last(), QStringLiteral("That position is already chosen for another card."));
    EXPECT_EQ(cell(2, 3), QStringLiteral("3rd slot of KVX Card Configuration"));
    w.ChooseCardTarget(2, 0);                 // LAN to none
    EXPECT_EQ(w.choices().CardMoves()[2].TargetSlot, 255);
}

TEST_F(ConvWindow, RunShowsTheCheckListAndCloses)
{
    frmConvDb w;
    const QString src = site(QStringLiteral("m.qzd"), 2, {40, 255, 255, 255});
    const QByteArray before = test::FileBytes(src);
    open(w, src);
    w.optSystem_Click(5);
    QPointer<print::frmLogView> viewer;
    w.showCheckList = [&](QWidget *parent) { viewer = print::OpenLogViewer(print::LogFile::ConversionCheck, parent); };

    w.txtName->setText(QStringLiteral("m"));  // the source itself
    w.cmdStart_Click();
    ASSERT_FALSE(messageTexts().isEmpty());
    EXPECT_EQ(messageTexts().last(), QStringLiteral("The new database cannot be the source database itself."));
    EXPECT_FALSE(viewer);

    w.txtName->setText(QStringLiteral("lp"));
    w.cmdStart_Click();
    ASSERT_FALSE(messageTexts().isEmpty());
    EXPECT_EQ(messageTexts().last(), QStringLiteral("The database conversion is complete."));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(QDir(sites.path()).filePath(QStringLiteral("lp.qzd"))));
    EXPECT_EQ(test::FileBytes(src), before);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->objectName(), QStringLiteral("frmResult"));
    EXPECT_TRUE(viewer->document().lines().join(u'\n').contains(
        QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 M) To (Zentra500 LP) ]")));
    viewer->close();
}

TEST_F(ConvWindow, StartWithoutSource)
{
    frmConvDb w;
    w.txtName->setText(QStringLiteral("x"));
    w.cmdStart_Click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Choose the source database first.")});
}

TEST_F(ConvWindow, OlderSourceIsBroughtUpOnACopy)
{
    const QString src = site(QStringLiteral("old.qzd"), 2);
    {
        auto db = db::Database::open(src);
        db->execute(QStringLiteral("UPDATE file_info SET version_minor = '00' WHERE use = -1"));
    }
    const QByteArray before = test::FileBytes(src);
    frmConvDb w;
    QStringList upgraded;
    QList<int> versions;
    const struct {
        bool ok;
        bool accepted;
    } cases[] = {{false, false}, {true, true}};
    for (const auto &c : cases) {
        w.choices().versionUp = [&](const QString &copy, int16_t version) {
            upgraded << copy;
            versions << version;
            return c.ok;
        };
        open(w, src);
        EXPECT_EQ(w.choices().HasSource(), c.accepted);
    }
    ASSERT_EQ(upgraded.size(), 2);
    EXPECT_NE(QFileInfo(upgraded[1]).absoluteFilePath(), QFileInfo(src).absoluteFilePath());
    EXPECT_EQ(versions, (QList<int>{300, 300}));
    EXPECT_EQ(messageTexts().value(0),
              QStringLiteral("The older source database could not be brought up to date; nothing was converted."));
    EXPECT_EQ(test::FileBytes(src), before);
    EXPECT_EQ(w.choices().SourceFile(), src);
}

// A source from elsewhere passes the guards of File > Open and the version
// check before anything of it is used; each refusal says why, takes no
// time, and leaves the file as it was.
TEST_F(ConvWindow, SourcesFromElsewhereAreRefusedWithTheirReason)
{
    const auto text = [](int id) { return app::GetLangText(int16_t(id)); };
    const QString endless = QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x AS System_id FROM n");
    const auto version = [](const char *major, const char *minor) {
        return [=](db::Database &d) {
            d.execute(QStringLiteral("UPDATE file_info SET version_major = ?, version_minor = ? WHERE use = -1"),
                      {QLatin1String(major), QLatin1String(minor)});
        };
    };
    const struct {
        const char *what;
        std::function<void(db::Database &)> spoil;
        QString reason;
    } cases[] = {
        {"an endless view as file_info",
         [&](db::Database &d) {
             d.execute(QStringLiteral("DROP TABLE file_info"));
             d.execute(QStringLiteral("CREATE VIEW file_info AS ") + endless);
         },
         text(32256) + QStringLiteral("\nfile_info")},
        {"a view named like a program table",
         [](db::Database &d) {
             d.execute(QStringLiteral("DROP TABLE [724]"));
             d.execute(QStringLiteral("CREATE VIEW [724] AS SELECT 5 AS port_no, 1 AS device, '201' AS tenant1_no, "
                                      "'' AS tenant2_no"));
         },
         text(32256) + QStringLiteral("\n724")},
        {"version 659.11, which would pass as 3.75", version("659", "11"), text(32258).arg(QStringLiteral("659"), QStringLiteral("11"))},
        {"version 1000.0, which would wrap", version("1000", "0"), text(32258).arg(QStringLiteral("1000"), QStringLiteral("0"))},
        {"a port past the last of its model",
         [](db::Database &d) { d.execute(QStringLiteral("INSERT INTO [724] (port_no, device) VALUES (999, 1)")); },
         text(30300).arg(999).arg(QStringLiteral("Zentra500M")).arg(479)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = site(QStringLiteral("%1.qzd").arg(&c - cases), 2);
        {
            auto d = db::Database::open(path);
            c.spoil(*d);
        }
        const QByteArray before = test::FileBytes(path);
        frmConvDb w;
        w.choices().sourceTimeLimitMs = 20000;
        int versionUps = 0;
        w.choices().versionUp = [&](const QString &, int16_t) { return ++versionUps, true; };
        script->messages.clear();
        open(w, path);
        EXPECT_FALSE(w.choices().HasSource());
        EXPECT_EQ(messageTexts(), QStringList{text(convert::kTextSourceRefused) + u'\n' + c.reason});
        EXPECT_EQ(versionUps, 0);
        EXPECT_EQ(test::FileBytes(path), before);
    }
}

// The bytes of the source and of everything beside it that bears its name
// (its journal, its log and the log's index).
QMap<QString, QByteArray> sourceFiles(const QString &src)
{
    QMap<QString, QByteArray> out;
    const QFileInfo info(src);
    const QStringList names = info.dir().entryList({info.fileName() + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        out.insert(name, test::FileBytes(info.dir().filePath(name)));
    return out;
}

// Leaves committed writes of `path` in its "-wal": the file goes to WAL
// mode and the log is not written back when the connection closes.
void writeIntoTheLog(const QString &path, const std::function<void(db::Database &)> &writes)
{
    auto d = db::Database::open(path);
    ASSERT_EQ(d->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    sqlite3_db_config(d->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    d->execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    writes(*d);
    d->close();
    ASSERT_GT(QFileInfo(db::WalPathOf(path)).size(), 0);
}

// The ports 400-404 of 724 with the station numbers 1400-1404.
void addPorts(db::Database &d)
{
    for (int port = 400; port <= 404; ++port)
        d.execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no) VALUES (?, 1, ?)"),
                  {port, QString::number(port + 1000)});
}
int portsAdded(db::Database &d)
{
    return d.scalar(QStringLiteral("SELECT count(*) FROM [724] WHERE port_no >= 400 AND port_no <= 404 "
                                   "AND tenant1_no = CAST(port_no + 1000 AS TEXT)")).toInt();
}

// A conversion, accepted or refused, leaves its source and everything beside
// it byte for byte as it was: a source in WAL mode keeps its log, which the
// conversion reads (on a copy, for an older source brought up to date too);
// a crash's journal is rolled back on the copy only; and a log that another
// database left beside a source that does not use one is never read into
// anything: the source is refused, saying why.
TEST_F(ConvWindow, AConversionLeavesItsSourceAsItWas)
{
    const auto text = [](int id) { return app::GetLangText(int16_t(id)); };
    const struct {
        const char *what;
        bool older;                 // of version 3.00: brought up to date on a copy
        bool versionUpPasses;
        std::function<void(const QString &)> leave;
        int portsInTarget;          // -1: refused
        std::function<QString(const QString &)> refusal;
    } cases[] = {
        {"its own log", false, true,
         [](const QString &src) { writeIntoTheLog(src, addPorts); }, 5, {}},
        {"its own log, older", true, true,
         [](const QString &src) { writeIntoTheLog(src, addPorts); }, 5, {}},
        {"its own log, older, the version-up refused", true, false,
         [](const QString &src) { writeIntoTheLog(src, addPorts); }, -1,
         [](const QString &) {
             return QStringLiteral("The older source database could not be brought up to date; nothing was converted.");
         }},
        {"a crash's journal", false, true,
         [](const QString &src) {
             // What a kill in the middle of a save leaves: the ports added,
             // the file half written and its journal beside it.
             const QString saved = src + QStringLiteral(".saved");
             ASSERT_TRUE(QFile::copy(src, saved));
             auto d = db::Database::open(saved);
             d->execute(QStringLiteral("PRAGMA cache_size = 10"));
             d->beginTrans();
             addPorts(*d);
             for (int i = 0; i < 3000; ++i)
                 d->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (?, 1)"), {1000 + i});
             QFile::remove(src);
             ASSERT_TRUE(QFile::copy(saved, src));
             ASSERT_TRUE(QFile::copy(db::JournalPathOf(saved), db::JournalPathOf(src)));
             d->rollback();
             d.reset();
             QFile::remove(saved);
         },
         0, {}},
        {"a log another database left", false, true,
         [](const QString &src) {
             const QString other = src + QStringLiteral(".other");
             ASSERT_TRUE(QFile::copy(src, other));
             writeIntoTheLog(other, addPorts);
             ASSERT_TRUE(QFile::copy(db::WalPathOf(other), db::WalPathOf(src)));
             ASSERT_TRUE(QFile::copy(db::ShmPathOf(other), db::ShmPathOf(src)));
             for (const QString &f : {other, db::WalPathOf(other), db::ShmPathOf(other)})
                 QFile::remove(f);
         },
         -1,
         [&](const QString &src) {
             return text(convert::kTextSourceRefused) + u'\n' + text(32261) + u'\n' + db::WalPathOf(src);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString src = site(QStringLiteral("%1.qzd").arg(&c - cases), 2);
        {
            auto d = db::Database::open(src);
            d->execute(QStringLiteral("DELETE FROM [724] WHERE port_no >= 400 AND port_no <= 404"));
            if (c.older)
                d->execute(QStringLiteral("UPDATE file_info SET version_minor = '00' WHERE use = -1"));
        }
        c.leave(src);
        const QMap<QString, QByteArray> before = sourceFiles(src);
        ASSERT_GE(before.size(), 2);

        frmConvDb w;
        int portsOnTheCopy = -1;
        w.choices().versionUp = [&](const QString &copy, int16_t) {
            auto d = db::Database::open(copy, db::Database::OpenMode::ReadOnly);
            portsOnTheCopy = portsAdded(*d);
            return c.versionUpPasses;
        };
        script->messages.clear();
        open(w, src);
        EXPECT_EQ(w.choices().HasSource(), c.portsInTarget >= 0);
        if (c.refusal) {
            EXPECT_EQ(messageTexts(), QStringList{c.refusal(src)});
        }
        if (c.older) {
            EXPECT_EQ(portsOnTheCopy, 5);
        }
        if (c.portsInTarget >= 0) {
            w.txtName->setText(QStringLiteral("t%1").arg(&c - cases));
            w.cmdStart_Click();
            EXPECT_EQ(messageTexts().value(0), QStringLiteral("The database conversion is complete."));
            auto target = db::Database::open(QDir(sites.path()).filePath(QStringLiteral("t%1.qzd").arg(&c - cases)),
                                             db::Database::OpenMode::ReadOnly);
            EXPECT_EQ(portsAdded(*target), c.portsInTarget);
        }
        EXPECT_EQ(sourceFiles(src), before);
    }
}

} // namespace

namespace {

// Names typed into the box of the new database's name, Enter pressed: each
// is used as typed, in the source's folder, or refused in words; the
// question before a file is replaced names it whole; no other file of the
// folder changes.  The file the tool has open is refused as the target, as
// are the names kept for a site file's companions, and a name beside which
// such a name holds a file that is none of the tool's.
TEST_F(ConvWindow, TheNewDatabasesNameIsUsedAsTypedOrRefusedInWords)
{
    const auto text = [](int id) { return app::GetLangText(int16_t(id)); };
    const QString src = site(QStringLiteral("m.qzd"), 2);
    const QString openFile = site(QStringLiteral("open.qzd"), 38);
    const QDir dir(sites.path());
    const QString quoted = dir.filePath(QStringLiteral("Site \"N\".qzd"));
    ASSERT_TRUE(QFile::copy(openFile, quoted));
    ASSERT_TRUE(QFile::copy(openFile, dir.filePath(QStringLiteral("t.qzd-wal"))));
    st->ProgramDb = db::Database::open(openFile);

    const QString complete = text(convert::kTextConverted);
    const struct {
        QString typed;
        QString made;         // the file made; empty: none
        QStringList said;
    } cases[] = {
        {QStringLiteral("B \"West\""), dir.filePath(QStringLiteral("B \"West\".qzd")), {complete}},
        {QStringLiteral("Site \"N\".qzd"), {},
         {text(convert::kTextTargetExists1) + u'\n' + quoted + u'\n' + files::ReplacedFileNotes(quoted)
          + QStringLiteral("\r\n") + text(convert::kTextTargetExists2)}},
        {QStringLiteral("open"), {}, {text(convert::kTextTargetIsOpenFile)}},
        {QStringLiteral("m.qzd-journal"), {},
         {text(convert::kTextTargetRefused) + u'\n' + files::SiteFileProblemText(files::SiteFileProblem::CompanionName)
          + u'\n' + dir.filePath(QStringLiteral("m.qzd-journal"))}},
        {QStringLiteral("t"), {},
         {text(convert::kTextTargetRefused) + u'\n' + files::SiteFileProblemText(files::SiteFileProblem::ForeignLog)
          + u'\n' + dir.filePath(QStringLiteral("t.qzd-wal"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QMap<QString, QByteArray> before;
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            before.insert(dir.filePath(name), test::FileBytes(dir.filePath(name)));
        frmConvDb w;
        w.showCheckList = [](QWidget *) {};
        open(w, src);
        w.optSystem_Click(5);
        script->messages.clear();
        script->answers.push_back(dialogs::Answer::No);   // to a question to replace
        w.txtName->setText(c.typed);
        Q_EMIT w.txtName->returnPressed();
        script->answers.clear();
        EXPECT_EQ(messageTexts(), c.said);
        QStringList changed;
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            if (before.value(dir.filePath(name), "\1none") != test::FileBytes(dir.filePath(name)))
                changed << dir.filePath(name);
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!QFileInfo::exists(it.key()))
                changed << it.key();
        EXPECT_EQ(changed, c.made.isEmpty() ? QStringList{} : QStringList{c.made});
    }
}

} // namespace

namespace {

// A source of the current version is taken into use as File > Open takes a
// file, on the copy the run then reads: one whose table is still in the
// oldest form (a release stamped it current without bringing its tables
// up) is brought up whole before anything of it is converted, and the
// target holds that table as the template declares it.
TEST_F(ConvWindow, ACurrentSourceIsTakenIntoUseAsFileOpenTakesIt)
{
    const QString src = site(QStringLiteral("stamped.qzd"), 2);
    const int oldest = files::TablesBeforeTheSteps().value(QStringLiteral("300"));
    int wanted = 0;
    {
        auto templ = db::Database::open(files::TemplatePath(), db::Database::OpenMode::ReadOnly);
        wanted = int(templ->tableDef(QStringLiteral("300"))->fields.size());
    }
    ASSERT_GT(oldest, 0);
    ASSERT_LT(oldest, wanted);
    {
        auto d = db::Database::open(src);
        test::RebuildTable(*d, QStringLiteral("300"), [&](db::TableDef &t) { t.fields.resize(oldest); });
    }
    const QByteArray before = test::FileBytes(src);
    frmConvDb w;
    const auto real = w.choices().versionUp;
    QList<int> versions;
    int widthOnTheCopy = -1;
    w.choices().versionUp = [&](const QString &copy, int16_t version) {
        versions << version;
        const bool ok = real(copy, version);
        auto d = db::Database::open(copy, db::Database::OpenMode::ReadOnly);
        widthOnTheCopy = int(d->tableDef(QStringLiteral("300"))->fields.size());
        return ok;
    };
    open(w, src);
    ASSERT_TRUE(w.choices().HasSource()) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(versions, QList<int>{375});
    EXPECT_EQ(widthOnTheCopy, wanted);
    w.txtName->setText(QStringLiteral("target"));
    w.cmdStart_Click();
    EXPECT_EQ(messageTexts().value(0), QStringLiteral("The database conversion is complete."));
    auto target = db::Database::open(QDir(sites.path()).filePath(QStringLiteral("target.qzd")),
                                     db::Database::OpenMode::ReadOnly);
    EXPECT_EQ(int(target->tableDef(QStringLiteral("300"))->fields.size()), wanted);
    EXPECT_EQ(test::FileBytes(src), before);
}

// The run converts the file whose pass code was given and that was checked:
// another file put at the source's path between the pass code and Start
// (here one with five more ports) is not read.
TEST_F(ConvWindow, AFilePutAtTheSourcesPathAfterThePassCodeIsNotConverted)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older source" : "a current source");
        const QString tag = older ? QStringLiteral("older") : QStringLiteral("current");
        const QString src = site(tag + QStringLiteral(".qzd"), 2);
        const QString other = site(tag + QStringLiteral("-other.qzd"), 2);
        for (const QString &path : {src, other}) {
            auto d = db::Database::open(path);
            d->execute(QStringLiteral("DELETE FROM [724] WHERE port_no >= 400 AND port_no <= 404"));
            if (older)
                d->execute(QStringLiteral("UPDATE file_info SET version_minor = '00' WHERE use = -1"));
            if (path == other)
                addPorts(*d);
        }
        frmConvDb w;
        // A copy of the template stamped 3.00 is of no release's 3.00 form:
        // its copy is taken as it is.
        if (older)
            w.choices().versionUp = [](const QString &, int16_t) { return true; };
        script->messages.clear();
        open(w, src);
        ASSERT_TRUE(w.choices().HasSource()) << messageTexts().join(u'|').toStdString();
        ASSERT_TRUE(QFile::remove(src));
        ASSERT_TRUE(QFile::rename(other, src));
        w.txtName->setText(QStringLiteral("t-") + tag);
        w.cmdStart_Click();
        EXPECT_EQ(messageTexts().value(0), QStringLiteral("The database conversion is complete."));
        auto target = db::Database::open(QDir(sites.path()).filePath(QStringLiteral("t-%1.qzd").arg(tag)),
                                         db::Database::OpenMode::ReadOnly);
        EXPECT_EQ(portsAdded(*target), 0);
    }
}

// Each table of the file at `path` as sorted rows of typed texts, by table
// name (lower case), but for file_info's pass code, which each conversion
// stores salted anew.
QMap<QString, QStringList> TablesOf(const QString &path)
{
    auto d = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    QStringList tables;
    {
        db::RowReader r(*d, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (r.next())
            tables << r.toString(0);
    }
    QMap<QString, QStringList> out;
    for (const QString &table : tables) {
        QStringList columns;
        {
            db::RowReader r(*d, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
            while (r.next())
                if (!(table.compare(QLatin1String("file_info"), Qt::CaseInsensitive) == 0 &&
                      r.toString(0).compare(QLatin1String("passcode"), Qt::CaseInsensitive) == 0))
                    columns << db::Database::quoteName(r.toString(0));
        }
        QStringList rows;
        db::RowReader r(*d, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), db::Database::quoteName(table)));
        while (r.next()) {
            QStringList fields;
            for (int i = 0; i < r.fieldCount(); ++i) {
                const QVariant v = r.value(i);
                fields << (v.isNull() ? QStringLiteral("\\N") : QString::fromLatin1(v.typeName()) + u':' + v.toString());
            }
            rows << fields.join(u'|');
        }
        rows.sort();
        out.insert(table.toLower(), rows);
    }
    return out;
}

// Site files as each release writes them (made from their version's own
// form, never a copy of this build's template) are taken as the
// conversion's source as File > Open takes them: through the window's pass
// code and Start, each converts to what the same file converts to once
// brought up to date, table for table and row for row; the source stays
// byte for byte as it was, with nothing left beside it.
class OwnFormSources : public ConvWindow, public ::testing::WithParamInterface<test::ReleaseForm> {};

TEST_P(OwnFormSources, EachVersionsFileConvertsAsTheFileBroughtUpToDate)
{
    const int version = GetParam().version;
    const QString own = QDir(sites.path()).filePath(QStringLiteral("own"));
    const QString up = QDir(sites.path()).filePath(QStringLiteral("up"));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QDir().mkpath(up));
    const QString src =
        test::MakeSiteFileOfVersion(QDir(own).filePath(QStringLiteral("site.qzd")), version, GetParam().rows);
    const QString brought =
        test::MakeSiteFileOfVersion(QDir(up).filePath(QStringLiteral("site.qzd")), version, GetParam().rows);
    ASSERT_FALSE(src.isEmpty());
    ASSERT_FALSE(brought.isEmpty());
    // Of a kind the conversion takes (the files are made for kind 38).
    for (const QString &path : {src, brought}) {
        auto d = db::Database::open(path);
        d->execute(QStringLiteral("UPDATE file_info SET System_id = 2 WHERE System_id = 38"));
    }
    {
        frmConvDb w;
        ASSERT_TRUE(w.choices().versionUp(brought, int16_t(version)));
    }
    const QByteArray before = test::FileBytes(src);
    QMap<QString, QStringList> converted[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the file as its release wrote it" : "the file brought up to date first");
        const QString from = i == 0 ? src : brought;
        script->messages.clear();
        frmConvDb w;
        open(w, from, QStringLiteral("ab12"));
        ASSERT_TRUE(w.choices().HasSource()) << messageTexts().join(u'|').toStdString();
        w.txtName->setText(QStringLiteral("target"));
        w.cmdStart_Click();
        EXPECT_EQ(messageTexts().value(0), QStringLiteral("The database conversion is complete."))
            << messageTexts().join(u'|').toStdString();
        const QString target = QFileInfo(from).dir().filePath(QStringLiteral("target.qzd"));
        ASSERT_TRUE(QFileInfo::exists(target));
        converted[i] = TablesOf(target);
    }
    EXPECT_EQ(test::FileBytes(src), before);
    EXPECT_EQ(QDir(own).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("site.qzd"), QStringLiteral("target.qzd")}));
    EXPECT_EQ(converted[0].keys(), converted[1].keys());
    int compared = 0;
    for (auto it = converted[1].cbegin(); it != converted[1].cend(); ++it) {
        ++compared;
        EXPECT_EQ(converted[0].value(it.key()), *it) << "table " << it.key().toStdString();
    }
    EXPECT_GT(compared, 100);
}

INSTANTIATE_TEST_SUITE_P(Versions, OwnFormSources, ::testing::ValuesIn(test::EveryReleaseForm()),
                         test::ReleaseFormName);

} // namespace
