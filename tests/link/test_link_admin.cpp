// The ADMIN user mode on line: the pass code comes from table 201 and the
// programs offered from table 802, both filled by the start-up downloads.
#include "linkfixture.h"

#include "app/mdiDravin.h"
#include "sheetwindow/opener.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace dravin;
using namespace dravin::test;

namespace {

class AdminOnLine : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        st->UserMode = app::ADMIN;
    }
};

TEST_F(AdminOnLine, GoesOnLineWithTheAdminCodeAndOffersOnlyThePrograms802Gives)
{
    auto w = std::make_unique<app::mdiDravin>(QString());
    passCode = QStringLiteral("1234");   // tenant 0's code in the fixture's 201
    goOnLine();
    ASSERT_TRUE(st->OnLine) << lastMessage().toStdString();
    EXPECT_EQ(passCodeOutcome, files::PassCodeForm::Outcome::Accepted);
    EXPECT_EQ(requestIds(), (QList<int>{254, 135, 96, 103, 121, 144, 145, 118, 163, 18, 130, 140}));
    EXPECT_EQ(rows(QStringLiteral("802")).size(), 3);

    // The tree: programs 601 and 724 (tenant1 = 1), not 802 (tenant1 = 0).
    QStringList programs;
    for (QTreeWidgetItemIterator it(w->tvTreeView()); *it; ++it)
        if ((*it)->childCount() == 0 && !(*it)->text(0).isEmpty() && (*it)->text(0).at(0).isDigit())
            programs << (*it)->text(0).section(QLatin1Char(' '), 0, 0);
    ASSERT_FALSE(programs.isEmpty());
    for (const QString &p : programs)
        EXPECT_TRUE(p.startsWith(QStringLiteral("601")) || p.startsWith(QStringLiteral("724"))) << p.toStdString();
    EXPECT_TRUE(programs.contains(QStringLiteral("724")));
    EXPECT_TRUE(programs.contains(QStringLiteral("601")));

    w.reset();
    app::setMainWindow(&mainWindow);
}

TEST_F(AdminOnLine, TheSuperCodeIsNotTheAdminCode)
{
    passCode = QStringLiteral("0");
    goOnLine();
    EXPECT_EQ(passCodeOutcome, files::PassCodeForm::Outcome::Wrong);
    EXPECT_FALSE(mainWindow.modes.contains(app::ModeOnLine));
}

TEST_F(AdminOnLine, NoProgramOfferedTurnsTheAdminUserBack)
{
    sim.setStore(140, {});
    passCode = QStringLiteral("1234");
    goOnLine();
    EXPECT_EQ(passCodeOutcome, files::PassCodeForm::Outcome::TurnedBack);
    EXPECT_FALSE(st->OnLine);
}

} // namespace
