// A cell's pick list offers only what the cell takes where its row stands:
// an entry its rules would refuse (the row's own station, a station another
// row already holds, a group pilot's station below the group base) is not
// offered.  And a refused edit changes nothing, in its cell or beside it.
#include "typedcase.h"

#include "sheet/edit/celledit.h"
#include "sheet/portrows.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dravin;
using namespace dravin::test;

namespace {

// Ports 0-119, port p with device p (the station lists take devices 19, 59,
// 65 and the group pilot's 102) and station numbers 2000 + p (tenant 1)
// and 3000 + p (tenant 2), so that every station list has stations; port
// 102 has a group pilot's device below the group base.  The pseudo-ports of
// groups 0-3 with the pilot's device, stations 5000-5003 (3500-3503).
void PortSite(SheetSite &site)
{
    PopulateSite(site.program(), 40, 12);
    db::Database &db = site.program();
    db.execute(QStringLiteral("DELETE FROM [724]"));
    const QString insert = QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)");
    for (int port = 0; port < 120; ++port)
        db.execute(insert, {port, port, QString::number(2000 + port), QString::number(3000 + port)});
    const int base = sheet::GroupPortBase(site.st->SystemKind);
    for (int group = 0; group < 4; ++group)
        db.execute(insert, {base + group, 102, QString::number(5000 + group), QString::number(3500 + group)});
}

// As PortSite, with 732's first table of tenant 1 holding entries 0-2: a
// station of kind 1 on group 0's pseudo-port (system kind 1: port 296), a
// station of kind 1 whose port is the pilot below the base (port 102), and
// a name without a kind or a value.
void EntrySite732(SheetSite &site)
{
    PortSite(site);
    site.program().execute(QStringLiteral("DELETE FROM [732]"));
    AddRows(site.program(), QStringLiteral("732"), QStringLiteral("0|0|0|AA|1|296\n0|0|1|BB|1|102\n0|0|2|CC|\\N|-32768"));
}

// As PortSite, with 303's first entry the station of port 19 (2019).
void EntrySite303(SheetSite &site)
{
    PortSite(site);
    site.program().execute(QStringLiteral("DELETE FROM [303]"));
    AddRows(site.program(), QStringLiteral("303"), QStringLiteral("19|-32768|-32768|-32768|-32768"));
}

// As PortSite, with the first key of every station port and of keyset 0 a
// hunt key (feature 203) without a value; its value is a station of
// devices 19, 59 or 65, shown by its tenant-1 number.
void HuntSite(SheetSite &site)
{
    PortSite(site);
    db::Database &db = site.program();
    db.execute(QStringLiteral("DELETE FROM [722]"));
    db.execute(QStringLiteral("DELETE FROM [723]"));
    QString keys;
    for (int port = 0; port < 120; ++port)
        keys += QStringLiteral("%1|0|203|-32768\n").arg(port);
    AddRows(db, QStringLiteral("722"), keys);
    AddRows(db, QStringLiteral("723"), QStringLiteral("0|0|-32768|203"));
}

// 751 on kind 38: one slot, (0, 0), with codes 1 and 1.
void Site751(SheetSite &site) { LoadSiteText(site, "append 751\nrows\n0|0|1|1\nend\n"); }

// 816: row 1 packs Choice 15 (low, column 2) with Not Used (high, column 3).
void Site816(SheetSite &site) { LoadSiteText(site, "append 816\nrows\n0|15\nend\n"); }

// 723: the first key of keyset 0 holds feature 16 (MESSAGE) without a value.
void Site723(SheetSite &site) { LoadSiteText(site, "append 723\nrows\n0|0|-32768|16\nend\n"); }
// 723: the first two keys of keyset 0 hold feature 16 (MESSAGE), the first
// with its first sub-feature, the second without a value.
void Site723Held(SheetSite &site) { LoadSiteText(site, "append 723\nrows\n0|0|0|16\n0|1|-32768|16\nend\n"); }

