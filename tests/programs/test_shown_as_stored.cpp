// What a sheet shows after an edit is what its save stores: a row given a
// name shows the values it will store, not values its record held unseen;
// a cell the save would fill in shows that at once; and an edit whose entry
// the save would drop is refused with a message, or the user is told.
#include "rangetest.h"

#include "sheet/edit/edithooks.h"
#include "sheet/kit/cellrules.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    int savedMessage = 0;        // the text id of the one message the save shows (0: none)
    int16_t version = 375;       // the site's database version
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
    SheetSite site{38, c.version};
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
        if (t.refused) {
            EXPECT_EQ(site.grdForm.textMatrix(row, t.col), before);
        }
    }
    for (const Shown &s : c.after)
        EXPECT_EQ(site.grdForm.textMatrix(s.row, s.col), QString::fromUtf8(s.text)) << "row " << s.row << " col " << s.col;
    QMap<int, QStringList> shown;
    for (int r : c.sameRows)
        shown[r] = RowTexts(site.grdForm, r);
    site.dialogs->messages.clear();
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.messages(),
              c.savedMessage ? QStringList{app::GetLangText(static_cast<int16_t>(c.savedMessage))} : QStringList{})
        << "told by the save";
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
        // A row whose name (or station) is emptied is saved without its
        // values: it shows none.
        {"824: a name emptied frees the entry", 824,
         "append 724\nrows\n330|5|5|\nend\nappend 824\nrows\n0|Pizza|1|3|10|0\nend\n",
         {{nullptr, 0, 1, 2, ""}}, {{1, 3, ""}, {1, 4, ""}, {1, 5, ""}, {1, 6, ""}}, {1}},
        {"420: the station emptied", 420,
         "append 724\nrows\n0|59|200|\\N\nend\nappend 420\nrows\n0|0|Ab|1|4|Cd|1|6|Ef\nend\n",
         {{nullptr, 0, 1, 0, ""}}, {{1, 1, ""}, {1, 2, ""}, {1, 3, ""}, {1, 7, ""}}, {1}},
        {"420: a station typed beside a record without one, then emptied", 420,
         "append 724\nrows\n0|59|200|\\N\n1|59|\\N|301\nend\nappend 420\nrows\n1|0|Ab|1|4|Cd|1|6|Ef\nend\n",
         {{nullptr, 0, 1, 0, "200"}, {nullptr, 0, 1, 0, ""}}, {{1, 1, ""}, {1, 2, ""}, {1, 3, ""}, {1, 7, ""}}, {1}},
        {"303: the first station of an entry emptied", 303,
         "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\nappend 303\nrows\n0|1|-32768|-32768|-32768\nend\n",
         {{nullptr, 0, 1, 0, ""}}, {{1, 1, ""}}, {1}},
        // 303 stores the port of a station and shows a port by its tenant
        // 1 number: a tenant 2 number typed shows that at once.
        {"303: a tenant 2 number of a port with a tenant 1 number", 303,
         "append 724\nrows\n0|59|200|300\n1|59|201|\\N\nend\n",
         {{nullptr, 0, 1, 0, "300"}}, {{1, 0, "200"}}, {1}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// 427 saves a pair's choice into the two ports its row shows: a row whose
// first port has no second one (ports 10, 11, 12 of kind 24) stores the
// choice for that port alone, and port 13 (another device kind) stays off
// the sheet, its station not shown beside port 12 after the save.
TEST(ShownAsStored, PairsStoreThePortsTheyShow)
{
    const ShownCase c{"427: the choice of a pair without its second port", 427,
                      "append 724\nrows\n10|24|2010|\\N\n11|24|2011|\\N\n12|24|2012|\\N\n13|5|4|\\N\nend\n",
                      {{"2012", 1, 0, 3, "Type 32"}},
                      {{2, 2, "None"}},
                      {1, 2}};
    RunShownCase(c);
}

// Lists packed by their save (714, 759): a row whose name is emptied is
// dropped, so its other cells show what a row without an entry shows; when
// no name is left, 759 keeps one blank entry in the first row.  A name that
// moves up to the first empty row shows there, as in a row named in place,
// what its blank cells store, and the row it left shows no entry.
TEST(ShownAsStored, RowsOfPackedListsShowWhatTheSaveKeeps)
{
    // 759: entry 0 with a station member and codes "On"; entry 1 plain.
    const char *entry759 = "0|Alpha|0|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|1|1|1|1\n";
    const std::string one759 = std::string("append 724\nrows\n0|59|200|\\N\nend\nappend 759\nrows\n") + entry759 + "end\n";
    const std::string two759 = std::string("append 724\nrows\n0|59|200|\\N\nend\nappend 759\nrows\n") + entry759 +
                               "1|Beta|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|0|0|0\nend\n";
    // Entry 2 after a gap: row 2 shows no entry.
    const std::string gap759 = std::string("append 724\nrows\n0|59|200|\\N\nend\nappend 759\nrows\n") + entry759 +
                               "2|Gamma|0|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|1|1|1|1\nend\n";
    // Cells `first` to `last` of a row: even columns showing `even`, odd
    // ones `odd`.
    const auto cells = [](std::vector<Shown> s, int row, int first, int last, const char *even, const char *odd) {
        for (int c = first; c <= last; ++c)
            s.push_back({row, c, c % 2 == 0 ? even : odd});
        return s;
    };
    // A row without an entry; a blank entry: kinds "None", no members; both
    // show the codes' "Off".
    const auto noEntry759 = [&](int row) { return cells(cells({}, row, 1, 13, "", ""), row, 14, 17, "Off", "Off"); };
    const auto blank759 = [&](int row, const char *name) {
        return cells(cells({{row, 1, name}}, row, 2, 13, "None", ""), row, 14, 17, "Off", "Off");
    };
    // Entry 1 without a name, its only cell shown the kind "Group" (the
    // others hold codes no list entry has, shown blank): the save leaves it
    // out, so the kind emptied shows blank, not "None".
    const std::string nameless759 = std::string("append 724\nrows\n0|59|200|\\N\nend\nappend 759\nrows\n") +
                                    entry759 +
                                    "1|\\N|-32768|-32768|-32768|-32768|-32768|-32768|99|99|99|2|99|99|99|99|99|99\nend\n";
    auto moved759 = blank759(2, "Delta");
    for (const Shown &s : noEntry759(3))
        moved759.push_back(s);

    // 714: an entry with a text, a class and its numbers.
    const char *entry714 = "0|0|1|11|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|3|Hall|12|5|6|7\n";
    const std::string one714 = std::string("append 714\nrows\n") + entry714 + "end\n";
    const std::string two714 = std::string("append 714\nrows\n") + entry714 +
                               "1|0|0|22|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|\\N|10|1|2|3\nend\n";
    const auto noEntry714 = [&](int row) { return cells({}, row, 1, 21, "", ""); };
    // A new entry: count "0", the number "10", the three numbers unset.
    const auto new714 = [](int row, const char *digits) {
        return std::vector<Shown>{{row, 1, digits}, {row, 14, ""}, {row, 15, ""}, {row, 16, ""}, {row, 17, "0"},
                                  {row, 18, "10"},  {row, 19, "--"}, {row, 20, "--"}, {row, 21, "--"}};
    };
    auto moved714 = new714(2, "44");
    moved714.push_back({4, 1, ""});
    // Entry 1 stored without digits, with kinds (a station, "B", an
    // operator), a class and numbers the sheet never showed: digits moved
    // up into its row show a new entry, kinds blank, as the save writes it
    // from the row's cells.
    const std::string hidden714 =
        std::string("append 724\nrows\n5|59|788|\\N\nend\nappend 714\nrows\n") + entry714 +
        "1|0|4|\\N|-32768|5|-32768|-32768|-32768|-32768|3|1|4|0|0|0|10|5|Txt|40|1|2|3\nend\n";
    auto overHidden714 = moved714;
    for (int c = 2; c <= 13; ++c)
        overHidden714.push_back({2, c, ""});
    // The same on 7141 and 759, whose rows close up alike: 7141 shows a new
    // entry; 759 shows its entries without a name too, and the name joins
    // what the row shows.
    const char *hidden7141 = "append 724\nrows\n5|59|788|\\N\nend\nappend 7141\nrows\n"
                             "0|0|2|700|-32768|137|1|Front\n1|0|3|\\N|5|137|1|Back\nend\n";

    const ShownCase cases[] = {
        {"759: the name of the last named row emptied", 759, two759.c_str(), {{nullptr, 0, 2, 1, ""}}, noEntry759(2),
         {1, 2}},
        {"759: the only name emptied leaves the blank entry", 759, one759.c_str(), {{nullptr, 0, 1, 1, ""}},
         blank759(1, ""), {1}},
        {"759: a name renamed moves up to the first empty row", 759, gap759.c_str(), {{nullptr, 0, 3, 1, "Delta"}},
         moved759, {1, 2, 3}},
        {"759: the kind of a row without a name emptied shows blank, as it reopens", 759, nameless759.c_str(),
         {{nullptr, 0, 2, 8, ""}}, {{2, 8, ""}}, {1}},
        {"714: the only digits emptied", 714, one714.c_str(), {{nullptr, 0, 1, 1, ""}}, noEntry714(1), {1}},
        {"714: the digits of the last entry emptied", 714, two714.c_str(), {{nullptr, 0, 2, 1, ""}}, noEntry714(2),
         {1, 2}},
        {"714: digits typed into the first empty row", 714, one714.c_str(), {{nullptr, 0, 2, 1, "33"}},
         new714(2, "33"), {1, 2}},
        {"714: digits typed below the first empty row move up", 714, one714.c_str(), {{nullptr, 0, 4, 1, "44"}},
         moved714, {1, 2, 4}},
        {"714: digits moved up over a record without digits", 714, hidden714.c_str(), {{nullptr, 0, 4, 1, "44"}},
         overHidden714, {1, 2, 4}},
        // 7141: a new entry's class shows code 0, its count 0.
        {"7141: digits typed into the first empty row", 7141, "append 7141\nrows\n0|0|2|700|0|137|1|Front\nend\n",
         {{nullptr, 0, 2, 1, "701"}}, {{2, 5, "Normal"}, {2, 6, "0"}}, {1, 2}},
        {"7141: digits moved up over a record without digits", 7141, hidden7141, {{nullptr, 0, 4, 1, "701"}},
         {{2, 1, "701"}, {2, 2, ""}, {2, 3, ""}, {2, 4, ""}, {2, 5, "Normal"}, {2, 6, "0"}, {4, 1, ""}}, {1, 2, 4}},
        {"759: a name moved up to an entry without a name", 759, nameless759.c_str(), {{nullptr, 0, 4, 1, "Delta"}},
         {{2, 1, "Delta"}, {2, 8, "Group"}, {4, 1, ""}}, {1, 2, 4}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// 705 numbers its rows from 50 up to the stored count: with a count near
// the 16-bit limit the last rows get numbers the key cannot hold.  They stay
// empty (a text typed there is refused), and the save does not let them
// overwrite the entry of the last number they would be cut down to.
TEST(ShownAsStored, SpeedRowsPastTheKeyAreNotStored)
{
    const ShownCase c = {"705: rows numbered past 32767", 705,
                         "append 705\nrows\n32720|32767|-32768|\\N|Last\nend\n",
                         {{nullptr, 0, 32719, 1, "Over", true, 32000}},
                         {{32718, 0, "32767"}, {32718, 1, "Last"}, {32719, 1, ""}},
                         {32718}};
    RunShownCase(c);
}

// 8411: row 110 shows as soon as a count is edited what the limit of row 121
// leaves of the counts of rows 111-118, which the Save function's check
// writes into it and stores.
TEST(ShownAsStored, FreeChannelsShowWhatTheLimitLeaves)
{
    QStringList fields(112, QStringLiteral("\\N"));
    fields[97] = QStringLiteral("7");
    fields[98] = QStringLiteral("50");
    fields[99] = QStringLiteral("10");
    for (int f = 100; f <= 106; ++f)
        fields[f] = QStringLiteral("0");
    const std::string site = (QStringLiteral("append 8411\nrows\n") + fields.join(u'|') + QStringLiteral("\nend\n")).toStdString();
    const ShownCase cases[] = {
        {"8411: a count edited", 8411, site.c_str(), {{nullptr, 0, 111, 2, "20"}}, {{110, 2, "40"}}, {110, 111}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// A number set of more than six numbers: the rows show the first six.  A row
// cleared stores the set the rows show, so that a number no row showed does
// not move up into the cleared row on reopen.
TEST(ShownAsStored, NumberSetsStoreWhatTheirRowsShow)
{
    // 8455: field 46 holds numbers 1-7 (bits 6-0), 47 none.
    QStringList f8455(48, QStringLiteral("\\N"));
    f8455[0] = f8455[1] = QStringLiteral("0");
    f8455[46] = QStringLiteral("127");
    f8455[47] = QStringLiteral("0");
    const std::string site8455 = (QStringLiteral("append 8455\nrows\n") + f8455.join(u'|') + QStringLiteral("\nend\n")).toStdString();
    // 845's WLAN page: field 82 holds numbers 1-7 (bits 14-8), 83 none.
    QStringList f845(84, QStringLiteral("0"));
    f845[82] = QStringLiteral("127");
    const std::string site845 = (QStringLiteral("append 845\nrows\n") + f845.join(u'|') + QStringLiteral("\nend\n")).toStdString();
    const ShownCase cases[] = {
        {"8455: the sixth number cleared", 8455, site8455.c_str(), {{nullptr, 0, 14, 2, ""}}, {}, {9, 10, 11, 12, 13, 14}},
        {"8452: the sixth number cleared", 845, site845.c_str(), {{nullptr, 0, 25, 1, ""}}, {}, {20, 21, 22, 23, 24, 25}},
        // 8452 shows an accepted number as the save stores it and the
        // loader shows it: plainly, and 0 (no number) as a blank row.
        {"8452: 0 typed with a zero", 845, site845.c_str(), {{nullptr, 0, 25, 1, "00"}}, {{25, 1, ""}},
         {20, 21, 22, 23, 24, 25}},
        {"8452: a number typed with a zero", 845, site845.c_str(), {{nullptr, 0, 25, 1, "09"}}, {{25, 1, "9"}},
         {20, 21, 22, 23, 24, 25}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// A row left alone reopens as it showed, whatever the other rows take: 303
// keeps the port of a station whose number another port carries as well
// (a port of tenant 2's number 3374 only, beside port 1 with 2143 and 3374),
// and 735 lists a station group whose pseudo-port is a port of the list
// (group 2 at port 150) once, so that a value typed there is the only value
// of its record.
TEST(ShownAsStored, RowsLeftAloneKeepTheirRecords)
{
    QStringList group601(64, QStringLiteral("0"));
    group601[1] = QStringLiteral("2");
    group601[2] = QStringLiteral("3");
    const std::string site735 = (QStringLiteral("append 724\nrows\n10|59|2010|\\N\n150|59|2050|\\N\n20|59|2090|\\N\nend\n"
                                                "append 601\nrows\n") +
                                 group601.join(u'|') + QStringLiteral("\nend\n"))
                                    .toStdString();
    const ShownCase cases[] = {
        {"303: a station number two ports carry", 303,
         "append 724\nrows\n1|59|2143|3374\n38|59|\\N|3374\nend\n"
         "append 303\nrows\n38|-32768|-32768|-32768|-32768\nend\n",
         {}, {{1, 0, "3374"}}, {1}},
        {"735: a group at a listed port", 735, site735.c_str(), {{"2050", 1, 0, 2, "9"}}, {}, {1, 2, 3}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// A cell whose text follows from another cell's edit shows at once what the
// save stores for it: 732's target read under the kind chosen (a plan no
// other kind has is emptied, a station stays and is stored for the new
// kind), 822's device number of the type chosen.
TEST(ShownAsStored, CellsFollowingAnEditShowWhatTheSaveStores)
{
    const char *entry759 = "append 724\nrows\n0|59|200|\\N\nend\nappend 759\nrows\n"
                           "0|Alpha|0|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|1|1|1|1\nend\n";
    const ShownCase cases[] = {
        {"732: a plan target under a kind of stations", 732, "append 732\nrows\n0|0|0|Ab|6|2\nend\n",
         {{nullptr, 0, 1, 2, "Type 10"}}, {{1, 3, ""}}, {1}},
        {"732: a group's station under the station kind", 732,
         "append 724\nrows\n3|59|203|\\N\n151|102|3001|\\N\nend\nappend 732\nrows\n0|0|0|Ab|2|3\nend\n",
         {{nullptr, 0, 1, 2, "Station"}}, {{1, 3, "3001"}}, {1}},
        {"822: the device of the type chosen", 822, "append 724\nrows\n66|5|266|\\N\nend\n",
         {{nullptr, 0, 1, 3, "Type 2"}}, {{1, 1, "1"}}, {1}},
        // 849: the wireless LAN row and a port row of port 0 show the same
        // record's state.
        {"849: the state of port 0 in both its rows", 849,
         "append 724\nrows\n0|65|200|\\N\nend\nappend 849\nrows\n0|0|1\nend\n", {{nullptr, 0, 1, 2, "Off"}},
         {{1, 2, "Off"}, {2, 2, "Off"}}, {1, 2}},
        // 759: a member is stored under its kind only.
        {"759: a kind emptied empties its member", 759, entry759, {{nullptr, 0, 1, 2, ""}}, {{1, 2, "None"}, {1, 3, ""}},
         {1}},
        {"759: the kind None chosen empties its member", 759, entry759, {{nullptr, 0, 1, 2, "None"}}, {{1, 3, ""}}, {1}},
        // 125: two entries of 303 led by the same port show its one record;
        // an edit of either shows on both, as the save stores it.
        {"125: the rows of one port show its one record", 125,
         "append 724\nrows\n5|5|205|\\N\n6|5|206|\\N\nend\n"
         "append 303\nrows\n5|-32768|-32768|-32768|-32768\n5|-32768|-32768|-32768|-32768\n"
         "6|-32768|-32768|-32768|-32768\nend\n"
         "append 125\nrows\n5|0|0|Old|Other\nend\n",
         {{nullptr, 0, 1, 4, "New"}, {nullptr, 0, 2, 5, "Later"}},
         {{1, 4, "New"}, {2, 4, "New"}, {1, 5, "Later"}, {2, 5, "Later"}, {3, 4, ""}},
         {1, 2, 3}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// A text typed again with blanks around it changes nothing: a field that
// keeps its text trimmed shows it without them, as the save stores it.
TEST(ShownAsStored, TextsTypedAgainWithBlanksShowWhatTheyStore)
{
    const char *record834 = "append 834\nrows\n1|1|ab|0|1|255|2|\\N|0|hello|192|168|\\N|1|100|-32768|0|\\N|2|255|"
                            "255|1|0|\\N|-32768|1\nend\n";
    const ShownCase cases[] = {
        {"834: the short text with a blank after it", 834, record834, {{nullptr, 0, 3, 1, "ab "}}, {{3, 1, "ab"}}, {3}},
        {"834: the long text with blanks around it", 834, record834, {{nullptr, 0, 10, 1, " hello "}}, {{10, 1, "hello"}},
         {10}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// 8351: a display row of the second and third parts shows a fixed item
// text and stores a constant: emptied, it shows that text again; no other
// text is taken.
TEST(ShownAsStored, DisplayRowsOf8351KeepTheirText)
{
    for (const auto &[group, row] : {std::pair{1, 3}, std::pair{2, 2}}) {
        SCOPED_TRACE(group);
        SheetSite site{1};
        programs::SheetSelection sel{8351, 0, static_cast<int16_t>(group)};
        programs::BuildSheet(site.env, sel);
        site.env.cboGroup.showListIndex(group);
        grid::SheetGrid &g = site.grdForm;
        const QString fixed = g.textMatrix(row, 1);
        ASSERT_FALSE(fixed.isEmpty());
        EXPECT_EQ(TypeIntoCell(site, 8351, row, 1, QString()), sheet::CellTextResult::Accepted);
        EXPECT_EQ(g.textMatrix(row, 1), fixed);
        EXPECT_EQ(TypeIntoCell(site, 8351, row, 1, QStringLiteral("5")), sheet::CellTextResult::Refused);
        EXPECT_EQ(g.textMatrix(row, 1), fixed);
    }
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
    constexpr int kStationFirst = 30202;
    const char *entries8201 =
        "append 8201\nrows\nMain|0|\\N|192|168|1|10\n\\N|1\nBranch|2|\\N|172|16|0|1\nend\n";
    const char *entries219 = "append 219\nrows\n0|1|0930|07|0800|1700|930|\\N|\\N|\\N\nend\n";
    const char *entries8202 = "append 8202\nrows\nReception|0|1|192|168|0|1|1|9|Lobby\n\\N|1|\\N|\\N|\\N|\\N|\\N|0\nend\n";
    // 841: field 44 (row 85) unset, field 45 (row 86) 12.
    QStringList f841(88, QStringLiteral("\\N"));
    f841[44] = QStringLiteral("255");
    f841[45] = QStringLiteral("12");
    const std::string site841 = (QStringLiteral("append 841\nrows\n") + f841.join(u'|') + QStringLiteral("\nend\n")).toStdString();
    const ShownCase cases[] = {
        {"854: the hour sets its minute", 854, "append 854\nrows\n8|30\nend\n",
         {{nullptr, 0, 2, 1, "7"}}, {{2, 2, "0"}}, {1, 2}},
        // A stored minute the save cannot read is no minute: the hour sets it.
        {"854: the hour sets a minute out of range", 854, "append 854\nrows\n8|30\n9|100\nend\n",
         {{nullptr, 0, 2, 1, "7"}}, {{2, 1, "7"}, {2, 2, "0"}}, {1, 2}},
        // 841's rows 85 and 86 are stored whole, 0 in both when either is
        // blank: the second one emptied beside a blank one shows 0 in both.
        {"841: the pair emptied shows the zeros it stores", 841, site841.c_str(),
         {{nullptr, 0, 86, 2, ""}}, {{85, 2, "0"}, {86, 2, "0"}}, {85, 86}, 0, 300},
        // 8411's rows 62 and 63 are such a pair too.
        {"8411: the hour of the pair sets its minute", 8411, "",
         {{nullptr, 0, 62, 2, "5"}}, {{62, 2, "5"}, {63, 2, "0"}}, {62, 63}},
        {"8411: the hour of the pair emptied empties its minute", 8411, "",
         {{nullptr, 0, 62, 2, "5"}, {nullptr, 0, 63, 2, "30"}, {nullptr, 0, 62, 2, ""}}, {{62, 2, ""}, {63, 2, ""}},
         {62, 63}},
        {"507: an hour typed into an empty pair", 507, "append 507\nrows\n0|0|8|0\nend\n",
         {{nullptr, 0, 3, 3, "12"}}, {{3, 4, "0"}}, {3}},
        {"507: a minute typed without its hour", 507, "append 507\nrows\n0|0|8|0\nend\n",
         {{nullptr, 0, 4, 2, "30", true, kPreviousFirst}}, {{4, 1, ""}, {4, 2, ""}}, {4}},
        // An emptied hour empties its time, which the save stores unset.
        {"507: an hour emptied", 507, "append 507\nrows\n0|0|8|30|9|15\nend\n",
         {{nullptr, 0, 3, 1, ""}}, {{3, 1, ""}, {3, 2, ""}, {3, 3, "9"}}, {3}},
        {"512: the month of a new holiday", 512, "append 512\nrows\n0|0|5|1\nend\n",
         {{nullptr, 0, 2, 1, "6", false, kIncomplete}, {nullptr, 0, 2, 2, "3"}}, {{2, 1, "6"}, {2, 2, "3"}}, {1, 2}},
        {"512: the day of a holiday emptied", 512, "append 512\nrows\n0|0|5|1\nend\n",
         {{nullptr, 0, 1, 2, "", false, kIncomplete}}, {{1, 1, "5"}, {1, 2, ""}}, {}},
        {"515: a date of a period emptied", 515, "append 515\nrows\n0|26|1|1|1|5\nend\n",
         {{nullptr, 0, 1, 3, "", false, kIncomplete}}, {{1, 3, ""}}, {}},
        {"515: the year of a new period", 515, "append 515\nrows\n0|26|1|1|1|5\nend\n",
         {{nullptr, 0, 2, 1, "2027", false, kIncomplete}, {nullptr, 0, 2, 2, "2", false, kIncomplete}},
         {{2, 1, "2027"}},
         {1}},
        // An edit in an entry already incomplete (a value stored unset) is
        // told too: the save drops the entry.  Each entry is told once.
        {"515: an edit in a period already incomplete", 515, "append 515\nrows\n5|7|255|108|15|13\nend\n",
         {{nullptr, 0, 6, 3, "1", false, kIncomplete}}, {{6, 2, ""}, {6, 3, "1"}}, {}},
        {"512: an edit in a holiday already incomplete", 512, "append 512\nrows\n0|0|5|255\nend\n",
         {{nullptr, 0, 1, 1, "6", false, kIncomplete}}, {{1, 1, "6"}, {1, 2, ""}}, {}},
        {"8201: an address in a row without a name", 8201, entries8201,
         {{nullptr, 0, 2, 2, "010000000001", true, kNameFirst}}, {{2, 2, ""}}, {1}},
        {"8201: the first row is stored without a name", 8201, "append 8201\nrows\n\\N|0\nend\n",
         {{nullptr, 0, 1, 3, "010000000002"}}, {{1, 3, "10.0.0.2"}}, {1}},
        {"8201: a name emptied empties its addresses", 8201, entries8201,
         {{nullptr, 0, 3, 1, ""}}, {{3, 2, ""}}, {1}},
        {"8202: the choice of a row without a name", 8202, entries8202,
         {{nullptr, 0, 2, 3, "On", true, kNameFirst}}, {{2, 3, "Off"}}, {1, 2}},
        // A row without a name that holds values keeps them through a save;
        // emptying one of them keeps the rest.
        {"8201: an address emptied in a row without a name", 8201,
         "append 8201\nrows\nMain|0|\\N|192|168|1|10\n\\N|1|\\N|10|0|0|1|10|0|0|2\nBranch|2|\\N|172|16|0|1\nend\n",
         {{nullptr, 0, 2, 2, ""}}, {{2, 2, ""}, {2, 3, "10.0.0.2"}}, {1, 2, 3}},
        // 303 and 759 drop a row without its first station (name) whatever
        // it shows: a cell emptied there while others still show values
        // says so.
        {"303: a further station emptied in an entry without its first", 303,
         "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n2|59|202|\\N\nend\n"
         "append 303\nrows\n-32768|0|1|-32768|-32768\nend\n",
         {{nullptr, 0, 1, 1, "", false, kStationFirst}}, {{1, 1, ""}, {1, 2, "201"}}, {}},
        {"759: a kind emptied in a row without a name", 759,
         "append 724\nrows\n0|59|200|\\N\nend\nappend 759\nrows\n"
         "0|Alpha|0|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|1|1|1|1\n"
         "1|\\N|3|-32768|-32768|-32768|-32768|-32768|2|0|0|0|0|2|1|1|1|1\nend\n",
         {{nullptr, 0, 2, 2, "", false, kNameFirst}}, {{2, 2, "None"}, {2, 12, "Group"}}, {1}},
        {"8202: the address emptied in a row without a name", 8202,
         "append 8202\nrows\nReception|0|1|192|168|0|1|1|9|Lobby\n\\N|1|\\N|10|0|0|5|1|\\N|Desk\nend\n",
         {{nullptr, 0, 2, 2, ""}}, {{2, 2, ""}, {2, 3, "On"}, {2, 4, "Desk"}}, {1, 2}},
        {"513: an hour typed into an empty time", 513, "append 513\nrows\n0|8|30|255|255|255|255\nend\n",
         {{nullptr, 0, 2, 1, "7"}}, {{2, 2, "0"}}, {1, 2}},
        {"1151: the hour of a time typed after its mark", 1151,
         "append 724\nrows\n0|59|200|\\N\nend\nappend 1151\nrows\n0|1|\\N|\\N|\\N|\\N|\\N|\\N\nend\n",
         {{nullptr, 0, 1, 4, "A", false, kIncomplete}, {nullptr, 0, 1, 5, "7"}}, {{1, 6, "00"}}, {1}},
        // A blank message number of a port with a record stores 0, the
        // message cancelled; a port without one and nothing typed stays so.
        {"115: the message number of a stored port emptied", 115,
         "append 724\nrows\n0|59|200|\\N\nend\nappend 115\nrows\n0|5|\\N|\\N|\\N|\\N|\\N\nend\n",
         {{nullptr, 0, 1, 2, ""}}, {{1, 2, "0"}, {1, 3, "Cancel PGM MSG"}}, {1}},
        {"115: a number typed and emptied in a port without a record", 115,
         "append 724\nrows\n0|59|200|\\N\nend\n",
         {{nullptr, 0, 1, 2, "5"}, {nullptr, 0, 1, 2, ""}}, {{1, 2, ""}, {1, 3, ""}}, {1}},
        // The text of a message number is the sheet's tenant's, not the
        // first one of that number in the message table.
        {"115: the text of a message number typed", 115,
         "append 724\nrows\n0|59|200|\\N\nend\nappend 715\nrows\n1|1|Other\n0|1|Own\nend\n",
         {{nullptr, 0, 1, 2, "2"}}, {{1, 3, "Own"}}, {1}},
        // A value whose minutes are typed shows its hour as the save stores
        // it, with its leading 0.
        {"1151: the minutes of a time with a one-digit hour", 1151,
         "append 724\nrows\n0|59|200|\\N\nend\nappend 1151\nrows\n0|1|9:05A|\\N|\\N|\\N|\\N|\\N\nend\n",
         {{nullptr, 0, 1, 6, "30"}}, {{1, 5, "09"}, {1, 6, "30"}}, {1}},
        // A time is stored from both halves, as four digits: an emptied half
        // empties the other, and both show their leading 0 once edited.
        {"219: the hour of a time emptied", 219, entries219, {{nullptr, 0, 1, 4, ""}}, {{1, 4, ""}, {1, 5, ""}}, {1}},
        {"219: the minutes of a time emptied", 219, entries219, {{nullptr, 0, 1, 2, ""}}, {{1, 1, ""}, {1, 2, ""}}, {1}},
        {"219: the minutes of a time with a one-digit hour", 219, entries219,
         {{nullptr, 0, 1, 9, "15"}}, {{1, 8, "09"}, {1, 9, "15"}}, {1}},
        {"219: an hour typed into an empty time", 219, entries219,
         {{nullptr, 0, 1, 10, "7"}}, {{1, 10, "07"}, {1, 11, "00"}}, {1}},
        // A stored time whose half holds a blank ("5 " of "5 30") shows so;
        // a save that did not touch it keeps it as it was.
        {"219: a time with a blank in its hour, left as loaded", 219,
         "append 219\nrows\n0|1|5 30|07|0800|1700|\\N|\\N|\\N|\\N\nend\n",
         {{nullptr, 0, 1, 3, "8"}}, {{1, 1, "5 "}, {1, 2, "30"}, {1, 3, "08"}}, {1}},
    };
    for (const ShownCase &c : cases)
        RunShownCase(c);
}

// A record the save adds holds, in every cell, what the cell's codec stores
// for its text (a blank cell its blank value): once a cell of the record is
// edited, the record's rows show that, as they show once saved and
// reopened (a hardware address FFFFFFFFFFFF, a version "Disconnect", a
// retry count its number).  A port whose record every save adds shows it
// from the start.
struct AddedRecordCase {
    const char *name;
    int16_t kind;
    int16_t version;
    int16_t mmc;
    int16_t group;
    const char *subSheet;   // the sub-sheet on screen (845), or null
    const char *site;
    int row;
    int col;
    const char *typed;
};

void RunAddedRecordCase(const AddedRecordCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{c.kind, c.version};
    sheet::ScopedEditHooks hooks;
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, c.group};
    // The window shows the group chosen in its selector and keeps the
    // sub-sheet on screen.
    const auto open = [&] {
        programs::BuildSheet(site.env, sel);
        if (c.group > 0)
            site.env.cboGroup.showListIndex(c.group);
        if (c.subSheet)
            site.env.txtTemp = QString::fromUtf8(c.subSheet);
    };
    open();
    ASSERT_LT(c.row, site.grdForm.rows());
    ASSERT_EQ(TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed)), sheet::CellTextResult::Accepted)
        << site.messages().join(u'\n').toStdString();
    const QStringList shown = GridLines(site.grdForm);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    open();
    EXPECT_EQ(GridLines(site.grdForm), shown) << "after save and reopen";
}

TEST(ShownAsStored, AddedRecordsShowWhatTheyStore)
{
    const char *port96 = "append 724\nrows\n96|65|2096|3096\nend\n";
    const AddedRecordCase cases[] = {
        // An edit of the second WLAN record on a site without either: the
        // save adds both, and every row of both shows what it stores (Roaming
        // "Off", Data rate 1 "Not used", the reserved name nothing).
        {"8455: the WLAN page's second record, kind 1", 1, 375, 8455, 0, nullptr, "", 42, 2, "Lobby"},
        {"8455: the WLAN page's second record, kind 5", 5, 375, 8455, 0, nullptr, "", 42, 2, "Lobby"},
        {"8455: the WLAN page's second record, kind 30", 30, 375, 8455, 0, nullptr, "", 42, 2, "Lobby"},
        {"8455: the WLAN page's second record, kind 38", 38, 375, 8455, 0, nullptr, "", 42, 2, "Lobby"},
        // A row edited on a table without its record: the retry count shows
        // the 14 its blank stores, the port range start its number.
        {"841: a table without its record, a number edited", 38, 300, 841, 0, nullptr, "", 35, 2, "20"},
        {"840: a port without a record", 38, 375, 840, 0, nullptr, port96, 1, 4, "Desk"},
        {"846: a port without a record", 38, 375, 846, 0, nullptr, port96, 1, 10, "Desk"},
        {"8451: a base station without a record", 30, 375, 845, 1, "8451", "", 1, 1, "010000000001"},
        {"8453: a base station without a record", 38, 375, 845, 1, "8453", "", 1, 1, "010000000003"},
        {"8455: the WLAN page without its record", 38, 375, 8455, 0, nullptr, "", 33, 2, "7"},
        {"841: a table without its record", 38, 300, 841, 0, nullptr, "", 1, 2, "3"},
        // The region of the WLAN page shows the item its unset code shows,
        // the command its none text; 8411's row 109 what row 94 stores; an
        // address 0.0.0.0; a station page's row 130 the flag of 8471; the
        // flags of 8351 eight zeros; 430's packed pair the items of code 0
        // that its "UNKNOWN" stores.
        {"8452: the WLAN page without its record", 38, 375, 845, 0, "8452", "", 5, 1, "WPA"},
        {"8411: a table without its record", 38, 375, 8411, 0, nullptr, "", 32, 2, "Static"},
        {"864: a table without its record", 38, 375, 864, 0, nullptr, "", 6, 1, "On"},
        {"834: a table without its record", 38, 375, 834, 0, nullptr, "", 2, 1, "Yes"},
        {"8341: a table without its record", 5, 375, 8341, 0, nullptr, "", 4, 1, "Mode B"},
        {"8351: a table without its record", 1, 375, 8351, 1, nullptr, "", 2, 1, "3"},
        {"8455: a station page without its record", 5, 375, 8455, 2, nullptr, "", 127, 2, "4"},
        {"430: a port without a record", 38, 375, 430, 0, nullptr, "append 724\nrows\n50|30|250|\\N\nend\n", 1, 6, "5"},
        // 224: a tenant without its record; its blank destination stores none.
        {"224: a tenant without its record", 38, 375, 224, 0, nullptr, "", 1, 0, "3"},
        // A card without a record: its blank numbers show the 0 they store.
        {"831: a card without a record", 1, 375, 831, 0, nullptr, "append 999\nrows\n0|4|31\nend\n", 1, 17, "On"},
    };
    for (const AddedRecordCase &c : cases)
        RunAddedRecordCase(c);
}

// 430: a save adds a record for every port the sheet lists; once it has,
// without reopening, the packed pair of a port that had none shows what was
// stored ("UNKNOWN" is code 0), as the sheet reopened shows it.
TEST(ShownAsStored, RecordsAnUnchangedSaveAddsShowAfterTheSave)
{
    SheetSite site{38};
    LoadSiteText(site, "append 724\nrows\n50|30|250|\\N\nend\n");
    programs::SheetSelection sel{430, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.grdForm.rows(), 2);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList saved = GridLines(site.grdForm);
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(saved, GridLines(site.grdForm));
}

// 430 copies a setting to the other ports of its block of 32: they show it
// as the edited cell does once taken (a number without its leading zeros),
// which is what the save stores for each.
TEST(ShownAsStored, SettingsCopiedAlongABlockShowWhatTheyStore)
{
    const ShownCase c{"430: a number typed with leading zeros", 430,
                      "append 724\nrows\n50|30|250|\\N\n51|30|251|\\N\nend\n",
                      {{"250", 1, 0, 9, "007"}},
                      {{1, 9, "7"}, {2, 9, "7"}},
                      {1, 2}};
    RunShownCase(c);
}

// A port without a record gets one at the save, its packed pair written
// from the pair's defaults ("UNKNOWN" is code 0): before any save the two
// cells show the items the save stores, as the sheet reopened shows them.
TEST(ShownAsStored, PackedPairsOfPortsWithoutARecordShowWhatTheSaveAdds)
{
    struct Case {
        int16_t mmc;
        const char *site;
    };
    const Case cases[] = {
        {430, "append 724\nrows\n50|30|250|\\N\nend\n"},
        {425, "append 724\nrows\n10|24|210|\\N\n11|24|211|\\N\nend\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        LoadSiteText(site, c.site);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        ASSERT_EQ(site.grdForm.rows(), 2);
        const QStringList shown = GridLines(site.grdForm);
        EXPECT_FALSE(shown.join(u'\n').contains(u"UNKNOWN")) << shown.join(u'\n').toStdString();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(GridLines(site.grdForm), shown);
    }
}

// A pair whose first port has no record while the second port's record
// holds its packed byte unset (Null): the row shows the second port's
// record, the save adds the first port's from what the row shows, and the
// row goes on showing the second port's record, so a second save with no
// edit between stores nothing more (the cells once showed the byte written
// into the first port, and the next save wrote it into the second).
TEST(ShownAsStored, APairWhoseFirstPortHadNoRecordIsSavedTwiceAlike)
{
    SheetSite site{5};
    LoadSiteText(site, "append 724\nrows\n10|24|210|\\N\n11|24|211|\\N\nend\n"
                       "append 425\nrows\n11|15|95|1|10|7|11|\\N|1|5|13|\\N|255|1|8|7|8|15|14|6|22|11|\\N|1|7|107|5|72|"
                       "\\N|168\nend\n");
    programs::SheetSelection sel{425, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.grdForm.rows(), 2);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList first = site.rowsOf(site.program(), QStringLiteral("425"));
    const QStringList shown = GridLines(site.grdForm);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("425")), first);
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(GridLines(site.grdForm), shown);
}

// 512 and 515 store an entry only whole.  Besides an edit (above), a cut
// that leaves an entry partly filled tells the user, once; a cut of whole
// entries does not; and a save that drops a partly filled entry (one that
// was stored with a value unset, for one) tells it too.
TEST(ShownAsStored, EntriesLeftIncompleteByACutOrASaveAreTold)
{
    struct Case {
        int16_t mmc;
        const char *site;
        int lastCol;
    };
    const Case cases[] = {
        {512, "append 512\nrows\n0|0|5|1\n0|1|6|255\nend\n", 2},
        {515, "append 515\nrows\n0|26|1|1|1|5\n1|26|2|255|2|6\nend\n", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        const QStringList told{app::GetLangText(30200)};
        LoadSiteText(site, c.site);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        grid::SheetGrid &g = site.grdForm;
        const auto cut = [&](int row, int left, int right) {
            site.dialogs->messages.clear();
            g.select(row, left, row, right);
            for (int col = left; col <= right; ++col) {
                g.setTextMatrix(row, col, QString());
                if (const auto written = sheet::kit::WindowFactsOf(c.mmc).cellWritten)
                    written(site.env, row, col);
            }
            return site.messages();
        };
        ASSERT_FALSE(g.textMatrix(1, 1).isEmpty());
        EXPECT_EQ(cut(1, 1, 1), told);
        EXPECT_EQ(cut(1, 1, c.lastCol), QStringList{});
        // Row 2 shows the entry stored with a value unset: partly filled.
        site.dialogs->messages.clear();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.messages(), told);
    }
}

} // namespace
