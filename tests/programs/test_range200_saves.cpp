// What the savers of programs 200-299 keep: a blank or unreadable cell never
// stores a made-up value (a blank pass code stores the default code), a save
// touches only what its sheet showed, pass codes are never shown, the fixed ports of 218 take
// the port map and the card cache with them, and 219 writes nothing from a
// sheet it did not fill.  Then the cell rules of 217 and 222.
#include "golden.h"

#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"
#include "sheet/edit/editcontext.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

const QString kStations = QStringLiteral("0|59|200|\\N\n1|59|201|\\N\n2|59|202|\\N\n16|19|216|316\n94|65|\\N|394\n58|12|362|\\N");

struct SaveCase {
    const char *name;
    int16_t mmc;
    int16_t tenant;                       // 1 or 2
    QString rows;                         // the table's rows before
    QStringList edits;                    // "row|col|text", rows as the sheet shows them
    QStringList after;                    // the table's rows after the save
    bool saved = true;                    // false: the save is refused and nothing changes
};

void PrintTo(const SaveCase &c, std::ostream *os) { *os << c.name; }

class Saves200 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Saves200, KeepWhatTheSheetDidNotChange)
{
    const SaveCase &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), kStations);
    const QString table = QString::number(c.mmc);
    if (!c.rows.isEmpty())
        AddRows(site.program(), table, c.rows);
    programs::SheetSelection sel{c.mmc, static_cast<int16_t>(c.tenant - 1), 0};
    programs::BuildSheet(site.env, sel);
    for (const QString &e : c.edits) {
        const QStringList p = e.split(u'|');
        site.grdForm.setTextMatrix(p[0].toInt(), p[1].toInt(), p.mid(2).join(u'|'));
    }
    site.dialogs->messages.clear();
    EXPECT_EQ(programs::SaveDataForEachMMC(site.env, sel), c.saved);
    EXPECT_EQ(site.rowsOf(site.program(), table), c.after);
    // A refused pass code is not repeated in the message.
    for (const QString &m : site.messages())
        for (const QString &e : c.edits)
            EXPECT_FALSE(m.contains(e.section(u'|', 2).trimmed())) << m.toStdString();
}

const SaveCase kSaveCases[] = {
    // A cleared cell, and the empty cell of a tenant without a record, store
    // the default code; the mask keeps the stored one.
    {"PassCodeClearedStoresTheDefault", 201, 1, "0|1234", {"1|0|"}, {"0|6817"}},
    {"PassCodeBlankStoredClearedStoresTheDefault", 201, 1, "0|  ", {"1|0|"}, {"0|6817"}},
    {"PassCodeStarsKeepTheStoredCode", 201, 1, "0|1234", {"1|0|****"}, {"0|1234"}},
    {"PassCodeStarsKeepABlankStoredCode", 201, 1, "0|  ", {"1|0|****"}, {"0|  "}},
    {"PassCodeOfATenantWithoutOneIsTheDefault", 201, 2, "0|1234", {}, {"0|1234", "1|6817"}},
    {"PassCodeTypedIsStoredTrimmed", 201, 1, "0|1234", {"1|0| 9876 "}, {"0|9876"}},
    {"PassCodeTooLongIsRefusedWhole", 201, 1, "0|1234\n1|5555", {"1|0|123456"}, {"0|1234", "1|5555"}, false},
    // Tenant 2 shows ports 16 and 94 only: the rows of 0 and 1 stay.
    {"Program204TouchesOnlyThePortsShown", 204, 2, "0|1\n1|0\n16|1\n94|0", {"2|2|On"}, {"0|1", "1|0", "16|1", "94|1"}},
    {"Program205TouchesOnlyThePortsShown", 205, 2, "0|16\n1|0\n16|94", {"1|2|316"}, {"0|16", "1|0", "16|16", "94|-32768"}},
    {"UnknownItemTextKeepsTheCode", 204, 1, "0|1", {"1|2|Nonsense"}, {"0|1", "1|0", "2|0", "16|0"}},
    {"BlankItemCellStoresTheShownDefault", 207, 1, "0|1", {"1|2|"}, {"0|0", "1|0", "2|0", "16|0"}},
    {"NumberBelowOneKeepsTheNumber", 224, 1, "0|3|1|2000", {"1|0|0"}, {"0|3|1|2000"}},
    {"TextForANumberKeepsTheNumber", 224, 1, "0|3|1|2000", {"1|0|abc"}, {"0|3|1|2000"}},
    // A tenant without a record: an untouched sheet adds none, an edit adds it.
    {"TenantWithoutARecordUntouchedGetsNone", 224, 2, "0|3|1|2000", {}, {"0|3|1|2000"}},
    {"TenantWithoutARecordEditedGetsOne", 224, 2, "0|3|1|2000", {"1|0|5"}, {"0|3|1|2000", "1|4|-32768|-32768"}},
    {"StationNumberIsAValueNotSql", 205, 1, "0|16", {"1|2|1' OR '1'='1"}, {"0|16", "1|-32768", "2|-32768", "16|-32768"}},
    // A destination whose port has a number only in tenant 2 is kept.
    {"PortWithoutANumberInTheTenantStays", 211, 1, "0|94|-32768|-32768|-32768|-32768|-32768",
     {}, {"0|94|-32768|-32768|-32768|-32768|-32768", "1|-32768|-32768|-32768|-32768|-32768|-32768",
          "2|-32768|-32768|-32768|-32768|-32768|-32768", "16|-32768|-32768|-32768|-32768|-32768|-32768"}},
    {"PartnerOnlyInTheOtherTenantStays", 217, 1, "0|94", {}, {"0|94", "1|-32768", "2|-32768", "16|-32768"}},
};

