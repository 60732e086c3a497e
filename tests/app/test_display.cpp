// Display setup: colour values and their conversions, the window's choices,
// what OK stores and recolours, and when Close asks.
#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/startup.h"
#include "core/state.h"
#include "app/displaysetup.h"
#include "app/frmDisplay.h"
#include "platform/color/colors.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;
namespace set = dravin::settings;

namespace {

const QString OPTION = QStringLiteral("OPTION");
const char *const kOptionNames[] = {"FIXEDBACK", "FIXEDFONT", "FIELDBACK", "FIELDFONT", "ALTERCOLOR", "ALTERNATE"};

QString option(const char *name)
{
    return set::get(OPTION, QString::fromLatin1(name)).value_or(QStringLiteral("<missing>"));
}

QStringList options()
{
    QStringList all;
    for (const char *name : kOptionNames)
        all << option(name);
    return all;
}

// The shared state as start-up leaves it after a first run, with the
// language texts open.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReadStartupSettings();
        langDb = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("LangTable.mdb")),
                                    db::Database::OpenMode::ReadOnly);
        st->LangRecordset = langDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    }
    void TearDown() override { st->LangRecordset.reset(); }

    test::ScopedSettingsFile file;
    ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    std::unique_ptr<db::Database> langDb;
};

// A sheet grid that records the colours it was given.
class FakeGrid : public QWidget, public colors::SheetColorTarget {
public:
    FakeGrid() { setObjectName(QStringLiteral("grdForm")); }
    void setSheetColors(const colors::SheetColors &c) override { received.push_back(c); }
    std::vector<colors::SheetColors> received;
};

// A main window with an MDI area, installed for the lifetime of the object.
class FakeMain : public MainWindowApi {
public:
    FakeMain() { frame.setCentralWidget(area = new QMdiArea); setMainWindow(this); }
    ~FakeMain() override { setMainWindow(nullptr); }
    void SetMainMode(int) override {}
    void SetTreeDisplay() override {}
    void CloseAllChild() override {}
    QWidget *window() override { return &frame; }
    QMdiSubWindow *addChild(QWidget *content)
    {
        QMdiSubWindow *sub = area->addSubWindow(content);
        sub->show();
        area->setActiveSubWindow(sub);
        return sub;
    }
    QMainWindow frame;
    QMdiArea *area;
};

} // namespace

TEST(Colors, SchemeColoursResolveThroughThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(10, 11, 12));
    struct Case { const char *stored; int index; QColor shown; };
    const Case cases[] = {
        {"-2147483633", colors::SysButtonFace, QColor(1, 2, 3)},
        {"-2147483630", colors::SysButtonText, QColor(4, 5, 6)},
        {"-2147483643", colors::SysWindowBackground, QColor(7, 8, 9)},
        {"-2147483640", colors::SysWindowText, QColor(10, 11, 12)},
    };
    for (const Case &c : cases) {
        const int32_t value = QString::fromLatin1(c.stored).toInt();
        EXPECT_TRUE(colors::IsSystemColor(value)) << c.stored;
        EXPECT_EQ(colors::SystemColor(c.index), value) << c.stored;
        EXPECT_EQ(colors::ColorText(value), QString::fromLatin1(c.stored));
        EXPECT_EQ(colors::ToQColor(value, palette), c.shown) << c.stored;
    }
    // Indexes the scheme does not have show black.
    for (uint32_t unknown : {0x80000019u, 0x8000001Fu, 0x800000FFu, 0xFFFFFFFFu})
        EXPECT_EQ(colors::ToQColor(static_cast<int32_t>(unknown), palette), QColor(Qt::black)) << unknown;
}

