// The print window on real sheets, offscreen: the sheet's Print opens it on a
// snapshot, printing again prints that snapshot whatever sheet is active,
// the range window re-prints from a fresh document, Save PDF writes a file a
// PDF reader opens, and every built sheet of 700-799 prints its page.
#include "sheet/sheetwindow_site.h"

#include "core/programlist.h"
#include "platform/preview/output.h"
#include "platform/preview/pagesettings.h"
#include "print/printjob.h"
#include "print/windows/frmPrint.h"
#include "print/windows/frmSelect.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/sheetdoc.h"
#include "widgets/previewwidget.h"

#include <QListWidget>
#include <functional>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using print::frmPrint;

namespace {

class PrintWindow : public ::testing::Test {
protected:
    void SetUp() override { print::InstallPrintWindows(); }
    void TearDown() override
    {
        if (frmPrint *w = frmPrint::instance())
            w->close();
        SheetWindowSite::settle();
    }

    // Opens a program's sheet and runs its Print function.
    sheet::frmChild *openAndPrint(int16_t program)
    {
        site.open(program);
        sheet::frmChild *w = site.windowOf(program);
        if (w)
            w->doc().runFunction(sheet::FnPrint);
        return w;
    }

    ScopedSettingsFile settings;
    SheetWindowSite site;
};

TEST_F(PrintWindow, PrintOpensTheWindowOnTheSheetsSnapshot)
{
    sheet::frmChild *first = openAndPrint(708);
    ASSERT_NE(first, nullptr);
    frmPrint *window = frmPrint::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(site.st->FormOpen[app::FormPrint]);
    EXPECT_EQ(window->windowTitle(), app::GetLangText(360));
    EXPECT_EQ(window->parent(), nullptr);          // a window of its own
    EXPECT_FALSE(window->isModal());
    const QStringList printed = window->document().lines();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(window->document().header(), first->doc().caption);

    // Another sheet becomes active; printing and re-printing stay with 708.
    site.open(715);
    ASSERT_NE(site.windowOf(715), nullptr);
    EXPECT_EQ(sheet::SheetDoc::current(), &site.windowOf(715)->doc());
    preview::ScopedRecordingPrintService recorder;
    window->printButton()->click();
    ASSERT_EQ(recorder->printed.size(), 1);
    EXPECT_EQ(recorder->printed[0][0].header.left, first->doc().caption);
    window->PrintForEachMMC();
    EXPECT_EQ(window->document().lines(), printed);
    EXPECT_EQ(window->snapshot().mmc_no, 708);

    window->close();
    EXPECT_FALSE(site.st->FormOpen[app::FormPrint]);
}

TEST_F(PrintWindow, ARangeOfNothingIsRefusedWithAWordAndAChoiceStartsAfresh)
{
    ASSERT_NE(openAndPrint(701), nullptr);
    frmPrint *window = frmPrint::instance();
    ASSERT_NE(window, nullptr);
    const QStringList all = window->document().lines();
    ASSERT_GT(all.size(), 1);
    {
        // Nothing ticked: said, and neither the range nor the print changes.
        print::frmSelect select(*window);
        EXPECT_TRUE(site.st->FormOpen[app::FormSelect]);
        ASSERT_GT(select.lstItems()->count(), 0);
        select.choose({});
        site.dialogs->messages.clear();
        select.cmdButton_Click(0);
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(30354)});
        EXPECT_FALSE(app::GetLangText(30354).isEmpty());
        EXPECT_TRUE(site.st->FormOpen[app::FormSelect]);
        EXPECT_EQ(select.result(), 0);
        EXPECT_EQ(window->document().lines(), all);
    }
    EXPECT_FALSE(site.st->FormOpen[app::FormSelect]);

    // A second choice starts from a fresh document: the first data row alone.
    print::frmSelect again(*window);
    ASSERT_FALSE(again.positions().isEmpty());
    again.choose({again.positions().first()});
    again.cmdButton_Click(0);
    const QStringList lines = window->document().lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], all.first());
    EXPECT_TRUE(all[1].startsWith(lines[1].trimmed())) << lines[1].toStdString();
}

TEST_F(PrintWindow, SavePdfWritesAFileAPdfReaderOpens)
{
    ASSERT_NE(openAndPrint(708), nullptr);
    frmPrint *window = frmPrint::instance();
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet708"));
    site.dialogs->files.push_back(path);
    site.dialogs->messages.clear();
    EXPECT_TRUE(window->savePdf());
    const QString pdf = path + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // The user is told where the file went, its extension added.
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(32158) + u'\n' + pdf});
    EXPECT_TRUE(FileBytes(pdf).startsWith("%PDF"));

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdfinfo.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "pdfinfo or pdftotext (Debian package poppler-utils) is missing: the PDF is not read back";
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(window->document().pageCount()))))
        << infoText.toStdString();
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    ASSERT_FALSE(window->document().lines().isEmpty());
    const QString firstLine = window->document().lines().first().simplified();
    EXPECT_TRUE(body.simplified().contains(firstLine)) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Page 1")));
}

