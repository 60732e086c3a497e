// Programs 500-515: the populated site's rows of each table go to the
// exchange and come back equal, and the date and time sheet opened on line
// shows the exchange's clock.
#include "linkfixture.h"
#include "programs/golden.h"

#include "app/mdiDravin.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace dravin;
using namespace dravin::test;

namespace {

class Range500RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range500RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_500.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range500, Range500RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{128, 500}, std::pair<int16_t, int16_t>{131, 501},
                                           std::pair<int16_t, int16_t>{132, 502}, std::pair<int16_t, int16_t>{133, 503},
                                           std::pair<int16_t, int16_t>{134, 504}, std::pair<int16_t, int16_t>{136, 505},
                                           std::pair<int16_t, int16_t>{137, 506}, std::pair<int16_t, int16_t>{138, 507},
                                           std::pair<int16_t, int16_t>{139, 508}, std::pair<int16_t, int16_t>{142, 510},
                                           std::pair<int16_t, int16_t>{143, 511}, std::pair<int16_t, int16_t>{146, 512},
                                           std::pair<int16_t, int16_t>{147, 513}, std::pair<int16_t, int16_t>{148, 514},
                                           std::pair<int16_t, int16_t>{149, 515}),
                         [](const auto &info) { return std::to_string(info.param.second); });

class OnLineClock : public LinkFixture {};

// The exchange keeps 2031-07-04, Friday, 17:45: the sheet opened on line
// requests the clock's message and shows that, not the computer's clock.
TEST_F(OnLineClock, TheDateAndTimeSheetShowsTheExchangesClock)
{
    auto w = std::make_unique<app::mdiDravin>(QString());
    sheet::InstallSheetOpener();
    sheet::setSheetCommandLine(QStringLiteral("dravin"));
    goOnLine();
    ASSERT_TRUE(st->OnLine) << lastMessage().toStdString();
    sim.setStore(136, {QByteArray::fromHex("1f070405112d")});
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [505]"));

    QTreeWidget *tree = w->tvTreeView();
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("505")))
            node = *it;
    ASSERT_NE(node, nullptr);
    w->tvTreeView_NodeClick(node);
    w->tvTreeView_DblClick();

    const auto subs = w->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto *sheetWindow = qobject_cast<sheet::frmChild *>(subs.first()->widget());
    ASSERT_NE(sheetWindow, nullptr);
    const grid::SheetGrid &g = sheetWindow->doc().grdForm;
    QStringList cells;
    for (int c = 0; c < g.cols(); ++c)
        cells << g.textMatrix(1, c);
    EXPECT_EQ(cells.join(u'|'), QStringLiteral("2031|7|4|FRI|17|45"));

    for (QMdiSubWindow *sub : subs)
        delete sub;
    w.reset();
    app::setMainWindow(&mainWindow);
    sheet::setSheetCommandLine(QString());
}

} // namespace
