// The settings, tenant entry, fixed entry, DISA caller number and numbered
// text sheets as a range: a populated site loaded and saved unchanged keeps every table,
// each program written so far opens on a new file, and the mends of the
// range hold.
#include "rangetest.h"

#include "programs/dispatch.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the range whose sheets are written.
bool Built750(int mmc)
{
    return (mmc >= 750 && mmc <= 757) || mmc == 7511 || mmc == 7531 || (mmc >= 759 && mmc <= 765);
}

TEST(ProgramRange750, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_750.dbt"));
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/blanktexts_750.dbt"));
    const auto list = TreePrograms(site.layout(), Built750);
    // Every sheet of the range the kind-38 tree offers (7511 and 7531 it
    // does not; they are loaded and saved here all the same).
    EXPECT_EQ(list, (std::vector<int16_t>{750, 751, 752, 753, 754, 755, 756, 757, 759, 760, 761, 762, 763, 764, 765}));
    ExpectSavedUnchanged(site, list);
    ExpectSavedUnchanged(site, {7511, 7531});
}

TEST(ProgramRange750, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built750);
}

// Loading and saving the numbers of the range without sheet data changes
// neither the grid nor a table.
TEST(ProgramRange750, NumbersWithoutSheetDataDoNothing)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_750.dbt"));
    const auto before = AllTables(site);
    for (int16_t mmc : {758, 766, 799}) {
        SCOPED_TRACE(mmc);
        programs::SheetSelection sel{mmc, 0, 0};
        sheet::kit::RangeContext ctx(site.env, sel, site.program(), site.layout(), nullptr, nullptr);
        site.grdForm.setRows(3);
        site.grdForm.setCols(2);
        site.grdForm.setTextMatrix(1, 1, QStringLiteral("kept"));
        programs::RouteOf(mmc, false).loader(ctx);
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("kept"));
        programs::RouteOf(mmc, true).saver(ctx);
        EXPECT_EQ(AllTables(site), before);
    }
}

// The settings the sheet does not show: at every database version the
// record is edited in place, and only settings without a value get theirs;
// an empty table gets a record with all of them.
TEST(ProgramRange750, SaveOf750KeepsTheSettingsItDoesNotShow)
{
    struct Case {
        const char *name;
        int16_t version;
        const char *stored;     // the table's row, or nullptr for an empty table
        const char *typed;      // typed into row 1
        const char *saved;
    };
    const char *kDefaults = "255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|16|1|224|0|0";
    const Case cases[] = {
        {"EmptyTableBelow105", 104, nullptr, "A", "A|\\N|%1"},
        {"EmptyTableFrom105", 105, nullptr, "A", "A|\\N|%1"},
        {"NullSettingsFilledBelow105", 104, "X|Y|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|\\N|9|5|\\N|3",
         "A", "A|Y|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|16|9|5|0|3"},
        {"NullSettingsFilledFrom105", 300, "X|Y|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|\\N|9|5|\\N|3",
         "", "\\N|Y|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|16|9|5|0|3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        site.st->DbVersion = c.version;
        if (c.stored)
            AddRows(site.program(), QStringLiteral("750"), QString::fromLatin1(c.stored));
        OpenProgram(site, 750);
        site.grdForm.setTextMatrix(1, 1, QString::fromLatin1(c.typed));
        programs::SheetSelection sel{750, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        QString saved = QString::fromLatin1(c.saved);
        saved.replace(QStringLiteral("%1"), QLatin1String(kDefaults));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("750")), QStringList{saved});
    }
}

