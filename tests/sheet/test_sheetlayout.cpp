// Sheet address and layout: the sub-sheets of program 845, header captions
// and every header scheme, the shape, merges, sizes and selectors a
// sheet_draw row gives.
#include "sheet/layout.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::OnlyKind;
using dravin::test::SheetSite;

namespace {

TEST(Sheet845, SubSheetBySystemKindVersionAndGroup)
{
    struct Case { int16_t kind, version, group, sheet; };
    const Case cases[] = {
        {1, 375, 0, 8450},   {1, 375, 1, 8451},  {34, 200, 7, 8451}, {1, 375, -1, 8451},
        {38, 299, 0, 8452},  {38, 299, 1, 8453}, {38, 299, 2, 8454}, {38, 210, -3, 8454},
        {38, 300, 0, 8452},  {38, 300, 1, 8453}, {38, 300, 2, 8453}, {38, 375, 3, 8453},
        {38, 300, 4, 8454},  {38, 300, 5, 845},  {38, 380, -1, 845},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SubSheetOf845(c.group, c.kind, c.version), c.sheet)
            << "kind " << c.kind << " version " << c.version << " group " << c.group;
}

TEST(Sheet845, RewriteUsesTheSiteAndLeavesOtherPrograms)
{
    app::ScopedState st;
    st->SystemKind = 38;
    st->DbVersion = 300;
    SheetSelection sel{845, 1, 2};
    EXPECT_TRUE(RewriteSubSheet(sel));
    EXPECT_EQ(sel, (SheetSelection{8453, 1, 2}));
    SheetSelection other{724, 0, 2};
    EXPECT_FALSE(RewriteSubSheet(other));
    EXPECT_EQ(other.mmc_no, 724);
}

// Header texts of a made-up program 9000: "tN" for id N, 0 to 119, except
// the ids a test leaves out.
class HeaderTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.clearLayout({QStringLiteral("mmc_text")});
        QString rows;
        for (int id = 0; id < 120; ++id)
            if (id != 3)
                rows += QStringLiteral("9000|%1|t%1|\\N|%2\n").arg(id).arg(Applies());
        AddRows(site.layout(), QStringLiteral("mmc_text"), rows);
        texts = site.layout().openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = 9000"));
    }

    SheetSite site;
    std::unique_ptr<db::Recordset> texts;
};

TEST_F(HeaderTexts, CaptionFromOwnTextLanguageTextOrNothing)
{
    site.clearLayout({QStringLiteral("mmc_text")});
    AddRows(site.layout(), QStringLiteral("mmc_text"),
            QStringLiteral("9001|0|Port|\\N|%1\n"
                           "9001|1|ignored|2250|%1\n"
                           "9001|2|other kind|\\N|%2\n"
                           "9001|4|first|\\N|%2\n"
                           "9001|4|second|\\N|%1\n")
                .arg(Applies(), OnlyKind(5)));
    auto rows = site.layout().openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = 9001"));
    EXPECT_EQ(GetHeaderText(*rows, 0), QStringLiteral("Port"));
    EXPECT_EQ(GetHeaderText(*rows, 1), app::GetLangText(2250));
    EXPECT_FALSE(app::GetLangText(2250).isEmpty());
    EXPECT_EQ(GetHeaderText(*rows, 2), QString());   // no row applies on kind 38
    EXPECT_EQ(GetHeaderText(*rows, 4), QStringLiteral("second"));
    EXPECT_EQ(GetHeaderText(*rows, 0, true, 4), QStringLiteral("Port\n\rsecond"));
    EXPECT_EQ(GetHeaderText(*rows, 9, true, 0), QStringLiteral("\n\rPort"));
}

