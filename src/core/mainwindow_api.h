// What the layers below the main window may ask of it: the state machine,
// the program tree, and the frame that sheet windows open in.  The main
// window installs itself at creation; tests install a fake.  With none
// installed (a test of logic alone) the calls do nothing.
#pragma once

class QString;
class QWidget;

namespace dravin::app {

// States of the main window.
enum MainMode { ModeStart = 1, ModeFileOpen = 2, ModeFileClosed = 3, ModeOnLine = 4 };

class MainWindowApi {
public:
    virtual ~MainWindowApi() = default;
    // Closes every child window, then enables menus, toolbar, tree and status
    // bar for the state.
    virtual void SetMainMode(int mode) = 0;
    // Shows the program list as the tree in the chosen layout.
    virtual void SetTreeDisplay() = 0;
    // Closes every child window (sheets and the dump window), whatever a
    // sheet's save does.
    virtual void CloseAllChild() = 0;
    // Closes every child window as its close box does: a sheet with edits
    // asks Yes, No or Cancel.  False when one stays open (Cancel, or its
    // save failed, which the user is told): the caller stops there.
    virtual bool CloseAllChildAsking()
    {
        CloseAllChild();
        return true;
    }
    // Save As has opened the copy of the file that was open at `previous`
    // (ProgramDb and DbFilePath name the copy): the sheets read from that
    // file go on in the copy, and the window shows the copy.  Without
    // sheets to keep this is the state entered again.
    virtual void GoOnInCopy(const QString &previous)
    {
        static_cast<void>(previous);
        SetMainMode(ModeFileOpen);
    }
    // The main window itself (parent of dialogs), or nullptr.
    virtual QWidget *window() = 0;
};

MainWindowApi *mainWindow();
void setMainWindow(MainWindowApi *api);

} // namespace dravin::app
