// Every window a menu entry or a toolbar button of the main window opens,
// opened through that entry as the user opens it (the entry triggered, the
// button clicked), in its own event loop, and taken through its main path
// by a driver that acts in it once it is on screen.  Each window must stay
// open until its own OK or Cancel (or, for a progress window, until it
// closes by itself), and the main path must leave its result.
//
// The entries are read off the menus and the toolbar themselves, and each
// has its row in the table below: an entry added later fails the check that
// the table knows every entry until its main path is written down.
#include "link/serialfixture.h"
#include "windowdriver.h"

#include "app/frmCompare.h"
#include "app/frmConvDb.h"
#include "app/frmHelp.h"
#include "app/frmLink.h"
#include "app/frmSelectItem.h"
#include "app/frmTrace.h"
#include "app/mdiDravin.h"
#include "app/windows.h"
#include "core/hooks.h"
#include "core/maincommands.h"
#include "core/mainmode.h"
#include "core/programlist.h"
#include "dump/windows/frmPrintFile.h"
#include "exchange-sim/programfileservice.h"
#include "files/fileinfo.h"
#include "files/siteguard.h"
#include "fileupload/linkframeport.h"
#include "fileupload/windows/frmFileUpload.h"
#include "import/windows/frmImport.h"
#include "link/commlog.h"
#include "link/online.h"
#include "print/windows/frmPrint.h"
#include "print/windows/frmReport.h"
#include "platform/settings/settings.h"
#include "platform/system/paths.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/sheetlogic.h"
#include "widgets/gridview.h"
#include "widgets/previewwindow.h"
#include "widgets/titlewidth.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QWindow>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include <map>

using namespace dravin;
using namespace dravin::test;
using app::mdiDravin;
using Step = WindowDriver::Step;
using Ends = WindowDriver::Ends;

namespace {

QString plain(QString text)
{
    text.remove(u'&');
    return text.trimmed();
}

// Every entry of the main window's menus, submenus walked (their heads and
// the separators are no entries), and every button of its toolbar, each by
// a key that names its place: "File > New...", "Option > Select Language >
// Korean", "Toolbar > Open".
std::map<QString, QAction *> everyEntry(mdiDravin &w)
{
    std::map<QString, QAction *> out;
    std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &path) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString key = path + QStringLiteral(" > ") + plain(a->text());
            if (a->menu())
                walk(a->menu(), key);
            else
                out[key] = a;
        }
    };
    for (QAction *top : w.menuBar()->actions())
        if (top->menu())
            walk(top->menu(), plain(top->text()));
    for (QAction *a : w.tbrMmc()->actions())
        if (!a->isSeparator())
            out[QStringLiteral("Toolbar > ") + a->objectName()] = a;
    return out;
}

QPushButton *buttonIn(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisible() && plain(b->text()) == plain(text))
            return b;
    ADD_FAILURE() << "no button " << text.toStdString() << " in " << WindowDriver::nameOf(window).toStdString();
    return nullptr;
}

void click(QAbstractButton *b)
{
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types `text` into the box as keys, then Enter when asked.
void type(QLineEdit *box, const QString &text, bool enter = false)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
}

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

enum class Begin {
    Start,          // SUPER, no file open
    FileOpen,       // SUPER, the site file open off line
    StartLan,       // SUPER, no file open, the LAN link chosen
    OnLine,         // SUPER, on line on the serial cable
    AdminStart,     // ADMIN, no file open
    AdminFileOpen,  // ADMIN, the site file open off line
};

class EveryWindowBase : public SerialFixture {
public:
    // What the main paths read and prepare.
    using LinkFixture::dialogs;
    using LinkFixture::folder;
    using LinkFixture::st;
    using LinkFixture::tmp;
    using SerialFixture::line;
    using SerialFixture::modem;

    std::unique_ptr<mdiDravin> w;
    sim::ProgramFileService programFiles;
    fileupload::LinkSerialFramePort framePort;
    QString site;          // kind 38, pass code 1234
    QString convSource;    // kind 6 (Zentra500L Enhanced), pass code 1234
    QStringList notes;     // what the main paths saw, for the checks

protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The real new-file and pass-code windows, the link's windows, the
        // print, report and command windows.
        windowHooks.reset();
        sheet::InstallSheetOpener();
        app::InstallLinkWindows();
        print::InstallPrintWindows();
        print::InstallReportWindows();
        app::InstallCommandWindows();
        // The program-file service answers on the serial cable and on its
        // own LAN port.  Its socket is one the link's clock does not hear
        // of: the clock waits longer before its time jumps, so that a busy
        // machine does not time a reply out.
        programFiles.setFiles({{QStringLiteral("KVX_A.PGM"), 1000, QStringLiteral("2025-01-01")}});
        line->setProgramFileService(&programFiles);
        const auto filePort = programFiles.start(0);
        ASSERT_TRUE(filePort.has_value());
        const link::LanPorts lanPorts = (*context)->lanPorts;
        context.reset();
        auto manual = std::make_unique<link::ManualClock>(100);
        clock = manual.get();
        context = std::make_unique<link::ScopedLinkContext>(std::move(manual));
        (*context)->lanPorts = lanPorts;
        (*context)->lanPorts.programFiles = *filePort;
        fileupload::setSerialFramePort(&framePort);
        // The help the build wrote, beside the program.
        ASSERT_TRUE(QFile::link(QStringLiteral(DRAVIN_BINARY_DIR "/help"),
                                QDir(folder.path()).filePath(QStringLiteral("help"))));
        site = siteFile(QStringLiteral("site.qzd"), 38);
        convSource = siteFile(QStringLiteral("source.qzd"), 6);
    }

    void TearDown() override
    {
        if (app::frmHelp *help = app::helpWindow())
            delete help;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != w.get())
                top->close();
        if (w) {
            w->CloseAllChild();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        sheet::setSheetArea(nullptr);
        w.reset();
        fileupload::setSerialFramePort(nullptr);
        programFiles.stop();
        st->LinkKind = 0;   // the serial cable the fixture closes
        SerialFixture::TearDown();
    }

    QString siteFile(const QString &name, int16_t kind)
    {
        const QString path = tmp.filePath(name);
        auto file = files::CopyTemplate(path);
        EXPECT_TRUE(file);
        if (!file)
            return path;
        EXPECT_TRUE(files::StampFileInfo(*file, kind, 1, QStringLiteral("Land"), QStringLiteral("1234")));
        return path;
    }

    void start(Begin setup)
    {
        const bool admin = setup == Begin::AdminStart || setup == Begin::AdminFileOpen;
        app::RunOkStep(admin ? app::ADMIN : app::SUPER);
        w = std::make_unique<mdiDravin>(QString());
        w->EndProgram = [] {};
        sheet::setSheetArea(w->mdiArea());
        w->show();
        QCoreApplication::processEvents();
        if (setup == Begin::FileOpen || setup == Begin::AdminFileOpen) {
            st->DbFilePath = site;
            st->SystemKind = 38;
            st->CountryCode = 1;
            st->SourceVersion = 375;
            st->ProgramDb = files::OpenSiteFile(site);
            w->SetMainMode(app::ModeFileOpen);
            app::MakeMmcList(app::ListSheets, st->MmcList);
            w->SetTreeDisplay();
        } else if (setup == Begin::StartLan) {
            st->LinkKind = 2;
        } else if (setup == Begin::OnLine) {
            // On line as the user goes: the entry, and the exchange's code
            // in the pass-code window.
            WindowDriver driver({{"frmPW", "types the exchange's code and OK",
                                  [](QWidget *win) {
                                      type(child<QLineEdit>(win, "txtPassword"), QStringLiteral("0"));
                                      click(child<QPushButton>(win, "cmdOk"));
                                  },
                                  Ends::ClosesIt}},
                                10000);
            w->entry(mdiDravin::Menu::Link, 0)->trigger();
            ASSERT_TRUE(st->OnLine) << lastMessage().toStdString();
        }
        dialogs->messages.clear();
    }

