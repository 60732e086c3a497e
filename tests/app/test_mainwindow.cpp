// The main window: its controls and texts in each state (with a screenshot
// of each), the enabled and visible entries of every state and user mode,
// the status bar, the program tree, the language change, the start-up
// switches, the commands of the menus and toolbar, and closing.
#include "core/hooks.h"
#include "core/language.h"
#include "core/maincommands.h"
#include "core/mainmode.h"
#include "core/programlist.h"
#include "core/progress.h"
#include "core/startup.h"
#include "core/state.h"
#include "core/unbuilt.h"
#include "app/mdiDravin.h"
#include "app/windows.h"
#include "app/frmConvDb.h"
#include "app/frmHelp.h"
#include "import/windows/frmImport.h"
#include "app/frmPW.h"
#include "files/fileinfo.h"
#include "files/oldersitefile.h"
#include "files/passcodeform.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/writetarget.h"
#include "files/sitetables.h"
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "platform/db/dbtext.h"
#include "platform/db/safety.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "platform/system/paths.h"
#include "support/mayonlyread.h"
#include "support/testsupport.h"
#include "closebox.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/cellhooks.h"
#include "sheetwindow/sheetdoc.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"
#include "sheet/sheetsite.h"
#include "programs/dispatch.h"
#include "widgets/gridview.h"
#include "widgets/titlewidth.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QFontMetrics>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

using namespace dravin;
using namespace dravin::app;
namespace set = dravin::settings;
using Menu = mdiDravin::Menu;

namespace {

// Receives the URLs the window hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class MainWindow : public ::testing::Test {
protected:
    void start(uint8_t userMode, const QString &commandLine = {})
    {
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        ReadStartupSettings();
        RunOkStep(userMode);
        w = std::make_unique<mdiDravin>(commandLine);
        w->EndProgram = [this] { ++ended; };
    }

    // A site file copied from the template, of kind 38 at the current schema.
    void prepareFile()
    {
        st->DbFilePath = QDir(files.path()).filePath(QStringLiteral("site.qzd"));
        QFile::remove(st->DbFilePath);
        ASSERT_TRUE(QFile::copy(QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), st->DbFilePath));
        QFile(st->DbFilePath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        st->SourceVersion = 375;
        st->SystemVersion = 375;
        st->SystemKind = 38;
        st->CountryCode = 1;
        // The programs the ADMIN user mode is offered.
        auto site = db::Database::open(st->DbFilePath);
        if (site->tableExists(QStringLiteral("802")))
            site->dropTable(QStringLiteral("802"));
        test::LoadDbtText(*site, QStringLiteral("table 802\ncol mmc_no text(4)\ncol tenant1 byte\ncol tenant2 byte\nkey mmc_no\nrows\n"
                                                "100|1|0\n102|1|0\n301|1|0\n999|1|0\nend\n"));
    }

    // The file open off line, as the pass-code window leaves it.
    void openFile()
    {
        prepareFile();
        st->ProgramDb = db::Database::open(st->DbFilePath);
        w->SetMainMode(ModeFileOpen);
        MakeMmcList(ListSheets, st->MmcList);
        w->SetTreeDisplay();
    }

    // Opens program `mmc` from the tree as the user does, beside the sheets
    // already open; its window, or null (with a failure).
    sheet::frmChild *openSheet(int16_t mmc)
    {
        const auto it = std::find_if(st->MmcList.begin(), st->MmcList.end(),
                                     [mmc](const MmcListEntry &e) { return e.mmc_no == mmc; });
        if (it == st->MmcList.end()) {
            ADD_FAILURE() << "program " << mmc << " is not in the tree";
            return nullptr;
        }
        st->SelectedMmc = QString::number(it->index);
        OpenMmcSheet();
        for (QMdiSubWindow *sub : w->mdiArea()->subWindowList())
            if (auto *sheet = qobject_cast<sheet::frmChild *>(sub->widget()); sheet && sheet->doc().program() == mmc)
                return sheet;
        ADD_FAILURE() << "no sheet of program " << mmc;
        return nullptr;
    }

    // Opens program `mmc` as openSheet does; the one sheet window then open,
    // or null (with a failure) when there is not one.
    sheet::frmChild *openOnlySheet(int16_t mmc)
    {
        sheet::frmChild *opened = openSheet(mmc);
        const QList<sheet::frmChild *> sheets = w->mdiArea()->findChildren<sheet::frmChild *>();
        if (sheets.size() != 1) {
            ADD_FAILURE() << sheets.size() << " sheet windows open";
            return nullptr;
        }
        return opened;
    }

    void goOnLine()
    {
        prepareFile();
        st->ProgramDb = db::Database::open(st->DbFilePath);
        st->OnLine = true;
        w->SetMainMode(ModeOnLine);
        MakeMmcList(ListSheets, st->MmcList);
        w->SetTreeDisplay();
    }

    QMdiSubWindow *addChild(const QString &title)
    {
        auto *child = new QWidget;
        child->setWindowTitle(title);
        QMdiSubWindow *sub = w->mdiArea()->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        ++st->ChildCount;
        return sub;
    }

    QStringList messages()
    {
        QStringList out;
        for (const auto &m : script->messages)
            out << m.text;
        return out;
    }

    // The window hooks of a file opened by the menu: the pass-code window
    // as the tool shows it (the test main puts it in), and no new-file
    // window.
    static files::FileWindowHooks passCodeWindowOnly()
    {
        return {[](QWidget *) {}, files::fileWindowHooks().showPassCodeWindow};
    }

    // Opens `path` with File > Open as the user does, the site's pass code
    // typed when its window comes; whether it came.
    bool openByMenu(const QString &path)
    {
        script->messages.clear();
        script->files.push_back(path);
        bool asked = false;
        answerPassCode(asked);
        w->entry(Menu::File, 1)->trigger();
        QCoreApplication::processEvents();
        return asked;
    }

    // Types the site's pass code into the pass-code window once the event
    // loop shows it, and sets `asked` when it came.
    static void answerPassCode(bool &asked)
    {
        QTimer::singleShot(0, [&asked] {
            auto *pw = qobject_cast<files::frmPW *>(QApplication::activeModalWidget());
            if (!pw)
                return;
            asked = true;
            pw->txtPassword()->setText(QStringLiteral("ab12"));
            pw->cmdOk()->click();
        });
    }

    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    QTemporaryDir files;
    ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    ScopedMainHooks hooks;
    int ended = 0;
    std::unique_ptr<mdiDravin> w;
};

QString screenshotPath(const QString &name)
{
    QDir dir(QStringLiteral(DRAVIN_BINARY_DIR));
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/%1.png").arg(name));
}

// Every menu entry that is not a separator carries a text; the entries with
// a text id carry the authored one.
void expectAuthoredTexts(const mdiDravin &w)
{
    const std::pair<Menu, int> menus[] = {{Menu::Main, 0}, {Menu::File, 20}, {Menu::Link, 35}, {Menu::Opt, 50},
                                          {Menu::Card, 60}, {Menu::Window, 70}, {Menu::Help, 85}, {Menu::Rpt, 90},
                                          {Menu::Rpt1, -1}, {Menu::Rpt2, -1}, {Menu::Rpt3, -1}, {Menu::Rpt4, -1},
                                          {Menu::Lang, -1}};
    for (const auto &[menu, base] : menus) {
        ASSERT_GT(w.entryCount(menu), 0);
        for (int i = 0; i < w.entryCount(menu); ++i) {
            QAction *a = w.entry(menu, i);
            ASSERT_NE(a, nullptr);
            if (a->isSeparator())
                continue;
            EXPECT_FALSE(a->text().isEmpty()) << int(menu) << "/" << i;
            if (base >= 0) {
                const QString authored = GetLangText(static_cast<int16_t>(base + i));
                if (QKeySequence::mnemonic(authored).isEmpty()) {
                    // A text written without an access key shows with one.
                    EXPECT_FALSE(QKeySequence::mnemonic(a->text()).isEmpty()) << int(menu) << "/" << i;
                    EXPECT_EQ(QString(a->text()).remove(u'&'), authored) << int(menu) << "/" << i;
                } else {
                    EXPECT_EQ(a->text(), authored) << int(menu) << "/" << i;
                }
            }
        }
    }
    // The language texts replaced the design captions.
    EXPECT_EQ(w.entry(Menu::Opt, 4)->text(), QStringLiteral("Select &Language"));
    EXPECT_EQ(w.entry(Menu::Rpt, 3)->text(), QStringLiteral("T&ables"));
    EXPECT_EQ(w.entry(Menu::Lang, 6)->text(), QStringLiteral("D&utch"));
    EXPECT_EQ(w.mainMenu(3)->title(), QStringLiteral("&Card Configuration"));

    // Toolbar: pictures only, each command with its tooltip.
    for (int n = 1; n <= 23; ++n) {
        QAction *b = w.toolButton(n);
        ASSERT_NE(b, nullptr) << n;
        const bool separator = n == 4 || n == 6 || n == 9 || n == 12 || n == 14 || n == 17 || n == 19 || n == 22;
        EXPECT_EQ(b->isSeparator(), separator) << n;
        if (separator)
            continue;
        EXPECT_TRUE(b->text().isEmpty()) << n;
        EXPECT_FALSE(b->toolTip().isEmpty()) << n;
        EXPECT_FALSE(b->icon().isNull()) << n;
    }
    EXPECT_EQ(w.toolButton(1)->toolTip(), QStringLiteral("New File"));
    EXPECT_EQ(w.toolButton(23)->toolTip(), QStringLiteral("Customer Utility"));
}

TEST_F(MainWindow, EachStateLooksRightAndIsCaptionedInEnglish)
{
    for (uint8_t mode : {uint8_t(SUPER), uint8_t(ADMIN)}) {
        SCOPED_TRACE(mode == SUPER ? "SUPER" : "ADMIN");
        w.reset();
        start(mode);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Vardon Manager ( Vardon 12 )"));
        w->show();
        ASSERT_TRUE(test::WaitFor([&] { return w->isVisible(); }));
        expectAuthoredTexts(*w);
        EXPECT_NE(w->tbrMmc(), nullptr);
        EXPECT_NE(w->lblMode(), nullptr);
        EXPECT_EQ(w->tvTreeView()->parentWidget(), w->picForm());

        struct Step { int state; const char *panel1; };
        const Step steps[] = {{1, "None"}, {2, "Off-Line"}, {4, "On-Line"}, {3, "None"}};
        for (const Step &step : steps) {
            SCOPED_TRACE(step.state);
            if (step.state == 2)
                openFile();
            else if (step.state == 4)
                goOnLine();
            else if (step.state == 3)
                w->SetMainMode(ModeFileClosed);
            QCoreApplication::processEvents();

            EXPECT_EQ(w->statusPanel(1)->text(), QString::fromLatin1(step.panel1));
            for (int p = 1; p <= 6; ++p) {
                EXPECT_FALSE(w->statusPanel(p)->text().isEmpty()) << "panel " << p;
            }
            if (step.state == 2 || step.state == 4) {
                EXPECT_GT(w->tvTreeView()->topLevelItemCount(), 0);
                EXPECT_FALSE(w->lblMode()->text().isEmpty());
                EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("United Kingdom"));
                EXPECT_EQ(w->statusPanel(4)->text(), QStringLiteral("Vardon 12"));
            } else {
                EXPECT_EQ(w->tvTreeView()->topLevelItemCount(), 0);
                EXPECT_EQ(w->statusPanel(2)->text(), QStringLiteral("No file open"));
            }
            const QImage shot = w->grab().toImage();
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("mainwindow_%1_state%2")
                                                     .arg(mode == SUPER ? "super" : "admin")
                                                     .arg(step.state))));
        }
    }
}

// The expected setting of every entry, by state and user mode, with the
// user mode's choice folded in.  Cells: E enabled, D disabled, S shown,
// H hidden, and for the Report menu "SE"/"SD" (shown and enabled/disabled).
struct Expected {
    Menu menu;       // Menu::Main for a toolbar button (index = button)
    int index;
    bool toolbar;
    bool hiddenAtDesign;
    const char *cells[6];   // SUPER 1/3, 2, 4, ADMIN 1/3, 2, 4
};

const Expected kExpected[] = {
    {Menu::File, 0, false, false, {"E", "D", "D", "D", "D", "D"}},
    {Menu::File, 1, false, false, {"E", "D", "D", "E", "D", "D"}},
    {Menu::File, 2, false, false, {"D", "E", "D", "D", "E", "D"}},
    {Menu::File, 3, false, false, {"D", "E", "D", "D", "E", "D"}},
    {Menu::File, 5, false, false, {"D", "E", "D", "D", "E", "D"}},
    {Menu::Link, 0, false, false, {"S", "S", "H", "S", "S", "H"}},
    {Menu::Link, 1, false, false, {"H", "H", "S", "H", "H", "S"}},
    {Menu::Link, 2, false, false, {"D", "D", "E", "D", "D", "E"}},
    {Menu::Link, 3, false, false, {"D", "D", "E", "D", "D", "E"}},
    {Menu::Link, 5, false, false, {"E", "E", "D", "E", "E", "D"}},
    {Menu::Link, 7, false, false, {"E", "E", "D", "E", "E", "D"}},
    {Menu::Opt, 0, false, false, {"D", "E", "D", "D", "E", "D"}},
    {Menu::Opt, 1, false, false, {"E", "E", "E", "D", "D", "D"}},
    {Menu::Opt, 2, false, false, {"E", "E", "D", "D", "D", "D"}},
    {Menu::Opt, 3, false, false, {"E", "D", "D", "D", "D", "D"}},
    {Menu::Opt, 4, false, false, {"E", "D", "D", "E", "D", "D"}},
    {Menu::Help, 3, false, false, {"D", "E", "D", "D", "D", "D"}},
    {Menu::Main, 3, false, false, {"D", "E", "E", "D", "D", "D"}},
    {Menu::Main, 6, false, false, {"H", "H", "H", "SD", "SE", "SD"}},
    {Menu::Main, 1, true, false, {"E", "D", "D", "D", "D", "D"}},
    {Menu::Main, 2, true, false, {"E", "D", "D", "E", "D", "D"}},
    {Menu::Main, 3, true, false, {"D", "E", "D", "D", "E", "D"}},
    {Menu::Main, 5, true, false, {"D", "E", "E", "D", "E", "E"}},
    {Menu::Main, 7, true, false, {"E", "E", "D", "E", "E", "D"}},
    {Menu::Main, 8, true, false, {"D", "D", "E", "D", "D", "E"}},
    {Menu::Main, 10, true, false, {"D", "D", "E", "D", "D", "E"}},
    {Menu::Main, 11, true, false, {"D", "D", "E", "D", "D", "E"}},
    {Menu::Main, 13, true, false, {"D", "E", "E", "D", "D", "D"}},
    {Menu::Main, 15, true, false, {"E", "E", "D", "D", "D", "D"}},
    {Menu::Main, 16, true, false, {"E", "E", "D", "E", "E", "D"}},
    {Menu::Main, 22, true, false, {"H", "H", "H", "S", "S", "S"}},
    {Menu::Main, 23, true, false, {"H", "H", "H", "S", "S", "S"}},
};

