// The numbered lists of the 830 range (832, 8321, 833, 838, 839, 8391) as a
// range: a populated site loaded and saved unchanged keeps every
// table, each opens laid out on a new file and saves, the address cell rule
// of 838 by cases, and the save choices of the lists by cases.
#include "rangetest.h"

#include "sheet/edit/checks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the 830 range whose sheets are written so far.
bool Built830(int mmc)
{
    return mmc == 832 || mmc == 8321 || mmc == 833 || mmc == 838 || mmc == 839 || mmc == 8391 || mmc == 830 ||
           mmc == 8301 || mmc == 831 || mmc == 8311 || mmc == 834 || mmc == 8341 || mmc == 835 || mmc == 8351 ||
           mmc == 836 || mmc == 8361 || mmc == 8362 || mmc == 837;
}

TEST(ProgramRange830, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_830.dbt"));
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_835.dbt"));
    const auto list = TreePrograms(site.layout(), Built830);
    // The in direction of 8321 as well as the out direction.
    for (int16_t group : {0, 1}) {
        programs::SheetSelection sel{8321, 0, group};
        programs::BuildSheet(site.env, sel);
        site.env.cboGroup.setListIndex(group);
        sel.group = group;
        programs::SetDataForEachMMC(site.env, sel);
        const auto before = AllTables(site);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(AllTables(site), before) << group;
    }
    EXPECT_EQ(list, (std::vector<int16_t>{830, 8301, 831, 8311, 832, 8321, 833, 834, 8341, 835, 8351, 836, 8361, 8362, 837, 838, 839, 8391}));
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange830, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built830);
}

// The in direction hides columns 5 to 8, the out direction column 6.
TEST(ProgramRange830, DirectionsOf8321HideTheirUnusedColumns)
{
    SheetSite site{38};
    for (int16_t group : {0, 1}) {
        programs::SheetSelection sel{8321, 0, group};
        programs::BuildSheet(site.env, sel);
        site.env.cboGroup.setListIndex(group);
        programs::SetDataForEachMMC(site.env, sel);
        EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{QStringLiteral("Out"), QStringLiteral("In")}));
        for (int c = 5; c <= 8; ++c)
            EXPECT_EQ(site.grdForm.colWidth(c) == 0, group == 1 || c == 6) << group << " " << c;
    }
}

// A new file holds no entries: opening and saving either list adds none.
TEST(ProgramRange830, ANewFileSavedUnchangedGainsNoEntries)
{
    SheetSite site{38};
    const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
    for (int16_t mmc : {832, 8321, 833, 838, 839, 8391}) {
        SCOPED_TRACE(mmc);
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        ASSERT_GT(site.grdForm.rows(), 1);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_TRUE(site.rowsOf(site.program(), QString::number(mmc)).isEmpty());
    }
}

// The address cell of 838 takes twelve digits and shows them dotted.
struct AddressCase {
    const char *name;
    const char *typed;
    bool accepted;
    const char *message;   // the message shown; empty: none
    const char *after;     // the cell's text after the edit
};

const AddressCase kAddressCases[] = {
    {"TwelveDigits", "192168001010", true, "", "192.168.1.10"},
    {"Zeros", "000000000000", true, "", "0.0.0.0"},
    {"Eleven", "19216800101", false, "Enter at least (12) characters.", "192.168.0.1"},
    // The cell takes digits only: a dot is refused as it is typed.
    {"Dotted", "192.168.1.10", false, "", "192.168.0.1"},
    {"ValueAbove255", "192300001010", false, "The value must lie from 0 to 255 .", "192.168.0.1"},
};