public:
    QStringList messageTexts()
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }

    // Opens the window of `entry` as the user does and drives it through
    // `steps`; fails when a window closed before its own OK or Cancel, or
    // when a step never met its window.
    void run(QAction *entry, bool fromToolbar, std::vector<Step> steps)
    {
        ASSERT_TRUE(entry->isVisible() || fromToolbar) << entry->text().toStdString();
        ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        WindowDriver driver(std::move(steps), 30000);
        if (fromToolbar) {
            QWidget *button = w->tbrMmc()->widgetForAction(entry);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            entry->trigger();
        }
        // Windows that stay after the command returned (a report, a
        // progress window, the help): their steps run now.
        if (!WaitFor([&] { return driver.finished() || !driver.failures.isEmpty(); }, 15000))
            driver.abandon(QStringLiteral("the main path did not end"));
        WaitFor([&] { return driver.finished(); }, 2000);
        if (!driver.finished())
            driver.abandon(QStringLiteral("the main path did not end"));
        EXPECT_TRUE(driver.failures.isEmpty()) << driver.failures.join(u'\n').toStdString() << "\nmet "
                                               << driver.met.join(u',').toStdString()
                                               << "; messages: " << messageTexts().join(u'|').toStdString();
        // Nothing of the command is left on screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible() && top != w.get() && top->isModal())
                << WindowDriver::nameOf(top).toStdString() << " left open";
    }
};

// ---------------------------------------------------------------------------
// The main paths.

struct Path {
    Begin setup = Begin::Start;
    // What the test prepares before the entry is used (answers, files).
    std::function<void(EveryWindowBase &)> before;
    std::function<std::vector<Step>(EveryWindowBase &)> steps;
    std::function<void(EveryWindowBase &)> check;
};

struct Row {
    const char *key;
    // The entry is never offered: it stays disabled (or hidden) in every
    // state, and opens nothing.
    bool neverOffered = false;
    std::function<Path()> path;
};

EveryWindowBase &P(EveryWindowBase &f) { return f; }

Path noWindow(Begin setup, std::function<void(EveryWindowBase &)> check = {},
              std::function<void(EveryWindowBase &)> before = {})
{
    return {setup, std::move(before), [](EveryWindowBase &) { return std::vector<Step>{}; }, std::move(check)};
}

Path newFile()
{
    Path p;
    p.before = [](EveryWindowBase &f) { P(f).dialogs->files.push_back(P(f).tmp.filePath(QStringLiteral("new.qzd"))); };
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmNewPW", "types a pass code that the confirmation does not repeat, and OK",
             [](QWidget *win) {
                 type(child<QLineEdit>(win, "txtPassword"), QStringLiteral("1234"), true);
                 type(child<QLineEdit>(win, "txtConfirm"), QStringLiteral("4321"));
                 click(child<QPushButton>(win, "cmdOk"));
             }},
            {"frmNewPW", "types the code twice and OK",
             [](QWidget *win) {
                 type(child<QLineEdit>(win, "txtConfirm"), QStringLiteral("1234"));
                 click(child<QPushButton>(win, "cmdOk"));
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        const QString made = P(f).tmp.filePath(QStringLiteral("new.qzd"));
        EXPECT_TRUE(QFileInfo(made).isFile());
        ASSERT_TRUE(P(f).st->ProgramDb);
        EXPECT_EQ(QFileInfo(P(f).st->ProgramDb->path()), QFileInfo(made));
    };
    return p;
}

Path openFile()
{
    Path p;
    p.before = [](EveryWindowBase &f) { P(f).dialogs->files.push_back(P(f).site); };
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmPW", "types a wrong code and Enter",
             [](QWidget *win) { type(child<QLineEdit>(win, "txtPassword"), QStringLiteral("9999"), true); }},
            {"frmPW", "types the code and OK",
             [](QWidget *win) {
                 type(child<QLineEdit>(win, "txtPassword"), QStringLiteral("1234"));
                 click(child<QPushButton>(win, "cmdOk"));
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        ASSERT_TRUE(P(f).st->ProgramDb);
        EXPECT_EQ(QFileInfo(P(f).st->ProgramDb->path()), QFileInfo(P(f).site));
    };
    return p;
}

Path closeFile()
{
    return noWindow(Begin::FileOpen, [](EveryWindowBase &f) { EXPECT_FALSE(P(f).st->ProgramDb); });
}

Path saveAs()
{
    return noWindow(
        Begin::FileOpen,
        [](EveryWindowBase &f) {
            const QString copy = P(f).tmp.filePath(QStringLiteral("copy.qzd"));
            EXPECT_TRUE(QFileInfo(copy).isFile());
            ASSERT_TRUE(P(f).st->ProgramDb);
            EXPECT_EQ(QFileInfo(P(f).st->ProgramDb->path()), QFileInfo(copy));
        },
        [](EveryWindowBase &f) { P(f).dialogs->files.push_back(P(f).tmp.filePath(QStringLiteral("copy.qzd"))); });
}

Path printFile()
{
    Path p;
    p.setup = Begin::FileOpen;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmPrintFile", "ticks the first program and Print",
             [](QWidget *win) {
                 auto *window = static_cast<dump::frmPrintFile *>(win);
                 ASSERT_GT(window->grdMMC->rowCount(), 0);
                 window->grdMMC->item(0, 2)->setCheckState(Qt::Checked);
                 click(window->cmdPrint);
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &) {
        EXPECT_TRUE(QFileInfo(system::writablePath(QStringLiteral("Database.txt"))).isFile());
    };
    return p;
}

