// A dump of a fully populated kind-38 site file with every program of the
// dump list ticked: it completes, no block fails, and the blocks stand in
// the list's order.
#include "dumpsite.h"
#include "populated.h"

#include "core/language.h"
#include "core/programlist.h"

using namespace dravin;
using namespace dravin::test;

namespace {

// The built template, language and layout databases of a kind-38 site in
// `dir`, the site fully populated, dumped with every program of the dump
// list ticked; `list` receives that list.
void DumpPopulatedSite(QTemporaryDir &dir, app::ScopedState &st, QVector<app::MmcListEntry> &list, QString &text)
{
    ASSERT_NO_FATAL_FAILURE(OpenBuiltSite(dir, st));
    PopulateSite(*st->ProgramDb);

    app::MakeMmcList(app::ListDump, list);
    ASSERT_GT(list.size(), 100);

    const QString file = dir.filePath(QStringLiteral("Database.txt"));
    QString error;
    ASSERT_TRUE(dump::OpenPrintFile(file, &error)) << error.toStdString();
    for (const app::MmcListEntry &e : list)
        ASSERT_TRUE(dump::WriteForEachMMC(e.mmc_no, e.text, &error)) << error.toStdString();
    ASSERT_TRUE(dump::ClosePrintFile(&error)) << error.toStdString();
    text = QString::fromUtf8(FileBytes(file));
}

// The same dump, for tests that need only its text: the state of the run
// ends with it; no block may have failed.
QString DumpPopulatedSite(QVector<app::MmcListEntry> &list)
{
    QTemporaryDir dir;
    app::ScopedState st;
    QString text;
    DumpPopulatedSite(dir, st, list, text);
    EXPECT_FALSE(text.contains(app::GetLangText(32201))) << "a block failed";
    return text;
}

// The block of a program: from its title line to the next title line.
QString BlockOf(const QString &text, const QString &title)
{
    const QString head = QStringLiteral("[ ") + title + QStringLiteral(" ]\r\n");
    const qsizetype at = text.indexOf(head);
    if (at < 0)
        return {};
    const qsizetype next = text.indexOf(QStringLiteral("\r\n[ "), at + head.size());
    return text.mid(at, next < 0 ? -1 : next - at);
}

TEST(DumpSiteFile, EveryProgramOfAPopulatedSiteIsWrittenInListOrder)
{
    QTemporaryDir dir;
    app::ScopedState st;
    QVector<app::MmcListEntry> list;
    QString text;
    ASSERT_NO_FATAL_FAILURE(DumpPopulatedSite(dir, st, list, text));
    EXPECT_FALSE(text.contains(app::GetLangText(32201))) << "a block failed";
    qsizetype last = 0;
    for (const app::MmcListEntry &e : list) {
        const qsizetype at = text.indexOf(QStringLiteral("[ ") + e.text + QStringLiteral(" ]\r\n"), last);
        ASSERT_GE(at, last) << e.mmc_no;
        last = at;
    }
    // The writers of 100-399 wrote lines for the populated tables.
    for (const char *line : {"(2000) ", "(Tenant1) "})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
}

// Every program of 800-999 in the tree has its block: its title, then the
// writer's lines for a table the template holds, and no failed block.
TEST(DumpSiteFile, EveryProgramOf800To999HasItsBlock)
{
    QTemporaryDir dir;
    app::ScopedState st;
    QVector<app::MmcListEntry> list;
    QString text;
    ASSERT_NO_FATAL_FAILURE(DumpPopulatedSite(dir, st, list, text));
    auto inRange = [](int n) { return (n >= 800 && n <= 999) || (n >= 8000 && n <= 9999); };
    int seen = 0;
    for (const app::MmcListEntry &e : list) {
        if (!inRange(e.mmc_no))
            continue;
        ++seen;
        const QString title = QStringLiteral("[ ") + e.text + QStringLiteral(" ]\r\n");
        const qsizetype at = text.indexOf(title);
        ASSERT_GE(at, 0) << e.mmc_no;
        const qsizetype end = text.indexOf(QStringLiteral("\r\n\r\n"), at + title.size() - 2);
        const QString block = text.mid(at, end - at);
        EXPECT_FALSE(block.contains(app::GetLangText(32201))) << e.mmc_no << " failed";
        if (st->ProgramDb->tableExists(QString::number(e.mmc_no))) {
            EXPECT_FALSE(block.contains(app::GetLangText(32200))) << e.mmc_no;
        }
    }
    EXPECT_GT(seen, 20);
    // Writers with bodies wrote lines from the populated tables: the system
    // versions of 841, the card map of 999 and the event log of 997.
    for (const char *line : {"( Restart ) ", "( S/W Exception ) "})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("( ") + app::GetLangText(227) + QStringLiteral("1-") + app::GetLangText(228)
                              + QStringLiteral("01 : ")));
    EXPECT_TRUE(text.contains(QStringLiteral(": V")));
}

