// The sheets of programs 902, 990 and 997: laid out from the layout
// database, filled with their defaults and texts, and saved back without
// changing a table that was not edited.
#include "programs/dispatch.h"
#include "programs/mmc900.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::programs;
using dravin::test::AddRows;
using dravin::test::SheetSite;

namespace {

class CatchAll : public ::testing::Test {
protected:
    void build(int16_t mmc, int16_t group = 0)
    {
        sel = {mmc, 0, 0};
        BuildSheet(site.env, sel);
        if (group != 0) {
            site.env.cboGroup.setListIndex(group);
            sel.group = group;
            SetDataForEachMMC(site.env, sel);
        }
    }
    bool save()
    {
        SheetSelection s = sel;
        return SaveDataForEachMMC(site.env, s);
    }
    QStringList table(const QString &name) { return site.rowsOf(site.program(), name); }

    SheetSite site{38};
    SheetSelection sel;
};

TEST_F(CatchAll, Sheet902ShowsItsDefaultsAndSavesThem)
{
    build(902);
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_EQ(g.rows(), 13);
    QStringList expected(12, QStringLiteral("0"));
    expected[8] = QStringLiteral("5");
    EXPECT_EQ(SheetSite::column(g, 1), expected);
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("Time 1"));
    EXPECT_EQ(g.cellAlignment(1, 0), grid::Align::LeftCenter);
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("Value"));

    ASSERT_TRUE(save());
    EXPECT_EQ(table(QStringLiteral("902")), QStringList{QStringLiteral("0|0|0|0|0|0|0|0|5|0|0|0")});
    // Shown again and saved unchanged: the table stays equal.
    build(902);
    EXPECT_EQ(SheetSite::column(g, 1), expected);
    ASSERT_TRUE(save());
    EXPECT_EQ(table(QStringLiteral("902")), QStringList{QStringLiteral("0|0|0|0|0|0|0|0|5|0|0|0")});
}

TEST_F(CatchAll, Sheet902EmptiedAndTextCells)
{
    AddRows(site.program(), QStringLiteral("902"), QStringLiteral("1|2|3|\\N|5|6|7|8|\\N|10|11|12"));
    build(902);
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(g.textMatrix(4, 1), QStringLiteral("0"));
    EXPECT_EQ(g.textMatrix(9, 1), QStringLiteral("5"));
    EXPECT_EQ(g.textMatrix(12, 1), QStringLiteral("12"));
    site.grdForm.setTextMatrix(9, 1, QStringLiteral(" "));
    site.grdForm.setTextMatrix(3, 1, QString());
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("12ab"));
    ASSERT_TRUE(save());
    EXPECT_EQ(table(QStringLiteral("902")), QStringList{QStringLiteral("12|2|0|0|5|6|7|8|5|10|11|12")});
}

TEST_F(CatchAll, Sheet990ShowsTwoRowsARecordAndStoresNothing)
{
    QString first = QStringLiteral("0000FF00");
    QString second = QStringLiteral("00010000");
    for (int i = 1; i <= 64; ++i) {
        first += u'|' + QString::number(i % 16, 16).toUpper();
        second += QStringLiteral("|0");
    }
    AddRows(site.program(), QStringLiteral("990"), first + u'\n' + second + u'\n');
    build(990);
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(SheetSite::column(g, 0).mid(0, 5),
              (QStringList{"0000FF00", "0000FF10", "00010000", "00010010", ""}));
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("12"));
    EXPECT_EQ(g.textMatrix(1, 16), QStringLiteral("F0"));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("12"));   // positions 33 and 34
    EXPECT_EQ(g.textMatrix(3, 1), QStringLiteral("00"));

    const QStringList before = table(QStringLiteral("990"));
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("FF"));
    ASSERT_TRUE(save());
    EXPECT_EQ(table(QStringLiteral("990")), before);
}

TEST_F(CatchAll, Sheet990EmptyKeepsOnlyItsHeader)
{
    build(990);
    EXPECT_EQ(site.grdForm.rows(), site.grdForm.fixedRows());
}

// An entry of table 997: list, clear mark, the byte not used, index, then
// second, minute, hour, day, month, year, event code, the further value and
// 128 data bytes (`data` gives the first ones; the rest are 0).
QString entry(int item, int index, const QString &time, const QString &event, const QString &extra,
              const QStringList &data = {})
{
    QStringList bytes = data;
    while (bytes.size() < 128)
        bytes << QStringLiteral("0");
    return QStringLiteral("%1|0|0|%2|%3|%4|%5|").arg(item).arg(index).arg(time, event, extra) + bytes.join(u'|');
}