Path exitTool()
{
    // The closing question is answered No: the tool stays.
    return noWindow(
        Begin::Start, [](EveryWindowBase &f) { EXPECT_TRUE(P(f).w->isVisible()); },
        [](EveryWindowBase &f) { P(f).dialogs->answers.push_back(dialogs::Answer::No); });
}

Path onLine()
{
    Path p;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmPW", "types the exchange's code and OK",
             [](QWidget *win) {
                 type(child<QLineEdit>(win, "txtPassword"), QStringLiteral("0"));
                 click(child<QPushButton>(win, "cmdOk"));
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) { EXPECT_TRUE(P(f).st->OnLine); };
    return p;
}

Path offLine()
{
    return noWindow(Begin::OnLine, [](EveryWindowBase &f) { EXPECT_FALSE(P(f).st->OnLine); });
}

// The load item selection with nothing of the site ticked (the fixed
// system messages only), Up or Down, and the progress window to its end.
std::vector<Step> transferSteps(bool upload)
{
    std::vector<Step> steps{
        {"frmPW", "types the file's code and OK",
         [](QWidget *win) {
             type(child<QLineEdit>(win, "txtPassword"), QStringLiteral("1234"));
             click(child<QPushButton>(win, "cmdOk"));
         },
         Ends::ClosesIt},
    };
    if (upload) {
        Step compare{"frmCompare", "OK", [](QWidget *win) { click(static_cast<app::frmCompare *>(win)->cmdOk); },
                     Ends::ClosesIt};
        compare.optional = true;
        steps.push_back(compare);
    }
    steps.push_back({"frmSelectItem", "unticks All Select and Up/Down",
                     [](QWidget *win) {
                         auto *window = static_cast<app::frmSelectItem *>(win);
                         click(window->chkAll);
                         click(window->cmdUpDown);
                     },
                     Ends::ClosesIt});
    steps.push_back({"frmLoad", "waits for the run", {}, Ends::ClosesItself});
    return steps;
}

Path download()
{
    Path p;
    p.setup = Begin::OnLine;
    p.before = [](EveryWindowBase &f) {
        P(f).dialogs->answers.push_back(dialogs::Answer::No);   // into a file that exists
        P(f).dialogs->files.push_back(P(f).site);
    };
    p.steps = [](EveryWindowBase &) { return transferSteps(false); };
    p.check = [](EveryWindowBase &f) {
        EXPECT_TRUE(P(f).st->OnLine);
        EXPECT_EQ(P(f).st->TransferMode, 0);
        EXPECT_TRUE(P(f).messageTexts().join(u'|').contains(app::GetLangText(2262))) << P(f).messageTexts().join(u'|').toStdString();
    };
    return p;
}

Path upload()
{
    Path p;
    p.setup = Begin::OnLine;
    p.before = [](EveryWindowBase &f) { P(f).dialogs->files.push_back(P(f).site); };
    p.steps = [](EveryWindowBase &) { return transferSteps(true); };
    p.check = [](EveryWindowBase &f) {
        EXPECT_TRUE(P(f).st->OnLine);
        EXPECT_EQ(P(f).st->TransferMode, 0);
        EXPECT_TRUE(P(f).messageTexts().join(u'|').contains(app::GetLangText(2260))) << P(f).messageTexts().join(u'|').toStdString();
    };
    return p;
}

Path commSetup()
{
    Path p;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmLink", "chooses 9600 bps and OK",
             [](QWidget *win) {
                 auto *window = static_cast<app::frmLink *>(win);
                 window->cboRate->setCurrentText(QStringLiteral("9600"));
                 click(window->cmdOk);
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        EXPECT_EQ(P(f).st->BaudRate, 9600);
        EXPECT_EQ(settings::get(QStringLiteral("COMMSETUP"), QStringLiteral("BAUDRATE")).value_or(QString()),
                  QStringLiteral("9600"));
    };
    return p;
}