TEST_F(HeaderTexts, EverySchemeWritesItsCells)
{
    struct Cell { int r, c; const char *text; };
    struct Case {
        HeaderScheme scheme;
        int16_t mmc;
        int fixedRows, fixedCols, cols, rows;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {HeaderScheme::General, 9000, 2, 1, 4, 5,
         {{0, 0, "t0"}, {0, 2, "t2"}, {0, 3, ""}, {1, 0, "t4"}, {1, 3, "t7"}, {2, 0, "t8"}, {3, 0, "t9"}, {4, 0, "t10"}, {2, 1, ""}}},
        // id 3 has no text: column 1 shows t2 alone, without a line break.
        {HeaderScheme::TwoTextsPerCol, 110, 1, 0, 3, 1, {{0, 0, "t0\r\nt1"}, {0, 1, "t2"}, {0, 2, "t4\r\nt5"}}},
        {HeaderScheme::Scheme615, 615, 2, 1, 3, 2, {{0, 0, "t0\r\nt1"}, {0, 1, "t2\r\n"}, {1, 0, "t6"}}},
        {HeaderScheme::TwoRows, 112, 2, 0, 3, 2, {{0, 0, "t0"}, {1, 0, "t1"}, {0, 2, "t4"}, {1, 2, "t5"}}},
        {HeaderScheme::TwoRows, 997, 2, 0, 22, 2, {{0, 1, "t2"}, {1, 6, "00 ~ 0F"}, {1, 7, "10 ~ 1F"}, {1, 21, "F0 ~ FF"}}},
        {HeaderScheme::Scheme425, 425, 1, 3, 5, 1, {{0, 1, "t1"}, {0, 2, "t2"}, {0, 3, "\n\rt33"}, {0, 4, "t4\n\rt34"}, {0, 0, ""}}},
        {HeaderScheme::Scheme4251, 4251, 1, 3, 5, 1, {{0, 1, "t1"}, {0, 4, "t4\n\rt9"}}},
        {HeaderScheme::TwoLinesFromCol1, 413, 1, 2, 4, 1, {{0, 0, ""}, {0, 1, "t1"}, {0, 2, "t2\n\rt6"}, {0, 3, "\n\rt7"}}},
        {HeaderScheme::Scheme804, 804, 1, 0, 3, 1, {{0, 0, "t0\n\r"}, {0, 1, "t1\n\rt4"}, {0, 2, "t2\n\rt5"}}},
        {HeaderScheme::Scheme733, 733, 2, 0, 30, 2,
         {{0, 1, "t1\n\rt31"}, {0, 2, "t2"}, {0, 8, "t8\n\rt38"}, {0, 25, "t25\n\rt55"}, {0, 27, "\n\rt27"},
          {1, 4, "t4\n\rt34"}, {1, 5, "t35"}, {1, 21, "t21\n\rt51"}}},
        {HeaderScheme::Scheme734, 734, 2, 0, 30, 2, {{0, 0, "t0\n\rt30"}, {0, 6, "\n\rt6"}, {0, 7, "t7"}, {1, 0, "t30"}}},
    };
    for (const Case &c : cases) {
        grid::SheetGrid g;
        g.setRows(c.rows);
        g.setCols(c.cols);
        g.setFixedRows(c.fixedRows);
        g.setFixedCols(c.fixedCols);
        WriteHeaderTexts(g, *texts, c.mmc, c.scheme);
        for (const Cell &cell : c.cells)
            EXPECT_EQ(g.textMatrix(cell.r, cell.c), QString::fromLatin1(cell.text))
                << "program " << c.mmc << " cell " << cell.r << "," << cell.c;
        if (c.scheme == HeaderScheme::Scheme425) {
            EXPECT_EQ(g.mergeCells(), grid::MergeFixedOnly);
            EXPECT_TRUE(g.mergeRow(0));
        }
    }
}

TEST(HeaderSchemes, ProgramsOwnSchemes)
{
    struct Case { int16_t mmc, version; HeaderScheme scheme; };
    const Case cases[] = {
        {110, 375, HeaderScheme::TwoTextsPerCol}, {1101, 375, HeaderScheme::TwoTextsPerCol},
        {849, 375, HeaderScheme::TwoTextsPerCol}, {615, 199, HeaderScheme::General},
        {615, 200, HeaderScheme::Scheme615},      {997, 375, HeaderScheme::TwoRows},
        {425, 375, HeaderScheme::Scheme425},      {4251, 375, HeaderScheme::Scheme4251},
        {502, 375, HeaderScheme::TwoLinesFromCol1}, {804, 375, HeaderScheme::Scheme804},
        {733, 375, HeaderScheme::Scheme733},      {734, 375, HeaderScheme::Scheme734},
        {724, 375, HeaderScheme::General},        {111, 375, HeaderScheme::General},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HeaderSchemeOf(c.mmc, c.version), c.scheme) << c.mmc;
}

// Layout rows for made-up programs, on a site of the given kind.
class Layout : public ::testing::Test {
protected:
    void SetUp() override { site.clearLayout({QStringLiteral("sheet_draw"), QStringLiteral("mmc_text")}); }