// An action reports itself disabled while hidden; the enabled state it was
// given shows once it is made visible.
bool enabledState(QAction *a)
{
    if (a->isVisible())
        return a->isEnabled();
    a->setVisible(true);
    const bool enabled = a->isEnabled();
    a->setVisible(false);
    return enabled;
}

// Every entry and button the state table sets is as the table has it for
// state `s` and user mode `mode`.
void expectStateTable(mdiDravin &w, int s, uint8_t mode)
{
    const int column = (s == 2 ? 1 : s == 4 ? 2 : 0) + (mode == SUPER ? 0 : 3);
    for (const Expected &e : kExpected) {
        QAction *a = e.toolbar ? w.toolButton(e.index) : w.entry(e.menu, e.index);
        ASSERT_NE(a, nullptr);
        const QString cell = QString::fromLatin1(e.cells[column]);
        const std::string where = (e.toolbar ? "button " : "menu " + std::to_string(int(e.menu)) + " entry ")
            + std::to_string(e.index) + " " + a->text().toStdString();
        if (cell.contains(u'E') || cell.contains(u'D')) {
            EXPECT_EQ(enabledState(a), cell.contains(u'E')) << where;
        }
        EXPECT_EQ(a->isVisible(), !e.hiddenAtDesign && !cell.contains(u'H')) << where;
    }
}

// Entries the state machine never touches: enabled and shown as designed.
const std::pair<Menu, int> kUntouched[] = {
    {Menu::File, 7}, {Menu::Window, 0}, {Menu::Window, 2}, {Menu::Window, 7}, {Menu::Help, 0}, {Menu::Help, 1},
    {Menu::Main, 0}, {Menu::Main, 1}, {Menu::Main, 4}, {Menu::Main, 5}, {Menu::Lang, 0}, {Menu::Lang, 9},
};

TEST_F(MainWindow, EveryEntryFollowsTheStateTableInAllStatesAndModes)
{
    for (uint8_t mode : {uint8_t(SUPER), uint8_t(ADMIN)}) {
        w.reset();
        start(mode);
        prepareFile();
        st->ProgramDb = db::Database::open(st->DbFilePath);
        // Every state entered from every other, so nothing stale survives.
        for (int s : {1, 2, 4, 3, 2, 1, 4, 2, 3, 4, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 state %2").arg(mode == SUPER ? "SUPER" : "ADMIN").arg(s).toStdString());
            w->SetMainMode(s);
            expectStateTable(*w, s, mode);
            EXPECT_EQ(w->picForm()->isEnabled(), s == 2 || s == 4);
            EXPECT_EQ(st->OnLine, s == 4);
            for (const auto &[menu, index] : kUntouched) {
                EXPECT_TRUE(w->entry(menu, index)->isEnabled()) << int(menu) << "/" << index;
                EXPECT_TRUE(w->entry(menu, index)->isVisible()) << int(menu) << "/" << index;
            }
            for (int n : {18, 20, 21})
                EXPECT_TRUE(w->toolButton(n)->isEnabled()) << n;
            // Languages: three listed but disabled, Russian hidden.
            for (int l : {2, 3, 4})
                EXPECT_FALSE(w->entry(Menu::Lang, l)->isEnabled()) << l;
            EXPECT_FALSE(w->entry(Menu::Lang, 10)->isVisible());
            // The version history and the separator above the modem test
            // are shown in every state.
            EXPECT_TRUE(w->entry(Menu::Help, 2)->isVisible());
            EXPECT_TRUE(w->entry(Menu::Help, 2)->isEnabled());
            EXPECT_TRUE(w->entry(Menu::Link, 6)->isVisible());
        }
    }
}

// The state table holds after the state was entered, whatever the windows
// do meanwhile: sheets opened, activated, arranged and closed, and a wait
// that disables the main window and enables it again (Option > File Upload
// asking an exchange that is not there for its list).  A menu entry that
// heads a submenu (Select Language, Card Configuration, Report) keeps its
// state too.
TEST_F(MainWindow, EveryEntryFollowsTheStateTableAfterSheetsOpenActivateArrangeAndClose)
{
    hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
    for (uint8_t mode : {uint8_t(SUPER), uint8_t(ADMIN)}) {
        w.reset();
        start(mode);
        sheet::setSheetArea(w->mdiArea());
        w->show();
        QCoreApplication::processEvents();
        const auto expect = [&](int s, const char *after) {
            SCOPED_TRACE(QStringLiteral("%1 state %2 after %3")
                             .arg(mode == SUPER ? "SUPER" : "ADMIN")
                             .arg(s)
                             .arg(QLatin1String(after))
                             .toStdString());
            expectStateTable(*w, s, mode);
        };

        // No file: a wait, and File Upload on a LAN without an address
        // (its progress window shows and goes before the message).
        st->LinkKind = 2;
        st->IpAddress.clear();
        ShowDispMsg(QStringLiteral("Please wait"), QString());
        HideDispMsg();
        expect(1, "a wait");
        w->Opt_Menu_Click(1);
        expect(1, "File Upload");
        // The card map needs a file: without one nothing opens.
        w->Card_Menu_Click(0);
        EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());

        openFile();
        expect(2, "opening the file");
        for (int16_t program : {100, 301}) {
            const auto it = std::find_if(st->MmcList.begin(), st->MmcList.end(),
                                         [program](const MmcListEntry &e) { return e.mmc_no == program; });
            ASSERT_NE(it, st->MmcList.end()) << program;
            st->SelectedMmc = QString::number(it->index);
            OpenMmcSheet();
            QCoreApplication::processEvents();
            expect(2, "a sheet opened");
        }
        const auto subs = w->mdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), 2);
        w->mdiArea()->setActiveSubWindow(subs.first());
        QCoreApplication::processEvents();
        expect(2, "a sheet activated");
        for (int arrange : {2, 3, 4, 5}) {
            w->Window_Menu_Click(arrange);
            QCoreApplication::processEvents();
            expect(2, "the sheets arranged");
        }
        subs.first()->close();
        QCoreApplication::processEvents();
        expect(2, "a sheet closed");
        w->CloseAllChild();
        QCoreApplication::processEvents();
        expect(2, "the sheets closed");
        ShowDispMsg(QStringLiteral("Please wait"), QString());
        HideDispMsg();
        expect(2, "a wait");
    }
    sheet::setSheetArea(nullptr);
}

TEST_F(MainWindow, DidTranslationReportIsOffOnKind17InAdminFileState)
{
    start(ADMIN);
    for (int16_t kind : {17, 18, 38}) {
        st->SystemKind = kind;
        w->SetMainMode(ModeFileOpen);
        EXPECT_EQ(w->entry(Menu::Rpt2, 1)->isEnabled(), kind != 17) << kind;
    }
}

TEST_F(MainWindow, StatusBarAndDatabaseOfEachState)
{
    start(SUPER);
    EXPECT_EQ(w->statusPanel(1)->text(), QStringLiteral("None"));
    EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("None"));

    openFile();
    EXPECT_EQ(w->statusPanel(2)->text(), st->DbFilePath + QStringLiteral("  ( V3.75 )"));
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), st->DbFilePath);   // closed and opened again

    // State 1 leaves the program database, state 3 closes it.
    w->SetMainMode(ModeStart);
    EXPECT_TRUE(st->ProgramDb);
    w->SetMainMode(ModeFileClosed);
    EXPECT_FALSE(st->ProgramDb);

    // On line the label shows the exchange's version and the link.
    struct Link { uint8_t kind; const char *text; };
    const Link links[] = {
        {0, "Direct Cable : COM 3 - 9600.8.None.1  ( V3.05 )"},
        {1, "Modem : 0123456  ( V3.05 )"},
        {2, "LAN : 127.0.0.1  ( V3.05 )"},
    };
    for (const Link &l : links) {
        st->LinkKind = l.kind;
        st->ComPort = 3;
        st->BaudRate = 9600;
        st->RemoteTelNo = QStringLiteral("0123456");
        st->IpAddress = QStringLiteral("127.0.0.1");
        st->SystemVersion = 305;
        st->SourceVersion = 375;
        w->SetMainMode(ModeOnLine);
        EXPECT_EQ(w->statusPanel(2)->text(), QString::fromLatin1(l.text));
    }

    // A state outside 1-4 writes no panel.
    w->statusPanel(1)->setText(QStringLiteral("kept"));
    w->SetMainMode(7);
    EXPECT_EQ(w->statusPanel(1)->text(), QStringLiteral("kept"));
}

TEST(MainModeTexts, VersionLabelAndSystemLetter)
{
    struct Case { int kind; int version; const char *label; };
    const Case cases[] = {
        {38, 375, "  ( V3.75 )"}, {38, 305, "  ( V3.05 )"}, {38, 300, "  ( V3.00 )"}, {1, 210, "  ( B2.10 )"},
        {9, 100, "  ( B1.00 )"}, {14, 375, "  ( E3.75 )"}, {15, 375, "  ( H3.75 )"}, {4, 375, "  ( M3.75 )"},
        {13, 375, "  ( S3.75 )"}, {8, 375, "  ( L3.75 )"}, {12, 375, "  ( R3.75 )"}, {16, 375, "  ( F3.75 )"},
        {17, 375, "  ( V3.75 )"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VersionLabel(c.kind, c.version), QString::fromLatin1(c.label)) << c.kind << "/" << c.version;
    }
}

TEST_F(MainWindow, LeavingAStateClosesEverySheetFirst)
{
    start(SUPER);
    addChild(QStringLiteral("MMC 100"));
    addChild(QStringLiteral("MMC 101"));
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 2);
    prepareFile();
    w->SetMainMode(ModeFileOpen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(st->ChildCount, 0);

    // Close All, and every Option entry (opening the language submenu too).
    for (int index : {4, 1}) {
        addChild(QStringLiteral("MMC 102"));
        w->Opt_Menu_Click(index);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty()) << index;
    }
    addChild(QStringLiteral("MMC 103"));
    w->Window_Menu_Click(7);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());

    // With no child window, Close All only sets the count.
    st->ChildCount = 3;
    w->CloseAllChild();
    EXPECT_EQ(st->ChildCount, 0);
}

// File > Open of a file the version-up refuses (it claims 3.02 but its
// tables are of 3.75), and of one whose version fields are no version: the
// open ends with its message, the file is as it was, no file is open, and
// another can be opened.
TEST_F(MainWindow, AnOpenThatTheVersionCheckRefusesLeavesNoFileOpen)
{
    const struct {
        const char *major;
        const char *minor;
        bool passCodeAsked;
        int message;   // its text starts the message shown
    } cases[] = {{"3", "02", true, 32259}, {"abc", "de", false, 32258}};
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    for (uint8_t mode : {uint8_t(SUPER), uint8_t(ADMIN)}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(mode == SUPER ? "SUPER " : "ADMIN ") + c.major + "." + c.minor);
            w.reset();
            st->ProgramDb.reset();
            start(mode);
            prepareFile();
            const QString path = QDir(files.path()).filePath(QStringLiteral("claims.qzd"));
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(st->DbFilePath, path));
            {
                auto site = db::Database::open(path);
                ASSERT_TRUE(files::StampFileInfo(*site, 38, 1, QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
                site->execute(QStringLiteral("UPDATE file_info SET version_major = ?, version_minor = ? WHERE use = -1"),
                              {QLatin1String(c.major), QLatin1String(c.minor)});
            }
            const QByteArray before = test::FileBytes(path);
            EXPECT_EQ(openByMenu(path), c.passCodeAsked);
            ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
            const QString expected = c.message == 32258
                                         ? GetLangText(32258).arg(QLatin1String(c.major), QLatin1String(c.minor))
                                         : GetLangText(32259).arg(QStringLiteral("3.02"));
            EXPECT_TRUE(messages()[0].startsWith(expected)) << messages()[0].toStdString();
            EXPECT_EQ(test::FileBytes(path), before);
            EXPECT_FALSE(st->ProgramDb);
            EXPECT_EQ(w->tvTreeView()->topLevelItemCount(), 0);
            EXPECT_EQ(w->statusPanel(2)->text(), QStringLiteral("No file open"));
            EXPECT_TRUE(w->entry(Menu::File, 1)->isEnabled());
        }
    }
}

