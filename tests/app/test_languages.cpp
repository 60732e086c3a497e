// The tool in the languages its menu offers: the main window's menus, a
// message, a sheet's item texts, and the fixed windows, whose every caption
// fits its control in the font in use.
#include "app/frmLink.h"
#include "app/frmAbout.h"
#include "app/frmDisplay.h"
#include "app/frmNewPW.h"
#include "app/frmPW.h"
#include "app/mdiDravin.h"
#include "core/hooks.h"
#include "core/language.h"
#include "core/maincommands.h"
#include "core/mainwindow_api.h"
#include "core/startup.h"
#include "core/state.h"
#include "core/toolkittexts.h"
#include "fileupload/windows/frmFileUpload.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "programs/dispatch.h"
#include "sheet/sheetsite.h"
#include "support/testsupport.h"

#include <functional>

#include <QAbstractButton>
#include <QDialog>
#include <QGlyphRun>
#include <QTranslator>
#include <QLibraryInfo>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QPushButton>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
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

// The characters of `text` that the fonts Qt resolves for `font` (the font
// itself and its fallbacks) draw as a missing glyph (a box).
QString MissingGlyphs(const QString &text, const QFont &font)
{
    QString missing;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'&' || missing.contains(c))
            continue;
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            if (run.glyphIndexes().contains(0u) && !missing.contains(c))
                missing += c;
    }
    return missing;
}

