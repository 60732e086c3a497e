// The sheets of programs 700-719 as a range: a populated site loaded and
// saved unchanged keeps every table, every program of the range the tree
// offers opens on a new file, and the saves keep what the sheets do not
// write (blank and unknown cells, rows they do not show).
#include "rangetest.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange700(int mmc) { return (mmc >= 700 && mmc <= 719) || mmc == 7091 || mmc == 7092 || mmc == 7131 || mmc == 7141; }

TEST(ProgramRange700, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_700.dbt"));
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/blanktexts.dbt"));
    const auto list = TreePrograms(site.layout(), InRange700);
    // Every sheet of the range the kind-38 tree offers (7091 and 7092 are
    // reached through 709; 7131 and 7141 belong to other kinds).
    std::vector<int16_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int16_t>{701, 702, 703, 704, 705, 707, 708, 709, 710, 711, 712, 713, 714, 715, 716,
                                            717, 718, 719}));
    ExpectSavedUnchanged(site, list);
}

// The sub-programs and pages the tree does not list are saved unchanged too.
TEST(ProgramRange700, SubProgramsAndPagesSavedUnchangedLeaveEveryTable)
{
    struct Case {
        int16_t mmc;
        int16_t kind;
        int16_t group;
    };
    const Case cases[] = {
        {7091, 38, 0}, {7092, 38, 0}, {701, 38, 3}, {716, 38, 1}, {716, 38, 2}, {716, 38, 3},
        {7131, 17, 0}, {7141, 18, 0}, {713, 17, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 group %2 kind %3").arg(c.mmc).arg(c.group).arg(c.kind).toStdString());
        SheetSite site{c.kind};
        LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_700.dbt"));
        const auto before = AllTables(site);
        for (int16_t tenant : {0, 1}) {
            programs::SheetSelection sel{c.mmc, tenant, 0};
            programs::BuildSheet(site.env, sel);
            if (c.group != 0) {
                site.env.cboGroup.setListIndex(c.group);
                sel.group = c.group;
                programs::SetDataForEachMMC(site.env, sel);
            }
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            EXPECT_EQ(AllTables(site), before);
        }
    }
}

TEST(ProgramRange700, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange700);
}

// What a save keeps: each case loads a small site, types into the sheet,
// saves and reads one table back.
struct KeepCase {
    const char *name;
    int16_t mmc;
    int16_t tenant;
    int16_t group;
    const char *site;      // "append" blocks
    std::vector<std::tuple<int, int, const char *>> typed;
    const char *table;
    QStringList rows;
};

// Route 0 of tenant 0 after a save that kept the port of zone 0, class 0:
// every other class of the four zones is added empty.
QStringList route712()
{
    QStringList rows{"0|0|0|0|5|0"};
    for (int z = 0; z < 4; ++z)
        for (int c = 0; c < 8; ++c)
            if (z > 0 || c > 0)
                rows << QStringLiteral("0|0|%1|%2|-32768|255").arg(z).arg(c);
    return rows;
}

void RunKeepCase(const KeepCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{38};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    if (c.group != 0) {
        site.env.cboGroup.setListIndex(c.group);
        sel.group = c.group;
        programs::SetDataForEachMMC(site.env, sel);
    }
    for (const auto &[r, col, text] : c.typed)
        site.grdForm.setTextMatrix(r, col, QString::fromUtf8(text));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QString::fromLatin1(c.table)), c.rows);
}

