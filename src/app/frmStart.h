// The start window: shows the user mode the tool will run in, lets the user
// change it or cancel, and continues by itself after one second.
#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;
class QTimer;

namespace dravin::app {

class frmStart : public QWidget {
    Q_OBJECT
public:
    // `commandLine` is searched for "/mode:".  `onReady` runs after the OK
    // step succeeded (it shows the main window); `onFailed` after it failed
    // or the user cancelled, with the process exit code.
    frmStart(const QString &commandLine, std::function<void()> onReady, std::function<void(int)> onFailed);

    QComboBox *cboUser() const { return cboUser_; }
    QTimer *tmrWait() const { return tmrWait_; }
    void cmdButtons_Click(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tmrWait_Timer();

    QComboBox *cboUser_;
    QPushButton *cmdOk_;
    QPushButton *cmdCancel_;
    QTimer *tmrWait_;
    std::function<void()> onReady_;
    std::function<void(int)> onFailed_;
    bool done_ = false;
};

} // namespace dravin::app