// On kinds 9 to 16 the rows after the fiftieth are hidden: never stored,
// and the records of their entries survive the save.  Other kinds hide
// nothing.
TEST(ProgramRange750, HiddenRowsOf765KeepTheirRecords)
{
    struct Case {
        int16_t kind;
        bool hidden;
    };
    for (const Case c : {Case{9, true}, Case{16, true}, Case{8, false}, Case{17, false}, Case{38, false}}) {
        SCOPED_TRACE(c.kind);
        SheetSite site{c.kind};
        AddRows(site.program(), QStringLiteral("765"), QStringLiteral("0|A\n1|B\n70|Seventy"));
        OpenProgram(site, 765);
        ASSERT_GE(site.grdForm.rows(), 72);
        EXPECT_EQ(site.grdForm.rowHeight(51) == 0, c.hidden);
        EXPECT_EQ(site.grdForm.rowHeight(50) == 0, false);
        EXPECT_EQ(site.grdForm.textMatrix(71, 1), QStringLiteral("Seventy"));
        site.grdForm.setTextMatrix(1, 1, QString());
        programs::SheetSelection sel{765, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        // A shown entry 70 moves up behind B; a hidden one stays as it was.
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("765")),
                  c.hidden ? (QStringList{"0|B", "70|Seventy"}) : (QStringList{"0|B", "1|Seventy"}));
    }
}

// A sheet of 765 without any text keeps entry 0 without a text, and the
// other entries go.
TEST(ProgramRange750, EmptySheetOf765KeepsThePlaceholder)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("765"), QStringLiteral("0|A\n1|B"));
    OpenProgram(site, 765);
    site.grdForm.setTextMatrix(1, 1, QString());
    site.grdForm.setTextMatrix(2, 1, QStringLiteral("   "));
    programs::SheetSelection sel{765, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("765")), QStringList{"0|\\N"});
}

// Texts are cut to their column's width when typed: the sheet asks whether
// to keep the first part (yes: the cut text stands; no: the cell keeps its
// text), so a save never meets a text its column cannot hold.
TEST(ProgramRange750, TextsAreCutToTheirColumnAtEditTime)
{
    struct Case {
        int16_t mmc;
        int width;
        dialogs::Answer answer;
        sheet::CellTextResult result;
    };
    const Case cases[] = {
        {750, 16, dialogs::Answer::Yes, sheet::CellTextResult::Accepted},
        {764, 32, dialogs::Answer::Yes, sheet::CellTextResult::Accepted},
        {765, 32, dialogs::Answer::Yes, sheet::CellTextResult::Accepted},
        {764, 32, dialogs::Answer::No, sheet::CellTextResult::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        OpenProgram(site, c.mmc);
        site.grdForm.setTextMatrix(1, 1, QStringLiteral("old"));
        site.dialogs->answers.push_back(c.answer);
        const QString typed = QString(c.width, u'7') + QStringLiteral("89");
        EXPECT_EQ(TypeIntoCell(site, c.mmc, 1, 1, typed), c.result);
        EXPECT_EQ(site.messages().size(), 1);
        EXPECT_EQ(site.grdForm.textMatrix(1, 1),
                  c.result == sheet::CellTextResult::Accepted ? QString(c.width, u'7') : QStringLiteral("old"));
        // A text that fits stands as typed, without a question.
        site.dialogs->messages.clear();
        EXPECT_EQ(TypeIntoCell(site, c.mmc, 1, 1, QStringLiteral("O'Brien 1")), sheet::CellTextResult::Accepted);
        EXPECT_TRUE(site.messages().isEmpty());
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("O'Brien 1"));
    }
}