Path modemTest()
{
    Path p;
    p.before = [](EveryWindowBase &f) { f.modem(); };
    p.steps = [](EveryWindowBase &f) {
        return std::vector<Step>{
            {"frmModem", "Start, the three stages",
             [&f](QWidget *win) {
                 auto *window = static_cast<app::frmModem *>(win);
                 click(window->cmdStart);
                 for (int i = 0; i < window->lstResult->count(); ++i)
                     P(f).notes << window->lstResult->item(i)->text();
             }},
            {"frmModem", "Exit", [](QWidget *win) { click(static_cast<app::frmModem *>(win)->cmdExit); },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        EXPECT_EQ(P(f).notes.count(QStringLiteral("     Result : Succeeded !!!")), 3) << P(f).notes.join(u'|').toStdString();
    };
    return p;
}

Path fileImport()
{
    Path p;
    p.setup = Begin::FileOpen;
    p.before = [](EveryWindowBase &f) {
        P(f).dialogs->files.push_back(QStringLiteral(DRAVIN_SOURCE_DIR "/tests/import/fixtures/stations.xls"));
        // Stations 201 to 204 on ports 10 to 13, and no names yet.
        auto file = db::Database::open(P(f).site);
        file->execute(QStringLiteral("DELETE FROM [104]"));
        file->execute(QStringLiteral("DELETE FROM [724]"));
        for (int i = 0; i < 4; ++i)
            file->execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no) VALUES (?, 59, ?)"), {10 + i, 201 + i});
    };
    p.steps = [](EveryWindowBase &) {
        Step question{"frmImportQuestion", "Yes to all",
                      [](QWidget *win) {
                          auto *q = static_cast<import::frmImportQuestion *>(win);
                          if (q->chkAll->isEnabled())
                              click(q->chkAll);
                          click(q->cmdYes);
                      },
                      Ends::ClosesIt};
        question.optional = true;
        return std::vector<Step>{
            {"frmImport", "chooses the workbook, reads A2 to B6, maps two fields of 104 and Create",
             [](QWidget *win) {
                 auto *window = static_cast<import::frmImport *>(win);
                 click(window->cmdFile);
                 type(window->txtCell[0], QStringLiteral("A2"));
                 type(window->txtCell[1], QStringLiteral("B6"));
                 click(window->cmdButton[0]);
                 EXPECT_EQ(window->grdFile->model()->rowCount(), 5);
                 window->cboMmc->setCurrentIndex(window->cboMmc->findText(QStringLiteral("104")));
                 ASSERT_GE(window->grdDatabase->rowCount(), 2);
                 window->grdDatabase->item(0, 0)->setText(QStringLiteral("1"));
                 window->grdDatabase->item(1, 0)->setText(QStringLiteral("2"));
                 click(window->cmdButton[1]);
             }},
            question,
            {"frmImport", "Close", [](QWidget *win) { click(static_cast<import::frmImport *>(win)->cmdButton[2]); },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        const QVariant names = P(f).st->ProgramDb->scalar(QStringLiteral("SELECT count(*) FROM [104]"));
        EXPECT_GE(names.toInt(), 4) << P(f).messageTexts().join(u'|').toStdString();
    };
    return p;
}

// A program file opened and uploaded: on line (the serial cable), or off
// line on the LAN with or without the exchange's list of stored files.
Path fileUpload(Begin setup)
{
    Path p;
    p.setup = setup;
    p.before = [](EveryWindowBase &f) {
        QByteArray bytes(500, '\0');
        bytes.replace(0, 14, QByteArray("Zentra xxx-KVX"));
        const QString path = P(f).tmp.filePath(QStringLiteral("KVX_NEW.PGM"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        P(f).dialogs->files.push_back(path);
        P(f).dialogs->answers.assign(8, dialogs::Answer::Yes);
        P(f).dialogs->inputs = {QStringLiteral("0")};   // the pause between blocks, asked off line
    };
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmFileUpload", "opens a program file",
             [](QWidget *win) { click(static_cast<fileupload::frmFileUpload *>(win)->cmdOpen); }},
            {"frmFileUpload", "Upload",
             [](QWidget *win) { click(static_cast<fileupload::frmFileUpload *>(win)->cmdUpload); }, Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        EXPECT_TRUE(WaitFor([&] { return P(f).programFiles.lastUpload().size() == 500; }, 5000))
            << P(f).messageTexts().join(u'|').toStdString();
    };
    return p;
}

Path conversion()
{
    Path p;
    p.before = [](EveryWindowBase &f) { P(f).dialogs->files.push_back(P(f).convSource); };
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmConvDb", "chooses the source",
             [](QWidget *win) { click(buttonIn(win, QStringLiteral("..."))); }},
            {"frmConvDb", "types a wrong pass code and Enter",
             [](QWidget *win) { type(static_cast<app::frmConvDb *>(win)->txtPassword, QStringLiteral("9999"), true); }},
            {"frmConvDb", "types the pass code and Enter",
             [](QWidget *win) { type(static_cast<app::frmConvDb *>(win)->txtPassword, QStringLiteral("1234"), true); }},
            {"frmConvDb", "chooses Zentra500LP and names the target",
             [](QWidget *win) {
                 auto *window = static_cast<app::frmConvDb *>(win);
                 click(window->optSystem[5]);
                 type(window->txtName, QStringLiteral("converted"));
             }},
            {"frmConvDb", "Start", [](QWidget *win) { click(static_cast<app::frmConvDb *>(win)->cmdStart); },
             Ends::ClosesIt},
            {"frmResult", "reads the check list and closes it",
             [](QWidget *win) { click(static_cast<preview::PreviewWindow *>(win)->closeButton()); }, Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        const QString target = QFileInfo(P(f).convSource).absolutePath() + QStringLiteral("/converted.qzd");
        ASSERT_TRUE(QFileInfo(target).isFile());
        auto converted = db::Database::open(target, db::Database::OpenMode::ReadOnly);
        EXPECT_EQ(converted->scalar(QStringLiteral("SELECT System_id FROM file_info WHERE use = -1")).toInt(), 37);
        // The source was chosen once: Enter in the pass-code box pressed no
        // other button.
        EXPECT_EQ(P(f).dialogs->fileRequests.size(), 1);
        EXPECT_TRUE(P(f).messageTexts().contains(app::GetLangText(2226))) << P(f).messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(P(f).messageTexts().contains(app::GetLangText(9157))) << P(f).messageTexts().join(u'|').toStdString();
    };
    return p;
}

Path language(bool offered)
{
    // The question is answered No: nothing changes and nothing opens.
    if (!offered)
        return {};
    return noWindow(
        Begin::Start, [](EveryWindowBase &f) { EXPECT_EQ(P(f).st->LangIndex, 0); },
        [](EveryWindowBase &f) { P(f).dialogs->answers.push_back(dialogs::Answer::No); });
}

Path setCardConfiguration()
{
    Path p;
    p.setup = Begin::FileOpen;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmChild", "reads the card map and closes the sheet",
             [](QWidget *win) {
                 auto *sheetWindow = static_cast<sheet::frmChild *>(win);
                 EXPECT_GT(sheetWindow->grdForm->grid()->rows(), 0);
                 sheetWindow->tbrChild_ButtonClick(sheet::FnClose);
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) { EXPECT_TRUE(P(f).w->mdiArea()->subWindowList().isEmpty()); };
    return p;
}

Path viewCardConfiguration()
{
    Path p;
    p.setup = Begin::FileOpen;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmCard", "Escape", [](QWidget *win) { QTest::keyClick(win, Qt::Key_Escape); }, Ends::ClosesIt},
        };
    };
    return p;
}

Path displaySetup()
{
    Path p;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmDisplay", "OK", [](QWidget *win) { click(child<QPushButton>(win, "cmdButton_0")); }, Ends::ClosesIt},
        };
    };
    return p;
}

Path arrangement(Begin setup)
{
    // No window of its own: the sheets are arranged.
    return noWindow(setup);
}

Path helpContents()
{
    Path p;
    p.steps = [](EveryWindowBase &f) {
        return std::vector<Step>{
            {"frmHelp", "follows a link, Go Back, Go Forward, Contents, Close",
             [&f](QWidget *win) {
                 auto *help = static_cast<app::frmHelp *>(win);
                 const QString contents = help->browser->source().toLocalFile();
                 EXPECT_TRUE(contents.endsWith(QStringLiteral("/index.html"))) << contents.toStdString();
                 help->browser->setSource(QUrl(QStringLiteral("100.html")));
                 const QString page = help->browser->source().toLocalFile();
                 EXPECT_TRUE(page.endsWith(QStringLiteral("/100.html"))) << page.toStdString();
                 click(help->cmdBack);
                 EXPECT_EQ(help->browser->source().toLocalFile(), contents);
                 click(help->cmdForward);
                 EXPECT_EQ(help->browser->source().toLocalFile(), page);
                 click(help->cmdContents);
                 EXPECT_EQ(help->browser->source().toLocalFile(), contents);
                 P(f).notes << help->browser->toPlainText();
                 click(help->cmdClose);
             },
             Ends::ClosesIt},
        };
    };
    p.check = [](EveryWindowBase &f) {
        ASSERT_FALSE(P(f).notes.isEmpty());
        EXPECT_TRUE(P(f).notes.first().contains(app::GetLangText(30360)));
    };
    return p;
}

Path about()
{
    Path p;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmAbout", "Escape", [](QWidget *win) { QTest::keyClick(win, Qt::Key_Escape); }, Ends::ClosesIt},
        };
    };
    return p;
}

Path history()
{
    Path p;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmDetails", "chooses another version",
             [](QWidget *win) {
                 auto *list = child<QComboBox>(win, "cboList");
                 ASSERT_GT(list->count(), 1);
                 list->setCurrentIndex(1);
                 EXPECT_GT(child<QListWidget>(win, "lstDetail")->count(), 0);
             }},
            {"frmDetails", "Close", [](QWidget *win) { click(child<QPushButton>(win, "Command1_1")); }, Ends::ClosesIt},
        };
    };
    return p;
}

