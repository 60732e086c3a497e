// Texts typed into sheets of programs 100-299 that the sheet once took and
// Save then lost or changed (typedcase.h); the cases run as
// TypedCases.RefusedAtOnceOrKeptThroughSave.
#include "typedcase.h"

#include "randomsite.h"

#include "core/programlist.h"
#include "sheetwindow/cellhooks.h"
#include "sheetwindow/sheetdoc.h"

using namespace dravin;
using namespace dravin::test;

namespace {

// A random site whose station lists, alarm and pre-set message sheets have
// rows (ports of their kinds with station numbers of four digits).
void ListSite(SheetSite &site) { RandomSite(3u * 7919u + 55u).populate(site.program()); }

// As ListSite, with every station given the conference groups of 118.
void GroupSite(SheetSite &site)
{
    ListSite(site);
    site.program().execute(QStringLiteral("DELETE FROM [612]"));
    site.program().execute(QStringLiteral("INSERT INTO [612] SELECT port_no, 1 FROM [724]"));
}

// As ListSite, with two ports sharing tenant-1 station 31, the second also
// station 32 in tenant 2: 32 names a port that shows as 31, which names
// the first port.
void SharedStationSite(SheetSite &site)
{
    ListSite(site);
    site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = '31', tenant2_no = NULL WHERE port_no = 198"));
    site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = '31', tenant2_no = '32' WHERE port_no = 199"));
}

// As ListSite, with every port's pre-set message 1 of 115 and 1151 holding a
// complete first value (mark A, 09:05) and a third value of an hour without
// its mark.
void MessageSite(SheetSite &site)
{
    ListSite(site);
    for (const char *table : {"115", "1151"}) {
        site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
        site.program().execute(QStringLiteral("INSERT INTO [%1] (port_no, msg_no, p1, p3) SELECT port_no, 1, '09:05A', "
                                              "'1:05' FROM [724]")
                                   .arg(QLatin1String(table)));
    }
}

const TypedCase kCases100[] = {
    // A station number no port of the tenant carries: the list saver kept
    // the old port.
    {"105UnknownStation", 38, 105, -1, 2, "99", "32002", nullptr, ListSite},
    {"118UnknownStation", 38, 118, -1, 2, "99", "32002", nullptr, GroupSite},
    // A value the system kind does not have is never stored: its cells are
    // read only (EditableCells 115Value2MarkOnKind1 and the like).
    // A minute whose value has no mark, and an hour that is no whole
    // number, would be stored as no value or as another one.
    {"1151MinutesOfAValueWithoutMark", 38, 1151, -1, 12, "20", "32000", nullptr, MessageSite},
    {"1151HourWithAPoint", 38, 1151, -1, 5, "1.2", "32000", nullptr, MessageSite},
    // A one-digit hour or value is stored with its leading 0: the cell
    // shows it at once.
    {"1151HourShownWithItsZero", 38, 1151, -1, 5, "7", nullptr, "07", MessageSite},
    {"219HourShownWithItsZero", 38, 219, 1, 1, "7", nullptr, "07"},
    {"219ValueShownWithItsZero", 38, 219, 1, 3, "7", nullptr, "07"},
    // A number whose port shows as 31, which names another port.
    {"211StationShownAsAnotherPort", 38, 211, -1, 2, "32", "32002", nullptr, SharedStationSite},
    {"224UnknownStation", 38, 224, 1, 1, "99", "32002"},
    // An emptied code shows at once the item its blank stores (112) or the
    // column's default text, whose code the save stores (1101).
    {"112EmptiedAlarmShowsCodeZero", 38, 112, -1, 2, "", nullptr, "Off", ListSite},
    {"1101EmptiedSettingShowsTheDefault", 38, 1101, -1, 2, "", nullptr, "Off", ListSite},
    {"218StationOfAPortInTheMap", 38, 218, 1, 1, "0", nullptr, nullptr,
     "DELETE FROM [724] WHERE port_no = 58; INSERT INTO [724] (port_no, device, tenant1_no) VALUES (58, 12, '362')"},
};
INSTANTIATE_TEST_SUITE_P(Programs100To299, TypedCases, ::testing::ValuesIn(kCases100),
                         [](const auto &info) { return std::string(info.param.name); });

// 1151: the text of a message is the port's own, and saved, only for the
// own-text numbers (16-20 on kind 38); any other message's text is read
// only, and so is every one on a kind without own texts.
constexpr const char *kMessage17 = "UPDATE [724] SET device = 59 WHERE port_no < 12; UPDATE [1151] SET msg_no = 17";
// Port 58, the fixed port of 218 on kind 38, with its row of the port map.
constexpr const char *k218PortInTheMap =
    "DELETE FROM [724] WHERE port_no = 58; INSERT INTO [724] (port_no, device, tenant1_no) VALUES (58, 12, '362')";

const EditableCase kEditable100[] = {
    {"1151OwnTextNumberOnKind38", 38, 1151, -1, 3, true, nullptr, kMessage17},
    {"1151NumberPastTheOwnTextsOnKind38", 38, 1151, -1, 3, false, nullptr,
     "UPDATE [724] SET device = 59 WHERE port_no < 12; UPDATE [1151] SET msg_no = 25"},
    {"1151OwnTextNumberOnKind21", 21, 1151, -1, 3, false, nullptr, kMessage17},
    // 218 keeps a port's station number in the port's row of the port map:
    // a port without one stores no number (its choice still stands).
    {"218StationOfAPortInTheMap", 38, 218, 1, 1, true, nullptr, k218PortInTheMap},
    {"218StationOfAPortNotInTheMap", 38, 218, 1, 1, false, nullptr, "DELETE FROM [724] WHERE port_no = 58"},
    {"218ChoiceOfAPortNotInTheMap", 38, 218, 1, 2, true, nullptr, "DELETE FROM [724] WHERE port_no = 58"},
};
INSTANTIATE_TEST_SUITE_P(Programs100To299, EditableCells, ::testing::ValuesIn(kEditable100),
                         [](const auto &info) { return std::string(info.param.name); });

// A mark typed into a pre-set value blanks the value's hour and minutes, and
// Save stores the value only whole: the mark stands, and the user is told.
TEST(TypedCases115, AMarkThatLeavesItsValueIncompleteIsTold)
{
    for (const int16_t mmc : {115, 1151}) {
        SCOPED_TRACE(mmc);
        SheetSite site{38};
        sheet::ScopedEditHooks hooks;
        MessageSite(site);
        OpenProgram(site, mmc);
        grid::SheetGrid &g = site.grdForm;
        const int row = g.fixedRows();
        ASSERT_LT(row, g.rows());
        ASSERT_EQ(g.textMatrix(row, 5).trimmed(), QStringLiteral("09"));
        EXPECT_EQ(TypeIntoCell(site, mmc, row, 4, QStringLiteral("P")), sheet::CellTextResult::Accepted);
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(30200)});
        EXPECT_EQ(g.textMatrix(row, 4), QStringLiteral("P"));
        EXPECT_EQ(g.textMatrix(row, 5), QString());
        EXPECT_EQ(g.textMatrix(row, 6), QString());
    }
}

