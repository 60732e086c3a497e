// The modem line against the simulated modem in front of the exchange's
// serial port: the dial, its failures, and a carrier lost during a reply.
#include "serialfixture.h"

#include <QSerialPort>

using namespace dravin;
using namespace dravin::test;

namespace {

class Modem : public SerialFixture {
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        if (HasFatalFailure())
            return;
        modem();
    }
    link::SerialLink &link() { return serialLink(); }
};

TEST_F(Modem, ADialAnsweredWithConnectGoesOnLine)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QStringList commands = line->modemCommands();
    ASSERT_GE(commands.size(), 3);
    EXPECT_EQ(commands.mid(0, 3),
              (QStringList{QStringLiteral("ATZ0"), QStringLiteral("ATQ0V1E0"), QStringLiteral("ATDT0312345678")}));
    EXPECT_TRUE(line->loggedIn());
    // The dial waited for the modem and the connection, not the minute.
    EXPECT_LT(clock->now(), 10000);
}

struct DialFailure {
    const char *name;
    sim::SerialExchange::ModemAnswer answer;
    bool cancel;
    QString text;    // empty: a language text
    int textId;
    QString title;
    int titleId;
    bool busyBox;
    qint64 atLeastMs;
};
void PrintTo(const DialFailure &c, std::ostream *os) { *os << c.name; }

class ModemDialFailure : public Modem, public ::testing::WithParamInterface<DialFailure> {};

TEST_P(ModemDialFailure, EndsCleanlyWithItsMessage)
{
    const DialFailure c = GetParam();
    line->setModemAnswer(c.answer);
    if (c.cancel) {
        QObject::connect(line.get(), &sim::SerialExchange::modemCommandReceived, line.get(), [this](const QString &cmd) {
            if (cmd.startsWith(QLatin1String("ATD")))
                st->CancelRequest = true;
        });
    }
    const qint64 before = clock->now();
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    EXPECT_FALSE(link().sioSocket().isOpen());
    EXPECT_FALSE(line->loggedIn());
    ASSERT_FALSE(dialogs->messages.isEmpty());
    const auto &last = dialogs->messages.last();
    EXPECT_EQ(last.text, c.text.isEmpty() ? text(c.textId) : c.text);
    // A language text the database leaves empty gives the tool's own title.
    const QString title = c.title.isEmpty() ? text(c.titleId) : c.title;
    if (!title.isEmpty()) {
        EXPECT_EQ(last.title, title);
    }
    EXPECT_EQ(dialogs->messages.first().text == QStringLiteral("Busy..."), c.busyBox);
    EXPECT_GE(clock->now() - before, c.atLeastMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemDialFailure,
    ::testing::Values(
        DialFailure{"BusyBeforeTheDial", sim::SerialExchange::ModemAnswer::BusyAtCheck, false, {}, 2248, {}, 2249, true, 0},
        DialFailure{"NoModem", sim::SerialExchange::ModemAnswer::Silent, false, {}, 2248, {}, 2249, false, 3000},
        DialFailure{"BusyLine", sim::SerialExchange::ModemAnswer::Busy, false,
                    QStringLiteral("Failed connection to remote MODEM."), 0, QStringLiteral("Failed Link"), 0, false,
                    60000},
        DialFailure{"NoCarrierWithinAMinute", sim::SerialExchange::ModemAnswer::NoAnswer, false,
                    QStringLiteral("Failed connection to remote MODEM."), 0, QStringLiteral("Failed Link"), 0, false,
                    60000},
        DialFailure{"Cancel", sim::SerialExchange::ModemAnswer::NoAnswer, true,
                    QStringLiteral("Canceled connection to remote MODEM."), 0, QStringLiteral("Canceled Link"), 0,
                    false, 0}),
    [](const ::testing::TestParamInfo<DialFailure> &info) { return std::string(info.param.name); });

TEST_F(Modem, ANumberOutsideThePhoneBookIsNotDialled)
{
    st->RemoteTelNo = QStringLiteral("0399999999");
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().text, text(2144));
    for (const QString &cmd : line->modemCommands())
        EXPECT_FALSE(cmd.startsWith(QLatin1String("ATD"))) << cmd.toStdString();
}

TEST_F(Modem, ANumberAModemCannotDialIsRefused)
{
    // A book entry that would smuggle a command after the number.
    const QString number = QStringLiteral("0312;H0");
    st->RemoteTelNo = number;
    st->LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES ('O''Brien', ?, 2)"),
                        {number});
    goOnLine();
    EXPECT_FALSE(st->OnLine);
    EXPECT_FALSE(link().sioSocket().isOpen());
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_TRUE(dialogs->messages.last().text.contains(number));
    for (const QString &cmd : line->modemCommands())
        EXPECT_FALSE(cmd.startsWith(QLatin1String("ATD"))) << cmd.toStdString();
}

TEST_F(Modem, ACarrierLostDuringAReplyLeavesTheTable)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    dialogs->messages.clear();
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (999, 1)"));
    line->setHangUpAfterFrames(10);
    EXPECT_FALSE(link::RequestMmcData(54, 255, QString()));
    EXPECT_EQ(st->LinkState, 5);
    EXPECT_TRUE(link().linkLost());
    // A lost link takes the tool off line; the work database it leaves
    // behind still holds the table as it was before the request.
    EXPECT_FALSE(st->OnLine);
    auto work = db::Database::open(link::WorkDbPath(), db::Database::OpenMode::ReadOnly);
    ASSERT_TRUE(work);
    auto rs = work->openRecordset(QStringLiteral("SELECT port_no FROM [300]"));
    QList<int> ports;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        ports << rs->value(0).toInt();
    EXPECT_EQ(ports, QList<int>{999});
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(2227) + QLatin1Char('\n') + text(9191));
}

TEST_F(Modem, TheKeepAliveRunsWhileIdle)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const int before = int(line->messages().size());
    clock->advance(link::kKeepAliveMs + 100);
    QList<int> ids;
    for (const QByteArray &m : line->messages().mid(before))
        ids << sim::messageId(m);
    EXPECT_EQ(ids, QList<int>{255});
    EXPECT_TRUE(link::linkContext().tmrAlive().isActive());
}

} // namespace