Path conversionLog()
{
    Path p;
    p.setup = Begin::FileOpen;
    p.before = [](EveryWindowBase &) {
        QFile log(system::writablePath(QStringLiteral("conversion.log")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("A converted file.\r\n");
    };
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmLogPrint", "Close",
             [](QWidget *win) { click(static_cast<preview::PreviewWindow *>(win)->closeButton()); }, Ends::ClosesIt},
        };
    };
    return p;
}

Path report()
{
    Path p;
    p.setup = Begin::AdminFileOpen;
    p.steps = [](EveryWindowBase &) {
        return std::vector<Step>{
            {"frmReport", "Close",
             [](QWidget *win) { click(static_cast<preview::PreviewWindow *>(win)->closeButton()); }, Ends::ClosesIt},
        };
    };
    return p;
}

Path changeLayout()
{
    // The tree turns to the other order; no window opens.
    return noWindow(
        Begin::FileOpen,
        [](EveryWindowBase &f) { EXPECT_NE(QString::number(P(f).st->TreeByGroup), P(f).notes.value(0)); },
        [](EveryWindowBase &f) { P(f).notes << QString::number(P(f).st->TreeByGroup); });
}

Path customerUtility()
{
    return noWindow(Begin::AdminStart, {}, [](EveryWindowBase &) {
        settings::set(QStringLiteral("FORMDEF"), QStringLiteral("CUSTOMER_UTILITY"), QStringLiteral("/bin/true"));
    });
}

const std::vector<Row> &table()
{
    static const std::vector<Row> rows = {
        {"File > New...", false, newFile},
        {"File > Open...", false, openFile},
        {"File > Close", false, closeFile},
        {"File > Save As", false, saveAs},
        {"File > Print...", false, printFile},
        {"File > Exit", false, exitTool},
        {"Link > Mode : On-Line", false, onLine},
        {"Link > Mode : Off-Line", false, offLine},
        {"Link > Download from System", false, download},
        {"Link > Upload to System", false, upload},
        {"Link > CommSetup", false, commSetup},
        {"Link > MODEM Test", false, modemTest},
        {"Option > File Import", false, fileImport},
        {"Option > File Upload", false, [] { return fileUpload(Begin::OnLine); }},
        {"Option > File Upload_Offline", false, [] { return fileUpload(Begin::StartLan); }},
        {"Option > Database Conversion", false, conversion},
        {"Option > Select Language > English", false, [] { return language(true); }},
        {"Option > Select Language > Korean", false, [] { return language(true); }},
        {"Option > Select Language > German", true, {}},
        {"Option > Select Language > Portugal", true, {}},
        {"Option > Select Language > Norsk", true, {}},
        {"Option > Select Language > Danish", false, [] { return language(true); }},
        {"Option > Select Language > Dutch", false, [] { return language(true); }},
        {"Option > Select Language > Italian", false, [] { return language(true); }},
        {"Option > Select Language > Spanish", false, [] { return language(true); }},
        {"Option > Select Language > Swedish", false, [] { return language(true); }},
        {"Option > Select Language > Russian", true, {}},
        {"Card Configuration > Set Card Configuration", false, setCardConfiguration},
        {"Card Configuration > View Card Configuration", false, viewCardConfiguration},
        {"Window > Display Setup", false, displaySetup},
        {"Window > Cascade", false, [] { return arrangement(Begin::FileOpen); }},
        {"Window > Tile Horizontally", false, [] { return arrangement(Begin::FileOpen); }},
        {"Window > Tile Vertically", false, [] { return arrangement(Begin::FileOpen); }},
        {"Window > Arrange Icons", false, [] { return arrangement(Begin::FileOpen); }},
        {"Window > Close All", false, [] { return arrangement(Begin::FileOpen); }},
        {"Help > Contents/Index", false, helpContents},
        {"Help > About  Dravin", false, about},
        {"Help > About  Dravin History", false, history},
        {"Help > Database Conversion Informations", false, conversionLog},
        {"Report > Extension Reports > Extension List", false, report},
        {"Report > Extension Reports > Extension Details", false, report},
        {"Report > Extension Reports > Key Programming", false, report},
        {"Report > Trunk Reports > Trunk List", false, report},
        {"Report > Trunk Reports > DID Translation", false, report},
        {"Report > Group Reports > Pickup Groups", false, report},
        {"Report > Group Reports > Station Groups", false, report},
        {"Report > Group Reports > Internal Page Zones", false, report},
        {"Report > Group Reports > External Page Zones", false, report},
        {"Report > Tables > Holiday Schedule", false, report},
        {"Report > Tables > System Speed Dial", false, report},
        {"Report > Tables > Authorisation Codes", false, report},
        {"Report > Tables > Account Codes", false, report},
        {"Report > Tables > CLIP Translation", false, report},
        {"Toolbar > New", false, newFile},
        {"Toolbar > Open", false, openFile},
        {"Toolbar > Close", false, closeFile},
        {"Toolbar > Change layout", false, changeLayout},
        {"Toolbar > On line", false, onLine},
        {"Toolbar > Off line", false, offLine},
        {"Toolbar > Upload", false, upload},
        {"Toolbar > Download", false, download},
        {"Toolbar > Card", false, setCardConfiguration},
        {"Toolbar > Program files", false, [] { return fileUpload(Begin::StartLan); }},
        {"Toolbar > Setup", false, commSetup},
        {"Toolbar > Exit", false, exitTool},
        {"Toolbar > About", false, about},
        {"Toolbar > Help", false, helpContents},
        {"Toolbar > Customer utility", false, customerUtility},
    };
    return rows;
}

const Row *rowOf(const QString &key)
{
    for (const Row &r : table())
        if (QString::fromLatin1(r.key) == key)
            return &r;
    return nullptr;
}

std::vector<std::string> keys()
{
    std::vector<std::string> out;
    for (const Row &r : table())
        out.emplace_back(r.key);
    return out;
}

class EveryEntry : public EveryWindowBase {};

// The table knows every entry of the menus and the toolbar, and only those.
TEST_F(EveryEntry, TheTableHasARowForEveryEntry)
{
    start(Begin::Start);
    QStringList missing, stale;
    const auto entries = everyEntry(*w);
    for (const auto &[key, action] : entries)
        if (!rowOf(key))
            missing << key;
    for (const Row &r : table())
        if (!entries.count(QString::fromLatin1(r.key)))
            stale << QString::fromLatin1(r.key);
    EXPECT_EQ(missing, QStringList{}) << "entries without a main path in the table";
    EXPECT_EQ(stale, QStringList{}) << "rows without an entry";
    EXPECT_GT(entries.size(), 60u);
}

