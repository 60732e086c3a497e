// The progress window: two lines of text, a moving picture, a progress bar
// and a Cancel button, shown while a long operation runs in its caller on
// the same thread.  While it shows, the main window is disabled.  The caller
// drives the bar through DispMsgForm() and reads state().CancelRequest
// between two steps; a caller whose wait may be cancelled makes Cancel
// visible and hides it again.
//
// This is the window's seam: the window itself (app/frmDispMsg.h) is put in
// with SetDispMsgWindows at start-up.  Without one the calls only keep
// the main window's enabled state.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dravin::app {

struct State;

// True when the progress window stays away: a bulk upload or download is
// pending (TransferMode 1 or 2) and no schema version-up runs inside it.
bool DispMsgSuppressed(const State &s);

// The caption of a text line: the line followed by two blanks.
QString DispMsgCaption(const QString &line);

// A progress bar an operation drives.
class ProgressBarView {
public:
    virtual ~ProgressBarView() = default;
    virtual int progressMaximum() const = 0;
    virtual void setProgressValue(int value) = 0;
};

// What the progress window offers its callers.
class DispMsgWindow : public ProgressBarView {
public:
    // Sets the two captions, empties the bar, starts the picture, enables
    // Cancel when `enableCancel` (its visibility stays as it is) and shows
    // the window above the main window.
    virtual void showLines(const QString &caption1, const QString &caption2, bool enableCancel) = 0;
    // Stops the picture, empties the bar, hides the window and lets it go
    // (it is deleted once control is back in the event loop).
    virtual void dismiss() = 0;
    virtual void setCancelVisible(bool visible) = 0;
    // Sets the caption of one text line (0 or 1) while the window shows.
    virtual void setLineCaption(int line, const QString &caption) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
};

// What the window library puts in: the progress windows ShowDispMsg shows,
// and how a window is enabled or disabled.  An empty member does nothing.
struct DispMsgWindows {
    std::function<DispMsgWindow *()> create;
    std::function<void(QWidget *window, bool enabled)> enable;
};
void SetDispMsgWindows(DispMsgWindows windows);

// Shows the progress window with the two lines (see the file comment).  Does
// nothing while DispMsgSuppressed.  On line it enables Cancel (leaving its
// visibility as it is); a second call before HideDispMsg reuses the window.
void ShowDispMsg(const QString &line1, const QString &line2);
// Enables the main window, then removes the progress window unless
// DispMsgSuppressed; the next ShowDispMsg starts from a fresh window.
void HideDispMsg();

// The progress window while it is loaded, else nullptr.
DispMsgWindow *DispMsgForm();
// The window tells the seam it is going away (destroyed by someone else).
void DispMsgWindowDestroyed(DispMsgWindow *window);

// Enables or disables the main window (the parent of every dialog).
void EnableMainWindow(bool enabled);

} // namespace dravin::app