    // A sheet_draw row: fields 0 to 9, the widths and heights (positions 10
    // to 35, "\N" when not given), and the masks.
    void draw(const QString &head, const QStringList &sizes = {}, const QString &masks = Applies())
    {
        QStringList s = sizes;
        while (s.size() < 26)
            s << QStringLiteral("\\N");
        AddRows(site.layout(), QStringLiteral("sheet_draw"), head + u'|' + s.join(u'|') + u'|' + masks);
    }
    void captions(int16_t mmc)
    {
        AddRows(site.layout(), QStringLiteral("mmc_text"),
                QStringLiteral("%1|300|Tenant|\\N|%2\n%1|301|Group|\\N|%2\n%1|0|h0|\\N|%2\n%1|1|h1|\\N|%2\n%1|2|h2|\\N|%2\n")
                    .arg(mmc)
                    .arg(Applies()));
    }

    SheetSite site;
};

TEST_F(Layout, ShapeWidthsHeightsAndNullRules)
{
    QStringList sizes;
    for (int c = 0; c <= 20; ++c)
        sizes << (c == 2 ? QStringLiteral("\\N") : QString::number(500 + c));
    sizes << QStringLiteral("700") << QStringLiteral("\\N");   // fixed rows 0 and 1
    draw(QStringLiteral("9100|00|1|2|23|6|1111|222|0|\\N"), sizes);
    ASSERT_TRUE(LayoutSheet(site.env, {9100, 0, 0}, LayoutKind::Build));
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(g.fixedCols(), 1);
    EXPECT_EQ(g.fixedRows(), 2);
    EXPECT_EQ(g.cols(), 23);
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.colWidth(0), 500);
    EXPECT_EQ(g.colWidth(2), 1111);    // Null width: the default
    EXPECT_EQ(g.colWidth(20), 520);
    EXPECT_EQ(g.colWidth(21), 1111);   // beyond column 20: always the default
    EXPECT_EQ(g.colWidth(22), 1111);
    EXPECT_EQ(g.colAlignment(5), grid::Align::CenterCenter);
    EXPECT_EQ(g.rowHeight(0), 700);
    EXPECT_EQ(g.rowHeight(1), 350);    // 222 shows at the minimum height of 350
    EXPECT_EQ(g.rowHeightMin(), 350);
    EXPECT_EQ(g.rowHeight(4), 350);

    // Columns 4 and 5 Null: exactly the fixed rows and columns.
    draw(QStringLiteral("9101|00|2|1|\\N|\\N|900|300|0|\\N"));
    ASSERT_TRUE(LayoutSheet(site.env, {9101, 0, 0}, LayoutKind::Build));
    EXPECT_EQ(g.cols(), 2);
    EXPECT_EQ(g.rows(), 1);
    // Null fixed counts give none.
    draw(QStringLiteral("9102|00|\\N|\\N|3|\\N|900|300|0|\\N"));
    ASSERT_TRUE(LayoutSheet(site.env, {9102, 0, 0}, LayoutKind::Build));
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.fixedRows(), 0);
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.cols(), 3);
}

TEST_F(Layout, MinimumRowHeightOf601)
{
    draw(QStringLiteral("601|00|0|1|2|3|900|200|0|\\N"));
    ASSERT_TRUE(LayoutSheet(site.env, {601, 0, 0}, LayoutKind::Build));
    EXPECT_EQ(site.grdForm.rowHeightMin(), 0);
    EXPECT_EQ(site.grdForm.rowHeight(0), 200);
    EXPECT_EQ(site.grdForm.rowHeight(2), 200);
}

TEST_F(Layout, MergeFlagsFromTheMergeString)
{
    // Three columns, one fixed row, rows Null: mode 2, columns 0 and 2, and
    // the flag of row 0 only (nothing is read for rows beyond the fixed ones).
    draw(QStringLiteral("9110|00|0|1|3|\\N|900|300|1|210111"));
    ASSERT_TRUE(LayoutSheet(site.env, {9110, 0, 0}, LayoutKind::Build));
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(g.mergeCells(), 2);
    EXPECT_TRUE(g.mergeCol(0));
    EXPECT_FALSE(g.mergeCol(1));
    EXPECT_TRUE(g.mergeCol(2));
    EXPECT_TRUE(g.mergeRow(0));
    // The merge switch off: the string is not read.
    draw(QStringLiteral("9111|00|0|1|3|\\N|900|300|0|4111"));
    ASSERT_TRUE(LayoutSheet(site.env, {9111, 0, 0}, LayoutKind::Build));
    EXPECT_EQ(g.mergeCells(), 2);
}