class EveryWindow : public EveryWindowBase, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryWindow, OpensThroughItsEntryAndStaysUntilItsOwnOkOrCancel)
{
    const QString key = QString::fromStdString(GetParam());
    const Row *row = rowOf(key);
    ASSERT_NE(row, nullptr);
    if (row->neverOffered) {
        for (Begin setup : {Begin::Start, Begin::AdminStart}) {
            start(setup);
            QAction *entry = everyEntry(*w).at(key);
            EXPECT_FALSE(entry->isEnabled() && entry->isVisible());
            w.reset();
        }
        return;
    }
    const Path path = row->path();
    start(path.setup);
    if (HasFatalFailure())
        return;
    QAction *entry = everyEntry(*w).at(key);
    if (path.before)
        path.before(*this);
    run(entry, key.startsWith(QStringLiteral("Toolbar > ")), path.steps(*this));
    if (path.check)
        path.check(*this);
}

// Windows met as the user meets them, beyond their main path: what they show
// and ask on the way.
class WindowsOnTheWay : public EveryWindowBase {};

// Display Setup closed after a change asks about the display settings, in
// the words of its own window.
TEST_F(WindowsOnTheWay, DisplaySetupAsksAboutItsOwnSettingsOnClose)
{
    start(Begin::Start);
    dialogs->answers.push_back(dialogs::Answer::No);
    run(everyEntry(*w).at(QStringLiteral("Window > Display Setup")), false,
        {{"frmDisplay", "Default, then Close", [](QWidget *win) {
              click(child<QPushButton>(win, "cmdButton_1"));
              click(child<QPushButton>(win, "cmdButton_2"));
          },
          Ends::ClosesIt}});
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, app::GetLangText(32680));
    EXPECT_NE(dialogs->messages[0].text, app::GetLangText(2010));
    EXPECT_EQ(dialogs->messages[0].title, app::GetLangText(2011));
    EXPECT_EQ(dialogs->messages[0].buttons, dialogs::Buttons::YesNo);
}

// A program file the upload refuses (one for another model, an empty one)
// leaves the window on screen where it stood: nothing is sent, the user
// chooses again.
TEST_F(WindowsOnTheWay, FileUploadKeepsItsWindowOnARefusedFile)
{
    start(Begin::OnLine);
    programFiles.setStorage(1 << 20, QStringLiteral("ZENTRA100"), false);
    const auto programFile = [&](const QString &name, const QByteArray &header) {
        QByteArray bytes = header;
        if (!bytes.isEmpty())
            bytes = bytes.leftJustified(500, '\0');
        const QString path = tmp.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };
    struct Refused {
        const char *what;
        QString path;
        int text;
    };
    const Refused refused[] = {
        {"a file of the other model", programFile(QStringLiteral("KVX_500.PGM"), "Zentra 500-KVX"), 9171},
        {"an empty file", programFile(QStringLiteral("KVX_EMPTY.PGM"), {}), 32750},
    };
    QPoint stood;
    std::vector<Step> steps;
    for (const Refused &r : refused) {
        dialogs->files.push_back(r.path);
        steps.push_back({"frmFileUpload", QStringLiteral("opens %1 and Upload").arg(QLatin1String(r.what)),
                         [&stood, &r, this](QWidget *win) {
                             auto *window = static_cast<fileupload::frmFileUpload *>(win);
                             if (stood.isNull())
                                 stood = window->pos();
                             dialogs->messages.clear();
                             click(window->cmdOpen);
                             click(window->cmdUpload);
                             EXPECT_EQ(messageTexts(), QStringList{app::GetLangText(int16_t(r.text))}) << r.what;
                             EXPECT_TRUE(window->isVisible()) << r.what;
                             EXPECT_EQ(window->pos(), stood) << r.what;
                         }});
    }
    steps.push_back({"frmFileUpload", "Close",
                     [](QWidget *win) { click(static_cast<fileupload::frmFileUpload *>(win)->cmdClose); },
                     Ends::ClosesIt});
    run(everyEntry(*w).at(QStringLiteral("Option > File Upload")), false, std::move(steps));
    EXPECT_EQ(programFiles.lastUpload().size(), 0);
}

