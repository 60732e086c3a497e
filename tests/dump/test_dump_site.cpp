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

TEST(DumpSiteFile, EveryProgramOfAPopulatedSiteIsWrittenInListOrder)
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
    ASSERT_GT(list.size(), 100);

    const QString file = dir.filePath(QStringLiteral("Database.txt"));
    QString error;
    ASSERT_TRUE(dump::OpenPrintFile(file, &error)) << error.toStdString();
    for (const app::MmcListEntry &e : list)
        ASSERT_TRUE(dump::WriteForEachMMC(e.mmc_no, e.text, &error)) << error.toStdString();
    ASSERT_TRUE(dump::ClosePrintFile(&error)) << error.toStdString();

    const QString text = QString::fromUtf8(FileBytes(file));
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

} // namespace
