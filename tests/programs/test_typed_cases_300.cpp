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

const TypedCase kCases300[] = {
    {"306PartnerTakesKnownStationsOnly", 38, 306, -1, 2, "9999", "32002", nullptr, kStations59},
    {"316PartnerTakesKnownStationsOnly", 38, 316, -1, 2, "9999", "32002", nullptr, kStations59},
    {"316ModeTakesItsListOnly", 38, 316, -1, 3, "zz", "32001", nullptr, kStations59},
    // The paired port's row is not given a refused value.
    {"301RefusedValueLeavesThePairedRow", 38, 301, 3, 2, "256", "range 1 30", nullptr, kStations19},
    // The editor takes no letter where the field keeps a number.
    {"419LettersInANumber", 38, 419, -1, 2, "abc", "-"},
    {"419NumberBeyondItsRange", 38, 419, -1, 2, "256", "range 1 255"},
    {"420StationOfNoPort", 38, 420, 1, 0, "9999", "32002"},
    {"425ChoiceTakesItsListOnly", 38, 425, -1, 3, "7", "32001", nullptr, kPairs24},
    {"425NumberBeyondItsRange", 38, 425, -1, 7, "255", "range 0 254", nullptr, kPairs24},
    // A refused member leaves the hidden kind column beside it.
    {"426MemberOfNoPortLeavesItsKind", 38, 426, -1, 9, "zz", "", nullptr, kPairs24},
    {"428DestinationOfNoPort", 38, 428, -1, 2, "9999", "32002", nullptr, kStations19},
    {"430ChoiceTakesItsListOnly", 38, 430, -1, 2, "2001", "32001", nullptr, kPorts30},
    // A refused setting is not copied to the other ports of its block.
    {"430RefusedSettingStaysOnItsRow", 38, 430, -1, 4, "zz", "32001", nullptr, kPorts30},
};
INSTANTIATE_TEST_SUITE_P(Programs300To499, TypedCases, ::testing::ValuesIn(kCases300),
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
};

class NewRecordRow : public ::testing::TestWithParam<NewRecordCase> {};

TEST_P(NewRecordRow, ShowsWhatItShowedBeforeBesideTheEdit)
{
    const NewRecordCase &c = GetParam();
    SheetSite site{38};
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

// A tenant record whose port has no station shows a blank row; a value typed
// into it is stored, and the port and the other fields stay as they were.
TEST(TenantRecord420, EditOfARowWithoutStationChangesOnlyTheEditedField)
{
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    PopulateSite(site.program(), 40, 12);
    site.program().execute(QStringLiteral("DELETE FROM [420] WHERE tenant_no <> 0"));
    site.program().execute(QStringLiteral("UPDATE [420] SET port_no = 999"));
    QVariantList expected = TenantRecord420(site.program());
    ASSERT_GT(expected.size(), 4);
    OpenProgram(site, 420);
    ASSERT_EQ(site.grdForm.textMatrix(1, 0), QString());
    ASSERT_EQ(TypeIntoCell(site, 420, 1, 3, QStringLiteral("12")), sheet::CellTextResult::Accepted)
        << site.messages().join(u'\n').toStdString();
    programs::SheetSelection sel{420, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    expected[4] = 12;
    QStringList want, got;
    for (const QVariant &v : expected)
        want << v.toString();
    for (const QVariant &v : TenantRecord420(site.program()))
        got << v.toString();
    EXPECT_EQ(got, want);
}

} // namespace
