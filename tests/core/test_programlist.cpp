// The program list of each kind and user mode, the program tree built from
// it in both layouts, and what a click, double-click or Enter on the tree
// does.
#include "core/hooks.h"
#include "core/language.h"
#include "core/programlist.h"
#include "core/state.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

const QString kAllCountries = QString(50, u'1');
const QString kKind38 = QStringLiteral("1111111111111111000000000000011111111100");

// The layout and language databases that the build makes, for the site of
// kind 38 at the current schema.
class ProgramList : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir built(test::builtDbDir());
        st->SheetInfoDb = db::Database::open(built.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
        st->LangDb = db::Database::open(built.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
        st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
        st->SystemKind = 38;
        st->CountryCode = 1;
        st->DbVersion = 375;
        st->UserMode = SUPER;
    }

    // A layout database of its own with the tree_text rows given
    // ("mmc_no|mmc_group|flag" each, masks for kind 38, all versions).
    void useLayout(const QStringList &rows)
    {
        QString text = QStringLiteral(
            "table tree_text\n"
            "col msg_id integer\ncol mmc_no integer\ncol mmc_name text(10)\ncol mmc_group byte\n"
            "col country text(64)\ncol System text(64)\ncol Version text(10)\ncol flag integer\n"
            "col string_id integer\ncol title_id integer\nrows\n");
        int msg = 1;
        for (const QString &row : rows) {
            const QStringList f = row.split(u'|');
            text += QStringLiteral("%1|%2|%2|%3|%4|%5|0000099999|%6|%7|%7\n")
                        .arg(msg++).arg(f[0], f[1], kAllCountries, kKind38, f[2])
                        .arg(20000 + f[0].toInt());
        }
        text += QStringLiteral("end\n");
        st->SheetInfoDb = db::Database::create(dir.filePath(QStringLiteral("layout%1.mdb").arg(++layouts)));
        test::LoadDbtText(*st->SheetInfoDb, text);
    }

    // A program database with table 802: "mmc_no|tenant1" each, \N for Null.
    void useTable802(const QStringList &rows)
    {
        QString text = QStringLiteral("table 802\ncol mmc_no integer\ncol tenant1 byte\nrows\n");
        for (const QString &row : rows)
            text += row + u'\n';
        text += QStringLiteral("end\n");
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("site%1.qzd").arg(++layouts)));
        test::LoadDbtText(*st->ProgramDb, text);
    }

    static QList<int> numbers(const QVector<MmcListEntry> &list)
    {
        QList<int> out;
        for (const MmcListEntry &e : list)
            out.append(e.mmc_no);
        return out;
    }

    static void expectWellFormed(const QVector<MmcListEntry> &list)
    {
        for (int i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].index, i);
            EXPECT_EQ(list[i].selected, 255);
        }
    }

    ScopedState st;
    QTemporaryDir dir;
    int layouts = 0;
};

TEST_F(ProgramList, SuperListFollowsTheKindFlagsInNameOrder)
{
    QVector<MmcListEntry> sheets;
    MakeMmcList(ListSheets, sheets);
    ASSERT_GT(sheets.size(), 100);
    expectWellFormed(sheets);
    const QList<int> nos = numbers(sheets);
    // mmc_name order: a sub-program follows its parent.
    EXPECT_EQ(nos.indexOf(1021), nos.indexOf(102) + 1);
    EXPECT_LT(nos.indexOf(1021), nos.indexOf(103));
    for (const MmcListEntry &e : sheets) {
        EXPECT_TRUE(e.text.startsWith(QString::number(e.mmc_no))) << e.mmc_no << " " << e.text.toStdString();
        EXPECT_EQ(e.string_id, 20000 + e.mmc_no);
    }
    // flag 31 (104) carries bit 16, flag 15 (100) does not.
    EXPECT_EQ(sheets[nos.indexOf(104)].flag16, 1);
    EXPECT_EQ(sheets[nos.indexOf(100)].flag16, 0);

    // Which list each program is in, by its flag and the version bounds.
    struct Case { int mmc; uint8_t kind; bool listed; };
    const Case cases[] = {
        {100, ListSheets, true}, {100, ListDump, true}, {100, ListUpload, true}, {100, ListDownload, true},
        {724, ListDump, true}, {724, ListUpload, false}, {724, ListDownload, false},   // flag 3
        {1081, ListSheets, true}, {1081, ListUpload, false}, {1081, ListDownload, true},   // flag 9
        {108, ListSheets, false},                   // versions up to 299 only
        {1022, ListSheets, false},                  // not offered on kind 38
        {9991, ListSheets, false}, {9991, ListDump, false},   // flag 0
        {9901, ListSheets, true}, {9901, ListDump, false},    // flag 1, on line only
    };
    for (const Case &c : cases) {
        QVector<MmcListEntry> list;
        MakeMmcList(c.kind, list);
        EXPECT_EQ(numbers(list).contains(c.mmc), c.listed) << c.mmc << " kind " << int(c.kind);
    }
}