// A file of an older version is brought up to the current one when it is
// opened, and its tables are checked then, on the converted copy: a file
// whose table lacks a column is refused with that reason, after its pass
// code, and stays as it was; a sound one opens at the current version.
TEST_F(MainWindow, AnOlderFileHasItsTablesCheckedWhenItIsBroughtUp)
{
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    start(SUPER);
    for (const bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "sound" : "707 without its last column");
        st->ProgramDb.reset();
        const QString path = QDir(files.path()).filePath(sound ? QStringLiteral("sound.qzd") : QStringLiteral("lacks.qzd"));
        ASSERT_TRUE(QFile::copy(QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            auto site = db::Database::open(path);
            ASSERT_TRUE(files::StampFileInfo(*site, 38, 1, QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
            site->execute(QStringLiteral("UPDATE file_info SET version_minor = '07' WHERE use = -1"));
            if (!sound)
                test::RebuildTable(*site, QStringLiteral("707"), [](db::TableDef &t) { t.fields.removeLast(); });
        }
        const QByteArray before = test::FileBytes(path);
        EXPECT_TRUE(openByMenu(path));
        if (sound) {
            EXPECT_EQ(messages(), QStringList());
            ASSERT_TRUE(st->ProgramDb);
            EXPECT_EQ(files::ReadFileFacts(*st->ProgramDb).version, 375);
        } else {
            EXPECT_EQ(messages(), QStringList{GetLangText(32288) + QStringLiteral("\n707")});
            EXPECT_FALSE(st->ProgramDb);
            EXPECT_EQ(test::FileBytes(path), before);
            EXPECT_EQ(w->statusPanel(2)->text(), QStringLiteral("No file open"));
        }
    }
}

// The base station type comes from the file the pass-code window guards,
// field 56 of 8455's record of item 0 and station 0 read by its column's
// name, and is the tool's once the file is taken: a 3.07 file whose 8455
// holds another program's column before that field is refused by the
// version-up and leaves the type and the site's facts as they were; the
// same file without that column opens with its type.
TEST_F(MainWindow, TheBaseStationTypeIsTheTakenFilesReadByName)
{
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    start(SUPER);
    for (const bool otherColumn : {true, false}) {
        SCOPED_TRACE(otherColumn ? "another program's column early in 8455" : "8455 as 3.07 wrote it");
        st->ProgramDb.reset();
        const QString folderPath = QDir(files.path()).filePath(otherColumn ? QStringLiteral("other") : QStringLiteral("own"));
        ASSERT_TRUE(QDir().mkpath(folderPath));
        const QString path = test::MakeOlderSiteFile(folderPath, 307);
        ASSERT_FALSE(path.isEmpty());
        {
            auto site = db::Database::open(path);
            site->execute(QStringLiteral("UPDATE [8455] SET f55 = 9, f56 = 3 WHERE item_no = 0 AND yoz_no = 0"));
            if (otherColumn)
                test::RebuildTable(*site, QStringLiteral("8455"), [](db::TableDef &t) {
                    t.fields.insert(2, db::FieldDef{QStringLiteral("other_program"), db::FieldType::Byte, 0, {}, false});
                });
        }
        {
            // The window reads the type by the column's name.
            st->DbFilePath = path;
            files::PassCodeForm form;
            ASSERT_TRUE(form.loaded()) << form.refusal().toStdString();
            EXPECT_EQ(form.FileYozType, std::optional<uint8_t>(3));
        }
        st->YozType = 7;
        st->CountryCode = 9;
        st->SourceVersion = 375;
        st->SystemVersion = 375;
        const QByteArray before = test::FileBytes(path);
        EXPECT_TRUE(openByMenu(path));
        if (otherColumn) {
            EXPECT_EQ(messages(), QStringList{GetLangText(32288) + QStringLiteral("\n8455")});
            EXPECT_FALSE(st->ProgramDb);
            EXPECT_EQ(test::FileBytes(path), before);
            EXPECT_EQ(st->YozType, 7);
            EXPECT_EQ(st->CountryCode, 9);
            EXPECT_EQ(st->SourceVersion, 375);
            EXPECT_EQ(st->SystemVersion, 375);
        } else {
            EXPECT_EQ(messages(), QStringList());
            ASSERT_TRUE(st->ProgramDb);
            EXPECT_EQ(st->YozType, 3);
            EXPECT_EQ(st->CountryCode, 0);
        }
    }
}

// A file of the oldest form that an earlier release stamped with the
// current version without bringing its tables up goes through File > Open:
// as that form wrote its tables, it is brought up whole and opens at the
// current version with every table like the template; with a table of
// another width it is refused naming the table before its pass code is
// asked, and stays as it was.  Under both user modes (the open file is
// closed for the bring-up, or never opened before it).
TEST_F(MainWindow, AnOldestFormFileStampedCurrentIsBroughtUpWhenItIsOpened)
{
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    const QString templPath = QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb"));
    const int width300 = files::TablesBeforeTheSteps().value(QStringLiteral("300"));
    for (uint8_t mode : {uint8_t(SUPER), uint8_t(ADMIN)}) {
        for (const bool sound : {true, false}) {
            SCOPED_TRACE(std::string(mode == SUPER ? "SUPER " : "ADMIN ") + (sound ? "sound" : "300 narrower"));
            w.reset();
            st->ProgramDb.reset();
            start(mode);
            const QString path = test::MakeOlderSiteFile(files.path(), templPath, 210);
            ASSERT_FALSE(path.isEmpty());
            {
                auto site = db::Database::open(path);
                site->execute(QStringLiteral("UPDATE file_info SET version_major = '3', version_minor = '75'"));
                // The administrator's programs, so that the file opens for
                // that user too.
                site->execute(QStringLiteral("DELETE FROM [802]"));
                for (const char *mmc : {"100", "102", "301", "999"})
                    site->execute(QStringLiteral("INSERT INTO [802] (mmc_no, tenant1, tenant2) VALUES (?, 1, 0)"),
                                  {QLatin1String(mmc)});
                if (!sound)
                    test::RebuildTable(*site, QStringLiteral("300"), [&](db::TableDef &t) {
                        t.primaryKey.clear();
                        t.fields.resize(width300 - 1);
                    });
            }
            const QByteArray before = test::FileBytes(path);
            EXPECT_EQ(openByMenu(path), sound) << messages().join(u'|').toStdString();
            if (sound) {
                EXPECT_EQ(messages(), QStringList());
                ASSERT_TRUE(st->ProgramDb);
                EXPECT_EQ(st->DbVersion, 375);
                EXPECT_EQ(files::ReadFileFacts(*st->ProgramDb).version, 375);
                EXPECT_EQ(test::TableUnlikeTheTemplate(*st->ProgramDb), QString());
                EXPECT_GT(w->tvTreeView()->topLevelItemCount(), 0);
            } else {
                EXPECT_EQ(messages(), QStringList{GetLangText(32288) + QStringLiteral("\n300")});
                EXPECT_FALSE(st->ProgramDb);
                EXPECT_EQ(test::FileBytes(path), before);
            }
        }
    }
}

// The texts the shown data rows of a sheet show, trimmed, by grid row.
std::map<int, QStringList> ShownRows(const grid::SheetGrid &g)
{
    std::map<int, QStringList> out;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (!g.rowIsShown(r))
            continue;
        QStringList texts;
        for (int c = 0; c < g.cols(); ++c)
            texts << (g.colIsShown(c) ? g.textMatrix(r, c).trimmed() : QString());
        out.emplace(r, texts);
    }
    return out;
}

// Opens the sheet of a tree entry as the tree does: the window's sheet,
// without its widgets.
std::unique_ptr<sheet::SheetDoc> OpenTreeSheet(const MmcListEntry &e)
{
    auto doc = std::make_unique<sheet::SheetDoc>();
    state().SelectedMmc = QString::number(e.index);
    doc->Form_Initialize();
    state().SelectedMmc.clear();
    return doc;
}

sheet::EditContext &EditContextOf(sheet::SheetDoc &doc)
{
    doc.editContext.env = &doc.env;
    doc.editContext.mmc = doc.program();
    doc.editContext.window = nullptr;
    return doc.editContext;
}

// One edit the sheet took: the cell and the text it shows then.
struct TakenEdit {
    int row = -1;
    int col = -1;
    QString text;
};

// Types into the sheet, as Paste writes a cell, until one edit is taken
// without a word and changes its cell to a text that is not blank: from the
// first shown rows down, into each cell that takes an edit, an entry of its
// list, else a text another row of its column shows.  None when no cell of
// the first rows takes one.
std::optional<TakenEdit> EditOneCell(sheet::SheetDoc &doc, dialogs::ScriptedDialogs &dialogs)
{
    grid::SheetGrid &g = doc.grdForm;
    sheet::EditContext &ctx = EditContextOf(doc);
    const QString none = sheet::edit::NoneText().trimmed();
    int tries = 0;
    for (int r = g.fixedRows(); r < g.rows() && tries < 40; ++r) {
        if (!g.rowIsShown(r))
            continue;
        for (int c = g.fixedCols(); c < g.cols() && tries < 40; ++c) {
            if (!g.colIsShown(c))
                continue;
            g.select(r, c);
            sheet::cell::FormCellEnter(ctx);
            if (g.editable() == grid::Editable::None)
                continue;
            const QString own = g.textMatrix(r, c).trimmed();
            QStringList texts;
            sheet::cell::FormBeforeEdit(ctx, r, c);
            for (const QString &e : grid::SheetGrid::parseComboList(g.comboList()).entries)
                if (const QString t = e.trimmed(); !t.isEmpty() && t != none && t != own && !texts.contains(e))
                    texts << e;
            for (int other = g.fixedRows(); other < g.rows() && texts.size() < 4; ++other)
                if (const QString t = g.textMatrix(other, c).trimmed();
                    other != r && g.rowIsShown(other) && !t.isEmpty() && t != own && !texts.contains(t))
                    texts << t;
            for (const QString &t : texts.mid(0, 4)) {
                ++tries;
                dialogs.messages.clear();
                const auto result = sheet::cell::FormApplyText(ctx, r, c, t);
                const QString now = g.textMatrix(r, c).trimmed();
                if (result == sheet::CellTextResult::Accepted && dialogs.messages.isEmpty() && now != own &&
                    !now.isEmpty())
                    return TakenEdit{r, c, now};
            }
        }
    }
    return std::nullopt;
}

// Sheets whose save changes what they show by design, each group with
// why: on them the save must store or say why, and nothing is compared.
struct ChangedBySave {
    std::vector<int16_t> mmcs;
    const char *why;
};

const ChangedBySave kChangedBySave[] = {
    {{101, 201, 801}, "a stored pass code reopens as its mask"},
    {{740, 811, 840, 845, 847, 8471, 849, 997}, "a command: every load shows its first choice"},
    {{505}, "an empty table shows the clock in two digits, a stored number as its value"},
    {{115, 1151, 8411}, "a blank number is stored as 0"},
    {{303, 512, 515, 702, 703, 707, 709, 7091, 7092, 710, 714, 728, 730, 732, 759, 765, 820, 8201, 8202, 833},
     "a list that closes up: a row left without its name is not stored, and the rows below the list's end reopen "
     "showing an empty entry's values"},
};

bool ChangedBySaveByDesign(int16_t mmc)
{
    return std::any_of(std::begin(kChangedBySave), std::end(kChangedBySave), [mmc](const ChangedBySave &c) {
        return std::find(c.mmcs.begin(), c.mmcs.end(), mmc) != c.mmcs.end();
    });
}

// Every older form of a site file (each older version the fixtures give,
// with file_info of 9, 10, 11 and 12 columns) goes through File > Open with
// its tables checked: it is brought up to the current version (one older
// than 3.00 runs no step: it is given the tables and columns of the current
// form and stamped) and opens again as it is then.  Every sheet of the tree
// builds on it and takes an edit, and its save either stores or says why: a
// sheet stored opens again showing what it showed before the save, the edit
// included (kChangedBySave aside).
class OlderSiteForms : public MainWindow, public ::testing::WithParamInterface<int> {};

TEST_P(OlderSiteForms, OpenAtTheCurrentVersionAndEverySheetKeepsAnEdit)
{
    const int version = GetParam();
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    start(SUPER);
    const QString path =
        test::MakeOlderSiteFile(files.path(), QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), version);
    ASSERT_FALSE(path.isEmpty());
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "opened again" : "opened first");
        const QByteArray before = test::FileBytes(path);
        EXPECT_TRUE(openByMenu(path));
        ASSERT_EQ(messages(), QStringList());
        ASSERT_TRUE(st->ProgramDb);
        EXPECT_EQ(st->DbVersion, 375);
        EXPECT_EQ(files::ReadFileFacts(*st->ProgramDb).version, 375);
        if (again) {
            EXPECT_EQ(test::FileBytes(path), before);
        } else {
            w->entry(Menu::File, 2)->trigger();   // Close: Open is offered again
            ASSERT_FALSE(st->ProgramDb);
        }
    }

    // The lists and questions the rules offer are closed, as a user who
    // picks nothing closes them.
    sheet::ScopedEditHooks editHooks;
    editHooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    editHooks->duplicates = [](sheet::DuplicateList &, const sheet::PortMap &, QWidget *) {
        return sheet::DuplicateChoice::Cancel;
    };
    ASSERT_GT(st->MmcList.size(), 100u);
    QStringList edited;
    for (const MmcListEntry &e : QVector<MmcListEntry>(st->MmcList)) {
        SCOPED_TRACE(e.mmc_no);
        {
            grid::SheetGrid grdForm, grdToll;
            sheet::SheetEnv env;
            env.grdForm = &grdForm;
            env.grdToll = &grdToll;
            sheet::SheetSelection sel{e.mmc_no, 0, 0};
            programs::BuildSheet(env, sel);
            EXPECT_GT(grdForm.cols(), 0);
        }
        auto doc = OpenTreeSheet(e);
        if (!doc->built() || !doc->buttonEnabled(sheet::FnSave) || !doc->grdForm.visible())
            continue;
        doc->makeCurrent();
        const std::optional<TakenEdit> edit = EditOneCell(*doc, *script);
        const std::map<int, QStringList> shown = ShownRows(doc->grdForm);
        script->messages.clear();
        if (!doc->Save()) {
            EXPECT_FALSE(messages().isEmpty());
            continue;
        }
        doc.reset();
        if (ChangedBySaveByDesign(e.mmc_no))
            continue;
        script->messages.clear();
        const auto reopened = OpenTreeSheet(e);
        const std::map<int, QStringList> now = ShownRows(reopened->grdForm);
        if (edit) {
            edited << QString::number(e.mmc_no);
            EXPECT_EQ(now.count(edit->row) ? now.at(edit->row).value(edit->col) : QString(), edit->text)
                << "row " << edit->row << " col " << edit->col;
        }
        for (const auto &[row, texts] : shown)
            EXPECT_EQ(now.count(row) ? now.at(row) : QStringList(), texts)
                << "row " << row << (edit ? QStringLiteral(" (edited: row %1 col %2 \"%3\")")
                                                .arg(edit->row)
                                                .arg(edit->col)
                                                .arg(edit->text)
                                                .toStdString()
                                          : std::string(" (unedited)"));
    }
    std::printf("[ edited   ] %d sheets: %s\n", int(edited.size()), qPrintable(edited.join(u' ')));
    EXPECT_FALSE(edited.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderSiteForms, ::testing::ValuesIn(test::kOlderVersions));

// The tables of a site file with the rows of each, every row as its values
// read under its columns' names.
struct TablesByName {
    QMap<QString, QStringList> columns;   // by table (lower case)
    QMap<QString, QStringList> rows;      // sorted
};

