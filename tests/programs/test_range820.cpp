// The sheets of programs 820-829 and 8201, 8202: the cell rules as a table of
// edits and outcomes, and what a save stores or keeps as a table of cases.
// (The unchanged-save property and the opening on a new file run in the
// range test of 800-829, with the fixture roundtrip_820.dbt.)
#include "rangetest.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

const QString kFixture820 = QStringLiteral("/tests/programs/roundtrip_820.dbt");

// --- Cell rules: what is typed, whether it stands, the message, the text after.
struct RuleCase820 {
    const char *name;
    int16_t mmc;
    int row;
    int col;
    const char *typed;
    bool accepted;
    QString (*message)();    // the message shown (null: none)
    const char *after;       // the cell's text after the edit (null: as before)
    std::optional<dialogs::Answer> answer = std::nullopt;
};

QString twelve() { return app::GetLangText(2033) + QStringLiteral(" (12) ") + app::GetLangText(2034); }
QString dotted() { return app::GetLangText(2390) + QStringLiteral("\r\n") + app::GetLangText(2391); }
QString byteRange()
{
    return app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) + QStringLiteral(" 255 ")
           + app::GetLangText(2027);
}
QString over12() { return sheet::OverLengthQuestion(QStringLiteral(" (12) ")); }
QString over11() { return sheet::OverLengthQuestion(QStringLiteral(" (11) ")); }
QString over8() { return sheet::OverLengthQuestion(QStringLiteral(" (8) ")); }
QString upTo8() { return sheet::RangeMessage(0, 8); }
QString from5To20() { return sheet::RangeMessage(5, 20); }
QString upTo65535() { return sheet::RangeMessage(1, 65535); }

class Rules820 : public ::testing::TestWithParam<RuleCase820> {};

TEST_P(Rules820, TypedCellStandsOrIsRefused)
{
    const RuleCase820 &c = GetParam();
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    LoadSiteRows(site.program(), sourceDir() + kFixture820);
    OpenProgram(site, c.mmc);
    const QString before = site.grdForm.textMatrix(c.row, c.col);
    if (c.answer)
        site.dialogs->answers.push_back(*c.answer);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    EXPECT_EQ(site.messages(), c.message ? QStringList{c.message()} : QStringList{});
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), c.after ? QString::fromUtf8(c.after) : before);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Rules820,
    ::testing::Values(
        // 8201, 8202: an address is typed as twelve digits (into a named row,
        // or the first) and shown dotted.
        RuleCase820{"Address8201Twelve", 8201, 3, 3, "192168001010", true, nullptr, "192.168.1.10"},
        RuleCase820{"Address8201Zeros", 8201, 3, 7, "000000000000", true, nullptr, "0.0.0.0"},
        RuleCase820{"Address8201Thirteenth", 8201, 3, 2, "1921680010109", true, nullptr, "192.168.1.10"},
        RuleCase820{"Address8201Short", 8201, 3, 2, "19216800101", false, twelve, nullptr},
        RuleCase820{"Address8201Dotted", 8201, 3, 2, "192.168.1.10", false, dotted, nullptr},
        RuleCase820{"Address8201Above255", 8201, 3, 2, "192300001010", false, byteRange, nullptr},
        RuleCase820{"Address8202", 8202, 1, 2, "010000000001", true, nullptr, "10.0.0.1"},
        RuleCase820{"Address8202Short", 8202, 1, 2, "1", false, twelve, nullptr},
        // Names of at most 12 characters, the note of 8202 at most 11.
        RuleCase820{"Name8201Twelve", 8201, 2, 1, "ABCDEFGHIJKL", true, nullptr, "ABCDEFGHIJKL"},
        RuleCase820{"Name8201LongCut", 8201, 2, 1, "ABCDEFGHIJKLM", true, over12, "ABCDEFGHIJKL",
                    dialogs::Answer::Yes},
        RuleCase820{"Name8202LongKept", 8202, 2, 1, "ABCDEFGHIJKLM", false, over12, nullptr, dialogs::Answer::No},
        RuleCase820{"Note8202LongCut", 8202, 2, 4, "ABCDEFGHIJKL", true, over11, "ABCDEFGHIJK",
                    dialogs::Answer::Yes},
        // 824: a text of at most 8 characters, digits 0-8, the number from
        // the length of the row's text (row 1: "Pizza", 5) up to 20.
        RuleCase820{"Text824LongCut", 824, 1, 2, "ABCDEFGHI", true, over8, "ABCDEFGH", dialogs::Answer::Yes},
        RuleCase820{"Digits824InRange", 824, 1, 4, "8", true, nullptr, "8"},
        RuleCase820{"Digits824Above", 824, 1, 4, "9", false, upTo8, nullptr},
        RuleCase820{"Number824FromTextLength", 824, 1, 5, "5", true, nullptr, "5"},
        RuleCase820{"Number824BelowTextLength", 824, 1, 5, "4", false, from5To20, nullptr},
        RuleCase820{"Number824Above20", 824, 1, 5, "21", false, from5To20, nullptr},
        // 829: row 4 an address of twelve digits, rows 5 and 6 1-65535.
        RuleCase820{"Address829", 829, 4, 1, "010000000005", true, nullptr, "10.0.0.5"},
        RuleCase820{"Address829Short", 829, 4, 1, "01000000000", false, twelve, nullptr},
        RuleCase820{"Port829Top", 829, 5, 1, "65535", true, nullptr, "65535"},
        RuleCase820{"Port829Zero", 829, 6, 1, "0", false, upTo65535, nullptr}),
    [](const ::testing::TestParamInfo<RuleCase820> &info) { return std::string(info.param.name); });

