// The settings programs of 863-899 as a range: a populated site loaded and
// saved unchanged keeps every table, each opens laid out on a new file and
// saves, the restart flag of 864 by cases, and the cell rules of 864.
#include "rangetest.h"

#include "sheet/edit/checks.h"

#include "core/state.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the 863 share whose sheets are written so far.
bool Built863(int mmc) { return mmc == 863 || mmc == 864 || mmc == 867 || mmc == 890; }

// The kind-38 tree offers 864 only; the other kinds offer all four.
struct KindCase {
    int16_t kind;
    std::vector<int16_t> programs;
};

class ProgramRange863Kinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProgramRange863Kinds, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{GetParam().kind};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_863.dbt"));
    const auto list = TreePrograms(site.layout(), Built863);
    EXPECT_EQ(list, GetParam().programs);
    ExpectSavedUnchanged(site, list);
}

TEST_P(ProgramRange863Kinds, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{GetParam().kind};
    ExpectOpensOnNewFile(site, Built863);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramRange863Kinds,
                         ::testing::Values(KindCase{38, {864}}, KindCase{31, {863, 864, 867, 890}}),
                         [](const auto &info) { return "Kind" + std::to_string(info.param.kind); });

// A new file holds no settings record: saving the sheet unchanged adds none,
// and one typed value adds the record with the restart asked.
TEST(ProgramRange863, ANewFileGainsTheRecordOnlyWhenSomethingIsTyped)
{
    SheetSite site{38};
    const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
    programs::SheetSelection sel{864, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.grdForm.rows(), 7);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_TRUE(site.rowsOf(site.program(), QStringLiteral("864")).isEmpty());

    site.grdForm.setTextMatrix(5, 1, QStringLiteral("8080"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    auto rs = site.program().openRecordset(QStringLiteral("SELECT f0, f16, f18, f19 FROM [864]"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(0).toInt(), 0);
    EXPECT_EQ(rs->value(1).toInt(), 0);
    EXPECT_EQ(rs->value(2).toInt(), 8080);
    EXPECT_EQ(rs->value(3).toInt(), 1);
}

// Field 19 and SystemResetPending after one edit of a loaded sheet.  A
// pending restart left by another program is set before every save.
struct RestartCase {
    const char *name;
    bool onLine;
    const char *stored;   // field 19 before the save
    int row;
    const char *typed;
    int flag;             // field 19 after the save
    bool pending;
};

const RestartCase kRestartCases[] = {
    {"AddressChangedOffLine", false, "0", 1, "10.1.2.4", 1, true},
    {"MaskChangedOnLine", true, "0", 3, "255.255.0.0", 1, true},
    {"PortChangedOnLine", true, "0", 5, "5061", 1, true},
    {"ServerSwitchedOffOnLine", true, "0", 6, "Off", 0, false},
    {"ServerSwitchedOffOnLineAfterAnAskedRestart", true, "1", 6, "Off", 0, false},
    {"ServerSwitchedOffOffLineKeepsAnAskedRestart", false, "1", 6, "Off", 1, true},
    {"ServerSwitchedOffOffLineWithNoFlag", false, "\\N", 6, "Off", 0, false},
    {"AddressThatIsNoAddressOnLine", true, "0", 1, "10.1.2", 0, false},
    {"SameAddressTypedAgainOffLine", false, "0", 1, "10.1.2.3", 0, false},
    {"PortOutOfRangeOnLine", true, "0", 5, "70000", 0, false},
};

class ProgramRange863Restart864 : public ::testing::TestWithParam<RestartCase> {};

TEST_P(ProgramRange863Restart864, EditThenSave)
{
    const RestartCase &c = GetParam();
    SheetSite site{38};
    QString row = QStringLiteral("10|1|2|3|10|1|2|250|255|255|255|0|10|1|2|254|1|3|5060|") +
                  QString::fromUtf8(c.stored);
    for (int i = 20; i <= 180; ++i)
        row += QStringLiteral("|0");
    const QByteArray dbt = (QStringLiteral("append 864\nrows\n") + row + QStringLiteral("\nend\n")).toUtf8();
    LoadSiteText(site, dbt.constData());
    programs::SheetSelection sel{864, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(c.row, 1, QString::fromUtf8(c.typed));
    site.st->OnLine = c.onLine;
    site.st->SystemResetPending = true;
    const bool saved = programs::SaveDataForEachMMC(site.env, sel);
    const bool pending = site.st->SystemResetPending;
    site.st->OnLine = false;
    site.st->SystemResetPending = false;
    ASSERT_TRUE(saved) << site.messages().join(u'\n').toStdString();
    auto rs = site.program().openRecordset(QStringLiteral("SELECT f19 FROM [864]"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(0).isNull() ? -1 : rs->value(0).toInt(), c.flag);
    EXPECT_EQ(pending, c.pending);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRange863Restart864, ::testing::ValuesIn(kRestartCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The address rows take twelve digits and show them dotted; the port row
// takes 600-65535; the setting row takes its list's texts.
struct RuleCase {
    const char *name;
    int row;
    const char *typed;
    bool accepted;
    const char *message;   // the message shown; empty: none
    const char *after;     // the cell's text after the edit
};

const RuleCase kRuleCases[] = {
    {"TwelveDigits", 1, "192168001010", true, "", "192.168.1.10"},
    {"Eleven", 2, "19216800101", false, "Enter at least (12) characters.", "10.1.2.250"},
    {"ValueAbove255", 3, "300168001010", false, "The value must lie from 0 to 255 .", "255.255.255.0"},
    {"PortBelow600", 5, "599", false, "range 600 65535", "5060"},
    {"PortAtTheTop", 5, "65535", true, "", "65535"},
    {"Setting", 6, "Off", true, "", "Off"},
};

class ProgramRange863Rules864 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ProgramRange863Rules864, TypedCell)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, "append 864\nrows\n10|1|2|3|10|1|2|250|255|255|255|0|10|1|2|254|1|3|5060|0\nend\n");
    OpenProgram(site, 864);
    const auto result = TypeIntoCell(site, 864, c.row, 1, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QString expected = QString::fromUtf8(c.message);
    if (expected == QStringLiteral("range 600 65535"))
        EXPECT_EQ(site.messages(), QStringList{sheet::RangeMessage(600, 65535)});
    else if (!expected.isEmpty())
        EXPECT_EQ(site.messages(), QStringList{expected});
    else
        EXPECT_TRUE(site.messages().isEmpty()) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.grdForm.textMatrix(c.row, 1), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRange863Rules864, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A new file holds no entries, record or requests: saving each sheet
// unchanged adds none.
TEST(ProgramRange863, ANewFileSavedUnchangedGainsNoRecords)
{
    SheetSite site{31};
    const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
    site.program().execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no) VALUES (0, 59, '201')"));
    for (int16_t mmc : {863, 867, 890}) {
        SCOPED_TRACE(mmc);
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        ASSERT_GT(site.grdForm.rows(), 1);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_TRUE(site.rowsOf(site.program(), QString::number(mmc)).isEmpty());
    }
}

// The number column of 863 takes a number no other row has (the first such
// row is named); the address columns take twelve digits; the values 0-254.
struct ListRuleCase {
    const char *name;
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;   // "duplicate N", "range A B", or empty: none
    const char *after;     // the cell's text after the edit
};

const ListRuleCase kRuleCases863[] = {
    {"NumberOfAnotherRow", 4, 1, "1234", false, "duplicate 1", ""},
    {"NewNumber", 4, 1, "777", true, "", "777"},
    {"Star", 4, 1, "*", true, "", "*"},
    {"AddressAsTwelveDigits", 1, 2, "010000000001", true, "", "10.0.0.1"},
    {"AddressWithDots", 1, 2, "1.2.3.4", false, "", "10.0.0.1"},
    // The address the cell shows, typed back, changes nothing.
    {"OwnAddressWithDots", 1, 2, "10.0.0.1", true, "", "10.0.0.1"},
    {"ValueAbove254", 1, 7, "300", false, "range 0 254", "1"},
};

class ProgramRange863Rules863 : public ::testing::TestWithParam<ListRuleCase> {};

TEST_P(ProgramRange863Rules863, TypedCell)
{
    const ListRuleCase &c = GetParam();
    SheetSite site{31};
    LoadSiteText(site, "append 863\nrows\n0|1234|10|0|0|1|10|0|0|2|0|0|0|0|192|168|0|1|Main office|1|255|254|east\n"
                       "2|1234|\\N\nend\n");
    OpenProgram(site, 863);
    const QString before = site.grdForm.textMatrix(c.row, c.col);
    const auto result = TypeIntoCell(site, 863, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QString expected = QString::fromUtf8(c.message);
    if (expected == QStringLiteral("duplicate 1"))
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2038) + app::GetLangText(2395) + QStringLiteral("1")});
    else if (expected == QStringLiteral("range 0 254"))
        EXPECT_EQ(site.messages(), QStringList{sheet::RangeMessage(0, 254)});
    else
        EXPECT_TRUE(site.messages().isEmpty()) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), c.accepted ? QString::fromUtf8(c.after) : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRange863Rules863, ::testing::ValuesIn(kRuleCases863),
                         [](const auto &info) { return std::string(info.param.name); });

// The setting row cannot be cleared; the other rows can.
TEST(ProgramRange863, TheSettingOf864CannotBeCleared)
{
    SheetSite site{38};
    LoadSiteText(site, "append 864\nrows\n10|1|2|3|10|1|2|250|255|255|255|0|10|1|2|254|1|3|5060|0\nend\n");
    OpenProgram(site, 864);
    TypeIntoCell(site, 864, 6, 1, QString());
    EXPECT_EQ(site.grdForm.textMatrix(6, 1), QStringLiteral("On"));
    TypeIntoCell(site, 864, 5, 1, QString());
    EXPECT_EQ(site.grdForm.textMatrix(5, 1), QString());
}

} // namespace
