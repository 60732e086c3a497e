// Help: the build writes HTML pages for every offered language (a contents
// page and a page per program of the tree); F1 on a sheet and the sheet's
// Help open its program's page, Help > Contents the contents page.  The
// address goes to an injected opener: no browser starts.
#include "app/mdiDravin.h"
#include "core/hooks.h"
#include "core/language.h"
#include "core/maincommands.h"
#include "core/mainmode.h"
#include "core/programlist.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/sheetlogic.h"
#include "support/testsupport.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;
namespace set = dravin::settings;

namespace {

QDir builtHelp() { return QDir(QStringLiteral(DRAVIN_BINARY_DIR "/help")); }

QString pageText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The pages of every offered language cover every program of the kind-38
// tree, each headed by the program's title in the language, and the
// contents page links them all.
TEST(HelpPages, EveryProgramOfTheTreeHasItsPageInEveryOfferedLanguage)
{
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
    ReadStartupSettings();
    RunOkStep(SUPER);
    st->SystemKind = 38;
    st->CountryCode = 1;
    st->DbVersion = 375;
    int languages = 0;
    for (int lang = 0; lang <= 10; ++lang) {
        if (!LanguageOffered(lang))
            continue;
        SCOPED_TRACE(lang);
        ++languages;
        st->LangIndex = static_cast<uint8_t>(lang);
        MakeMmcList(ListSheets, st->MmcList);
        ASSERT_GT(st->MmcList.size(), 100);
        const QDir pages(builtHelp().filePath(HelpFolderName(st->LangIndex)));
        const QString contents = pageText(pages.filePath(QStringLiteral("index.html")));
        ASSERT_FALSE(contents.isEmpty()) << pages.path().toStdString();
        EXPECT_TRUE(contents.contains(GetLangText(30360).toHtmlEscaped()));
        QStringList missing;
        for (const MmcListEntry &e : st->MmcList) {
            const QString file = HelpPageFileName(e.mmc_no);
            const QString page = pageText(pages.filePath(file));
            if (!page.contains(QStringLiteral("<h1>%1</h1>").arg(e.text.toHtmlEscaped()))
                || !contents.contains(QStringLiteral("href=\"%1\"").arg(file)))
                missing << QString::number(e.mmc_no);
        }
        EXPECT_EQ(missing, QStringList{});
    }
    EXPECT_GE(languages, 2);
}

// What a page holds comes from the sheet: the columns' headers, the entries
// a column's pick list offers in the language, the range of a column's
// cells and the selectors.
TEST(HelpPages, APageListsTheSheetsColumnsChoicesRangesAndSelectors)
{
    // 105: a station selector and four columns.
    const QString english = pageText(builtHelp().filePath(QStringLiteral("Help_eng/105.html")));
    ASSERT_FALSE(english.isEmpty());
    for (const char *part : {"<th>Column</th><th>Choices</th><th>Range</th>", "<h2>Selectors</h2>",
                             "<dt>Station</dt>", "<tr><td>Entry</td>", "<tr><td>Number</td>"})
        EXPECT_TRUE(english.contains(QLatin1String(part))) << part;
    // 505: the ranges of the clock's cells and the weekdays it offers, the
    // latter in the language.
    const QString clock = pageText(builtHelp().filePath(QStringLiteral("Help_eng/505.html")));
    EXPECT_TRUE(clock.contains(QStringLiteral("<tr><td>Month</td><td></td><td>1 - 12</td></tr>"))) << clock.toStdString();
    EXPECT_TRUE(clock.contains(QStringLiteral("<td>SUN, MON, TUE, WED, THU, FRI, SAT</td>"))) << clock.toStdString();
    const QString korean = pageText(builtHelp().filePath(QStringLiteral("Help_kor/505.html")));
    EXPECT_TRUE(korean.contains(QStringLiteral("<td>1 - 12</td>")));
    EXPECT_FALSE(korean.contains(QStringLiteral("SUN, MON"))) << korean.toStdString();
    // Some column of some page offers a list, and some column a range.
    bool choices = false;
    bool range = false;
    const QDir eng(builtHelp().filePath(QStringLiteral("Help_eng")));
    for (const QString &name : eng.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString page = pageText(eng.filePath(name));
        static const QRegularExpression listed(QStringLiteral("<tr><td>[^<]*</td><td>[^<]+, [^<]+</td>"));
        static const QRegularExpression ranged(QStringLiteral("<td>-?\\d+ - -?\\d+</td></tr>"));
        choices = choices || page.contains(listed);
        range = range || page.contains(ranged);
    }
    EXPECT_TRUE(choices);
    EXPECT_TRUE(range);
}

// Help > Contents shows the contents page in a text browser of the tool's
// own (no outside viewer is needed): a link shows its page, Go Back and Go
// Forward walk the pages shown, Contents returns to the contents page, and
// a link to a page that is not there names it and leaves the page shown.
TEST(HelpWindow, ContentsLinksBackForwardAndAMissingPage)
{
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    ScopedMainHooks hooks;
    ASSERT_TRUE(QFile::link(builtHelp().path(), QDir(folder.path()).filePath(QStringLiteral("help"))));
    set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
    ReadStartupSettings();
    RunOkStep(SUPER);
    mdiDravin w(QString{});
    w.show();
    QCoreApplication::processEvents();
    const QString contents = HelpFilePath(0);

    w.entry(mdiDravin::Menu::Help, 0)->trigger();
    QCoreApplication::processEvents();
    // The page shows in a window of the tool, in a text browser.
    QTextBrowser *browser = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != &w)
            if (auto *b = top->findChild<QTextBrowser *>())
                browser = b;
    ASSERT_NE(browser, nullptr);
    QWidget *window = browser->window();
    EXPECT_EQ(browser->source().toLocalFile(), contents);
    EXPECT_TRUE(browser->toPlainText().contains(GetLangText(30360)));
    const auto button = [window](int16_t textId) {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == GetLangText(textId))
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    ASSERT_NE(button(30380), nullptr);
    EXPECT_FALSE(button(30380)->isEnabled());

