// The tool in the languages its menu offers: the main window's menus, a
// message, a sheet's item texts, and the fixed windows, whose every caption
// fits its control in the font in use.
#include "app/frmAbout.h"
#include "app/frmDisplay.h"
#include "app/frmNewPW.h"
#include "app/frmPW.h"
#include "app/mdiDravin.h"
#include "core/hooks.h"
#include "core/language.h"
#include "core/maincommands.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "programs/dispatch.h"
#include "sheet/sheetsite.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;
namespace set = dravin::settings;

namespace {

// Captions of the visible labels and buttons of a window that are wider than
// their control in the window's font.
QStringList CutCaptions(QWidget *window)
{
    QStringList cut;
    auto tooNarrow = [&](QWidget *w, const QString &text, int needed) {
        if (w->isVisibleTo(window) && !text.trimmed().isEmpty() && w->width() < needed)
            cut << QStringLiteral("%1 \"%2\" (%3 < %4)").arg(QString::fromLatin1(w->metaObject()->className()), text)
                       .arg(w->width()).arg(needed);
    };
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->wordWrap() || l->text().contains(u'<') || !l->pixmap().isNull())
            continue;
        int widest = 0;
        for (const QString &line : l->text().split(u'\n'))
            widest = std::max(widest, l->fontMetrics().horizontalAdvance(QString(line).remove(u'&')));
        tooNarrow(l, l->text(), widest + 2 * l->margin() + l->indent() * 0);
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        tooNarrow(b, b->text(), b->minimumSizeHint().width());
    return cut;
}

struct Language {
    int index;
    const char *file;       // the menu's File entry in that language
    const char *disable;    // item text of code "Disable"
};

class Languages : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG"), QString::number(GetParam().index));
        ReadStartupSettings();
        RunOkStep(SUPER);
    }
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    ScopedMainHooks hooks;
};

} // namespace

TEST_P(Languages, MainWindowMessagesAndFixedWindowsSpeakTheLanguage)
{
    const Language lang = GetParam();
    ASSERT_TRUE(LanguageOffered(lang.index));
    EXPECT_EQ(st->LangIndex, lang.index);
    EXPECT_EQ(st->ItemTable, ItemTableFor(lang.index));

    mdiDravin w(QString{});
    w.show();
    EXPECT_EQ(w.entry(mdiDravin::Menu::Main, 0)->text(), QString::fromUtf8(lang.file));
    // The language in use is ticked and offered.
    EXPECT_TRUE(w.entry(mdiDravin::Menu::Lang, lang.index)->isChecked());
    EXPECT_TRUE(w.entry(mdiDravin::Menu::Lang, lang.index)->isEnabled());

    // A message box shows the language's text.
    script->answers.push_back(dialogs::Answer::No);
    EXPECT_FALSE(ChangeLanguage(0));
    ASSERT_EQ(script->messages.size(), 1);
    EXPECT_EQ(script->messages[0].text, GetLangText(9195));
    EXPECT_NE(script->messages[0].text, QStringLiteral("Dravin closes when the language is changed. Do you want to change the language?"));

    // The fixed windows: every caption fits.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(std::make_unique<files::frmPW>());
    windows.emplace_back(std::make_unique<files::frmNewPW>());
    windows.emplace_back(std::make_unique<frmAbout>());
    windows.emplace_back(std::make_unique<frmDisplay>());
    for (auto &win : windows) {
        win->show();
        QApplication::processEvents();
        EXPECT_EQ(CutCaptions(win.get()), QStringList{}) << win->metaObject()->className();
    }
}

TEST_P(Languages, ASheetShowsTheLanguagesItemTexts)
{
    const Language lang = GetParam();
    test::SheetSite site{38};
    site.st->LangIndex = static_cast<uint8_t>(lang.index);
    site.st->ItemTable = ItemTableInForce(site.layout(), lang.index);
    site.st->DefaultTable = DefaultTableInForce(site.layout(), lang.index);
    EXPECT_EQ(site.st->ItemTable, ItemTableFor(lang.index));
    auto rs = site.layout().openRecordset(
        QStringLiteral("SELECT text FROM %1 WHERE text IS NOT NULL").arg(site.st->ItemTable));
    QStringList texts;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        texts << rs->value(0).toString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(lang.disable)));
    EXPECT_FALSE(texts.contains(QStringLiteral("Disable")));
}

INSTANTIATE_TEST_SUITE_P(Offered, Languages,
                         ::testing::Values(Language{1, "\xed\x8c\x8c\xec\x9d\xbc(&F)", "\xec\x82\xac\xec\x9a\xa9 \xec\x95\x88 \xed\x95\xa8"},
                                           Language{5, "&Filer", "Deaktiver"},
                                           Language{8, "&Archivo", "Desactivar"}),
                         [](const auto &info) { return std::to_string(info.param.index); });