// The values of 761 in hundredths: shown with two decimals, a typed decimal
// read times 100; on country 13 shown and read as stored.  A text that is no
// number keeps the stored value.
TEST(ProgramRange750, ValuesOf761InHundredths)
{
    struct Case {
        int16_t country;
        const char *stored;
        const char *shown;
        const char *typed;
        const char *saved;
    };
    const Case cases[] = {
        {0, "2305", "23.05", "23.5", "2350"}, {0, "2345", "23.45", "23", "2300"},
        {0, "5", "0.05", ".5", "50"},         {0, "0", "0.00", "23.", "2300"},
        {0, "-150", "-1.50", "", "0"},        {0, "2305", "23.05", "1.234", "2305"},
        {0, "2305", "23.05", "abc", "2305"},  {0, "\\N", "0.00", "400", "\\N"},
        {13, "2305", "2305", "23", "23"},     {13, "2305", "2305", "23.5", "2305"},
        // Hundredths past 64 bits: refused before they are computed.
        {0, "2305", "23.05", "92233720368547759", "2305"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.typed + " country " + std::to_string(c.country));
        SheetSite site{38};
        site.st->CountryCode = c.country;
        AddRows(site.program(), QStringLiteral("761"), QStringLiteral("0|1|0|%1|X").arg(QLatin1String(c.stored)));
        OpenProgram(site, 761);
        EXPECT_EQ(site.grdForm.textMatrix(1, 2), QString::fromLatin1(c.shown));
        site.grdForm.setTextMatrix(1, 2, QString::fromLatin1(c.typed));
        programs::SheetSelection sel{761, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        // 400 reads as 40000, which the field cannot hold: the value stays.
        const QString saved = QString::fromLatin1(c.saved);
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("761")), QStringList{QStringLiteral("0|1|0|%1|X").arg(saved)});
    }
    // Typed on the sheet, the digits are hundredths: the cell rule shows
    // them with two decimals and the save stores what was typed.
    SheetSite site{38};
    OpenProgram(site, 761);
    EXPECT_EQ(TypeIntoCell(site, 761, 1, 2, QStringLiteral("2305")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), QStringLiteral("23.05"));
    programs::SheetSelection sel{761, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    // The record it adds holds code 0 and an empty name, not Null.
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("761")), QStringList{QStringLiteral("0|0|0|2305|")});
}

// The flags of 7531 in one vocabulary: the sheet shows, the pick list
// offers and the save reads the same two texts, so an unchanged save keeps
// every flag and an off flag can be turned on from the list.  Column 2
// follows the flags, so a row whose first flag is turned on reads on.
TEST(ProgramRange750, FlagsOf7531ShowPickAndSaveOneVocabulary)
{
    struct Case {
        const char *name;
        const char *stored;
        int col;                 // the cell picked, -1 none
        const char *picked;
        const char *saved;
    };
    const Case cases[] = {
        {"UnchangedKeepsEveryField", "0|1|5|1|0|9", -1, "", "0|1|5|1|0|9"},
        {"OffFlagTurnedOn", "0|1|5|1|0|9", 4, "Yes", "0|1|7|1|1|7"},
        {"OnFlagTurnedOff", "0|1|5|1|0|9", 3, "No", "0|1|4|1|1|4"},
        {"NullFlagsTurnedOn", "0|1|\\N|\\N|\\N|\\N", 10, "Yes", "0|1|128|1|1|128"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{33};
        AddRows(site.program(), QStringLiteral("7531"), QString::fromLatin1(c.stored));
        OpenProgram(site, 7531);
        if (c.col >= 0) {
            sheet::EditContext edit;
            edit.env = &site.env;
            edit.mmc = 7531;
            sheet::BeforeCellEdit(edit, 1, c.col);
            EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("No|Yes"));
            EXPECT_EQ(TypeIntoCell(site, 7531, 1, c.col, QString::fromLatin1(c.picked)), sheet::CellTextResult::Accepted);
            EXPECT_EQ(site.grdForm.textMatrix(1, c.col), QString::fromLatin1(c.picked));
        }
        programs::SheetSelection sel{7531, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("7531")), QStringList{QString::fromLatin1(c.saved)});
    }
}

