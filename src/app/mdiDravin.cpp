#include "app/mdiDravin.h"

#include "dump/windows/frmPrintFile.h"
#include "import/windows/frmImport.h"
#include "fileupload/windows/frmFileUpload.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/programlist.h"
#include "core/startup.h"
#include "core/state.h"
#include "core/unbuilt.h"
#include "app/frmAbout.h"
#include "app/frmCard.h"
#include "app/frmDetails.h"
#include "app/frmDisplay.h"
#include "files/filecommands.h"
#include "print/windows/frmReport.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"
#include "platform/system/paths.h"
#include "sheetwindow/frmChild.h"
#include "widgets/mdiarrange.h"
#include "widgets/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace dravin::app {

namespace {

// Twips per pixel at the usual 96 dots per inch; the layout rules are
// written in twips.
constexpr int kTwipsPerPixel = 15;
// "The sheet "%1" could not be saved. ..." after a close that stopped there.
constexpr int16_t kTextSheetStaysOpen = 32296;

int toPixels(int twips) { return twips / kTwipsPerPixel; }
int toTwips(int pixels) { return pixels * kTwipsPerPixel; }

} // namespace

mdiDravin::mdiDravin(QWidget *parent)
    : mdiDravin(CommandLineText(QCoreApplication::arguments()), parent)
{
}

mdiDravin::mdiDravin(const QString &commandLine, QWidget *parent)
    : QMainWindow(parent), commandLine_(commandLine)
{
    setObjectName(QStringLiteral("mdiDravin"));
    // The title is the same in every language.
    setWindowTitle(QStringLiteral("Vardon Manager ( Vardon 12 )"));
    EndProgram = [] { QCoreApplication::exit(0); };
    buildMenus();
    buildToolbar();
    buildTreePane();
    buildStatusBar();
    resize(787, 546);   // 11805 x 8190 twips, the restored size
    setWindowState(Qt::WindowMaximized);
    setMainWindow(this);
    MDIForm_Load();
}

mdiDravin::~mdiDravin()
{
    if (mainWindow() == this)
        setMainWindow(nullptr);
    // The layout and language databases close with the main window.
    CloseSharedDatabases();
}

void mdiDravin::MDIForm_Load()
{
    State &s = state();
    s.TransferMode = 0;
    s.SystemKind = 1;
    s.CountryCode = 1;
    s.VersionUpRunning = false;
    SetMainMode(ModeStart);
    // Captions of the menus and tooltips of the toolbar from their text ids;
    // the tree pane's caption names the tree's mode even before a file opens.
    SetFormCaptions(this);
    // Every entry can be chosen by a key of its own in its menu, the
    // captions without one too (the languages, the report heads, a text
    // that a language writes without a key).
    widgets::GiveAccessKeys(menuBar());
    lblMode_->setText(TreeModeCaption(s.TreeByGroup));
    for (int n = 1; n <= 23; ++n) {
        QAction *a = buttons_[static_cast<size_t>(n)];
        const QString tag = a->property("Tag").toString().trimmed();
        if (tag.isEmpty())
            continue;
        // The buttons show pictures only: no caption, the text as tooltip.
        a->setText(QString());
        a->setToolTip(GetLangText(static_cast<int16_t>(NumericValueRounded(tag, -32768, 32767))));
    }
}

void mdiDravin::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (switchesApplied_)
        return;
    switchesApplied_ = true;
    // The switches act once the window is on screen.
    QTimer::singleShot(0, this, [this] { ApplyCommandLine(); });
}

StartSwitch mdiDravin::ApplyCommandLine()
{
    const StartSwitch sw = CommandLineSwitch(commandLine_);
    if (sw == StartSwitch::OnLine)
        Link_Menu_Click(0);
    else if (sw == StartSwitch::OpenFile)
        File_Menu_Click(1);
    return sw;
}

void mdiDravin::setPaneWidthTwips(int twips)
{
    paneTwips_ = twips;
    picForm_->setFixedWidth(toPixels(twips));
    layoutPane();
}

