// Start-up: first-run defaults, settings read into the state, the user mode,
// the start window, the link database and the single-instance rule.
#include "app/application.h"
#include "app/frmStart.h"
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "platform/system/instance.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;
namespace set = dravin::settings;

namespace {

struct Value { const char *section; const char *name; const char *text; };

const Value kDefaults[] = {
    {"FORMDEF", "APPRUN", "1"},
    {"FORMDEF", "MENUDISPLAY", "0"},
    {"FORMDEF", "IMPORT_FILE_PATH", ""},
    {"COMMSETUP", "BAUDRATE", "19200"},
    {"COMMSETUP", "COMPORT", "1"},
    {"COMMSETUP", "LINKKIND", "0"},
    {"COMMSETUP", "IP_ADDR", ""},
    {"OPTION", "FIXEDBACK", "-2147483633"},
    {"OPTION", "FIXEDFONT", "-2147483630"},
    {"OPTION", "FIELDBACK", "-2147483643"},
    {"OPTION", "FIELDFONT", "-2147483640"},
    {"OPTION", "ALTERCOLOR", "-2147483643"},
    {"OPTION", "ALTERNATE", "0"},
};

void expectDefaults()
{
    for (const Value &v : kDefaults) {
        const auto got = set::get(QString::fromLatin1(v.section), QString::fromLatin1(v.name));
        ASSERT_TRUE(got.has_value()) << v.name;
        EXPECT_EQ(*got, QString::fromLatin1(v.text)) << v.name;
    }
}

TEST(Startup, FirstRunWritesTheDefaultsAndAnEmptyMarkerRewritesThem)
{
    test::ScopedSettingsFile file;
    ScopedState st;
    ReadStartupSettings();
    expectDefaults();
    EXPECT_FALSE(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG")).has_value());
    EXPECT_FALSE(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USER_MODE")).has_value());
    EXPECT_FALSE(set::get(QStringLiteral("COMMSETUP"), QStringLiteral("RMTTELNO")).has_value());
    EXPECT_EQ(st->BaudRate, 19200);
    EXPECT_EQ(st->FixedBackColor, -2147483633);
    EXPECT_EQ(st->FieldForeColor, -2147483640);

    // The user's changes survive a normal start...
    set::set(QStringLiteral("COMMSETUP"), QStringLiteral("BAUDRATE"), QStringLiteral("9600"));
    set::set(QStringLiteral("OPTION"), QStringLiteral("FIXEDBACK"), QStringLiteral("255"));
    ReadStartupSettings();
    EXPECT_EQ(st->BaudRate, 9600);
    // ...but an APPRUN present and empty counts as a first run.
    set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QString());
    ReadStartupSettings();
    expectDefaults();
    EXPECT_EQ(st->BaudRate, 19200);
}

TEST(Startup, SettingsConvertAsStored)
{
    struct Case { const char *section; const char *name; const char *text; std::function<void(const State &)> check; };
    const std::vector<Case> cases = {
        {"COMMSETUP", "BAUDRATE", "9600 baud", [](const State &s) { EXPECT_EQ(s.BaudRate, 9600); EXPECT_EQ(s.SetupBaudRate, 9600); }},
        {"COMMSETUP", "BAUDRATE", "fast", [](const State &s) { EXPECT_EQ(s.BaudRate, 0); }},
        {"COMMSETUP", "BAUDRATE", nullptr, [](const State &s) { EXPECT_EQ(s.BaudRate, 19200); }},
        {"COMMSETUP", "COMPORT", nullptr, [](const State &s) { EXPECT_EQ(s.ComPort, 1); }},
        {"COMMSETUP", "LINKKIND", nullptr, [](const State &s) { EXPECT_EQ(s.LinkKind, 0); }},
        {"COMMSETUP", "LINKKIND", "2", [](const State &s) { EXPECT_EQ(s.LinkKind, 2); }},
        {"FORMDEF", "MENUDISPLAY", "1", [](const State &s) { EXPECT_TRUE(s.TreeByGroup); }},
        {"FORMDEF", "MENUDISPLAY", " 1", [](const State &s) { EXPECT_FALSE(s.TreeByGroup); }},
        {"FORMDEF", "MENUDISPLAY", "2", [](const State &s) { EXPECT_FALSE(s.TreeByGroup); }},
        {"FORMDEF", "MENUDISPLAY", "group", [](const State &s) { EXPECT_FALSE(s.TreeByGroup); }},
        {"OPTION", "FIELDBACK", nullptr, [](const State &s) { EXPECT_EQ(s.FieldBackColor, 0); }},
        {"OPTION", "ALTERNATE", nullptr, [](const State &s) { EXPECT_FALSE(s.UseAlterColor); }},
        {"OPTION", "ALTERNATE", "True", [](const State &s) { EXPECT_TRUE(s.UseAlterColor); }},
        {"OPTION", "ALTERNATE", "-1", [](const State &s) { EXPECT_TRUE(s.UseAlterColor); }},
        {"COMMSETUP", "IP_ADDR", "10.1.2.3", [](const State &s) { EXPECT_EQ(s.IpAddress, QStringLiteral("10.1.2.3")); }},
    };
    for (const Case &c : cases) {
        test::ScopedSettingsFile file;
        ScopedState st;
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        if (c.text)
            set::set(QString::fromLatin1(c.section), QString::fromLatin1(c.name), QString::fromLatin1(c.text));
        ReadStartupSettings();
        SCOPED_TRACE(std::string(c.name) + " = " + (c.text ? c.text : "(missing)"));
        c.check(*st);
    }
}

TEST(Startup, UserModeFromTheCommandLine)
{
    struct Case { const char *line; const char *stored; uint8_t mode; };
    const Case cases[] = {
        {"/mode:1", "0", ADMIN},
        {"x /mode:7 /off", "0", ADMIN},
        {"/mode:0", "1", SUPER},
        {"/mode:a", "1", SUPER},
        {"/mode:", "1", SUPER},
        {"/MODE:1", "0", SUPER},     // not the switch: the stored mode decides
        {"/MODE:1", "1", ADMIN},
        {"", nullptr, SUPER},
        {"", "", SUPER},
    };
    for (const Case &c : cases) {
        test::ScopedSettingsFile file;
        if (c.stored)
            set::set(QStringLiteral("FORMDEF"), QStringLiteral("USER_MODE"), QString::fromLatin1(c.stored));
        EXPECT_EQ(InitialUserMode(QString::fromLatin1(c.line)), c.mode) << c.line;
    }
}

// The start window with the databases of a program folder of its own.
class StartWindow : public ::testing::Test {
protected:
    test::ScopedSettingsFile file;
    test::ScopedProgramFolder folder;
    ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    QString linkPath() const { return QDir(folder.dbDir()).filePath(QStringLiteral("LinkInfo.mdb")); }
};

TEST_F(StartWindow, ModeSwitchStartsAdminAndContinuesAfterOneSecond)
{
    bool ready = false;
    int failed = -1;
    qint64 waited = -1;
    QElapsedTimer since;
    since.start();
    auto *w = new frmStart(QStringLiteral("/mode:1"), [&] { ready = true; }, [&](int code) { failed = code; });
    // The moment the wait ends: when the timer's event arrives, before the
    // window goes on.
    struct TimerEnd : QObject {
        QElapsedTimer &since;
        qint64 &at;
        TimerEnd(QElapsedTimer &s, qint64 &a) : since(s), at(a) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Timer && at < 0)
                at = since.elapsed();
            return false;
        }
    } timerEnd(since, waited);
    w->tmrWait()->installEventFilter(&timerEnd);
    w->show();
    EXPECT_EQ(w->cboUser()->currentIndex(), 1);
    EXPECT_TRUE(w->tmrWait()->isActive());
    EXPECT_EQ(w->tmrWait()->interval(), 1000);
    // A coarse timer may end the wait early; a precise one never does.
    EXPECT_EQ(w->tmrWait()->timerType(), Qt::PreciseTimer);
    ASSERT_TRUE(test::WaitFor([&] { return ready || failed >= 0; }, 5000));
    EXPECT_TRUE(ready);
    EXPECT_GE(waited, 1000);
    EXPECT_EQ(st->UserMode, ADMIN);
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USER_MODE")).value_or(QString()), QStringLiteral("1"));
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG")).value_or(QString()), QStringLiteral("0"));
    // Everything the run shares is open.
    EXPECT_TRUE(st->SheetInfoDb && st->LangDb && st->LinkDb && st->LangRecordset);
    EXPECT_EQ(st->CodeDisplayTable[13], 77);
    // A missing link database was created and seeded from the layout database.
    ASSERT_TRUE(QFileInfo::exists(linkPath()));
    const int seeded = st->SheetInfoDb->scalar(QStringLiteral("SELECT count(*) FROM comm_info")).toInt();
    EXPECT_EQ(st->LinkDb->scalar(QStringLiteral("SELECT count(*) FROM comm_info")).toInt(), seeded);
    EXPECT_EQ(st->LinkDb->scalar(QStringLiteral("SELECT count(*) FROM comm_info WHERE upgrade IS NOT NULL")).toInt(), 0);
    CloseSharedDatabases();
}

