// The print preview document: header and footer convention, page split,
// line wrapping, rendering, PDF output and the print service.
#include "platform/dialogs/scripted.h"
#include "platform/preview/document.h"
#include "platform/preview/output.h"
#include "widgets/previewwidget.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::preview;

namespace {

// Pages of a PDF file, counted from its page objects.
int PdfPageCount(const QString &path)
{
    const QByteArray bytes = test::FileBytes(path);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
}

QStringList Numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
    return lines;
}

PreviewDocument DocumentOf(const QStringList &lines, const QString &header = QStringLiteral("Title||Right"),
                           const QString &footer = QStringLiteral("05-Mar-24|| Page %d "))
{
    PreviewDocument doc;
    doc.setHeader(header);
    doc.applySetting(PreviewSetting::Standard);
    doc.setFooter(footer);
    doc.startDoc();
    for (const QString &l : lines)
        doc.paragraph(l);
    doc.endDoc();
    return doc;
}

} // namespace

TEST(PreviewBand, SplitsAtTheDoubleBarAndNumbersThePage)
{
    struct Case { const char *text; int page; const char *left; const char *right; };
    const Case cases[] = {
        {"Title||Right", 3, "Title", "Right"},
        {"05-Mar-24|| Page %d ", 12, "05-Mar-24", " Page 12 "},
        {"05-Mar-24|| Page %d", 1, "05-Mar-24", " Page 1"},
        {"Only a title", 2, "Only a title", ""},
        {"", 1, "", ""},
        {"a||b||c", 1, "a", "b||c"},
        {"%d of||%d", 7, "7 of", "7"},
        {"a|b", 1, "a|b", ""},
    };
    for (const Case &c : cases) {
        const BandText got = SplitBand(QString::fromUtf8(c.text), c.page);
        EXPECT_EQ(got.left, QString::fromUtf8(c.left)) << c.text;
        EXPECT_EQ(got.right, QString::fromUtf8(c.right)) << c.text;
    }
}

TEST(PreviewBand, FooterDateIsDayMonthNameYear)
{
    EXPECT_EQ(FooterDate(QDate(2024, 3, 5)), QStringLiteral("05-Mar-24"));
    EXPECT_EQ(FooterDate(QDate(2009, 12, 31)), QStringLiteral("31-Dec-09"));
    EXPECT_EQ(StandardFooter(QDate(2024, 3, 5)), QStringLiteral("05-Mar-24|| Page %d "));
    EXPECT_EQ(StandardFooter(QDate(2024, 3, 5), false), QStringLiteral("05-Mar-24|| Page %d"));
}

TEST(PreviewDocument, StandardSettingIsAFixedPitchPage)
{
    PreviewDocument doc;
    doc.applySetting(PreviewSetting::Standard);
    // Columns aligned with blanks stay aligned: every character is as wide
    // as every other, whatever fonts the machine has.
    EXPECT_TRUE(HasEqualAdvances(doc.pageSetup().font)) << QFontInfo(doc.pageSetup().font).family().toStdString();
    EXPECT_EQ(doc.pageSetup().pageSize.id(), QPageSize::A4);
    const QFontMetricsF fm(doc.pageSetup().font);
    EXPECT_DOUBLE_EQ(fm.horizontalAdvance(QStringLiteral("iiii")), fm.horizontalAdvance(QStringLiteral("WWWW")));
    // A page holds a sensible number of lines and a line a sensible width.
    EXPECT_GT(doc.linesPerPage(), 40);
    EXPECT_LT(doc.linesPerPage(), 90);
    // The widest listing lines (a numbered note of 100 characters) fit.
    doc.startDoc();
    doc.paragraph(QStringLiteral("01: ") + QString(100, u'x'));
    doc.endDoc();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages()[0].lines.size(), 1);
}

