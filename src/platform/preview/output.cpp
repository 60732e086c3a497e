#include "platform/preview/output.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

namespace dravin::preview {

namespace {

QPageLayout layoutOf(const PreviewDocument &doc)
{
    const PageSetup &s = doc.pageSetup();
    return QPageLayout(s.pageSize, s.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Renders pages [from, to] (0-based) on a device whose page is the paper.
bool renderPages(const PreviewDocument &doc, QPagedPaintDevice &device, QPainter &painter, int from, int to,
                 const QRectF &paperRect)
{
    for (int i = from; i <= to; ++i) {
        if (i > from && !device.newPage())
            return false;
        doc.renderPage(painter, i, paperRect);
    }
    return true;
}

class DialogPrintService : public PrintService {
public:
    bool print(const PreviewDocument &doc, QWidget *parent) override
    {
        if (doc.pageCount() == 0)
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageLayout(layoutOf(doc));
        printer.setDocName(SplitBand(doc.header(), 1).left.trimmed());
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, doc.pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        int from = 0, to = 0;
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
        return PrintTo(doc, printer, from, to);
    }
};

std::unique_ptr<PrintService> &installed()
{
    static std::unique_ptr<PrintService> service;
    return service;
}

} // namespace

bool WritePdf(const PreviewDocument &doc, const QString &path, const QString &title)
{
    const int count = doc.pageCount();
    if (count == 0 || path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(layoutOf(doc));
        writer.setTitle(title.isEmpty() ? SplitBand(doc.header(), 1).left.trimmed() : title);
        writer.setCreator(QStringLiteral("Dravin"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return false;
        }
        const QRectF paper(0, 0, writer.width(), writer.height());
        const bool ok = renderPages(doc, writer, painter, 0, count - 1, paper);
        painter.end();
        if (!ok) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool PrintTo(const PreviewDocument &doc, QPrinter &printer, int fromPage, int toPage)
{
    const int count = doc.pageCount();
    if (count == 0)
        return false;
    int from = fromPage <= 0 ? 1 : fromPage;
    int to = toPage <= 0 ? count : std::min(toPage, count);
    if (from > to)
        return false;
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const bool ok = renderPages(doc, printer, painter, from - 1, to - 1, QRectF(QPointF(0, 0), paper.size()));
    painter.end();
    return ok && printer.printerState() != QPrinter::Error;
}

PrintService &printService()
{
    static DialogPrintService real;
    if (auto &s = installed())
        return *s;
    return real;
}

std::unique_ptr<PrintService> installPrintService(std::unique_ptr<PrintService> replacement)
{
    auto previous = std::move(installed());
    installed() = std::move(replacement);
    return previous;
}

bool RecordingPrintService::print(const PreviewDocument &doc, QWidget *)
{
    if (doc.pageCount() == 0)
        return false;
    printed.append(doc.pages());
    if (folder_.isEmpty())
        return true;
    const QString path = QDir(folder_).filePath(QStringLiteral("print-%1.pdf").arg(printed.size()));
    if (!WritePdf(doc, path))
        return false;
    pdfFiles << path;
    return true;
}

ScopedRecordingPrintService::ScopedRecordingPrintService(const QString &pdfFolder)
{
    auto service = std::make_unique<RecordingPrintService>(pdfFolder);
    service_ = service.get();
    previous_ = installPrintService(std::move(service));
}

ScopedRecordingPrintService::~ScopedRecordingPrintService()
{
    installPrintService(std::move(previous_));
}

} // namespace dravin::preview