// Every text a window shows on its labels, buttons, menus and tooltips, with
// the font it is drawn in, whose characters have no glyph.
QStringList TextsWithoutGlyphs(QWidget *window)
{
    QStringList out;
    auto check = [&out](const QString &text, const QFont &font, const char *what) {
        const QString missing = MissingGlyphs(text, font);
        if (!missing.isEmpty())
            out << QStringLiteral("%1 \"%2\" lacks \"%3\" (%4)").arg(QLatin1String(what), text, missing,
                                                                       QFontInfo(font).family());
    };
    for (QLabel *l : window->findChildren<QLabel *>())
        check(l->text(), l->font(), "label");
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        check(b->text(), b->font(), "button");
    for (QMenu *m : window->findChildren<QMenu *>()) {
        check(m->title(), m->font(), "menu");
        for (QAction *a : m->actions())
            check(a->text(), m->font(), "entry");
    }
    for (QAction *a : window->findChildren<QAction *>())
        check(a->toolTip(), QToolTip::font(), "tooltip");
    return out;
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
    // The tree pane's caption, with no file open.
    EXPECT_EQ(w.lblMode()->text(), GetLangText(st->TreeByGroup ? 6000 : 6001));
    EXPECT_NE(w.lblMode()->text(), QStringLiteral("Functional Mode"));
    EXPECT_NE(w.lblMode()->text(), QStringLiteral("Numerical Mode"));
    // The language in use is ticked and offered.
    EXPECT_TRUE(w.entry(mdiDravin::Menu::Lang, lang.index)->isChecked());
    EXPECT_TRUE(w.entry(mdiDravin::Menu::Lang, lang.index)->isEnabled());

    // A message box shows the language's text.
    script->answers.push_back(dialogs::Answer::No);
    EXPECT_FALSE(ChangeLanguage(0));
    ASSERT_EQ(script->messages.size(), 1);
    EXPECT_EQ(script->messages[0].text, GetLangText(9195));
    EXPECT_NE(script->messages[0].text, QStringLiteral("Dravin closes when the language is changed. Do you want to change the language?"));

    // The MODEM Test window's title is its menu entry's text in the
    // language, without the access key's mark.
    {
        frmModem modem;
        EXPECT_EQ(modem.windowTitle(), GetLangText(42).remove(u'&').trimmed());
        if (GetLangText(42) != QStringLiteral("MODEM &Test")) {
            EXPECT_NE(modem.windowTitle(), QStringLiteral("MODEM Test"));
        }
    }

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

// Korean needs a font of its own (DejaVu has no Hangul): every text the main
// window and the fixed windows show has its glyphs in the fonts in use.
TEST_P(Languages, EveryTextShownHasItsGlyphsInTheFontsInUse)
{
    mdiDravin w(QString{});
    w.show();
    QApplication::processEvents();
    // The main window's own texts are in the language, not in English.
    ASSERT_EQ(w.entry(mdiDravin::Menu::Main, 0)->text(), QString::fromUtf8(GetParam().file));
    EXPECT_EQ(TextsWithoutGlyphs(&w), QStringList{});
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(std::make_unique<files::frmPW>());
    windows.emplace_back(std::make_unique<files::frmNewPW>());
    windows.emplace_back(std::make_unique<frmAbout>());
    windows.emplace_back(std::make_unique<frmDisplay>());
    for (auto &win : windows) {
        win->show();
        QApplication::processEvents();
        EXPECT_EQ(TextsWithoutGlyphs(win.get()), QStringList{}) << win->metaObject()->className();
    }
    // The probe itself sees a box: a code point no font draws (unassigned).
    EXPECT_FALSE(MissingGlyphs(QString(QChar(0x0378)), w.font()).isEmpty());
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

// Starts the tool in each language the menu offers, as a user with the
// installer's rights, and calls `check(index)` while that start stands.
static void InEachOfferedLanguage(const std::function<void(int)> &check)
{
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    for (int index = 0; index <= 10; ++index) {
        ScopedState st;
        dialogs::ScopedScriptedDialogs script;
        ScopedMainHooks hooks;
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG"), QString::number(index));
        ReadStartupSettings();
        RunOkStep(SUPER);
        if (!LanguageOffered(index))
            continue;
        EXPECT_EQ(st->LangIndex, index);
        if (st->LangIndex == index)
            check(index);
    }
}

// In every language the menu offers, each menu bar of the tool (the main
// window's, and any other window's) gives each of its menus an access key
// of its own: Alt and that letter opens one menu, not the first of several.
TEST(MenuAccessKeys, EveryMenuBarOfEveryOfferedLanguageHasDistinctKeys)
{
    QStringList languages;
    InEachOfferedLanguage([&](int index) {
        mdiDravin w(QString{});
        w.show();
        QApplication::processEvents();
        const QString language = w.entry(mdiDravin::Menu::Lang, index)->text().remove(u'&');
        languages << language;
        QList<QMenuBar *> bars;
        for (QWidget *top : QApplication::topLevelWidgets())
            bars += top->findChildren<QMenuBar *>();
        ASSERT_FALSE(bars.isEmpty()) << language.toStdString();
        for (const QMenuBar *bar : bars) {
            // Every menu of the bar, shown in this state or another.
            QMap<QKeySequence, QStringList> byKey;
            for (const QAction *menu : bar->actions()) {
                if (menu->isSeparator())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(menu->text());
                EXPECT_FALSE(key.isEmpty()) << language.toStdString() << ": \"" << menu->text().toStdString()
                                            << "\" has no access key";
                if (!key.isEmpty())
                    byKey[key] << menu->text();
            }
            for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
                EXPECT_EQ(it.value().size(), 1) << language.toStdString() << ": "
                                                << it.key().toString(QKeySequence::NativeText).toStdString()
                                                << " opens " << it.value().join(QStringLiteral(", ")).toStdString();
        }
    });
    // English and the languages the build completes; the check ran on each.
    EXPECT_GE(languages.size(), 7) << languages.join(u',').toStdString();
}

// In every language the menu offers, each drop-down menu of the tool and
// each submenu (the main window's, and the upload-mode menu of the
// program-file window) gives every entry it shows an access key of its own:
// the letter chooses one entry, not the first of several, and no entry is
// left without one.  So do the lists the tool makes: the languages, the
// report heads, the Window menu's list of eleven child windows (ten sheets
// and the dump window).  The main window is seen off line and on line,
// where the Link menu shows different entries.
TEST(MenuAccessKeys, EveryMenuOfEveryOfferedLanguageHasDistinctKeys)
{
    QStringList languages;
    InEachOfferedLanguage([&](int index) {
        mdiDravin w(QString{});
        w.show();
        fileupload::frmFileUpload upload(std::make_unique<fileupload::FileUploadSession>(false, false));
        QApplication::processEvents();
        const QString language = w.entry(mdiDravin::Menu::Lang, index)->text().remove(u'&');
        languages << language;
        for (const int mode : {ModeStart, ModeOnLine}) {
            w.SetMainMode(mode);
            for (int n = 1; n <= 11; ++n) {
                auto *child = new QWidget;
                child->setWindowTitle(QStringLiteral("%1 Sheet").arg(100 + n));
                w.mdiArea()->addSubWindow(child)->show();
            }
            emit w.mainMenu(4)->aboutToShow();
            int menus = 0;
            for (QWidget *widget : QApplication::allWidgets()) {
                const auto *menu = qobject_cast<QMenu *>(widget);
                if (!menu)
                    continue;
                ++menus;
                QMap<QKeySequence, QStringList> byKey;
                for (const QAction *entry : menu->actions()) {
                    if (entry->isSeparator() || !entry->isVisible())
                        continue;
                    const QKeySequence key = QKeySequence::mnemonic(entry->text());
                    EXPECT_FALSE(key.isEmpty()) << language.toStdString() << ", " << menu->title().toStdString()
                                                << " (mode " << mode << "): \"" << entry->text().toStdString()
                                                << "\" has no access key";
                    if (!key.isEmpty())
                        byKey[key] << entry->text();
                }
                for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
                    EXPECT_EQ(it.value().size(), 1)
                        << language.toStdString() << ", " << menu->title().toStdString() << " (mode " << mode
                        << "): " << it.key().toString(QKeySequence::NativeText).toStdString() << " chooses "
                        << it.value().join(QStringLiteral(", ")).toStdString();
            }
            // The seven menus of the bar, the language submenu, the four
            // report heads and the upload-mode menu.
            EXPECT_GE(menus, 13) << language.toStdString();
            EXPECT_EQ(w.mdiArea()->subWindowList().size(), 11);
            w.CloseAllChild();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
    EXPECT_GE(languages.size(), 7) << languages.join(u',').toStdString();
}

namespace {

// Runs `act` on the modal window once it shows; a window `act` leaves open
// is cancelled, so that the test goes on.
void whenModalShows(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

} // namespace

// The buttons of a real message box speak the tool's language: Qt's own
// translations are loaded beside the tool's texts.
TEST(ToolkitTexts, MessageBoxButtonsSpeakTheLanguage)
{
    struct Case { int index; const char *yes; const char *no; const char *cancel; };
    const Case cases[] = {
        {1, "\xec\x98\x88(&Y)", "\xec\x95\x84\xeb\x8b\x88\xec\x9a\x94(&N)", "\xec\xb7\xa8\xec\x86\x8c(&C)"},
        {5, "&Ja", "&Nej", "&Annuller"},
        {0, "&Yes", "&No", "&Cancel"},
    };
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ScopedState st;
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        set::set(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG"), QString::number(c.index));
        ReadStartupSettings();
        RunOkStep(SUPER);
        ASSERT_EQ(st->LangIndex, c.index);
        QStringList shown;
        whenModalShows([&shown](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            ASSERT_NE(box, nullptr);
            for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                shown << box->button(button)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(dialogs::MsgBox(GetLangText(9195), dialogs::Icon::Question, dialogs::Buttons::YesNoCancel),
                  dialogs::Answer::Cancel);
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8(c.yes), QString::fromUtf8(c.no), QString::fromUtf8(c.cancel)}));
    }
    EXPECT_EQ(LocaleNameOf(1), QStringLiteral("ko"));
    EXPECT_EQ(LocaleNameOf(200), QStringLiteral("en"));
}

// In every offered language each button of the three-button question has
// an access key, none shared with another button of the box.
TEST(ToolkitTexts, EveryButtonOfTheThreeButtonQuestionHasAnAccessKeyOfItsOwn)
{
    InEachOfferedLanguage([](int index) {
        // The real box, not the script the language's start answers from.
        std::unique_ptr<dialogs::DialogService> script = dialogs::install(nullptr);
        QStringList keys;
        whenModalShows([&keys](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            ASSERT_NE(box, nullptr);
            for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                keys << QKeySequence::mnemonic(box->button(button)->text()).toString();
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(dialogs::MsgBox(GetLangText(2010), dialogs::Icon::Question, dialogs::Buttons::YesNoCancel),
                  dialogs::Answer::Cancel);
        ASSERT_EQ(keys.size(), 3) << index;
        for (const QString &key : keys)
            EXPECT_FALSE(key.isEmpty()) << index << ": " << keys.join(u'|').toStdString();
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3) << index << ": " << keys.join(u'|').toStdString();
        dialogs::install(std::move(script));
    });
}

// Every offered language's boxes and file dialogs read in that language
// wherever the toolkit's translations installed on the machine hold the
// text: any file of the language's that translates a text (under the
// context that draws it now, or, for a standard button, under the button
// box's, where older files keep it) makes the text shown differ from
// English.
TEST(ToolkitTexts, BoxesAndFileDialogsReadInEveryOfferedLanguageWhereTheInstalledFilesTranslateThem)
{
    struct Text {
        std::vector<const char *> contexts;
        const char *source;
        std::function<QString()> shown;
    };
    const auto button = [](QMessageBox::StandardButton which) {
        return [which] {
            QMessageBox box;
            return box.addButton(which)->text();
        };
    };
    const auto fileDialogLabel = [](const char *name) {
        return [name] {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            const auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
    };
    const std::vector<const char *> buttons{"QPlatformTheme", "QDialogButtonBox"};
    const Text texts[] = {
        {buttons, "&Yes", button(QMessageBox::Yes)},
        {buttons, "&No", button(QMessageBox::No)},
        {buttons, "Cancel", button(QMessageBox::Cancel)},
        {buttons, "Save", button(QMessageBox::Save)},
        {buttons, "Open", button(QMessageBox::Open)},
        {{"QFileDialog"}, "Look in:", fileDialogLabel("lookInLabel")},
        {{"QFileDialog"}, "File &name:", fileDialogLabel("fileNameLabel")},
        {{"QFileDialog"}, "Files of type:", fileDialogLabel("fileTypeLabel")},
    };
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    ASSERT_TRUE(InstallToolkitTranslation(0));
    QStringList english;
    for (const Text &t : texts)
        english << t.shown();
    const QDir installed(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    int compared = 0;
    InEachOfferedLanguage([&](int index) {
        if (index == 0)
            return;
        const QString locale = LocaleNameOf(uint8_t(index));
        // What the language's files hold, each read on its own.
        std::vector<std::unique_ptr<QTranslator>> files;
        for (const QString &name : installed.entryList({QStringLiteral("*_%1.qm").arg(locale)}, QDir::Files)) {
            auto file = std::make_unique<QTranslator>();
            if (file->load(installed.filePath(name)))
                files.push_back(std::move(file));
        }
        for (size_t i = 0; i < std::size(texts); ++i) {
            const Text &t = texts[i];
            bool translated = false;
            for (const auto &file : files)
                for (const char *context : t.contexts) {
                    const QString text = file->translate(context, t.source);
                    translated = translated || (!text.isEmpty() && text != QLatin1String(t.source));
                }
            if (!translated)
                continue;
            ++compared;
            EXPECT_NE(t.shown(), english[int(i)]) << locale.toStdString() << ": \"" << t.source << "\"";
        }
    });
    InstallToolkitTranslation(0);
    // The machine's installation translates these texts for some offered
    // language; a test that compared nothing would prove nothing.
    EXPECT_GT(compared, 0);
}