// Every program of 400-699 (and its sub-programs) in the tree has its block,
// and the programs with a layout wrote lines into it.
TEST(DumpSiteFile, ProgramsOf400To699HaveTheirBlocksWithLines)
{
    QVector<app::MmcListEntry> list;
    const QString text = DumpPopulatedSite(list);
    // Numbers of the range that have no layout (4331 has no writer at all):
    // title and line ends only.
    const QSet<int> withoutLines{407, 409, 417, 423, 424, 431, 432, 433, 4331, 509, 602, 613};
    int seen = 0;
    for (const app::MmcListEntry &e : list) {
        const int n = e.mmc_no;
        const int hundred = n >= 1000 ? n / 10 : n;
        if (hundred < 400 || hundred > 699)
            continue;
        ++seen;
        const QString block = BlockOf(text, e.text);
        ASSERT_FALSE(block.isEmpty()) << n;
        const QStringList lines = block.split(QStringLiteral("\r\n"));
        const bool hasLines = lines.size() > 1 && !lines[1].trimmed().isEmpty();
        if (n >= 438 && n <= 499)
            continue;
        if (n >= 516 && n <= 599)
            continue;
        if (n >= 617 && n <= 699)
            continue;
        EXPECT_EQ(hasLines, !withoutLines.contains(n)) << n << " " << block.left(200).toStdString();
    }
    EXPECT_GT(seen, 40);
}


// Every program of 700-799 (and the sub-programs 7091, 7092, 7131, 7141,
// 7261) has its block, no block failed, and the programs with lines wrote some.
TEST(DumpSiteFile, EveryProgramOf700To799HasItsBlock)
{
    QTemporaryDir dir;
    app::ScopedState st;
    QVector<app::MmcListEntry> list;
    QString text;
    ASSERT_NO_FATAL_FAILURE(DumpPopulatedSite(dir, st, list, text));

    // Numbers routed to the writers that have no lines of their own.
    const QSet<int> withoutLines{700, 706, 720, 721, 731, 738, 739, 740, 742, 746};
    const QString failed = app::GetLangText(32201);
    const QString noTable = app::GetLangText(32200);
    int seen = 0;
    for (const app::MmcListEntry &e : list) {
        const int n = e.mmc_no;
        const int hundred = n >= 1000 ? n / 10 : n;
        if (hundred < 700 || hundred > 799)
            continue;
        ++seen;
        const QString block = BlockOf(text, e.text);
        ASSERT_FALSE(block.isEmpty()) << n;
        EXPECT_FALSE(block.contains(failed)) << n << "\n" << block.toStdString();
        const QStringList lines = block.split(QStringLiteral("\r\n"));
        const bool hasLines = lines.size() > 1 && !lines[1].trimmed().isEmpty();
        // Tables the template does not hold yet say so in their block.
        if (block.contains(noTable) || (n >= 751 && !QSet<int>{755, 756, 757, 760, 761, 762}.contains(n)))
            continue;
        EXPECT_EQ(hasLines, !withoutLines.contains(n)) << n << "\n" << block.left(300).toStdString();
    }
    EXPECT_GT(seen, 30);
}