QStringList RowsOf(db::Database &file, const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::Database::quoteName(c);
    QStringList rows;
    db::RowReader r(file, QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(u','), db::Database::quoteName(table)));
    while (r.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << (r.value(i).isNull() ? QStringLiteral("\\N") : r.value(i).toString());
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

TablesByName ReadTablesByName(const QString &path)
{
    TablesByName out;
    auto file = db::Database::open(path);
    QStringList tables;
    {
        db::RowReader r(*file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (r.next())
            tables << r.toString(0);
    }
    for (const QString &table : tables) {
        QStringList columns;
        db::RowReader r(*file, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
        while (r.next())
            columns << r.toString(0);
        out.columns.insert(table.toLower(), columns);
        out.rows.insert(table.toLower(), RowsOf(*file, table, columns));
    }
    return out;
}

// What is left beside the file at `path`: the names in its folder that
// begin with its name, but for its own.
QStringList LeftBeside(const QString &path)
{
    const QFileInfo info(path);
    QStringList names = info.dir().entryList({info.fileName() + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(info.fileName());
    return names;
}

// Puts the file in WAL mode, as another program that used it so leaves it
// when it closes cleanly: the file alone, its header saying WAL mode.
void LeaveInWalMode(const QString &path)
{
    auto file = db::Database::open(path);
    ASSERT_EQ(file->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    file->close();
    file.reset();
    ASSERT_EQ(LeftBeside(path), QStringList());
    ASSERT_EQ(test::FileBytes(path).mid(18, 2), QByteArray("\x02\x02", 2));
}

// Site files as each release writes them, made from the tables of their
// version's own form (never a copy of this build's template), go through
// File > Open and the pass-code window's own OK: each opens at the current
// version, and every table the version-up neither reads nor changes keeps
// every row, each value under its column's name (a current file: every
// table).  The same file in WAL mode, as another program leaves it when it
// closes cleanly, is taken the same, and once the tool has closed it
// nothing is left beside it.
class OwnFormFiles : public MainWindow, public ::testing::WithParamInterface<test::ReleaseForm> {};

TEST_P(OwnFormFiles, OpenThroughThePassCodeWindowsOkWithEveryRowKept)
{
    const int version = GetParam().version;
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    start(SUPER);
    // The tables the version-up reads, rebuilds, makes or widens: their
    // rows are the steps' to change.
    QSet<QString> changedByTheSteps{QStringLiteral("file_info")};
    if (version < files::kCurrentSchemaVersion) {
        for (const QString &table : files::versionup::FormsOfVersion(int16_t(version)).keys())
            changedByTheSteps.insert(table.toLower());
        for (const db::TextTable &t : db::parseDbtFile(
                 test::sourceDir() + QStringLiteral("/tests/files/fixtures/schema_v%1.dbt").arg(version)))
            changedByTheSteps.insert(t.def.name.toLower());
        if (version < 300)
            for (const QString &table : files::TablesBeforeTheSteps().keys())
                changedByTheSteps.insert(table.toLower());
    }
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "in WAL mode" : "in rollback mode");
        const QString folder = QDir(files.path()).filePath(wal ? QStringLiteral("wal") : QStringLiteral("plain"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = version == 210 ? test::MakeOldestSiteFile(folder, QString())
                             : version == files::kCurrentSchemaVersion
                                 ? test::MakeCurrentSiteFile(folder)
                                 : test::MakeOlderSiteFile(folder, version, GetParam().rows);
        ASSERT_FALSE(path.isEmpty());
        const TablesByName before = ReadTablesByName(path);
        if (wal)
            LeaveInWalMode(path);
        EXPECT_TRUE(openByMenu(path));
        ASSERT_EQ(messages(), QStringList());
        ASSERT_TRUE(st->ProgramDb);
        EXPECT_EQ(st->DbVersion, 375);
        EXPECT_EQ(files::ReadFileFacts(*st->ProgramDb).version, 375);
        int compared = 0;
        for (auto it = before.rows.cbegin(); it != before.rows.cend(); ++it) {
            if (changedByTheSteps.contains(it.key()))
                continue;
            ++compared;
            EXPECT_EQ(RowsOf(*st->ProgramDb, it.key(), before.columns.value(it.key())), *it) << "table " << it.key().toStdString();
        }
        EXPECT_GT(compared, 100);
        w->entry(Menu::File, 2)->trigger();   // Close
        ASSERT_FALSE(st->ProgramDb);
        EXPECT_EQ(LeftBeside(path), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, OwnFormFiles, ::testing::ValuesIn(test::EveryReleaseForm()), test::ReleaseFormName);

// A file in WAL mode that the open refuses (a table without its last
// column) is refused naming the table, through File > Open and the
// pass-code window's own OK, the file byte for byte as it was and nothing
// left beside it, at the current version (refused before its pass code)
// and an older one (refused when the version-up checks it).
TEST_F(MainWindow, AFileInWalModeTheOpenRefusesIsLeftAsItWasWithNothingBeside)
{
    files::ScopedFileWindowHooks windows(passCodeWindowOnly());
    start(SUPER);
    for (const int version : {int(files::kCurrentSchemaVersion), 305}) {
        SCOPED_TRACE(version);
        const QString folder = QDir(files.path()).filePath(QString::number(version));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = version == files::kCurrentSchemaVersion ? test::MakeCurrentSiteFile(folder)
                                                                     : test::MakeOlderSiteFile(folder, version);
        ASSERT_FALSE(path.isEmpty());
        {
            auto site = db::Database::open(path);
            test::RebuildTable(*site, QStringLiteral("707"), [](db::TableDef &t) { t.fields.removeLast(); });
        }
        LeaveInWalMode(path);
        const QByteArray before = test::FileBytes(path);
        openByMenu(path);
        ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
        EXPECT_TRUE(messages()[0].endsWith(QStringLiteral("\n707"))) << messages()[0].toStdString();
        EXPECT_FALSE(st->ProgramDb);
        EXPECT_EQ(test::FileBytes(path), before);
        EXPECT_EQ(LeftBeside(path), QStringList());
    }
}


TEST_F(MainWindow, ArrangeIconsLinesUpTheMinimisedAndTheTilingRestoresFirst)
{
    start(SUPER);
    w->show();
    QMdiSubWindow *a = addChild(QStringLiteral("A"));
    QMdiSubWindow *b = addChild(QStringLiteral("B"));
    QMdiSubWindow *c = addChild(QStringLiteral("C"));
    a->showMinimized();
    b->showMinimized();
    a->move(30, 40);
    const QRect normal = c->geometry();
    w->Window_Menu_Click(5);   // arrange icons: the minimised ones only
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
    EXPECT_FALSE(c->isMinimized());
    EXPECT_EQ(c->geometry(), normal);
    const int bottom = w->mdiArea()->viewport()->height();
    EXPECT_EQ(a->geometry().bottom() + 1, bottom);
    EXPECT_EQ(b->geometry().bottom() + 1, bottom);
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    EXPECT_EQ(std::min(a->x(), b->x()), 0);

    w->Window_Menu_Click(4);   // tile vertically: side by side
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(b->isMinimized());
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    EXPECT_NE(a->geometry().left(), b->geometry().left());
    w->Window_Menu_Click(3);   // tile horizontally: one above the other
    EXPECT_EQ(a->geometry().left(), b->geometry().left());
    EXPECT_NE(a->geometry().top(), b->geometry().top());
}

// Ten sheets in a main window of a usual desktop size, through the Window
// menu: after either tiling a data row of every sheet's grid is in sight,
// inside its window and under no other window, and after Tile Horizontally
// every window is wide enough for its whole title.
TEST_F(MainWindow, TilingTenSheetsLeavesEveryGridInSight)
{
    start(SUPER);
    hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
    sheet::setSheetArea(w->mdiArea());
    openFile();
    QStringList ports;
    for (int port = 0; port < 40; ++port)
        ports << QStringLiteral("%1|59|%2|\\N").arg(port).arg(2000 + port);
    test::AddRows(*st->ProgramDb, QStringLiteral("724"), ports.join(u'\n'));
    w->setWindowState(Qt::WindowNoState);
    w->resize(1600, 1200);
    w->show();
    QCoreApplication::processEvents();
    QList<sheet::frmChild *> sheets;
    for (int16_t program : {100, 101, 102, 103, 104, 105, 110, 112, 115, 201}) {
        const auto it = std::find_if(st->MmcList.begin(), st->MmcList.end(),
                                     [program](const MmcListEntry &e) { return e.mmc_no == program; });
        ASSERT_NE(it, st->MmcList.end()) << program;
        st->SelectedMmc = QString::number(it->index);
        OpenMmcSheet();
    }
    QCoreApplication::processEvents();
    sheets = w->mdiArea()->findChildren<sheet::frmChild *>();
    ASSERT_EQ(sheets.size(), 10);
    QWidget *room = w->mdiArea()->viewport();

    // The first data row's first shown cell, where the area shows it.
    auto firstRow = [room](sheet::frmChild *sheet) {
        grid::GridView *view = sheet->grdForm;
        const grid::SheetGrid &g = *view->grid();
        QRect cell;
        for (int c = g.fixedCols(); c < g.cols() && cell.isEmpty(); ++c)
            cell = view->cellRect(g.fixedRows(), c);
        if (cell.isEmpty())
            return QRect();
        return QRect(view->viewport()->mapTo(room, cell.topLeft()), cell.size());
    };
    for (int kind : {4, 3}) {   // tile vertically, tile horizontally
        SCOPED_TRACE(kind);
        w->Window_Menu_Click(kind);
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow *> stack = w->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        for (sheet::frmChild *sheet : sheets) {
            auto *sub = qobject_cast<QMdiSubWindow *>(sheet->parentWidget());
            ASSERT_NE(sub, nullptr);
            const std::string title = sub->windowTitle().toStdString();
            EXPECT_TRUE(room->rect().contains(sub->geometry())) << title;
            const QRect row = firstRow(sheet);
            ASSERT_FALSE(row.isEmpty()) << title;
            EXPECT_TRUE(sub->geometry().contains(row)) << title;
            for (qsizetype above = stack.indexOf(sub) + 1; above < stack.size(); ++above) {
                EXPECT_FALSE(stack[above]->geometry().intersects(row))
                    << title << " under " << stack[above]->windowTitle().toStdString();
            }
            if (kind == 3) {
                EXPECT_GE(sub->width(), widgets::TitleWidth(*sub, sub->windowTitle())) << title;
            }
        }
    }
    w->CloseAllChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet::setSheetArea(nullptr);
}

TEST_F(MainWindow, TileAndCascadeRestoreMaximisedSheetsAndTheListShowsTitlesAsTheyAre)
{
    start(SUPER);
    w->show();
    for (int kind : {2, 3, 4}) {   // cascade, tile horizontally, tile vertically
        SCOPED_TRACE(kind);
        QMdiSubWindow *a = addChild(QStringLiteral("724 Port & Device Map"));
        QMdiSubWindow *b = addChild(QStringLiteral("B"));
        b->showMaximized();
        ASSERT_TRUE(b->isMaximized());
        w->Window_Menu_Click(kind);
        EXPECT_FALSE(a->isMaximized());
        EXPECT_FALSE(b->isMaximized());
        EXPECT_NE(a->geometry(), b->geometry());

        w->mdiArea()->setActiveSubWindow(a);
        emit w->mainMenu(4)->aboutToShow();
        QStringList entries, ticked;
        for (QAction *act : w->mainMenu(4)->actions()) {
            if (act->text().startsWith(u'&') && act->isCheckable()) {
                entries << act->text();
                if (act->isChecked())
                    ticked << act->text();
            }
        }
        EXPECT_TRUE(entries.contains(QStringLiteral("&1 724 Port && Device Map"))) << entries.join(u',').toStdString();
        EXPECT_EQ(ticked, QStringList{QStringLiteral("&1 724 Port && Device Map")});
        w->CloseAllChild();
    }
}

// Window > Cascade with the first sheet opened active, among sheets opened
// from the tree: every window's title bar shows, under no window in front of
// it, and the active sheet is in front and stays active.
TEST_F(MainWindow, CascadeLeavesEveryTitleInSightAndTheActiveSheetInFront)
{
    start(SUPER);
    hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
    sheet::setSheetArea(w->mdiArea());
    openFile();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1200, 900);
    w->show();
    QCoreApplication::processEvents();
    for (int16_t program : {104, 105, 100, 103})
        ASSERT_NE(openSheet(program), nullptr) << program;
    for (const int16_t first : {104, 100}) {   // the first opened, then one in the middle
        SCOPED_TRACE(first);
        QMdiSubWindow *active = nullptr;
        for (QMdiSubWindow *sub : w->mdiArea()->subWindowList())
            if (qobject_cast<sheet::frmChild *>(sub->widget())->doc().program() == first)
                active = sub;
        ASSERT_NE(active, nullptr);
        w->mdiArea()->setActiveSubWindow(active);
        w->entry(Menu::Window, 2)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->mdiArea()->activeSubWindow(), active);
        const QList<QMdiSubWindow *> stack = w->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(stack.size(), 4);
        EXPECT_EQ(stack.last(), active);
        for (qsizetype i = 0; i < stack.size(); ++i) {
            QMdiSubWindow *sub = stack[i];
            const QRect titleBar(sub->geometry().topLeft(), QSize(sub->width(), sub->contentsRect().top()));
            ASSERT_GT(titleBar.height(), 0);
            EXPECT_TRUE(w->mdiArea()->viewport()->rect().contains(titleBar)) << sub->windowTitle().toStdString();
            for (qsizetype above = i + 1; above < stack.size(); ++above)
                EXPECT_FALSE(stack[above]->geometry().intersects(titleBar))
                    << sub->windowTitle().toStdString() << " under " << stack[above]->windowTitle().toStdString();
        }
    }
    w->CloseAllChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet::setSheetArea(nullptr);
}

// The rows of a table of the open file, fields joined by "|", Null as \N.
QStringList tableRows(const QString &table, const QString &order)
{
    QStringList out;
    auto rs = state().ProgramDb->openRecordset(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(db::Database::quoteName(table), order));
    for (; !rs->eof(); rs->moveNext()) {
        QStringList f;
        for (int i = 0; i < rs->fieldCount(); ++i)
            f << (rs->value(i).isNull() ? QStringLiteral("\\N") : rs->value(i).toString());
        out << f.join(u'|');
    }
    return out;
}

// The texts of column `col` of a sheet's data rows.
QStringList columnTexts(sheet::frmChild *sheet, int col)
{
    const grid::SheetGrid &g = *sheet->grdForm->grid();
    QStringList out;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out << g.textMatrix(r, col);
    return out;
}

// Types `text` into the cell (row, col) of a sheet's grid as the user does
// and ends the edit with Enter (a blank: clears the cell).
void typeAt(sheet::frmChild *sheet, int row, int col, const QString &text)
{
    grid::GridView *view = sheet->grdForm;
    view->grid()->select(row, col);
    QTest::keyClick(view, text.at(0).toLatin1());
    QWidget *editor = view->editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    if (text.trimmed().isEmpty())
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->clear();
    QTest::keyClick(editor, Qt::Key_Return);
}

// The pass-code sheets of the stations (101), the tenants (201) and the
// system (801), opened from the tree of a file whose ports 0-3 belong to
// tenant 1.
struct PassCodeSheet {
    int16_t mmc;
    const char *stored;      // the table's rows before
    int col;                 // the pass code column
    const char *order;       // how the table's rows are listed
    const char *valueName;   // OPTION's value of the default code
    const char *builtIn;     // the default code without that setting
    const char *typedSaved;  // the table once 1111 is typed into the first row and saved
};
void PrintTo(const PassCodeSheet &c, std::ostream *os) { *os << c.mmc; }

const PassCodeSheet kPassCodeSheets[] = {
    {101, "2|4321", 2, "port_no", "STATION_PASS_CODE_DEFAULT", "6817", "0|1111,1|6817,2|4321,3|6817"},
    {201, "", 0, "tenant_no", "TENANT_PASS_CODE_DEFAULT", "6817", "0|1111"},
    {801, "", 0, "rowid", "SYSTEM_PASS_CODE_DEFAULT", "6283", "1111"},
};

class PassCodeSheets : public MainWindow {
protected:
    sheet::frmChild *openWith(const PassCodeSheet &c)
    {
        start(SUPER);
        hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
        sheet::setSheetArea(w->mdiArea());
        openFile();
        test::AddRows(*st->ProgramDb, QStringLiteral("724"),
                      QStringLiteral("0|59|2000|\\N\n1|59|2001|\\N\n2|59|2002|\\N\n3|59|2003|\\N"));
        const QString table = QString::number(c.mmc);
        st->ProgramDb->execute(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteName(table)));
        if (*c.stored)
            test::AddRows(*st->ProgramDb, table, QString::fromLatin1(c.stored));
        w->show();
        QCoreApplication::processEvents();
        return openSheet(c.mmc);
    }

    // Save, as the sheet's Save button does.
    void save(sheet::frmChild *sheet)
    {
        script->messages.clear();
        sheet->button(sheet::FnSave)->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(sheet->doc().modified()) << messages().join(u'\n').toStdString();
    }

    QStringList stored(const PassCodeSheet &c)
    {
        return tableRows(QString::number(c.mmc), QString::fromLatin1(c.order));
    }

    void TearDown() override
    {
        for (sheet::frmChild *sheet : sheet::SheetWindows())
            sheet->closeWithoutQuestion();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sheet::setSheetArea(nullptr);
    }
};

class PassCodeSheet1 : public PassCodeSheets, public ::testing::WithParamInterface<PassCodeSheet> {};

// A code typed into the first row and saved: the sheet shows what the file
// then holds, the mask in every row (a blank row stored the default code),
// as it does once reopened.
TEST_P(PassCodeSheet1, ASavedSheetShowsTheMaskInEveryRowAsReopened)
{
    const PassCodeSheet &c = GetParam();
    sheet::frmChild *sheet = openWith(c);
    ASSERT_NE(sheet, nullptr);
    const int first = sheet->grdForm->grid()->fixedRows();
    typeAt(sheet, first, c.col, QStringLiteral("1111"));
    ASSERT_EQ(sheet->grdForm->grid()->textMatrix(first, c.col), QStringLiteral("1111"));
    save(sheet);
    const QStringList shown = columnTexts(sheet, c.col);
    EXPECT_EQ(shown, QStringList(shown.size(), QStringLiteral("****")));
    EXPECT_EQ(stored(c), QString::fromLatin1(c.typedSaved).split(u','));
    sheet->closeWithoutQuestion();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet = openSheet(c.mmc);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(columnTexts(sheet, c.col), shown);
}

// The mask typed into the empty cell of a system without a code says the
// code is not changed: the save writes nothing for it, and the sheet reopens
// with the cell empty.  (The station codes' cells take no "*" key.)
TEST_F(PassCodeSheets, TheMaskTypedIntoAnEmptyCellWritesNothing)
{
    const PassCodeSheet &c = kPassCodeSheets[2];
    ASSERT_EQ(c.mmc, 801);
    sheet::frmChild *sheet = openWith(c);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->grdForm->grid()->textMatrix(1, 0), QString());
    typeAt(sheet, 1, 0, QStringLiteral("****"));
    save(sheet);
    EXPECT_EQ(stored(c), QStringList());
    sheet->closeWithoutQuestion();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet = openSheet(c.mmc);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->grdForm->grid()->textMatrix(1, 0), QString());
}

INSTANTIATE_TEST_SUITE_P(Each, PassCodeSheet1, ::testing::ValuesIn(kPassCodeSheets),
                         [](const ::testing::TestParamInfo<PassCodeSheet> &info) {
                             return std::to_string(info.param.mmc);
                         });

// A default-code setting that is no pass code (the mask, blanks around two
// characters, too short, too long, blanks only): a blank cell stores the
// built-in default, which the sheet then shows masked.
class PassCodeDefaultSetting : public PassCodeSheets,
                               public ::testing::WithParamInterface<std::tuple<PassCodeSheet, const char *>> {};

TEST_P(PassCodeDefaultSetting, ThatIsNoCodeLeavesTheBuiltInOne)
{
    const auto &[c, setting] = GetParam();
    set::set(QStringLiteral("OPTION"), QString::fromLatin1(c.valueName), QString::fromLatin1(setting));
    sheet::frmChild *sheet = openWith(c);
    ASSERT_NE(sheet, nullptr);
    const grid::SheetGrid &g = *sheet->grdForm->grid();
    const int row = g.fixedRows();
    if (!g.textMatrix(row, c.col).isEmpty())
        typeAt(sheet, row, c.col, QStringLiteral(" "));
    ASSERT_EQ(g.textMatrix(row, c.col).trimmed(), QString());
    save(sheet);
    const QStringList rows = stored(c);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().section(u'|', -1), QString::fromLatin1(c.builtIn));
    EXPECT_EQ(g.textMatrix(row, c.col), QStringLiteral("****"));
}

std::string settingCaseName(const ::testing::TestParamInfo<std::tuple<PassCodeSheet, const char *>> &info)
{
    static const char *const names[] = {"Mask", "BlanksAroundTwo", "Three", "Five", "Blanks"};
    return std::to_string(std::get<0>(info.param).mmc) + names[info.index % 5];
}

INSTANTIATE_TEST_SUITE_P(Each, PassCodeDefaultSetting,
                         ::testing::Combine(::testing::ValuesIn(kPassCodeSheets),
                                            ::testing::Values("****", " ab ", "123", "12345", "    ")),
                         settingCaseName);

TEST_F(MainWindow, TreeInTheWindowOpensTheClickedProgram)
{
    start(SUPER);
    QStringList opened;
    hooks->OpenMmcSheet = [&] {
        opened << st->SelectedMmc;
        st->SelectedMmc.clear();
    };
    st->TreeByGroup = false;
    openFile();
    QTreeWidget *tree = w->tvTreeView();
    EXPECT_EQ(w->lblMode()->text(), QStringLiteral("Numerical Mode"));
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem *range = tree->topLevelItem(0);
    EXPECT_EQ(range->text(0), QStringLiteral("100..."));
    EXPECT_EQ(range->data(0, Qt::UserRole).toString(), QStringLiteral("MMC100"));
    QTreeWidgetItem *first = range->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text(0).startsWith(QStringLiteral("100")));

    // Click a program, then Enter on the range node: the program opens.
    w->tvTreeView_NodeClick(first);
    w->tvTreeView_NodeClick(range);
    w->tvTreeView_KeyDown(13);
    EXPECT_EQ(opened, QStringList{QStringLiteral("0")});
    w->tvTreeView_KeyDown(13);   // nothing chosen any more
    EXPECT_EQ(opened.size(), 1);

    // Switch the layout with the toolbar: by group, stored for the next start.
    w->tbrMmc_ButtonClick(5);
    EXPECT_TRUE(st->TreeByGroup);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Station"));
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("MENUDISPLAY")).value_or(QString()), QStringLiteral("1"));

    // The close image hides the pane; the layout button brings it back as it was.
    w->imgCancel_Click();
    EXPECT_TRUE(w->picForm()->isHidden());
    w->tbrMmc_ButtonClick(5);
    EXPECT_FALSE(w->picForm()->isHidden());
    EXPECT_TRUE(st->TreeByGroup);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Station"));

    // The card menu opens the card map's entry.
    w->Card_Menu_Click(0);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(st->MmcList[opened.last().toInt()].mmc_no, 999);
    st->MmcList.clear();
    w->Card_Menu_Click(0);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(MainWindow, EnterInTheTreeGivesTheOpenedSheetTheFocusAndACurrentCell)
{
    start(SUPER);
    hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
    sheet::setSheetArea(w->mdiArea());
    st->TreeByGroup = false;
    openFile();
    QStringList ports;
    for (int port = 0; port < 12; ++port)
        ports << QStringLiteral("%1|59|%2|\\N").arg(port).arg(2000 + port);
    test::AddRows(*st->ProgramDb, QStringLiteral("724"), ports.join(u'\n'));
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();

    QTreeWidget *tree = w->tvTreeView();
    // The pane opened wide enough for the names (within its widest).
    const QFontMetrics fm(tree->font());
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int depth = (*it)->parent() ? 2 : 1;
        const int need = fm.horizontalAdvance((*it)->text(0)) + depth * tree->indentation();
        EXPECT_TRUE(need <= tree->viewport()->width() || w->paneWidthTwips() == kPaneMaxTwips)
            << (*it)->text(0).toStdString() << " " << need << " > " << tree->viewport()->width();
    }
    QTreeWidgetItem *program = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !program; ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount() && !program; ++j)
            if (tree->topLevelItem(i)->child(j)->text(0).startsWith(QStringLiteral("100")))
                program = tree->topLevelItem(i)->child(j);
    ASSERT_NE(program, nullptr);
    tree->setFocus();
    tree->setCurrentItem(program);
    ASSERT_EQ(w->focusWidget(), tree);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(tree, &enter);

    const QList<sheet::frmChild *> sheets = w->mdiArea()->findChildren<sheet::frmChild *>();
    ASSERT_EQ(sheets.size(), 1);
    sheet::frmChild *opened = sheets.first();
    EXPECT_EQ(w->focusWidget(), opened->grdForm);
    const grid::SheetGrid &g = *opened->grdForm->grid();
    EXPECT_TRUE(g.isDataCell(g.row(), g.col())) << g.row() << "," << g.col();
    EXPECT_EQ(g.row(), g.fixedRows());
    w->CloseAllChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet::setSheetArea(nullptr);
}

