// The link settings window's rules and the phone and address books, on the
// model the window binds to; the modem test against the simulated modem.
#include "serialfixture.h"

#include "core/startup.h"
#include "link/linksettings.h"
#include "link/modemtest.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class LinkSettingsTest : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    link::LinkSettings w;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        st->LinkDb->execute(QStringLiteral("DELETE FROM comm_info"));
    }
    void TearDown() override { app::CloseSharedDatabases(); }

    void addRow(const QString &name, const QString &port, int kind)
    {
        st->LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES (?, ?, ?)"),
                            {name, port, kind});
    }
    QList<link::BookEntry> stored(int kind)
    {
        QList<link::BookEntry> out;
        auto rs = st->LinkDb->openRecordset(QStringLiteral("SELECT * FROM comm_info WHERE kind = ?"), {kind});
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << link::BookEntry{rs->value(QStringLiteral("address")).toString(),
                                   rs->value(QStringLiteral("port")).toString()};
        return out;
    }
    QString reg(const char *name) { return settings::get(QStringLiteral("COMMSETUP"), QString::fromLatin1(name)).value_or(QStringLiteral("<none>")); }
    static QString text(int id) { return app::GetLangText(static_cast<int16_t>(id)); }
};

TEST_F(LinkSettingsTest, SettingsAreWrittenAndReadBack)
{
    addRow(QStringLiteral("Head office"), QStringLiteral("0312345678"), 2);
    st->LinkKind = 2;
    w.Form_Load();
    w.optLink_Click(1);
    w.ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    w.portIndex = 1;
    w.rateText = QStringLiteral("9600");
    w.BookClick(1, 1);
    w.cmdSelect_Click();
    EXPECT_EQ(w.lblTel, QStringLiteral("0312345678"));
    w.cmdOk_Click();

    EXPECT_EQ(reg("LINKKIND"), QStringLiteral("1"));
    EXPECT_EQ(reg("BAUDRATE"), QStringLiteral("9600"));
    EXPECT_EQ(reg("COMPORT"), QStringLiteral("2"));
    EXPECT_EQ(reg("COMPORTNAME"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(reg("RMTTELNO"), QStringLiteral("0312345678"));

    // The next start reads them back.
    app::ScopedState fresh;
    app::ReadCommSetup();
    EXPECT_EQ(fresh->LinkKind, 1);
    EXPECT_EQ(fresh->BaudRate, 9600);
    EXPECT_EQ(fresh->ComPort, 2);
    EXPECT_EQ(fresh->RemoteTelNo, QStringLiteral("0312345678"));
    EXPECT_EQ(link::SerialPortName(), QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(LinkSettingsTest, LanAddressAndCloseQuestion)
{
    addRow(QStringLiteral("Site A"), QStringLiteral("10.0.0.1"), 1);
    st->LinkKind = 2;
    st->IpAddress = QStringLiteral("10.0.0.1");
    w.Form_Load();
    EXPECT_EQ(w.lblAddr, QStringLiteral("Site A"));
    // Nothing changed: Close asks nothing.
    EXPECT_FALSE(w.CloseAsks());
    // Switching to the direct cable is a change.
    w.optLink_Click(0);
    EXPECT_TRUE(w.book.isEmpty());
    EXPECT_TRUE(w.CloseAsks());
    dialogs->answers.push_back(dialogs::Answer::No);
    EXPECT_TRUE(w.cmdClose_Click());
    EXPECT_EQ(st->LinkKind, 2);
    // The question names the link settings, not a sheet.
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().text, text(32760));
    EXPECT_NE(text(32760), text(2010));
}

TEST_F(LinkSettingsTest, AnEmptyPhoneBookClearsTheNumberButNotTheSetting)
{
    settings::set(QStringLiteral("COMMSETUP"), QStringLiteral("RMTTELNO"), QStringLiteral("123"));
    st->LinkKind = 1;
    st->RemoteTelNo = QStringLiteral("123");
    w.Form_Load();
    EXPECT_TRUE(st->RemoteTelNo.isEmpty());
    EXPECT_EQ(reg("RMTTELNO"), QStringLiteral("123"));
    EXPECT_FALSE(w.CloseAsks());
}

TEST_F(LinkSettingsTest, AddKeepsANameWithAnApostropheAndAsksBeforeASecondRow)
{
    st->LinkKind = 1;
    w.Form_Load();
    w.entryName = QStringLiteral("O'Brien's shop");
    w.entryValue = QStringLiteral("9,0312345678");
    dialogs->answers.push_back(dialogs::Answer::Yes);   // use it now
    w.cmdAdd_Click();
    EXPECT_EQ(stored(2), (QList<link::BookEntry>{{QStringLiteral("O'Brien's shop"), QStringLiteral("9,0312345678")}}));
    EXPECT_EQ(st->RemoteTelNo, QStringLiteral("9,0312345678"));
    EXPECT_EQ(reg("RMTTELNO"), QStringLiteral("<none>"));   // only OK writes it
    EXPECT_EQ(w.book.size(), 1);

    // The same name again: No clears the name cell and adds nothing.
    w.entryName = QStringLiteral("O'Brien's shop");
    w.entryValue = QStringLiteral("555");
    dialogs->answers.push_back(dialogs::Answer::No);
    w.cmdAdd_Click();
    EXPECT_TRUE(w.entryName.isEmpty());
    EXPECT_EQ(w.entryValue, QStringLiteral("555"));
    EXPECT_EQ(stored(2).size(), 1);
}

TEST_F(LinkSettingsTest, EntryAddressesDottedOrAsTwelveDigits)
{
    st->LinkKind = 2;
    w.Form_Load();
    w.entryName = QStringLiteral("Branch");
    w.entryValue = QStringLiteral("10.0.0.5");
    w.EntryAfterEdit(1);
    EXPECT_TRUE(w.EntryValid);
    EXPECT_EQ(w.entryValue, QStringLiteral("10.0.0.5"));
    dialogs->answers.push_back(dialogs::Answer::Yes);
    w.cmdAdd_Click();
    ASSERT_FALSE(stored(1).isEmpty());
    EXPECT_EQ(stored(1).last().number, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(st->IpAddress, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(stored(1).size(), 1);

    // What the entry shows after the edit, or the message that refused it
    // (the entry then emptied, and Add does nothing).
    struct Case {
        const char *typed;
        const char *shown;
        int message;   // 0: none; 2028: the range message's title; else the text
    };
    const Case cases[] = {
        {"010.020.003.004", "10.20.3.4", 0},
        {"010000000005", "10.0.0.5", 0},
        {"192.168.1.200", "192.168.1.200", 0},
        {"010.300.003.004", "", 2028},
        {"10.0.0.256", "", 2028},
        {"10.1", "", 32761},
        {"10.0.0", "", 32761},
        {"12345", "", 32761},
        {"10.0.0.5.6", "", 32761},
        {"10..0.5", "10.0.0.5", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->messages.clear();
        w.entryName = QStringLiteral("Other");
        w.entryValue = QString::fromLatin1(c.typed);
        w.EntryAfterEdit(1);
        EXPECT_EQ(w.entryValue, QString::fromLatin1(c.shown));
        EXPECT_EQ(w.EntryValid, c.message == 0);
        if (c.message == 0) {
            EXPECT_TRUE(dialogs->messages.isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs->messages.size(), 1);
        if (c.message == 2028)
            EXPECT_EQ(dialogs->messages[0].title, text(2028));
        else
            EXPECT_EQ(dialogs->messages[0].text, text(c.message));
        w.cmdAdd_Click();
        EXPECT_EQ(stored(1).size(), 1);
    }

    // The editor takes digits and points, up to the longest dotted address.
    EXPECT_TRUE(w.EntryKeyAccepted(1, u'.', QStringLiteral("10")));
    EXPECT_TRUE(w.EntryKeyAccepted(1, u'7', QStringLiteral("10.0.0.")));
    EXPECT_FALSE(w.EntryKeyAccepted(1, u'a', QStringLiteral("10")));
    EXPECT_FALSE(w.EntryKeyAccepted(1, u'1', QStringLiteral("255.255.255.255")));
}

TEST_F(LinkSettingsTest, BookEditsUpdateAndDelete)
{
    addRow(QStringLiteral("A"), QStringLiteral("10.0.0.1"), 1);
    addRow(QStringLiteral("B"), QStringLiteral("10.0.0.2"), 1);
    st->LinkKind = 2;
    st->IpAddress = QStringLiteral("10.0.0.1");
    w.Form_Load();

    struct Edit {
        const char *typed;
        const char *result;
    };
    // Refused edits put the old text (10.0.0.2) back; row 1 holds 10.0.0.1.
    for (const Edit e : {Edit{"10.5", "10.0.0.5"}, Edit{"7", "0.0.0.7"}, Edit{"010.020.003.004", "10.20.3.4"},
                         Edit{"10.256.0.1", "10.0.0.2"}, Edit{"1.2.3.4.5", "10.0.0.2"}, Edit{"", "10.0.0.2"},
                         Edit{"10.0.0.1", "10.0.0.2"}}) {
        SCOPED_TRACE(e.typed);
        w.BookClick(2, 2);
        w.setCell(2, 2, QString::fromLatin1(e.typed));
        w.BookAfterEdit(2, 2);
        EXPECT_EQ(w.cell(2, 2), QString::fromLatin1(e.result));
        w.setCell(2, 2, QStringLiteral("10.0.0.2"));
    }

    // The current entry's address edited in the grid: Update follows it by name.
    w.setCell(1, 2, QStringLiteral("10.0.0.9"));
    w.cmdUpdate_Click();
    EXPECT_EQ(w.lblTel, QStringLiteral("10.0.0.9"));
    ASSERT_FALSE(stored(1).isEmpty());
    EXPECT_EQ(stored(1).first().number, QStringLiteral("10.0.0.9"));
    w.cmdOk_Click();
    EXPECT_EQ(reg("IP_Addr"), QStringLiteral("10.0.0.9"));

    // Delete of the live entry empties the address and its setting at once.
    w.BookClick(1, 1);
    dialogs->answers.push_back(dialogs::Answer::Yes);
    w.cmdDelete_Click();
    EXPECT_EQ(stored(1).size(), 1);
    EXPECT_TRUE(st->IpAddress.isEmpty());
    EXPECT_TRUE(reg("IP_Addr").isEmpty());
    EXPECT_TRUE(w.lblTel.isEmpty());
}

TEST_F(LinkSettingsTest, FindIsOfferedFromElevenEntries)
{
    st->LinkKind = 1;
    for (int i = 1; i <= 10; ++i)
        addRow(QStringLiteral("N%1").arg(i), QString::number(i), 2);
    w.Form_Load();
    EXPECT_FALSE(w.findEnabled);
    addRow(QStringLiteral("N11"), QStringLiteral("11"), 2);
    w.DispCommInfoIntoGrid();
    EXPECT_TRUE(w.findEnabled);
    dialogs->inputs.push_back(QStringLiteral("N7"));
    EXPECT_EQ(w.cmdFind_Click(), 7);
    dialogs->inputs.push_back(QStringLiteral("none"));
    EXPECT_EQ(w.cmdFind_Click(), std::nullopt);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().text, text(2247));
}

class ModemTestWindow : public SerialFixture {};

TEST_F(ModemTestWindow, AFullSuccessListsThreeStages)
{
    line->setModem(true);
    st->LinkKind = 1;
    link::ModemTest test;
    test.txtRemote = QStringLiteral("0312345678");   // not in the phone book
    test.cmdStart_Click();
    EXPECT_EQ(test.lstResult,
              (QStringList{QStringLiteral("[1] Testing between PC and local MODEM ...."),
                           QStringLiteral("     Result : Succeeded !!!"),
                           QStringLiteral("[2] Testing between local MODEM and remote MODEM ...."),
                           QStringLiteral("     Result : Succeeded !!!"),
                           QStringLiteral("[3] Testing between local MODEM and System KVX ...."),
                           QStringLiteral("     Result : Succeeded !!!")}))
        << lastMessage().toStdString();
    EXPECT_EQ(line->modemCommands().mid(0, 5),
              (QStringList{QStringLiteral("ATQ0V1E0"), QStringLiteral("ATZ0"), QStringLiteral("ATZ0"),
                           QStringLiteral("ATQ0V1E0"), QStringLiteral("ATDT0312345678")}));
    // Logged in and out again; the port is closed.
    EXPECT_FALSE(line->loggedIn());
    EXPECT_FALSE(st->OnLine);
    EXPECT_TRUE(test.startEnabled);
}

// A first stage that fails names why: no port, no answer, or the modem's
// own error.
TEST_F(ModemTestWindow, TheFirstStageNamesWhyItFailed)
{
    using Answer = sim::SerialExchange::ModemAnswer;
    struct Case {
        const char *what;
        Answer answer;
        QString portName;   // empty: the simulated line
        QString reason;     // %1: the port
    };
    const QString missing = tmp.filePath(QStringLiteral("no-such-port"));
    const Case cases[] = {
        {"no modem", Answer::Silent, {}, QStringLiteral("     No answer from a modem on the port %1 within 3 seconds.")},
        {"the modem's error", Answer::ErrorAtCheck, {}, QStringLiteral("     The modem answered: ERROR")},
        {"no port", Answer::Connect, missing, QStringLiteral("     The port %1 cannot be opened: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        line->setModem(true);
        line->setModemAnswer(c.answer);
        const QString port = c.portName.isEmpty() ? line->portPath() : c.portName;
        settings::set(QStringLiteral("COMMSETUP"), QStringLiteral("COMPORTNAME"), port);
        link::ModemTest test;
        test.txtRemote = QStringLiteral("0312345678");
        test.cmdStart_Click();
        ASSERT_EQ(test.lstResult.size(), 3) << test.lstResult.join(u'|').toStdString();
        EXPECT_EQ(test.lstResult[0], QStringLiteral("[1] Testing between PC and local MODEM ...."));
        EXPECT_TRUE(test.lstResult[1].startsWith(c.reason.arg(port))) << test.lstResult[1].toStdString();
        EXPECT_EQ(test.lstResult[2], QStringLiteral("     Result : Failed !!!"));
        EXPECT_TRUE(test.startEnabled);
    }
}

TEST_F(ModemTestWindow, AnEmptyNumberAsksForOne)
{
    link::ModemTest test;
    test.cmdStart_Click();
    EXPECT_TRUE(test.lstResult.isEmpty());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(2144));
    EXPECT_TRUE(test.startEnabled);
}

} // namespace