namespace {

// A program file for any model's main board, of `size` bytes.
QString writeProgramFile(const QString &path, qint64 size)
{
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 7);
    bytes.replace(0, 14, QByteArray("Zentra xxx-KVX"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

} // namespace

// On the LAN an exchange may answer the last block with its write progress
// at once, or with an acknowledgement of type 0 (which the list mode does
// not read) and then its progress: the progress ends the wait for the
// answer, and the run shows it to its end.
TEST_F(WindowsOnTheWay, FileUploadTakesWriteProgressAsTheAnswerToTheLastBlock)
{
    using Fault = sim::ProgramFileService::FaultKind;
    for (const Fault answer : {Fault::ProgressOnly, Fault::TypeZero}) {
        SCOPED_TRACE(int(answer));
        start(Begin::StartLan);
        programFiles.addFault({sim::ProgramFileService::Reply::LastBlock, answer, 0});
        dialogs->files.push_back(writeProgramFile(tmp.filePath(QStringLiteral("KVX_NEW.PGM")), 2500));
        // The link's time stands still while the progress window shows, so
        // a wait for an answer that never comes would not end: should the
        // run still wait long after the exchange has answered, the guard
        // moves the time past every wait.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] { clock->advance(10 * 60 * 1000); });
        guard.start(20000);
        run(everyEntry(*w).at(QStringLiteral("Option > File Upload")), false,
            {{"frmFileUpload", "opens a program file and Upload",
              [](QWidget *win) {
                  auto *window = static_cast<fileupload::frmFileUpload *>(win);
                  click(window->cmdOpen);
                  click(window->cmdUpload);
              },
              Ends::ClosesIt}});
        guard.stop();
        EXPECT_EQ(programFiles.lastUpload().size(), 2500);
        // Written, then the elapsed times.
        const QStringList texts = messageTexts();
        ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts[0], app::GetLangText(2159));
        EXPECT_EQ(dialogs->messages[1].title, app::GetLangText(2261));
        w.reset();
    }
}

// A program file whose length changed after it was opened (grown by 5,000
// bytes, or shrunk) is refused before anything is sent: the window stays
// with the reason, and the file opened again goes whole.
TEST_F(WindowsOnTheWay, FileUploadRefusesAFileChangedSinceItWasOpened)
{
    start(Begin::StartLan);
    const QString path = writeProgramFile(tmp.filePath(QStringLiteral("KVX_NEW.PGM")), 3000);
    std::vector<Step> steps;
    for (const qint64 size : {8000, 1000}) {
        dialogs->files.push_back(path);
        steps.push_back({"frmFileUpload", QStringLiteral("opens the file, which then becomes %1 bytes long, and Upload").arg(size),
                         [this, path, size](QWidget *win) {
                             auto *window = static_cast<fileupload::frmFileUpload *>(win);
                             writeProgramFile(path, 3000);
                             click(window->cmdOpen);
                             writeProgramFile(path, size);
                             dialogs->messages.clear();
                             click(window->cmdUpload);
                             EXPECT_EQ(messageTexts(), QStringList{app::GetLangText(32753)}) << size;
                             EXPECT_TRUE(window->isVisible()) << size;
                         }});
    }
    dialogs->files.push_back(path);
    steps.push_back({"frmFileUpload", "opens the file again and Upload",
                     [this](QWidget *win) {
                         auto *window = static_cast<fileupload::frmFileUpload *>(win);
                         EXPECT_TRUE(programFiles.lastUpload().isEmpty());
                         for (const QByteArray &m : programFiles.messages())
                             EXPECT_NE(uint8_t(m.at(1)), 19) << "a start message went";
                         click(window->cmdOpen);
                         click(window->cmdUpload);
                     },
                     Ends::ClosesIt});
    run(everyEntry(*w).at(QStringLiteral("Option > File Upload")), false, std::move(steps));
    EXPECT_EQ(programFiles.lastUpload().size(), 1000);
}

// A run that stops before the transfer (the exchange refuses the start
// message) shows the window again where it stood, each time: also after the
// user has dragged it elsewhere, which places it through the window system
// (not through the program).
TEST_F(WindowsOnTheWay, FileUploadComesBackWhereItStood)
{
    start(Begin::StartLan);
    dialogs->files.push_back(writeProgramFile(tmp.filePath(QStringLiteral("KVX_NEW.PGM")), 2500));
    QPoint stood;
    std::vector<Step> steps;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        programFiles.addFault({sim::ProgramFileService::Reply::Start, sim::ProgramFileService::FaultKind::Refuse, 0});
        steps.push_back({"frmFileUpload", QStringLiteral("Upload, refused (attempt %1)").arg(attempt),
                         [&stood, attempt](QWidget *win) {
                             auto *window = static_cast<fileupload::frmFileUpload *>(win);
                             if (attempt == 1) {
                                 click(window->cmdOpen);
                                 ASSERT_NE(window->windowHandle(), nullptr);
                                 window->windowHandle()->setPosition(window->windowHandle()->position() + QPoint(40, 30));
                                 QCoreApplication::processEvents();
                                 stood = window->pos();
                             }
                             EXPECT_EQ(window->pos(), stood) << attempt;
                             click(window->cmdUpload);
                         },
                         Ends::ClosesIt});
    }
    steps.push_back({"frmFileUpload", "Close",
                     [&stood](QWidget *win) {
                         auto *window = static_cast<fileupload::frmFileUpload *>(win);
                         EXPECT_EQ(window->pos(), stood);
                         click(window->cmdClose);
                     },
                     Ends::ClosesIt});
    run(everyEntry(*w).at(QStringLiteral("Option > File Upload")), false, std::move(steps));
    EXPECT_EQ(messageTexts().count(app::GetLangText(2155)), 3) << messageTexts().join(u'|').toStdString();
}

// The conversion of a Zentra500M source to a Zentra500L: the card-move grid
// shows its headings, its four rows and every text whole at the window's
// size, the title is whole, the close button closes the window (no file is
// open), and the source's chooser starts in a folder that exists.
TEST_F(WindowsOnTheWay, ConversionShowsItsCardGridWhole)
{
    start(Begin::Start);
    const QString source = siteFile(QStringLiteral("m.qzd"), 1);
    {
        auto file = db::Database::open(source);
        file->execute(QStringLiteral("DELETE FROM [999]"));
        const int cards[] = {40, 37, 41, 23};   // MISC, XEJ, LAN and one the layout does not list
        for (int slot = 0; slot < 12; ++slot)
            file->execute(QStringLiteral("INSERT INTO [999] VALUES (0, ?, ?)"), {slot, slot >= 8 ? cards[slot - 8] : 31});
    }
    dialogs->files.push_back(source);
    const auto readable = [](app::frmConvDb *window) {
        QStringList cut;
        const QTableWidget *grid = window->grdCard;
        if (!grid->isVisible())
            return QStringList{QStringLiteral("no card grid")};
        const QRect room = grid->viewport()->rect();
        const QHeaderView *header = grid->horizontalHeader();
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString heading = grid->horizontalHeaderItem(c)->text();
            if (header->sectionSizeHint(c) > header->sectionSize(c))
                cut << QStringLiteral("heading \"%1\"").arg(heading);
            if (header->sectionViewportPosition(c) + header->sectionSize(c) > room.width())
                cut << QStringLiteral("heading \"%1\" off the grid").arg(heading);
        }
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QModelIndex index = grid->model()->index(r, c);
                const QRect cell = grid->visualRect(index);
                if (!room.contains(cell))
                    cut << QStringLiteral("cell (%1,%2) off the grid").arg(r).arg(c);
                QStyleOptionViewItem option;
                option.initFrom(grid);
                option.font = grid->font();
                option.fontMetrics = grid->fontMetrics();
                const int needed = grid->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (QWidget *pick = grid->cellWidget(r, c))
                    if (pick->sizeHint().width() > pick->width() || pick->width() > cell.width())
                        cut << QStringLiteral("pick list (%1,%2)").arg(r).arg(c);
                if (!grid->cellWidget(r, c) && needed > cell.width())
                    cut << QStringLiteral("cell \"%1\"").arg(index.data().toString());
            }
        }
        if (widgets::TitleWidth(*window, window->windowTitle()) > window->width())
            cut << QStringLiteral("title \"%1\"").arg(window->windowTitle());
        return cut;
    };
    run(everyEntry(*w).at(QStringLiteral("Option > Database Conversion")), false,
        {{"frmConvDb", "chooses the source",
          [this](QWidget *win) {
              click(buttonIn(win, QStringLiteral("...")));
              ASSERT_EQ(dialogs->fileRequests.size(), 1);
              EXPECT_TRUE(QFileInfo(dialogs->fileRequests[0].folder).isDir())
                  << dialogs->fileRequests[0].folder.toStdString();
          }},
         {"frmConvDb", "types the pass code and Enter",
          [](QWidget *win) { type(static_cast<app::frmConvDb *>(win)->txtPassword, QStringLiteral("1234"), true); }},
         {"frmConvDb", "chooses Zentra500L and reads the card grid",
          [&readable](QWidget *win) {
              auto *window = static_cast<app::frmConvDb *>(win);
              click(window->optSystem[3]);
              QCoreApplication::processEvents();
              EXPECT_EQ(window->grdCard->rowCount(), 4);
              const QStringList cut = readable(window);
              EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
          }},
         {"frmConvDb", "Close",
          [](QWidget *win) {
              QStringList captions;
              QPushButton *close = nullptr;
              for (QPushButton *b : win->findChildren<QPushButton *>()) {
                  captions << plain(b->text());
                  if (b->isVisible() && plain(b->text()) == plain(app::GetLangText(250)))
                      close = b;
              }
              EXPECT_FALSE(captions.contains(plain(app::GetLangText(102)))) << captions.join(u'|').toStdString();
              EXPECT_NE(close, nullptr) << captions.join(u'|').toStdString();
              if (close)
                  click(close);
              else
                  static_cast<QDialog *>(win)->reject();
          },
          Ends::ClosesIt}});
}

