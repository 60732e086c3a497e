// The main window: a multiple-document frame with the menus, the toolbar,
// the program tree pane on the left, the sheets in the client area and the
// status bar.  It follows the state machine (SetMainMode) and forwards its
// commands to the logic of the core and of the subsystems.
#pragma once

#include "core/maincommands.h"
#include "core/mainmode.h"
#include "core/mainwindow_api.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace dravin::app {

class mdiDravin : public QMainWindow, public MainWindowApi {
    Q_OBJECT
public:
    // The menus of the window, each an array of entries (separators included)
    // indexed as the handlers receive them.
    enum class Menu { Main, File, Link, Opt, Card, Window, Help, Rpt, Rpt1, Rpt2, Rpt3, Rpt4, Lang };

    // Takes the command-line switches from the process's arguments.
    explicit mdiDravin(QWidget *parent = nullptr);
    // `commandLine` is searched for "/on:" and "/off" once the window shows.
    explicit mdiDravin(const QString &commandLine, QWidget *parent = nullptr);
    ~mdiDravin() override;

    // MainWindowApi.
    void SetMainMode(int mode) override;
    void SetTreeDisplay() override;
    void CloseAllChild() override;
    bool CloseAllChildAsking() override;
    void GoOnInCopy(const QString &previous) override;
    QWidget *window() override { return this; }
    using QWidget::window;

    QMdiArea *mdiArea() const { return mdiArea_; }

    // Controls, by name and index (tests and the subsystems that reach them).
    QAction *entry(Menu menu, int index) const;
    int entryCount(Menu menu) const;
    QMenu *mainMenu(int index) const { return mnuMain_.at(static_cast<size_t>(index)); }
    QAction *toolButton(int number) const;   // 1 to 23
    QToolBar *tbrMmc() const { return tbrMmc_; }
    QWidget *picForm() const { return picForm_; }
    QLabel *lblMode() const { return lblMode_; }
    QTreeWidget *tvTreeView() const { return tvTreeView_; }
    QLabel *statusPanel(int number) const;   // 1 to 6
    // The control the state machine sets (nullptr for the tree pane).
    QAction *controlAction(MainControl control) const;

    // Event handlers.
    void File_Menu_Click(int index);
    void Link_Menu_Click(int index);
    void Card_Menu_Click(int index);
    // False when a sheet stayed open (Cancel or a failed save) and the
    // command was not done.
    bool Opt_Menu_Click(int index);
    // Returns true when the language changed and the tool ends.
    bool mnuLang_Click(int index);
    void Window_Menu_Click(int index);
    void Help_Menu_Click(int index);
    void Rpt_Menu_Click(int head, int index);
    void tbrMmc_ButtonClick(int button);
    void imgCancel_Click();
    void tvTreeView_NodeClick(QTreeWidgetItem *node);
    void tvTreeView_DblClick();
    void tvTreeView_KeyDown(int keyCode);
    // The command-line switch, run once the window shows.
    StartSwitch ApplyCommandLine();
    // Starts the customer utility; false (after a message) when it is
    // missing or does not start.
    bool StartCustomerUtility();
    // The closing question, then the open sheets close, each asking about
    // its edits; true when the window may close (no sheet stayed open).
    bool QueryUnload();
    // Arranges the child windows: 0 cascade, 1 tile horizontally (one above
    // the other), 2 tile vertically (side by side).
    void Arrange(int kind);

    // Ends the program at once (a language change).  Tests replace it.
    std::function<void()> EndProgram;

    // Tree pane width in twips, and the splitter drag.
    int paneWidthTwips() const { return paneTwips_; }
    void setPaneWidthTwips(int twips);
    // Widens the pane, once, to show the tree's names whole.
    void fitPaneToTree();
    void splitterDrag(int downX, int upX);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MDIForm_Load();
    void buildMenus();
    void buildToolbar();
    void buildTreePane();
    void buildStatusBar();
    void layoutPane();
    void MakeMmcTree();
    void applyControls(const std::map<MainControl, ControlSetting> &controls);
    void showStatusTexts(int mode);
    // False when the state could not be entered: an open whose version-up
    // was refused (the file is closed again).
    bool enterState(int mode);
    void tickLanguage(int index);
    void closeChildrenIfAny();
    // Closes the child windows as each one's close box does: a sheet with
    // edits comes to the front and asks Yes, No or Cancel.  False when one
    // stays open (Cancel, or its save failed: then the user is told which
    // sheet could not be saved); the windows after it stay open too, and
    // the caller does not go on.
    bool closeChildrenAsking();
    void fillWindowList();
    void updateClock();
    std::vector<QAction *> &menuVector(Menu menu);
    // The caption a menu entry shows, the name its messages give the command.
    QString commandName(Menu menu, int index) const;
    const std::vector<QAction *> &menuVector(Menu menu) const;

    QString commandLine_;
    bool switchesApplied_ = false;
    bool ending_ = false;
    int paneTwips_ = 3015;
    bool paneFitted_ = false;
    int splitterDownX_ = 0;   // SplitterDownX, twips

    QMdiArea *mdiArea_ = nullptr;
    std::array<QMenu *, 7> mnuMain_{};
    QMenu *mnuLangMenu_ = nullptr;
    std::array<std::vector<QAction *>, 13> menus_;
    std::vector<QAction *> windowList_;
    QToolBar *tbrMmc_ = nullptr;
    std::array<QAction *, 24> buttons_{};
    QWidget *picForm_ = nullptr;
    QLabel *lblMode_ = nullptr;
    QToolButton *imgCancel_ = nullptr;
    QTreeWidget *tvTreeView_ = nullptr;
    QFrame *imgSplitter_ = nullptr;
    std::array<QLabel *, 6> panels_{};
    QTimer *clock_ = nullptr;
};

} // namespace dravin::app