// The slots of 751 by system kind: the slot cards of the card map on kinds
// 1-16 and 30-37, the table's own records on the others.  Records of slots
// the sheet does not list stay after a save.
TEST(ProgramRange750, SlotsOf751ByKind)
{
    struct Case {
        int16_t kind;
        QStringList rows;   // cabinet|slot of the rows shown
    };
    const Case cases[] = {
        {12, {"1|4", "2|1"}},
        {5, {"1|8"}},
        {33, {"1|8"}},
        {38, {"3|3"}},
        {17, {"3|3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        SheetSite site{c.kind};
        site.program().execute(QStringLiteral("DELETE FROM \"999\""));
        AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|3|24\n1|0|25\n0|7|45\n1|1|7"));
        AddRows(site.program(), QStringLiteral("751"), QStringLiteral("2|2|1|1"));
        OpenProgram(site, 751);
        QStringList shown;
        for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
            shown << site.grdForm.textMatrix(r, 0) + u'|' + site.grdForm.textMatrix(r, 1);
        EXPECT_EQ(shown, c.rows);
        const auto before = site.rowsOf(site.program(), QStringLiteral("751"));
        programs::SheetSelection sel{751, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        // Saved unchanged: listed slots without a record get none, and the
        // record of slot (2, 2) stays whether listed or not.
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("751")), before);
    }
}

// 763 below version 304 has one special row, the last, and no labels; a
// blank feature cell stores -32768 on every row, special or not.
TEST(ProgramRange750, SpecialRowsOf763ByVersion)
{
    struct Case {
        int16_t version;
        int row;
        const char *label;     // column 0
        const char *feature;   // column 3 of an empty entry
    };
    const Case cases[] = {
        {304, 198, "198", "ALL"}, {304, 199, "(199) Fail Route", ""}, {304, 200, "(200) No Match RT", ""},
        {303, 199, "199", "ALL"}, {303, 200, "200", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " row " + std::to_string(c.row));
        SheetSite site{38, c.version};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|201|\\N"));
        AddRows(site.program(), QStringLiteral("763"), QStringLiteral("%1|4|4|A|B|0|0").arg(c.row - 1));
        OpenProgram(site, 763);
        EXPECT_EQ(site.grdForm.textMatrix(c.row, 0), QString::fromLatin1(c.label));
        EXPECT_EQ(site.grdForm.textMatrix(c.row, 3), QStringLiteral("201"));
        site.grdForm.setTextMatrix(c.row, 3, QString());
        programs::SheetSelection sel{763, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("763")),
                  QStringList{QStringLiteral("%1|4|4|A|B|-32768|0").arg(c.row - 1)});
        OpenProgram(site, 763);
        EXPECT_EQ(site.grdForm.textMatrix(c.row, 3), QString::fromLatin1(c.feature));
    }
}

// Members of 759: a group is kept by its number through 759's own bases
// (its pseudo-port less 672 on kinds 30-33, less 1512 on the others, so it
// may be negative), a station by its port; a station number no port carries
// keeps the member, and a member whose kind changed to none stores none.
TEST(ProgramRange750, MembersOf759)
{
    struct Case {
        const char *name;
        int16_t kind;
        const char *kindText;
        const char *member;
        const char *saved;   // member_1 and member_kind_1
        const char *shown;   // the member cell at the next load
    };
    const Case cases[] = {
        {"GroupOnKind38", 38, "Group", "7700", "-812|2", "7700"},
        {"GroupOnKind31", 31, "Group", "7700", "28|2", "7700"},
        {"GroupOnKind5", 5, "Group", "7700", "-812|2", "7700"},
        {"Station", 38, "Station", "201", "0|1", "201"},
        {"UnknownStationKeeps", 38, "Station", "999", "1|1", "200"},
        {"KindNone", 38, "None", "200", "-32768|0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{c.kind};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|201|\\N\n1|59|200|\\N\n700|102|7700|\\N"));
        AddRows(site.program(), QStringLiteral("759"),
                QStringLiteral("0|A|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0|0|0|0"));
        OpenProgram(site, 759);
        site.grdForm.setTextMatrix(1, 2, QString::fromLatin1(c.kindText));
        site.grdForm.setTextMatrix(1, 3, QString::fromLatin1(c.member));
        programs::SheetSelection sel{759, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        const QStringList f = site.rowsOf(site.program(), QStringLiteral("759")).value(0).split(u'|');
        ASSERT_EQ(f.size(), 18);
        EXPECT_EQ(f[2] + u'|' + f[8], QString::fromLatin1(c.saved));
        OpenProgram(site, 759);
        EXPECT_EQ(site.grdForm.textMatrix(1, 3), QString::fromLatin1(c.shown));
    }
}

