#include "link/modemtest.h"

#include "core/language.h"
#include "core/state.h"
#include "link/clock.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "link/seriallink.h"
#include "platform/dialogs/dialogs.h"

#include <QSerialPort>

namespace dravin::link {

namespace {

constexpr int kStageOneWaitMs = 3000;
constexpr int kAfterStageOneMs = 2000;
const QString kIndent = QStringLiteral("     ");

SerialLink *modemLine()
{
    LinkContext &ctx = linkContext();
    app::State &st = app::state();
    const uint8_t kind = st.LinkKind;
    st.LinkKind = 1;
    auto *serial = dynamic_cast<SerialLink *>(&ctx.transport());
    st.LinkKind = kind;
    return serial;
}

} // namespace

ModemTest::ModemTest() : sioModem_(std::make_unique<QSerialPort>())
{
    tmrMsgWait_ = linkContext().clock().createTimer(kStageOneWaitMs);
    tmrMsgWait_->onTick([this] { finishWait(false); });
    connect(sioModem_.get(), &QSerialPort::readyRead, this, &ModemTest::onReadyRead);
}

ModemTest::~ModemTest() { cmdStop_Click(); }

void ModemTest::Form_Load() { txtRemote = app::state().RemoteTelNo; }

void ModemTest::finishWait(bool result)
{
    tmrMsgWait_->stop();
    waitResult_ = result;
    waitDone_ = true;
    waiting_ = false;
}

void ModemTest::onReadyRead()
{
    linkContext().clock().linkActivity();
    if (!waiting_)
        return;
    TestResponse += QString::fromLocal8Bit(sioModem_->readAll());
    if (TestResponse.contains(QLatin1String("CONNECT")) || TestResponse.contains(QLatin1String("OK"))) {
        finishWait(true);
    } else if (TestResponse.contains(QLatin1String("BUSY"))) {
        finishWait(false);
        lstResult << kIndent + QStringLiteral("BUSY....");
    } else {
        // A modem that refuses the command says why: the wait ends at once
        // and the list names the answer.
        for (const char *error : {"NO DIALTONE", "NO CARRIER", "NO ANSWER", "ERROR"}) {
            if (TestResponse.contains(QLatin1String(error))) {
                finishWait(false);
                lstResult << kIndent + QStringLiteral("The modem answered: %1").arg(QLatin1String(error));
                break;
            }
        }
    }
}

bool ModemTest::WaitModemResponse(int ms)
{
    tmrMsgWait_->setInterval(ms);
    tmrMsgWait_->start();
    waitDone_ = false;
    waitResult_ = true;
    waiting_ = true;
    onReadyRead();
    LinkContext &ctx = linkContext();
    app::state().ReplyDone = false;
    ctx.WaitForReply([this] { return waitDone_ || exited; });
    tmrMsgWait_->stop();
    waiting_ = false;
    return waitDone_ && waitResult_;
}

void ModemTest::cmdStart_Click()
{
    app::State &st = app::state();
    if (txtRemote.trimmed().isEmpty()) {
        dialogs::MsgBox(app::GetLangText(2144), dialogs::Icon::Information);
        return;
    }
    startEnabled = false;

    // Stage 1, on the window's own port.
    if (sioModem_->isOpen())
        sioModem_->close();
    const QString port = SerialPortName();
    sioModem_->setPortName(port);
    TestResponse.clear();
    lstResult << QStringLiteral("[1] Testing between PC and local MODEM ....");
    bool ok = sioModem_->open(QIODevice::ReadWrite);
    if (ok) {
        sioModem_->setBaudRate(st.BaudRate);
        sioModem_->setParity(QSerialPort::NoParity);
        sioModem_->setDataBits(QSerialPort::Data8);
        sioModem_->setStopBits(QSerialPort::OneStop);
        sioModem_->setRequestToSend(true);
        sioModem_->write("ATQ0V1E0\r\n");
        sioModem_->flush();
        const int listed = int(lstResult.size());
        ok = WaitModemResponse(kStageOneWaitMs);
        // Nothing came back (no modem on the port, or one switched off): the
        // list says so, unless the answer itself was listed.
        if (!ok && !exited && lstResult.size() == listed)
            lstResult << kIndent + QStringLiteral("No answer from a modem on the port %1 within %2 seconds.")
                                       .arg(port)
                                       .arg(kStageOneWaitMs / 1000);
    } else {
        // Most often the port is held by the link on line.
        lstResult << kIndent + QStringLiteral("The port %1 cannot be opened: %2").arg(port, sioModem_->errorString());
    }
    if (!ok) {
        failStage(false);
        return;
    }
    lstResult << kIndent + QStringLiteral("Result : Succeeded !!!");
    sioModem_->write("ATZ0\r\n");
    sioModem_->flush();
    sioModem_->close();
    linkContext().clock().sleep(kAfterStageOneMs);
    if (showWindow)
        showWindow(false);

    // Stages 2 and 3, on the modem line.
    lstResult << QStringLiteral("[2] Testing between local MODEM and remote MODEM ....");
    SerialLink *line = modemLine();
    if (!line || !line->DialRemoteModem(true, txtRemote)) {
        failStage(true);
        return;
    }
    lstResult << kIndent + QStringLiteral("Result : Succeeded !!!");
    lstResult << QStringLiteral("[3] Testing between local MODEM and System KVX ....");

    // The log-in stores the exchange's record in a work database of its
    // own; the file that was open comes back when the log-in fails.
    const uint8_t kind = st.LinkKind;
    st.LinkKind = 1;
    std::unique_ptr<db::Database> previous = std::move(st.ProgramDb);
    OnLineServices &services = onLineServices();
    const bool made = services.createDbFromTemplate && services.createDbFromTemplate(WorkDbPath());
    const bool loggedIn = made && ConnectToSystem();
    if (!loggedIn) {
        st.ProgramDb = std::move(previous);
        st.LinkKind = kind;
        failStage(true);
        return;
    }
    lstResult << kIndent + QStringLiteral("Result : Succeeded !!!");
    st.OnLine = true;
    DisconnectFromSystem();
    st.LinkKind = kind;
    if (showWindow)
        showWindow(true);
    TestResponse.clear();
    startEnabled = true;
    st.OnLine = false;
}

void ModemTest::failStage(bool showAgain)
{
    lstResult << kIndent + QStringLiteral("Result : Failed !!!");
    if (showAgain && showWindow)
        showWindow(true);
    cmdStop_Click();
}

void ModemTest::cmdStop_Click()
{
    TestResponse.clear();
    if (sioModem_->isOpen()) {
        sioModem_->write("ATZ0\r\n");
        sioModem_->flush();
        sioModem_->close();
    }
    if (SerialLink *line = modemLine())
        line->CloseLink();
    startEnabled = true;
}

void ModemTest::cmdExit_Click()
{
    exited = true;
    cmdStop_Click();
    startEnabled = false;
}

void ModemTest::Form_Unload() { app::state().OnLine = false; }

} // namespace dravin::link