TEST(Colors, FixedColoursAreBlueGreenRedFromTheTop)
{
    struct Case { uint32_t bgr; QColor colour; };
    const Case cases[] = {
        {0x000000FF, QColor(255, 0, 0)},
        {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},
        {0x00563412, QColor(0x12, 0x34, 0x56)},
        {0x00000000, QColor(0, 0, 0)},
        {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const Case &c : cases) {
        const auto value = static_cast<int32_t>(c.bgr);
        EXPECT_FALSE(colors::IsSystemColor(value));
        EXPECT_EQ(colors::FromBgr(c.bgr), c.colour) << c.bgr;
        EXPECT_EQ(colors::ToQColor(value), c.colour) << c.bgr;
        EXPECT_EQ(colors::ToBgr(c.colour), value) << c.bgr;
    }
    // A colour held as HSV converts by its RGB value.
    EXPECT_EQ(colors::ToBgr(QColor::fromHsv(0, 255, 255)), 0x0000FF);
    // A stored text is the signed decimal of the value.
    EXPECT_EQ(colors::ColorText(0x00563412), QStringLiteral("5649426"));
}

TEST_F(DisplayTest, WindowLoadsTheSharedColoursIntoThePreview)
{
    st->FieldBackColor = 0x00FFFFFF;
    st->AlterBackColor = 0x00C0FFC0;
    frmDisplay w;
    EXPECT_TRUE(st->FormOpen[FormDisplay]);
    EXPECT_EQ(st->FormTable[FormDisplay], &w);
    EXPECT_EQ(w.windowTitle(), GetLangText(240));
    EXPECT_EQ(w.cmdButton(1)->text(), GetLangText(249));
    EXPECT_FALSE(w.setup().changed());
    EXPECT_EQ(w.setup().color(ColorFixedBack), -2147483633);
    EXPECT_EQ(w.setup().color(ColorAlterBack), 0x00C0FFC0);
    EXPECT_EQ(w.setup().savedAlterColor(), 0x00C0FFC0);
    EXPECT_FALSE(w.chkAlter()->isChecked());
    EXPECT_FALSE(w.cmdColor(ColorAlterBack)->isEnabled());

    QTableWidget *g = w.grdSheet();
    EXPECT_EQ(g->rowCount(), 6);
    EXPECT_EQ(g->columnCount(), 3);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("ABC"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("123"));
    EXPECT_EQ(g->item(1, 2)->text(), QStringLiteral("456"));
    EXPECT_EQ(g->item(1, 1)->background().color(), QColor(Qt::white));
    EXPECT_EQ(g->item(2, 1)->background().color(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(g->item(0, 1)->background().color(), colors::ToQColor(st->FixedBackColor));
    EXPECT_EQ(w.lblColor(ColorAlterBack)->palette().color(QPalette::Window), QColor(0xC0, 0xFF, 0xC0));

    w.cmdButton_Click(2);
    EXPECT_FALSE(st->FormOpen[FormDisplay]);
    EXPECT_EQ(st->FormTable[FormDisplay], nullptr);
}

TEST_F(DisplayTest, OkStoresTheExactTextsAndStartUpReadsThemBack)
{
    frmDisplay w;
    w.chkAlter()->setChecked(true);                    // the user ticks the switch
    EXPECT_TRUE(w.cmdColor(ColorAlterBack)->isEnabled());
    dialogs->colours = {QColor(0x12, 0x34, 0x56), QColor(Qt::white), QColor(0, 0, 128), QColor(Qt::black),
                        QColor(255, 255, 192)};
    for (int i = 0; i < DisplayColorCount; ++i)
        w.cmdColor_Click(i);
    EXPECT_EQ(dialogs->colourRequests, 5);
    // Each colour dialog says what its colour is for: the row's caption and
    // the button's, not the button's "Back..." alone.
    const QString back = QStringLiteral(" - Back"), font = QStringLiteral(" - Font");
    const QStringList titles{GetLangText(242) + back, GetLangText(242) + font, GetLangText(243) + back,
                             GetLangText(243) + font, GetLangText(244) + back};
    EXPECT_EQ(dialogs->colourTitles, titles);
    EXPECT_EQ(w.grdSheet()->item(2, 2)->background().color(), QColor(255, 255, 192));
    EXPECT_EQ(w.grdSheet()->item(3, 2)->background().color(), QColor(0, 0, 128));
    w.cmdButton_Click(0);

    EXPECT_EQ(options(), (QStringList{QStringLiteral("5649426"), QStringLiteral("16777215"), QStringLiteral("8388608"),
                                      QStringLiteral("0"), QStringLiteral("12648447"), QStringLiteral("True")}));
    EXPECT_EQ(st->FixedBackColor, 0x563412);
    EXPECT_EQ(st->AlterBackColor, 0xC0FFFF);
    EXPECT_TRUE(st->UseAlterColor);
    EXPECT_FALSE(st->FormOpen[FormDisplay]);
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // The next start reads the same values.
    ScopedState fresh;
    ReadStartupSettings();
    EXPECT_EQ(fresh->FixedBackColor, 0x563412);
    EXPECT_EQ(fresh->FixedForeColor, 0xFFFFFF);
    EXPECT_EQ(fresh->FieldBackColor, 0x800000);
    EXPECT_EQ(fresh->FieldForeColor, 0);
    EXPECT_EQ(fresh->AlterBackColor, 0xC0FFFF);
    EXPECT_TRUE(fresh->UseAlterColor);
}

TEST_F(DisplayTest, WithTheSwitchOffTheAlternateColourFollowsTheDataColour)
{
    DisplaySetup d = DisplaySetup::FromState();
    d.setUseAlter(true);
    d.chooseColor(ColorAlterBack, 0x00AAAAAA);
    d.setUseAlter(false);
    EXPECT_EQ(d.color(ColorAlterBack), d.color(ColorFieldBack));
    d.chooseColor(ColorFieldBack, 0x00123456);
    EXPECT_EQ(d.color(ColorAlterBack), 0x00123456);
    // Turning the switch on again brings back the alternate colour chosen last.
    d.setUseAlter(true);
    EXPECT_EQ(d.color(ColorAlterBack), 0x00AAAAAA);
    // With the switch on, the data colour no longer carries the alternate one.
    d.chooseColor(ColorFieldBack, 0x00654321);
    EXPECT_EQ(d.color(ColorAlterBack), 0x00AAAAAA);
    d.setUseAlter(false);
    d.store();
    EXPECT_EQ(option("ALTERCOLOR"), option("FIELDBACK"));
    EXPECT_EQ(option("FIELDBACK"), QStringLiteral("6636321"));
    EXPECT_EQ(option("ALTERNATE"), QStringLiteral("False"));

    // Without a choice through the alternate button, the switch brings back
    // the colour of the load.
    st->AlterBackColor = 0x00010203;
    DisplaySetup loaded = DisplaySetup::FromState();
    loaded.setUseAlter(false);
    loaded.setUseAlter(true);
    EXPECT_EQ(loaded.color(ColorAlterBack), 0x00010203);
    EXPECT_FALSE(loaded.changed());
}

TEST_F(DisplayTest, DefaultPutsTheSchemeColoursBackAndStoresNothingYet)
{
    st->FixedBackColor = 0x123;
    st->UseAlterColor = true;
    st->AlterBackColor = 0x456;
    frmDisplay w;
    ASSERT_TRUE(w.chkAlter()->isChecked());
    const QStringList before = options();
    w.cmdButton_Click(1);
    EXPECT_TRUE(w.setup().changed());
    EXPECT_FALSE(w.chkAlter()->isChecked());
    EXPECT_FALSE(w.cmdColor(ColorAlterBack)->isEnabled());
    const auto defaults = DefaultDisplayColors();
    for (int i = 0; i < DisplayColorCount; ++i)
        EXPECT_EQ(w.setup().color(i), defaults[i]) << i;
    EXPECT_EQ(defaults[ColorFixedBack], -2147483633);
    EXPECT_EQ(defaults[ColorFixedFore], -2147483630);
    EXPECT_EQ(defaults[ColorFieldBack], -2147483643);
    EXPECT_EQ(defaults[ColorFieldFore], -2147483640);
    EXPECT_EQ(defaults[ColorAlterBack], -2147483643);
    EXPECT_EQ(options(), before);

    // Close asks; No discards.
    dialogs->answers.push_back(dialogs::Answer::No);
    w.cmdButton_Click(2);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, GetLangText(32680));
    EXPECT_EQ(dialogs->messages[0].title, GetLangText(2011));
    EXPECT_EQ(dialogs->messages[0].buttons, dialogs::Buttons::YesNo);
    EXPECT_EQ(options(), before);
    EXPECT_EQ(st->FixedBackColor, 0x123);
    EXPECT_FALSE(st->FormOpen[FormDisplay]);
}

TEST_F(DisplayTest, CloseAsksOnlyAfterAColourButtonOrDefault)
{
    const QStringList before = options();
    {
        // A cancelled colour dialog keeps the colour but counts as a change;
        // Yes stores.
        frmDisplay w;
        w.cmdColor_Click(ColorFixedFore);
        EXPECT_EQ(w.setup().color(ColorFixedFore), -2147483630);
        EXPECT_TRUE(w.setup().changed());
        dialogs->answers.push_back(dialogs::Answer::Yes);
        w.cmdButton_Click(2);
        EXPECT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(options().mid(0, 5), before.mid(0, 5));          // same colours, written again
        EXPECT_EQ(option("ALTERNATE"), QStringLiteral("False"));   // in the window's form
    }
    {
        // The switch alone is no change: Close closes without asking and the
        // toggle is lost.
        frmDisplay w;
        w.chkAlter()->setChecked(true);
        w.cmdButton_Click(2);
        EXPECT_EQ(dialogs->messages.size(), 1);
        EXPECT_FALSE(st->UseAlterColor);
        EXPECT_EQ(option("ALTERNATE"), QStringLiteral("False"));
    }
    {
        // Esc does not close the window behind the user's back; closing it
        // from code (the link's release) unloads it without a question.
        frmDisplay w;
        w.show();
        w.cmdColor_Click(ColorFixedBack);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &esc);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(st->FormOpen[FormDisplay]);
        QMetaObject::invokeMethod(st->FormTable[FormDisplay], "close");
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(st->FormOpen[FormDisplay]);
        EXPECT_EQ(dialogs->messages.size(), 1);
    }
}

TEST_F(DisplayTest, OkRecoloursOnlyTheCurrentSheetGrid)
{
    // No main window at all: stored all the same.
    {
        frmDisplay w;
        dialogs->colours = {QColor(Qt::red)};
        w.cmdColor_Click(ColorFieldFore);
        w.cmdButton_Click(0);
        EXPECT_EQ(option("FIELDFONT"), QStringLiteral("255"));
    }
    FakeMain main;
    // A main window without child windows.
    EXPECT_FALSE(ApplyToActiveSheet({}));

    auto *sheet = new QWidget;
    auto *grid = new FakeGrid;
    grid->setParent(sheet);
    auto *otherSheet = new QWidget;
    auto *otherGrid = new FakeGrid;
    otherGrid->setParent(otherSheet);
    main.addChild(otherSheet);
    main.addChild(sheet);
    ASSERT_EQ(main.area->currentSubWindow()->widget(), sheet);
    {
        frmDisplay w;
        dialogs->colours = {QColor(Qt::blue)};
        w.cmdColor_Click(ColorFixedBack);
        w.cmdButton_Click(0);
    }
    ASSERT_EQ(grid->received.size(), 1u);
    EXPECT_EQ(grid->received[0].BackColorFixed, 0xFF0000);
    EXPECT_EQ(grid->received[0].ForeColor, 0xFF);
    EXPECT_EQ(grid->received[0].BackColorAlternate, -2147483643);
    EXPECT_TRUE(otherGrid->received.empty());

    // The dump window has no sheet grid: nothing is recoloured, the colours
    // are stored.
    auto *dump = new QWidget;
    dump->setObjectName(QStringLiteral("frmDump"));
    main.addChild(dump);
    {
        frmDisplay w;
        dialogs->colours = {QColor(Qt::green)};
        w.cmdColor_Click(ColorFixedBack);
        w.cmdButton_Click(0);
    }
    EXPECT_EQ(grid->received.size(), 1u);
    EXPECT_EQ(option("FIXEDBACK"), QStringLiteral("65280"));
    EXPECT_EQ(st->FixedBackColor, 0x00FF00);
}
