// Edits a sheet accepts are kept: each case types into a sheet as the user
// would, saves, opens the sheet again and finds what was typed; or the edit
// is refused at once with its message and nothing is stored.
#include "rangetest.h"

#include "sheet/edit/checks.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace dravin;
using namespace dravin::test;

namespace {

// A cell: the row whose column `keyCol` shows `rowKey` (or row `row` when
// `rowKey` is null), column `col`, and a text (typed, or expected).
struct Cell {
    const char *rowKey;
    int keyCol;
    int row;
    int col;
    const char *text;
};

struct KeptCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int16_t tenant;
    const char *group;            // the group selector's entry; null: as the sheet opens
    const char *site;             // "append" blocks of the site's rows
    std::vector<Cell> typed;
    const char *refusal;          // null: every edit stands; else the message of the last
                                  // edit ("range lo hi", or a text id)
    std::vector<Cell> reopened;   // cells after save and reopen
    const char *table = nullptr;  // optional: rows a table holds after the save
    QStringList rows = {};
};

// Opens the sheet of `c` on the site, with its group chosen.
programs::SheetSelection OpenCase(SheetSite &site, const KeptCase &c)
{
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    if (c.group) {
        const int g = static_cast<int>(site.env.cboGroup.entries().indexOf(QString::fromUtf8(c.group)));
        EXPECT_GE(g, 0) << "no group " << c.group;
        if (g > 0) {
            site.env.cboGroup.setListIndex(g);
            sel.group = static_cast<int16_t>(g);
            programs::SetDataForEachMMC(site.env, sel);
        }
    }
    return sel;
}

int RowOf(SheetSite &site, const Cell &cell)
{
    return cell.rowKey ? site.grdForm.findRow(QString::fromUtf8(cell.rowKey), -1, cell.keyCol) : cell.row;
}

QString Expected(const char *refusal)
{
    const QString m = QString::fromUtf8(refusal);
    if (m.startsWith(QLatin1String("range ")))
        return sheet::RangeMessage(m.split(u' ')[1].toInt(), m.split(u' ')[2].toInt());
    return app::GetLangText(static_cast<int16_t>(m.toInt()));
}

