// The dump of site files whose whole-number fields hold what no declaration
// allows (support/extremesite.h): every program of the dump list is
// written, no block fails, and a number is written as the file stores it.
// Built with the undefined-behaviour sanitizer (as CI builds the dump), the
// run also shows that no writer's arithmetic on a stored number overflows.
#include "dumpsite.h"
#include "support/extremesite.h"

#include "core/language.h"
#include "core/programlist.h"

#include <QRegularExpression>

using namespace dravin;
using namespace dravin::test;

namespace {

// The built template of a site of `kind`, its whole-number fields holding
// `values` (extremesite.h), dumped with every program of the dump list.
QString DumpSiteHolding(int16_t kind, const QList<qint64> &values)
{
    QTemporaryDir dir;
    app::ScopedState st;
    OpenBuiltSite(dir, st, kind);
    if (!st->ProgramDb)
        return {};
    FillWithValues(*st->ProgramDb, values);

    QVector<app::MmcListEntry> list;
    app::MakeMmcList(app::ListDump, list);
    EXPECT_GT(list.size(), 100) << kind;
    const QString file = dir.filePath(QStringLiteral("Database.txt"));
    QString error;
    EXPECT_TRUE(dump::OpenPrintFile(file, &error)) << error.toStdString();
    for (const app::MmcListEntry &e : list)
        EXPECT_TRUE(dump::WriteForEachMMC(e.mmc_no, e.text, &error)) << e.mmc_no << " " << error.toStdString();
    EXPECT_TRUE(dump::ClosePrintFile(&error)) << error.toStdString();
    const QString text = QString::fromUtf8(FileBytes(file));
    // A block that failed says so with text 32201.
    const QString failed = app::GetLangText(32201);
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_FALSE(text.contains(failed)) << "a block failed";
    return text;
}

TEST(DumpExtremes, EveryProgramOfASiteOfExtremesIsWritten)
{
    for (const int16_t kind : {38, 34, 12, 5}) {
        SCOPED_TRACE(kind);
        const QString text = DumpSiteHolding(kind, kExtremes);
        EXPECT_GT(text.size(), 10000);
    }
}

// 2147483648 in every whole-number field: it is written as stored, and plus
// one where a number is counted from 1; never wrapped round to a negative.
TEST(DumpExtremes, ANumberPast32BitsIsWrittenAsStored)
{
    const qint64 past = qint64(std::numeric_limits<int32_t>::max()) + 1;
    const QString text = DumpSiteHolding(38, {past});
    // A minus sign not after a digit or another sign: a negative number.
    static const QRegularExpression negative(QStringLiteral("(?<![0-9-])-214748364"));
    QStringList wrapped;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        if (line.contains(negative))
            wrapped << line;
    EXPECT_TRUE(wrapped.isEmpty()) << wrapped.size() << " lines, such as:\n"
                                   << wrapped.mid(0, 10).join(u'\n').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2147483648")));
    EXPECT_TRUE(text.contains(QStringLiteral("2147483649")));
}

} // namespace