TEST_F(ProgramList, NoQualifyingRowLeavesOneBlankEntry)
{
    st->SystemKind = 39;
    QVector<MmcListEntry> list(5);
    MakeMmcList(ListSheets, list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].mmc_no, 0);
    EXPECT_TRUE(list[0].text.isEmpty());
}

TEST_F(ProgramList, EveryQualifyingRowIsListedBeyond256)
{
    QStringList rows;
    for (int n = 0; n < 300; ++n)
        rows << QStringLiteral("%1|1|15").arg(1000 + n);
    useLayout(rows);
    QVector<MmcListEntry> list;
    MakeMmcList(ListSheets, list);
    ASSERT_EQ(list.size(), 300);
    expectWellFormed(list);
    EXPECT_EQ(list.last().mmc_no, 1299);
}

// Over the shipped layout database: on each system kind the sheet list, the
// dump list and the upload and download lists hold every program whose
// tree_text row applies to the site and carries the list's flag, in mmc_name
// order, however many that is.
TEST_F(ProgramList, ShippedLayoutListsEveryQualifyingProgram)
{
    struct Site { int16_t kind; QList<int> mustHold; };
    const Site sites[] = {
        {1, {100, 853, 902, 997, 999}},
        {5, {100, 853, 902, 997, 999}},
        {30, {100, 853, 902, 997, 999}},
        {38, {100, 853, 902, 997, 999}},
    };
    for (const Site &site : sites) {
        st->SystemKind = site.kind;
        for (const uint8_t kind : {uint8_t(ListSheets), uint8_t(ListDump), uint8_t(ListUpload), uint8_t(ListDownload)}) {
            // What qualifies, counted straight from the table.
            QList<int> expected;
            auto rs = st->SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM tree_text ORDER BY mmc_name"));
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                const int flag = rs->value(QStringLiteral("flag")).toInt();
                if ((flag & kind) == kind
                    && IsValidForSystem(rs->text(QStringLiteral("country")).trimmed(),
                                        rs->text(QStringLiteral("System")).trimmed(),
                                        rs->text(QStringLiteral("Version")).trimmed()))
                    expected.append(rs->value(QStringLiteral("mmc_no")).toInt());
            }
            QVector<MmcListEntry> list;
            MakeMmcList(kind, list);
            expectWellFormed(list);
            EXPECT_EQ(numbers(list), expected) << "kind " << site.kind << " list " << int(kind);
            if (kind != ListSheets)
                continue;
            if (site.kind != 38) {   // kind 38 offers fewer programs
                EXPECT_GT(list.size(), 256) << "kind " << site.kind;
            }
            for (int mmc : site.mustHold)
                EXPECT_TRUE(numbers(list).contains(mmc)) << mmc << " on kind " << site.kind;
            // The last program of the list opens from the tree like the first.
            st->MmcList = list;
            st->SelectedMmc.clear();
            ASSERT_FALSE(list.isEmpty()) << "kind " << site.kind;
            TreeNodeClicked(QStringLiteral("st%1").arg(list.last().index));
            EXPECT_NE(TreeOpenAction(), TreeOpen::Nothing) << "kind " << site.kind;
        }
    }
}