INSTANTIATE_TEST_SUITE_P(Mends, Saves200, ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An item whose default text is Null shows item 0, and the rows after it
// still fill.
TEST(Sheet210, AnItemWithoutADefaultStopsNoFill)
{
    SheetSite site{38};
    AddRows(site.layout(), QStringLiteral("item_info"), QStringLiteral("210|6|Alpha|%1|%2|\\N|%3").arg(kAll50, kAll40, kAllVersions));
    programs::SheetSelection sel{210, 0, 0};
    programs::BuildSheet(site.env, sel);
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_EQ(g.rows(), 1 + 6);
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("Alpha"));
    EXPECT_EQ(g.textMatrix(1, 2), QStringLiteral("Off"));
    for (int r = 2; r < g.rows(); ++r)
        EXPECT_FALSE(g.textMatrix(r, 2).isEmpty()) << r;
}

// A changed choice of 218 reaches the port map, the card map's ports and the
// card cache; an unchanged sheet changes none of them.
TEST(Sheet218, AChoiceTakesThePortMapAndTheCardCacheWithIt)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("58|12|362|\\N"));
    AddRows(site.program(), QStringLiteral("9991"), QStringLiteral("58|12|0|7|2"));
    AddRows(site.program(), QStringLiteral("218"), QStringLiteral("58|0"));
    site.st->PortCardKind[58] = 12;
    programs::SheetSelection sel{218, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("724")), QStringList{"58|12|362|\\N"});

    site.grdForm.setTextMatrix(1, 2, QStringLiteral("None"));
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("365"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("218")), QStringList{"58|3"});
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("724")), QStringList{"58|255|365|\\N"});
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9991")), QStringList{"58|255|0|7|2"});
    EXPECT_EQ(site.st->PortCardKind[58], 255);
}

// A port without a record of 218 shows the first choice; saving it unchanged
// adds no record and leaves the port map; a changed station number stores the
// choice the cell showed.
TEST(Sheet218, APortWithoutARecordKeepsWhatItShowed)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("58|12|362|\\N"));
    AddRows(site.program(), QStringLiteral("9991"), QStringLiteral("58|12|0|7|2"));
    programs::SheetSelection sel{218, 0, 0};
    programs::BuildSheet(site.env, sel);
    const QString shown = site.grdForm.textMatrix(1, 2);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_TRUE(site.rowsOf(site.program(), QStringLiteral("218")).isEmpty());
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("724")), QStringList{"58|12|362|\\N"});

    site.grdForm.setTextMatrix(1, 1, QStringLiteral("365"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("218")), QStringList{"58|0"});
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("724")), QStringList{"58|12|365|\\N"});
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), shown);
}

// 219 writes nothing from a sheet it did not fill (system kinds 9 to 12) or
// that has no data row.
TEST(Sheet219, NothingIsWrittenFromASheetWithoutItsRow)
{
    for (const int16_t kind : {int16_t(9), int16_t(38)}) {
        SCOPED_TRACE(kind);
        SheetSite site{kind};
        AddRows(site.program(), QStringLiteral("219"), QStringLiteral("0|1|0830|05|\\N|\\N|\\N|\\N|\\N|\\N"));
        programs::SheetSelection sel{219, static_cast<int16_t>(kind == 9 ? 0 : 1), 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_TRUE(site.messages().contains(app::GetLangText(2247)));
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("219")), QStringList{"0|1|0830|05|\\N|\\N|\\N|\\N|\\N|\\N"});
    }
}

// --- Cell rules.

class Rules200 : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddRows(site.program(), QStringLiteral("724"), kStations);
        edit.env = &site.env;
        hooks->pickList = [this](const QStringList &entries, QWidget *) {
            offered = entries;
            return pick;
        };
    }
    void open(int16_t mmc)
    {
        edit.mmc = mmc;
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
    }
    int rowOf(const QString &station) const { return site.grdForm.findRow(station, -1, 1); }
    QStringList partners() const
    {
        QStringList out;
        for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
            out << site.grdForm.textMatrix(r, 1) + u'>' + site.grdForm.textMatrix(r, 2);
        return out;
    }

    SheetSite site{38};
    sheet::EditContext edit;
    sheet::ScopedEditHooks hooks;
    QStringList offered;
    QString pick;
};