TEST_F(MainWindow, AdminTreeShowsOnlyTheOfferedPrograms)
{
    start(ADMIN);
    st->TreeByGroup = true;
    openFile();
    QStringList titles;
    for (int i = 0; i < w->tvTreeView()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = w->tvTreeView()->topLevelItem(i);
        for (int c = 0; c < group->childCount(); ++c)
            titles << group->child(c)->text(0).left(3);
    }
    titles.removeDuplicates();
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (QStringList{"100", "102", "301", "999"}));
}

// Pops up every menu of the menu bar and, from it, every submenu (as the
// mouse does when it rests on the entry), then pops up every submenu on its
// own too, whether its entry is enabled or not.
void popUpEveryMenu(mdiDravin &w)
{
    const auto waitShown = [](QMenu *m) { return test::WaitFor([m] { return m->isVisible(); }, 2000); };
    for (int i = 0; i < 7; ++i) {
        QMenu *menu = w.mainMenu(i);
        if (!menu->menuAction()->isVisible())
            continue;
        SCOPED_TRACE(menu->title().toStdString());
        menu->popup(w.mapToGlobal(QPoint(10 + 40 * i, 10)));
        EXPECT_TRUE(waitShown(menu));
        for (QAction *a : menu->actions()) {
            if (!a->menu() || !a->isVisible())
                continue;
            menu->setActiveAction(a);
            if (a->isEnabled()) {
                EXPECT_TRUE(waitShown(a->menu())) << a->text().toStdString();
            }
            QCoreApplication::processEvents();
            a->menu()->hide();
            a->menu()->popup(w.mapToGlobal(QPoint(200, 40)));
            EXPECT_TRUE(waitShown(a->menu())) << a->text().toStdString();
            a->menu()->hide();
        }
        menu->hide();
        QCoreApplication::processEvents();
    }
}

TEST_F(MainWindow, MenusPopUpWithoutQuestionsAndTheLanguageChoiceClosesTheSheets)
{
    for (uint8_t mode : {uint8_t(SUPER), uint8_t(ADMIN)}) {
        SCOPED_TRACE(mode == SUPER ? "SUPER" : "ADMIN");
        w.reset();
        script->messages.clear();
        start(mode);
        hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
        sheet::setSheetArea(w->mdiArea());
        openFile();
        w->show();
        QCoreApplication::processEvents();

        // A sheet with an unsaved edit, on a site with ports.
        QStringList ports;
        for (int port = 0; port < 4; ++port)
            ports << QStringLiteral("%1|59|%2|\\N").arg(port).arg(2000 + port);
        test::AddRows(*st->ProgramDb, QStringLiteral("724"), ports.join(u'\n'));
        QPointer<sheet::frmChild> opened = openOnlySheet(100);
        ASSERT_FALSE(opened.isNull());
        ASSERT_TRUE(opened->doc().buttonEnabled(sheet::FnSave));
        opened->doc().setModified(true);
        script->messages.clear();

        // Looking through the menus asks nothing and closes nothing.
        popUpEveryMenu(*w);
        EXPECT_TRUE(script->messages.isEmpty()) << messages().join(u'|').toStdString();
        EXPECT_FALSE(opened.isNull());
        EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(st->ChildCount, 1);

        // Choosing a language asks about the edit, closes the sheet, then
        // asks about the language.
        int lang = 0;
        for (int l : {1, 5, 6, 7, 8, 9})
            if (!lang && w->entry(Menu::Lang, l)->isEnabled())
                lang = l;
        ASSERT_NE(lang, 0);
        script->answers.push_back(dialogs::Answer::No);   // the edit is dropped
        script->answers.push_back(dialogs::Answer::No);   // the language stays
        w->entry(Menu::Lang, lang)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(messages(), (QStringList{GetLangText(2010), GetLangText(9195)}));
        EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
        EXPECT_EQ(st->ChildCount, 0);
        EXPECT_EQ(st->LangIndex, 0);
        EXPECT_TRUE(w->entry(Menu::Lang, 0)->isChecked());
        EXPECT_FALSE(w->entry(Menu::Lang, lang)->isChecked());
        EXPECT_EQ(ended, 0);
        sheet::setSheetArea(nullptr);
    }
}

// Opens menu `index` of the bar by a click, as the user does.
QMenu *openFromBar(mdiDravin &w, int index)
{
    QMenu *menu = w.mainMenu(index);
    QMenuBar *bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!test::WaitFor([menu] { return menu->isVisible(); }, 2000))
        ADD_FAILURE() << "menu " << index << " did not open";
    QCoreApplication::processEvents();
    return menu;
}

// Presses, in the open `menu`, the access key of its `entry`; false (with a
// failure) when the entry has none.
bool pressKeyOf(QMenu *menu, const QAction *entry)
{
    const QKeySequence key = QKeySequence::mnemonic(entry->text());
    if (key.isEmpty()) {
        ADD_FAILURE() << "\"" << entry->text().toStdString() << "\" has no access key";
        return false;
    }
    QTest::keyClick(menu, QChar(key[0].key()).toLower().toLatin1());
    QCoreApplication::processEvents();
    return true;
}

