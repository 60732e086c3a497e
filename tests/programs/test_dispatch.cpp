// The fill and save dispatchers: the routing of every program number to its
// range, the finishing of a filled sheet (second grids, empty-sheet message
// and toolbar, hints, sort), BuildSheet and RelayoutSheet around them, and
// sheets of ranges that are not written yet.
#include "programs/dispatch.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace dravin;
using namespace dravin::programs;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::SheetSite;

namespace {

TEST(Routing, EveryNamedProgramReachesItsRange)
{
    // Program number, then the range of its loader and of its saver.
    struct Case { int16_t mmc; int load; int save; };
    const Case cases[] = {
        {100, 100, 100},   {105, 100, 100},   {109, 100, 100},   {1021, 100, 100}, {1022, 100, 100},
        {1031, 100, 100},  {1081, 100, 900},  {1082, 100, 900},  {1083, 900, 900}, {1023, 900, 900},
        {110, 110, 110},   {199, 110, 110},   {1101, 110, 110},  {1151, 110, 110},
        {200, 200, 200},   {209, 200, 200},   {2021, 200, 200},  {210, 210, 210},  {299, 210, 210},
        {2101, 210, 210},  {300, 300, 300},   {309, 300, 300},   {314, 300, 300},  {433, 300, 300},
        {3041, 300, 300},  {310, 310, 310},   {313, 310, 310},   {315, 310, 310},  {399, 310, 310},
        {3121, 310, 310},  {3141, 310, 310},  {400, 400, 400},   {409, 400, 400},  {410, 410, 410},
        {419, 410, 410},   {420, 420, 420},   {429, 420, 420},   {4251, 420, 420}, {4261, 420, 420},
        {430, 430, 430},   {432, 430, 430},   {434, 430, 430},   {499, 430, 430},  {4331, 430, 430},
        {500, 500, 500},   {509, 500, 500},   {510, 510, 510},   {599, 510, 510},  {600, 600, 600},
        {609, 600, 600},   {6000, 600, 600},  {6011, 600, 600},  {6031, 600, 600}, {610, 610, 610},
        {699, 610, 610},   {700, 700, 700},   {709, 700, 700},   {7091, 700, 700}, {7092, 700, 700},
        {710, 710, 710},   {719, 710, 710},   {7131, 710, 710},  {7141, 710, 710}, {720, 720, 720},
        {724, 720, 720},   {729, 720, 720},   {7261, 720, 720},  {7262, 900, 900}, {730, 730, 730},
        {739, 730, 730},   {740, 740, 740},   {749, 740, 740},   {750, 750, 750},  {799, 750, 750},
        {7511, 750, 750},  {7531, 750, 750},  {800, 800, 800},   {809, 800, 800},  {8051, 800, 800},
        {8071, 800, 800},  {810, 810, 810},   {829, 810, 810},   {8201, 810, 810}, {8202, 810, 810},
        {830, 830, 830},   {836, 830, 830},   {839, 830, 830},   {8301, 830, 830}, {8311, 830, 830},
        {8321, 830, 830},  {8341, 830, 830},  {8351, 830, 830},  {8370, 830, 830}, {8375, 830, 830},
        {8376, 900, 900},  {8391, 830, 830},  {8361, 8361, 8361}, {8362, 8361, 8361}, {8363, 900, 900},
        {840, 840, 840},   {845, 840, 840},   {849, 840, 840},   {8411, 840, 840}, {8450, 840, 840},
        {8454, 840, 840},  {8471, 840, 840},  {8480, 840, 840},  {8455, 8455, 8455}, {850, 850, 850},
        {899, 850, 850},   {8511, 850, 850},  {0, 900, 900},     {99, 900, 900},   {900, 900, 900},
        {902, 900, 900},   {990, 900, 900},   {997, 900, 900},   {999, 900, 900},  {9901, 900, 900},
        {-1, 900, 900},    {32767, 900, 900},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromLatin1(RouteOf(c.mmc, false).loaderName), QStringLiteral("SetDataOfMmc_%1").arg(c.load))
            << c.mmc;
        EXPECT_EQ(QString::fromLatin1(RouteOf(c.mmc, true).saverName), QStringLiteral("SaveDataOfMmc_%1").arg(c.save))
            << c.mmc;
    }
    EXPECT_NE(RouteOf(7261, false).loader, nullptr);
    EXPECT_NE(RouteOf(7261, true).saver, nullptr);
}

