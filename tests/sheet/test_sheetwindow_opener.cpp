// The sheet opener in a multiple-document area, offscreen: a program opens
// in a sheet window laid out from the layout database (from the main
// window's tree as well), a program without a layout shows the layout
// message and offers no Save, ten child windows are the most, a window of
// the same program makes way for the new one after its edits are dealt
// with, Previous and Next walk the program list, and on line the program's
// messages are fetched first.
#include "sheetwindow_site.h"

#include "core/mainwindow_api.h"
#include "core/startup.h"
#include "app/mdiDravin.h"
#include "widgets/gridview.h"
#include "platform/settings/settings.h"

#include <QAction>
#include <QDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;
using sheet::frmChild;

namespace {

class Opener : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("0|59|2001|\\N\n1|59|2002|3002\n2|19|2003|\\N\n"));
    }
    SheetWindowSite site;
};

TEST_F(Opener, OpensTheSheetLaidOutAndFilled)
{
    site.open(724);
    ASSERT_EQ(site.windows().size(), 1);
    frmChild *w = site.windows().first();
    sheet::SheetDoc &doc = w->doc();
    EXPECT_EQ(doc.txtMmc, QStringLiteral("724"));
    EXPECT_EQ(site.st->ChildCount, 1);
    EXPECT_TRUE(site.st->SelectedMmc.isEmpty());
    // The caption names the function group and the program's title.
    const app::MmcListEntry &e = site.st->MmcList[site.entryOf(724)];
    EXPECT_EQ(w->windowTitle(), app::GetLangText(static_cast<int16_t>(6001 + e.mmc_group)) + " -> " + e.text);
    // Shape and captions of the layout database, the grid shown by the fill.
    EXPECT_EQ(doc.grdForm.cols(), 7);
    EXPECT_EQ(doc.grdForm.fixedRows(), 1);
    EXPECT_EQ(doc.grdForm.textMatrix(0, 5), QStringLiteral("Tenant 1"));
    EXPECT_TRUE(doc.grdForm.visible());
    EXPECT_TRUE(doc.built());
    // The port and device map offers Cut and Repeat but not Copy and Paste.
    EXPECT_TRUE(doc.buttonEnabled(sheet::FnRepeat));
    EXPECT_TRUE(doc.buttonEnabled(sheet::FnCut));
    EXPECT_FALSE(doc.buttonEnabled(sheet::FnCopy));
    EXPECT_FALSE(w->button(sheet::FnPaste)->isEnabled());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(sheet::ActiveSheet(), &doc);
}

TEST_F(Opener, AProgramWithoutLayoutShowsTheLayoutMessageAndOffersNoSave)
{
    site.layout().execute(QStringLiteral("DELETE FROM sheet_draw WHERE mmc_no = 724"));
    site.open(724);
    ASSERT_EQ(site.windows().size(), 1);
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.first().text, app::GetLangText(2340));
    EXPECT_EQ(site.dialogs->messages.first().title, app::GetLangText(2341));
    const sheet::SheetDoc &doc = site.windows().first()->doc();
    EXPECT_FALSE(doc.built());
    for (int fn : {sheet::FnSave, sheet::FnCut, sheet::FnPaste, sheet::FnRepeat})
        EXPECT_FALSE(doc.buttonEnabled(fn)) << fn;
}