// The codes of 759 in columns 15-17 are item codes at offset 10, whose texts
// repeat those of column 14: "On" chosen there is stored as 1 and shown
// again; a new entry stores 0 in every code, never Null.
TEST(ProgramRange750, CodesOf759AtTheirOffset)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("759"),
            QStringLiteral("0|A|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|0|0|0"));
    OpenProgram(site, 759);
    const QString on = QStringLiteral("On");
    for (int c = 14; c <= 17; ++c)
        ASSERT_EQ(site.grdForm.textMatrix(1, c), QStringLiteral("Off")) << c;
    for (int c = 14; c <= 17; ++c)
        EXPECT_EQ(TypeIntoCell(site, 759, 1, c, on), sheet::CellTextResult::Accepted) << c;
    site.grdForm.setTextMatrix(2, 1, QStringLiteral("B"));
    programs::SheetSelection sel{759, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("759")),
              (QStringList{QStringLiteral("0|A|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|1|1|1|1"),
                           QStringLiteral("1|B|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|0|0|0")}));
    OpenProgram(site, 759);
    for (int c = 14; c <= 17; ++c)
        EXPECT_EQ(site.grdForm.textMatrix(1, c), on) << c;
}

// An entry of 760 that a save adds stores code 0 for a code cell whose text
// names no item (pasted, say), never Null, which would travel as 0xFFFF.
TEST(ProgramRange750, AnAdded760EntryHoldsNoNullCode)
{
    SheetSite site{38};
    OpenProgram(site, 760);
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("Lobby"));
    site.grdForm.setTextMatrix(1, 2, QStringLiteral("No such item"));
    programs::SheetSelection sel{760, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("760"));
    ASSERT_EQ(rows.size(), 1);
    // Field 1 is one the sheet never sets: a record the save adds leaves it empty.
    EXPECT_EQ(rows.first(), QStringLiteral("0|\\N|0|Lobby|0|0|0|0|0|0|0|0"));
}

// The cell rules of the range as edits and outcomes: the names of 759, 760
// and 763, the members of 759 and the codes a new 760 name resets.
TEST(ProgramRange750, CellRules)
{
    struct Case {
        const char *name;
        int16_t mmc;
        int row;
        int col;
        const char *typed;
        dialogs::Answer answer;     // to a question the edit asks
        sheet::CellTextResult result;
        int messageId;              // the first text of the message shown, 0 none
        const char *after;          // the cell text after the edit
        int sideCol;                // another cell of the row the rule sets, -1 none
        const char *side;
    };
    const Case cases[] = {
        {"Name759Unique", 759, 2, 1, "Sales", dialogs::Answer::Ok, sheet::CellTextResult::Refused, 2038, "Night", -1, ""},
        {"Name759MovesUp", 759, 6, 1, "Depot", dialogs::Answer::Ok, sheet::CellTextResult::Accepted, 0, "", -1, ""},
        {"Member759Group", 759, 1, 5, "502", dialogs::Answer::Ok, sheet::CellTextResult::Accepted, 0, "502", 4, "Group"},
        {"Member759Station", 759, 1, 5, "201", dialogs::Answer::Ok, sheet::CellTextResult::Accepted, 0, "201", 4, "Station"},
        {"Name760ResetsCodes", 760, 2, 1, "Lobby", dialogs::Answer::Ok, sheet::CellTextResult::Accepted, 0, "Lobby", 5, "Off"},
        {"Name760Unique763", 763, 2, 1, "Head Office", dialogs::Answer::Ok, sheet::CellTextResult::Refused, 2038, "Night", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_750.dbt"));
        OpenProgram(site, c.mmc);
        site.dialogs->answers.push_back(c.answer);
        EXPECT_EQ(TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromLatin1(c.typed)), c.result);
        const QStringList shown = site.messages();
        if (c.messageId)
            EXPECT_TRUE(!shown.isEmpty() && shown.first().startsWith(app::GetLangText(static_cast<int16_t>(c.messageId))))
                << shown.join(u'\n').toStdString();
        else
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
        EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), QString::fromLatin1(c.after));
        if (c.sideCol >= 0) {
            EXPECT_EQ(site.grdForm.textMatrix(c.row, c.sideCol), QString::fromLatin1(c.side));
        }
    }
}

} // namespace