// As PortSite, with port 120 (device 19) holding a tenant-2 number only.
void Tenant2OnlySite(SheetSite &site)
{
    PortSite(site);
    site.program().execute(
        QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (120, 19, '', '3999')"));
}

// Kind 38: slot 10 (row 11, one of the last slots) holds LT3.
void CardInSlot10Site(SheetSite &site)
{
    site.program().execute(QStringLiteral("INSERT OR REPLACE INTO [999] (cabinet_no, slot_no, card_id) VALUES (0, 10, 31)"));
}

struct OfferedCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;   // -1: the first data row; 0: the last
    int col;
    // The entry looked for: a text, or "@c" for the text of column c of the
    // row (the row's own station).
    const char *entry;
    bool offered;
    void (*site)(SheetSite &site) = PortSite;
    int16_t tenant = 0;
    int16_t version = 375;   // the site's database version
};

void PrintTo(const OfferedCase &c, std::ostream *os) { *os << c.name; }

class OfferedEntries : public ::testing::TestWithParam<OfferedCase> {};

TEST_P(OfferedEntries, OnlyWhatTheCellTakes)
{
    const OfferedCase &c = GetParam();
    SheetSite site{c.kind, c.version};
    c.site(site);
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    if (c.tenant > 0) {
        ASSERT_GT(site.env.cboTenant.listCount(), c.tenant);
        site.env.cboTenant.setListIndex(c.tenant);
    }
    grid::SheetGrid &g = site.grdForm;
    const int row = c.row < 0 ? g.fixedRows() : c.row == 0 ? g.rows() - 1 : c.row;
    ASSERT_LT(row, g.rows());
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    g.select(row, c.col);
    sheet::CellEnterEntry(edit);
    ASSERT_NE(g.editable(), grid::Editable::None);
    sheet::BeforeCellEdit(edit, row, c.col);
    const bool ownCell = c.entry[0] == '@';
    const QString entry =
        ownCell ? g.textMatrix(row, QString::fromLatin1(c.entry + 1).toInt()).trimmed() : QString::fromUtf8(c.entry);
    if (ownCell) {
        ASSERT_FALSE(entry.isEmpty());
    }
    const auto list = grid::SheetGrid::parseComboList(g.comboList());
    // The list offers other entries all the same.
    EXPECT_FALSE(list.entries.isEmpty());
    const bool offered = std::any_of(list.entries.begin(), list.entries.end(),
                                     [&](const QString &e) { return entry.isEmpty() ? e.trimmed().isEmpty() : e == entry; });
    EXPECT_EQ(offered, c.offered) << entry.toStdString() << " in " << g.comboList().toStdString();
}

