// Going on line over the LAN against the exchange simulator: the log-in on
// the wire, the system record, the system-kind check, the start-up
// downloads of each user mode, the log-in's failures, the take-over of an
// exchange another PC holds, and going off line.
#include "linkfixture.h"

#include "link/linksystem.h"
#include "files/oldersitefile.h"
#include "files/sitefiles.h"
#include "files/sitetables.h"

#include <QTextStream>

using namespace dravin;
using namespace dravin::test;

namespace {

class OnLine : public LinkFixture {};

TEST_F(OnLine, GoesOnLineAndFetchesTheStartupMessages)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    EXPECT_EQ(passCodeOutcome, files::PassCodeForm::Outcome::Accepted);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();

    // The transcript begins with the log-in message.
    QFile transcript(transcriptPath());
    ASSERT_TRUE(transcript.open(QIODevice::ReadOnly));
    const QString first = QString::fromUtf8(transcript.readLine());
    QString login = QStringLiteral("01 FE F1 F0 00 01 00 EF");
    for (int i = 0; i < 72; ++i)
        login += QStringLiteral(" FF");
    EXPECT_TRUE(first.startsWith(login)) << first.toStdString();

    // SUPER with the newer variant: 141 after the log-in, then the pass-code
    // window's set.
    EXPECT_EQ(requestIds(), (QList<int>{254, 141, 144, 145, 118, 163, 18, 130, 140}));
    // Model code 192 is system kind 38, in table 20000 of the work database.
    const auto record = rows(QStringLiteral("20000"));
    ASSERT_EQ(record.size(), 1);
    EXPECT_EQ(record[0][0].toInt(), 38);
    EXPECT_EQ(st->SystemKind, 38);
    EXPECT_EQ(st->LockOutMinutes, 5);
    // The start-up tables are in.
    EXPECT_EQ(rows(QStringLiteral("999")).size(), 10);
    EXPECT_EQ(rows(QStringLiteral("724")).size(), 286);
    EXPECT_EQ(rows(QStringLiteral("724"))[0][2].toString(), QStringLiteral("201"));

    // The work database, which holds the exchange's codes, is its owner's only.
    const QFileInfo work(link::WorkDbPath());
    EXPECT_EQ(work.absolutePath(), QDir(folder.dbDir()).absolutePath());
    EXPECT_EQ(work.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(link::linkContext().tmrMsgWait().interval(), link::kReplyWaitLanMs);
}

TEST_F(OnLine, AModelCodeOfAnotherSystemKindIsRefused)
{
    sim.setModelCode(32);   // system kind 5
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    EXPECT_FALSE(passCodeOutcome.has_value());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(9337));
    EXPECT_EQ(mainWindow.modes, QVector<int>{app::ModeFileClosed});
    // Logged out again, and the link is closed.
    ASSERT_TRUE(WaitFor([&] { return requests().size() > 1 && requests().last().command == 0; }));
    EXPECT_EQ(requests().last().id, 254);
    EXPECT_FALSE(link::linkContext().lan().IsConnected());
}

TEST_F(OnLine, ThePassCodeIsTheExchanges)
{
    passCode = QStringLiteral("1234");
    goOnLine();
    // One wrong code: the window stays (the test's window gives up here).
    EXPECT_EQ(passCodeOutcome, files::PassCodeForm::Outcome::Wrong);
    EXPECT_FALSE(mainWindow.modes.contains(app::ModeOnLine));
    EXPECT_EQ(requestIds(), (QList<int>{254, 141}));
}