// The access keys choose their entries in the open menus: each language of
// Option > Select Language, the tenth window of the Window menu's list, and
// each report of Report > Tables.
TEST_F(MainWindow, AccessKeysChooseTheirEntriesInTheOpenMenus)
{
    start(ADMIN);
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();

    // Each language offered, through the Option menu and its submenu; the
    // question is answered No.
    QMenu *languages = w->entry(Menu::Opt, 4)->menu();
    ASSERT_NE(languages, nullptr);
    for (int l = 1; l < w->entryCount(Menu::Lang); ++l) {
        QAction *language = w->entry(Menu::Lang, l);
        if (!language->isEnabled() || !language->isVisible())
            continue;
        SCOPED_TRACE(language->text().toStdString());
        int chosen = 0;
        const auto counted = QObject::connect(language, &QAction::triggered, [&chosen] { ++chosen; });
        script->messages.clear();
        script->answers = {dialogs::Answer::No};
        QMenu *option = openFromBar(*w, 2);
        ASSERT_TRUE(pressKeyOf(option, w->entry(Menu::Opt, 4)));
        ASSERT_TRUE(test::WaitFor([languages] { return languages->isVisible(); }, 2000));
        ASSERT_TRUE(pressKeyOf(languages, language));
        QObject::disconnect(counted);
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(messages(), QStringList{GetLangText(9195)});
        EXPECT_FALSE(languages->isVisible());
        EXPECT_EQ(st->LangIndex, 0);
    }
    EXPECT_EQ(ended, 0);

    // Ten windows: the tenth comes up by its own key.
    QList<QMdiSubWindow *> children;
    for (int n = 1; n <= 10; ++n)
        children << addChild(QStringLiteral("%1 Sheet").arg(100 + n));
    w->mdiArea()->setActiveSubWindow(children.first());
    QMenu *window = openFromBar(*w, 4);
    QAction *tenth = nullptr;
    for (QAction *a : window->actions())
        if (a->text().endsWith(QStringLiteral("110 Sheet")))
            tenth = a;
    ASSERT_NE(tenth, nullptr);
    ASSERT_TRUE(pressKeyOf(window, tenth));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(w->mdiArea()->activeSubWindow(), children.last());
    w->CloseAllChild();

    // Each report under Tables, with the file open.
    openFile();
    QList<int> reports;
    hooks->ShowReport = [&reports](int16_t, uint8_t, uint8_t report) { reports << report; };
    QMenu *tables = w->entry(Menu::Rpt, 3)->menu();
    ASSERT_NE(tables, nullptr);
    for (int i = 0; i < w->entryCount(Menu::Rpt4); ++i) {
        SCOPED_TRACE(i);
        QMenu *report = openFromBar(*w, 6);
        ASSERT_TRUE(pressKeyOf(report, w->entry(Menu::Rpt, 3)));
        ASSERT_TRUE(test::WaitFor([tables] { return tables->isVisible(); }, 2000));
        ASSERT_TRUE(pressKeyOf(tables, w->entry(Menu::Rpt4, i)));
    }
    EXPECT_EQ(reports, (QList<int>{9, 10, 11, 12, 13}));
}

// Types `text` into the cell of the sheet's grid that shows `value` in
// column `key` (the port), in column `col`, as the user does: the first key
// opens the editor, the others go into it, and Enter ends the edit.
void typeIntoCell(sheet::frmChild *sheet, const QString &value, int key, int col, const QString &text)
{
    ASSERT_NE(sheet, nullptr);
    grid::GridView *view = sheet->grdForm;
    grid::SheetGrid &g = *view->grid();
    int row = g.fixedRows();
    while (row < g.rows() && g.textMatrix(row, key) != value)
        ++row;
    ASSERT_LT(row, g.rows()) << "no row of " << value.toStdString();
    g.select(row, col);
    QTest::keyClick(view, text.at(0).toLatin1());
    QWidget *editor = view->editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(g.textMatrix(row, col), text);
}

// Chooses File > Save As on the menu bar, as the user does, and `copy` in
// the file dialog.
void saveAsFromTheMenu(mdiDravin &w, dialogs::ScriptedDialogs &script, const QString &copy)
{
    script.files.push_back(copy);
    QMenu *menu = w.mainMenu(0);
    QMenuBar *bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(test::WaitFor([menu] { return menu->isVisible(); }, 2000));
    QAction *entry = w.entry(mdiDravin::Menu::File, 3);
    ASSERT_TRUE(entry->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The code of port 1 (101) and the name of port 0 (104) stored in a file.
QStringList storedEdits(const QString &path)
{
    auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    return {file->scalar(QStringLiteral("SELECT pass_code FROM [101] WHERE port_no = 1")).toString(),
            file->scalar(QStringLiteral("SELECT name FROM [104] WHERE port_no = 0")).toString()};
}

// Fills table 101 of `file` with records of ports no sheet shows, up to the
// last one its pages take: a record of a port below them needs a new page.
void fill101ToItsLastPage(db::Database &file)
{
    file.execute(QStringLiteral("VACUUM"));   // no free pages to take
    const auto pages = [&file] { return file.scalar(QStringLiteral("PRAGMA page_count")).toInt(); };
    const QString add = QStringLiteral("INSERT INTO [101] (port_no, pass_code) VALUES (?, NULL)");
    const int before = pages();
    int fit = 0;
    {
        db::Transaction trans(file);
        while (pages() == before)
            file.execute(add, {1000 + fit++});
    }
    db::Transaction trans(file);
    for (int port = 1000; port < 1000 + fit - 1; ++port)
        file.execute(add, {port});
    trans.commit();
}

// The ways of following the advice of a refused save (below).
enum class CopyTarget { New, OverReadOnly, Fails };
struct AdviceCase {
    const char *name;
    bool fullDisk;                        // the file's disk is full (else the user may only read the file)
    CopyTarget target;
    std::vector<dialogs::Answer> answers; // the questions (and failure boxes) of Save As
    QStringList copyHolds;                // 101's code of port 1, 104's name of port 0
    QList<int16_t> stayOpen;              // the sheets left open, with their edits
};
void PrintTo(const AdviceCase &c, std::ostream *os) { *os << c.name; }

const QString kKeptCode = QStringLiteral("1234");
const QString kTypedCode = QStringLiteral("5678");
const QString kTypedName = QStringLiteral("Lobby");

const std::vector<AdviceCase> &adviceCases()
{
    using dialogs::Answer;
    static const std::vector<AdviceCase> cases = {
        {"BothSavedIntoTheCopy", false, CopyTarget::New, {Answer::Yes, Answer::Yes}, {kTypedCode, kTypedName}, {}},
        {"OneSavedOneDropped", false, CopyTarget::New, {Answer::Yes, Answer::No}, {kTypedCode, QString()}, {}},
        {"OneKeptOpenOneSaved", false, CopyTarget::New, {Answer::Cancel, Answer::Yes}, {kKeptCode, kTypedName}, {101}},
        {"ACopyOverAFileTheUserMayOnlyRead", false, CopyTarget::OverReadOnly, {Answer::Yes, Answer::Yes, Answer::Yes},
         {kTypedCode, kTypedName}, {}},
        {"ACopyThatCannotBeMade", false, CopyTarget::Fails, {Answer::Ok}, {}, {100, 101, 104}},
        {"AFullDisk", true, CopyTarget::New, {Answer::Yes, Answer::Yes}, {kTypedCode, kTypedName}, {}},
    };
    return cases;
}

// How the site file of SheetsWithEdits takes a save.
enum class SiteFile { MayOnlyRead, FullDisk, Writable };

class SheetsWithEdits : public MainWindow {
protected:
    // The site file open off line in the main window, for a user who may
    // only read it, on a full disk, or writable, with a clean sheet of 100
    // and the sheets of 101 and 104 each holding an edit (104 in front).
    void openSheetsWithEdits(SiteFile kind)
    {
        const bool fullDisk = kind == SiteFile::FullDisk;
        start(SUPER);
        hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
        sheet::setSheetArea(w->mdiArea());
        prepareFile();
        original = st->DbFilePath;
        {
            auto site = db::Database::open(original);
            test::AddRows(*site, QStringLiteral("724"),
                          QStringLiteral("0|59|2000|\\N\n1|59|2001|\\N\n2|59|2002|\\N\n3|59|2003|\\N"));
            // On the full disk port 1 has no record yet: the save of its
            // code must add one.
            if (fullDisk)
                fill101ToItsLastPage(*site);
            else
                test::AddRows(*site, QStringLiteral("101"), QStringLiteral("1|") + kKeptCode);
        }
        QFile(original).setPermissions(kReadable | QFile::WriteOwner);
        before = test::FileBytes(original);
        if (kind == SiteFile::MayOnlyRead)
            user.emplace(files.path());
        st->ProgramDb = db::Database::open(original);
        w->SetMainMode(ModeFileOpen);
        if (fullDisk)
            st->ProgramDb->scalar(QStringLiteral("PRAGMA max_page_count = %1")
                                      .arg(st->ProgramDb->scalar(QStringLiteral("PRAGMA page_count")).toInt()));
        MakeMmcList(ListSheets, st->MmcList);
        w->SetTreeDisplay();
        w->show();
        QCoreApplication::processEvents();
        clean = openSheet(100);
        codes = openSheet(101);
        names = openSheet(104);
        ASSERT_TRUE(clean && codes && names);
        typeIntoCell(codes, QStringLiteral("1"), 0, 2, kTypedCode);
        typeIntoCell(names, QStringLiteral("0"), 0, 2, kTypedName);
        script->messages.clear();
    }

    void TearDown() override
    {
        for (sheet::frmChild *sheet : sheet::SheetWindows())
            sheet->closeWithoutQuestion();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sheet::setSheetArea(nullptr);
        files::SetPlaceHook({});
        user.reset();
    }

    static constexpr QFileDevice::Permissions kReadable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QString original;
    QByteArray before;   // the bytes of `original` before anything was typed
    QPointer<sheet::frmChild> clean, codes, names;
    std::optional<test::UserWhoMayNotWrite> user;
};

class SaveAsAdvice : public SheetsWithEdits, public ::testing::WithParamInterface<AdviceCase> {};

// A sheet's save that the file refuses, for a user who may only read it or
// on a full disk, advises Save As to keep the changes.  Followed from the
// File menu, the advice holds whatever the user answers and wherever the
// copy goes: a sheet saved on the way is stored in the copy, one the user
// keeps open (Cancel) or whose save into the copy fails stays open with its
// edits, ready to save there, and a copy that cannot be made asks nothing
// and leaves every sheet as it was.  The user's file is never changed.
TEST_P(SaveAsAdvice, KeepsTheEditsThatTheFileRefused)
{
    using dialogs::Answer;
    const AdviceCase &c = GetParam();
    openSheetsWithEdits(c.fullDisk ? SiteFile::FullDisk : SiteFile::MayOnlyRead);
    if (HasFatalFailure())
        return;
    const QString refused = GetLangText(c.fullDisk ? 32278 : 32277) + u'\n' + GetLangText(32280);
    script->answers.push_back(Answer::Ok);
    EXPECT_FALSE(codes->doc().Save());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().endsWith(refused)) << messages().first().toStdString();
    EXPECT_TRUE(codes->doc().modified());

    const QString copy = QDir(files.path()).filePath(QStringLiteral("copy.qzd"));
    if (c.target == CopyTarget::OverReadOnly) {
        // A file of that name the user may only read (replaced after the
        // question).
        user.reset();
        ASSERT_TRUE(QFile::copy(original, copy));
        QFile(copy).setPermissions(kReadable);
        user.emplace(files.path());
        ASSERT_FALSE(test::UserWhoMayNotWrite::mayWrite(copy));
    }

    // The advice followed.
    script->messages.clear();
    script->answers.assign(c.answers.begin(), c.answers.end());
    saveAsFromTheMenu(*w, *script,
                      c.target == CopyTarget::Fails ? QDir(files.path()).filePath(QStringLiteral("gone/copy.qzd")) : copy);
    EXPECT_TRUE(script->answers.empty()) << messages().join(u'|').toStdString();
    QList<int16_t> open;
    for (sheet::frmChild *sheet : sheet::SheetWindows()) {
        open << sheet->doc().program();
        EXPECT_EQ(sheet->doc().modified(), sheet->doc().program() != 100) << sheet->doc().program();
    }
    EXPECT_EQ(open, c.stayOpen);
    EXPECT_EQ(st->ChildCount, c.stayOpen.size());
    ASSERT_TRUE(st->ProgramDb);
    if (c.target == CopyTarget::Fails) {
        // Refused at once, saying why.
        EXPECT_EQ(messages(), QStringList{QDir(files.path()).filePath(QStringLiteral("gone/copy.qzd")) + u'\n'
                                          + GetLangText(32313)});
        EXPECT_EQ(st->ProgramDb->path(), original);
    } else {
        EXPECT_EQ(st->ProgramDb->path(), copy);
        EXPECT_EQ(st->DbFilePath, copy);
        EXPECT_TRUE(w->statusPanel(2)->text().startsWith(copy)) << w->statusPanel(2)->text().toStdString();
        EXPECT_EQ(storedEdits(copy), c.copyHolds);
    }
    const QStringList asked{GetLangText(2010), GetLangText(2010)};
    if (c.target == CopyTarget::New) {
        EXPECT_EQ(messages(), asked);
    } else if (c.target == CopyTarget::OverReadOnly) {
        // Asked before the file is replaced; the copy that replaced it is
        // the user's to write, and takes each sheet's save.
        EXPECT_EQ(messages(), QStringList{files::ReplaceQuestion(copy)} + asked);
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().first().startsWith(GetLangText(2110) + u'\n' + copy));
        EXPECT_TRUE(test::UserWhoMayNotWrite::mayWrite(copy));
    }

    // The sheets left open are saved where the tool goes on now, or, where
    // that cannot be written either, after Save As once more.
    if (!c.stayOpen.isEmpty()) {
        script->messages.clear();
        if (c.target == CopyTarget::New) {
            ASSERT_TRUE(codes);
            EXPECT_TRUE(codes->doc().Save());
        } else {
            files::SetPlaceHook({});
            script->answers.assign({Answer::Yes, Answer::Yes});
            saveAsFromTheMenu(*w, *script, QDir(files.path()).filePath(QStringLiteral("last.qzd")));
            EXPECT_TRUE(sheet::SheetWindows().isEmpty());
        }
        EXPECT_EQ(messages(), c.target == CopyTarget::New ? QStringList{} : asked);
        EXPECT_EQ(storedEdits(st->DbFilePath), (QStringList{kTypedCode, kTypedName}));
    }
    EXPECT_EQ(test::FileBytes(original), before);
}