TEST_F(StartWindow, CancelOpensNothingAndOkBeforeTheSecondRunsTheStepOnce)
{
    int readyCount = 0;
    int failedWith = -1;
    auto *c = new frmStart(QString(), [&] { ++readyCount; }, [&](int code) { failedWith = code; });
    c->cmdButtons_Click(1);
    EXPECT_EQ(failedWith, 0);
    EXPECT_EQ(readyCount, 0);
    EXPECT_FALSE(st->SheetInfoDb);
    EXPECT_FALSE(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG")).has_value());

    auto *w = new frmStart(QString(), [&] { ++readyCount; }, [](int) {});
    w->show();
    w->cmdButtons_Click(0);
    EXPECT_EQ(readyCount, 1);
    test::WaitFor([] { return false; }, 1300);
    EXPECT_EQ(readyCount, 1);
    CloseSharedDatabases();
}

TEST_F(StartWindow, LinkDatabaseSeedingUpgradeAndKeeping)
{
    RunOkStep(SUPER);
    // An existing, current link database keeps its rows.
    st->LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES ('5551234', '', 2)"));
    const int rows = st->LinkDb->scalar(QStringLiteral("SELECT count(*) FROM comm_info")).toInt();
    OpenLinkDatabase(linkPath());
    EXPECT_EQ(st->LinkDb->scalar(QStringLiteral("SELECT count(*) FROM comm_info")).toInt(), rows);

    // An old link database of three columns is brought to four, in order.
    st->LinkDb.reset();
    QFile::remove(linkPath());
    {
        auto old = db::Database::create(linkPath());
        test::LoadDbtText(*old, QStringLiteral(
            "table comm_info\ncol address text(255)\ncol port text(21)\ncol kind byte\nrows\n"
            " 10.0.0.1 |5000|1\n5550001||2\n10.0.0.2|5200|1\n"));
    }
    OpenLinkDatabase(linkPath());
    const auto def = st->LinkDb->tableDef(QStringLiteral("comm_info"));
    ASSERT_EQ(def->fields.size(), 4);
    EXPECT_EQ(def->fields[3].name, QStringLiteral("upgrade"));
    EXPECT_EQ(def->fields[1].size, 21);
    auto rs = st->LinkDb->openRecordset(QStringLiteral("SELECT * FROM comm_info"));
    QStringList addresses;
    for (; !rs->eof(); rs->moveNext()) {
        addresses << rs->value(0).toString();
        EXPECT_TRUE(rs->value(3).toBool());
    }
    EXPECT_EQ(addresses, (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("5550001"), QStringLiteral("10.0.0.2")}));

    // A fresh one seeded from layout rows: blank address Null, Null kind 255.
    st->LinkDb.reset();
    QFile::remove(linkPath());
    auto layout = db::Database::create(QDir(folder.dbDir()).filePath(QStringLiteral("layout-test.mdb")));
    test::LoadDbtText(*layout, QStringLiteral(
        "table comm_info\ncol address text(255)\ncol port text(21)\ncol kind byte\nrows\n   |5000|\\N\n"));
    st->SheetInfoDb = std::move(layout);
    OpenLinkDatabase(linkPath());
    auto seeded = st->LinkDb->openRecordset(QStringLiteral("SELECT * FROM comm_info"));
    ASSERT_EQ(seeded->recordCount(), 1);
    EXPECT_TRUE(seeded->value(0).isNull());
    EXPECT_EQ(seeded->value(1).toString(), QStringLiteral("5000"));
    EXPECT_EQ(seeded->value(2).toInt(), 255);
    EXPECT_TRUE(seeded->value(3).isNull());
    CloseSharedDatabases();
}