// The start-up messages of the log-in, by user mode and protocol variant,
// and the sequence and control the variant gives every request.
TEST_F(OnLine, StartupMessagesFollowUserModeAndVariant)
{
    struct Case {
        uint8_t userMode;
        bool oldProtocol;
        QList<int> ids;
    };
    const Case cases[] = {{app::SUPER, false, {254, 141}},
                          {app::ADMIN, false, {254, 135, 96, 103, 121}},
                          {app::SUPER, true, {254, 135, 129, 103, 121}}};
    for (const Case &c : cases) {
        sim.clearTraffic();
        st->UserMode = c.userMode;
        st->OldProtocol = c.oldProtocol;
        ASSERT_TRUE(link::onLineServices().createDbFromTemplate(link::WorkDbPath()));
        ASSERT_TRUE(link::ConnectToSystem()) << lastMessage().toStdString();
        EXPECT_EQ(requestIds(), c.ids);
        for (const Sent &s : requests().mid(1)) {
            EXPECT_EQ(s.sequence, c.oldProtocol ? 0 : 1);
            EXPECT_EQ(s.control, c.oldProtocol ? 0xFF : 0xEF);
        }
        // The older variant's log-in reply is read by its control nibble
        // and stores no record.
        EXPECT_EQ(rows(QStringLiteral("20000")).size(), c.oldProtocol ? 0 : 1);
        link::CloseLink();
        ASSERT_TRUE(WaitFor([&] { return sim.loggedInConnection() == 0; }));
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
}

// A log-in reply of refusal, busy or a notice is no log-in; no reply is a
// lost link; no data (E0) counts as logged in.  The notice that another PC
// holds the exchange, whatever its command nibble, is said as such.
struct LoginCase {
    sim::FaultKind fault;
    bool loggedIn;
    int prompt;
    int title;
    int value = sim::Fault::kDefaultValue;
    bool secondLine = true;   // the prompt is followed by an empty second line
};

class LoginReply : public LinkFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginReply, GivesItsOutcome)
{
    const LoginCase c = GetParam();
    sim::Fault fault;
    fault.kind = c.fault;
    fault.msgId = 254;
    fault.value = c.value;
    sim.addFault(fault);
    ASSERT_TRUE(link::onLineServices().createDbFromTemplate(link::WorkDbPath()));
    EXPECT_EQ(link::ConnectToSystem(), c.loggedIn);
    if (c.loggedIn) {
        EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
        EXPECT_TRUE(link::linkContext().lan().IsConnected());
        return;
    }
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, c.secondLine ? text(c.prompt) + QLatin1Char('\n') : text(c.prompt));
    EXPECT_EQ(dialogs->messages[0].title, text(c.title));
    EXPECT_FALSE(link::linkContext().lan().IsConnected());
    EXPECT_TRUE(rows(QStringLiteral("20000")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Faults, LoginReply,
                         ::testing::Values(LoginCase{sim::FaultKind::Refuse, false, 2302, 2303},
                                           LoginCase{sim::FaultKind::Busy, false, 2302, 2303},
                                           LoginCase{sim::FaultKind::Logout, false, 2302, 2303},
                                           LoginCase{sim::FaultKind::Silence, false, 2227, 2228},
                                           LoginCase{sim::FaultKind::NoData, true, 0, 0},
                                           LoginCase{sim::FaultKind::OtherPc, false, 32755, 2228, 1, false},
                                           LoginCase{sim::FaultKind::OtherPc, false, 32755, 2228, 0, false}));

TEST_F(OnLine, AnEmptyAddressIsReportedBeforeAnythingIsSent)
{
    st->IpAddress.clear();
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    ASSERT_EQ(dialogs->messages.size(), 2);   // the link's box, then the log-in's
    EXPECT_EQ(dialogs->messages[0].text, text(2150));
    EXPECT_EQ(dialogs->messages[0].title, text(2024));
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(OnLine, ALogInThatFailsKeepsTheOpenFile)
{
    const QString site = tmp.filePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(link::onLineServices().createDbFromTemplate(site));
    sim.stop();   // nothing listens: the connect times out
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(site));
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages[0].text, text(2227) + QLatin1Char('\n') + text(9191));
}