void RunKeptCase(const KeptCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{c.kind};
    LoadSiteText(site, c.site);

    programs::SheetSelection sel = OpenCase(site, c);
    for (size_t i = 0; i < c.typed.size(); ++i) {
        const Cell &t = c.typed[i];
        const int row = RowOf(site, t);
        ASSERT_GT(row, 0) << "typed cell " << i;
        const QString before = site.grdForm.textMatrix(row, t.col);
        const auto result = TypeIntoCell(site, c.mmc, row, t.col, QString::fromUtf8(t.text));
        const bool last = i + 1 == c.typed.size();
        if (last && c.refusal) {
            EXPECT_EQ(result, sheet::CellTextResult::Refused) << "typed cell " << i;
            EXPECT_EQ(site.messages(), QStringList{Expected(c.refusal)});
            EXPECT_EQ(site.grdForm.textMatrix(row, t.col), before);
        } else {
            EXPECT_EQ(result, sheet::CellTextResult::Accepted) << "typed cell " << i << ": "
                                                               << site.messages().join(u'\n').toStdString();
        }
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    if (c.table) {
        const QStringList rows = site.rowsOf(site.program(), QString::fromUtf8(c.table));
        for (const QString &row : c.rows)
            EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\nnot in\n" << rows.join(u'\n').toStdString();
    }

    site.dialogs->messages.clear();
    OpenCase(site, c);
    for (const Cell &e : c.reopened) {
        const int row = RowOf(site, e);
        ASSERT_GT(row, 0) << (e.rowKey ? e.rowKey : "") << " row " << e.row;
        EXPECT_EQ(site.grdForm.textMatrix(row, e.col), QString::fromUtf8(e.text))
            << "row " << row << " col " << e.col;
    }
}

// --- Group flag sheets on system kinds whose flag bytes the fixed table
// does not count: the sheet's own port range gives them.

const char kGroups[] =
    "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n9|19|209|\\N\n140|59|340|\\N\n32|102|500|\\N\n33|102|501|\\N\nend\n";

TEST(EditsKept, GroupFlagsOnKindsWithoutAFixedCount)
{
    const KeptCase cases[] = {
        {"304 on kind 38: both flags of a port", 38, 304, 0, "500", kGroups,
         {{"201", 1, 0, 2, "Off"}, {"340", 1, 0, 3, "Off"}}, nullptr,
         {{"200", 1, 0, 2, "On"}, {"201", 1, 0, 2, "Off"}, {"201", 1, 0, 3, "On"}, {"340", 1, 0, 2, "On"},
          {"340", 1, 0, 3, "Off"}}},
        {"314 on kind 38", 38, 314, 0, "340", kGroups, {{"209", 1, 0, 2, "Off"}}, nullptr,
         {{"200", 1, 0, 2, "On"}, {"209", 1, 0, 2, "Off"}}},
        {"433 on kind 38", 38, 433, 0, "500", kGroups, {{"340", 1, 0, 2, "Off"}}, nullptr,
         {{"340", 1, 0, 2, "Off"}, {"201", 1, 0, 2, "On"}}},
        {"314 on kind 30: the save writes what the loader reads", 30, 314, 0, "340", kGroups,
         {{"201", 1, 0, 2, "Off"}}, nullptr, {{"201", 1, 0, 2, "Off"}, {"200", 1, 0, 2, "On"}}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

// A port beyond the bytes of a group record (kind 1: 304 keeps ports 0-199,
// 314 ports 0-263) has no flag in the group: it shows Off, even in a group
// without a record, and a set flag is refused, as no save would keep it.
TEST(EditsKept, GroupFlagsOfPortsBeyondTheRecord)
{
    const char site[] = "append 724\nrows\n0|59|200|\\N\n296|59|496|\\N\n32|102|500|\\N\n140|19|340|\\N\nend\n";
    const KeptCase cases[] = {
        {"304: the first flag", 1, 304, 0, "500", site, {{"496", 1, 0, 2, "On"}}, "32001",
         {{"496", 1, 0, 2, "Off"}, {"496", 1, 0, 3, "Off"}, {"200", 1, 0, 2, "On"}}},
        {"304: the second flag", 1, 304, 0, "500", site, {{"200", 1, 0, 3, "Off"}, {"496", 1, 0, 3, "On"}}, "32001",
         {{"496", 1, 0, 2, "Off"}, {"496", 1, 0, 3, "Off"}, {"200", 1, 0, 3, "Off"}}},
        {"314", 1, 314, 0, "340", site, {{"496", 1, 0, 2, "On"}}, "32001", {{"496", 1, 0, 2, "Off"}}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

} // namespace

namespace {

// --- Speed-dial blocks (606) and the lists they size (105, 705).

const char kPorts606[] =
    "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n90|59||\nend\n";

TEST(EditsKept, SpeedDialBlocks)
{
    const KeptCase cases[] = {
        {"606: a port without a record keeps its edit", 38, 606, 0, nullptr, kPorts606,
         {{"200", 1, 0, 3, "3"}}, nullptr, {{"200", 1, 0, 3, "3"}, {"201", 1, 0, 3, "1"}}, "606", {"0|3"}},
        {"606: an unset count of an unlisted port holds no blocks", 38, 606, 0, nullptr,
         "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n90|59||\nend\nappend 606\nrows\n90|255\nend\n",
         {{"200", 1, 0, 3, "2"}}, nullptr, {{"200", 1, 0, 3, "2"}}, "606", {"90|255", "0|2"}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

// The system's blocks typed into the selector of a new file: 606 keeps them
// beside the count 705 receives.
TEST(EditsKept, SpeedDialSystemBlocksKeptBeside705)
{
    SheetSite site{38};
    programs::SheetSelection sel{606, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.env.cboGroup.text(), QStringLiteral("20"));
    site.env.cboGroup.setText(QStringLiteral("30"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.text(), QStringLiteral("30"));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("606")), QStringList{"9999|30"});
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT spd_count FROM [705]")).toInt(), 300);
}

// A count of blocks beyond what the exchange allows a station: the list is
// cut to 50 entries with a message, and it saves.
TEST(EditsKept, SpeedDialListBoundedByTheSystem)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N"));
    AddRows(site.program(), QStringLiteral("606"), QStringLiteral("0|3741"));
    programs::SheetSelection sel{105, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(32025)});
    EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), 50);
    site.grdForm.setTextMatrix(50, 1, QStringLiteral("Last"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(50, 1), QStringLiteral("Last"));
}

} // namespace

namespace {

// "a|b|c" of `values`, then `none` repeated up to `count` values.
std::string Fields(std::initializer_list<const char *> values, int count, const char *none = "-32768")
{
    std::string out;
    int n = 0;
    for (const char *v : values) {
        out += (n++ ? "|" : "");
        out += v;
    }
    for (; n < count; ++n)
        out += std::string(n ? "|" : "") + none;
    return out;
}

// --- Member lists: a member whose port has no station number in the
// sheet's tenant shows blank; an edit of another member keeps it.

TEST(EditsKept, MemberListsKeepMembersTheTenantDoesNotNumber)
{
    // Port 2 has a station number in tenant 2 only.
    const std::string ports = "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\n2|59||302\n"
                              "148|102|500|\\N\n158|103|700|\\N\nend\n";
    const std::string s601 = ports + "append 601\nrows\n" +
                             Fields({"0", "0", "2", "1", "0", "35", "-32768", "0", "2", "1"}, 55) +
                             "|Desk|0|0|0|0|0|0|0|0\nend\n";
    const std::string s603 = ports + "append 603\nrows\n" + Fields({"0", "0", "0", "2", "1"}, 101) + "|0|0\nend\n";
    const std::string s604 = ports + "append 604\nrows\n" + Fields({"0", "0", "0", "2", "1"}, 101) + "\nend\n";
    const std::string s605 = ports + "append 605\nrows\n" + Fields({"0", "5", "0", "2", "1"}, 10) + "\nend\n";
    const KeptCase cases[] = {
        {"601", 38, 601, 0, nullptr, s601.c_str(), {{nullptr, 0, 34, 1, ""}}, nullptr,
         {{nullptr, 0, 32, 1, "200"}, {nullptr, 0, 33, 1, ""}, {nullptr, 0, 34, 1, ""}}, "601",
         {QString::fromStdString(Fields({"0", "0", "2", "1", "0", "35", "-32768", "0", "2"}, 55) +
                                 "|Desk|0|0|0|0|0|0|0|0")}},
        {"603", 38, 603, 0, nullptr, s603.c_str(), {{nullptr, 0, 5, 1, ""}}, nullptr,
         {{nullptr, 0, 3, 1, "200"}, {nullptr, 0, 4, 1, ""}, {nullptr, 0, 5, 1, ""}}, "603",
         {QString::fromStdString(Fields({"0", "0", "0", "2"}, 101) + "|0|0")}},
        {"604", 38, 604, 0, nullptr, s604.c_str(), {{nullptr, 0, 4, 1, ""}}, nullptr,
         {{nullptr, 0, 2, 1, "200"}, {nullptr, 0, 3, 1, ""}, {nullptr, 0, 4, 1, ""}}, "604",
         {QString::fromStdString(Fields({"0", "0", "0", "2"}, 101))}},
        {"605", 38, 605, 0, nullptr, s605.c_str(), {{nullptr, 0, 4, 1, ""}}, nullptr,
         {{nullptr, 0, 2, 1, "200"}, {nullptr, 0, 3, 1, ""}, {nullptr, 0, 4, 1, ""}}, "605",
         {QString::fromStdString(Fields({"0", "5", "0", "2"}, 10))}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

} // namespace

namespace {

// --- Blank cells store the value the program gives a blank, not unset.

TEST(EditsKept, BlankCellsStoreTheirProgramsValue)
{
    const std::string ports = "append 724\nrows\n0|59|200|\\N\n148|102|500|\\N\nend\n";
    const std::string s601 = ports + "append 601\nrows\n" +
                             Fields({"0", "0", "2", "1", "7", "9", "-32768"}, 55) + "|Desk|0|0|0|0|0|0|0|0\nend\n";
    const std::string s607 = s601 + "append 607\nrows\n0|0|5|6|7|255|-32768|0|1|2|3|0|0|-32768|0|255|255|0|255|255|255|255|-32768|-32768\nend\n";
    const KeptCase cases[] = {
        {"500: an emptied value stores 0 and its row stays", 38, 500, 0, nullptr,
         "append 500\nrows\n0|3|4|5\nend\n", {{nullptr, 0, 2, 1, ""}}, nullptr,
         {{nullptr, 0, 2, 1, "0"}, {nullptr, 0, 3, 1, "5"}}, "500", {"0|3|0|5|\\N|\\N|\\N|\\N|\\N"}},
        {"601: rows 5 and 6 emptied store 0 and 35", 38, 601, 0, nullptr, s601.c_str(),
         {{nullptr, 0, 5, 1, ""}, {nullptr, 0, 6, 1, ""}}, nullptr, {{nullptr, 0, 5, 1, "0"}, {nullptr, 0, 6, 1, "35"}},
         "601", {QString::fromStdString(Fields({"0", "0", "2", "1", "0", "35", "-32768"}, 55) + "|Desk|0|0|0|0|0|0|0|0")}},
        {"6011: rows 5 and 6 emptied store 0 and 35", 17, 6011, 0, nullptr,
         "append 724\nrows\n0|59|200|\\N\n32|102|500|\\N\nend\nappend 6011\nrows\n"
         "0|0|2|1|7|9|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|Desk\nend\n",
         {{nullptr, 0, 5, 1, ""}, {nullptr, 0, 6, 1, ""}}, nullptr, {{nullptr, 0, 5, 1, "0"}, {nullptr, 0, 6, 1, "35"}},
         "6011", {"0|0|2|1|0|35|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|Desk"}},
        {"6000: the two numbers emptied store 0 and 35", 19, 6000, 0, nullptr,
         "append 724\nrows\n39|102|500|\\N\nend\nappend 6000\nrows\n0|0|0|0|7|9\nend\n",
         {{nullptr, 0, 2, 1, ""}, {nullptr, 0, 3, 1, ""}}, nullptr, {{nullptr, 0, 2, 1, "0"}, {nullptr, 0, 3, 1, "35"}},
         "6000", {QString::fromStdString(Fields({"0", "0", "0", "0", "0", "35"}, 59, "\\N"))}},
        {"607: emptied columns 2, 3, 4 and 8-10 store 61, 62, 99 and 10", 38, 607, 0, nullptr, s607.c_str(),
         {{"0", 0, 0, 2, ""}, {"0", 0, 0, 3, ""}, {"0", 0, 0, 4, ""}, {"0", 0, 0, 8, ""}, {"0", 0, 0, 9, ""},
          {"0", 0, 0, 10, ""}},
         nullptr, {{"0", 0, 0, 2, "62"}, {"0", 0, 0, 3, "63"}, {"0", 0, 0, 4, "99"}, {"0", 0, 0, 8, "10"}},
         "607", {"0|0|61|62|99|255|-32768|0|10|10|10|0|0|-32768|0|255|255|0|255|255|255|255|-32768|-32768"}},
        // 421: an emptied value stores 0 (shown "1").
        {"421: an emptied value stores 0", 38, 421, 0, nullptr,
         "append 724\nrows\n0|19|200|\\N\nend\nappend 421\nrows\n0|4|4|4|4|4|4\nend\n", {{"0", 0, 0, 2, ""}},
         nullptr, {{"0", 0, 0, 2, "1"}}, "421", {"0|0|4|4|4|4|4"}},
        // 504, 508, 511: an emptied number stores what an unset one shows.
        {"504: an emptied number stores 33", 38, 504, 0, nullptr, "append 504\nrows\n7|3\nend\n",
         {{nullptr, 0, 1, 0, ""}}, nullptr, {{nullptr, 0, 1, 0, "33"}}, "504", {"33|3"}},
        {"508: emptied numbers store 100 and 100", 38, 508, 0, nullptr, "append 508\nrows\n0|7|9\nend\n",
         {{nullptr, 0, 1, 0, ""}, {nullptr, 0, 1, 1, ""}}, nullptr, {{nullptr, 0, 1, 0, "100"}, {nullptr, 0, 1, 1, "100"}},
         "508", {"0|100|100"}},
        {"511: emptied numbers store 10 and 10", 38, 511, 0, nullptr, "append 511\nrows\n3|7|8\nend\n",
         {{nullptr, 0, 2, 1, ""}, {nullptr, 0, 2, 2, ""}}, nullptr,
         {{nullptr, 0, 2, 1, "10"}, {nullptr, 0, 2, 2, "10"}}, "511", {"3|10|10"}},
        // 501: an emptied timer stores 1; 510: an emptied period 0.
        {"501: an emptied timer stores 1", 38, 501, 0, nullptr, "append 501\nrows\n0|41|7\nend\n",
         {{"41", 0, 0, 2, ""}}, nullptr, {{"41", 0, 0, 2, "1"}}, "501", {"0|41|1|\\N"}},
        {"510: an emptied period stores 0", 38, 510, 0, nullptr, "append 510\nrows\n2|7|7|7|7\nend\n",
         {{"2", 0, 0, 2, ""}}, nullptr, {{"2", 0, 0, 2, "0"}}, "510", {"2|0|7|7|7"}},
        // 502, 503: an emptied value stores the column's default.
        {"503: an emptied option stores its default", 38, 503, 0, nullptr,
         "append 724\nrows\n0|19|200|\\N\nend\nappend 503\nrows\n0|5|5|5|5|5|5|5|5|5|5|5|5|5\nend\n",
         {{"0", 0, 0, 3, ""}}, nullptr, {{"0", 0, 0, 3, "1"}}, "503", {"0|5|1|5|5|5|5|5|5|5|5|5|5|5"}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

// Cells whose rules keep a value when it is cleared (item choices, a
// tone's periods) are emptied by a cut, outside the rules: the save stores
// the blank value the program gives them.
TEST(EditsKept, CutCellsStoreTheirProgramsBlankValue)
{
    struct Case {
        const char *name;
        int16_t mmc;
        const char *site;
        std::vector<std::pair<int, int>> cut;
        const char *table;
        const char *row;
    };
    const Case cases[] = {
        {"422: a choice stores code 0", 422,
         "append 724\nrows\n0|19|200|\\N\nend\nappend 422\nrows\n0|1|1|1|1|1|1|1|1\nend\n", {{1, 2}}, "422",
         "0|0|1|1|1|1|1|1|1"},
        {"504: the setting stores code 0", 504, "append 504\nrows\n7|1\nend\n", {{1, 1}}, "504", "7|0"},
        {"511: the choice stores code 0", 511, "append 511\nrows\n1|7|8\nend\n", {{2, 0}}, "511", "0|7|8"},
        {"506: the kind stores code 0, a period the tone's pattern", 506, "append 506\nrows\n2|1|5|5|5|5\nend\n",
         {{1, 2}, {1, 3}}, "506", "2|0|10|5|5|5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        LoadSiteText(site, c.site);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        for (const auto &[row, col] : c.cut)
            site.grdForm.setTextMatrix(row, col, QString());
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_TRUE(site.rowsOf(site.program(), QString::fromUtf8(c.table)).contains(QString::fromUtf8(c.row)))
            << site.rowsOf(site.program(), QString::fromUtf8(c.table)).join(u'\n').toStdString();
    }
}

} // namespace

namespace {

// --- 315: the form opens empty; typed and emptied again, it clears the
// stored pair; saved without an edit, it keeps it.
TEST(EditsKept, PairFormEmptiedClearsThePair)
{
    struct Case {
        const char *name;
        std::vector<const char *> typed;   // into the first station's cell, in turn
        QStringList stored;
    };
    const Case cases[] = {
        {"saved without an edit", {}, {"0|1"}},
        {"typed and emptied", {"200", ""}, {}},
        {"half filled", {"201"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N"));
        AddRows(site.program(), QStringLiteral("315"), QStringLiteral("0|1"));
        site.lineType(315, {59});   // the stations the first cell offers
        programs::SheetSelection sel{315, 0, 0};
        programs::BuildSheet(site.env, sel);
        for (const char *t : c.typed)
            EXPECT_EQ(TypeIntoCell(site, 315, 1, 1, QString::fromUtf8(t)), sheet::CellTextResult::Accepted)
                << site.messages().join(u'\n').toStdString();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("315")), c.stored);
    }
}

} // namespace

namespace {

// --- The 700 lists' numbers: what the rules let through above 254 is
// stored, not dropped.

TEST(EditsKept, ListNumbersAbove254)
{
    const char k714[] = "append 714\nrows\n0|0|1|11|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|3|\\N|10|255|255|255\nend\n";
    const KeptCase cases[] = {
        {"707: a level of 300", 38, 707, 0, nullptr, "append 707\nrows\n0|0|1234|4\nend\n", {{nullptr, 0, 1, 2, "300"}},
         nullptr, {{nullptr, 0, 1, 2, "300"}}, "707", {"0|0|1234|299"}},
        {"714: parameters of 300", 38, 714, 0, nullptr, k714,
         {{nullptr, 0, 1, 19, "300"}, {nullptr, 0, 1, 20, "300"}, {nullptr, 0, 1, 21, "300"}}, nullptr,
         {{nullptr, 0, 1, 19, "300"}, {nullptr, 0, 1, 20, "300"}, {nullptr, 0, 1, 21, "300"}}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

// The one number the store cannot hold, the unset mark, is refused when it
// is typed; put into the cell otherwise, it fails the save with its message
// and leaves the table as it was.
TEST(EditsKept, ListNumberOfTheUnsetMarkFailsTheSave)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("707"), QStringLiteral("0|0|1234|4"));
    programs::SheetSelection sel{707, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(TypeIntoCell(site, 707, 1, 2, QStringLiteral("256")), sheet::CellTextResult::Refused);
    EXPECT_EQ(site.messages(), QStringList{sheet::RangeMessage(1, 255)});
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), QStringLiteral("5"));
    site.dialogs->messages.clear();
    site.grdForm.setTextMatrix(1, 2, QStringLiteral("256"));
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_TRUE(site.messages().join(u'\n').contains(app::GetLangText(32026).arg(QStringLiteral("256"))))
        << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("707")), QStringList{"0|0|1234|4"});
}

} // namespace

namespace {

// --- 224: the port column offers the stations only; the destination column
// offers none and the special destination besides.
TEST(EditsKept, PortColumnOffersWhatItStores)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N"));
    programs::SheetSelection sel{224, 0, 0};
    programs::BuildSheet(site.env, sel);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 224;
    auto offered = [&](int col) {
        site.grdForm.select(1, col);
        sheet::CellEnterEntry(edit);
        sheet::BeforeCellEdit(edit, 1, col);
        return grid::SheetGrid::parseComboList(site.grdForm.comboList()).entries;
    };
    const QString none = app::GetLangText(10000), special = app::GetLangText(10001);
    const QStringList port = offered(1);
    EXPECT_TRUE(port.contains(QStringLiteral("200")));
    EXPECT_FALSE(port.contains(none));
    EXPECT_FALSE(port.contains(special));
    const QStringList dest = offered(2);
    EXPECT_TRUE(dest.contains(none));
    EXPECT_TRUE(dest.contains(special));

    // What the port column offers is kept.
    ASSERT_EQ(TypeIntoCell(site, 224, 1, 1, QStringLiteral("201")), sheet::CellTextResult::Accepted);
    ASSERT_EQ(TypeIntoCell(site, 224, 1, 2, special), sheet::CellTextResult::Accepted);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("201"));
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), special);
}

} // namespace

namespace {

// --- 312: the third setting's column shows only where a save keeps it.
TEST(EditsKept, ThirdSettingShownWhereItIsKept)
{
    struct Case {
        int16_t kind;
        bool shown;
    };
    for (const Case c : {Case{38, false}, Case{17, true}, Case{18, true}}) {
        SCOPED_TRACE(c.kind);
        SheetSite site{c.kind};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N"));
        programs::SheetSelection sel{312, 0, 0};
        programs::BuildSheet(site.env, sel);
        ASSERT_GT(site.grdForm.cols(), 4);
        EXPECT_EQ(site.grdForm.colIsShown(4), c.shown);
        if (!c.shown)
            continue;
        ASSERT_EQ(TypeIntoCell(site, 312, 1, 4, QStringLiteral("Extended")), sheet::CellTextResult::Accepted);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.textMatrix(1, 4), QStringLiteral("Extended"));
    }
}

} // namespace

namespace {

// --- 902: a setting is refused at once above what its field holds.
TEST(EditsKept, SettingsWithinTheirField)
{
    const KeptCase cases[] = {
        {"902: 32767 is kept", 38, 902, 0, nullptr, "", {{nullptr, 0, 2, 1, "32767"}}, nullptr,
         {{nullptr, 0, 2, 1, "32767"}}},
        {"902: 32768 is refused", 38, 902, 0, nullptr, "", {{nullptr, 0, 2, 1, "32768"}}, "range 0 32767",
         {{nullptr, 0, 2, 1, "0"}}},
        {"902: 99999 is refused", 38, 902, 0, nullptr, "", {{nullptr, 0, 3, 1, "99999"}}, "range 0 32767",
         {{nullptr, 0, 3, 1, "0"}}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

} // namespace

namespace {

// --- Packed lists: an entry stored with a blank text and other values set
// keeps its place when another entry is edited; an entry the user empties
// goes.
TEST(EditsKept, PackedListsKeepEntriesWithABlankText)
{
    const KeptCase cases[] = {
        {"710: an edit beside a blank-text entry", 38, 710, 0, nullptr,
         "append 710\nrows\n0|0|12|255|1\n1|0||3|2\n2|0|34|255|1\nend\n", {{nullptr, 0, 1, 1, "99"}}, nullptr,
         {{nullptr, 0, 1, 1, "99"}, {nullptr, 0, 2, 1, ""}, {nullptr, 0, 3, 1, "34"}}, "710",
         // Typed digits fill in their digit count and the next column.
         {"0|0|99|2|0", "1|0||3|2", "2|0|34|255|1"}},
        {"707: an emptied entry goes, a blank-code entry stays", 38, 707, 0, nullptr,
         "append 707\nrows\n0|0|1000|0\n1|0||4\n2|0|1002|2\nend\n", {{nullptr, 0, 1, 1, ""}}, nullptr,
         {{nullptr, 0, 1, 1, ""}, {nullptr, 0, 2, 1, "1002"}}, "707", {"0|0||4", "1|0|1002|2"}},
    };
    for (const KeptCase &c : cases)
        RunKeptCase(c);
}

} // namespace

namespace {

// --- 420: a station typed into the blank row of a tenant shows the types
// and counts the save stores for it at once, so the row reopens as it was
// saved.
TEST(EditsKept, TenantRowShowsWhatItsSaveStores)
{
    const QString map = QStringLiteral("append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n");
    struct Case {
        const char *name;
        const char *stored;   // the 420 rows before
        const char *station;
    };
    const Case cases[] = {
        {"a tenant without a record", "", "200"},
        {"a record whose port has no row in the port map", "999|0|AB|1|5|CD|1|3|EF", "201"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        QString text = map;
        if (*c.stored)
            text += QStringLiteral("append 420\nrows\n%1\nend\n").arg(QString::fromUtf8(c.stored));
        LoadSiteText(site, text.toUtf8().constData());
        programs::SheetSelection sel{420, 0, 0};
        programs::BuildSheet(site.env, sel);
        grid::SheetGrid &g = site.grdForm;
        ASSERT_EQ(g.textMatrix(1, 2), QString());
        ASSERT_EQ(TypeIntoCell(site, 420, 1, 0, QString::fromUtf8(c.station)), sheet::CellTextResult::Accepted);
        const auto row1 = [&g] {
            QStringList texts;
            for (int col = 0; col < g.cols(); ++col)
                texts << g.textMatrix(1, col);
            return texts;
        };
        const QStringList shown = row1();
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8(c.station), "", "ANI", "0", "", "ANI", "0", ""}));
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(row1(), shown);
    }
}

} // namespace
