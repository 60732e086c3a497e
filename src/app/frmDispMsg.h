// The progress window (see core/progress.h for what it is used for):
// two lines of text, a moving picture, a progress bar and a Cancel button.
#pragma once

#include "core/progress.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace dravin::app {

struct State;

// A small picture of a page moving from one folder to another, redrawn by a
// timer while it plays.
class DispMsgAnimation : public QWidget {
    Q_OBJECT
public:
    explicit DispMsgAnimation(QWidget *parent = nullptr);
    void start();
    void stop();
    bool playing() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *timer_;
    int frame_ = 0;
};

class frmDispMsg : public QDialog, public DispMsgWindow {
    Q_OBJECT
public:
    explicit frmDispMsg(QWidget *parent = nullptr);
    ~frmDispMsg() override;

    QFrame *Frame1;
    DispMsgAnimation *aniMessage;
    std::array<QLabel *, 2> lblDispMsg;
    QProgressBar *prgLoad;
    QPushButton *cmdCancel;

    // Centres the window on the screen, sets the Cancel caption (text 144)
    // and lets pending window events run.
    void Form_Load();
    // Sets CancelRequest and greys the button.
    void cmdCancel_Click();
    // Enables the main window again.
    void Form_Unload();

    // DispMsgWindow.
    void showLines(const QString &caption1, const QString &caption2, bool enableCancel) override;
    void dismiss() override;
    void setCancelVisible(bool visible) override;
    int progressMaximum() const override;
    void setProgressValue(int value) override;
    void setLineCaption(int line, const QString &caption) override;
    void setProgressMaximum(int maximum) override;

public slots:
    // The window has no control box: Escape and a close from the window
    // manager do nothing; only HideDispMsg removes it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The modal window the progress window stands above while it shows.
    QPointer<QWidget> modalOwner_;
};

// Puts this window behind ShowDispMsg and HideDispMsg.
void InstallDispMsgWindow();

// The progress window while it is loaded, else nullptr.
frmDispMsg *DispMsgDialog();

} // namespace dravin::app