TEST_F(Opener, TenWindowsAtMostAndTheSameProgramIsReplaced)
{
    // Ten sheets of ten programs.
    QList<int16_t> programs;
    for (const app::MmcListEntry &e : site.st->MmcList)
        if (programs.size() < 10 && e.mmc_group != 6)
            programs << e.mmc_no;
    for (int16_t p : programs)
        site.open(p);
    ASSERT_EQ(site.windows().size(), 10);
    EXPECT_EQ(site.st->ChildCount, 10);

    // An eleventh is refused before anything else.
    site.dialogs->messages.clear();
    site.open(724);
    site.settle();
    EXPECT_EQ(site.windows().size(), 10);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, app::GetLangText(2320));
    EXPECT_EQ(site.dialogs->messages[0].title, app::GetLangText(2321));
    EXPECT_TRUE(site.st->SelectedMmc.isEmpty());

    // A program already open is closed first, so it opens again.
    site.open(programs[3]);
    site.settle();
    EXPECT_EQ(site.windows().size(), 10);
    EXPECT_EQ(site.st->ChildCount, 10);
    EXPECT_EQ(sheet::ActiveSheet()->program(), programs[3]);
}

TEST_F(Opener, ReopeningAModifiedSheetAsksFirst)
{
    site.open(724);
    ASSERT_FALSE(site.windows().isEmpty());
    frmChild *first = site.windows().first();
    first->doc().setModified(true);
    first->doc().env.portMap[2].tenant1No = QStringLiteral("2999");

    // Cancel keeps the window and its edits; nothing opens.
    site.dialogs->answers = {Answer::Cancel};
    site.open(724);
    site.settle();
    ASSERT_EQ(site.windows().size(), 1);
    EXPECT_EQ(site.windows().first(), first);
    EXPECT_TRUE(first->doc().modified());
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.last().buttons, dialogs::Buttons::YesNoCancel);

    // Yes saves it, then the sheet opens afresh from the saved table.
    site.dialogs->answers = {Answer::Yes};
    site.open(724);
    site.settle();
    ASSERT_EQ(site.windows().size(), 1);
    EXPECT_NE(site.windows().first(), first);
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 2")).toString(),
              QStringLiteral("2999"));
    EXPECT_FALSE(site.windows().first()->doc().modified());
    EXPECT_EQ(site.st->ChildCount, 1);
}

TEST_F(Opener, EachSheetKeepsItsOwnModifiedFlag)
{
    site.open(724);
    site.open(101);
    frmChild *map = site.windowOf(724);
    frmChild *other = site.windowOf(101);
    ASSERT_TRUE(map && other);
    EXPECT_EQ(sheet::ActiveSheet(), &other->doc());

    site.area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(map->parentWidget()));
    EXPECT_EQ(sheet::ActiveSheet(), &map->doc());
    site.st->SheetDirty = true;   // an edit of the port and device map
    site.area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));
    EXPECT_FALSE(site.st->SheetDirty);
    EXPECT_FALSE(other->doc().modified());
    EXPECT_TRUE(map->doc().modified());

    // Closing all child windows asks about the modified sheet only, with
    // Yes, No and Cancel.
    site.dialogs->messages.clear();
    site.dialogs->answers = {Answer::No};
    for (QMdiSubWindow *sub : site.area.subWindowList())
        sub->close();
    site.settle();
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, app::GetLangText(2010));
    EXPECT_EQ(site.dialogs->messages[0].buttons, dialogs::Buttons::YesNoCancel);
    EXPECT_TRUE(site.windows().isEmpty());
    EXPECT_EQ(site.st->ChildCount, 0);
}

TEST_F(Opener, ASheetIsNeverStoredIntoAnotherFile)
{
    site.open(724);
    ASSERT_FALSE(site.windows().isEmpty());
    frmChild *w = site.windows().first();
    w->doc().setModified(true);
    w->doc().env.portMap[2].tenant1No = QStringLiteral("2999");

    // Another file becomes the current database before the sheets close.
    const QString other = site.dir.filePath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(site.program().path(), other));
    site.st->ProgramDb = db::Database::open(other);
    EXPECT_FALSE(w->doc().databaseOpen());

    site.dialogs->messages.clear();
    w->parentWidget()->close();
    site.settle();
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(9530)});
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 2")).toString(),
              QStringLiteral("2003"));
}