// --- What a save stores or keeps: a small site, cells typed, one table read back.
struct KeepCase820 {
    const char *name;
    int16_t mmc;
    int16_t version;
    const char *site;
    std::vector<std::tuple<int, int, const char *>> typed;
    const char *table;
    QStringList rows;
};

class Keeps820 : public ::testing::TestWithParam<KeepCase820> {};

TEST_P(Keeps820, SaveStoresOrKeeps)
{
    const KeepCase820 &c = GetParam();
    SheetSite site{38, c.version};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    for (const auto &[r, col, text] : c.typed)
        site.grdForm.setTextMatrix(r, col, QString::fromUtf8(text));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QString::fromLatin1(c.table)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Keeps820,
    ::testing::Values(
        // Names typed in rows 1, 3 and 6 of an empty list are entries 0, 1
        // and 2; nothing else is added.
        KeepCase820{"CompactedNames820", 820, 375, "", {{1, 1, "A"}, {3, 1, "B"}, {6, 1, "C"}}, "820",
                    {"A|0", "B|1", "C|2"}},
        // A name typed below an empty default entry: the default entry
        // stays entry 0 and is written (Null), the name is entry 1.
        KeepCase820{"DefaultEntryAlwaysFirst820", 820, 375, "append 820\nrows\n\\N|0\nend\n", {{4, 1, "B"}}, "820",
                    {"\\N|0", "B|1"}},
        // Emptying a name drops its entry; the ones below move up and the
        // last one that had a record is written empty.
        KeepCase820{"EmptiedNameMovesTheRestUp820", 820, 375, "append 820\nrows\nA|0\nB|1\nC|2\nend\n", {{2, 1, ""}},
                    "820", {"A|0", "C|1", "\\N|2"}},
        // Entries beyond the sheet's rows are not touched.
        KeepCase820{"EntriesBeyondTheRowsStay820", 820, 375, "append 820\nrows\nA|0\nZ|25\nend\n", {{2, 1, "B"}},
                    "820", {"A|0", "Z|25", "B|1"}},
        // A row whose addresses are typed without a name is not stored.
        KeepCase820{"AddressWithoutNameNotStored8201", 8201, 375, "", {{2, 2, "10.0.0.1"}}, "8201", {}},
        // An address that is not four parts of 0-255 keeps the stored fields.
        KeepCase820{"UnreadableAddressKeeps8202", 8202, 375, "append 8202\nrows\nA|0|\\N|1|2|3|4|0|\\N|\\N\nend\n",
                    {{1, 2, "1.2.300.4"}}, "8202", {"A|0|\\N|1|2|3|4|0|\\N|\\N"}},
        // An emptied choice stores 0 (item text 0), never a negative code.
        KeepCase820{"BlankChoiceStoresZero8202", 8202, 375, "append 8202\nrows\nA|0|\\N|1|2|3|4|1|\\N|\\N\nend\n",
                    {{1, 3, ""}}, "8202", {"A|0|\\N|1|2|3|4|0|\\N|\\N"}},
        // Before version 306 the note is neither shown nor written (a
        // field the sheet does not show keeps its value).
        KeepCase820{"NoteNotWrittenBefore306", 8202, 305, "append 8202\nrows\nA|0|\\N|1|2|3|4|1|\\N|Kept\nend\n",
                    {{1, 1, "B"}}, "8202", {"B|0|\\N|1|2|3|4|1|\\N|Kept"}}),
    [](const ::testing::TestParamInfo<KeepCase820> &info) { return std::string(info.param.name); });

