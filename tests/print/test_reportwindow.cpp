// The report window and the log viewers, offscreen: every Report menu entry
// composes its report on a kind-38 site whose report tables all hold rows,
// the one window is reused, Print reaches the print service, a database
// failure is said without closing anything, and a long log is shown whole
// with a page number on every page.
#include "sheet/sheetwindow_site.h"

#include "core/maincommands.h"
#include "platform/preview/output.h"
#include "platform/system/paths.h"
#include "print/windows/frmReport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using print::frmReport;

namespace {

// Rows in every table a report reads: ports with stations in both tenants
// (also the station groups' own ports), and rows whose keys and values the
// bodies look up.
void PopulateReportTables(db::Database &program)
{
    QString ports;
    for (int p = 0; p < 200; ++p)
        ports += QStringLiteral("%1|1|%2|%3\n").arg(p).arg(2000 + p).arg(3000 + p);
    AddRows(program, QStringLiteral("724"), ports);

    for (const char *name : {"104", "100", "301", "722", "404", "405", "714", "302", "601", "604", "605", "512", "606",
                             "707", "708", "728"}) {
        const QString table = QString::fromLatin1(name);
        const auto def = program.tableDef(table);
        ASSERT_TRUE(def) << name;
        // The zone tables hold one row per tenant and zone.
        const int rows = table == QLatin1String("604") ? 10 : table == QLatin1String("605") ? 8 : 24;
        QString lines;
        for (int i = 0; i < rows; ++i) {
            QStringList f;
            for (const db::FieldDef &fd : def->fields) {
                const QString n = fd.name.toLower();
                if (n == QLatin1String("tenant_no"))
                    f << QString::number(i % 2);
                else if (n == QLatin1String("zone_no"))
                    f << QString::number(table == QLatin1String("605") ? 5 + i / 2 : i / 2);
                else if (n == QLatin1String("grp_no") || n == QLatin1String("entry_no"))
                    f << QString::number(def->fields[1].name.toLower() == QLatin1String("tenant_no") ||
                                                 def->fields[0].name.toLower() == QLatin1String("tenant_no")
                                             ? i / 2
                                             : i);
                else if (n == QLatin1String("port_no"))
                    f << QString::number(table == QLatin1String("722") ? i / 4 : i);
                else if (n == QLatin1String("key_no"))
                    f << QString::number(i % 4);
                else if (fd.type == db::FieldType::Text)
                    f << QStringLiteral("T%1").arg(i).left(fd.size);
                else
                    f << QString::number(1 + i % 5);
            }
            lines += f.join(u'|') + u'\n';
        }
        AddRows(program, table, lines);
    }
}

class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override { print::InstallReportWindows(); }
    void TearDown() override
    {
        if (frmReport *w = frmReport::instance())
            w->close();
        SheetWindowSite::settle();
    }

    ScopedSettingsFile settings;
    SheetWindowSite site;
};

} // namespace

TEST_F(ReportWindow, EveryReportMenuEntryOpensItsReportAndPrints)
{
    PopulateReportTables(site.program());
    preview::ScopedRecordingPrintService recorder;
    const int counts[] = {3, 2, 4, 5};
    frmReport *first = nullptr;
    int printed = 0;
    for (int head = 1; head <= 4; ++head) {
        for (int index = 0; index < counts[head - 1]; ++index) {
            const auto request = app::ReportFor(head, index, site.st->SystemKind);
            ASSERT_TRUE(request);
            SCOPED_TRACE(request->program);
            // What the Report menu's handler calls.
            app::mainHooks().ShowReport(request->program, request->group, request->report);
            frmReport *w = frmReport::instance();
            ASSERT_NE(w, nullptr);
            if (!first)
                first = w;
            EXPECT_EQ(w, first);   // one window, reused
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(site.dialogs->messages.isEmpty());
            const preview::PreviewDocument &doc = w->document();
            EXPECT_EQ(doc.header(), app::GetLangText(500 + request->group) + QStringLiteral(" -> ") +
                                        app::GetLangText(504 + request->report));
            EXPECT_FALSE(doc.header().startsWith(QStringLiteral(" -> ")));
            ASSERT_GT(doc.pageCount(), 0);
            EXPECT_NE(doc.lines().first(), app::GetLangText(2247));
            EXPECT_EQ(doc.pages().first().footer.right, QStringLiteral(" Page 1 "));
            w->printButton()->click();
            ++printed;
            ASSERT_EQ(recorder->printed.size(), printed);
            ASSERT_FALSE(recorder->printed.last().isEmpty());
            EXPECT_EQ(recorder->printed.last().first().header.left, doc.header());
        }
    }
    EXPECT_EQ(printed, 14);
    EXPECT_FALSE(first->savePdfButton()->isVisible());
}

