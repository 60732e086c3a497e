// The reports and the printers that read the program database, over site
// files whose whole-number fields hold what no declaration allows
// (support/extremesite.h): every report is composed to its end, a number is
// written as stored, and an id past what the layout's ids can be names
// nothing.  Built with the undefined-behaviour sanitizer (as CI builds the
// printers and reports), the runs also show that no arithmetic on a stored
// number overflows.
#include "core/language.h"
#include "platform/preview/document.h"
#include "print/printjob.h"
#include "print/reports.h"
#include "sheet/sheetsite.h"
#include "support/extremesite.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// Every program with a report of its own.
const int16_t kReports[] = {104, 100, 722, 404, 714, 7141, 302, 601, 6011, 604, 605, 512, 606, 707, 708, 728};

QStringList ReportLines(SheetSite &site, int16_t program)
{
    preview::PreviewDocument doc;
    const print::ReportSources src{site.program(), site.layout(), site.st->SystemKind, QStringLiteral("item_english"),
                                   [](int16_t id) { return app::GetLangText(id); }};
    const QString error = print::ReportForEachMMC(doc, src, program, 0, 0, QDate(2026, 1, 2));
    EXPECT_TRUE(error.isEmpty()) << program << ": " << error.toStdString();
    return doc.lines();
}

TEST(ReportExtremes, EveryReportOfASiteOfExtremesIsComposed)
{
    for (const int16_t kind : {38, 34, 12, 17}) {
        SCOPED_TRACE(kind);
        SheetSite site(kind);
        FillWithValues(site.program(), kExtremes);
        for (const int16_t program : kReports)
            EXPECT_FALSE(ReportLines(site, program).isEmpty()) << program;
    }
}

// 2147483648 in every whole-number field: written as stored, and plus one
// where a number is counted from 1; never wrapped round to a negative.
TEST(ReportExtremes, ANumberPast32BitsIsWrittenAsStored)
{
    SheetSite site(38);
    FillWithValues(site.program(), {qint64(std::numeric_limits<int32_t>::max()) + 1});
    // A minus sign not after a digit or another sign: a negative number.
    static const QRegularExpression negative(QStringLiteral("(?<![0-9-])-214748364"));
    QStringList all;
    for (const int16_t program : kReports)
        all += ReportLines(site, program);
    QStringList wrapped;
    for (const QString &line : all)
        if (line.contains(negative))
            wrapped << line;
    EXPECT_TRUE(wrapped.isEmpty()) << wrapped.join(u'\n').toStdString();
    const QString text = all.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("2147483648")));
    EXPECT_TRUE(text.contains(QStringLiteral("2147483649")));
}

// The card map's devices: the table of device names is read by id, and an
// id past 32 bits is no id of that table, however its low bits read.
TEST(PrinterExtremes, TheCardMapNamesNoDeviceForAnIdPast32Bits)
{
    SheetSite site(38);
    FillWithValues(site.program(), kExtremes);
    site.program().execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    const qint64 past = (qint64(1) << 32) + 5;
    site.program().execute(QStringLiteral("DELETE FROM [9991]"));
    site.program().execute(QStringLiteral("INSERT INTO [9991] VALUES (0, 5, 0, 0, 0)"));
    site.program().execute(QStringLiteral("INSERT INTO [9991] VALUES (1, ?, 0, 0, 1)"), {past});
    const QString trunk = site.layout().scalar(QStringLiteral("SELECT name FROM device_define WHERE device_id = 5")).toString().trimmed();
    ASSERT_FALSE(trunk.isEmpty());

    print::PrintSnapshot snap;
    snap.mmc_no = 999;
    snap.group.caption = QStringLiteral("Cabinet");
    snap.group.text = QStringLiteral("Cab 1");
    snap.group.listIndex = 0;
    snap.group.enabled = snap.group.visible = true;
    snap.grid = print::PrintGrid(2, 2, 1, 1);
    snap.grid.setTextMatrix(0, 0, QStringLiteral("Slot"));
    snap.grid.setTextMatrix(0, 1, QStringLiteral("Card"));
    snap.grid.setTextMatrix(1, 0, QStringLiteral("0"));
    snap.grid.setTextMatrix(1, 1, QStringLiteral("TRK"));
    preview::PreviewDocument doc;
    print::PrintForEachMMC(doc, snap, QDate(2026, 1, 2), [&](print::PrintContext &ctx) {
        ctx.sheetInfo = &site.layout();
        ctx.programDb = &site.program();
        ctx.systemKind = 38;
        ctx.dbVersion = 375;
    });
    const QString text = doc.lines().join(u'\n');
    EXPECT_EQ(text.count(trunk), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(1 ) "))) << text.toStdString();
}

} // namespace