TEST_F(ProgramList, AdminListTakesTheProgramsOfTable802ByPrefix)
{
    st->UserMode = ADMIN;
    useLayout({QStringLiteral("100|1|15"), QStringLiteral("102|1|15"), QStringLiteral("1021|1|15"),
               QStringLiteral("1022|1|15"), QStringLiteral("103|1|15"), QStringLiteral("999|4|3"),
               QStringLiteral("9991|4|0")});
    // Rows in the order of their numbers; 103 not offered (tenant1 0); a row
    // without a number offers nothing.
    useTable802({QStringLiteral("1021|1"), QStringLiteral("999|1"), QStringLiteral("102|1"),
                 QStringLiteral("103|0"), QStringLiteral("\\N|1")});
    QVector<MmcListEntry> list;
    MakeMmcList(ListSheets, list);
    expectWellFormed(list);
    // In the order of the numbers: 102 takes 102, 1021 and 1022; 999 takes
    // 999 and 9991, whose flag keeps it out of the sheet list; 1021 takes
    // 1021 a second time.
    EXPECT_EQ(numbers(list), (QList<int>{102, 1021, 1022, 999, 1021}));
    EXPECT_EQ(list[4].text, list[1].text);

    // The other kinds copy the sheet list whatever their flag bits say.
    st->MmcList = list;
    for (uint8_t kind : {ListDump, ListUpload, ListDownload}) {
        QVector<MmcListEntry> other;
        MakeMmcList(kind, other);
        EXPECT_EQ(numbers(other), numbers(list)) << int(kind);
    }
}

TEST_F(ProgramList, AdminListWithoutOfferedProgramsIsOneBlankEntry)
{
    st->UserMode = ADMIN;
    useTable802({QStringLiteral("102|0")});
    QVector<MmcListEntry> list;
    MakeMmcList(ListSheets, list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].mmc_no, 0);
}

TEST_F(ProgramList, AdminListWithoutTable802ReachesTheCaller)
{
    st->UserMode = ADMIN;
    useTable802({});
    st->ProgramDb->dropTable(QStringLiteral("802"));
    QVector<MmcListEntry> list;
    EXPECT_THROW(MakeMmcList(ListSheets, list), db::DbError);
    st->ProgramDb.reset();
    EXPECT_THROW(MakeMmcList(ListSheets, list), db::DbError);
}

// --- The tree -------------------------------------------------------------

const TreeNode *findNode(const QVector<TreeNode> &nodes, const QString &key)
{
    for (const TreeNode &n : nodes)
        if (n.key == key)
            return &n;
    return nullptr;
}

QStringList topKeys(const QVector<TreeNode> &nodes)
{
    QStringList out;
    for (const TreeNode &n : nodes)
        if (n.parentKey.isEmpty())
            out << n.key;
    return out;
}

// The node of the first list entry of a program (key: two letters and the
// entry's position).
const TreeNode *programNode(const QVector<TreeNode> &nodes, const QVector<MmcListEntry> &list, int mmc)
{
    for (const MmcListEntry &e : list)
        if (e.mmc_no == mmc)
            for (const TreeNode &n : nodes)
                if (!n.parentKey.isEmpty() && n.key.mid(2) == QString::number(e.index))
                    return &n;
    return nullptr;
}