// What a sheet shows in column 2 of the row of port `key`.
QString shownAt(sheet::frmChild *sheet, const QString &key)
{
    const grid::SheetGrid &g = *sheet->grdForm->grid();
    for (int row = g.fixedRows(); row < g.rows(); ++row)
        if (g.textMatrix(row, 0) == key)
            return g.textMatrix(row, 2);
    return QStringLiteral("(no row %1)").arg(key);
}

// A sheet whose save the file refuses while Window > Close All closes the
// sheets stays open with its edits, and the refusal advises Save As; the
// sheets after it stay open too, and the user is told which sheet could
// not be saved.
TEST_F(SaveAsAdvice, ARefusedSaveOnCloseAllKeepsTheSheetAndAdvisesSaveAs)
{
    using dialogs::Answer;
    openSheetsWithEdits(SiteFile::MayOnlyRead);
    if (HasFatalFailure())
        return;
    const QString caption = codes->windowTitle();
    script->answers.assign({Answer::Yes, Answer::Ok, Answer::Ok});
    w->entry(mdiDravin::Menu::Window, 7)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(messages().size(), 3) << messages().join(u'|').toStdString();
    EXPECT_EQ(messages()[0], GetLangText(2010));
    EXPECT_TRUE(messages()[1].endsWith(GetLangText(32277) + u'\n' + GetLangText(32280))) << messages()[1].toStdString();
    EXPECT_EQ(messages()[2], GetLangText(32296).arg(caption));
    ASSERT_TRUE(codes && names);
    EXPECT_EQ(sheet::SheetWindows(), (QList<sheet::frmChild *>{codes.data(), names.data()}));
    EXPECT_EQ(st->ChildCount, 2);
    EXPECT_TRUE(codes->doc().modified());
    EXPECT_TRUE(names->doc().modified());
    EXPECT_EQ(shownAt(codes, QStringLiteral("1")), kTypedCode);
    EXPECT_EQ(shownAt(names, QStringLiteral("0")), kTypedName);
    EXPECT_EQ(test::FileBytes(original), before);
}

// Every way of closing a sheet, and of ending the tool, with the sheet of
// 104 in front and the sheets of 100 (clean) and 101 and 104 (each with an
// edit) open.
enum class CloseWay {
    CloseBox,       // the close box of 104's frame
    CtrlW,          // the frame's own key
    CtrlF4,
    CloseButton,    // the sheet's Close
    FileClose,      // File > Close: every sheet, then the file
    CloseAll,       // Window > Close All
    Exit,           // File > Exit: every sheet, then the tool
    MainCloseBox,   // the main window's close box, as Exit
};
// What the user answers, and what the save does.
enum class CloseAnswer { YesSaveRefused, YesSaved, No, Cancel };

struct CloseWayCase {
    CloseWay way;
    CloseAnswer answer;
};
void PrintTo(const CloseWayCase &c, std::ostream *os) { *os << int(c.way) << '/' << int(c.answer); }