namespace {

// The names of a folder's entries, each with the bytes of what it holds
// (a link: where it leads).
std::map<QString, QByteArray> entriesOf(const QString &folder)
{
    std::map<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QFileInfo &e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out[e.fileName()] = e.isSymLink() ? e.symLinkTarget().toUtf8() : e.isFile() ? FileBytes(e.filePath()) : QByteArray("<>");
    return out;
}

} // namespace

// The print dialog of every window that prints offers no file to print to,
// and should a printer come back from it with the name of a file, nothing is
// written there: files are written by Save PDF, which checks the name.
TEST_F(WindowsOnTheWay, PrintingWritesNoFileWhateverThePrintDialogLeavesInThePrinter)
{
    using Button = std::function<QAbstractButton *(QWidget *)>;
    struct Case {
        const char *entry;
        Begin setup;
        const char *window;
        Button print, close;
    };
    const Button previewPrint = [](QWidget *win) { return static_cast<preview::PreviewWindow *>(win)->printButton(); };
    const Button previewClose = [](QWidget *win) { return static_cast<preview::PreviewWindow *>(win)->closeButton(); };
    const Case cases[] = {
        {"Help > About  Dravin History", Begin::FileOpen, "frmDetails",
         [](QWidget *win) { return child<QPushButton>(win, "Command1_0"); },
         [](QWidget *win) { return child<QPushButton>(win, "Command1_1"); }},
        {"Report > Extension Reports > Extension List", Begin::AdminFileOpen, "frmReport", previewPrint, previewClose},
    };
    const QString toFile = QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        start(c.setup);
        const QString folderOfSite = QFileInfo(site).absolutePath();
        const auto before = entriesOf(folderOfSite);
        bool fileOffered = true;
        QStringList printers;
        bool printed = false;
        run(everyEntry(*w).at(QString::fromLatin1(c.entry)), false,
            {{c.window, "Print", [&](QWidget *win) { click(c.print(win)); }},
             {"QPrintDialog", "looks for a file to print to, and OK with the open site file given to the printer",
              [&](QWidget *win) {
                  auto *dialog = static_cast<QPrintDialog *>(win);
                  fileOffered = dialog->testOption(QAbstractPrintDialog::PrintToFile);
                  for (QComboBox *list : dialog->findChildren<QComboBox *>())
                      for (int i = 0; i < list->count(); ++i)
                          printers << list->itemText(i);
                  // The printer as a dialog that printed to a file leaves it.
                  QObject::connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), dialog,
                                   [this, &printed](QPrinter *printer) {
                                       printer->setOutputFormat(QPrinter::PdfFormat);
                                       printer->setOutputFileName(site);
                                       printed = true;
                                   });
                  dialog->accept();
              },
              Ends::ClosesIt},
             {c.window, "Close", [&](QWidget *win) { click(c.close(win)); }, Ends::ClosesIt}});
        EXPECT_TRUE(printed);
        EXPECT_FALSE(fileOffered);
        EXPECT_FALSE(printers.contains(toFile)) << printers.join(u'|').toStdString();
        EXPECT_EQ(entriesOf(folderOfSite), before);
        w->CloseAllChild();
        w.reset();
        st->ProgramDb.reset();
    }
}

// A link to another site file at the name of each file the tool names
// itself, the command that writes it run as the user runs it: the link gives
// way to the tool's own file, and the site file it led to, and every other
// file of that file's folder, stay as they were.
TEST_F(WindowsOnTheWay, FilesTheToolNamesReplaceALinkAtTheirNameAndNeverTheFileItLeadsTo)
{
    struct Case {
        const char *command;
        Begin setup;
        std::function<QStringList()> names;
        std::function<void(WindowsOnTheWay &)> run;
    };
    // The command of an entry, along the main path of its row.
    const auto entry = [](const char *key) {
        return [key](WindowsOnTheWay &f) {
            const Path path = rowOf(QString::fromLatin1(key))->path();
            if (path.before)
                path.before(f);
            f.run(everyEntry(*f.w).at(QString::fromLatin1(key)), false, path.steps(f));
            if (path.check)
                path.check(f);
        };
    };
    const Case cases[] = {
        {"Link > Mode : On-Line", Begin::Start, [] { return QStringList{link::CommLogPath(), link::WorkDbPath()}; },
         entry("Link > Mode : On-Line")},
        {"Option > Database Conversion", Begin::Start,
         [] { return QStringList{print::LogFilePath(print::LogFile::ConversionCheck)}; },
         entry("Option > Database Conversion")},
        {"the memory dump from the tree", Begin::FileOpen,
         [] { return QStringList{system::writablePath(QStringLiteral("DumpData.txt"))}; },
         [](WindowsOnTheWay &f) {
             P(f).st->SelectedMmc = QStringLiteral("3");
             app::ShowTraceWindow();
             auto *trace = f.w->findChild<app::frmTrace *>();
             ASSERT_NE(trace, nullptr);
             // A page as a request leaves it, saved to the file.
             trace->dump().rows.resize(64);
             EXPECT_TRUE(trace->dump().SaveDumpToFile());
             trace->Command1_Click(3);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    const QString others = tmp.filePath(QStringLiteral("others"));
    ASSERT_TRUE(QDir().mkpath(others));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        start(c.setup);
        if (HasFatalFailure())
            return;
        const QStringList names = c.names();
        for (const QString &name : names) {
            const QString other = QDir(others).filePath(QFileInfo(name).fileName() + QStringLiteral(".qzd"));
            QFile::remove(other);
            ASSERT_TRUE(QFile::copy(site, other));
            QFile::remove(name);
            ASSERT_TRUE(QFile::link(other, name)) << name.toStdString();
        }
        const auto before = entriesOf(others);
        c.run(*this);
        for (const QString &name : names) {
            const QFileInfo now(name);
            EXPECT_TRUE(now.isFile() && !now.isSymLink()) << name.toStdString();
        }
        EXPECT_EQ(entriesOf(others), before);
        if (st->OnLine)
            app::mainHooks().LinkCommand(1);
        if (w)
            w->CloseAllChild();
        w.reset();
        st->ProgramDb.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, EveryWindow, ::testing::ValuesIn(keys()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