TEST_F(ProgramList, TreeByGroupAndByRange)
{
    MakeMmcList(ListSheets, st->MmcList);
    const auto &list = st->MmcList;

    struct Layout { bool byGroup; bool onLine; };
    for (const Layout l : {Layout{true, false}, Layout{false, false}, Layout{true, true}, Layout{false, true}}) {
        SCOPED_TRACE(std::string(l.byGroup ? "by group" : "by range") + (l.onLine ? ", on line" : ", off line"));
        const auto nodes = BuildMmcTree(list, l.byGroup, l.onLine, 38);
        const QStringList tops = topKeys(nodes);

        if (l.byGroup) {
            // Group nodes in the order of their first program, captioned 6001 + group.
            QStringList groups;
            for (const MmcListEntry &e : list)
                if (e.mmc_group != 6 && !groups.contains(GroupKey(e.mmc_group)))
                    groups << GroupKey(e.mmc_group);
            EXPECT_EQ(groups.size(), 7);
            EXPECT_EQ(tops.mid(0, 7), groups);
            EXPECT_EQ(findNode(nodes, QStringLiteral("st"))->caption, QStringLiteral("Station"));
            EXPECT_EQ(findNode(nodes, QStringLiteral("da"))->caption, QStringLiteral("Status & Maintenance"));
            const TreeNode *card = programNode(nodes, list, 999);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->parentKey, QStringLiteral("sy"));
        } else {
            EXPECT_EQ(tops.mid(0, 9), (QStringList{"MMC100", "MMC200", "MMC300", "MMC400", "MMC500", "MMC600",
                                                   "MMC700", "MMC800", "MMC900"}));
            EXPECT_EQ(findNode(nodes, QStringLiteral("MMC100"))->caption, QStringLiteral("100..."));
            // The card map is left out of the range layout on kind 38.
            EXPECT_EQ(programNode(nodes, list, 999), nullptr);
        }
        // A sub-program stands with its parent; its key is group key and position.
        const TreeNode *sub = programNode(nodes, list, 1021);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->parentKey, l.byGroup ? QStringLiteral("st") : QStringLiteral("MMC100"));
        EXPECT_TRUE(sub->key.startsWith(QStringLiteral("st")));

        // On-line programs (group 6): only on line, under "on", which stands last.
        const TreeNode *dump = programNode(nodes, list, 9901);
        if (l.onLine) {
            ASSERT_NE(dump, nullptr);
            EXPECT_EQ(dump->parentKey, QStringLiteral("on"));
            ASSERT_FALSE(tops.isEmpty());
            EXPECT_EQ(tops.last(), QStringLiteral("on"));
            EXPECT_EQ(findNode(nodes, QStringLiteral("on"))->caption, QStringLiteral("On-Line Only"));
        } else {
            EXPECT_EQ(dump, nullptr);
            EXPECT_FALSE(tops.contains(QStringLiteral("on")));
        }
        // Parents stand before their children; keys are unique.
        QStringList seen;
        for (const TreeNode &n : nodes) {
            EXPECT_FALSE(seen.contains(n.key)) << n.key.toStdString();
            if (!n.parentKey.isEmpty()) {
                EXPECT_TRUE(seen.contains(n.parentKey)) << n.key.toStdString();
            }
            seen << n.key;
        }
    }
}

TEST_F(ProgramList, RangeOfATitleWithoutNumberIsThatOfTheEntryBefore)
{
    auto entry = [](int index, int mmc, int group, const char *text) {
        MmcListEntry e;
        e.index = static_cast<uint8_t>(index);
        e.mmc_no = static_cast<int16_t>(mmc);
        e.mmc_group = static_cast<uint8_t>(group);
        e.text = QString::fromLatin1(text);
        return e;
    };
    const QVector<MmcListEntry> list = {
        entry(0, 0, 1, "Untitled"),           // no range yet: left out
        entry(1, 301, 3, "301 Tenant"),
        entry(2, 0, 3, "Untitled too"),       // keeps range 3
        entry(3, 210, 9, "210 Odd group"),    // no group key: left out
        entry(4, 210, 2, "210 Trunk"),
    };
    const auto nodes = BuildMmcTree(list, false, false, 38);
    ASSERT_EQ(nodes.size(), 5);
    EXPECT_EQ(nodes[1].key, QStringLiteral("co1"));
    EXPECT_EQ(nodes[2].key, QStringLiteral("co2"));
    EXPECT_EQ(nodes[2].parentKey, QStringLiteral("MMC300"));
    EXPECT_EQ(nodes[4].key, QStringLiteral("tr4"));
    EXPECT_EQ(nodes[4].parentKey, QStringLiteral("MMC200"));
    // By group the first entry stands too: st, st0, co, co1, co2, tr, tr4.
    EXPECT_EQ(BuildMmcTree(list, true, false, 38).size(), 7);
}