class SheetClosingWays : public SheetsWithEdits, public ::testing::WithParamInterface<CloseWayCase> {
protected:
    void closeAsTheCaseSays(CloseWay way)
    {
        QMdiSubWindow *front = w->mdiArea()->activeSubWindow();
        ASSERT_TRUE(front && front->widget() == names.data());
        const auto pressOnTheGrid = [this](Qt::Key key) {
            w->activateWindow();
            test::WaitFor([this] { return QApplication::activeWindow() == w.get(); }, 2000);
            names->grdForm->setFocus();
            QTest::keyClick(names->grdForm, key, Qt::ControlModifier);
        };
        switch (way) {
        case CloseWay::CloseBox: test::ClickCloseBox(w->menuBar(), front); break;
        case CloseWay::CtrlW: pressOnTheGrid(Qt::Key_W); break;
        case CloseWay::CtrlF4: pressOnTheGrid(Qt::Key_F4); break;
        case CloseWay::CloseButton: {
            QWidget *button = names->tbrChild->widgetForAction(names->button(sheet::FnClose));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case CloseWay::FileClose: w->entry(Menu::File, 2)->trigger(); break;
        case CloseWay::CloseAll: w->entry(Menu::Window, 7)->trigger(); break;
        case CloseWay::Exit: w->entry(Menu::File, 7)->trigger(); break;
        case CloseWay::MainCloseBox: w->windowHandle()->close(); break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// However a sheet closes, and however the tool ends, the save question
// offers Cancel, and nothing is dropped unless the user answers No: a
// save that fails keeps the sheet open with its edits (and the advice to
// use Save As), and a close of every sheet, of the file or of the tool
// stops at that sheet and says which one could not be saved; the file and
// the tool stay open.
TEST_P(SheetClosingWays, NothingIsDroppedUnlessTheUserSaysNo)
{
    using dialogs::Answer;
    const CloseWayCase &c = GetParam();
    const bool refused = c.answer == CloseAnswer::YesSaveRefused;
    openSheetsWithEdits(refused ? SiteFile::MayOnlyRead : SiteFile::Writable);
    if (HasFatalFailure())
        return;
    const bool ending = c.way == CloseWay::Exit || c.way == CloseWay::MainCloseBox;
    const bool every = ending || c.way == CloseWay::FileClose || c.way == CloseWay::CloseAll;
    const bool kept = refused || c.answer == CloseAnswer::Cancel;
    const QString codesCaption = codes->windowTitle();

    // The questions: the tool's closing question first when it ends; then
    // 104's alone, or, closing every sheet in the order they opened, 101's
    // and (unless 101 stays open) 104's.
    QStringList asked;
    if (ending) {
        script->answers.push_back(Answer::Yes);
        asked << GetLangText(2275);
    }
    const int questions = every && !kept ? 2 : 1;
    for (int i = 0; i < questions; ++i) {
        asked << GetLangText(2010);
        switch (c.answer) {
        case CloseAnswer::YesSaveRefused: script->answers.push_back(Answer::Yes); break;
        case CloseAnswer::YesSaved: script->answers.push_back(Answer::Yes); break;
        case CloseAnswer::No: script->answers.push_back(Answer::No); break;
        case CloseAnswer::Cancel: script->answers.push_back(Answer::Cancel); break;
        }
    }
    if (refused) {
        script->answers.push_back(Answer::Ok);
        asked << GetLangText(32277) + u'\n' + GetLangText(32280);
        if (every) {
            script->answers.push_back(Answer::Ok);
            asked << GetLangText(32296).arg(codesCaption);
        }
    }

    closeAsTheCaseSays(c.way);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(script->answers.empty()) << messages().join(u'|').toStdString();
    ASSERT_EQ(messages().size(), asked.size()) << messages().join(u'|').toStdString();
    for (int i = 0; i < asked.size(); ++i)
        EXPECT_TRUE(messages()[i].endsWith(asked[i])) << i << ": " << messages()[i].toStdString();
    for (const dialogs::MessageRequest &m : script->messages) {
        if (m.text == GetLangText(2010)) {
            EXPECT_EQ(m.buttons, dialogs::Buttons::YesNoCancel);
        }
    }

    // The sheets still open, each showing its edit while it holds one.
    QList<sheet::frmChild *> open;
    if (!every || kept) {
        if (!every)
            open << clean.data();
        open << codes.data();
        if (kept)
            open << names.data();
    }
    EXPECT_EQ(sheet::SheetWindows(), open);
    EXPECT_EQ(st->ChildCount, open.size());
    // The keyboard is on the sheet now in front, not on a control of the
    // main window (Space on the tree's hide button would hide the tree).
    if (!open.isEmpty() && w->isVisible()) {
        w->activateWindow();
        test::WaitFor([this] { return QApplication::activeWindow() == w.get(); }, 2000);
        QCoreApplication::processEvents();
        const sheet::frmChild *front = sheet::ActiveSheetWindow();
        const QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(front, nullptr);
        EXPECT_TRUE(focus && front->isAncestorOf(focus))
            << (focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                      : std::string("no focus"));
    }
    if (codes) {
        EXPECT_TRUE(codes->doc().modified());
        EXPECT_EQ(shownAt(codes, QStringLiteral("1")), kTypedCode);
    }
    if (names) {
        EXPECT_TRUE(names->doc().modified());
        EXPECT_EQ(shownAt(names, QStringLiteral("0")), kTypedName);
    }

    // The file, and the tool.
    const bool closed = every && !kept;
    EXPECT_EQ(w->isVisible(), !(ending && closed));
    if (c.way == CloseWay::FileClose && closed) {
        EXPECT_FALSE(st->ProgramDb);
    } else if (!(ending && closed)) {
        EXPECT_TRUE(st->ProgramDb && st->ProgramDb->path() == original);
    }
    st->ProgramDb.reset();
    user.reset();
    const QString name = c.answer == CloseAnswer::YesSaved ? kTypedName : QString();
    const QString code = c.answer == CloseAnswer::YesSaved && every ? kTypedCode : kKeptCode;
    EXPECT_EQ(storedEdits(original), (QStringList{code, name}));
    if (c.answer != CloseAnswer::YesSaved) {
        EXPECT_EQ(test::FileBytes(original), before);
    }
}

// Save As that makes no copy, chosen from the File menu: it says why, in
// the words a failed save uses where the user can act, and leaves the open
// file, its sheets and their edits as they were.
enum class NoCopy { TheOpenFilesName, AFolderTheUserMayNotWrite, AFullDisk };
struct NoCopyCase {
    const char *name;
    NoCopy kind;
    std::vector<int16_t> said;   // the texts of the message, one a line
};
void PrintTo(const NoCopyCase &c, std::ostream *os) { *os << c.name; }

class SaveAsWithoutACopy : public SheetsWithEdits, public ::testing::WithParamInterface<NoCopyCase> {
protected:
    void TearDown() override
    {
        db::SetBackupPageLimit(0);
        QFile::setPermissions(locked(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SheetsWithEdits::TearDown();
    }
    QString locked() const { return QDir(files.path()).filePath(QStringLiteral("locked")); }
};

TEST_P(SaveAsWithoutACopy, SaysWhyAndChangesNothing)
{
    const NoCopyCase &c = GetParam();
    openSheetsWithEdits(c.kind == NoCopy::AFullDisk ? SiteFile::Writable : SiteFile::MayOnlyRead);
    if (HasFatalFailure())
        return;
    QString target = QDir(files.path()).filePath(QStringLiteral("copy.qzd"));
    switch (c.kind) {
    case NoCopy::TheOpenFilesName: target = original; break;
    case NoCopy::AFolderTheUserMayNotWrite:
        ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("locked")));
        QFile::setPermissions(locked(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        target = QDir(locked()).filePath(QStringLiteral("copy.qzd"));
        break;
    case NoCopy::AFullDisk: db::SetBackupPageLimit(2); break;
    }
    script->messages.clear();
    saveAsFromTheMenu(*w, *script, target);
    QStringList said;
    for (const int16_t id : c.said)
        said << GetLangText(id);
    // A folder the user may not write is said before anything is copied,
    // naming the file.
    if (c.kind == NoCopy::AFolderTheUserMayNotWrite)
        said << target;
    EXPECT_EQ(messages(), QStringList{said.join(u'\n')}) << messages().join(u'|').toStdString();
    if (c.kind != NoCopy::TheOpenFilesName) {
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), original);
    EXPECT_EQ(st->DbFilePath, original);
    ASSERT_TRUE(clean && codes && names);
    EXPECT_EQ(sheet::SheetWindows(), (QList<sheet::frmChild *>{clean.data(), codes.data(), names.data()}));
    EXPECT_EQ(shownAt(codes, QStringLiteral("1")), kTypedCode);
    EXPECT_EQ(shownAt(names, QStringLiteral("0")), kTypedName);
    EXPECT_TRUE(codes->doc().modified() && names->doc().modified());
    EXPECT_EQ(test::FileBytes(original), before);
}

const NoCopyCase kNoCopies[] = {
    {"TheOpenFilesName", NoCopy::TheOpenFilesName, {32297}},
    {"AFolderTheUserMayNotWrite", NoCopy::AFolderTheUserMayNotWrite, {32277}},
    {"AFullDisk", NoCopy::AFullDisk, {9338, 32278}},
};

std::vector<CloseWayCase> closeWayCases()
{
    std::vector<CloseWayCase> cases;
    for (CloseWay way : {CloseWay::CloseBox, CloseWay::CtrlW, CloseWay::CtrlF4, CloseWay::CloseButton,
                         CloseWay::FileClose, CloseWay::CloseAll, CloseWay::Exit, CloseWay::MainCloseBox})
        for (CloseAnswer answer : {CloseAnswer::YesSaveRefused, CloseAnswer::YesSaved, CloseAnswer::No,
                                   CloseAnswer::Cancel})
            cases.push_back({way, answer});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Each, SaveAsWithoutACopy, ::testing::ValuesIn(kNoCopies),
                         [](const ::testing::TestParamInfo<NoCopyCase> &info) { return std::string(info.param.name); });

std::string closeWayName(const ::testing::TestParamInfo<CloseWayCase> &info)
{
    static const char *const ways[] = {"CloseBox",  "CtrlW",    "CtrlF4", "CloseButton",
                                       "FileClose", "CloseAll", "Exit",   "MainCloseBox"};
    static const char *const answers[] = {"YesSaveRefused", "YesSaved", "No", "Cancel"};
    return std::string(ways[int(info.param.way)]) + '_' + answers[int(info.param.answer)];
}

INSTANTIATE_TEST_SUITE_P(Each, SheetClosingWays, ::testing::ValuesIn(closeWayCases()), closeWayName);

INSTANTIATE_TEST_SUITE_P(Paths, SaveAsAdvice, ::testing::ValuesIn(adviceCases()),
                         [](const ::testing::TestParamInfo<AdviceCase> &info) { return std::string(info.param.name); });

// Save As (Ctrl+S) and Print (Ctrl+P) are shown in the File menu, but in a
// sheet's grid those keys are the sheet's own Save and Print: the grid claims
// them before any shortcut of the main window.
TEST_F(MainWindow, TheSheetsControlKeysGoToTheGridBeforeTheMenusShortcuts)
{
    start(SUPER);
    hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
    sheet::setSheetArea(w->mdiArea());
    openFile();
    w->show();
    QCoreApplication::processEvents();
    sheet::frmChild *opened = openOnlySheet(100);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(w->entry(Menu::File, 3)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool claimed;
    };
    for (const Case &c : {Case{Qt::Key_S, Qt::ControlModifier, true}, Case{Qt::Key_P, Qt::ControlModifier, true},
                          Case{Qt::Key_F1, Qt::NoModifier, true}, Case{Qt::Key_N, Qt::ControlModifier, false},
                          Case{Qt::Key_O, Qt::ControlModifier, false}}) {
        SCOPED_TRACE(QKeySequence(int(c.modifiers) | c.key).toString().toStdString());
        const QString text = c.modifiers == Qt::ControlModifier ? QString(QChar(c.key - Qt::Key_A + 1)) : QString();
        QKeyEvent over(QEvent::ShortcutOverride, c.key, c.modifiers, text);
        over.ignore();
        QApplication::sendEvent(opened->grdForm, &over);
        EXPECT_EQ(over.isAccepted(), c.claimed);
    }
    sheet::setSheetArea(nullptr);
}

// The class of the modal window an entry opens, closed again at once;
// empty when the entry opened none.
QString modalWindowOf(QAction *entry)
{
    QString opened;
    bool looking = true;
    std::function<void()> look = [&] {
        if (!looking)
            return;
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = dynamic_cast<import::frmImport *>(d) ? QStringLiteral("frmImport")
                     : qobject_cast<frmConvDb *>(d)      ? QStringLiteral("frmConvDb")
                                                         : QString::fromLatin1(d->metaObject()->className());
            d->reject();
            return;
        }
        QTimer::singleShot(10, look);
    };
    QTimer::singleShot(10, look);
    entry->trigger();
    looking = false;
    QCoreApplication::processEvents();
    return opened;
}

TEST_F(MainWindow, ImportAndConversionOpenFromTheirEntriesAsTheStateTableEnablesThem)
{
    InstallCommandWindows();
    struct Step { uint8_t mode; int state; bool import; bool conversion; };
    const Step steps[] = {
        {SUPER, 1, false, true}, {SUPER, 2, true, false}, {SUPER, 3, false, true},
        {ADMIN, 1, false, false}, {ADMIN, 2, true, false}, {ADMIN, 3, false, false},
    };
    uint8_t mode = 255;
    for (const Step &step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 state %2").arg(step.mode == SUPER ? "SUPER" : "ADMIN").arg(step.state)
                         .toStdString());
        if (step.mode != mode) {
            w.reset();
            mode = step.mode;
            start(mode);
            w->show();
        }
        if (step.state == 2)
            openFile();
        else
            w->SetMainMode(step.state);
        QAction *import = w->entry(Menu::Opt, 0);
        QAction *conversion = w->entry(Menu::Opt, 3);
        EXPECT_TRUE(import->isVisible());
        EXPECT_TRUE(conversion->isVisible());
        EXPECT_EQ(import->isEnabled(), step.import);
        EXPECT_EQ(conversion->isEnabled(), step.conversion);
        script->messages.clear();
        if (step.import) {
            EXPECT_EQ(modalWindowOf(import), QStringLiteral("frmImport"));
        }
        if (step.conversion) {
            EXPECT_EQ(modalWindowOf(conversion), QStringLiteral("frmConvDb"));
        }
        EXPECT_TRUE(script->messages.isEmpty()) << messages().join(u'|').toStdString();
    }
}

TEST_F(MainWindow, LanguageChangeAsksStoresAndEndsTheTool)
{
    start(SUPER);
    EXPECT_TRUE(w->entry(Menu::Lang, 0)->isChecked());

    // The language in use: nothing asked, nothing changed.
    EXPECT_FALSE(w->mnuLang_Click(0));
    EXPECT_TRUE(script->messages.isEmpty());

    // A language the menu does not offer is refused without a question.
    EXPECT_FALSE(w->mnuLang_Click(2));
    EXPECT_TRUE(script->messages.isEmpty());

    // The first language the menu offers besides English (every one of them
    // is complete in the built databases); when none is, its entry is off.
    int lang = 0;
    for (int l : {5, 1, 6, 7, 8, 9}) {
        EXPECT_EQ(w->entry(Menu::Lang, l)->isEnabled(), LanguageOffered(l)) << l;
        if (!lang && LanguageOffered(l))
            lang = l;
    }
    if (!lang) {
        EXPECT_FALSE(w->mnuLang_Click(5));
        EXPECT_TRUE(script->messages.isEmpty());
        return;
    }

    // No to the question: nothing changes.
    script->answers.push_back(dialogs::Answer::No);
    EXPECT_FALSE(w->mnuLang_Click(lang));
    EXPECT_EQ(messages(), QStringList{GetLangText(9195)});
    EXPECT_EQ(st->LangIndex, 0);
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG")).value_or(QString()), QStringLiteral("0"));
    EXPECT_EQ(ended, 0);

    // Yes: stored, said, and the tool ends without the closing question.
    script->messages.clear();
    script->answers.push_back(dialogs::Answer::Yes);
    EXPECT_TRUE(w->mnuLang_Click(lang));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(set::get(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG")).value_or(QString()), QString::number(lang));
    ASSERT_EQ(script->messages.size(), 2);
    EXPECT_EQ(script->messages[0].buttons, dialogs::Buttons::YesNo);
    EXPECT_FALSE(script->messages[1].text.isEmpty());
    EXPECT_TRUE(w->entry(Menu::Lang, lang)->isChecked());
    EXPECT_FALSE(w->entry(Menu::Lang, 0)->isChecked());
    w->show();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(script->messages.size(), 2);

    // The next start runs in the new language.
    w.reset();
    ScopedState next;
    RunOkStep(SUPER);
    EXPECT_EQ(next->LangIndex, lang);
    // The new language's own texts and item texts show.
    EXPECT_EQ(next->ItemTable, ItemTableFor(lang));
    EXPECT_NE(GetLangText(0), QStringLiteral("&File"));
}

TEST(MainCommands, CommandLineSwitches)
{
    struct Case { const char *line; StartSwitch sw; };
    const Case cases[] = {
        {"", StartSwitch::None},
        {"/on:", StartSwitch::OnLine},
        {"/off /on:", StartSwitch::OnLine},
        {"/on: /off", StartSwitch::OnLine},
        {"x/on:y", StartSwitch::OnLine},
        {"/off", StartSwitch::OpenFile},
        {"/mode:1 /offline", StartSwitch::OpenFile},
        {"/ON:", StartSwitch::None},
        {"/OFF", StartSwitch::None},
        {"/on", StartSwitch::None},
        {"MOUSE_NO", StartSwitch::None},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CommandLineSwitch(QString::fromLatin1(c.line)), c.sw) << c.line;
    }
}

TEST_F(MainWindow, OnLineSwitchRunsTheLinkCommandOnceShown)
{
    QList<int> commands;
    hooks->LinkCommand = [&](int index) { commands << index; };
    start(SUPER, QStringLiteral("/mode:0 /on: /off"));
    EXPECT_TRUE(commands.isEmpty());
    w->show();
    ASSERT_TRUE(test::WaitFor([&] { return !commands.isEmpty(); }));
    EXPECT_EQ(commands, QList<int>{0});
    EXPECT_EQ(st->TransferMode, 0);
}

TEST_F(MainWindow, ReportsAndSplitter)
{
    struct Report { int head; int index; int16_t kind; ReportRequest want; };
    const Report reports[] = {
        {1, 0, 38, {104, 0, 0}}, {1, 2, 38, {722, 0, 2}},
        {2, 1, 38, {714, 1, 4}}, {2, 1, 17, {714, 1, 4}}, {2, 1, 18, {7141, 1, 4}},
        {3, 1, 38, {601, 2, 6}}, {3, 1, 17, {6011, 2, 6}}, {3, 1, 18, {6011, 2, 6}},
        {4, 4, 38, {728, 3, 13}},
    };
    start(ADMIN);
    QList<ReportRequest> shown;
    hooks->ShowReport = [&](int16_t program, uint8_t group, uint8_t report) {
        shown << ReportRequest{program, group, report};
    };
    for (const Report &r : reports) {
        st->SystemKind = r.kind;
        shown.clear();
        w->Rpt_Menu_Click(r.head, r.index);
        ASSERT_EQ(shown.size(), 1) << r.head << "/" << r.index;
        EXPECT_EQ(shown.first(), r.want) << r.head << "/" << r.index << " kind " << r.kind;
    }
    EXPECT_FALSE(ReportFor(2, 2, 38).has_value());

    // The pane follows the drag, within 1800 and 4800 twips.
    struct Drag { int width; int down; int up; int result; };
    const Drag drags[] = {
        {3015, 100, 100, 3015}, {3015, 600, 100, 2515}, {3015, 1315, 100, 1800}, {3015, 1316, 100, 1800},
        {3015, 2000, 100, 1800}, {3015, 100, 1885, 4800}, {3015, 100, 2500, 4800}, {3015, 100, 1000, 3915},
    };
    for (const Drag &d : drags) {
        EXPECT_EQ(PaneWidthAfterDrag(d.width, d.down, d.up), d.result) << d.down << "->" << d.up;
    }
    w->splitterDrag(0, 1500);
    EXPECT_EQ(w->paneWidthTwips(), 4515);
    EXPECT_EQ(w->picForm()->width(), 4515 / 15);
}

TEST_F(MainWindow, HelpFileUtilityAndMessages)
{
    start(SUPER);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    // A missing help file is said, with its path.
    w->Help_Menu_Click(0);
    ASSERT_EQ(script->messages.size(), 1);
    EXPECT_TRUE(script->messages[0].text.startsWith(GetLangText(9520)));
    EXPECT_TRUE(script->messages[0].text.endsWith(QStringLiteral("help/Help_eng/index.html")));
    EXPECT_TRUE(catcher.urls.isEmpty());
    // A language without help of its own gets the English help.
    EXPECT_TRUE(HelpFilePath(1).endsWith(QStringLiteral("help/Help_eng/index.html")));
    QDir(folder.path()).mkpath(QStringLiteral("help/Help_kor"));
    EXPECT_TRUE(HelpFilePath(1).endsWith(QStringLiteral("help/Help_kor/index.html")));

    // A present one shows in the tool's own help window; the desktop is not
    // asked.
    QDir(folder.path()).mkpath(QStringLiteral("help/Help_eng"));
    QFile help(QDir(folder.path()).filePath(QStringLiteral("help/Help_eng/index.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><body><p>The contents</p></body></html>");
    help.close();
    w->Help_Menu_Click(0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(catcher.urls.isEmpty());
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_EQ(helpWindow()->browser->source().toLocalFile(), help.fileName());
    helpWindow()->close();

    // No conversion log yet.
    script->messages.clear();
    w->Help_Menu_Click(3);
    EXPECT_EQ(messages(), QStringList{GetLangText(9330)});

    // File upload needs the link: off line on a serial link it only says so.
    script->messages.clear();
    st->LinkKind = 0;
    w->Opt_Menu_Click(1);
    w->Opt_Menu_Click(2);
    EXPECT_EQ(messages(), (QStringList{GetLangText(2281), GetLangText(2281)}));
    script->messages.clear();
    // On the LAN the list is asked for first: without an address that is said.
    st->LinkKind = 2;
    w->Opt_Menu_Click(1);
    EXPECT_EQ(messages(), QStringList{GetLangText(2150)});
    script->messages.clear();

    // The customer utility: its path is a setting; a missing one is said.
    EXPECT_EQ(CustomerUtilityPath(), DefaultCustomerUtilityPath());
    EXPECT_TRUE(QDir::isAbsolutePath(CustomerUtilityPath()));
    EXPECT_FALSE(CustomerUtilityPath().contains(u'\\'));
    const QString missing = QDir(files.path()).filePath(QStringLiteral("none/util"));
    set::set(QStringLiteral("FORMDEF"), QStringLiteral("CUSTOMER_UTILITY"), missing);
    EXPECT_FALSE(w->StartCustomerUtility());
    EXPECT_EQ(messages(), QStringList{missing + u'\n' + GetLangText(9333)});
    set::set(QStringLiteral("FORMDEF"), QStringLiteral("CUSTOMER_UTILITY"), QStringLiteral("/bin/true"));
    EXPECT_TRUE(w->StartCustomerUtility());
}

TEST_F(MainWindow, CommandsNotBuiltYetSayItUntilTheirWindowIsInstalled)
{
    start(SUPER);
    openFile();
    w->show();
    // The log viewer's command needs a log to show.
    QFile log(system::writablePath(QStringLiteral("conversion.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();

    struct Command {
        Menu menu;
        int index;
    };
    QList<Command> commands = {{Menu::File, 5}, {Menu::Opt, 0}, {Menu::Opt, 3}, {Menu::Help, 3}};
    const Menu reportMenus[] = {Menu::Rpt1, Menu::Rpt2, Menu::Rpt3, Menu::Rpt4};
    for (int head = 1; head <= 4; ++head)
        for (int i = 0; i < w->entryCount(reportMenus[head - 1]); ++i)
            if (ReportFor(head, i, st->SystemKind))
                commands.append({reportMenus[head - 1], i});
    // Entries the state leaves disabled (Database Conversion off line) do not run.
    commands.removeIf([&](const Command &c) { return !w->entry(c.menu, c.index)->isEnabled(); });
    ASSERT_GT(commands.size(), 10);
    EXPECT_EQ(w->entry(Menu::File, 5)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

    // Nothing installed: each entry says, by its name, that it is not available yet.
    for (const Command &c : commands) {
        QAction *a = w->entry(c.menu, c.index);
        script->messages.clear();
        a->trigger();
        ASSERT_EQ(script->messages.size(), 1) << a->text().toStdString();
        const QString text = script->messages[0].text;
        QString name = a->text();
        name.remove(u'&');
        EXPECT_TRUE(text.startsWith(name.trimmed())) << text.toStdString();
        EXPECT_TRUE(text.endsWith(GetLangText(32050))) << text.toStdString();
    }

    // Installed windows replace the message.
    int windows = 0;
    auto window = [&](QWidget *parent) {
        EXPECT_EQ(parent, w.get());
        ++windows;
    };
    hooks->ShowTextDump = window;
    hooks->ShowFileImport = window;
    hooks->ShowDbConversion = window;
    hooks->ShowConversionLog = window;
    hooks->ShowReport = [&](int16_t, uint8_t, uint8_t) { ++windows; };
    script->messages.clear();
    for (const Command &c : commands)
        w->entry(c.menu, c.index)->trigger();
    EXPECT_TRUE(script->messages.isEmpty());
    EXPECT_EQ(windows, commands.size());
}

TEST_F(MainWindow, ClosingAsksAndLogsOutOnLine)
{
    start(SUPER);
    int logouts = 0;
    int linkClosed = 0;
    hooks->DisconnectFromSystem = [&] { ++logouts; };
    hooks->CloseLink = [&] { ++linkClosed; };
    w->show();

    script->answers.push_back(dialogs::Answer::No);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(script->messages.size(), 1);
    EXPECT_EQ(script->messages[0].text, GetLangText(2275));
    EXPECT_EQ(script->messages[0].title, GetLangText(2276));
    EXPECT_EQ(linkClosed, 0);

    st->OnLine = true;
    script->answers.push_back(dialogs::Answer::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(linkClosed, 1);
}

} // namespace

#include "test_mainwindow.moc"
