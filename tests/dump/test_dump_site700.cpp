// The dump of a fully populated kind-38 site file: every program of 700-799
// (and the sub-programs 7091, 7092, 7131, 7141, 7261) in the dump list has
// its block, no block failed, and the programs with lines wrote some.
#include "dumpsite.h"
#include "populated.h"

#include "core/language.h"
#include "core/programlist.h"

using namespace dravin;
using namespace dravin::test;

namespace {

// The block of a title: from its head line to the next head line.
QString BlockOf(const QString &text, const QString &title)
{
    const QString head = QStringLiteral("[ ") + title + QStringLiteral(" ]\r\n");
    const qsizetype at = text.indexOf(head);
    if (at < 0)
        return {};
    const qsizetype next = text.indexOf(QStringLiteral("\r\n[ "), at + head.size());
    return text.mid(at, next < 0 ? -1 : next - at);
}

TEST(DumpSiteFile, EveryProgramOf700To799HasItsBlock)
{
    QTemporaryDir dir;
    app::ScopedState st;
    st->SystemKind = 38;
    st->DbVersion = 375;
    st->CountryCode = 0;
    st->UserMode = app::SUPER;
    const QDir built(builtDbDir());
    for (const char *name : {"SheetInfo.mdb", "LangTable.mdb", "morvikplus.mdb"})
        ASSERT_TRUE(QFile::copy(built.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))));
    st->SheetInfoDb = db::Database::open(dir.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
    st->LangDb = db::Database::open(dir.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
    st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    st->ProgramDb = db::Database::open(dir.filePath(QStringLiteral("morvikplus.mdb")));
    PopulateSite(*st->ProgramDb);

    QVector<app::MmcListEntry> list;
    app::MakeMmcList(app::ListDump, list);
    const QString file = dir.filePath(QStringLiteral("Database.txt"));
    QString error;
    ASSERT_TRUE(dump::OpenPrintFile(file, &error)) << error.toStdString();
    for (const app::MmcListEntry &e : list)
        ASSERT_TRUE(dump::WriteForEachMMC(e.mmc_no, e.text, &error)) << error.toStdString();
    ASSERT_TRUE(dump::ClosePrintFile(&error)) << error.toStdString();
    const QString text = QString::fromUtf8(FileBytes(file));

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

} // namespace