TEST(Routing, SortLists)
{
    const int16_t byColumn1[] = {100, 104, 109, 112, 115, 125, 207, 212, 223, 314, 321, 400, 408, 419, 428,
                                 433, 437, 503, 506, 510, 606, 609, 612, 616, 701, 735, 749, 823, 840, 853,
                                 1021, 1031, 1151, 4251};
    const int16_t byColumn0[] = {108, 409, 432, 802, 1081};
    const int16_t neither[] = {105, 113, 116, 203, 303, 307, 311, 409, 417, 420, 431, 500, 601, 720, 724,
                               726, 7261, 902, 990, 997, 999, 1082, 8351};
    for (int16_t m : byColumn1)
        EXPECT_EQ(SortColumnOf(m), 1) << m;
    for (int16_t m : byColumn0)
        EXPECT_EQ(SortColumnOf(m), 0) << m;
    for (int16_t m : neither)
        EXPECT_NE(SortColumnOf(m), 1) << m;
}

// Sheets of ranges whose procedures are not written: the fill runs its
// common steps on whatever the grid holds.
class Fill : public ::testing::Test {
protected:
    void shape(int rows, int cols = 3, int fixedRows = 1, int fixedCols = 1)
    {
        grid::SheetGrid &g = site.grdForm;
        g.setRows(rows);
        g.setCols(cols);
        g.setFixedRows(fixedRows);
        g.setFixedCols(fixedCols);
    }
    void fill(int16_t mmc, int16_t group = 0)
    {
        sel = {mmc, 0, group};
        SetDataForEachMMC(site.env, sel);
    }
    int messages() { return site.dialogs->messages.size(); }

    SheetSite site;
    SheetSelection sel;
};

