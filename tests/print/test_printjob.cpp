// What every sheet print shares: the routing of program numbers, the page
// header and footer, the snapshot of a sheet, the range choice, and lines
// wider than the page.
#include "platform/grid/sheetgrid.h"
#include "platform/preview/document.h"
#include "platform/preview/pagesettings.h"
#include "platform/settings/settings.h"
#include "print/printjob.h"
#include "sheet/sheetenv.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::print;

namespace {

TEST(PrintRouting, ProgramNumbersReachTheirPrinter)
{
    const std::pair<int, Printer> cases[] = {
        {100, Printer::Mmc100to699}, {699, Printer::Mmc100to699}, {1081, Printer::Mmc100to699},
        {6031, Printer::Mmc100to699},
        {700, Printer::Mmc700}, {719, Printer::Mmc700}, {7091, Printer::Mmc700}, {7092, Printer::Mmc700},
        {7131, Printer::Mmc700}, {7141, Printer::Mmc700},
        {720, Printer::Mmc720}, {739, Printer::Mmc720}, {7261, Printer::Mmc720},
        {740, Printer::Mmc740}, {799, Printer::Mmc740},
        {800, Printer::Mmc800}, {829, Printer::Mmc800}, {8051, Printer::Mmc800}, {8071, Printer::Mmc800},
        {8201, Printer::Mmc800}, {8202, Printer::Mmc800},
        {830, Printer::Mmc830}, {849, Printer::Mmc830}, {8301, Printer::Mmc830}, {8411, Printer::Mmc830},
        {8455, Printer::Mmc830}, {8480, Printer::Mmc830},
        {850, Printer::Mmc850}, {999, Printer::Mmc850}, {9991, Printer::Mmc850}, {8511, Printer::Mmc850},
        {7262, Printer::Mmc850}, {8052, Printer::Mmc850},
    };
    for (const auto &[n, printer] : cases)
        EXPECT_EQ(PrinterFor(static_cast<int16_t>(n)), printer) << n;
}

PrintSnapshot snapshotOf(int16_t program, int rows, int cols)
{
    PrintSnapshot s;
    s.mmc_no = program;
    s.caption = QStringLiteral("Sheet %1").arg(program);
    s.grid = PrintGrid(rows, cols, 1, 1);
    return s;
}

TEST(PrintDocument, HeaderShowsTheTenantOnlyWhenItsSelectorIsInUse)
{
    PrintSnapshot s = snapshotOf(708, 2, 2);
    s.tenant.caption = QStringLiteral(" Tenant ");
    s.tenant.text = QStringLiteral(" 2 ");
    s.tenant.enabled = true;
    s.tenant.visible = false;
    EXPECT_EQ(PageHeaderFor(s), QStringLiteral("Sheet 708"));
    s.tenant.visible = true;
    EXPECT_EQ(PageHeaderFor(s), QStringLiteral("Sheet 708|| Tenant 2"));
    s.tenant.enabled = false;
    EXPECT_EQ(PageHeaderFor(s), QStringLiteral("Sheet 708"));

    preview::PreviewDocument doc;
    s.tenant.enabled = true;
    s.grid.setTextMatrix(1, 0, QStringLiteral("1"));
    s.grid.setTextMatrix(1, 1, QStringLiteral("a"));
    PrintForEachMMC(doc, s, QDate(2026, 3, 5));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages()[0].header, (preview::BandText{QStringLiteral("Sheet 708"), QStringLiteral(" Tenant 2")}));
    EXPECT_EQ(doc.pages()[0].footer, (preview::BandText{QStringLiteral("05-Mar-26"), QStringLiteral(" Page 1 ")}));
    EXPECT_FALSE(doc.isOpen());

    // Printing again starts a fresh document: no line of the last run stays.
    PrintForEachMMC(doc, s, QDate(2026, 3, 5));
    EXPECT_EQ(doc.lines().size(), 1);
}

TEST(PrintDocument, ProgramsOf700To799WithoutALayoutGiveAnEmptyDocument)
{
    for (int16_t program : {700, 706, 731, 746}) {
        preview::PreviewDocument doc;
        PrintSnapshot s = snapshotOf(program, 3, 3);
        s.grid.setTextMatrix(1, 1, QStringLiteral("x"));
        PrintForEachMMC(doc, s, QDate(2026, 1, 1));
        EXPECT_TRUE(doc.lines().isEmpty()) << program;
        EXPECT_EQ(doc.header(), s.caption);
    }
}