TEST(PreviewDocument, EqualAdvancesTellFixedPitchFromProportionalFaces)
{
    EXPECT_TRUE(HasEqualAdvances(FixedPitchFont(8)));
    EXPECT_TRUE(HasEqualAdvances(FixedPitchFont(11)));
    // A proportional face in place of the page font would be caught.
    QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                         QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
    for (const QString &f : QFontDatabase::families())
        if (!QFontDatabase::isFixedPitch(f))
            families << f;
    QFont proportional;
    for (const QString &f : families) {
        if (QFontDatabase::hasFamily(f) && !QFontDatabase::isFixedPitch(f)) {
            proportional = QFont(f);
            break;
        }
    }
    proportional.setPointSizeF(8);
    EXPECT_FALSE(HasEqualAdvances(proportional)) << QFontInfo(proportional).family().toStdString();
}

TEST(PreviewDocument, SplitsLinesIntoPagesWithHeaderAndFooterOnEach)
{
    const int perPage = DocumentOf({}).linesPerPage();
    const QStringList lines = Numbered(2 * perPage + 3);
    const PreviewDocument doc = DocumentOf(lines);

    ASSERT_EQ(doc.pageCount(), 3);
    QStringList all;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PageText &page = doc.pages()[i];
        EXPECT_EQ(page.number, i + 1);
        EXPECT_EQ(page.header, (BandText{QStringLiteral("Title"), QStringLiteral("Right")}));
        EXPECT_EQ(page.footer, (BandText{QStringLiteral("05-Mar-24"), QStringLiteral(" Page %1 ").arg(i + 1)}));
        EXPECT_EQ(page.lines.size(), i < 2 ? perPage : 3);
        all += page.lines;
    }
    EXPECT_EQ(all, lines);

    // Exactly full pages give no further page.
    EXPECT_EQ(DocumentOf(Numbered(perPage)).pageCount(), 1);
    EXPECT_EQ(DocumentOf(Numbered(perPage + 1)).pageCount(), 2);
}

TEST(PreviewDocument, EmptyDocumentHasNoPageAndStartDocForgetsThePreviousOne)
{
    PreviewDocument doc = DocumentOf({});
    EXPECT_EQ(doc.pageCount(), 0);

    doc.startDoc();
    doc.paragraph(QStringLiteral("first"));
    doc.endDoc();
    ASSERT_EQ(doc.pageCount(), 1);
    doc.startDoc();
    doc.endDoc();
    EXPECT_EQ(doc.pageCount(), 0);

    // An empty paragraph is an empty line, and so a page.
    doc.startDoc();
    doc.paragraph(QString());
    doc.endDoc();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages()[0].lines, QStringList{QString()});
}

TEST(PreviewDocument, LineBreaksInsideAParagraphStartNewLines)
{
    struct Case { QString text; QStringList lines; };
    const Case cases[] = {
        {QStringLiteral("one"), {QStringLiteral("one")}},
        {QStringLiteral("heading\r\n"), {QStringLiteral("heading"), QString()}},
        {QStringLiteral("a\nb\r\nc\rd"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("  keeps  blanks  "), {QStringLiteral("  keeps  blanks  ")}},
    };
    for (const Case &c : cases) {
        PreviewDocument doc;
        doc.startDoc();
        doc.paragraph(c.text);
        doc.endDoc();
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.pages()[0].lines, c.lines) << c.text.toStdString();
    }
}

TEST(PreviewDocument, LinesWiderThanThePageWrapWithoutLosingText)
{
    PreviewDocument doc;
    auto fits = [&](const QString &l) {
        // Measured as the document measures: points on the page.
        PreviewDocument one;
        one.startDoc();
        one.paragraph(l);
        one.endDoc();
        return one.pages()[0].lines.size() == 1;
    };

    // A long word is cut where the page ends.
    const QString word(300, u'x');
    doc.startDoc();
    doc.paragraph(word);
    doc.endDoc();
    const QStringList pieces = doc.pages()[0].lines;
    ASSERT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), word);
    for (const QString &p : pieces)
        EXPECT_TRUE(fits(p));
    // The first piece fills the line: one more character would not fit.
    EXPECT_FALSE(fits(pieces[0] + u'x'));

    // Words stay whole when the line has blanks.
    QString sentence;
    for (int i = 0; i < 40; ++i)
        sentence += QStringLiteral("word%1 ").arg(i, 2, 10, QLatin1Char('0'));
    doc.startDoc();
    doc.paragraph(sentence);
    doc.endDoc();
    ASSERT_GE(doc.pageCount(), 1);
    const QStringList wrapped = doc.pages()[0].lines;
    ASSERT_GT(wrapped.size(), 1);
    EXPECT_EQ(wrapped.join(QString()), sentence);
    for (int i = 0; i + 1 < wrapped.size(); ++i)
        EXPECT_TRUE(wrapped[i].endsWith(u' ')) << wrapped[i].toStdString();
}