    // A click on the link of program 100.
    QTextCursor link;
    for (QTextBlock block = browser->document()->begin(); block.isValid() && link.isNull(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == QStringLiteral("100.html")) {
                link = QTextCursor(browser->document());
                link.setPosition(it.fragment().position() + 1);
                break;
            }
    ASSERT_FALSE(link.isNull());
    browser->setTextCursor(link);
    browser->ensureCursorVisible();
    const QPoint at = browser->cursorRect(link).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    const QString page = QFileInfo(contents).absolutePath() + QStringLiteral("/100.html");
    EXPECT_EQ(browser->source().toLocalFile(), page);

    QTest::mouseClick(button(30380), Qt::LeftButton);
    EXPECT_EQ(browser->source().toLocalFile(), contents);
    QTest::mouseClick(button(30381), Qt::LeftButton);
    EXPECT_EQ(browser->source().toLocalFile(), page);
    QTest::mouseClick(button(30360), Qt::LeftButton);
    EXPECT_EQ(browser->source().toLocalFile(), contents);

    // A missing page is named; the window stays on its page.
    script->messages.clear();
    browser->setSource(QUrl(QStringLiteral("9999.html")));
    ASSERT_EQ(script->messages.size(), 1);
    EXPECT_TRUE(script->messages[0].text.startsWith(GetLangText(9520)));
    EXPECT_TRUE(script->messages[0].text.endsWith(QFileInfo(contents).absolutePath() + QStringLiteral("/9999.html")))
        << script->messages[0].text.toStdString();
    EXPECT_EQ(browser->source().toLocalFile(), contents);

    QTest::mouseClick(button(30382), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

class SheetHelp : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The program folder holds the help the build wrote.
        ASSERT_TRUE(QFile::link(builtHelp().path(), QDir(folder.path()).filePath(QStringLiteral("help"))));
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG"), QString::number(GetParam()));
        ReadStartupSettings();
        RunOkStep(SUPER);
        previous = SetHelpOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        SetHelpOpener(previous);
        sheet::setSheetArea(nullptr);
    }

    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    ScopedMainHooks hooks;
    QList<QUrl> opened;
    HelpOpener previous;
};

TEST_P(SheetHelp, F1OnASheetOpensItsProgramsPageAndContentsTheContents)
{
    const uint8_t lang = static_cast<uint8_t>(GetParam());
    ASSERT_EQ(st->LangIndex, lang);
    mdiDravin w(QString{});
    hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
    sheet::setSheetArea(w.mdiArea());
    st->DbFilePath = QDir(folder.path()).filePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(QFile::copy(QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), st->DbFilePath));
    QFile(st->DbFilePath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    st->SourceVersion = 375;
    st->SystemKind = 38;
    st->CountryCode = 1;
    st->ProgramDb = db::Database::open(st->DbFilePath);
    w.SetMainMode(ModeFileOpen);
    MakeMmcList(ListSheets, st->MmcList);
    w.SetTreeDisplay();
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();

    const QDir pages(QDir(folder.path()).filePath(QStringLiteral("help/") + HelpFolderName(lang)));
    for (int16_t program : {100, 301, 705}) {
        SCOPED_TRACE(program);
        const auto it = std::find_if(st->MmcList.begin(), st->MmcList.end(),
                                     [program](const MmcListEntry &e) { return e.mmc_no == program; });
        ASSERT_NE(it, st->MmcList.end());
        st->SelectedMmc = QString::number(it->index);
        OpenMmcSheet();
        const auto subs = w.mdiArea()->subWindowList();
        ASSERT_FALSE(subs.isEmpty());
        auto *sheetWindow = qobject_cast<sheet::frmChild *>(subs.last()->widget());
        ASSERT_NE(sheetWindow, nullptr);
        w.mdiArea()->setActiveSubWindow(subs.last());
        QApplication::setActiveWindow(&w);
        sheetWindow->grdForm->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), sheetWindow->grdForm);
        const QUrl page = QUrl::fromLocalFile(pages.filePath(HelpPageFileName(program)));

        opened.clear();
        QTest::keyClick(sheetWindow->grdForm, Qt::Key_F1);
        EXPECT_EQ(opened, QList<QUrl>{page});
        // The page speaks the language: it is headed by the title in it.
        EXPECT_TRUE(pageText(page.toLocalFile()).contains(it->text.toHtmlEscaped()));

        opened.clear();
        sheetWindow->tbrChild_ButtonClick(sheet::FnHelp);
        EXPECT_EQ(opened, QList<QUrl>{page});
    }
    opened.clear();
    w.entry(mdiDravin::Menu::Help, 0)->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(pages.filePath(QStringLiteral("index.html")))});
    // No help was missing.
    for (const auto &m : script->messages)
        EXPECT_FALSE(m.text.startsWith(GetLangText(9520))) << m.text.toStdString();
    w.CloseAllChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndKorean, SheetHelp, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "English" : "Korean"; });

} // namespace