TEST_F(PrintWindow, PageSetupIsKeptInTheSettingsAndReprints)
{
    ASSERT_NE(openAndPrint(708), nullptr);
    frmPrint *window = frmPrint::instance();
    ASSERT_NE(window, nullptr);
    auto previous = preview::pageSetupEditor();
    preview::pageSetupEditor() = [](preview::PageSetup &s, QWidget *) {
        s.orientation = QPageLayout::Landscape;
        s.margins = QMarginsF(20, 30, 20, 30);
        return true;
    };
    window->pageSetupButton()->click();
    preview::pageSetupEditor() = previous;
    EXPECT_EQ(window->document().pageSetup().orientation, QPageLayout::Landscape);
    const preview::PageSetup stored = preview::LoadPageSetup();
    EXPECT_EQ(stored.orientation, QPageLayout::Landscape);
    EXPECT_EQ(stored.margins, QMarginsF(20, 30, 20, 30));
    EXPECT_FALSE(window->document().lines().isEmpty());
}

// Opens every sheet of the kind-38 tree whose program `wanted` names, fills
// its blank data cells as unsaved edits and runs its Print; checks the page
// header and footer of each preview.  Returns the programs that printed.
QList<int16_t> PrintEverySheet(SheetWindowSite &site, const std::function<bool(int16_t)> &wanted)
{
    QList<int16_t> programs, printedPrograms;
    for (const app::MmcListEntry &e : site.st->MmcList)
        if (wanted(e.mmc_no))
            programs << e.mmc_no;
    EXPECT_FALSE(programs.isEmpty());
    // A speed-dial entry and a few ports with stations and keysets.
    AddRows(site.program(), QStringLiteral("705"), QStringLiteral("1|0|-32768|Office|Off\n"));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|2001|\\N\n1|59|2002|3002\n2|19|2003|\\N\n"));
    for (int16_t program : programs) {
        SCOPED_TRACE(program);
        site.open(program);
        sheet::frmChild *w = site.windowOf(program);
        if (!w || !w->doc().built()) {
            // No sheet of this program is built yet; its empty window goes
            // so that it does not count against the windows the tree opens.
            if (w)
                w->close();
            SheetWindowSite::settle();
            continue;
        }
        // Each sheet is closed when its turn ends: the tree opens only so
        // many windows at once.
        struct CloseAtEnd {
            sheet::frmChild *w;
            ~CloseAtEnd()
            {
                if (frmPrint *p = frmPrint::instance())
                    p->close();
                w->close();
                SheetWindowSite::settle();
            }
        } closeAtEnd{w};
        if (!w->doc().buttonEnabled(sheet::FnPrint))
            continue;   // the sheet offers no Print (nothing to show)
        // Typed but not saved: the blank data cells hold a value, so the
        // layouts that skip rows without a key print them too.
        grid::SheetGrid &g = w->doc().grdForm;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                if (g.textMatrix(r, c).trimmed().isEmpty())
                    g.setTextMatrix(r, c, QStringLiteral("1"));
        const sheet::PrintKind kind = sheet::PrintKindFor(program, w->doc().grdForm.rows());
        if (kind != sheet::PrintKind::Preview)
            continue;   // key labels and the export have tests of their own
        w->doc().runFunction(sheet::FnPrint);
        if (!w->doc().built())
            continue;   // no layout on this site
        frmPrint *window = frmPrint::instance();
        EXPECT_NE(window, nullptr);
        if (!window)
            continue;
        EXPECT_EQ(window->snapshot().mmc_no, program);
        const preview::PreviewDocument &doc = window->document();
        EXPECT_GT(doc.pageCount(), 0);
        if (doc.pageCount() == 0)
            continue;
        const preview::PageText &page = doc.pages().first();
        EXPECT_EQ(page.header.left, w->doc().caption);
        EXPECT_TRUE(page.footer.left.contains(QRegularExpression(QStringLiteral("^\\d\\d-[A-Z][a-z][a-z]-\\d\\d$"))))
            << page.footer.left.toStdString();
        EXPECT_EQ(page.footer.right, QStringLiteral(" Page 1 "));
        printedPrograms << program;
    }
    return printedPrograms;
}

// Every sheet of the kind-38 tree that the printers of 700-799 serve prints
// a document with its page header and footer.
TEST_F(PrintWindow, EveryBuiltSheetOf700To799Prints)
{
    const QList<int16_t> printed = PrintEverySheet(site, [](int16_t n) {
        const print::Printer p = print::PrinterFor(n);
        return p == print::Printer::Mmc700 || p == print::Printer::Mmc720 || p == print::Printer::Mmc740;
    });
    // The sheets built today, among them those of the three printers.
    for (int16_t p : {701, 704, 711, 712, 716, 717, 724, 725, 729})
        EXPECT_TRUE(printed.contains(p)) << p;
}

// Every built sheet of 100-699 prints a document with lines through the
// generic printer.
TEST_F(PrintWindow, EveryBuiltSheetOf100To699Prints)
{
    const QList<int16_t> printed = PrintEverySheet(
        site, [](int16_t n) { return print::PrinterFor(n) == print::Printer::Mmc100to699; });
    for (int16_t p : {100, 104, 110, 300, 400, 604, 605})
        EXPECT_TRUE(printed.contains(p)) << p;
}

// Every built sheet of 800-999 prints a document with lines through its
// printer (or the generic layout where the range has none for it).
TEST_F(PrintWindow, EveryBuiltSheetOf800To999Prints)
{
    const QList<int16_t> printed = PrintEverySheet(site, [](int16_t n) {
        const print::Printer p = print::PrinterFor(n);
        return p == print::Printer::Mmc800 || p == print::Printer::Mmc830 || p == print::Printer::Mmc850;
    });
    // The sheets of the range built today (997 offers no Print); the others
    // join this list as their sheets are built.
    for (int16_t p : {902, 999})
        EXPECT_TRUE(printed.contains(p)) << p;
}

} // namespace
