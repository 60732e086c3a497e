// Clicks the close box of a child window's frame as the user does.
#pragma once

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <gtest/gtest.h>

namespace dravin::test {

// The close box is in the frame's title bar, or, while the child window is
// maximised and draws no title bar of its own, among the frame's controls
// at the end of the menu bar `bar`.
inline void ClickCloseBox(QMenuBar *bar, QMdiSubWindow *sub)
{
    QWidget *corner = bar->cornerWidget(Qt::TopRightCorner);
    if (sub->isMaximized() && corner && corner->isVisible()) {
        QWidget *controls = nullptr;
        for (QWidget *c : corner->findChildren<QWidget *>())
            if (QString::fromLatin1(c->metaObject()->className()).endsWith(QLatin1String("ControllerWidget")))
                controls = c;
        if (!controls && QString::fromLatin1(corner->metaObject()->className()).endsWith(QLatin1String("ControllerWidget")))
            controls = corner;
        ASSERT_NE(controls, nullptr);
        QStyleOptionComplex opt;
        opt.initFrom(controls);
        opt.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        const QRect box = controls->style()->subControlRect(QStyle::CC_MdiControls, &opt, QStyle::SC_MdiCloseButton,
                                                           controls);
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(controls, Qt::LeftButton, {}, box.center());
        return;
    }
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    opt.rect = QRect(0, 0, sub->width(), height);
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState() | Qt::WindowActive;
    opt.subControls = QStyle::SC_All;
    const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseMove(sub, box.center());
    QTest::mouseClick(sub, Qt::LeftButton, {}, box.center());
}

} // namespace dravin::test