TEST_F(ProgramList, ClickDoubleClickAndEnterOnTheTree)
{
    ScopedMainHooks hooks;
    QStringList opened;
    hooks->OpenMmcSheet = [&] {
        opened << st->SelectedMmc;
        st->SelectedMmc.clear();
    };
    int traces = 0;
    hooks->ShowTraceWindow = [&] { ++traces; };
    st->MmcList.resize(300);
    for (int i = 0; i < 300; ++i) {
        st->MmcList[i].index = i;
        st->MmcList[i].mmc_no = static_cast<int16_t>(100 + i);
    }
    st->MmcList[7].mmc_no = 9901;

    // A program node's key gives its position; other nodes leave the choice.
    struct Click { const char *key; const char *selected; };
    const Click clicks[] = {{"st12", "12"}, {"MMC100", "12"}, {"st", "12"}, {"on255", "255"}, {"da3", "3"}, {"on", "3"},
                            {"gr299", "299"}, {"MMC900", "299"}};
    for (const Click &c : clicks) {
        TreeNodeClicked(QString::fromLatin1(c.key));
        EXPECT_EQ(st->SelectedMmc, QString::fromLatin1(c.selected)) << c.key;
    }

    struct Open { const char *selected; int dbVersion; TreeOpen action; };
    const Open cases[] = {
        {"", 375, TreeOpen::Nothing},
        {"300", 375, TreeOpen::Nothing},    // past the end of the list
        {"1000", 375, TreeOpen::Nothing},
        {"255", 375, TreeOpen::Sheet},
        {"299", 375, TreeOpen::Sheet},
        {"0", 375, TreeOpen::Sheet},
        {"7", 375, TreeOpen::TraceWindow},
        {"7", 300, TreeOpen::TraceWindow},
        {"7", 299, TreeOpen::Sheet},         // an older database opens 9901 as a sheet
    };
    for (const Open &c : cases) {
        opened.clear();
        traces = 0;
        st->SelectedMmc = QString::fromLatin1(c.selected);
        st->DbVersion = static_cast<int16_t>(c.dbVersion);
        EXPECT_EQ(TreeDoubleClicked(), c.action) << c.selected << " at " << c.dbVersion;
        EXPECT_EQ(opened.size(), c.action == TreeOpen::Sheet ? 1 : 0) << c.selected;
        EXPECT_EQ(traces, c.action == TreeOpen::TraceWindow ? 1 : 0) << c.selected;
        if (c.action == TreeOpen::Sheet) {
            ASSERT_FALSE(opened.isEmpty());
            EXPECT_EQ(opened.first(), QString::fromLatin1(c.selected));
        }
    }

    // A click on a program, then a double-click on a group node: the program opens.
    opened.clear();
    st->DbVersion = 375;
    TreeNodeClicked(QStringLiteral("st20"));
    TreeNodeClicked(QStringLiteral("tr"));
    TreeDoubleClicked();
    EXPECT_EQ(opened, QStringList{QStringLiteral("20")});
}

TEST_F(ProgramList, WithoutASheetOpenerTheChoiceIsOnlyEmptied)
{
    ScopedMainHooks hooks;
    st->MmcList.resize(3);
    st->SelectedMmc = QStringLiteral("2");
    EXPECT_EQ(TreeDoubleClicked(), TreeOpen::Sheet);
    EXPECT_TRUE(st->SelectedMmc.isEmpty());
}

} // namespace
