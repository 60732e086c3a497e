// The Report menu on a site downloaded from the exchange: the exchange holds
// station names, settings, keys, trunk names and pickup groups of ports that
// its port map gives no station number, and every report still shows a page
// with its lines or the no-data line, which Print prints.
#include "bulkfixture.h"

#include "core/maincommands.h"
#include "platform/preview/output.h"
#include "print/windows/frmReport.h"
#include "widgets/previewwidget.h"

#include <QImage>
#include <QPushButton>

using namespace dravin;
using namespace dravin::test;

namespace {

// `count` records of a message, each a port word from 0x3030 ("00" read as a
// word) up, followed by `tail`.
QList<QByteArray> recordsOfUnmappedPorts(int count, const QByteArray &tail)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out << QByteArray::fromHex("30") + char(0x30 + i) + tail;
    return out;
}

class ReportsOfADownloadedSite : public BulkFixture {};

TEST_F(ReportsOfADownloadedSite, EveryReportShowsAPageWithItsLinesOrTheNoDataLine)
{
    sim.setStore(9, recordsOfUnmappedPorts(4, QByteArray("NAME       ")));     // 104
    sim.setStore(1, recordsOfUnmappedPorts(4, QByteArray::fromHex("0100")));    // 100
    sim.setStore(55, recordsOfUnmappedPorts(4, QByteArray::fromHex("000102030405")));   // 301
    sim.setStore(189, recordsOfUnmappedPorts(4, QByteArray::fromHex("0000010005")));     // 722
    sim.setStore(83, recordsOfUnmappedPorts(4, QByteArray("TRUNK      ")));    // 404
    sim.setStore(56, recordsOfUnmappedPorts(4, QByteArray::fromHex("0001")));   // 302

    const QString site = newSite(QStringLiteral("site"));
    beginTransfer(2, site);
    RecordingView down;
    ASSERT_TRUE(link::RunBulkDownload(link::BuildDownloadList(allItems(2)), down).finished)
        << lastMessage().toStdString();
    link::FinishBulkTransfer();
    ASSERT_EQ(tableRows(site, QStringLiteral("104")).size(), 4);
    ASSERT_TRUE(tableRows(site, QStringLiteral("104")).first().startsWith(QStringLiteral("12336|")));
    ASSERT_GT(tableRows(site, QStringLiteral("724")).size(), 0);

    st->ProgramDb.reset();
    st->ProgramDb = files::OpenSiteFile(site);
    print::InstallReportWindows();
    preview::ScopedRecordingPrintService printer;
    dialogs->messages.clear();
    int printed = 0;
    const int entries[] = {3, 2, 4, 5};
    for (int head = 1; head <= 4; ++head) {
        for (int index = 0; index < entries[head - 1]; ++index) {
            const auto request = app::ReportFor(head, index, st->SystemKind);
            ASSERT_TRUE(request);
            SCOPED_TRACE(request->program);
            app::mainHooks().ShowReport(request->program, request->group, request->report);
            print::frmReport *w = print::frmReport::instance();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
            const QStringList lines = w->document().lines();
            ASSERT_FALSE(lines.isEmpty());
            // The reports that list stations only have none to list.
            const QList<int16_t> stationsOnly{104, 100, 722, 404, 302};
            if (stationsOnly.contains(request->program)) {
                EXPECT_EQ(lines, QStringList{app::GetLangText(2247)});
            }
            ASSERT_GT(w->document().pageCount(), 0);

            // The preview shows a white page, not a grey strip.
            preview::PreviewWidget *preview = w->vpPrint();
            EXPECT_GE(preview->widget()->height(), preview->pageSizePixels().height());
            const QImage shot = preview->viewport()->grab().toImage();
            int white = 0;
            for (int y = 0; y < shot.height(); y += 4)
                for (int x = 0; x < shot.width(); x += 4)
                    white += shot.pixelColor(x, y) == Qt::white ? 1 : 0;
            EXPECT_GT(white, (shot.width() / 4) * (shot.height() / 4) / 4);

            w->printButton()->click();
            ++printed;
            EXPECT_EQ(printer->printed.size(), printed);
        }
    }
    if (print::frmReport *w = print::frmReport::instance())
        w->close();
}

} // namespace