TEST(PreviewDocument, PageSetUpDecidesTheLinesPerPage)
{
    PreviewDocument portrait;
    PageSetup setup = PageSetup::standard();
    setup.orientation = QPageLayout::Landscape;
    PreviewDocument landscape;
    landscape.setPageSetup(setup);
    EXPECT_LT(landscape.linesPerPage(), portrait.linesPerPage());
    EXPECT_GT(landscape.bodyWidth(), portrait.bodyWidth());

    setup = PageSetup::standard();
    setup.font.setPointSizeF(20);
    PreviewDocument large;
    large.setPageSetup(setup);
    EXPECT_LT(large.linesPerPage(), portrait.linesPerPage() * 6 / 10);

    // The standard setting puts the standard page back.
    large.applySetting(PreviewSetting::Standard);
    EXPECT_EQ(large.linesPerPage(), portrait.linesPerPage());
}

TEST(PreviewDocument, RendersHeaderBodyAndFooterOntoAPainter)
{
    const PreviewDocument doc = DocumentOf({QStringLiteral("BODY TEXT")});
    const QSizeF paper = doc.pageSetup().paperSize();
    QImage image(qRound(paper.width()), qRound(paper.height()), QImage::Format_RGB32);
    auto inked = [&](double top, double bottom) {
        for (int y = qRound(top); y < qRound(bottom); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    image.fill(Qt::white);
    {
        QPainter p(&image);
        doc.renderPage(p, 5, QRectF(QPointF(0, 0), paper));   // no such page
    }
    EXPECT_FALSE(inked(0, image.height()));
    {
        QPainter p(&image);
        doc.renderPage(p, 0, QRectF(QPointF(0, 0), paper));
    }
    const double top = doc.pageSetup().margins.top();
    const double line = doc.lineHeight();
    EXPECT_TRUE(inked(top, top + line));                                   // header
    EXPECT_TRUE(inked(top + 1.5 * line, top + 2.5 * line));                // first body line
    EXPECT_FALSE(inked(top + 3 * line, paper.height() / 2));               // nothing more
    const double bottom = paper.height() - doc.pageSetup().margins.bottom();
    EXPECT_TRUE(inked(bottom - line, bottom));                             // footer
}

TEST(PreviewOutput, WritesOnePdfPagePerDocumentPage)
{
    QTemporaryDir dir;
    const int perPage = DocumentOf({}).linesPerPage();
    const PreviewDocument doc = DocumentOf(Numbered(perPage * 2 + 1));
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(WritePdf(doc, path));
    EXPECT_TRUE(test::FileBytes(path).startsWith("%PDF"));
    EXPECT_EQ(PdfPageCount(path), 3);

    // Nothing to write: no file, and an existing file is left alone.
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    EXPECT_FALSE(WritePdf(DocumentOf({}), empty));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_FALSE(WritePdf(DocumentOf({}), path));
    EXPECT_EQ(PdfPageCount(path), 3);
    // A folder that does not exist fails.
    EXPECT_FALSE(WritePdf(doc, dir.filePath(QStringLiteral("missing/out.pdf"))));
}

// The print job's name is the file name the print dialog suggests: a valid
// file name, whose version survives the dialog's dropping of the last
// suffix (what follows the last '.').
TEST(PreviewOutput, ThePrintJobNameIsAValidFileNameWithTheWholeVersion)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Title||Right"), QStringLiteral("Title")},
        {QStringLiteral("Dravin Version History : V2.31||x"), QStringLiteral("Dravin Version History V2.31.pdf")},
        {QStringLiteral("724 Port/Device Map: A*B?||"), QStringLiteral("724 Port Device Map A B")},
        {QStringLiteral("  <Site> \"One\"|Two.||"), QStringLiteral("Site One Two")},
    };
    static const QRegularExpression dialogSuffix(QStringLiteral("(.*)\\.\\S+"));
    for (const auto &[header, expected] : cases) {
        const QString name = PrintJobName(DocumentOf({QStringLiteral("x")}, header));
        EXPECT_EQ(name, expected) << header.toStdString();
        const auto match = dialogSuffix.match(name);
        const QString suggested = (match.hasMatch() ? match.captured(1) : name) + QStringLiteral(".pdf");
        EXPECT_TRUE(suggested.startsWith(expected.chopped(expected.endsWith(QStringLiteral(".pdf")) ? 4 : 0)));
    }
}