TEST_F(CatchAll, Sheet997ShowsOneListWithItsTexts)
{
    AddRows(site.program(), QStringLiteral("997"),
            entry(0, 1, QStringLiteral("5|255|9|15|7|8"), QStringLiteral("-32768"), QStringLiteral("255"), {"58", "\\N"}) +
                u'\n' + entry(0, 0, QStringLiteral("5|4|3|15|12|255"), QStringLiteral("1"), QStringLiteral("7")) +
                u'\n' + entry(1, 0, QStringLiteral("1|1|1|1|1|1"), QStringLiteral("0"), QStringLiteral("0")) + u'\n');
    build(997);
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(site.env.cboGroup.listCount(), 2);
    ASSERT_EQ(g.rows(), g.fixedRows() + 2);
    const int r0 = g.fixedRows();
    EXPECT_EQ(g.textMatrix(r0, 0), QStringLiteral("1"));
    EXPECT_EQ(g.textMatrix(r0, 1), QStringLiteral("No"));
    EXPECT_EQ(g.textMatrix(r0, 2), QStringLiteral("???\?-12-15"));
    EXPECT_EQ(g.textMatrix(r0, 3), QStringLiteral("03:04:05"));
    EXPECT_EQ(g.textMatrix(r0, 4), QStringLiteral("Watchdog"));
    EXPECT_EQ(g.textMatrix(r0, 5), QStringLiteral("7"));
    EXPECT_EQ(g.textMatrix(r0 + 1, 2), QStringLiteral("2008-07-15"));
    EXPECT_EQ(g.textMatrix(r0 + 1, 3), QStringLiteral("09:??:05"));
    EXPECT_EQ(g.textMatrix(r0 + 1, 4), QString());
    EXPECT_EQ(g.textMatrix(r0 + 1, 5), app::GetLangText(10000));
    EXPECT_EQ(g.textMatrix(r0 + 1, 6), QStringLiteral("030A0000") + QString(24, u'0'));
    EXPECT_EQ(g.textMatrix(1, 6), QStringLiteral("00 ~ 0F"));

    // Saved unchanged, the table stays equal; a mark is stored; a number no
    // entry has changes nothing.
    const QStringList before = table(QStringLiteral("997"));
    ASSERT_TRUE(save());
    EXPECT_EQ(table(QStringLiteral("997")), before);
    site.grdForm.setTextMatrix(r0 + 1, 1, QStringLiteral("Clear"));
    site.grdForm.setTextMatrix(r0, 0, QStringLiteral("9"));
    site.grdForm.setTextMatrix(r0, 1, QStringLiteral("Clear"));
    ASSERT_TRUE(save());
    const QStringList after = table(QStringLiteral("997"));
    EXPECT_TRUE(after[0].startsWith(QStringLiteral("0|1|0|1|")));
    EXPECT_TRUE(after[1].startsWith(QStringLiteral("0|0|0|0|")));
    EXPECT_EQ(after[2], before[2]);

    build(997, 1);
    ASSERT_EQ(g.rows(), g.fixedRows() + 1);
    EXPECT_EQ(g.textMatrix(g.fixedRows(), 2), QStringLiteral("2001-01-01"));
}

TEST(EventTexts, DataBytesAndMissingParts)
{
    EXPECT_EQ(EventDataText({0x3A, QVariant(), 255, 0, 1, 2, 3, 4}), QStringLiteral("030A00000F0F00000001000200030004"));
    EXPECT_EQ(EventDateText(QVariant(), QVariant(), QVariant()), QStringLiteral("???\?-?\?-??"));
    EXPECT_EQ(EventTimeText(255, 0, 59), QStringLiteral("??:00:59"));
}

TEST_F(CatchAll, NumbersWithoutACaseShowTheirLayoutAndSaveNothing)
{
    AddRows(site.layout(), QStringLiteral("sheet_draw"),
            QStringLiteral("950|00|1|1|2|3|1000|300|0|\\N") + QString(QStringLiteral("|\\N")).repeated(26) + u'|' +
                dravin::test::Applies());
    build(950);
    EXPECT_EQ(site.grdForm.rows(), 3);
    const QStringList tables = site.program().tableNames();
    ASSERT_TRUE(save());
    EXPECT_EQ(site.program().tableNames(), tables);
}

} // namespace
