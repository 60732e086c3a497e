// The simulator's program-file service as a program: its port, its faults
// from the command line, its help.
#include "exchange-sim/faults.h"
#include "exchange-sim/programfileservice.h"
#include "fileupload/filemessages.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>

using dravin::sim::ProgramFileService;

namespace {

TEST(ProgramFileServiceFaults, TextForms)
{
    const auto f = ProgramFileService::parseFault(QStringLiteral("progress:writeerror:3"));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->reply, ProgramFileService::Reply::Progress);
    EXPECT_EQ(f->kind, ProgramFileService::FaultKind::WriteError);
    EXPECT_EQ(f->value, 3);
    EXPECT_TRUE(ProgramFileService::parseFault(QStringLiteral("Start:Refuse")).has_value());
    for (const char *bad : {"", "start", "start:nothing", "nothing:refuse", "list:split:x", "list:split:-1", "a:b:c:d"})
        EXPECT_FALSE(ProgramFileService::parseFault(QString::fromLatin1(bad)).has_value()) << bad;
}

// The program's help names every kind of fault of both kinds of rule, and
// every reply a program-file fault can replace.
TEST(ProgramFileServiceProgram, HelpNamesEveryFaultKind)
{
    QProcess process;
    process.start(QStringLiteral(DRAVIN_BINARY_DIR "/exchange-sim"), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    // The help is wrapped to the terminal's width: its words are read
    // whatever the line breaks.
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput()).simplified();
    QStringList names = dravin::sim::faultKindNames();
    names += ProgramFileService::faultKindNames();
    names += ProgramFileService::replyNames();
    for (const QString &name : names)
        EXPECT_TRUE(help.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)))))
            << name.toStdString();
}

TEST(ProgramFileServiceProgram, FilePortAndFaultFromTheCommandLine)
{
    QProcess process;
    process.start(QStringLiteral(DRAVIN_BINARY_DIR "/exchange-sim"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--takeover-port"), QStringLiteral("0"),
                   QStringLiteral("--file-port"), QStringLiteral("0"), QStringLiteral("--file-fault"),
                   QStringLiteral("list:refuse")});
    ASSERT_TRUE(process.waitForStarted(5000));
    QStringList lines;
    ASSERT_TRUE(dravin::test::WaitFor([&] {
        while (process.canReadLine())
            lines << QString::fromLatin1(process.readLine()).trimmed();
        return lines.size() >= 2;
    }, 5000));
    const QStringList words = lines[1].split(u' ');
    ASSERT_EQ(words.size(), 3) << lines[1].toStdString();
    const quint16 port = quint16(words[2].toUInt());
    ASSERT_NE(port, 0);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    QByteArray reply;
    auto ask = [&] {
        reply.clear();
        socket.write(dravin::fileupload::FileListRequest());
        return dravin::test::WaitFor([&] {
            reply += socket.readAll();
            return reply.size() >= 8 && (uint8_t(reply[7]) == 0xE2 || reply.size() >= 172);
        }, 5000);
    };
    ASSERT_TRUE(ask());
    EXPECT_EQ(reply.size(), 8);
    EXPECT_EQ(uint8_t(reply[7]), 0xE2);
    ASSERT_TRUE(ask());   // the fault is used up
    EXPECT_EQ(reply.size(), 172);
    EXPECT_EQ(uint8_t(reply[7]), 0xEF);

    process.kill();
    process.waitForFinished(5000);
}

} // namespace
