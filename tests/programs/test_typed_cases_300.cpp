// Texts typed into the sheets of programs 300-499 that the sheet once took
// and Save then lost or changed, and refused edits that changed other cells
// of the sheet.  Ports 0-11 of the populated site are given the device kind
// a sheet lists, so that it has rows.
#include "typedcase.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

constexpr const char *kStations59 = "UPDATE [724] SET device = 59 WHERE port_no < 12";
constexpr const char *kStations19 = "UPDATE [724] SET device = 19 WHERE port_no < 12";
constexpr const char *kPairs24 = "UPDATE [724] SET device = 24 WHERE port_no < 12";
constexpr const char *kPorts30 = "UPDATE [724] SET device = 30 WHERE port_no < 12";
// A tenant record of 420 on a station of tenant 1.
constexpr const char *k420Record =
    "append 724\nrows\n0|59|200|\\N\nend\nappend 420\nrows\n0|0|Ab|1|4|Cd|1|6|Ef\nend\n";

// A port of 430 whose packed pair (field 24) is unset.
constexpr const char *k430UnsetPair =
    "append 724\nrows\n50|30|250|\\N\nend\nappend 430\nrows\n"
    "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|255|1|255\nend\n";

// A pair of ports of 425 whose records hold every field unset.
constexpr const char *k425UnsetPair =
    "append 724\nrows\n10|24|210|\\N\n11|24|211|\\N\nend\nappend 425\nrows\n"
    "10|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255\n"
    "11|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255|255\nend\n";

const TypedCase kCases300[] = {
    {"306PartnerTakesKnownStationsOnly", 38, 306, -1, 2, "9999", "32002", nullptr, kStations59},
    {"316PartnerTakesKnownStationsOnly", 38, 316, -1, 2, "9999", "32002", nullptr, kStations59},
    {"316ModeTakesItsListOnly", 38, 316, -1, 3, "zz", "32001", nullptr, kStations59},
    // The paired port's row is not given a refused value.
    {"301RefusedValueLeavesThePairedRow", 38, 301, 3, 2, "256", "range 1 30", nullptr, kStations19},
    // The editor takes no letter where the field keeps a number, but the
    // none text of the field ("No" from version 300).
    {"419LettersInANumber", 38, 419, -1, 2, "abc", "-"},
    {"419NoneText", 38, 419, -1, 2, "No", nullptr},
    // An entry is saved only with its first station: a further station in
    // a row without one is refused with the reason.
    {"303StationOfAnEntryWithoutItsFirst", 38, 303, 2, 1, "202", "30202", nullptr, nullptr,
     "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n2|59|202|\\N\nend\n"
     "append 303\nrows\n0|1|-32768|-32768|-32768\nend\n"},
    {"419NumberBeyondItsRange", 38, 419, -1, 2, "256", "range 1 255"},
    {"420StationOfNoPort", 38, 420, 1, 0, "9999", "32002"},
    // The tenant's record holds no unset mark: an emptied count stores 0 and
    // shows it at once; a new type resets the count to that.
    {"420EmptiedCountShowsAndStoresZero", 38, 420, 1, 3, "", nullptr, "0", nullptr, k420Record},
    {"420ZeroCountTypedBackIsTaken", 38, 420, 1, 6, "0", nullptr, "0", nullptr, k420Record},
    {"420ZerosCountTakenAsZero", 38, 420, 1, 3, "00", nullptr, "0", nullptr, k420Record},
    {"420NewTypeShowsTheCountItsSaveStores", 38, 420, 1, 2, "ANI", nullptr, nullptr, nullptr, k420Record, true},
    {"425ChoiceTakesItsListOnly", 38, 425, -1, 3, "7", "32001", nullptr, kPairs24},
    {"425NumberBeyondItsRange", 38, 425, -1, 7, "255", "range 0 254", nullptr, kPairs24},
    // A refused member leaves the hidden kind column beside it.
    {"426MemberOfNoPortLeavesItsKind", 38, 426, -1, 9, "zz", "", nullptr, kPairs24},
    {"428DestinationOfNoPort", 38, 428, -1, 2, "9999", "32002", nullptr, kStations19},
    {"430ChoiceTakesItsListOnly", 38, 430, -1, 2, "2001", "32001", nullptr, kPorts30},
    // A refused setting is not copied to the other ports of its block.
    {"430RefusedSettingStaysOnItsRow", 38, 430, -1, 4, "zz", "32001", nullptr, kPorts30},
    // One half of a packed pair left unset ("UNKNOWN" in both) typed: the
    // save writes the byte from both, and the other half shows code 0's item
    // at once.
    {"430HalfOfAnUnsetPairShowsTheOther", 38, 430, 1, 25, "Lo 3", nullptr, nullptr, nullptr, k430UnsetPair, true},
    {"425HalfOfAnUnsetPairShowsTheOther", 38, 425, 1, 24, "Lo 3", nullptr, nullptr, nullptr, k425UnsetPair, true},
};
INSTANTIATE_TEST_SUITE_P(Programs300To499, TypedCases, ::testing::ValuesIn(kCases300),
                         [](const auto &info) { return std::string(info.param.name); });