TEST_F(StartWindow, AMissingLayoutDatabaseIsReportedAndEndsTheRun)
{
    QFile::remove(QDir(folder.dbDir()).filePath(QStringLiteral("SheetInfo.mdb")));
    int failedWith = -1;
    auto *w = new frmStart(QString(), [] {}, [&](int code) { failedWith = code; });
    w->cmdButtons_Click(0);
    EXPECT_EQ(failedWith, 1);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].icon, dialogs::Icon::Critical);
    CloseSharedDatabases();
}

TEST(SingleInstance, ASecondStartSaysSoAndWritesNothing)
{
    test::ScopedSettingsFile file;
    system::SingleInstance first(QString::fromLocal8Bit(qgetenv("DRAVIN_LOCK")));
    ASSERT_TRUE(first.acquired());
    dialogs::ScopedScriptedDialogs dialogs;
    EXPECT_EQ(Main({QStringLiteral("dravin")}), 0);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Duplication Dravin..."));
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("Duplication Dravin..."));
    EXPECT_EQ(dialogs->messages[0].icon, dialogs::Icon::Information);
    EXPECT_EQ(dialogs->messages[0].buttons, dialogs::Buttons::Ok);
    EXPECT_FALSE(QFileInfo::exists(file.path()));
}

// Starts the tool's executable in mode 1, off screen, in `p`: its program
// folder `home`, its settings file and its lock in `dir`.
void startTool(QProcess &p, const QString &home, const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DRAVIN_HOME"), home);
    env.insert(QStringLiteral("DRAVIN_SETTINGS"), dir.filePath(QStringLiteral("settings.ini")));
    env.insert(QStringLiteral("DRAVIN_LOCK"), dir.filePath(QStringLiteral("dravin.lock")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DRAVIN_BINARY_DIR "/dravin"), {QStringLiteral("/mode:1")});
}