TEST(PreviewOutput, TheWidgetPrintsThroughTheServiceAndSavesPdf)
{
    QTemporaryDir dir;
    preview::ScopedRecordingPrintService printer(dir.path());
    dialogs::ScopedScriptedDialogs dialogs;

    PreviewWidget widget;
    widget.setZoom(98);
    EXPECT_FALSE(widget.printDocument());                   // no page yet
    EXPECT_EQ(widget.saveAsPdf(), PreviewWidget::SaveResult::NoPages);
    EXPECT_TRUE(printer->printed.isEmpty());
    EXPECT_TRUE(dialogs->fileRequests.isEmpty());

    PreviewDocument &doc = widget.document();
    doc.setHeader(QStringLiteral("Report||Part"));
    doc.setFooter(StandardFooter(QDate(2024, 3, 5)));
    doc.startDoc();
    doc.paragraph(QStringLiteral("one line"));
    doc.endDoc();
    widget.refresh();
    widget.resize(400, 300);
    widget.show();
    EXPECT_EQ(widget.widget()->height(), widget.pageSizePixels().height() + 24);

    ASSERT_TRUE(widget.printDocument());
    ASSERT_EQ(printer->printed.size(), 1);
    EXPECT_EQ(printer->printed[0][0].lines, QStringList{QStringLiteral("one line")});
    ASSERT_EQ(printer->pdfFiles.size(), 1);
    EXPECT_EQ(PdfPageCount(printer->pdfFiles[0]), 1);

    dialogs->files.push_back(std::nullopt);
    EXPECT_EQ(widget.saveAsPdf(), PreviewWidget::SaveResult::Cancelled);
    dialogs->files.push_back(dir.filePath(QStringLiteral("saved")));
    QString written;
    EXPECT_EQ(widget.saveAsPdf(&written), PreviewWidget::SaveResult::Saved);
    EXPECT_EQ(written, dir.filePath(QStringLiteral("saved.pdf")));
    EXPECT_TRUE(test::FileBytes(written).startsWith("%PDF"));
    ASSERT_EQ(dialogs->fileRequests.size(), 2);
    EXPECT_TRUE(dialogs->fileRequests[0].save);

    // A name that leads to a file standing there, typed with or without its
    // extension: the question names the file the save would replace, whole,
    // and only Yes replaces it.
    const QByteArray before = test::FileBytes(written);
    for (const QString &typed : {QStringLiteral("saved"), QStringLiteral("saved.pdf")}) {
        SCOPED_TRACE(typed.toStdString());
        dialogs->messages.clear();
        dialogs->files.push_back(dir.filePath(typed));
        dialogs->answers.push_back(dravin::dialogs::Answer::No);
        EXPECT_EQ(widget.saveAsPdf(), PreviewWidget::SaveResult::Cancelled);
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_TRUE(dialogs->messages[0].text.contains(QDir::toNativeSeparators(written)))
            << dialogs->messages[0].text.toStdString();
        EXPECT_EQ(test::FileBytes(written), before);
    }
    dialogs->files.push_back(dir.filePath(QStringLiteral("saved")));
    dialogs->answers.push_back(dravin::dialogs::Answer::Yes);
    EXPECT_EQ(widget.saveAsPdf(), PreviewWidget::SaveResult::Saved);
    EXPECT_TRUE(test::FileBytes(written).startsWith("%PDF"));
    dialogs->messages.clear();
    // A folder that is not there is refused in words before anything is
    // written.
    dialogs->files.push_back(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    EXPECT_EQ(widget.saveAsPdf(), PreviewWidget::SaveResult::Cancelled);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.contains(QStringLiteral("no/such/folder/x.pdf")));
}