TEST_F(OnLine, AnotherPcIsTakenOverOnYes)
{
    sim.setOtherPc(QHostAddress(QStringLiteral("10.1.2.3")));
    dialogs->answers = {dialogs::Answer::Yes};
    goOnLine();
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Another user is using Vardon Manager.(10.1.2.3)\nDo you want to continue?"));
    EXPECT_EQ(dialogs->messages[0].buttons, dialogs::Buttons::YesNo);
    EXPECT_EQ(dialogs->messages[0].icon, dialogs::Icon::Question);
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();

    // On the take-over port: the log-out first, then the log-in and the rest.
    const auto sent = requests();
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0].id, 254);
    EXPECT_EQ(sent[0].command, 0);
    EXPECT_EQ(sent[1].id, 254);
    EXPECT_EQ(sent[1].command, 1);
    for (const Sent &s : sent)
        EXPECT_EQ(s.port, ports.takeover);
    EXPECT_EQ(link::linkContext().lan().connectedPort(), ports.takeover);
    EXPECT_NE(sim.loggedInConnection(), 0);
}

TEST_F(OnLine, AnotherPcIsLeftAloneOnNo)
{
    sim.setOtherPc(QHostAddress(QStringLiteral("10.1.2.3")));
    dialogs->answers = {dialogs::Answer::No};
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    EXPECT_EQ(dialogs->messages.size(), 1);   // the question, and nothing after it
    EXPECT_EQ(st->LinkState, 7);
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_FALSE(link::linkContext().lan().IsConnected());
    EXPECT_TRUE(mainWindow.modes.isEmpty());
}

TEST_F(OnLine, TheAnotherPcWaitTakesThirtyTicksWhenNobodyHoldsTheExchange)
{
    ASSERT_TRUE(link::onLineServices().createDbFromTemplate(link::WorkDbPath()));
    const qint64 before = clock->now();
    ASSERT_TRUE(link::OpenLink());
    // The pause before the connect, then thirty ticks of 100 ms.
    EXPECT_GE(clock->now() - before, 500 + 30 * 100);
    EXPECT_LT(clock->now() - before, 500 + 31 * 100);
    EXPECT_EQ(st->LinkState, 1);
    EXPECT_EQ(link::linkContext().LanWaitTicks, 0);
    EXPECT_FALSE(link::linkContext().tmrLAN().isActive());
    link::CloseLink();
}

TEST_F(OnLine, OffLineLogsOutAndClosesTheLink)
{
    goOnLine();
    ASSERT_TRUE(onLine());
    sim.clearTraffic();
    app::mainHooks().LinkCommand(1);
    EXPECT_FALSE(st->OnLine);
    ASSERT_FALSE(mainWindow.modes.isEmpty());
    EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
    ASSERT_TRUE(WaitFor([&] { return !requests().isEmpty(); }));
    EXPECT_EQ(requests().value(0).id, 254);
    EXPECT_EQ(requests().value(0).command, 0);
    EXPECT_FALSE(link::linkContext().lan().IsConnected());
}

TEST_F(OnLine, TheExchangesLogOutNoticeTakesTheToolOffLine)
{
    goOnLine();
    ASSERT_TRUE(onLine());
    sim.sendLogoutNotice();
    ASSERT_TRUE(WaitFor([&] { return !st->OnLine; }));
    EXPECT_EQ(st->LinkState, 3);
    EXPECT_EQ(lastMessage(), text(2279));
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().title, text(2280));
    ASSERT_FALSE(mainWindow.modes.isEmpty());
    EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
}