const OfferedCase kOffered[] = {
    // A destination is never the row's own station (as 1021's are not).
    {"102Column3NotTheOwnStation", 38, 102, -1, 3, "@1", false},
    {"102Column4NotTheOwnStation", 38, 102, -1, 4, "@1", false},
    {"102Column5NotTheOwnStation", 38, 102, -1, 5, "@1", false},
    {"102Column7NotTheOwnStation", 38, 102, -1, 7, "@1", false},
    {"102Column3OtherStations", 38, 102, -1, 3, "2059", true},
    {"1021Column3NotTheOwnStation", 38, 1021, -1, 3, "@1", false},
    // A partner is never the row's own station.
    {"217PartnerNotTheOwnStation", 38, 217, -1, 2, "@1", false},
    {"306PartnerNotTheOwnStation", 38, 306, -1, 2, "@1", false},
    {"316PartnerNotTheOwnStation", 38, 316, -1, 2, "@1", false},
    // A station that is an entry's first station is not offered again.
    {"303FirstStationOfAnotherEntry", 38, 303, 2, 0, "2019", false, EntrySite303},
    {"303FurtherStationNotAFirstOne", 38, 303, 2, 1, "2019", false, EntrySite303},
    // A group pilot's station below the group base would set the group
    // kind, and no group is stored there.
    {"732TargetNotAPilotBelowTheBase", 1, 732, 1, 3, "2102", false, EntrySite732},
    {"732TargetOtherStations", 1, 732, 1, 3, "2059", true, EntrySite732},
    {"732KindNotGroupForAStationBelowTheBase", 1, 732, 2, 2, "Group", false, EntrySite732},
    {"732KindGroupForAGroupStation", 1, 732, 1, 2, "Group", true, EntrySite732},
    {"733Target1NotAPilotBelowTheBase", 1, 733, -1, 11, "2102", false},
    {"733Target2NotAPilotBelowTheBase", 1, 733, -1, 14, "2102", false},
    {"733Target3NotAPilotBelowTheBase", 1, 733, -1, 17, "2102", false},
    {"733Target4NotAPilotBelowTheBase", 1, 733, -1, 20, "2102", false},
    {"733TargetGroupStation", 1, 733, -1, 11, "5000", true},
    // 751's item "None" is the none text, which clears the cell; the
    // cell may not be cleared and takes its old text back.
    {"751Column2NotTheNoneText", 38, 751, -1, 2, "None", false, Site751},
    {"751Column2ItsOtherItems", 38, 751, -1, 2, "Special", true, Site751},
    // The same in the other sheets whose cells may not be cleared and whose
    // lists hold an item of the none text.
    {"218Row1NotTheNoneText", 38, 218, 1, 2, "None", false},
    {"218Row1ItsOtherItems", 38, 218, 1, 2, "Paging", true},
    {"416Column2NotTheNoneText", 5, 416, 1, 2, "None", false},
    {"702Column2NotTheNoneText", 38, 702, 2, 2, "None", false},
    {"702Column3ItsOtherItems", 38, 702, 2, 3, "Route", true},
    {"703Column3NotTheNoneText", 5, 703, 3, 3, "None", false},
    {"834Row16NotTheNoneText", 38, 834, 16, 1, "None", false},
    // Nor a blank entry (an item of the list without a text), which would
    // only put the old text back.
    {"804Row2NoBlankEntry", 38, 804, 2, 1, "", false},
    // 816 packs both choices of a row in a byte: Choice 15 in both would be
    // its unset mark.
    {"816Choice15NotInBothColumns", 38, 816, 1, 3, "Choice 15", false, Site816},
    {"816Column3ItsOtherChoices", 38, 816, 1, 3, "Choice 14", true, Site816},
    {"816Choice15InOneColumn", 38, 816, 1, 2, "Choice 15", true, Site816},
    // A blank entry clears the cell: not offered where the cell may not be
    // cleared, nor where a blank stores the list's first item (837).
    {"601Row3NoBlankEntry", 1, 601, 3, 1, "", false},
    {"601Row3ItsItems", 1, 601, 3, 1, "Linear", true},
    {"804LastRowNoBlankEntry", 1, 804, 0, 1, "", false},
    {"837Row40NoBlankEntry", 38, 837, 40, 1, "", false},
    {"837Row40ItsItems", 38, 837, 40, 1, "G.729", true},
    {"841Row50NoBlankEntry", 38, 841, 50, 2, "", false, PortSite, 0, 300},
    {"841Row50ItsItems", 38, 841, 50, 2, "G.723", true, PortSite, 0, 300},
    // Feature 16's value is one of its sub-feature names.
    {"723MessageOffersItsSubFeatures", 38, 723, 1, 2, "MESSAGE SEND", true, Site723},
    {"723MessageOffersNoTextItCannotStore", 38, 723, 1, 2, "PERS", false, Site723},
    {"723MessageNotTheValueAnotherKeyHolds", 38, 723, 2, 2, "MESSAGE SEND", false, Site723Held},
    {"723MessageTheValuesNoOtherKeyHolds", 38, 723, 2, 2, "MESSAGE READ", true, Site723Held},
    // A hunt key's value is one of its stations, by the tenant-1 number
    // the key stores, whatever tenant the sheet shows.
    {"722HuntOffersItsStations", 1, 722, 1, 2, "2059", true, HuntSite},
    {"722HuntOffersTenant1NumbersUnderTenant2", 1, 722, 1, 2, "2059", true, HuntSite, 1},
    {"722HuntNotATenant2Number", 1, 722, 1, 2, "3059", false, HuntSite, 1},
    {"723HuntOffersItsStations", 1, 723, 1, 2, "2059", true, HuntSite},
    // A destination is shown by its port's tenant-1 number: under tenant 2
    // a number of a port that shows another one is not offered.
    {"211Tenant2NumberShownAsAnother", 38, 211, -1, 2, "3019", false, Tenant2OnlySite, 1},
    {"211Tenant2OnlyNumber", 38, 211, -1, 2, "3999", true, Tenant2OnlySite, 1},
    // 303 stores a port and shows it by its tenant-1 number: under tenant 2
    // the number of the station a cell shows is not offered there again,
    // nor that of an entry's first station; other numbers are.
    {"303OtherNumberOfTheStationShown", 38, 303, -1, 0, "3019", false, EntrySite303, 1},
    {"303OtherNumberOfAFirstStation", 38, 303, 2, 1, "3019", false, EntrySite303, 1},
    {"303Tenant2NumbersOfOtherStations", 38, 303, 2, 1, "3059", true, EntrySite303, 1},
    {"303Tenant2OnlyNumber", 38, 303, -1, 0, "3999", true, Tenant2OnlySite, 1},
    // On kind 38 the slots after the fixed cards take any card of the
    // family, from a list; a card another of the last slots holds is not
    // offered.
    {"999Kind38Slot10OffersCards", 38, 999, 10, 1, "ZYQ", true},
    {"999Kind38Slot10NotACardOfAnotherLastSlot", 38, 999, 10, 1, "LT3", false, CardInSlot10Site},
    {"999Kind38Slot9OffersItAllTheSame", 38, 999, 9, 1, "LT3", true, CardInSlot10Site},
};
INSTANTIATE_TEST_SUITE_P(Lists, OfferedEntries, ::testing::ValuesIn(kOffered),
                         [](const auto &info) { return std::string(info.param.name); });