// Each step types a partner on the sheet left by the steps before it.
TEST_F(Rules200, PartnersOf217PointAtEachOther)
{
    AddRows(site.program(), QStringLiteral("217"), QStringLiteral("0|1\n1|0"));
    open(217);
    struct Step {
        const char *row;
        const char *text;
        sheet::CellTextResult result;
        QStringList partners;
        bool refusedWithMessage;
    };
    using R = sheet::CellTextResult;
    const Step steps[] = {
        {"202", "202", R::Refused, {"200>201", "201>200", "202>", "216>"}, true},
        {"202", "216", R::Accepted, {"200>201", "201>200", "202>216", "216>202"}, false},
        // 216 is 202's partner already; refused, the edit changes nothing
        // (201 keeps its partner 200).
        {"200", "216", R::Refused, {"200>201", "201>200", "202>216", "216>202"}, true},
        {"201", "200", R::Accepted, {"200>201", "201>200", "202>216", "216>202"}, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.row) + " " + s.text);
        site.dialogs->messages.clear();
        EXPECT_EQ(sheet::ApplyCellText(edit, rowOf(QString::fromLatin1(s.row)), 2, QString::fromLatin1(s.text)), s.result);
        EXPECT_EQ(partners(), s.partners);
        EXPECT_EQ(site.messages(), s.refusedWithMessage ? QStringList{app::GetLangText(2036)} : QStringList{});
    }
}

TEST_F(Rules200, AssignedPortOf222IsAPortOfType5)
{
    AddRows(site.program(), QStringLiteral("221"), QStringLiteral("0|1\n16|2\n1|5\n2|5"));
    open(222);
    const int r = rowOf(QStringLiteral("200"));
    ASSERT_GE(r, 1);
    struct Step {
        const char *text;
        const char *pick;
        sheet::CellTextResult result;
        const char *cell;
    };
    using R = sheet::CellTextResult;
    const Step steps[] = {
        {"201", "", R::Accepted, "201"},        // a type-5 port: no list
        {"216", "202", R::Accepted, "202"},     // another number: the list, and the pick stands
        {"999", "", R::Refused, "202"},         // the list left without a choice
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text);
        offered.clear();
        pick = QString::fromLatin1(s.pick);
        EXPECT_EQ(sheet::ApplyCellText(edit, r, 2, QString::fromLatin1(s.text)), s.result);
        EXPECT_EQ(site.grdForm.textMatrix(r, 2), QString::fromLatin1(s.cell));
        EXPECT_EQ(offered.isEmpty(), QString::fromLatin1(s.text) == QLatin1String("201"));
    }
    EXPECT_EQ(offered, (QStringList{QStringLiteral("201"), QStringLiteral("202")}));
    EXPECT_TRUE(site.messages().isEmpty());

    // Without a port of type 5 the column takes nothing.
    site.program().execute(QStringLiteral("UPDATE [221] SET type = 0 WHERE type = 5"));
    EXPECT_EQ(sheet::ApplyCellText(edit, r, 2, QStringLiteral("201")), R::Refused);
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2023)});
}

// The range checks the layout gives the cells of 219 (hours, minutes, the
// two-digit value) and 224 (the number, from 1; the destination from its
// list).
TEST_F(Rules200, RangesOfTheTimeAndNumberCells)
{
    AddRows(site.program(), QStringLiteral("219"), QStringLiteral("0|1|0830|05|\\N|\\N|\\N|\\N|\\N|\\N"));
    AddRows(site.program(), QStringLiteral("224"), QStringLiteral("0|3|1|2000"));
    struct Case {
        int16_t mmc;
        int col;
        const char *text;
        int minimum, maximum;   // the range of a refusal; -1: accepted
        const char *cell;       // the cell after
    };
    const Case cases[] = {
        {219, 1, "23", -1, -1, "23"}, {219, 1, "24", 0, 23, "08"}, {219, 2, "59", -1, -1, "59"},
        {219, 2, "60", 0, 59, "30"},  {219, 3, "99", -1, -1, "99"}, {219, 15, "75", 0, 59, ""},
        {224, 0, "255", -1, -1, "255"}, {224, 0, "0", 1, 255, "4"},
        // The destination of 224 offers the none text before the station numbers.
        {224, 2, "None", -1, -1, "None"}, {224, 2, "200", -1, -1, "200"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mmc) + " " + c.text);
        open(c.mmc);
        site.dialogs->messages.clear();
        const bool refused = c.minimum >= 0;
        EXPECT_EQ(sheet::ApplyCellText(edit, 1, c.col, QString::fromLatin1(c.text)),
                  refused ? sheet::CellTextResult::Refused : sheet::CellTextResult::Accepted);
        EXPECT_EQ(site.grdForm.textMatrix(1, c.col), QString::fromLatin1(c.cell));
        EXPECT_EQ(site.messages(), refused ? QStringList{sheet::RangeMessage(c.minimum, c.maximum)} : QStringList{});
    }
}

} // namespace