// 821: opening the sheet never writes; a site without any of the listed
// cards shows no rows and keeps the table.  On kind 3 the cards of ids 18
// and 47-51 are listed, with their settings.
TEST(ProgramRange820, CardsOf821AndTheLoaderNeverDeletes)
{
    struct Case {
        const char *name;
        const char *cards;     // rows of 999
        QStringList shown;     // the data rows, cells joined by "|"
    };
    for (const Case &c : {Case{"NoListedCard", "0|4|12\n", {}},
                          Case{"TwoListedCards", "0|4|18\n1|2|48\n0|5|12\n", {"1|5|On", "2|3|Off"}}}) {
        SCOPED_TRACE(c.name);
        SheetSite site{3};
        LoadSiteText(site, (std::string("append 999\nrows\n") + c.cards + "end\nappend 821\nrows\n0|4|1\n7|7|1\nend\n").c_str());
        OpenProgram(site, 821);
        QStringList shown;
        for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
            shown << site.grdForm.textMatrix(r, 0) + u'|' + site.grdForm.textMatrix(r, 1) + u'|'
                         + site.grdForm.textMatrix(r, 2);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("821")), (QStringList{"0|4|1", "7|7|1"}));
    }
}

// 822: a type whose item id is outside 0-13 (a layout with more texts) is
// not stored and writes no device; a type typed on a port without a record
// adds it.
TEST(ProgramRange820, TypeOf822OutsideTheDisplayTableIsNotStored)
{
    SheetSite site{38};
    AddRows(site.layout(), QStringLiteral("item_english"),
            QStringLiteral("822|14|Type 14|\\N|") + QString(50, u'1') + u'|' + QString(40, u'1') + QStringLiteral("|0000099999"));
    LoadSiteText(site, "append 724\nrows\n66|5|201|\n67|5|202|\nend\nappend 822\nrows\n66|1\nend\n");
    programs::SheetSelection sel{822, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(1, 3, QStringLiteral("Type 14"));
    site.grdForm.setTextMatrix(2, 3, QStringLiteral("Type 4"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("822")), (QStringList{"66|1", "67|4"}));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("724")), (QStringList{"66|5|201|", "67|47|202|"}));
}

// 823: the common view shows the defaults; its save writes only the items
// the user changed, into all thirty classes, each class keeping its other
// values; an unchanged save writes nothing.  An item the layout does not
// list keeps its value in a class's save.
TEST(ProgramRange820, ClassesOf823)
{
    const QString full = QStringLiteral("|7").repeated(54);
    auto open = [](SheetSite &site, int index) {
        programs::SheetSelection sel{823, 0, 0};
        programs::BuildSheet(site.env, sel);
        site.env.cboGroup.setListIndex(index);
        site.env.cboGroup.setText(site.env.cboGroup.list(index));
        sel.group = static_cast<int16_t>(index);
        programs::SetDataForEachMMC(site.env, sel);
        return sel;
    };
    auto rowOfItem = [](SheetSite &site, const char *k) { return site.grdForm.findRow(QString::fromUtf8(k), -1, 0); };
    {
        SCOPED_TRACE("common view");
        SheetSite site{38};
        LoadSiteText(site, ("append 823\nrows\n2" + full.toStdString() + "\nend\n").c_str());
        auto sel = open(site, 30);
        EXPECT_EQ(site.grdForm.textMatrix(rowOfItem(site, "0"), 2), QStringLiteral("On"));
        EXPECT_EQ(site.grdForm.textMatrix(rowOfItem(site, "50"), 2), QStringLiteral("Level 0"));
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("823")), QStringList{QStringLiteral("2") + full});
        site.grdForm.setTextMatrix(rowOfItem(site, "48"), 2, QStringLiteral("3"));
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        const QStringList rows = site.rowsOf(site.program(), QStringLiteral("823"));
        ASSERT_EQ(rows.size(), 30);
        QStringList two = (QStringLiteral("2") + full).split(u'|');
        two[49] = QStringLiteral("3");
        EXPECT_EQ(rows.first(), two.join(u'|'));
        QStringList other = QStringList(55, QStringLiteral("255"));
        other[0] = QStringLiteral("0");
        other[49] = QStringLiteral("3");
        EXPECT_EQ(rows[1], other.join(u'|'));
    }
    {
        SCOPED_TRACE("item the layout does not list");
        SheetSite site{38};
        site.layout().execute(QStringLiteral("DELETE FROM item_info WHERE mmc_no = 823 AND id = 53"));
        LoadSiteText(site, ("append 823\nrows\n0" + full.toStdString() + "\nend\n").c_str());
        auto sel = open(site, 0);
        EXPECT_LT(rowOfItem(site, "53"), 0);
        site.grdForm.setTextMatrix(rowOfItem(site, "0"), 2, QStringLiteral("On"));
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        QStringList expected = (QStringLiteral("0") + full).split(u'|');
        expected[1] = QStringLiteral("1");
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("823")), QStringList{expected.join(u'|')});
    }
}