void mdiDravin::splitterDrag(int downX, int upX)
{
    setPaneWidthTwips(PaneWidthAfterDrag(paneTwips_, downX, upX));
}

void mdiDravin::layoutPane()
{
    // The label along the top, the close image at its left, the tree under
    // them and the splitter along the pane's right edge.
    const int w = picForm_->width();
    const int h = picForm_->height();
    const int top = toPixels(360);
    const int splitter = toPixels(90);
    lblMode_->setGeometry(0, 2, w, toPixels(240));
    imgCancel_->setGeometry(toPixels(60), toPixels(60) - 2, toPixels(240), toPixels(240));
    imgCancel_->raise();
    tvTreeView_->setGeometry(2, top, qMax(0, w - splitter - 2), qMax(0, h - top));
    imgSplitter_->setGeometry(w - splitter, top, splitter, qMax(0, h - top));
}

bool mdiDravin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picForm_ && event->type() == QEvent::Resize) {
        layoutPane();
    } else if (watched == imgSplitter_) {
        // The pane takes its new width when the button is released; nothing
        // moves while it is held.
        if (event->type() == QEvent::MouseButtonPress) {
            splitterDownX_ = toTwips(static_cast<QMouseEvent *>(event)->position().toPoint().x());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            splitterDrag(splitterDownX_, toTwips(static_cast<QMouseEvent *>(event)->position().toPoint().x()));
            return true;
        }
    } else if (watched == mdiArea_->viewport() && event->type() == QEvent::ChildPolished) {
        // The menu of a child window's frame comes with the toolkit's texts,
        // whose translation may give two of its entries one key.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child()))
            widgets::GiveAccessKeys(sub->systemMenu(), widgets::SharedKeys::Replaced);
    } else if (watched == tvTreeView_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            tvTreeView_KeyDown(13);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Child windows ------------------------------------------------------

void mdiDravin::CloseAllChild()
{
    // Every child window closes, whatever a sheet's save does: the commands
    // of the user have closed the sheets, asking, before they come here.
    const sheet::frmChild::ClosingRegardless regardless;
    for (QMdiSubWindow *w : mdiArea_->subWindowList())
        w->close();
    state().ChildCount = 0;
}

void mdiDravin::closeChildrenIfAny()
{
    if (state().ChildCount > 0 || !mdiArea_->subWindowList().isEmpty())
        CloseAllChild();
}

bool mdiDravin::closeChildrenAsking()
{
    for (QMdiSubWindow *sub : mdiArea_->subWindowList()) {
        auto *child = qobject_cast<sheet::frmChild *>(sub->widget());
        // The user sees the sheet the question is about.
        if (child && child->doc().modified())
            mdiArea_->setActiveSubWindow(sub);
        if (sub->close())
            continue;
        if (child && child->lastClose() == sheet::DropAnswer::SaveFailed)
            dialogs::MsgBox(GetLangText(kTextSheetStaysOpen).arg(child->windowTitle()), dialogs::Icon::Information,
                            dialogs::Buttons::Ok, {}, {}, this);
        return false;
    }
    state().ChildCount = 0;
    return true;
}

bool mdiDravin::CloseAllChildAsking() { return closeChildrenAsking(); }

void mdiDravin::Arrange(int kind)
{
    using widgets::Arrangement;
    const Arrangement how[] = {Arrangement::Cascade, Arrangement::TileHorizontally, Arrangement::TileVertically};
    if (kind >= 0 && kind <= 2)
        widgets::ArrangeSubWindows(mdiArea_, how[kind]);
}

// --- Menus ---------------------------------------------------------------

void mdiDravin::File_Menu_Click(int index)
{
    // New, Open and Save As run their file dialog modally over this window,
    // which therefore takes no command until the dialog closes.
    switch (index) {
    case 0: files::FileNew(this); break;
    case 1: files::FileOpen(this); break;
    case 3: files::FileSaveAs(this); break;
    case 2:
        if (closeChildrenAsking())
            SetMainMode(ModeFileClosed);
        break;
    case 5: RunOrSayNotAvailable(mainHooks().ShowTextDump, commandName(Menu::File, 5), this, this); break;
    case 7: close(); break;
    default: break;
    }
}

void mdiDravin::Link_Menu_Click(int index)
{
    // Every Link command starts with no transfer pending and no sheet open;
    // a sheet that stays open (Cancel, a failed save) stops it.
    state().TransferMode = 0;
    if (!closeChildrenAsking())
        return;
    if (mainHooks().LinkCommand)
        mainHooks().LinkCommand(index);
}

void mdiDravin::Card_Menu_Click(int index)
{
    // Both entries work on the open file; without one they do nothing.
    if (!state().ProgramDb)
        return;
    if (index == 0) {
        // The card map sheet: the first entry of program 999, if the list has one.
        State &s = state();
        for (const MmcListEntry &e : s.MmcList) {
            if (e.mmc_no == 999) {
                s.SelectedMmc = QString::number(e.index);
                OpenMmcSheet();
                return;
            }
        }
    }
    if (index == 1) {
        frmCard view(this);
        view.exec();
    }
}

bool mdiDravin::Opt_Menu_Click(int index)
{
    if (!closeChildrenAsking())
        return false;
    const State &s = state();
    switch (index) {
    case 1:
    case 2:
        // Program files travel on line, or over the LAN without a log-in.
        if (!s.OnLine && s.LinkKind != 2) {
            dialogs::MsgBox(GetLangText(2281), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, this);
            return true;
        }
        fileupload::OpenFileUploadWindow(index == 1, this);
        break;
    case 0: RunOrSayNotAvailable(mainHooks().ShowFileImport, commandName(Menu::Opt, 0), this, this); break;
    case 3: RunOrSayNotAvailable(mainHooks().ShowDbConversion, commandName(Menu::Opt, 3), this, this); break;
    default:
        // 4: a language chosen from the submenu; the sheets are closed above
        // and the language entry's own handler does the rest.
        break;
    }
    return true;
}

bool mdiDravin::mnuLang_Click(int index)
{
    if (index < 0 || index > 10)
        return false;
    if (!ChangeLanguage(static_cast<uint8_t>(index)))
        return false;
    tickLanguage(index);
    // The tool ends at once, without the closing question.
    ending_ = true;
    if (EndProgram)
        EndProgram();
    return true;
}

void mdiDravin::tickLanguage(int index)
{
    const auto &langs = menuVector(Menu::Lang);
    for (size_t i = 0; i < langs.size(); ++i)
        langs[i]->setChecked(static_cast<int>(i) == index);
}

void mdiDravin::Window_Menu_Click(int index)
{
    switch (index) {
    case 2: case 3: case 4:
        for (QMdiSubWindow *w : mdiArea_->subWindowList())
            if (w->isMinimized())
                w->showNormal();
        Arrange(index - 2);
        break;
    case 5:
        // Arrange Icons lines up the minimised child windows; the others
        // stay as they are.
        widgets::ArrangeSubWindows(mdiArea_, widgets::Arrangement::Icons);
        break;
    case 7:
        closeChildrenAsking();
        break;
    case 0: {
        frmDisplay display(this);
        display.exec();
        break;
    }
    default:
        break;
    }
}

void mdiDravin::Help_Menu_Click(int index)
{
    switch (index) {
    case 0:
        OpenHelpPage(HelpFilePath(state().LangIndex), this);
        break;
    case 3:
        if (!QFileInfo::exists(system::writablePath(QStringLiteral("conversion.log")))) {
            dialogs::MsgBox(GetLangText(9330), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, this);
            return;
        }
        RunOrSayNotAvailable(mainHooks().ShowConversionLog, commandName(Menu::Help, 3), this, this);
        break;
    case 1: {
        frmAbout about(this);
        about.exec();
        break;
    }
    case 2: {
        frmDetails details(this);
        details.exec();
        break;
    }
    default:
        break;
    }
}

void mdiDravin::Rpt_Menu_Click(int head, int index)
{
    const auto report = ReportFor(head, index, state().SystemKind);
    if (!report)
        return;
    const Menu subs[] = {Menu::Rpt1, Menu::Rpt2, Menu::Rpt3, Menu::Rpt4};
    const QString name = head >= 1 && head <= 4 ? commandName(subs[head - 1], index) : QString();
    RunOrSayNotAvailable(mainHooks().ShowReport, name, this, report->program, report->group, report->report);
}

void mdiDravin::tbrMmc_ButtonClick(int button)
{
    switch (button) {
    case 1: File_Menu_Click(0); break;
    case 2: File_Menu_Click(1); break;
    case 3: File_Menu_Click(2); break;
    case 5: {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        state().TreeByGroup = !state().TreeByGroup;
        SetTreeDisplay();
        QApplication::restoreOverrideCursor();
        break;
    }
    case 7: Link_Menu_Click(0); break;
    case 8: Link_Menu_Click(1); break;
    case 10: Link_Menu_Click(3); break;
    case 11: Link_Menu_Click(2); break;
    case 13: Card_Menu_Click(0); break;
    case 15: Opt_Menu_Click(1); break;
    case 16: Link_Menu_Click(5); break;
    case 18: File_Menu_Click(7); break;
    case 20: Help_Menu_Click(1); break;
    case 21: Help_Menu_Click(0); break;
    case 23: StartCustomerUtility(); break;
    default: break;
    }
}

bool mdiDravin::StartCustomerUtility()
{
    const QString path = CustomerUtilityPath();
    if (!QFileInfo(path).isFile()) {
        dialogs::MsgBox(path + u'\n' + GetLangText(9333), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {},
                        this);
        return false;
    }
    // Started directly, without a shell, so the path is only a program name.
    if (!QProcess::startDetached(path, {})) {
        dialogs::MsgBox(path + u'\n' + GetLangText(9521), dialogs::Icon::Warning, dialogs::Buttons::Ok, {}, {}, this);
        return false;
    }
    return true;
}

void mdiDravin::imgCancel_Click()
{
    picForm_->hide();
    state().TreeByGroup = !state().TreeByGroup;
}

// --- Tree ------------------------------------------------------------------

void mdiDravin::tvTreeView_NodeClick(QTreeWidgetItem *node)
{
    if (node)
        TreeNodeClicked(node->data(0, Qt::UserRole).toString());
}

void mdiDravin::tvTreeView_DblClick() { TreeDoubleClicked(); }

void mdiDravin::tvTreeView_KeyDown(int keyCode)
{
    if (keyCode == 13)
        tvTreeView_DblClick();
}

// --- Closing ---------------------------------------------------------------

bool mdiDravin::QueryUnload()
{
    const auto answer = dialogs::MsgBox(GetLangText(2275), dialogs::Icon::Question, dialogs::Buttons::YesNo,
                                        GetLangText(2276), {}, this);
    if (answer != dialogs::Answer::Yes)
        return false;
    // Each sheet's edits are saved (on line, uploaded too) or dropped as the
    // user says, while the file and the link are still there; one that
    // stays open keeps the tool running.
    if (!closeChildrenAsking())
        return false;
    if (state().OnLine && mainHooks().DisconnectFromSystem)
        mainHooks().DisconnectFromSystem();
    return true;
}

void mdiDravin::closeEvent(QCloseEvent *event)
{
    if (!ending_ && !QueryUnload()) {
        event->ignore();
        return;
    }
    // The sheets have closed, asked, in QueryUnload; a language change
    // closed them before it ended the tool.
    CloseAllChild();
    // Unload: the link closes now; the databases close with the window.
    if (mainHooks().CloseLink)
        mainHooks().CloseLink();
    event->accept();
}

} // namespace dravin::app