// The programs whose lines name the station of a port (722, 825, 834, 840,
// 846, 853, 856) take it from the run's copy of table 724, and 722 its keys
// from the rows of its block: the statements a run runs do not grow with
// the site's ports and rows.  A site of 40 ports and one of 160 are dumped
// alike, and both runs leave the program file as it was.
TEST(DumpSiteFile, StatementsOfARunDoNotGrowWithTheSitesRows)
{
    auto statementsOfRun = [](int ports, int rows, QString &text) -> qint64 {
        QTemporaryDir dir;
        app::ScopedState st;
        OpenBuiltSite(dir, st);
        if (!st->ProgramDb)
            return 0;
        PopulateSite(*st->ProgramDb, ports, rows);
        const QByteArray before = FileBytes(dir.filePath(QStringLiteral("morvikplus.mdb")));

        const db::StatementStats start = st->ProgramDb->statementStats();
        const QString file = dir.filePath(QStringLiteral("Database.txt"));
        EXPECT_TRUE(dump::OpenPrintFile(file));
        for (int16_t mmc : {722, 825, 834, 840, 846, 853, 856})
            EXPECT_TRUE(dump::WriteForEachMMC(mmc, QString::number(mmc)));
        EXPECT_TRUE(dump::ClosePrintFile());
        const db::StatementStats end = st->ProgramDb->statementStats();
        text = QString::fromUtf8(FileBytes(file));
        const QString failed = app::GetLangText(32201);
        EXPECT_FALSE(failed.isEmpty());
        EXPECT_FALSE(text.contains(failed)) << ports << " ports";
        EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("morvikplus.mdb"))), before);
        return (end.prepared + end.reused) - (start.prepared + start.reused);
    };
    QString small, large;
    const qint64 fewer = statementsOfRun(40, 20, small);
    const qint64 more = statementsOfRun(160, 80, large);
    EXPECT_EQ(fewer, more);
    // The ports' stations were written: 2000 + port of the populated map.
    for (const char *station : {"2001", "2150"})
        EXPECT_TRUE(large.contains(QLatin1String(station))) << station;
}

// The lines of 506 and 510 tell the on from the off cadence, and the line
// of 511 the first number from the second, by the label texts of the layout
// database: each of those labels is a text of its own in every language the
// menu offers, and the English lines read as below.
TEST(DumpSiteFile, CadenceAndNumberLabelsAreTheirOwnInEveryLanguage)
{
    QTemporaryDir dir;
    app::ScopedState st;
    ASSERT_NO_FATAL_FAILURE(OpenBuiltSite(dir, st));
    for (const char *sql : {"INSERT INTO [506] VALUES (2, 0, 10, 11, 12, 13)", "INSERT INTO [510] VALUES (2, 20, 21, 22, 23)",
                            "INSERT INTO [511] VALUES (0, 30, 40)"})
        st->ProgramDb->execute(QString::fromLatin1(sql));
    dump::DumpContext ctx(*st->ProgramDb, *st->SheetInfoDb);
    // The line that starts with `head` and the `count` - 1 lines after it.
    const auto linesOf = [&](int16_t mmc, const QString &head, int count) {
        const QStringList lines = Unix(dump::ProgramBlock(ctx, mmc, QString::number(mmc))).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(head))
                return lines.mid(i, count);
        return QStringList{};
    };
    EXPECT_EQ(linesOf(506, QStringLiteral("Busy Tone"), 3),
              (QStringList{"Busy Tone     : Kind(Interrupted)",
                           "                First  On (50 msec) : 10    First  Off (50 msec) : 11",
                           "                Second On (50 msec) : 12    Second Off (50 msec) : 13"}));
    EXPECT_EQ(linesOf(510, QStringLiteral("Door Ring"), 2),
              (QStringList{"Door Ring  : First  On (100 msec) : 20   First  Off (100 msec) : 21",
                           "             Second On (100 msec) : 22   Second Off (100 msec) : 23"}));
    EXPECT_EQ(linesOf(511, QStringLiteral("Mode"), 1),
              QStringList{"Mode: On               Number First: 30           Number Second: 40"});

    struct Pair {
        int16_t mmc;
        int16_t first, second;
    };
    int offered = 0;
    for (int lang = 0; lang <= 10; ++lang) {
        if (!app::LanguageComplete(*st->LangDb, *st->SheetInfoDb, lang))
            continue;
        ++offered;
        st->LangIndex = static_cast<uint8_t>(lang);
        for (const Pair p : {Pair{506, 10, 11}, Pair{510, 10, 11}, Pair{511, 4, 5}}) {
            SCOPED_TRACE(QStringLiteral("language %1 program %2").arg(lang).arg(p.mmc).toStdString());
            auto texts = st->SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {p.mmc});
            const QString first = app::GetHeaderLabel(*texts, p.first);
            const QString second = app::GetHeaderLabel(*texts, p.second);
            EXPECT_FALSE(first.isEmpty());
            EXPECT_FALSE(second.isEmpty());
            EXPECT_NE(first, second);
        }
    }
    EXPECT_GT(offered, 1);
}

} // namespace