TEST(PrintSnapshotTest, CopiesTheGridAndReadsOutsideItAsEmpty)
{
    grid::SheetGrid g;
    g.setRows(3);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setTextMatrix(0, 1, QStringLiteral(" Title "));
    g.setTextMatrix(2, 2, QStringLiteral("v"));
    g.setRowHeight(1, 0);
    g.setColWidth(2, 0);
    g.setRowHidden(2, true);
    grid::SheetGrid toll;
    toll.setRows(2);
    toll.setCols(5);
    toll.setTextMatrix(1, 4, QStringLiteral("toll"));
    sheet::SelectorModel tenant, group;
    group.addItem(QStringLiteral("A"));
    group.addItem(QStringLiteral("B"));
    group.setCaption(QStringLiteral("Group"));
    group.setListIndex(1);

    const PrintSnapshot s = TakePrintSnapshot(708, QStringLiteral("cap"), g, &toll, tenant, group);
    EXPECT_EQ(s.grid.rows(), 3);
    EXPECT_EQ(s.grid.textMatrix(0, 1), QStringLiteral(" Title "));
    EXPECT_EQ(s.grid.cell(0, 1), QStringLiteral("Title"));
    EXPECT_EQ(s.grid.rowHeight(1), 0);
    EXPECT_EQ(s.grid.colWidth(2), 0);
    EXPECT_TRUE(s.grid.rowHidden(2));
    EXPECT_EQ(s.group.text, QStringLiteral("B"));
    EXPECT_EQ(s.group.listIndex, 1);
    EXPECT_EQ(s.group.caption, QStringLiteral("Group"));
    // Outside the grid: empty text and hidden size, never an error.
    EXPECT_EQ(s.grid.textMatrix(12, 1), QString());
    EXPECT_EQ(s.grid.textMatrix(-1, 0), QString());
    EXPECT_EQ(s.grid.rowHeight(99), 0);

    // The snapshot is a copy: the sheet changing afterwards changes nothing.
    g.setTextMatrix(2, 2, QStringLiteral("changed"));
    EXPECT_EQ(s.grid.textMatrix(2, 2), QStringLiteral("v"));

    // 807 and 8071 print the second grid when the group selector is at 1.
    EXPECT_EQ(TakePrintSnapshot(807, {}, g, &toll, tenant, group).grid.textMatrix(1, 4), QStringLiteral("toll"));
    EXPECT_EQ(TakePrintSnapshot(8071, {}, g, &toll, tenant, group).grid.cols(), 5);
    EXPECT_EQ(TakePrintSnapshot(8071, {}, g, nullptr, tenant, group).grid.cols(), 3);
    group.setListIndex(0);
    EXPECT_EQ(TakePrintSnapshot(807, {}, g, &toll, tenant, group).grid.cols(), 3);
}

TEST(PrintRange, HidesEveryDataRowOrColumnThenShowsTheChosen)
{
    PrintGrid rows(5, 4, 1, 1);
    rows.setRowHeight(2, 0);
    ApplyRange(rows, 708, {2, 4, 0});
    EXPECT_EQ(rows.rowHeight(0), kChosenRowHeight);   // a fixed row is never touched
    EXPECT_EQ(rows.rowHeight(1), 0);
    EXPECT_EQ(rows.rowHeight(2), kChosenRowHeight);
    EXPECT_EQ(rows.rowHeight(3), 0);
    EXPECT_EQ(rows.rowHeight(4), kChosenRowHeight);
    EXPECT_EQ(rows.colWidth(1), kChosenColWidth);

    for (int16_t program : {601, 603, 604, 605, 615, 807, 8071}) {
        PrintGrid cols(3, 4, 1, 1);
        ApplyRange(cols, program, {3});
        EXPECT_EQ(cols.colWidth(0), kChosenColWidth) << program;
        EXPECT_EQ(cols.colWidth(1), 0) << program;
        EXPECT_EQ(cols.colWidth(3), kChosenColWidth) << program;
        EXPECT_EQ(cols.rowHeight(1), kChosenRowHeight) << program;
    }
}

// A line wider than the page turns the page, or makes the font smaller,
// instead of breaking the line and its columns.
TEST(PrintDocument, WideLinesStayWhole)
{
    struct Case { int width; QPageLayout::Orientation orientation; bool smaller; };
    const Case cases[] = {
        {80, QPageLayout::Portrait, false},
        {140, QPageLayout::Landscape, false},
        {200, QPageLayout::Landscape, true},
    };
    for (const Case &c : cases) {
        PrintSnapshot s = snapshotOf(762, 2, 3);
        s.grid.setTextMatrix(1, 1, QString(c.width - 3, u'x'));
        preview::PreviewDocument doc;
        PrintForEachMMC(doc, s, QDate(2026, 1, 1));
        ASSERT_EQ(doc.lines().size(), 1) << c.width;
        EXPECT_EQ(doc.lines()[0].size(), c.width);
        EXPECT_EQ(doc.pageSetup().orientation, c.orientation) << c.width;
        EXPECT_EQ(doc.pageSetup().font.pointSizeF() < preview::PageSetup::standard().font.pointSizeF(), c.smaller)
            << c.width;
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.pages()[0].lines.size(), 1) << c.width << ": the line was broken";
    }
}

TEST(PageSettings, StoredSetUpComesBackAndBadValuesKeepTheStandard)
{
    test::ScopedSettingsFile file;
    const preview::PageSetup standard = preview::PageSetup::standard();
    EXPECT_EQ(preview::LoadPageSetup().orientation, standard.orientation);

    preview::PageSetup s = standard;
    s.pageSize = QPageSize(QPageSize::Letter);
    s.orientation = QPageLayout::Landscape;
    s.margins = QMarginsF(10, 20, 30, 40);
    preview::SavePageSetup(s);
    const preview::PageSetup back = preview::LoadPageSetup();
    EXPECT_EQ(back.pageSize.id(), QPageSize::Letter);
    EXPECT_EQ(back.orientation, QPageLayout::Landscape);
    EXPECT_EQ(back.margins, QMarginsF(10, 20, 30, 40));
    EXPECT_EQ(back.font, standard.font);

    const QString section = QString::fromLatin1(preview::kPageSection);
    settings::set(section, QStringLiteral("PAPER"), QStringLiteral("99999"));
    settings::set(section, QStringLiteral("ORIENTATION"), QStringLiteral("sideways"));
    settings::set(section, QStringLiteral("MARGINS"), QStringLiteral("1,2,-3,4"));
    const preview::PageSetup bad = preview::LoadPageSetup();
    EXPECT_EQ(bad.pageSize.id(), standard.pageSize.id());
    EXPECT_EQ(bad.orientation, standard.orientation);
    EXPECT_EQ(bad.margins, standard.margins);
}

} // namespace