TEST_F(Fill, EmptySheetTellsAndDisablesSaveAndPrint)
{
    shape(1);
    fill(113);
    ASSERT_EQ(messages(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, app::GetLangText(2247));
    EXPECT_EQ(site.dialogs->messages[0].title, app::GetLangText(2250));
    EXPECT_FALSE(site.env.isButtonEnabled(sheet::ButtonSave));
    EXPECT_FALSE(site.env.isButtonEnabled(sheet::ButtonPrint));

    shape(3);   // a later fill with rows enables them again
    fill(113);
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(site.env.isButtonEnabled(sheet::ButtonSave));
    EXPECT_TRUE(site.env.isButtonEnabled(sheet::ButtonPrint));
    EXPECT_EQ(site.grdForm.row(), 0);
    EXPECT_EQ(site.grdForm.col(), 0);
}

TEST_F(Fill, ProgramsWithTheirOwnEmptyTest)
{
    // 601: empty when it has no data columns, whatever its rows.
    shape(4, 2, 1, 2);
    fill(601);
    EXPECT_EQ(messages(), 1);
    shape(1, 3, 1, 2);
    fill(8361);
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(site.env.isButtonEnabled(sheet::ButtonSave));

    // 705: no message, the toolbar as it was (its entries exist).
    site.env.buttonEnabled.clear();
    shape(1);
    dravin::test::AddRows(site.program(), QStringLiteral("705"), QStringLiteral("1|50|-32768|\\N|\\N"));
    fill(705);
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(site.env.buttonEnabled.empty());

    // 849: Save on, Print off, whatever its rows.
    fill(849);
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(site.env.isButtonEnabled(sheet::ButtonSave));
    EXPECT_FALSE(site.env.isButtonEnabled(sheet::ButtonPrint));
}

TEST_F(Fill, Program117WithoutStationsShowsItsHint)
{
    shape(4);   // rows, but the group selector is empty
    fill(117);
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(site.env.lblInfoVisible);
    EXPECT_TRUE(site.env.lblInfoText.contains(QStringLiteral("MMC611")));
    site.env.lblInfoVisible = false;
    site.env.cboGroup.addItem(QStringLiteral("201"));
    shape(4);
    fill(118);
    EXPECT_EQ(messages(), 1);
    EXPECT_FALSE(site.env.lblInfoVisible);
    site.env.cboGroup.clear();
    fill(118);
    EXPECT_TRUE(site.env.lblInfoText.contains(QStringLiteral("MMC612")));
}

TEST_F(Fill, Program8351HintByTheGroupOnScreen)
{
    shape(1);
    site.env.lblIndex2 = QStringLiteral("2");
    fill(8351);
    EXPECT_EQ(messages(), 0);
    EXPECT_EQ(site.env.lblInfoText, QStringLiteral(" in [Multiframe Counter] field, X 10ms  "));
    site.env.lblIndex2 = QStringLiteral("x");
    fill(8351);
    EXPECT_EQ(site.env.lblInfoText, QStringLiteral(" in [Multiframe Counter] field, G723.1: X 30ms, others: X 20ms  "));
    EXPECT_TRUE(site.env.lblInfoVisible);
}

TEST_F(Fill, GridsOf807AndTheSecondGridOf999)
{
    shape(3);
    site.env.cboGroup.addItem(QStringLiteral(" ALL "));
    site.env.cboGroup.addItem(QStringLiteral("FX"));
    fill(807, 0);
    EXPECT_TRUE(site.grdForm.visible());
    EXPECT_FALSE(site.grdToll.visible());
    fill(8071, 1);
    EXPECT_FALSE(site.grdForm.visible());
    EXPECT_TRUE(site.grdToll.visible());
    fill(113);
    EXPECT_TRUE(site.grdForm.visible());

    site.grdToll.setRows(33);
    site.grdToll.setCols(3);
    site.st->SlotCardId[0] = 23;   // the first slot's card carries five ports
    fill(999);
    EXPECT_EQ(site.grdToll.textMatrix(1, 1), QStringLiteral("XUQ 1"));
    EXPECT_EQ(site.grdToll.textMatrix(5, 1), QStringLiteral("H-XUQ 2"));
    EXPECT_EQ(site.grdToll.rowHeight(4), 0);
    site.st->SystemKind = 1;
    site.grdToll.setTextMatrix(1, 1, QString());
    fill(999);
    EXPECT_EQ(site.grdToll.textMatrix(1, 1), QStringLiteral("1"));   // the circuit, no card label
}

TEST_F(Fill, SortsDataRowsOfTheListedPrograms)
{
    auto load = [this](const QStringList &col0, const QStringList &col1) {
        shape(1 + col0.size());
        site.grdForm.setTextMatrix(0, 0, QStringLiteral("head"));
        for (int i = 0; i < col0.size(); ++i) {
            site.grdForm.setTextMatrix(1 + i, 0, col0[i]);
            site.grdForm.setTextMatrix(1 + i, 1, col1[i]);
        }
    };
    // 802 fills its rows from the program list: 3 (offered by default), 10, 2.
    shape(1);
    site.grdForm.setTextMatrix(0, 0, QStringLiteral("head"));
    site.st->MmcList.clear();
    for (const auto &[n, flag] : {std::pair{3, 1}, std::pair{10, 0}, std::pair{2, 0}}) {
        app::MmcListEntry e;
        e.mmc_no = static_cast<int16_t>(n);
        e.flag16 = static_cast<uint8_t>(flag);
        site.st->MmcList.push_back(e);
    }
    fill(802);
    EXPECT_EQ(SheetSite::column(site.grdForm, 0), (QStringList{"2", "3", "10"}));   // numbers by value
    EXPECT_EQ(SheetSite::column(site.grdForm, 1),                                   // whole rows move
              (QStringList{"Supervisor Only", "Admin Allowed", "Supervisor Only"}));
    EXPECT_EQ(site.grdForm.textMatrix(0, 0), QStringLiteral("head"));
    load({"3", "10", "2"}, {"1000", "B", "201"});
    fill(823);
    EXPECT_EQ(SheetSite::column(site.grdForm, 1), (QStringList{"201", "1000", "B"}));
    EXPECT_EQ(SheetSite::column(site.grdForm, 0), (QStringList{"2", "3", "10"}));
    load({"3", "10", "2"}, {"c", "a", "b"});
    fill(113);
    EXPECT_EQ(SheetSite::column(site.grdForm, 0), (QStringList{"3", "10", "2"}));
}

// BuildSheet and RelayoutSheet with layout rows of their own.
class Build : public ::testing::Test {
protected:
    void SetUp() override { site.clearLayout({QStringLiteral("sheet_draw"), QStringLiteral("mmc_text")}); }
    void draw(int16_t mmc, const QString &head)
    {
        QStringList s;
        while (s.size() < 26)
            s << QStringLiteral("\\N");
        AddRows(site.layout(), QStringLiteral("sheet_draw"),
                QStringLiteral("%1|%2|%3|%4").arg(mmc).arg(head, s.join(u'|'), Applies()));
    }
    SheetSite site{38, 300};
};

TEST_F(Build, AnUnwrittenRangeShowsItsLaidOutSheet)
{
    draw(105, QStringLiteral("11|1|1|4|\\N|900|300|0|\\N"));
    AddRows(site.layout(), QStringLiteral("mmc_text"), QStringLiteral("105|1|Station|\\N|%1").arg(Applies()));
    SheetSelection sel{105, 0, 0};
    BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.cols(), 4);
    EXPECT_EQ(site.grdForm.rows(), 1);
    EXPECT_EQ(site.grdForm.textMatrix(0, 1), QStringLiteral("Station"));
    ASSERT_EQ(site.dialogs->messages.size(), 1);   // the empty-sheet message
    EXPECT_EQ(site.dialogs->messages[0].text, app::GetLangText(2247));
    EXPECT_TRUE(SaveDataForEachMMC(site.env, sel));
}

