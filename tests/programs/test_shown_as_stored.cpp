// What a sheet shows after an edit is what its save stores: a row given a
// name shows the values it will store, not values its record held unseen;
// a cell the save would fill in shows that at once; and an edit whose entry
// the save would drop is refused with a message, or the user is told.
#include "rangetest.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// One typed cell: the row is the one whose column `keyCol` shows `rowKey`
// (or row `row` when rowKey is null); `message` is the text id of the one
// message the edit shows (0: none); `refused` whether it is refused.
struct Typed {
    const char *rowKey;
    int keyCol;
    int row;
    int col;
    const char *text;
    bool refused = false;
    int message = 0;
};

// A cell that must show `text` right after the typing.
struct Shown {
    int row;
    int col;
    const char *text;
};

struct ShownCase {
    const char *name;
    int16_t mmc;
    const char *site;            // "append" blocks of the site's rows
    std::vector<Typed> typed;
    std::vector<Shown> after;    // cells right after the typing
    std::vector<int> sameRows;   // rows whose texts must read the same after save and reopen
};

int RowOf(SheetSite &site, const Typed &t)
{
    return t.rowKey ? site.grdForm.findRow(QString::fromUtf8(t.rowKey), -1, t.keyCol) : t.row;
}

QStringList RowTexts(const grid::SheetGrid &g, int row)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.textMatrix(row, c);
    return out;
}

void RunShownCase(const ShownCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{38};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    for (const Typed &t : c.typed) {
        const int row = RowOf(site, t);
        ASSERT_GT(row, 0) << t.text;
        const QString before = site.grdForm.textMatrix(row, t.col);
        const auto result = TypeIntoCell(site, c.mmc, row, t.col, QString::fromUtf8(t.text));
        SCOPED_TRACE(QStringLiteral("typed \"%1\" into (%2, %3)").arg(QString::fromUtf8(t.text)).arg(row).arg(t.col).toStdString());
        EXPECT_EQ(result, t.refused ? sheet::CellTextResult::Refused : sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(site.messages(), t.message ? QStringList{app::GetLangText(static_cast<int16_t>(t.message))} : QStringList{});
        if (t.refused)
            EXPECT_EQ(site.grdForm.textMatrix(row, t.col), before);
    }
    for (const Shown &s : c.after)
        EXPECT_EQ(site.grdForm.textMatrix(s.row, s.col), QString::fromUtf8(s.text)) << "row " << s.row << " col " << s.col;
    QMap<int, QStringList> shown;
    for (int r : c.sameRows)
        shown[r] = RowTexts(site.grdForm, r);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    programs::BuildSheet(site.env, sel);
    for (int r : c.sameRows)
        EXPECT_EQ(RowTexts(site.grdForm, r), shown[r]) << "row " << r << " after save and reopen";
}

// A row whose name (or text) was blank shows nothing of its record; once
// named it shows, and stores, what the sheet shows; a cell the save fills in
// for a blank shows that when the row is edited.
TEST(ShownAsStored, RowsNamedOrFilledShowWhatTheyStore)
{
    const ShownCase cases[] = {
        {"824: a free entry named", 824,
         "append 724\nrows\n330|5|5|\n331|5|12|\nend\nappend 824\nrows\n0|Pizza|1|3|10|0\n1|  |1|2|5|1\nend\n",
         {{nullptr, 0, 2, 2, "Cab"}},
         {{2, 3, "Off"}, {2, 4, "0"}, {2, 5, "0"}, {2, 6, "Off"}},
         {1, 2}},
        {"730: a blank entry named", 730, "append 730\nrows\n0|0|Alpha|4\n1|0|\\N|7\nend\n",
         {{nullptr, 0, 2, 1, "Beta"}}, {{2, 2, ""}}, {1, 2}},
        {"209: a destination typed for a port without a record", 209,
         "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n",
         {{"200", 1, 0, 2, "201"}}, {{1, 3, "Forward"}}, {1, 2}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// Entries that a save stores only whole: a time's minute shows "0" as soon
// as its hour is typed, a minute without its hour is refused, a date begun
// or broken says that it is stored only complete, and a row without a name
// takes no address.
TEST(ShownAsStored, EntriesStoredWholeAreToldAtEditTime)
{
    constexpr int kPreviousFirst = 2037;
    constexpr int kIncomplete = 30200;
    constexpr int kNameFirst = 30201;
    const char *entries8201 =
        "append 8201\nrows\nMain|0|\\N|192|168|1|10\n\\N|1\nBranch|2|\\N|172|16|0|1\nend\n";
    const char *entries8202 = "append 8202\nrows\nReception|0|1|192|168|0|1|1|9|Lobby\n\\N|1|\\N|\\N|\\N|\\N|\\N|0\nend\n";
    const ShownCase cases[] = {
        {"854: the hour sets its minute", 854, "append 854\nrows\n8|30\nend\n",
         {{nullptr, 0, 2, 1, "7"}}, {{2, 2, "0"}}, {1, 2}},
        {"507: an hour typed into an empty pair", 507, "append 507\nrows\n0|0|8|0\nend\n",
         {{nullptr, 0, 3, 3, "12"}}, {{3, 4, "0"}}, {3}},
        {"507: a minute typed without its hour", 507, "append 507\nrows\n0|0|8|0\nend\n",
         {{nullptr, 0, 4, 2, "30", true, kPreviousFirst}}, {{4, 1, ""}, {4, 2, ""}}, {4}},
        {"512: the month of a new holiday", 512, "append 512\nrows\n0|0|5|1\nend\n",
         {{nullptr, 0, 2, 1, "6", false, kIncomplete}, {nullptr, 0, 2, 2, "3"}}, {{2, 1, "6"}, {2, 2, "3"}}, {1, 2}},
        {"512: the day of a holiday emptied", 512, "append 512\nrows\n0|0|5|1\nend\n",
         {{nullptr, 0, 1, 2, "", false, kIncomplete}}, {{1, 1, "5"}, {1, 2, ""}}, {}},
        {"515: the year of a new period", 515, "append 515\nrows\n0|26|1|1|1|5\nend\n",
         {{nullptr, 0, 2, 1, "2027", false, kIncomplete}, {nullptr, 0, 2, 2, "2"}}, {{2, 1, "2027"}}, {1}},
        {"8201: an address in a row without a name", 8201, entries8201,
         {{nullptr, 0, 2, 2, "010000000001", true, kNameFirst}}, {{2, 2, ""}}, {1}},
        {"8201: the first row is stored without a name", 8201, "append 8201\nrows\n\\N|0\nend\n",
         {{nullptr, 0, 1, 3, "010000000002"}}, {{1, 3, "10.0.0.2"}}, {1}},
        {"8201: a name emptied empties its addresses", 8201, entries8201,
         {{nullptr, 0, 3, 1, ""}}, {{3, 2, ""}}, {1}},
        {"8202: the choice of a row without a name", 8202, entries8202,
         {{nullptr, 0, 2, 3, "On", true, kNameFirst}}, {{2, 3, "Off"}}, {1, 2}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

} // namespace