TEST_F(Layout, MissingRowTellsAndLeavesTheSheet)
{
    draw(QStringLiteral("9120|00|1|1|4|3|900|300|0|\\N"), {}, OnlyKind(5));
    site.grdForm.setRows(7);
    site.grdForm.setCols(5);
    site.env.cboGroup.addItem(QStringLiteral("kept"));
    EXPECT_FALSE(LayoutSheet(site.env, {9120, 0, 0}, LayoutKind::Build));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, app::GetLangText(2340));
    EXPECT_EQ(site.dialogs->messages[0].title, app::GetLangText(2341));
    EXPECT_EQ(site.dialogs->messages[0].icon, dialogs::Icon::Information);
    EXPECT_EQ(site.grdForm.rows(), 7);
    EXPECT_EQ(site.grdForm.cols(), 5);
    EXPECT_EQ(site.env.cboGroup.entries(), QStringList{QStringLiteral("kept")});
}

TEST_F(Layout, TenantSelectorBySystemKindAndProgram)
{
    struct Case {
        int16_t mmc, kind;
        QStringList entries;
        bool shown;
    };
    const QString all = app::GetLangText(8612);
    QStringList thirty;
    for (int i = 1; i <= 30; ++i)
        thirty << QString::number(i);
    const Case cases[] = {
        {701, 18, {"1", "2", "3", "4", all}, true},
        {701, 12, thirty + QStringList{all}, true},      // 701 keeps its selector on kinds 9-16
        {701, 20, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", all}, true},
        {803, 6, {"1", "2", "3"}, true},
        {803, 2, {"1", "2"}, true},
        {105, 1, {"1", "2"}, true},
        {105, 12, {"1", "2"}, false},
        {105, 18, {"1", "2"}, false},
        {105, 38, {"1", "2"}, false},
    };
    for (const Case &c : cases) {
        site.st->SystemKind = c.kind;
        site.clearLayout({QStringLiteral("sheet_draw"), QStringLiteral("mmc_text")});
        draw(QStringLiteral("%1|10|1|1|3|\\N|900|300|0|\\N").arg(c.mmc));
        captions(c.mmc);
        ASSERT_TRUE(LayoutSheet(site.env, {c.mmc, 0, 0}, LayoutKind::Build));
        EXPECT_EQ(site.env.cboTenant.entries(), c.entries) << c.mmc << " on kind " << c.kind;
        EXPECT_EQ(site.env.cboTenant.visible(), c.shown) << c.mmc << " on kind " << c.kind;
        EXPECT_EQ(site.env.cboTenant.text(), QStringLiteral("1"));
        EXPECT_EQ(site.env.cboTenant.caption(), QStringLiteral("Tenant"));
        EXPECT_FALSE(site.env.cboGroup.visible());
    }
}

TEST_F(Layout, GroupSelectorCaptionAndRelayoutKeepsSelectors)
{
    site.st->SystemKind = 1;
    draw(QStringLiteral("425|11|3|1|5|\\N|900|300|0|\\N"));
    captions(425);
    ASSERT_TRUE(LayoutSheet(site.env, {425, 0, 0}, LayoutKind::Build));
    EXPECT_TRUE(site.env.cboGroup.visible());
    EXPECT_EQ(site.env.cboGroup.caption(), QStringLiteral("Group"));
    EXPECT_EQ(site.grdForm.textMatrix(0, 1), QStringLiteral("h1"));
    EXPECT_EQ(site.grdForm.textMatrix(0, 0), QString());   // the 425 scheme leaves column 0

    site.env.cboGroup.addItem(QStringLiteral("g1"));
    site.env.cboTenant.setListIndex(1);
    ASSERT_TRUE(LayoutSheet(site.env, {425, 1, 0}, LayoutKind::Relayout));
    // The general scheme: text ids from 0 across the fixed row.
    EXPECT_EQ(site.grdForm.textMatrix(0, 0), QStringLiteral("h0"));
    EXPECT_EQ(site.grdForm.textMatrix(0, 2), QStringLiteral("h2"));
    EXPECT_EQ(site.env.cboGroup.entries(), QStringList{QStringLiteral("g1")});
    EXPECT_EQ(site.env.cboTenant.listIndex(), 1);
}

} // namespace