TEST_F(Build, Program845BecomesItsSubSheet)
{
    draw(8453, QStringLiteral("01|0|1|2|\\N|900|300|0|\\N"));
    SheetSelection sel{845, 0, 2};
    BuildSheet(site.env, sel);
    EXPECT_EQ(sel.mmc_no, 8453);
    EXPECT_EQ(site.env.txtTemp, QStringLiteral("8453"));
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"WLAN", "YOZ 1", "YOZ 2", "YOZ 3", "SIP"}));

    SheetSelection other{845, 0, 5};   // no sub-sheet: stays 845, which has no layout
    site.env.txtTemp.clear();
    BuildSheet(site.env, other);
    EXPECT_EQ(other.mmc_no, 845);
    EXPECT_EQ(site.env.txtTemp, QStringLiteral("845"));
    EXPECT_EQ(site.dialogs->messages.last().text, app::GetLangText(2340));

    // The save takes the sub-sheet too.
    SheetSelection save{845, 0, 4};
    EXPECT_TRUE(SaveDataForEachMMC(site.env, save));
    EXPECT_EQ(save.mmc_no, 8454);
}

TEST_F(Build, Program803IsFilledByItsSlotChoiceNotByTheBuild)
{
    draw(803, QStringLiteral("11|1|1|3|\\N|900|300|0|\\N"));
    int clicks = 0;
    QObject::connect(&site.env.cboGroup, &sheet::SelectorModel::Click, [&clicks] { ++clicks; });
    SheetSelection sel{803, 0, 0};
    BuildSheet(site.env, sel);
    EXPECT_EQ(clicks, 1);                            // the set-up chose entry 0
    EXPECT_TRUE(site.dialogs->messages.isEmpty());   // no fill, so no empty-sheet message
    RelayoutSheet(site.env, sel);
    EXPECT_EQ(site.dialogs->messages.size(), 1);
}