// Typed all the same, such an entry is refused with its reason and leaves
// the row as it was: the kind a station set is put back.  A letter kind
// carries no value: its target shows the letter at once, as it reads back.
const TypedCase kTyped[] = {
    {"732PilotBelowTheBaseRefusedRowUnchanged", 1, 732, 1, 3, "2102", "32300", nullptr, EntrySite732},
    {"102OwnStationRefused", 38, 102, -1, 3, "2019", "2036", nullptr, PortSite},
    {"732LetterKindShowsItsLetter", 38, 732, 3, 2, "C", nullptr, "C", EntrySite732, nullptr, true},
};
INSTANTIATE_TEST_SUITE_P(Lists, TypedCases, ::testing::ValuesIn(kTyped),
                         [](const auto &info) { return std::string(info.param.name); });

// Under tenant 2 a hunt key still stores its station by the tenant-1 number:
// that number is taken without a list and survives Save and reopen; the
// port's tenant-2 number is no value of the key, so the list is offered
// instead, and closing it leaves the cell as it was.
TEST(HuntKeyUnderTenant2, TakesTheTenant1NumberTheKeyStores)
{
    SheetSite site{1};
    HuntSite(site);
    sheet::ScopedEditHooks hooks;
    static int offered;
    offered = 0;
    hooks->pickList = [](const QStringList &, QWidget *) {
        ++offered;
        return QString();
    };
    programs::SheetSelection sel{722, 1, 0};
    const auto open = [&] {
        programs::BuildSheet(site.env, sel);
        ASSERT_GT(site.env.cboTenant.listCount(), 1);
        site.env.cboTenant.setListIndex(1);
    };
    open();
    grid::SheetGrid &g = site.grdForm;
    const int row = g.fixedRows();
    ASSERT_EQ(g.textMatrix(row, 2).trimmed(), QString());

    EXPECT_EQ(TypeIntoCell(site, 722, row, 2, QStringLiteral("3059")), sheet::CellTextResult::Refused);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(g.textMatrix(row, 2).trimmed(), QString());

    offered = 0;
    ASSERT_EQ(TypeIntoCell(site, 722, row, 2, QStringLiteral("2059")), sheet::CellTextResult::Accepted)
        << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(offered, 0);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    open();
    EXPECT_EQ(g.textMatrix(row, 2).trimmed(), QStringLiteral("2059"));
}

// The cells of a pre-set message's values that the system kind does not
// have are read only: their save stores none.
constexpr const char *kOnePort = "DELETE FROM [724]; INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) "
                                  "VALUES (0, 19, '2000', '3000')";
const EditableCase kEditable[] = {
    {"115Value1OnKind1", 1, 115, -1, 4, true, nullptr, kOnePort},
    {"115Value2MarkOnKind1", 1, 115, -1, 7, false, nullptr, kOnePort},
    {"115Value5MarkOnKind1", 1, 115, -1, 16, false, nullptr, kOnePort},
    {"115Value2MarkOnKind38", 38, 115, -1, 7, true, nullptr, kOnePort},
};
INSTANTIATE_TEST_SUITE_P(Lists, EditableCells, ::testing::ValuesIn(kEditable),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