class AddressRule838 : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressRule838, TypedAddress)
{
    const AddressCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, "append 838\nrows\n0|7|192|168|0|1\nend\n");
    OpenProgram(site, 838);
    const auto result = TypeIntoCell(site, 838, 1, 1, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QStringList shown = site.messages();
    if (*c.message)
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)});
    else
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressRule838, ::testing::ValuesIn(kAddressCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A part of an 833 address takes 0-255; the first part typed on an empty row
// makes the row a whole address.
struct PartCase {
    const char *name;
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;
    const char *rowAfter;   // columns 1-4 after the edit, joined by "|"
};

const PartCase kPartCases[] = {
    {"FirstPartOnAnEmptyRow", 2, 1, "10", true, "", "10|0|0|0"},
    {"LastPartOnAnEmptyRow", 2, 4, "7", true, "", "0|0|0|7"},
    {"PartOfAWholeAddress", 1, 2, "200", true, "", "192|200|0|1"},
    {"PartAbove255", 1, 2, "256", false, "range 0 255", "192|168|0|1"},
};

class AddressParts833 : public ::testing::TestWithParam<PartCase> {};

TEST_P(AddressParts833, TypedPart)
{
    const PartCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, "append 833\nrows\n0|0|192|168|0|1\nend\n");
    OpenProgram(site, 833);
    const auto result = TypeIntoCell(site, 833, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QString expected = QString::fromUtf8(c.message);
    EXPECT_EQ(site.messages(), expected.isEmpty() ? QStringList() : QStringList{sheet::RangeMessage(0, 255)});
    QStringList parts;
    for (int col = 1; col <= 4; ++col)
        parts << site.grdForm.textMatrix(c.row, col);
    EXPECT_EQ(parts.join(u'|'), QString::fromUtf8(c.rowAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressParts833, ::testing::ValuesIn(kPartCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Save choices: what a cell typed into a loaded sheet leaves in its entry.
struct SaveCase {
    const char *name;
    int16_t mmc;
    const char *site;      // rows of the list
    int row;
    int col;
    const char *typed;
    const char *entry;     // the entry's record after the save; empty: no record
};

const char k838[] = "append 838\nrows\n0|7|192|168|0|1\nend\n";
const char k839[] = "append 839\nrows\n0|5|name|user|120|1|1\nend\n";

const SaveCase kSaveCases[] = {
    // 838: an address text that is no address keeps the entry.
    {"AddressWithTwoParts", 838, k838, 1, 1, "10.5", "0|7|192|168|0|1"},
    {"AddressPartAbove255", 838, k838, 1, 1, "10.0.0.256", "0|7|192|168|0|1"},
    {"AddressEmptiedKeepsTheRecord", 838, k838, 1, 1, " ", "0|7|\\N|\\N|\\N|\\N"},
    {"AddressOnANewRow", 838, k838, 2, 1, "10.0.0.1", "1|\\N|10|0|0|1"},
    {"BlankNewRowAddsNothing", 838, k838, 2, 1, "", ""},
    // 839: texts cut by bytes, numbers and item texts that cannot be read
    // keep the stored value, blanks store what a blank stores.
    {"NameCutTo16Bytes", 839, k839, 1, 1, "  0123456789abcdefXYZ ", "0|5|0123456789abcdef|user|120|1|1"},
    {"NameEmptiedIsNull", 839, k839, 1, 1, "", "0|5|\\N|user|120|1|1"},
    {"NumberUnreadable", 839, k839, 1, 3, "abc", "0|5|name|user|120|1|1"},
    {"NumberTooLarge", 839, k839, 1, 3, "40000", "0|5|name|user|120|1|1"},
    {"NumberEmptied", 839, k839, 1, 3, "", "0|5|name|user|-32768|1|1"},
    {"TransportUnknown", 839, k839, 1, 4, "SCTP", "0|5|name|user|120|1|1"},
    {"TransportEmptied", 839, k839, 1, 4, "", "0|5|name|user|120|0|1"},
    {"RegisterByItsText", 839, k839, 1, 5, "No", "0|5|name|user|120|1|0"},
    {"RegisterEmptied", 839, k839, 1, 5, "", "0|5|name|user|120|1|0"},
    {"NewRowTakesItsShownDefaults", 839, k839, 2, 1, "second", "1|\\N|second|\\N|3600|0|0"},
    {"UnchangedNewRowAddsNothing", 839, k839, 2, 3, "3600", ""},
};

class ListSaves830 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ListSaves830, TypedCellThenSave)
{
    const SaveCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(c.row, c.col, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList rows = site.rowsOf(site.program(), QString::number(c.mmc));
    const QString key = QString::number(c.row - 1) + u'|';
    QString entry;
    for (const QString &r : rows)
        if (r.startsWith(key))
            entry = r;
    EXPECT_EQ(entry, QString::fromUtf8(c.entry));
}

INSTANTIATE_TEST_SUITE_P(Cases, ListSaves830, ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