// Previous and Next from the sheet of `from`, off line or on line.
struct NeighbourCase {
    int16_t from;
    uint8_t direction;
    bool onLine;
    int16_t opens;        // 0: nothing opens
    int16_t endMessage;   // 2017 (first), 2019 (last) or 0
};
void PrintTo(const NeighbourCase &c, std::ostream *os)
{
    *os << "from " << c.from << " direction " << int(c.direction) << (c.onLine ? " on line" : "");
}

class Neighbours : public ::testing::TestWithParam<NeighbourCase> {
protected:
    void SetUp() override
    {
        // A short list: groups 6 and 8 are passed over off line.
        auto entry = [](uint8_t index, int16_t mmc, uint8_t group) {
            app::MmcListEntry e;
            e.index = index;
            e.mmc_no = mmc;
            e.msg_id = 247;   // opened without a download
            e.mmc_group = group;
            e.text = QString::number(mmc);
            return e;
        };
        site.st->MmcList = {entry(0, 100, 1), entry(1, 101, 6), entry(2, 102, 8), entry(3, 103, 2),
                            entry(4, 104, 6)};
    }
    SheetWindowSite site;
};

TEST_P(Neighbours, WalkTheList)
{
    const NeighbourCase c = GetParam();
    site.open(c.from);
    site.st->OnLine = c.onLine;
    site.dialogs->messages.clear();
    uint8_t fn = c.direction;
    site.windowOf(c.from)->doc().ExcutetbrChildFunction(fn);
    site.settle();
    if (c.opens) {
        ASSERT_NE(sheet::ActiveSheet(), nullptr);
        EXPECT_EQ(sheet::ActiveSheet()->program(), c.opens);
        EXPECT_EQ(site.windows().size(), 2);
    } else {
        EXPECT_EQ(site.windows().size(), 1);
    }
    if (c.endMessage) {
        const QString text = app::GetLangText(2016) + QString::number(c.from) + app::GetLangText(c.endMessage);
        ASSERT_FALSE(site.dialogs->messages.isEmpty());
        EXPECT_EQ(site.dialogs->messages.first().text, text);
        EXPECT_EQ(site.dialogs->messages.first().title, app::GetLangText(c.endMessage == 2017 ? 2018 : 2020));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, Neighbours,
    ::testing::Values(NeighbourCase{100, sheet::FnNext, false, 103, 0},     // 101 and 102 passed over
                      NeighbourCase{100, sheet::FnNext, true, 101, 0},      // on line every entry
                      NeighbourCase{103, sheet::FnPrevious, false, 100, 0},
                      NeighbourCase{103, sheet::FnPrevious, true, 102, 0},
                      NeighbourCase{100, sheet::FnPrevious, false, 0, 2017},  // the first entry
                      NeighbourCase{100, sheet::FnPrevious, true, 0, 2017},
                      NeighbourCase{103, sheet::FnNext, false, 0, 2019},    // only group 6 follows
                      NeighbourCase{104, sheet::FnNext, true, 0, 2019}),    // the last entry
    [](const ::testing::TestParamInfo<NeighbourCase> &info) {
        return std::string(info.param.direction == sheet::FnNext ? "Next" : "Previous") + "From"
            + std::to_string(info.param.from) + (info.param.onLine ? "OnLine" : "OffLine");
    });

TEST_F(Opener, PreviousAsksAboutTheModifiedSheetFirst)
{
    site.open(724);
    ASSERT_FALSE(site.windows().isEmpty());
    sheet::SheetDoc &doc = site.windows().first()->doc();
    doc.setModified(true);
    site.dialogs->answers = {Answer::No};
    uint8_t fn = sheet::FnPrevious;
    doc.ExcutetbrChildFunction(fn);
    site.settle();
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.first().text, app::GetLangText(2010));
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(site.windows().size(), 2);
}

