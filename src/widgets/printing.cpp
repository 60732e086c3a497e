// The real print service: the print dialog, then the chosen pages on the
// chosen printer.
#include "widgets/install.h"

#include "platform/preview/output.h"

#include <QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

namespace dravin::preview {

namespace {

class DialogPrintService : public PrintService {
public:
    bool print(const PreviewDocument &doc, QWidget *parent) override
    {
        if (doc.pageCount() == 0)
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageLayout(PageLayoutOf(doc));
        printer.setDocName(PrintJobName(doc));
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

} // namespace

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
    const bool ok = RenderPages(doc, printer, painter, from - 1, to - 1, QRectF(QPointF(0, 0), paper.size()));
    painter.end();
    return ok && printer.printerState() != QPrinter::Error;
}

void InstallRealPrintService()
{
    setRealPrintService(std::make_unique<DialogPrintService>());
}

} // namespace dravin::preview