// 425: columns 30 to 32 show fields that files keep from version 305
// (column 30) and 306 (columns 31 and 32) on; an older file stores nothing
// typed there.
const EditableCase kEditable300[] = {
    {"425Column31OnVersion300", 38, 425, -1, 31, false, nullptr, kPairs24, 300},
    {"425Column32OnVersion305", 38, 425, -1, 32, false, nullptr, kPairs24, 305},
    {"425Column30OnVersion300", 38, 425, -1, 30, false, nullptr, kPairs24, 300},
    {"425Column31OnVersion306", 38, 425, -1, 31, true, nullptr, kPairs24, 306},
    {"425Column26OnVersion300", 38, 425, -1, 26, true, nullptr, kPairs24, 300},
};
INSTANTIATE_TEST_SUITE_P(Programs300To499, EditableCells, ::testing::ValuesIn(kEditable300),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A row whose ports have no record shows the column defaults; an edit of one
// cell adds the records, and the reopened row shows the edit and, in every
// other cell, what it showed before ("UNKNOWN", the name of a half's code 0,
// is shown by that code's item text).
struct NewRecordCase {
    const char *name;
    int16_t mmc;
    const char *setup;
    int col;
    const char *typed;
    int16_t version = 375;   // the site's database version
};

class NewRecordRow : public ::testing::TestWithParam<NewRecordCase> {};

TEST_P(NewRecordRow, ShowsWhatItShowedBeforeBesideTheEdit)
{
    const NewRecordCase &c = GetParam();
    SheetSite site{38, c.version};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    PopulateSite(site.program(), 40, 12);
    for (const QString &sql : QString::fromUtf8(c.setup).split(u';', Qt::SkipEmptyParts))
        site.program().execute(sql);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    const int row = g.findRow(QStringLiteral("0"), -1, 0);
    ASSERT_GE(row, g.fixedRows());
    ASSERT_EQ(TypeIntoCell(site, c.mmc, row, c.col, QString::fromUtf8(c.typed)), sheet::CellTextResult::Accepted)
        << site.messages().join(u'\n').toStdString();
    QStringList shown;
    for (int col = 0; col < g.cols(); ++col)
        shown << g.textMatrix(row, col).trimmed();
    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, c.mmc);
    const int again = g.findRow(QStringLiteral("0"), -1, 0);
    ASSERT_GE(again, g.fixedRows());
    QStringList reopened;
    for (int col = 0; col < g.cols(); ++col)
        reopened << (shown[col] == u"UNKNOWN" ? shown[col] : g.textMatrix(again, col).trimmed());
    EXPECT_EQ(reopened, shown);
}

const NewRecordCase kNewRecords[] = {
    {"430", 430, "UPDATE [724] SET device = 30 WHERE port_no < 12; DELETE FROM [430] WHERE port_no = 0", 7, "3"},
    {"4251", 4251, "UPDATE [724] SET device = 32 WHERE port_no < 12; DELETE FROM [4251] WHERE port_no < 2", 6, "3"},
    // A file older than 306 keeps no field 28 or 29 (columns 31 and 32):
    // the row shows them as the stored record does.
    {"425OnAVersion300File", 425, "UPDATE [724] SET device = 24 WHERE port_no < 12; DELETE FROM [425] WHERE port_no < 2", 7,
     "3", 300},
};
INSTANTIATE_TEST_SUITE_P(Programs300To499, NewRecordRow, ::testing::ValuesIn(kNewRecords),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

QVariantList TenantRecord420(db::Database &db)
{
    QVariantList out;
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM [420] WHERE tenant_no = 0"));
    if (!rs->eof())
        for (int i = 0; i < rs->fieldCount(); ++i)
            out << rs->value(i);
    return out;
}

// A tenant record without a station on the sheet (its port has no row in the
// map, or no station in the tenant) is saved as having none: a value typed
// into its row is refused with the reason, and a save keeps the record as
// it was.
TEST(TenantRecord420, ValueOfARowWithoutStationIsRefusedAndTheRecordKept)
{
    const char *const setups[] = {
        "UPDATE [420] SET port_no = 999",
        "UPDATE [724] SET tenant1_no = NULL WHERE port_no = (SELECT port_no FROM [420] WHERE tenant_no = 0)",
    };
    for (const char *setup : setups) {
        SCOPED_TRACE(setup);
        SheetSite site{38};
        sheet::ScopedEditHooks hooks;
        PopulateSite(site.program(), 40, 12);
        site.program().execute(QStringLiteral("DELETE FROM [420] WHERE tenant_no <> 0"));
        site.program().execute(QString::fromUtf8(setup));
        const QVariantList expected = TenantRecord420(site.program());
        ASSERT_GT(expected.size(), 4);
        OpenProgram(site, 420);
        ASSERT_EQ(site.grdForm.textMatrix(1, 0), QString());
        const QString before = site.grdForm.textMatrix(1, 3);
        EXPECT_EQ(TypeIntoCell(site, 420, 1, 3, QStringLiteral("12")), sheet::CellTextResult::Refused);
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(30202)});
        EXPECT_EQ(site.grdForm.textMatrix(1, 3), before);
        programs::SheetSelection sel{420, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(TenantRecord420(site.program()), expected);
    }
}

} // namespace