// 824: the entries saved from the sheet are the dial codes the station
// lists offer: the code column at position 2 is stn_disp.
TEST(ProgramRange820, DialCodesFollowTheSavedEntriesOf824)
{
    SheetSite site{38};
    LoadSiteText(site, "append 724\nrows\n330|5|5|\n331|5|12|\nend\n");
    programs::SheetSelection sel{824, 0, 0};
    programs::BuildSheet(site.env, sel);
    for (const auto &[r, c, t] : {std::tuple{1, 2, "Pizza"}, {1, 3, "On"}, {1, 4, "2"}, {2, 2, "Taxi"}, {2, 3, "Off"},
                                  {2, 4, "2"}})
        site.grdForm.setTextMatrix(r, c, QString::fromUtf8(t));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList codes = sheet::ExpandDialCodes();
    ASSERT_EQ(codes.size(), 10);
    EXPECT_EQ(codes.first(), QStringLiteral("50"));
    EXPECT_EQ(codes.last(), QStringLiteral("59"));
}

// 829: the two printer ports are records of their own; a port without a
// record gets one only when a cell was changed, with every shown value (an
// emptied first row stores code 2, an emptied last row 60).
TEST(ProgramRange820, PrinterPortsOf829)
{
    SheetSite site{38};
    LoadSiteText(site, "append 829\nrows\n19|0|0|0|1|2|3|4|100|200|0|1|2|0|0|0|0|0|0|0|0|5\nend\n");
    programs::SheetSelection sel{829, 0, 1};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(1);
    programs::SetDataForEachMMC(site.env, sel);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("829")).size(), 1);
    site.grdForm.setTextMatrix(1, 1, QString());
    site.grdForm.setTextMatrix(18, 1, QString());
    site.grdForm.setTextMatrix(4, 1, QStringLiteral("1.2.3.4"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("829")),
              (QStringList{"19|0|0|0|1|2|3|4|100|200|0|1|2|0|0|0|0|0|0|0|0|5",
                           "22|2|0|0|1|2|3|4|9100|1024|0|80|66|0|0|0|0|0|0|0|0|60"}));
    sel.group = 1;
    programs::SetDataForEachMMC(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(4, 1), QStringLiteral("1.2.3.4"));
}

// 821 and 823 on line with an empty table show no data rows; off line
// they show the cards (kind 3) and the items of the layout.
TEST(ProgramRange820, EmptyTablesOnLineShowNoRows)
{
    struct Case {
        int16_t mmc;
        int16_t kind;
        bool onLine;
        int dataRows;
    };
    for (const Case &c : {Case{821, 3, true, 0}, Case{821, 3, false, 1}, Case{823, 38, true, 0}, Case{823, 38, false, 54}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.mmc).arg(c.onLine ? "on line" : "off line").toStdString());
        SheetSite site{c.kind};
        LoadSiteText(site, "append 999\nrows\n0|4|18\nend\n");
        site.st->OnLine = c.onLine;
        OpenProgram(site, c.mmc);
        EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), c.dataRows);
    }
}

// 8202 before version 306 has no note column.
TEST(ProgramRange820, NoteColumnOf8202FromVersion306)
{
    for (const auto &[version, cols] : {std::pair<int16_t, int>{305, 4}, {306, 5}}) {
        SCOPED_TRACE(version);
        SheetSite site{38, version};
        OpenProgram(site, 8202);
        EXPECT_EQ(site.grdForm.cols(), cols);
    }
}

} // namespace
