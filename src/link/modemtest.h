// The modem test window's logic, without widgets: three stages, each with
// its line and its result in the list.
//   [1] the PC and the local modem: the modem answers a command on the
//       window's own port;
//   [2] the local and the remote modem: the modem line's dial of the typed
//       number;
//   [3] the local modem and the exchange: a log-in followed at once by a
//       log-out, on the modem line.
// A stage that fails lists why before its result: the port that cannot be
// opened, a modem that does not answer, or the modem's own error.  The
// window steps back while stages 2 and 3 show their own progress.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSerialPort;

namespace dravin::link {

class LinkTimer;

class ModemTest : public QObject {
    Q_OBJECT
public:
    ModemTest();
    ~ModemTest() override;

    void Form_Load();
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdClear_Click() { lstResult.clear(); }
    void cmdExit_Click();
    void Form_Unload();

    // Waits for the modem's answer on the window's port; true on OK or
    // CONNECT (or a carrier change), false on BUSY or after `ms`.
    bool WaitModemResponse(int ms);

    QString txtRemote;
    QStringList lstResult;
    bool startEnabled = true;
    QString TestResponse;
    // Brings the window back (true) or has it step back (false) for the
    // progress of stages 2 and 3.
    std::function<void(bool)> showWindow;
    // The window asked to close.
    bool exited = false;

private:
    void onReadyRead();
    void finishWait(bool result);
    // A stage failed: its line, the window shown again, the ports closed.
    void failStage(bool showAgain);

    std::unique_ptr<QSerialPort> sioModem_;
    std::unique_ptr<LinkTimer> tmrMsgWait_;
    bool waitDone_ = false;
    bool waitResult_ = false;
    bool waiting_ = false;
};

} // namespace dravin::link
