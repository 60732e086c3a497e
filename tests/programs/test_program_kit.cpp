// The program declarations against the template's table declarations, the
// load-and-save property of the 300 range on a fully populated site, every
// program of the range on a new site file, and the rules that keep a blank or
// unreadable cell from storing a made-up value.
#include "rangetest.h"

#include "files/newfile.h"
#include "programs/declared.h"
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/context.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace dravin;
using namespace dravin::test;

namespace {

// Programs of 300-399 with 433, 3041, 3121 and 3141.
bool InRange300(int mmc)
{
    return (mmc >= 300 && mmc <= 399) || mmc == 433 || mmc == 3041 || mmc == 3121 || mmc == 3141;
}

TEST(ProgramDeclarations, MatchTheTemplateTables)
{
    auto tmpl = db::Database::open(builtDbDir() + QStringLiteral("/morvikplus.mdb"));
    ASSERT_FALSE(programs::DeclaredSheets().empty());
    for (const sheet::kit::ProgramSheet *s : programs::DeclaredSheets()) {
        SCOPED_TRACE(s->mmc);
        const auto def = tmpl->tableDef(s->tableName());
        ASSERT_TRUE(def) << "no template table " << s->tableName().toStdString();
        auto field = [&](const QString &name) -> const db::FieldDef * {
            for (const db::FieldDef &f : def->fields)
                if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &f;
            return nullptr;
        };
        EXPECT_TRUE(field(QStringLiteral("port_no")));
        if (s->shape == sheet::kit::Shape::PerPortByColumn) {
            EXPECT_TRUE(field(s->columnKey)) << s->columnKey.toStdString();
        }
        for (const sheet::kit::FieldDecl &f : s->fields) {
            const db::FieldDef *d = field(f.name);
            ASSERT_TRUE(d) << "no field " << f.name.toStdString();
            EXPECT_TRUE(f.codec->fits(d->type)) << f.name.toStdString();
        }
        EXPECT_EQ(programs::DeclaredSheet(s->mmc), s);
    }
}

TEST(ProgramRange300, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip.dbt"));
    ExpectSavedUnchanged(site, TreePrograms(site.layout(), InRange300));
}

TEST(ProgramRange300, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange300);
}

} // namespace

namespace {

// A blank or unreadable cell: what the save stores in the port's record.
struct MendCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    const char *stored;     // the record of port 1 before
    int col;
    const char *typed;
    const char *saved;      // the record after
};

const MendCase kMendCases[] = {
    {"ItemOffsetBlankStoresUnset", 17, 312, "1|1|1|1", 4, "", "1|1|1|0"},
    {"ItemOffsetUnknownKeeps", 17, 312, "1|1|1|1", 4, "Nothing", "1|1|1|1"},
    {"ItemUnknownKeeps", 38, 305, "1|1", 2, "Nothing", "1|1"},
    {"ItemBlankStoresUnset", 38, 305, "1|1", 2, "", "1|0"},
    {"OneHigherZeroKeeps", 38, 302, "1|5", 2, "0", "1|5"},
    {"OneHigherWordKeeps", 38, 301, "1|5|5|5|5|5|5", 3, "many", "1|5|5|5|5|5|5"},
    {"OneHigherTooLargeKeeps", 38, 301, "1|5|5|5|5|5|5", 2, "300", "1|5|5|5|5|5|5"},
    {"OneHigherBlankStoresNone", 38, 302, "1|5", 2, "", "1|-32768"},
    {"StationUnknownKeeps", 38, 316, "1|2|0", 2, "999", "1|2|0"},
    {"StationBlankStoresNone", 38, 316, "1|2|0", 2, "", "1|-32768|0"},
    {"DestinationUnknownIsNone", 38, 308, "1|2", 2, "999", "1|-32768"},
    {"UnsetLeftAloneStaysUnset", 38, 310, "1|255", 0, "", "1|255"},
};