// Previous on a sheet whose save fails asks the save question once: the
// failure is told, the sheet keeps its edit and stays open, and the
// neighbour opens.
TEST_F(Opener, PreviousAsksOnceWhenTheSaveFails)
{
    site.open(724);
    ASSERT_FALSE(site.windows().isEmpty());
    sheet::SheetDoc &doc = site.windows().first()->doc();
    for (const char *event : {"INSERT", "UPDATE", "DELETE"})
        site.program().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON [724] "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                   .arg(QLatin1String(event)));
    grid::SheetGrid &g = doc.grdForm;
    bool edited = false;
    for (int r = g.fixedRows(); r < g.rows() && !edited; ++r)
        for (int c = g.fixedCols(); c < g.cols() && !edited; ++c)
            if (g.textMatrix(r, c).trimmed() == QLatin1String("2001")) {
                g.setTextMatrix(r, c, QStringLiteral("2009"));
                edited = true;
            }
    ASSERT_TRUE(edited);
    doc.setModified(true);
    site.dialogs->answers = {Answer::Yes};
    uint8_t fn = sheet::FnPrevious;
    doc.ExcutetbrChildFunction(fn);
    site.settle();
    EXPECT_EQ(site.messages().count(app::GetLangText(2010)), 1) << site.messages().join(u'|').toStdString();
    EXPECT_GT(site.messages().size(), 1) << "the failure was not told";
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(site.windows().size(), 2);
}

// On line: the messages fetched, in order, and what a failure leaves.
class OnLineOpener : public Opener {
protected:
    void SetUp() override
    {
        Opener::SetUp();
        site.st->OnLine = true;
        site.sheetHooks->RequestMmcData = [this](int16_t id, uint8_t command, const QString &text) {
            requests << QStringLiteral("%1/%2/%3").arg(id).arg(command).arg(text);
            site.st->LinkState = replies.isEmpty() ? 1 : replies.takeFirst();
        };
        site.mainHooks->EnableLockOutTimer = [this](bool on) { timer << on; };
    }
    // Opens the first list entry of `msgId`, as program `mmc`.
    void openMessage(int16_t msgId, int16_t mmc = 724)
    {
        site.st->MmcList[site.entryOf(mmc)].msg_id = msgId;
        site.open(mmc);
    }
    QStringList requests;
    QList<int> replies;
    QList<bool> timer;
};

TEST_F(OnLineOpener, CompanionMessagesGoFirstAndAFailureOpensNothing)
{
    openMessage(144);
    EXPECT_EQ(requests, (QStringList{"144/255/", "145/255/"}));
    EXPECT_EQ(site.windows().size(), 1);
    EXPECT_EQ(timer, (QList<bool>{false, true}));

    // The first of two fails: the second is not asked for, no window opens,
    // and the lock-out timer runs again.
    ASSERT_FALSE(site.windows().isEmpty());
    site.windows().first()->closeWithoutQuestion();
    site.settle();
    requests.clear();
    timer.clear();
    replies = {0};
    openMessage(6);
    EXPECT_EQ(requests, QStringList{"111/255/"});
    EXPECT_TRUE(site.windows().isEmpty());
    EXPECT_EQ(timer, (QList<bool>{false, true}));
    EXPECT_TRUE(site.st->SelectedMmc.isEmpty());
}

TEST_F(OnLineOpener, AProgramTheSystemDoesNotHaveIsReported)
{
    replies = {4};
    openMessage(118);
    EXPECT_TRUE(site.windows().isEmpty());
    EXPECT_TRUE(site.messages().contains(QStringLiteral("No corresponding MMC....")));
}

TEST_F(OnLineOpener, TheKeyOfMessage237IsSixCharacters)
{
    site.dialogs->inputs = {QStringLiteral("7")};
    openMessage(237);
    EXPECT_EQ(requests, QStringList{"237/255/000007"});

    // No key: nothing is asked of the system.
    ASSERT_FALSE(site.windows().isEmpty());
    site.windows().first()->closeWithoutQuestion();
    site.settle();
    requests.clear();
    site.dialogs->inputs = {std::nullopt};
    openMessage(237);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(site.windows().isEmpty());
    ASSERT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(site.messages().last(), app::GetLangText(2306) + app::GetLangText(2324));
}