TEST_F(ReportWindow, AnEmptyReportPrintsNothingAndAFailureIsSaidWithTheWindowKept)
{
    preview::ScopedRecordingPrintService recorder;
    // A program without report lines: the document has no page, Print does nothing.
    AddRows(site.program(), QStringLiteral("110"), QStringLiteral("0|1\n"));
    app::mainHooks().ShowReport(110, 0, 0);
    frmReport *w = frmReport::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->document().pageCount(), 0);
    w->printButton()->click();
    EXPECT_TRUE(recorder->printed.isEmpty());

    // An older file without table 708.
    site.program().dropTable(QStringLiteral("708"));
    app::mainHooks().ShowReport(708, 3, 12);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(app::GetLangText(32550)));
    EXPECT_EQ(frmReport::instance(), w);
    EXPECT_TRUE(w->isVisible());

    // The next report still works in the same window.
    site.dialogs->messages.clear();
    app::mainHooks().ShowReport(707, 3, 11);
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(w->document().lines(), QStringList{app::GetLangText(2247)});
}

TEST_F(ReportWindow, ALogOfThousandsOfLinesIsShownWholeWithAPageNumberOnEachPage)
{
    QTemporaryDir folder;
    system::setProgramFolder(folder.path());
    QStringList written;
    for (int i = 1; i <= 5000; ++i)
        written << QStringLiteral("%1 - Größe geändert ✓").arg(i);
    {
        QFile log(print::LogFilePath(print::LogFile::VersionUp));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write((written.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    print::frmLogView *w = print::OpenLogViewer(print::LogFile::VersionUp);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmLogPrint"));
    EXPECT_TRUE(site.st->FormOpen[app::FormLogPrint]);
    EXPECT_EQ(site.st->FormTable[app::FormLogPrint], w);
    EXPECT_FALSE(w->pageSetupButton()->isVisible());
    const preview::PreviewDocument &doc = w->document();
    EXPECT_EQ(doc.header(), app::GetLangText(88).remove(u'&'));
    // Every line of the file, the empty one after its last line break too.
    EXPECT_EQ(doc.lines(), written + QStringList{QString()});
    ASSERT_GT(doc.pageCount(), 10);
    int shown = 0;
    for (const preview::PageText &page : doc.pages()) {
        EXPECT_EQ(page.footer.right, QStringLiteral(" Page %1 ").arg(page.number));
        shown += page.lines.size();
    }
    EXPECT_EQ(shown, written.size() + 1);
    EXPECT_EQ(doc.pages().last().number, doc.pageCount());

    preview::ScopedRecordingPrintService recorder;
    w->printButton()->click();
    ASSERT_EQ(recorder->printed.size(), 1);
    EXPECT_EQ(recorder->printed[0].size(), doc.pageCount());

    w->close();
    SheetWindowSite::settle();
    EXPECT_FALSE(site.st->FormOpen[app::FormLogPrint]);
    EXPECT_EQ(site.st->FormTable[app::FormLogPrint], nullptr);
    system::setProgramFolder(QString());
}

TEST_F(ReportWindow, TheCheckListViewerIsModalAndAMissingLogIsSaid)
{
    QTemporaryDir folder;
    system::setProgramFolder(folder.path());
    // No check list: a message, no window.
    EXPECT_EQ(print::OpenLogViewer(print::LogFile::ConversionCheck), nullptr);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_TRUE(site.dialogs->messages[0].text.contains(QStringLiteral("ResultConv.log")));
    EXPECT_FALSE(site.st->FormOpen[app::FormLogPrint]);

    {
        QFile log(print::LogFilePath(print::LogFile::ConversionCheck));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("[ Check Lists ]\r\n- Changed the database structure.");
    }
    // Shown modally: the call returns once the user closed the viewer.
    QStringList seen;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<print::frmLogView *>(top); v && v->isVisible()) {
                seen = v->document().lines();
                EXPECT_TRUE(v->isModal());
                EXPECT_EQ(v->objectName(), QStringLiteral("frmResult"));
                v->closeButton()->click();
            }
    });
    // Should the viewer not be found above, the test must not wait forever.
    QTimer::singleShot(5000, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<print::frmLogView *>(top))
                v->close();
    });
    print::ShowLogViewer(print::LogFile::ConversionCheck);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("[ Check Lists ]"), QStringLiteral("- Changed the database structure.")}));
    EXPECT_FALSE(site.st->FormOpen[app::FormLogPrint]);
    system::setProgramFolder(QString());
}