class Mends : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends, SaveStoresNoMadeUpValue)
{
    const MendCase &c = GetParam();
    SheetSite site{c.kind};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N\n2|59|202|\\N"));
    AddRows(site.program(), QString::number(c.mmc), QString::fromUtf8(c.stored));
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = site.grdForm.findRow(QStringLiteral("1"), -1, 0);
    ASSERT_GT(row, 0);
    if (c.col > 0)
        site.grdForm.setTextMatrix(row, c.col, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QString::number(c.mmc));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QString::fromUtf8(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Cells, Mends, ::testing::ValuesIn(kMendCases),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// Program 303 keeps the entries its sheet had no row for.
TEST(Mends303, EntriesBeyondTheRowsAreKept)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N\n2|59|202|\\N"));
    AddRows(site.program(), QStringLiteral("303"),
            QStringLiteral("1|2|-32768|-32768|-32768\n2|1|-32768|-32768|-32768\n1|-32768|-32768|-32768|-32768"));
    programs::SheetSelection sel{303, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.grdForm.rows(), 1 + 2);
    site.grdForm.setTextMatrix(1, 2, QStringLiteral("202"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("303")),
              (QStringList{"1|2|2|-32768|-32768", "2|1|-32768|-32768|-32768", "1|-32768|-32768|-32768|-32768"}));
}

// Program 300 hides columns 21 and 22 always and 24 outside country 0.
TEST(Sheet300, HiddenColumns)
{
    for (int16_t country : {0, 3}) {
        SheetSite site{38};
        site.st->CountryCode = country;
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N"));
        programs::SheetSelection sel{300, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.colWidth(21), 0);
        EXPECT_EQ(site.grdForm.colWidth(22), 0);
        EXPECT_EQ(site.grdForm.colWidth(24) == 0, country != 0) << country;
        EXPECT_GT(site.grdForm.colWidth(23), 0);
    }
}

} // namespace

namespace {

// What typing does on the sheets of the range after the value is accepted.
class Rules300 : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("1|59|200|\\N\n2|59|202|\\N\n16|19|216|\\N"));
        edit.env = &site.env;
    }
    void open(int16_t mmc)
    {
        edit.mmc = mmc;
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
    }
    int rowOf(int port) const { return site.grdForm.findRow(QString::number(port), -1, 0); }
    sheet::CellTextResult type(int row, int col, const QString &text)
    {
        return sheet::ApplyCellText(edit, row, col, text);
    }

    SheetSite site{38};
    sheet::EditContext edit;
};

TEST_F(Rules300, PartnerEqualToTheOwnStationIsRefused)
{
    for (int16_t mmc : {306, 316}) {
        SCOPED_TRACE(mmc);
        open(mmc);
        site.dialogs->messages.clear();
        const int r = rowOf(1);
        EXPECT_EQ(type(r, 2, QStringLiteral("202")), sheet::CellTextResult::Accepted);
        EXPECT_EQ(type(r, 2, QStringLiteral("200")), sheet::CellTextResult::Refused);
        EXPECT_EQ(site.grdForm.textMatrix(r, 2), QStringLiteral("202"));
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2036)});
    }
}

TEST_F(Rules300, StationsOf303StandOnce)
{
    open(303);
    grid::SheetGrid &g = site.grdForm;
    ASSERT_EQ(g.rows(), 1 + 3);
    EXPECT_EQ(type(1, 0, QStringLiteral("200")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(type(1, 1, QStringLiteral("202")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(type(2, 0, QStringLiteral("202")), sheet::CellTextResult::Refused);   // a member above
    EXPECT_EQ(type(1, 2, QStringLiteral("202")), sheet::CellTextResult::Refused);   // twice in one entry
    EXPECT_EQ(type(1, 2, QStringLiteral("200")), sheet::CellTextResult::Refused);   // a first station
    EXPECT_EQ(type(2, 1, QStringLiteral("202")), sheet::CellTextResult::Refused);   // an entry without its station
    EXPECT_EQ(type(2, 0, QStringLiteral("216")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(type(2, 1, QStringLiteral("202")), sheet::CellTextResult::Accepted);  // member of another entry
}

TEST_F(Rules300, PairedPortTakesTheSameValue)
{
    AddRows(site.program(), QStringLiteral("217"), QStringLiteral("1|16"));
    for (int16_t mmc : {301, 310}) {
        SCOPED_TRACE(mmc);
        open(mmc);
        EXPECT_EQ(type(rowOf(1), 2, QStringLiteral("5")), sheet::CellTextResult::Accepted);
        EXPECT_EQ(site.grdForm.textMatrix(rowOf(16), 2), QStringLiteral("5"));
        EXPECT_EQ(site.grdForm.textMatrix(rowOf(2), 2), QStringLiteral("1"));
    }
}

} // namespace

namespace {

// Edit facts that the declarations give the cell editing rules.
TEST_F(Rules300, DeclaredEditFacts)
{
    open(306);
    const int r = rowOf(1);
    int key = '*';
    sheet::FilterKeyPressEdit(edit, 306, r, 2, key);
    EXPECT_EQ(key, '*');
    key = 'x';
    sheet::FilterKeyPressEdit(edit, 306, r, 2, key);
    EXPECT_EQ(key, 0);

    open(309);
    sheet::BeforeCellEdit(edit, rowOf(1), 2);
    EXPECT_TRUE(site.grdForm.comboList().startsWith(app::GetLangText(10000) + u'|'))
        << site.grdForm.comboList().toStdString();

    open(300);
    sheet::BeforeCellEdit(edit, rowOf(1), 25);
    EXPECT_EQ(site.grdForm.comboList(), QStringLiteral("Off|On"));
}

} // namespace