// A real main window over a site file with one port, its sheets opened
// through the installed opener.
class SheetInMainWindow : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    QTemporaryDir files;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    app::ScopedMainHooks hooks;
    std::unique_ptr<app::mdiDravin> w;

    void SetUp() override
    {
        sheet::setSheetCommandLine(QStringLiteral("dravin"));
        settings::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        app::ReadStartupSettings();
        app::RunOkStep(app::SUPER);
        w = std::make_unique<app::mdiDravin>(QString());
        sheet::InstallSheetOpener();

        st->DbFilePath = QDir(files.path()).filePath(QStringLiteral("site.qzd"));
        ASSERT_TRUE(QFile::copy(QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), st->DbFilePath));
        QFile(st->DbFilePath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        st->SourceVersion = 375;
        st->SystemKind = 38;
        st->CountryCode = 1;
        st->ProgramDb = db::Database::open(st->DbFilePath);
        AddRows(*st->ProgramDb, QStringLiteral("724"), QStringLiteral("0|59|2001|\\N\n"));
        w->SetMainMode(app::ModeFileOpen);
        app::MakeMmcList(app::ListSheets, st->MmcList);
        w->SetTreeDisplay();
    }
    void TearDown() override
    {
        w.reset();
        sheet::setSheetCommandLine(QString());
    }

    // Double-clicks program 724 in the tree; the sheet window that opened.
    frmChild *open724()
    {
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(w->tvTreeView()); *it; ++it)
            if ((*it)->text(0).startsWith(QStringLiteral("724")))
                node = *it;
        if (!node)
            return nullptr;
        w->tvTreeView_NodeClick(node);
        w->tvTreeView_DblClick();
        const auto subs = w->mdiArea()->subWindowList();
        return subs.size() == 1 ? qobject_cast<frmChild *>(subs.first()->widget()) : nullptr;
    }
};

TEST_F(SheetInMainWindow, DoubleClickOnTheTreeOpensTheSheet)
{
    frmChild *sheetWindow = open724();
    ASSERT_NE(sheetWindow, nullptr);
    EXPECT_EQ(sheetWindow->doc().program(), 724);
    EXPECT_EQ(sheetWindow->doc().grdForm.textMatrix(0, 5), QStringLiteral("Tenant 1"));
    EXPECT_EQ(st->ChildCount, 1);

    // A state change closes it (nothing to ask: it is not modified).
    w->SetMainMode(app::ModeFileClosed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
}

// Closing the tool with a modified sheet offers to save it into its own file
// before the databases close.
TEST_F(SheetInMainWindow, ClosingTheToolOffersToSaveAModifiedSheet)
{
    frmChild *sheetWindow = open724();
    ASSERT_NE(sheetWindow, nullptr);
    sheet::SheetDoc &doc = sheetWindow->doc();
    int row = -1;
    for (int r = doc.grdForm.fixedRows(); r < doc.grdForm.rows(); ++r)
        if (doc.grdForm.textMatrix(r, 5) == QStringLiteral("2001"))
            row = r;
    ASSERT_GE(row, 0);
    // Typed through the cell rules, which keep the port map in step.
    ASSERT_EQ(sheet::ApplyCellText(doc.editContext, row, 5, QStringLiteral("2002")), sheet::CellTextResult::Accepted);
    doc.setModified(true);

    // Yes to ending the tool, Yes to saving the sheet.
    script->answers = {dialogs::Answer::Yes, dialogs::Answer::Yes};
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(st->ProgramDb->scalar(QStringLiteral("SELECT tenant1_no FROM 724 WHERE port_no = 0")).toString(),
              QStringLiteral("2002"));
}

} // namespace