TEST(ProgramRange700, SavesNeverStoreNegativeOrMadeUpCodes)
{
    const KeepCase cases[] = {
        {"707: a level typed as 0 keeps the stored level (no -1)", 707, 0, 0,
         "append 707\nrows\n0|0|1234|4\nend\n", {{1, 2, "0"}}, "707", {"0|0|1234|4"}},
        {"707: a blank level stores unset, shown as 1 again", 707, 0, 0,
         "append 707\nrows\n0|0|1234|4\nend\n", {{1, 2, ""}}, "707", {"0|0|1234|255"}},
        {"710: a target typed as 0 keeps the stored value", 710, 0, 0,
         "append 710\nrows\n0|0|12|3|2\nend\n", {{1, 3, "0"}}, "710", {"0|0|12|3|2"}},
        {"711: a class typed as 0 or a letter keeps the stored class", 711, 0, 0,
         "append 711\nrows\n0|0|0|8|30|2\n0|0|1|9|0|3\nend\n", {{1, 3, "0"}, {1, 6, "x"}}, "711", [] {
             // The first save of a plan adds the bands it lacked, unset.
             QStringList rows{"0|0|0|8|30|2", "0|0|1|9|0|3"};
             for (int w = 0; w < 7; ++w)
                 for (int b = 0; b < 4; ++b)
                     if (w > 0 || b > 1)
                         rows << QStringLiteral("0|%1|%2|255|255|255").arg(w).arg(b);
             return rows;
         }()},
        {"712: a station number no port has keeps the stored port", 712, 0, 0,
         "append 724\nrows\n5|59|205|\\N\nend\nappend 712\nrows\n0|0|0|0|5|0\nend\n", {{3, 1, "999"}, {3, 2, "0"}},
         "712", route712()},
        {"712: a station number with a quote is a value, not SQL", 712, 0, 0,
         "append 724\nrows\n5|59|205|\\N\nend\nappend 712\nrows\n0|0|0|0|5|0\nend\n", {{3, 1, "20'5"}},
         "712", route712()},
        {"714: a class text no item has keeps the stored code; blank stores unset", 714, 0, 0,
         "append 714\nrows\n0|0|1|11|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|3|\\N|10|255|255|255\n"
         "1|0|1|12|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|3|\\N|10|255|255|255\nend\n",
         {{1, 15, "Zzz"}, {2, 15, ""}}, "714",
         {"0|0|1|11|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|3|\\N|10|255|255|255",
          "1|0|1|12|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|255|\\N|10|255|255|255"}},
        {"714: a destination no port has keeps value and kind", 714, 0, 0,
         "append 724\nrows\n150|102|500|\\N\nend\n"
         "append 714\nrows\n0|0|1|11|-32768|2|-32768|-32768|-32768|-32768|-32768|2|0|0|0|0|0|255|\\N|10|255|255|255\nend\n",
         {{1, 3, "777"}}, "714",
         {"0|0|1|11|-32768|2|-32768|-32768|-32768|-32768|-32768|2|0|0|0|0|0|255|\\N|10|255|255|255"}},
        {"701: a toll text no item has keeps the stored value", 701, 0, 3,
         "append 701\nrows\n0|0|248|3\nend\n", {{1, 2, "Zzz"}}, "701", {"0|0|248|3"}},
        {"716: an option text no item has keeps the stored code", 716, 0, 0,
         "append 716\nrows\n0|0|-32768|1|\\N|255\nend\n", {{1, 1, "Zzz"}}, "716", {"0|0|-32768|1|\\N|255"}},
        {"7141 on kind 38 layout: a blank count stores 0, a blank class code 0", 7141, 0, 0,
         "append 7141\nrows\n0|0|3|700|-32768|-32768|1|\\N\nend\n", {{1, 5, ""}, {1, 6, ""}}, "7141",
         {"0|0|0|700|-32768|-32768|0|\\N"}},
    };
    for (const KeepCase &c : cases)
        RunKeepCase(c);
}

TEST(ProgramRange700, SavesKeepRowsAndFieldsTheSheetDoesNotShow)
{
    const KeepCase cases[] = {
        {"719: the field the sheet does not show keeps its value", 719, 0, 0,
         "append 719\nrows\n0|7|One\n1|3|Two\nend\n", {{1, 1, "Uno"}}, "719",
         [] {
             QStringList rows{"1|3|Two", "0|7|Uno"};
             for (int n = 2; n < 20; ++n)
                 rows << QStringLiteral("%1|0|\\N").arg(n);
             return rows;
         }()},
        {"708: entries beyond the sheet's rows stay", 708, 0, 0,
         "append 708\nrows\n40|0|FAR\nend\n", {{1, 1, "A1"}}, "708",
         [] {
             QStringList rows{"40|0|FAR", "0|0|A1"};
             for (int e = 1; e < 30; ++e)
                 rows << QStringLiteral("%1|0|\\N").arg(e);
             return rows;
         }()},
        {"716: page-1 rows outside the sixteen entries stay", 716, 0, 1,
         "append 716\nrows\n0|1|-32768|20|X|1\nend\n", {{1, 1, "77"}}, "716",
         [] {
             // A row without a record shows "None", which stores 0.
             QStringList rows{"0|1|-32768|0|77|0"};
             for (int e = 1; e < 16; ++e)
                 rows << QStringLiteral("0|1|-32768|%1|\\N|0").arg(e);
             rows << "0|1|-32768|20|X|1";
             return rows;
         }()},
        {"705: entries whose number has no row stay", 705, 0, 0,
         "append 705\nrows\n2|50|-32768|\\N|A\n2|500|-32768|\\N|Far\nend\n", {{2, 1, "B"}}, "705",
         {"2|50|-32768|\\N|A", "2|500|-32768|\\N|Far", "2|51|-32768|\\N|B"}},
        {"710: packing moves later entries up; an entry beyond the sheet stays", 710, 0, 0,
         "append 710\nrows\n0|0|11|255|255\n1|0|22|2|255\n30|0|99|1|1\nend\n", {{1, 1, ""}}, "710",
         {"30|0|99|1|1", "0|0|22|2|255"}},
    };
    for (const KeepCase &c : cases)
        RunKeepCase(c);
}

// A save is one transaction: a value a field refuses fails the save and
// leaves every row as it was.
TEST(ProgramRange700, AFailedSaveChangesNothing)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("716"), QStringLiteral("0|1|-32768|0|11|1\n0|1|-32768|1|22|1"));
    const auto before = AllTables(site);
    programs::SheetSelection sel{716, 0, 1};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(1);
    programs::SetDataForEachMMC(site.env, sel);
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("33"));
    site.grdForm.setTextMatrix(2, 1, QStringLiteral("1234567890123"));   // longer than the field
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(AllTables(site), before);
}

} // namespace