TEST_F(Build, ReadOnlyLayoutAndTextFilesAreLeftWithoutATransaction)
{
    draw(105, QStringLiteral("11|1|1|4|\\N|900|300|0|\\N"));
    AddRows(site.layout(), QStringLiteral("mmc_text"), QStringLiteral("105|1|Station|\\N|%1").arg(Applies()));
    // The tool opens the layout and text files read-only.
    app::State &st = *site.st;
    const QString layoutPath = st.SheetInfoDb->path(), textsPath = st.LangDb->path();
    st.LangRecordset.reset();
    st.SheetInfoDb = db::Database::open(layoutPath, db::Database::OpenMode::ReadOnly);
    st.LangDb = db::Database::open(textsPath, db::Database::OpenMode::ReadOnly);
    st.LangRecordset = st.LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));

    SheetSelection sel{105, 0, 0};
    BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(0, 1), QStringLiteral("Station"));
    EXPECT_TRUE(sqlite3_get_autocommit(st.SheetInfoDb->handle()));
    EXPECT_TRUE(sqlite3_get_autocommit(st.LangDb->handle()));
    RelayoutSheet(site.env, sel);
    EXPECT_TRUE(sqlite3_get_autocommit(st.SheetInfoDb->handle()));
    EXPECT_TRUE(sqlite3_get_autocommit(st.LangDb->handle()));
    // Another connection can write to the layout file again.
    auto writer = db::Database::open(layoutPath);
    EXPECT_NO_THROW(writer->execute(QStringLiteral("DELETE FROM mmc_text WHERE mmc_no = 105")));
}

// A build reads each file (program, layout, texts) in one read transaction
// and its schema once, and leaves no transaction open.  A set-up that
// writes to the program file (701 writes its default rows into an empty
// table) commits that write on its own, the read pausing around it.
TEST(BuildReads, EachFileIsReadInOneTransactionWithItsSchemaReadOnce)
{
    struct Case {
        int16_t mmc;
        int programReads;   // read transactions on the program file
    };
    for (const Case c : {Case{8311, 1}, Case{724, 1}, Case{409, 1}, Case{701, 2}}) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|19|200|\\N\n1|19|201|\\N\n"));
        app::State &st = *site.st;
        db::Database *files[] = {st.ProgramDb.get(), st.SheetInfoDb.get(), st.LangDb.get()};
        std::vector<std::unique_ptr<test::StatementTrace>> traces;
        for (db::Database *file : files)
            traces.push_back(std::make_unique<test::StatementTrace>(*file));
        SheetSelection sel{c.mmc, 0, 0};
        BuildSheet(site.env, sel);
        EXPECT_TRUE(site.grdForm.visible());
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            const int reads = traces[f]->count(QStringLiteral("BEGIN"));
            EXPECT_LE(reads, f == 0 ? c.programReads : 1);
            EXPECT_LE(traces[f]->count(QStringLiteral("PRAGMA schema_version")), std::max(reads, 1));
            EXPECT_TRUE(sqlite3_get_autocommit(files[f]->handle()));
        }
    }
    // The default rows of 701 are there for every reader.
    SheetSite site{38};
    SheetSelection sel{701, 0, 0};
    BuildSheet(site.env, sel);
    auto reader = db::Database::open(site.program().path(), db::Database::OpenMode::ReadOnly);
    EXPECT_GT(reader->scalar(QStringLiteral("SELECT count(*) FROM [701]")).toInt(), 0);
}

TEST_F(Build, SaveWithoutAProgramDatabaseFails)
{
    site.st->ProgramDb.reset();
    SheetSelection sel{724, 0, 0};
    EXPECT_FALSE(SaveDataForEachMMC(site.env, sel));
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].icon, dialogs::Icon::Critical);
    // The fill of the same sheet shows it empty and does not crash.
    SetDataForEachMMC(site.env, sel);
}

} // namespace
