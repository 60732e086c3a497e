// The progress window: two lines of text, a moving picture, a progress bar
// and a Cancel button, shown while a long operation runs in its caller on
// the same thread.  While it shows, the main window is disabled.  The caller
// drives the bar and the lines through the window's controls and reads
// state().CancelRequest between two steps; a caller whose wait may be
// cancelled makes `cmdCancel` visible and hides it again.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace dravin::app {

struct State;

// True when the progress window stays away: a bulk upload or download is
// pending (TransferMode 1 or 2) and no schema version-up runs inside it.
bool DispMsgSuppressed(const State &s);

// The caption of a text line: the line followed by two blanks.
QString DispMsgCaption(const QString &line);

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

class frmDispMsg : public QDialog {
    Q_OBJECT
public:
    explicit frmDispMsg(QWidget *parent = nullptr);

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

public slots:
    // The window has no control box: Escape and a close from the window
    // manager do nothing; only HideDispMsg removes it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Shows the progress window with the two lines (see the file comment).  Does
// nothing while DispMsgSuppressed.  On line it enables Cancel (leaving its
// visibility as it is); a second call before HideDispMsg reuses the window.
void ShowDispMsg(const QString &line1, const QString &line2);
// Enables the main window, then removes the progress window unless
// DispMsgSuppressed; the next ShowDispMsg starts from a fresh window.
void HideDispMsg();

// The progress window while it is loaded, else nullptr.
frmDispMsg *DispMsgForm();

} // namespace dravin::app
