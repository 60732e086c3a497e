// The card configuration view under the offscreen platform: cabinets and
// slot buttons drawn (with a screenshot), empty slots disabled, a click
// shows the slot's ports, Esc closes the window and clears its flag.
#include "app/frmCard.h"
#include "programs/cardmap.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace dravin;
using dravin::test::SheetSite;

namespace {

QString screenshotPath(const QString &name)
{
    QDir dir(QStringLiteral(DRAVIN_BINARY_DIR));
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/%1.png").arg(name));
}

void pressEsc(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

TEST(CardViewWindow, Kind38DrawsItsSlotsAndEscCloses)
{
    SheetSite site{38};
    programs::BuildCardMap(38);
    app::frmCard view;
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.windowTitle(), app::GetLangText(150));
    EXPECT_TRUE(site.st->FormOpen[app::FormCard]);
    EXPECT_FALSE(view.picCabinet(1)->isVisible());
    EXPECT_FALSE(view.picCabinet(2)->isVisible());
    EXPECT_EQ(view.rowLabel(0)->text(), QStringLiteral("XUQ"));
    EXPECT_FALSE(view.rowLabel(6)->isVisible());
    EXPECT_EQ(view.cmdSlot(0)->text(), QStringLiteral("XUQ"));
    EXPECT_TRUE(view.cmdSlot(0)->isEnabled());
    EXPECT_FALSE(view.cmdSlot(2)->isEnabled());   // an empty slot
    EXPECT_TRUE(view.cmdSlot(2)->text().isEmpty());
    EXPECT_FALSE(view.cmdSlot(6)->isVisible());
    EXPECT_EQ(view.lblPort(0)->text(), QStringLiteral("Digital Station"));

    view.cmdSlot(1)->click();
    EXPECT_EQ(view.lblPort(0)->text(), QStringLiteral("Single Line"));
    view.cmdSlot(2)->click();   // disabled: nothing happens
    EXPECT_EQ(view.lblPort(0)->text(), QStringLiteral("Single Line"));

    const QImage shot = view.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 0);
    EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("cardview_kind38"))));

    // Other keys do nothing; Esc on the port panel closes.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&view, &other);
    EXPECT_TRUE(view.isVisible());
    pressEsc(view.picPort());
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(site.st->FormOpen[app::FormCard]);
}

TEST(CardViewWindow, ThreeCabinetsWithTheirControlSlots)
{
    SheetSite site{34};
    dravin::test::AddRows(site.program(), QStringLiteral("999"), QStringLiteral("1|0|255\n"));
    app::frmCard view;
    view.show();
    QApplication::processEvents();
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(view.picCabinet(c)->isVisible()) << c;
    EXPECT_EQ(view.cmdSlot(9)->text(), QStringLiteral("KVX2"));
    EXPECT_EQ(view.cmdSlot(19)->text(), QStringLiteral("JVX2"));
    EXPECT_TRUE(view.cmdSlot(19)->isEnabled());
    EXPECT_FALSE(view.cmdSlot(10)->isEnabled());
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("cardview_kind34"))));
    pressEsc(view.cmdSlot(9));
    EXPECT_FALSE(view.isVisible());
}

} // namespace