// A file chosen for a transfer, once its pass code is right: checked
// against the exchange, then handed to the compare window (upload) or the
// item selection window (download); a file that does not match leaves the
// tool on the work database with no transfer pending.
TEST_F(OnLine, ATransferFileIsCheckedAgainstTheExchange)
{
    struct Case {
        int transferMode;
        int exchangeKind;
        int fileCountry;
        int fileKind;
        int message;   // 0: none
        const char *window;
    };
    const Case cases[] = {
        {1, 38, 1, 38, 0, "compare"},
        {2, 38, 7, 38, 0, "select"},        // kind 38 takes a file of another country
        {1, 5, 7, 5, 2221, ""},             // another country
        {2, 38, 1, 5, 2223, ""},            // another system family
    };
    const QString site = tmp.filePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(link::onLineServices().createDbFromTemplate(site));
    QString shown;
    link::onLineServices().showCompareWindow = [&] { shown = QStringLiteral("compare"); };
    link::onLineServices().showSelectItemWindow = [&] { shown = QStringLiteral("select"); };
    for (const Case &c : cases) {
        ASSERT_TRUE(link::onLineServices().createDbFromTemplate(link::WorkDbPath()));
        dialogs->messages.clear();
        shown.clear();
        st->OnLine = true;
        st->TransferMode = c.transferMode;
        st->DbFilePath = site;
        st->CountryCode = 1;
        st->SystemKind = static_cast<int16_t>(c.exchangeKind);
        files::PassCodeForm form;
        ASSERT_EQ(form.situation(), files::PassCodeForm::Situation::Transfer);
        form.FileCountry = static_cast<uint8_t>(c.fileCountry);
        form.FileSystemKind = static_cast<uint8_t>(c.fileKind);
        form.FileVersion = 375;
        link::TransferPassCodeAccepted(form);
        EXPECT_EQ(shown, QString::fromLatin1(c.window)) << c.transferMode << " " << c.fileKind;
        if (c.message) {
            ASSERT_EQ(dialogs->messages.size(), 1);
            EXPECT_TRUE(dialogs->messages[0].text.startsWith(text(c.message)));
            EXPECT_EQ(st->TransferMode, 0);
            EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(link::WorkDbPath()));
        } else {
            EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
            EXPECT_EQ(st->TransferMode, c.transferMode);
            EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(site));
        }
    }
}

// A file of the oldest form that an earlier release stamped with the
// current version, chosen for a download: as that form wrote its tables,
// it is brought up whole before the item selection opens on it; with a
// table of another width it is refused naming the table, the file as it
// was, no transfer pending.
TEST_F(OnLine, ATransferFileOfTheOldestFormStampedCurrentIsBroughtUpFirst)
{
    QString shown;
    link::onLineServices().showSelectItemWindow = [&] { shown = QStringLiteral("select"); };
    const int width300 = files::TablesBeforeTheSteps().value(QStringLiteral("300"));
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound" : "300 narrower");
        ASSERT_TRUE(link::onLineServices().createDbFromTemplate(link::WorkDbPath()));
        const QString site = test::MakeOlderSiteFile(tmp.path(), files::TemplatePath(), 210);
        ASSERT_FALSE(site.isEmpty());
        {
            auto file = db::Database::open(site);
            file->execute(QStringLiteral("UPDATE file_info SET version_major = '3', version_minor = '75'"));
            if (!sound)
                test::RebuildTable(*file, QStringLiteral("300"), [&](db::TableDef &t) {
                    t.primaryKey.clear();
                    t.fields.resize(width300 - 1);
                });
        }
        const QByteArray before = test::FileBytes(site);
        dialogs->messages.clear();
        shown.clear();
        st->OnLine = true;
        st->TransferMode = 2;
        st->DbFilePath = site;
        st->CountryCode = 1;
        st->SystemKind = 38;
        files::PassCodeForm form;
        ASSERT_EQ(form.situation(), files::PassCodeForm::Situation::Transfer);
        form.FileCountry = 1;
        form.FileSystemKind = 38;
        form.FileVersion = 375;
        link::TransferPassCodeAccepted(form);
        if (sound) {
            EXPECT_EQ(shown, QStringLiteral("select"));
            EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
            ASSERT_TRUE(st->ProgramDb);
            EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(site));
            EXPECT_EQ(TableUnlikeTheTemplate(*st->ProgramDb), QString());
        } else {
            EXPECT_EQ(shown, QString());
            EXPECT_EQ(lastMessage(), text(32288) + QStringLiteral("\n300"));
            EXPECT_EQ(st->TransferMode, 0);
            EXPECT_EQ(test::FileBytes(site), before);
        }
        st->ProgramDb.reset();
    }
}

TEST_F(OnLine, DownloadAnsweredWithCancelLeavesNoTransferPending)
{
    link::onLineServices().showSelectItemWindow = [] {};
    dialogs->answers = {dialogs::Answer::Cancel};
    app::mainHooks().LinkCommand(2);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].buttons, dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(dialogs->messages[0].title, text(2274));
    EXPECT_EQ(st->TransferMode, 0);
    EXPECT_TRUE(sim.received().isEmpty());
}

} // namespace