// 117 and 118 list the stations of the tenant chosen, and a station number
// names a port only in its own tenant: choosing tenant 2 lists tenant 2's
// stations and shows the first, and a text typed for it is kept through
// Save and reopen.
TEST(TypedCases117, TheOtherTenantListsItsOwnStations)
{
    for (const int16_t mmc : {117, 118}) {
        SCOPED_TRACE(mmc);
        SheetSite site{1};
        ListSite(site);
        for (const char *table : {"611", "612"}) {
            site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
            site.program().execute(QStringLiteral("INSERT INTO [%1] SELECT port_no, 1 FROM [724]").arg(QLatin1String(table)));
        }
        app::MakeMmcList(app::ListSheets, site.st->MmcList);
        sheet::ScopedEditHooks hooks;
        const auto open = [&] {
            auto doc = std::make_unique<sheet::SheetDoc>();
            for (const app::MmcListEntry &e : app::state().MmcList)
                if (e.mmc_no == mmc)
                    app::state().SelectedMmc = QString::number(e.index);
            doc->Form_Initialize();
            app::state().SelectedMmc.clear();
            doc->makeCurrent();
            return doc;
        };
        auto doc = open();
        ASSERT_TRUE(doc->built());
        ASSERT_EQ(doc->env.cboTenant.listCount(), 2);
        doc->env.cboTenant.setListIndex(1);
        ASSERT_GT(doc->env.cboGroup.listCount(), 0);
        const QString station = doc->env.cboGroup.text();
        EXPECT_EQ(station, doc->env.cboGroup.list(0));
        for (int i = 0; i < doc->env.cboGroup.listCount(); ++i)
            EXPECT_FALSE(site.program()
                             .openRecordset(QStringLiteral("SELECT * FROM [724] WHERE tenant2_no = ?"), {doc->env.cboGroup.list(i)})
                             ->eof())
                << "entry " << doc->env.cboGroup.list(i).toStdString() << " is no station of tenant 2";
        const int row = doc->grdForm.fixedRows();
        ASSERT_LT(row, doc->grdForm.rows());
        doc->editContext.env = &doc->env;
        doc->editContext.mmc = mmc;
        ASSERT_EQ(sheet::cell::FormApplyText(doc->editContext, row, 1, QStringLiteral("Hello")),
                  sheet::CellTextResult::Accepted);
        ASSERT_TRUE(doc->Save());
        doc.reset();
        auto again = open();
        again->env.cboTenant.setListIndex(1);
        ASSERT_EQ(again->env.cboGroup.text(), station);
        EXPECT_EQ(again->grdForm.textMatrix(row, 1), QStringLiteral("Hello"));
    }
}

} // namespace