TEST(Executable, StartsOpensItsDatabasesAndStaysUp)
{
    test::ScopedProgramFolder folder;
    QTemporaryDir dir;
    QProcess p;
    startTool(p, folder.path(), dir);
    ASSERT_TRUE(p.waitForStarted(5000));
    const QString link = QDir(folder.dbDir()).filePath(QStringLiteral("LinkInfo.mdb"));
    const bool opened = test::WaitFor([&] { return QFileInfo::exists(link) || p.state() == QProcess::NotRunning; }, 15000);
    test::WaitFor([] { return false; }, 300);
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(running) << p.readAllStandardError().toStdString();
    set::setFilePath(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USER_MODE")).value_or(QString()), QStringLiteral("1"));
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN")).value_or(QString()), QStringLiteral("1"));
    test::IsolateSettings();
}

// What a writer of the tool killed with half its file written left in the
// program folder (its part) goes when the tool starts next; a look-alike
// of another host stays.
TEST(Executable, ItsStartRemovesWhatAKilledWriterLeftInItsFolders)
{
    test::ScopedProgramFolder folder;
    QTemporaryDir dir;
    const QDir home(folder.path());
    QProcess writer;
    writer.start(QStringLiteral(DRAVIN_CRASH_CHILD), {QStringLiteral("write"), home.filePath(QStringLiteral("Database.txt"))});
    ASSERT_TRUE(writer.waitForReadyRead(20000)) << writer.readAllStandardError().toStdString();
    writer.kill();
    writer.waitForFinished();
    const QStringList parts = home.entryList({QStringLiteral(".dravin-*.part")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(parts.size(), 1);
    QString otherHost = parts[0];
    otherHost.replace(8, 8, QStringLiteral("00000000"));   // another host's
    {
        QFile lookAlike(home.filePath(otherHost));
        ASSERT_TRUE(lookAlike.open(QIODevice::WriteOnly));
    }

    QProcess p;
    startTool(p, folder.path(), dir);
    ASSERT_TRUE(p.waitForStarted(5000));
    const QString part = home.filePath(parts[0]);
    const bool gone = test::WaitFor([&] { return !QFileInfo::exists(part) || p.state() == QProcess::NotRunning; }, 15000);
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_TRUE(QFileInfo::exists(home.filePath(otherHost)));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Database.txt"))));
    test::IsolateSettings();
}

} // namespace
